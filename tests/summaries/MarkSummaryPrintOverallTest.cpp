// The summary printout fed from the overall summary's window as it shows a
// group: heading and mark table only, the window's bold last-row label kept
// bold, no column left-aligned, the room-count label not printed.
#include "OverallSummaryFixture.h"
#include "candidates/CandidateWindows.h"
#include "candidates/frmChonNhom.h"
#include "common/MainWindowCommands.h"
#include "platform/grid/FlexGrid.h"
#include "platform/print/VPDocument.h"
#include "print/ReportState.h"
#include "summaries/MarkSummaryPrint.h"
#include "summaries/SummariesWindows.h"
#include "summaries/frmBaocaoTH.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace summaryprint;

namespace {

// Each step of SetUp needs the one before it. The base fixture comes first, and the test stops if
// that fails. Then the hand-worked exam is filled in and the candidate and summary windows are
// registered, so that Forms::get can build the group chooser. The report code is set to the
// overall summary choice before the test opens any window.
class MarkSummaryPrintOverallTest : public testsupport::OverallSummaryFixture
{
protected:
    void SetUp() override
    {
        OverallSummaryFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        fillExam();
        RegisterCandidateWindows();
        RegisterSummariesWindows();
        CurrentReportCode = ReportCode::OverallSummaryChoice;
    }
    // Teardown runs in the reverse order of SetUp: the commands and the report state are cleared
    // before the base fixture is torn down.
    void TearDown() override
    {
        mainwin::MainWindowCommands::clear();
        ResetReportState();
        OverallSummaryFixture::TearDown();
    }
};

} // namespace

// The group chooser is driven like a user would drive it: pick the first group and press OK. The
// resulting summary window is then read and printed. The printout must match the window's grid
// cell for cell, so the window itself is the oracle and no figures are hard-coded.
TEST_F(MarkSummaryPrintOverallTest, TheOverallSummaryPrintsItsHeadingAndGridOnly)
{
    frmChonNhom* chooser = Forms::get<frmChonNhom>();
    ASSERT_TRUE(chooser->blLoaded);
    chooser->cboDSNhom->setCurrentIndex(0);
    chooser->cmdOK_Click();
    frmBaocaoTH* w = Forms::find<frmBaocaoTH>();
    ASSERT_NE(w, nullptr);
    const grid::FlexGrid& g = *w->VSFBangdiem;

    const SummaryPrintContent content
        = ReadSummaryWindow(SummaryKind::Overall, *w->lblBaocao, *w->lblPhongthi, *w->lblNhom, *w->lblSohs, g);
    VPDocument doc;
    doc.setPaperSize(9);
    doc.StartDoc();
    DrawMarkSummary(doc, content, {u"Trường"_s, u"2026-2027"_s, u"Thi"_s}, FontSpec{u"Times New Roman"_s, 11});
    doc.EndDoc();

    // An overall summary has no statistics, so only the heading table and the mark table are
    // printed.
    ASSERT_EQ(doc.tableCount(), 2);
    const vp::TableOut& heading = doc.table(0);
    EXPECT_EQ(heading.cell(1, 3).text, w->lblBaocao->text());
    EXPECT_EQ(heading.cell(2, 3).text, w->lblNhom->text());
    // Heading rows 3 and 4 stay empty because the room-count label and the count label are not
    // printed for the overall kind.
    EXPECT_TRUE(heading.cell(3, 3).text.isEmpty());
    EXPECT_TRUE(heading.cell(4, 3).text.isEmpty());
    const vp::TableOut& marks = doc.table(1);
    ASSERT_EQ(marks.rows, g.Rows());
    ASSERT_EQ(marks.cols, g.Cols());
    // Printed tables are 1-based and the grid is 0-based, so grid cell (r, c) is compared with
    // printed cell (r + 1, c + 1). Centre alignment is checked in every column, the name column
    // included.
    for (int r = 0; r < g.Rows(); ++r)
        for (int c = 0; c < g.Cols(); ++c) {
            EXPECT_EQ(marks.cell(r + 1, c + 1).text, g.TextDisplay(r, c)) << r << ',' << c;
            EXPECT_EQ(doc.fonts().spec(marks.cell(r + 1, c + 1).font).bold, g.CellFontBold(r, c)) << r << ',' << c;
            EXPECT_EQ(marks.cell(r + 1, c + 1).align, int(vp::AlignCenterMiddle));
        }
    // Printed row g.Rows() is the grid's last row, and printed column 2 is grid column 1, where
    // the window puts its bold label.
    EXPECT_TRUE(doc.fonts().spec(marks.cell(g.Rows(), 2).font).bold); // the "Tổng hợp" label
}
