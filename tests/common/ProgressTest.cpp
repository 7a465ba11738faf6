// Progress and cancel: the contract long work relies on, the silent progress
// of tests and benchmarks, and the progress window.
#include "common/Progress.h"
#include "common/ProgressWindow.h"

#include <QApplication>
#include <QDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Long work as the program writes it: one step a row, stopping when told.
qint64 processRows(qint64 rows)
{
    // Each step reports how many rows are done so far, and a false return means the work was
    // cancelled, so the loop stops at once with done counting the refused step.
    ProgressRun run(u"Đang xử lý"_s, rows);
    qint64 done = 0;
    while (done < rows) {
        ++done;
        if (!run.step(done))
            break;
    }
    // A cancel refused at step 4 therefore returns 4, not 3.
    return done;
}

// The dialog is found by its object name among the top-level widgets; null means no dialog exists,
// which is how the tests check that it is destroyed once its window goes away.
QProgressDialog* shownProgressDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->objectName() == u"ProgressWindow"_s)
            return d;
    return nullptr;
}

} // namespace

// Installed progresses form a stack: work reports to the innermost scope, and leaving a scope
// restores the progress installed before it.
TEST(ProgressTest, WorkReportsToTheProgressInstalledLastAndRunsSilentlyWithoutOne)
{
    Progress& fallback = CurrentProgress();
    // With nothing installed, the current progress is a SilentProgress fallback.
    EXPECT_NE(dynamic_cast<SilentProgress*>(&fallback), nullptr);

    SilentProgress outer;
    SilentProgress inner;
    {
        ProgressScope a(outer);
        {
            ProgressScope b(inner);
            EXPECT_EQ(processRows(3), 3);
        }
        EXPECT_EQ(&CurrentProgress(), &outer);
        EXPECT_EQ(processRows(5), 5);
    }
    EXPECT_EQ(&CurrentProgress(), &fallback);

    // Each progress saw only the run made while it was innermost: inner the 3 rows, outer the 5
    // rows.
    EXPECT_EQ(inner.starts, 1);
    EXPECT_EQ(inner.steps, 3);
    EXPECT_EQ(inner.ends, 1);
    EXPECT_EQ(outer.steps, 5);
    EXPECT_EQ(outer.done, 5);
    EXPECT_EQ(outer.total, 5);
    EXPECT_EQ(outer.caption, u"Đang xử lý"_s);
}

TEST(ProgressTest, ACancelStopsTheWorkAtThatStepAndEveryLaterStepSaysSo)
{
    SilentProgress progress;
    progress.cancelAtStep = 4;
    // cancelAtStep makes the fourth call to step return false.
    ProgressScope installed(progress);

    EXPECT_EQ(processRows(100000), 4);
    EXPECT_EQ(progress.steps, 4);
    // The run is still ended exactly once after a cancel, because ProgressRun ends its piece when
    // it is destroyed.
    EXPECT_EQ(progress.ends, 1);
    // The user asked once: an outer piece of work stops as well.
    EXPECT_EQ(processRows(10), 1);
}

// The piece is ended by ProgressRun's destructor during unwinding, so starts and ends stay
// balanced even when the work throws.
TEST(ProgressTest, WorkLeftByAnExceptionEnds)
{
    SilentProgress progress;
    ProgressScope installed(progress);
    EXPECT_THROW(
        {
            ProgressRun run(u"Đang chép"_s, 2);
            run.step(1);
            throw std::runtime_error("disk full");
        },
        std::runtime_error);
    EXPECT_EQ(progress.starts, 1);
    EXPECT_EQ(progress.ends, 1);
}

TEST(ProgressTest, OnlyTheProgressWindowLetsEventsRun)
{
    bool ran = false;
    // A zero-delay timer queues an event that runs only if someone processes events; the silent
    // progress never does, the progress window does when a piece starts.
    QTimer::singleShot(0, [&ran] { ran = true; });
    processRows(3);   // the silent progress
    EXPECT_FALSE(ran);

    ProgressWindow window;
    ProgressScope installed(window);
    {
        ProgressRun run(u"Đang xử lý"_s, 3);
        EXPECT_TRUE(ran);   // the work's start let the queued event run
        // While a piece runs, the window sets a wait cursor; it is removed when the run ends.
        EXPECT_EQ(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor,
                  Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(ProgressTest, TheDialogAppearsAfterItsDelayShowsTheInnermostPieceAndCancels)
{
    {
        // Work over before the delay shows no dialog.
        ProgressWindow window;
        ProgressScope installed(window);
        ProgressRun run(u"Đang xử lý"_s, 10);
        run.step(10);
        // With the default delay the dialog exists from the start but stays hidden, and it is
        // destroyed with its window.
        ASSERT_NE(shownProgressDialog(), nullptr);
        EXPECT_FALSE(shownProgressDialog()->isVisible());
    }
    EXPECT_EQ(shownProgressDialog(), nullptr);

    ProgressWindow window;
    // A zero delay shows the dialog as soon as the piece starts.
    window.setDialogDelay(0);
    ProgressScope installed(window);
    {
        ProgressRun run(u"Đang đánh số phách"_s, 10);
        QProgressDialog* dlg = shownProgressDialog();
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_TRUE(dlg->isModal());
        EXPECT_EQ(dlg->windowTitle(), u"Tessarin"_s);
        EXPECT_EQ(dlg->labelText(), u"Đang đánh số phách"_s);
        EXPECT_EQ(dlg->maximum(), 10);
        {
            // The dialog follows the innermost piece, and ending that piece restores the outer
            // caption and maximum.
            ProgressRun inner(u"Đang ghi"_s, 4);
            EXPECT_EQ(dlg->labelText(), u"Đang ghi"_s);
            EXPECT_EQ(dlg->maximum(), 4);
            EXPECT_TRUE(inner.step(2));
        }
        EXPECT_EQ(dlg->labelText(), u"Đang đánh số phách"_s);
        EXPECT_EQ(dlg->maximum(), 10);
        EXPECT_TRUE(run.step(3));

        QPushButton* cancel = dlg->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), u"&Hủy lệnh"_s);
        // Clicking the dialog's one push button cancels, so the next step returns false.
        cancel->click();
        EXPECT_FALSE(run.step(4));
    }
    EXPECT_EQ(shownProgressDialog(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(ProgressTest, AWaitingWindowIsShownInPlaceOfTheDialog)
{
    QDialog waiting;
    ProgressWindow window;
    window.setDialogDelay(0);
    // A waiting window is shown, modal, instead of the dialog; rejecting it cancels the run the
    // same way as the dialog's button.
    window.setWaitingWindow(&waiting);
    ProgressScope installed(window);
    {
        ProgressRun run(u"Đang xử lý"_s, 10);
        EXPECT_TRUE(waiting.isVisible());
        EXPECT_TRUE(waiting.isModal());
        EXPECT_EQ(shownProgressDialog(), nullptr);
        EXPECT_TRUE(run.step(1));
        waiting.reject();   // what Escape does on a waiting window that allows it
        EXPECT_FALSE(run.step(2));
    }
    EXPECT_FALSE(waiting.isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
