// The search by marks opened by the main window's command, in its window
// area, printed and the print window closed again: the search window is
// given back as it stood, maximised over the whole area with its result in
// view, however often it prints.
#include "mainwin/frmSeas.h"

#include "common/MainWindowCommands.h"
#include "data/CurrentExam.h"
#include "data/SchoolData.h"
#include "mainwin/MainWindowState.h"
#include "marks/MarkSearchFixture.h"
#include "marks/MarksWindows.h"
#include "marks/frmTimkiemHStheoDiem.h"
#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"
#include "print/frmPrint.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Builds one group, one subject and twelve candidates. It then creates the main window at 1200 by
// 900 and sets the exam and operator state before UpdateMenuState, so the menus are worked out
// from that state.
class SearchWindowPrintTest : public testsupport::MarkSearchFixture
{
protected:
    void SetUp() override
    {
        MarkSearchFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        addGroup(u"01"_s, u"Khối 10"_s);
        addSubject(u"01"_s, u"XTO"_s, u"Toán"_s);
        // For i = 3 the candidate gets code A3, the zero-padded number A03 and a total of 13.0.
        // The totals run from 11.0 to 22.0.
        for (int i = 1; i <= 12; ++i)
            addCandidate({.code = u"A%1"_s.arg(i),
                          .group = u"01"_s,
                          .name = u"Lê Văn An %1"_s.arg(i),
                          .number = u"A%1"_s.arg(i, 2, 10, QChar(u'0')),
                          .total = 10.0 + i});
        // The shared main-window state is reset before the main window is built, and again in
        // TearDown after it is gone.
        ResetMainWindowState();
        main = std::make_unique<frmSeas>();
        // isLoadded is checked before anything else uses the window.
        ASSERT_TRUE(main->isLoadded);
        RegisterMarksWindows();
        main->resize(1200, 900);
        main->show();
        ExamDataStatus = 1;
        CurrentExam.ExamStatus = 5;
        CurrentExam.ExamDataType = 1;
        CurrentUserLevel = 2;
        main->UpdateMenuState();
    }

    void TearDown() override
    {
        // Every other loaded form (search, print) is unloaded while the main window still exists.
        // Only then are the commands cleared, the main window destroyed and the unloaded forms
        // deleted.
        for (QWidget* w : Forms::loaded())
            if (w != main.get())
                Forms::unload(w);
        mainwin::MainWindowCommands::clear();
        main.reset();
        Forms::deleteUnloaded();
        ResetMainWindowState();
        MarkSearchFixture::TearDown();
    }

    std::unique_ptr<frmSeas> main;
};

TEST_F(SearchWindowPrintTest, ClosingThePrintWindowGivesTheSearchWindowBackAsItStood)
{
    main->RunCommand(u"mn4Find"_s);
    auto* w = Forms::find<frmTimkiemHStheoDiem>();
    ASSERT_NE(w, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr) << "the search window stands in the window area";
    w->tbrFind->trigger();
    // processEvents lets the window area lay out the maximised sub-window before its geometry is
    // recorded as the reference.
    QApplication::processEvents();
    const QRect area = main->mdiArea->viewport()->rect();
    ASSERT_TRUE(sub->isMaximized());
    ASSERT_EQ(sub->geometry(), area);
    const QRect gridBefore = w->vsfGridKetquaTimkiem->geometry();
    // A result grid over 300 pixels tall shows it really filled the maximised window, so the
    // comparison after printing is meaningful.
    ASSERT_GT(gridBefore.height(), 300) << "the result has room for its rows";

    // Two rounds check that printing a second time still gives the same geometry, not only the
    // first.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        w->tbrPreview->trigger();
        frmPrint* p = Forms::find<frmPrint>();
        ASSERT_NE(p, nullptr);
        QApplication::processEvents();
        // While it is open, the print window is the active sub-window of the area.
        EXPECT_EQ(main->mdiArea->activeSubWindow(), p->parentWidget());

        p->button(u"Exit"_s)->trigger();
        QApplication::processEvents();
        EXPECT_EQ(Forms::find<frmPrint>(), nullptr);
        ASSERT_EQ(Forms::find<frmTimkiemHStheoDiem>(), w);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(sub->isMaximized());
        // The masked state must be maximised and not minimised at once; a window both maximised
        // and minimised would pass isMaximized.
        EXPECT_EQ(sub->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized), Qt::WindowMaximized);
        EXPECT_EQ(sub->geometry(), area);
        EXPECT_EQ(w->vsfGridKetquaTimkiem->geometry(), gridBefore);
        EXPECT_TRUE(w->vsfGridKetquaTimkiem->isVisible());
        // Closing the print window gives activation back to the search sub-window.
        EXPECT_EQ(main->mdiArea->activeSubWindow(), sub);
    }
}

} // namespace
