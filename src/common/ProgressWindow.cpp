/*
 * Shows long work on screen and lets events run while it goes on. Each start pushes a Piece
 * (caption, total, done) on m_pieces and each end pops one; only the outermost start sets up the
 * run (busy cursor, cleared cancel flag, either the caller's waiting window or a new
 * QProgressDialog, and a rejected connection), and only the outermost end tears it down through
 * finish(). Steps store their count and, at most once per EventsInterval, refresh the dialog and
 * turn the event loop. cancelled() joins the flag set on rejection with the dialog's own
 * wasCanceled.
 */
#include "common/ProgressWindow.h"

#include "common/Messages.h"
#include "platform/forms/Forms.h"

#include <QApplication>
#include <QDialog>
#include <QProgressDialog>
#include <QTimer>
#include <QWindow>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr int EventsInterval = 100;       // ms between two turns of the events
constexpr int ExposeWait = 500;           // ms a waiting window may take to appear
constexpr qint64 BarMaximum = 1000000;    // the dialog's bar counts in int

// Totals up to BarMaximum are used as they are; larger ones are scaled into 0..BarMaximum to match
// the range showPiece() sets, e.g. done 1,000,000 of 4,000,000 gives 250,000.
int barValue(qint64 done, qint64 total)
{
    if (total <= BarMaximum)
        return int(qBound<qint64>(0, done, total));
    return int(double(qBound<qint64>(0, done, total)) * double(BarMaximum) / double(total));
}

} // namespace

ProgressWindow::ProgressWindow(QWidget* parent)
    : m_parent(parent)
{
}

ProgressWindow::~ProgressWindow()
{
    // Pieces left unended are dropped, and finish() runs once, so the override cursor pushed by
    // the outermost start is restored.
    if (!m_pieces.empty()) {
        m_pieces.clear();
        finish();
    }
}

void ProgressWindow::setWaitingWindow(QDialog* window)
{
    m_waitingWindow = window;
}

void ProgressWindow::start(const QString& caption, qint64 total)
{
    Piece piece{caption, total, 0};
    // An inner piece without a caption keeps showing the caption of the piece around it.
    if (caption.isEmpty() && !m_pieces.empty())
        piece.caption = m_pieces.back().caption;
    m_pieces.push_back(piece);
    // Inner pieces only change what the dialog shows; cursor, dialog and connection belong to the
    // outermost piece.
    if (m_pieces.size() > 1) {
        showPiece();
        return;
    }

    // Cleared only here, so a cancel from an earlier run cannot stop this one, while a cancel seen
    // by an inner piece stays set for every outer one.
    m_cancelled = false;
    m_sinceStart.start();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QDialog* shown = nullptr;
    if (m_waitingWindow) {
        shown = m_waitingWindow;
        if (shown->windowModality() == Qt::NonModal)
            shown->setWindowModality(Qt::ApplicationModal);
    } else {
        QWidget* owner = m_parent ? m_parent.data() : Forms::mainWindow();
        m_dialog = new QProgressDialog(owner);
        m_dialog->setObjectName(u"ProgressWindow"_s);
        m_dialog->setWindowTitle(ProductTitle());
        m_dialog->setCancelButtonText(u"&Hủy lệnh"_s);
        m_dialog->setWindowModality(Qt::ApplicationModal);
        // The dialog is shown by letEventsRun() once the delay has passed,
        // never by its own estimate.
        m_dialog->setMinimumDuration(std::numeric_limits<int>::max());
        // Reaching the maximum neither hides the dialog nor resets it, so it stays up between
        // inner pieces and keeps its wasCanceled state.
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        shown = m_dialog;
        showPiece();
    }
    // Kept so that finish() can disconnect it: the waiting window stays the caller's and would
    // otherwise keep calling into this object.
    m_rejected = QObject::connect(shown, &QDialog::rejected, shown, [this] { m_cancelled = true; });

    if (m_waitingWindow) {
        // The waiting window is painted before the work begins.
        m_waitingWindow->show();
        QElapsedTimer waited;
        waited.start();
        QTimer wake;   // its ticks end each wait below
        // WaitForMoreEvents could block indefinitely; the 10 ms ticks make it return so the loop
        // can recheck exposure and ExposeWait.
        wake.start(10);
        do {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        } while (m_waitingWindow && m_waitingWindow->windowHandle() && !m_waitingWindow->windowHandle()->isExposed()
                 && waited.elapsed() < ExposeWait);
        if (m_waitingWindow)
            m_waitingWindow->repaint();
    }
    // Also starts m_sinceEvents, so the first step is measured from here.
    letEventsRun();
}

bool ProgressWindow::step(qint64 done)
{
    // A step with no piece started only reports whether a cancel was asked.
    if (m_pieces.empty())
        return !cancelled();
    m_pieces.back().done = done;
    if (m_sinceEvents.elapsed() >= EventsInterval) {
        showPiece();
        letEventsRun();
    }
    return !cancelled();
}

void ProgressWindow::end()
{
    if (m_pieces.empty())
        return;
    m_pieces.pop_back();
    if (m_pieces.empty())
        finish();
    else
        showPiece();
}

void ProgressWindow::showPiece()
{
    if (!m_dialog || m_pieces.empty())
        return;
    const Piece& piece = m_pieces.back();
    m_dialog->setLabelText(piece.caption);
    // A total of 0 gives the range 0..0, the bar moving to and fro; no value is set then.
    const int maximum = int(qBound<qint64>(0, piece.total, BarMaximum));
    if (m_dialog->maximum() != maximum)
        m_dialog->setRange(0, maximum);
    if (maximum > 0)
        m_dialog->setValue(barValue(piece.done, piece.total));
}

void ProgressWindow::letEventsRun()
{
    if (m_dialog && !m_dialog->isVisible() && !cancelled() && m_sinceStart.elapsed() >= m_dialogDelay)
        m_dialog->show();
    // Until a modal window is up, input waits: the user's clicks would reach
    // the windows behind the work.
    const bool modalUp = (m_dialog && m_dialog->isVisible()) || (m_waitingWindow && m_waitingWindow->isVisible());
    QCoreApplication::processEvents(modalUp ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    m_sinceEvents.start();
}

void ProgressWindow::finish()
{
    QObject::disconnect(m_rejected);
    // Deleting through the QPointer leaves m_dialog null, so showPiece() and cancelled() ignore it
    // until the next outermost start creates another.
    delete m_dialog.data();
    if (m_waitingWindow)
        m_waitingWindow->hide();
    QApplication::restoreOverrideCursor();
}

bool ProgressWindow::cancelled() const
{
    return m_cancelled || (m_dialog && m_dialog->wasCanceled());
}
