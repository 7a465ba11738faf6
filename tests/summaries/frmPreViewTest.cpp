// The group mark-sheet preview, reached through the group chooser under
// report code 6: refusals keep the chooser, the sample page and the column
// choice, the layout switch, the printout and its redraw, which draws
// nothing once the preview has closed.
#include "summaries/frmPreView.h"

#include "GroupMarkSheetFixture.h"
#include "candidates/CandidateWindows.h"
#include "candidates/frmChonNhom.h"
#include "common/MainWindowCommands.h"
#include "platform/grid/FlexGrid.h"
#include "platform/print/VP.h"
#include "print/ReportRegistry.h"
#include "print/ReportState.h"
#include "print/frmPrint.h"
#include "summaries/SummariesWindows.h"
#include "support/FailedDrawing.h"
#include "support/PrintToFile.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidgetItem>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace groupmarksheet;

namespace {

// Fixture for the preview tests: each test starts with the sheet filled, the candidate and summary
// windows registered, and the group mark sheet as the current report, so the chooser's OK leads to
// the preview.
class frmPreViewTest : public testsupport::GroupMarkSheetFixture
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in the base SetUp only returns from that call, so the check below stops
        // the test before filling a sheet on a broken fixture.
        GroupMarkSheetFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        fillSheet();
        RegisterCandidateWindows();
        RegisterSummariesWindows();
        CurrentReportCode = ReportCode::GroupMarkSheet;
    }
    void TearDown() override
    {
        // The commands, report registrations and report state are cleared before the base
        // teardown, so a redraw registered by one test cannot reach the next.
        mainwin::MainWindowCommands::clear();
        reports::clearRegistrations();
        ResetReportState();
        GroupMarkSheetFixture::TearDown();
    }

    // Groups in the chooser: 07, 08, 09, 10, 11, 12.
    frmChonNhom* choose(int index)
    {
        // Loads the chooser or returns the one already loaded, shows it and presses OK through its
        // handler; the chooser is returned so callers can check whether it stayed on screen. Index
        // 0 is group 07.
        frmChonNhom* chooser = Forms::get<frmChonNhom>();
        EXPECT_TRUE(chooser->blLoaded);
        chooser->show();
        chooser->cboDSNhom->setCurrentIndex(index);
        chooser->cmdOK_Click();
        return chooser;
    }

    static QStringList printedHeader(const VPDocument& doc, int table)
    {
        QStringList header;
        // Row 1 holds the column headings; cells are numbered from 1 up to the table's column
        // count.
        for (int c = 1; c <= doc.table(table).cols; ++c)
            header << doc.table(table).cell(1, c).text;
        return header;
    }
};

TEST_F(frmPreViewTest, ARefusedGroupKeepsTheChooserForAnotherChoice)
{
    messages().expectMessage(u"Bạn chưa quy định các môn thi cho nhóm này."_s);
    // Index 3 is group 10, refused for lacking subjects: no preview opens and the chooser stays up
    // for another choice.
    frmChonNhom* chooser = choose(3);
    EXPECT_EQ(Forms::find<frmPreView>(), nullptr);
    EXPECT_TRUE(chooser->isVisible());

    choose(0);
    frmPreView* w = Forms::find<frmPreView>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->blLoaded);
    EXPECT_TRUE(w->isVisible());
    // An accepted group hides the chooser rather than unloading it.
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(w->groupCode(), u"07"_s);

    // Choosing again replaces the preview; the chooser on screen stays.
    messages().expectMessage(u"Bạn chưa thực hiện phân phòng thi"_s);
    // Group 08 has no room allocation, so the preview shown for 07 is unloaded while the chooser
    // stays loaded and visible.
    choose(1);
    EXPECT_EQ(Forms::find<frmPreView>(), nullptr);
    EXPECT_TRUE(Forms::isLoaded(chooser));
    EXPECT_TRUE(chooser->isVisible());
}

TEST_F(frmPreViewTest, TheSampleShowsTheFirstRoomOrClassWithTheChosenColumns)
{
    choose(0);
    frmPreView* w = Forms::find<frmPreView>();
    ASSERT_NE(w, nullptr);
    const grid::FlexGrid& g = *w->vsfPreview;
    // Ten columns, the last of them hidden; it holds the room label, here "P3".
    ASSERT_EQ(g.Cols(), 10);
    EXPECT_EQ(g.ColKey(FirstSubjectColumn), u"s1"_s);
    EXPECT_EQ(g.TextMatrix(0, ColNumber), u"Số\nbáo danh"_s);
    EXPECT_TRUE(g.ColHidden(9));
    // Room 3 first: the group's rooms are 3, 7 and 12.
    ASSERT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.TextMatrix(1, ColName), u"Nguyễn Văn Cường"_s);
    EXPECT_EQ(g.TextMatrix(1, 9), u"P3"_s);
    EXPECT_FALSE(g.ColHidden(ColClass));
    EXPECT_TRUE(g.ColHidden(ColRoom));
    ASSERT_EQ(w->lstDSMon->count(), 2);
    EXPECT_EQ(w->lstDSMon->item(1)->text(), u"Văn"_s);

    // Unticking the birth-date box and the first subject hides both columns and drops them from
    // printedColumns, leaving seat, number, name, gender, class and the second subject.
    w->chkNgaysinh->setChecked(false);
    w->lstDSMon->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(g.ColHidden(ColBorn));
    EXPECT_TRUE(g.ColHidden(FirstSubjectColumn));
    std::vector<int> printed;
    for (const PrintColumn& c : w->printedColumns())
        printed.push_back(c.column);
    EXPECT_EQ(printed, (std::vector<int>{ColSeat, ColNumber, ColName, ColGender, ColClass, FirstSubjectColumn + 1}));

    // By class: the box names the room, which shows in place of the class.
    w->cboStyle->setCurrentIndex(1);
    // In the by-class layout the class box is relabelled for the room, and the room column
    // replaces the class column.
    EXPECT_EQ(w->chkTenlop->text(), u"Phòng thi"_s);
    EXPECT_TRUE(g.ColHidden(ColClass));
    EXPECT_FALSE(g.ColHidden(ColRoom));
    // This sample has two candidate rows, the known candidate in the second; the birth-date column
    // stays hidden across the switch.
    ASSERT_EQ(g.Rows(), 3);
    EXPECT_EQ(g.TextMatrix(1, ColSeat), u"1"_s);
    EXPECT_EQ(g.TextMatrix(2, ColName), u"Nguyễn Văn Cường"_s);
    EXPECT_TRUE(g.ColHidden(ColBorn));
    w->chkTenlop->setChecked(false);
    EXPECT_TRUE(g.ColHidden(ColRoom));
}

