// The overall summary's window, opened and reloaded through the group
// chooser: the grid and labels of the chosen group, a choice with nothing to
// show clearing every figure of the one before, a failed read leaving the
// load flag false, and the toolbar.
#include "summaries/frmBaocaoTH.h"

#include "OverallSummaryFixture.h"
#include "candidates/CandidateWindows.h"
#include "candidates/frmChonNhom.h"
#include "common/MainWindowCommands.h"
#include "platform/grid/FlexGrid.h"
#include "print/ReportState.h"
#include "summaries/SummariesWindows.h"

#include "print/frmPrint.h"
#include "platform/print/VP.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;

namespace {

// The refusal text as the shown message is expected to carry it, without the trailing tags that
// RefusalMessage appends.
const QString NoMarks = u"Chưa có thi sinh nào tham dự thi hoặc chưa có điểm thi."_s;

class frmBaocaoTHTest : public testsupport::OverallSummaryFixture
{
protected:
    void SetUp() override
    {
        OverallSummaryFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        fillExam();
        RegisterCandidateWindows();
        RegisterSummariesWindows();
        // The chooser's OK is expected to open frmBaocaoTH under this report code. The preview
        // later replaces the code.
        CurrentReportCode = ReportCode::OverallSummaryChoice;
    }
    void TearDown() override
    {
        // The openers a test sets and the report code are reset before the fixture's own teardown,
        // so neither reaches the next test.
        MainWindowCommands::clear();
        ResetReportState();
        OverallSummaryFixture::TearDown();
    }

    // Chooses the group at that place of the chooser's list and presses OK.
    frmChonNhom* choose(int index)
    {
        frmChonNhom* chooser = Forms::get<frmChonNhom>();
        EXPECT_TRUE(chooser->blLoaded);
        // The chooser is shown first so that the tests can check that OK hides it while it stays
        // loaded.
        chooser->show();
        chooser->cboDSNhom->setCurrentIndex(index);
        chooser->cmdOK_Click();
        return chooser;
    }

    static std::vector<QStringList> gridTexts(const grid::FlexGrid& g)
    {
        std::vector<QStringList> rows;
        // Row 0 is the header, so the result starts with the header texts, followed by one list
        // per grid row with empty cells as empty texts.
        for (int r = 0; r < g.Rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < g.Cols(); ++c)
                cells << g.TextMatrix(r, c);
            rows.push_back(cells);
        }
        return rows;
    }
};

TEST_F(frmBaocaoTHTest, ShowsTheChosenGroupAndReloadsInPlaceForAnother)
{
    frmChonNhom* chooser = choose(0);
    frmBaocaoTH* w = Forms::find<frmBaocaoTH>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isLoaded);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_TRUE(Forms::isLoaded(chooser));

    EXPECT_EQ(w->lblBaocao->text(), u"Báo cáo tổng hợp điểm thi"_s);
    EXPECT_EQ(w->lblNhom->text(), u"Nhóm thi : Khối 10"_s);
    // The count of four includes room 3, which has no figures. lblSohs stays empty in this
    // summary.
    EXPECT_EQ(w->lblPhongthi->text(), u"Số lượng phòng thi của nhóm : 4"_s);
    EXPECT_TRUE(w->lblSohs->text().isEmpty());
    const grid::FlexGrid& g = *w->VSFBangdiem;
    const std::vector<QStringList> expected = {
        {u"STT"_s, u"Phòng thi"_s, u"Toán"_s, u"Văn"_s, u"Giáo dục"_s, u"Tổng hợp"_s},
        {u"1"_s, u"0"_s, u"4"_s, u""_s, u""_s, u"4"_s},
        {u"2"_s, u"1"_s, u"6.5"_s, u"7.3"_s, u"K"_s, u"7.27"_s},
        {u"3"_s, u"2"_s, u"6.5"_s, u"6.5"_s, u"KD"_s, u"5.67"_s},
        {u"4"_s, u"3"_s, u""_s, u""_s, u""_s, u""_s},
        {u"5"_s, u"Tổng hợp"_s, u"5.67"_s, u"6.9"_s, u"D"_s, u"6.19"_s},
    };
    // These rows repeat the SummaryGridTexts of FiguresOfTheGroupWorkedOutByHand, with the header
    // added as row 0.
    EXPECT_EQ(gridTexts(g), expected);
    EXPECT_EQ(g.ColWidth(0), 800);
    EXPECT_EQ(g.ColWidth(5), 1200);
    // The header row and the group total row 5 are bold, while room rows such as row 4 are not.
    EXPECT_TRUE(g.CellFontBold(0, 3));
    EXPECT_TRUE(g.CellFontBold(5, 1));
    EXPECT_FALSE(g.CellFontBold(4, 1));

    // The preview leaves code 23, under which the chooser still reloads,
    // and draws the summary as shown into the print window.
    w->Toolbar1_ButtonClick(u"Preview"_s);
    EXPECT_EQ(CurrentReportCode, ReportCode::OverallMarkSummary);
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    EXPECT_GT(p->VP->tableCount(), 0);
    EXPECT_TRUE(w->PrintSummary());

    // A group without marks: its message, and nothing of group 01 remains.
    messages().expectMessage(NoMarks);
    // Index 2 is group 03, whose only candidate sat nothing. The refusal is shown, yet the same
    // window stays loaded, and its grid shrinks to one row holding one empty cell.
    choose(2);
    EXPECT_EQ(Forms::find<frmBaocaoTH>(), w);
    EXPECT_TRUE(w->isLoaded);
    EXPECT_EQ(w->lblNhom->text(), u"Nhóm thi : Khối 12"_s);
    EXPECT_TRUE(w->lblPhongthi->text().isEmpty());
    EXPECT_EQ(g.Rows(), 1);
    EXPECT_EQ(gridTexts(g), (std::vector<QStringList>{{u""_s}}));

    // Index 1 is group 02, with one room. Its rows refill the same grid object g.
    choose(1);
    EXPECT_EQ(w->lblPhongthi->text(), u"Số lượng phòng thi của nhóm : 1"_s);
    EXPECT_EQ(gridTexts(g).back(), (QStringList{u"2"_s, u"Tổng hợp"_s, u"1"_s, u"1"_s}));
}

