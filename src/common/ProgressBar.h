#pragma once
// A window's own progress bar, and the one way a window follows long work on
// it. The bar is laid out in the window's .ui (a QProgressBar promoted to
// ProgressBar); while the work runs, a ProgressOnBar installed around it
//
//   ProgressOnBar onBar(*prgImport, windowTitle());
//   setup::TakeOverStartOfYearList(...);      // reports through ProgressRun
//
// shows the work on the bar and passes every piece on to the progress
// installed before it (the program's progress window, which lets events run
// and has the cancel button). Nesting: the bar follows the outermost piece;
// the pieces inside it reach the outer progress only. Cancel: a step answers
// false once the outer progress is cancelled or the window has asked the bar
// to stop (cancel(), as a window closed during the work does), and every
// later step of the run answers false too, until the outermost piece ends.
#include "common/Progress.h"

#include <QPointer>
#include <QProgressBar>
#include <QString>

#include <functional>

class ProgressBar : public QProgressBar
{
    Q_OBJECT

public:
    explicit ProgressBar(QWidget* parent = nullptr);

    // Hidden again once the work ends; else it stays, showing how far the
    // work got (a window hides or empties it itself when it wants).
    bool hiddenWhenDone = false;

    // Whether the bar follows work now.
    bool isRunning() const { return m_running; }
    // Asks the work followed to stop: its next step answers false. Nothing
    // when no work runs.
    void cancel();

    // The bar's range for a piece of `total` steps (0: not known, the bar
    // moves to and fro) and its value after `done` of them; totals beyond an
    // int are scaled.
    void setTotal(qint64 total);
    void setDone(qint64 done);

private:
    friend class ProgressOnBar;
    qint64 m_total = 0;
    bool m_running = false;
    bool m_cancelRequested = false;
};

// Follows the long work run during its lifetime on a window's bar; installed
// as the current progress by its constructor, the one before back at its end.
class ProgressOnBar : public Progress
{
public:
    // `caption`: what the outer progress shows for an outermost piece that
    // names none.
    explicit ProgressOnBar(ProgressBar& bar, const QString& caption = {});
    ~ProgressOnBar() override;
    ProgressOnBar(const ProgressOnBar&) = delete;
    ProgressOnBar& operator=(const ProgressOnBar&) = delete;

    // Told after each step of the outermost piece, once the bar shows it: a
    // window's own read-out beside the bar.
    std::function<void(qint64 done, qint64 total)> onStep;

    void start(const QString& caption, qint64 total) override;
    bool step(qint64 done) override;
    void end() override;

private:
    QPointer<ProgressBar> m_bar;
    Progress& m_outer;
    QString m_caption;
    qint64 m_total = 0;
    int m_depth = 0;
    bool m_cancelled = false;
    ProgressScope m_installed; // last: installs once m_outer holds the progress before
};
