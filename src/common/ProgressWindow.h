#pragma once
// The progress on screen, and the one place in the program that lets events
// run during long work.
//
// While work runs the busy pointer is shown. Once the work has run for a
// moment a modal progress dialog appears, titled with the product name, with
// the caption, a bar (moving to and fro while the total is not known) and a
// cancel button; Escape and its close button cancel too. A caller may give a
// window of its own to show instead (a waiting window with its own text):
// it is shown modally at once and painted before the work begins, and the
// work counts as cancelled when that window is rejected.
//
// Events run when the work starts and then at most every 100 ms from its
// steps. Until a modal window is up, input is held back, so the user cannot
// start a second command in the middle of the first.
//
//   ProgressWindow window;                 // at start-up
//   ProgressScope installed(window);
#include "common/Progress.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <vector>

class QDialog;
class QProgressDialog;
class QWidget;

class ProgressWindow : public Progress
{
public:
    // The dialog's owner is `parent`, else the main window.
    explicit ProgressWindow(QWidget* parent = nullptr);
    ~ProgressWindow() override;
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // A window shown in place of the progress dialog while work runs; its
    // text and look are its own (captions and totals are not shown). The
    // window stays the caller's: it is only shown and hidden.
    void setWaitingWindow(QDialog* window);

    void start(const QString& caption, qint64 total) override;
    bool step(qint64 done) override;
    void end() override;

    // How long the work runs before the progress dialog appears.
    void setDialogDelay(int milliseconds) { m_dialogDelay = milliseconds; }

private:
    struct Piece
    {
        QString caption;
        qint64 total = 0;
        qint64 done = 0;
    };

    void showPiece();
    void letEventsRun();
    void finish();
    bool cancelled() const;

    QPointer<QWidget> m_parent;
    QPointer<QDialog> m_waitingWindow;
    QPointer<QProgressDialog> m_dialog;
    QMetaObject::Connection m_rejected;
    std::vector<Piece> m_pieces;
    QElapsedTimer m_sinceStart;
    QElapsedTimer m_sinceEvents;
    int m_dialogDelay = 1000;
    bool m_cancelled = false;
};