TEST_F(frmBaocaoTHTest, AFailedReadIsReportedAndTheWindowIsNotShown)
{
    // Renaming the marks table makes the read fail. A message of any text is expected, and no
    // summary window is created.
    YearConnection.execute(u"ALTER TABLE exmDiem RENAME TO exmDiemGone"_s);
    messages().expectMessage();
    choose(0);
    EXPECT_EQ(Forms::find<frmBaocaoTH>(), nullptr);
    // The table is restored so that the next choice reads normally.
    YearConnection.execute(u"ALTER TABLE exmDiemGone RENAME TO exmDiem"_s);

    // Open, a failed reload clears the figures and keeps the window.
    choose(0);
    frmBaocaoTH* w = Forms::find<frmBaocaoTH>();
    ASSERT_NE(w, nullptr);
    YearConnection.execute(u"ALTER TABLE exmDiem RENAME TO exmDiemGone"_s);
    messages().expectMessage();
    // With the window open, a failed Load_Data reports Failed, leaves the grid at one row and
    // empties lblPhongthi instead of keeping group 01's figures.
    EXPECT_EQ(w->Load_Data(), frmBaocaoTH::LoadOutcome::Failed);
    EXPECT_EQ(w->VSFBangdiem->Rows(), 1);
    EXPECT_TRUE(w->lblPhongthi->text().isEmpty());
}

TEST_F(frmBaocaoTHTest, OptionAsksForTheChooserAndExitLeavesItLoaded)
{
    frmChonNhom* chooser = choose(0);
    frmBaocaoTH* w = Forms::find<frmBaocaoTH>();
    ASSERT_NE(w, nullptr);
    QStringList asked;
    // The opener stands in for the chooser window and records each request. The test can then
    // check that Option asks for frmChonNhom as a modal window.
    MainWindowCommands::setOpener(u"frmChonNhom"_s, [&](const mainwin::OpenRequest& r) {
        asked << r.window;
        EXPECT_EQ(r.show, mainwin::ShowMode::Modal);
    });
    w->Toolbar1_ButtonClick(u"Option"_s);
    w->Toolbar1_ButtonClick(u"Other"_s);
    // Only one request is recorded, so Other does not ask for the chooser, and neither click
    // changes the report code.
    EXPECT_EQ(asked, QStringList{u"frmChonNhom"_s});
    EXPECT_EQ(CurrentReportCode, ReportCode::OverallSummaryChoice);

    // Exit unloads the summary window but leaves the hidden chooser loaded.
    w->Toolbar1_ButtonClick(u"Exit"_s);
    EXPECT_EQ(Forms::find<frmBaocaoTH>(), nullptr);
    EXPECT_TRUE(Forms::isLoaded(chooser));
}

} // namespace
