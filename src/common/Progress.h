#pragma once
// Progress and cancel of long work (a copy, an import, numbering, totals,
// statistics): the work says what it does and how far it has got, and learns
// whether the user has asked it to stop.
//
//   db::Transaction transaction(connection);
//   ProgressRun run(caption, rows.size());
//   for (qsizetype i = 0; i < rows.size(); ++i) {
//       ... one row ...
//       if (!run.step(i + 1))
//           return false;   // cancelled: the transaction rolls back
//   }
//   transaction.commit();
//
// Work reports to CurrentProgress(). Nothing installed, it is a silent
// progress that never cancels (tests and benchmarks); the program installs
// the progress window (common/ProgressWindow.h), the only place that lets
// events run during long work. A test installs a SilentProgress of its own
// with ProgressScope to count the steps or to cancel at a chosen step.
//
// Pieces of work may nest (a lock runs a backup): each start has its end,
// and a cancel seen by an inner piece is seen by every outer one until the
// outermost piece ends.
#include <QString>
#include <QtGlobal>

class Progress
{
public:
    virtual ~Progress();

    // A piece of long work begins: what it does (an empty caption keeps the
    // one shown) and how many steps it has (0 when that is not known).
    virtual void start(const QString& caption, qint64 total) = 0;
    // `done` steps of the innermost piece are done. False when the user has
    // asked to cancel: the work stops and leaves the data as it was.
    virtual bool step(qint64 done) = 0;
    // The innermost piece has ended: finished, failed or cancelled.
    virtual void end() = 0;
};

// The progress that long work reports to: the one installed last, else a
// silent one.
Progress& CurrentProgress();

// Installs a progress for the lifetime of the scope; the one installed
// before comes back when the scope ends.
class ProgressScope
{
public:
    explicit ProgressScope(Progress& progress);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    Progress* m_previous;
};

// One piece of long work on CurrentProgress(): started by the constructor,
// ended by the destructor, so that work left by an exception ends too.
class ProgressRun
{
public:
    ProgressRun(const QString& caption, qint64 total);
    ~ProgressRun();
    ProgressRun(const ProgressRun&) = delete;
    ProgressRun& operator=(const ProgressRun&) = delete;

    // False when the user has asked to cancel.
    bool step(qint64 done) { return m_progress.step(done); }

private:
    Progress& m_progress;
};

// Shows nothing and lets no events run. It counts what it is told, and can
// answer as a user who cancels would.
class SilentProgress : public Progress
{
public:
    void start(const QString& caption, qint64 total) override;
    bool step(qint64 done) override;
    void end() override;

    qint64 starts = 0;
    qint64 steps = 0;
    qint64 ends = 0;
    QString caption;       // of the last start with a caption
    qint64 total = 0;      // of the last start
    qint64 done = 0;       // of the last step
    // Above 0: the step of this number (counted from the first step this
    // progress was told) and every later one answer false.
    qint64 cancelAtStep = 0;
};