TEST_F(frmPreViewTest, PrintsEveryRoomAndIsRedrawnOnlyWhileOpen)
{
    choose(0);
    frmPreView* w = Forms::find<frmPreView>();
    ASSERT_NE(w, nullptr);
    // Birth date is unticked before printing, so the printed heading row below has seven cells
    // without it.
    w->chkNgaysinh->setChecked(false);
    w->tbrPreview_ButtonClick(u"print"_s);
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    // Three pages, one for each of the group's rooms; the document is closed once drawn and the
    // page box starts at page 1.
    EXPECT_EQ(p->VP->PageCount(), 3);
    EXPECT_FALSE(p->VP->IsDocOpen());
    EXPECT_EQ(p->txtPage->text(), u"Tr: 1/3"_s);
    EXPECT_EQ(
        printedHeader(*p->VP, 1),
        (QStringList{u"STT"_s, u"Số báo danh"_s, u"Họ và tên"_s, u"Giới tính"_s, u"Tên lớp"_s, u"Toán"_s, u"Văn"_s}));

    // Redrawn by the print window in the layout now chosen (table 0 is the
    // standard heading).
    w->cboStyle->setCurrentIndex(1);
    // The registry redraws in the layout chosen now: the page count holds and the fifth heading
    // becomes the room.
    ASSERT_TRUE(reports::canRedraw(ReportCode::GroupMarkSheet));
    EXPECT_TRUE(reports::redraw(ReportCode::GroupMarkSheet));
    EXPECT_EQ(p->VP->PageCount(), 3);
    EXPECT_EQ(printedHeader(*p->VP, 1).at(4), u"Phòng thi"_s);

    // Closed, the preview takes the hidden chooser with it and draws nothing.
    w->tbrPreview_ButtonClick(u"export"_s);
    // Export leaves the preview loaded; only exit unloads it together with the hidden chooser and
    // its redraw registration.
    EXPECT_TRUE(Forms::isLoaded(w));
    w->tbrPreview_ButtonClick(u"exit"_s);
    EXPECT_EQ(Forms::find<frmPreView>(), nullptr);
    EXPECT_EQ(Forms::find<frmChonNhom>(), nullptr);
    EXPECT_FALSE(reports::canRedraw(ReportCode::GroupMarkSheet));
    EXPECT_FALSE(reports::redraw(ReportCode::GroupMarkSheet));
}

} // namespace

TEST_F(frmPreViewTest, AFailedDrawingLeavesNoDocumentAndShowsTheErrorOfPrintDiemPhong)
{
    choose(0);
    frmPreView* w = Forms::find<frmPreView>();
    ASSERT_NE(w, nullptr);
    w->tbrPreview_ButtonClick(u"print"_s);
    testsupport::expectFailedDrawingDiscarded(
        messages(), [w] { w->tbrPreview_ButtonClick(u"print"_s); }, u"Lỗi số 5: "_s + testsupport::DrawingFailureShown,
        u"-PrintDiemPhong"_s);
    // After the failed drawing the print window's cursor is not left as the wait cursor.
    EXPECT_NE(Forms::find<frmPrint>()->cursor().shape(), Qt::WaitCursor);
}

TEST_F(frmPreViewTest, APrintedFileThatCannotBeWrittenShowsTheErrorOfPrintDiemPhong)
{
    choose(0);
    frmPreView* w = Forms::find<frmPreView>();
    ASSERT_NE(w, nullptr);
    w->tbrPreview_ButtonClick(u"print"_s);
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    const int pages = p->VP->PageCount();
    ASSERT_GT(pages, 0);

    // Printed to a file whose name is taken by a folder: the sheet's own
    // numbered report, with the reason.
    testsupport::TempDir dir;
    // A folder takes the chosen file's name, so writing the PDF fails.
    const QString folder = dir.file(u"diemphong.pdf"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    messages().expectMessage(u"Lỗi số "_s);
    testsupport::printToFile(*p, folder);
    EXPECT_EQ(messages().pendingExpectations(), 0);
    ASSERT_FALSE(messages().shown().isEmpty());
    // The title joins the form's name with the routine's name.
    EXPECT_EQ(messages().last().title, u"frmPreView-PrintDiemPhong"_s);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The failed write leaves the drawn document's page count unchanged.
    EXPECT_EQ(p->VP->PageCount(), pages);
}
