// The room and group summary windows over the hand-worked exam
// (MarkSummaryFixture.h): the room chooser, the summaries opened only after
// a complete load, reloaded in place with only the figures of the new choice,
// the group summary reached from the reports' group chooser under code 100,
// and the printout drawn from the window, with the page read-out taken from
// the ended document, and drawn again only while the window is open.
#include "MarkSummaryFixture.h"
#include "candidates/CandidateWindows.h"
#include "candidates/frmChonNhom.h"
#include "platform/grid/FlexGrid.h"
#include "platform/print/VP.h"
#include "print/ReportRegistry.h"
#include "print/frmPrint.h"
#include "summaries/SummariesWindows.h"
#include "summaries/frmBaocaonhom.h"
#include "summaries/frmBaocaoph.h"
#include "summaries/frmChonNhomph.h"
#include "support/FailedDrawing.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class SummaryWindowsTest : public testsupport::MarkSummaryFixture
{
protected:
    void SetUp() override
    {
        MarkSummaryFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        RegisterCandidateWindows();
        RegisterSummariesWindows();
    }

    // The room chooser on a group (by name) and room.
    frmChonNhomph* choose(const QString& group, const QString& room)
    {
        frmChonNhomph* c = Forms::get<frmChonNhomph>();
        EXPECT_TRUE(c->isLoaded);
        c->cboNhomThi->setCurrentIndex(c->cboNhomThi->findText(group));
        c->cboPhongthi->setCurrentIndex(c->cboPhongthi->findText(room));
        c->cmdChon_Click();
        return c;
    }

    static QStringList statistics(const std::array<QLabel*, 6>& labels)
    {
        QStringList out;
        for (QLabel* l : labels)
            out << l->text();
        return out;
    }
};

TEST_F(SummaryWindowsTest, TheRoomChooserListsTheRoomsOfEachGroup)
{
    frmChonNhomph* c = Forms::get<frmChonNhomph>();
    ASSERT_TRUE(c->isLoaded);
    EXPECT_EQ(c->cboNhomThi->count(), 6);
    struct Case
    {
        QString group;
        QStringList rooms;
    };
    const Case cases[] = {
        {u"Khối 10"_s, {u"0"_s, u"1"_s, u"2"_s}}, // the candidate without a room adds none
        {u"Khối 12"_s, {}},                       // no room: "Chọn" disabled, no message
        {u"Khối 7"_s, {u"7"_s}},                  // a quote in the group's code
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.group.toStdString());
        c->cboNhomThi->setCurrentIndex(c->cboNhomThi->findText(k.group));
        QStringList rooms;
        for (int i = 0; i < c->cboPhongthi->count(); ++i)
            rooms << c->cboPhongthi->itemText(i);
        EXPECT_EQ(rooms, k.rooms);
        EXPECT_EQ(c->cmdChon->isEnabled(), !k.rooms.isEmpty());
    }
}

TEST_F(SummaryWindowsTest, TheRoomChooserRefusesWithoutGroups)
{
    YearConnection.execute(u"DELETE FROM exmDangKyThi"_s);
    YearConnection.execute(u"DELETE FROM exmPhanNhomMon"_s);
    YearConnection.execute(u"DELETE FROM exmDSnhom"_s);
    messages().expectMessage(u"Chưa tồn tại nhóm thi"_s);
    EXPECT_FALSE(Forms::get<frmChonNhomph>()->isLoaded);
}

// A summary opens only after a complete load; reloaded in place for another
// choice it shows only that choice's figures: labels the load did not reach
// are emptied, never left from the room before.
TEST_F(SummaryWindowsTest, RoomSummaryShowsOnlyTheFiguresOfTheCurrentChoice)
{
    messages().expectMessage(u"Nhóm thi chưa được phân công môn thi!"_s);
    frmChonNhomph* chooser = choose(u"Khối 11"_s, u"1"_s);
    EXPECT_EQ(Forms::find<frmBaocaoph>(), nullptr); // stopped: not opened
    EXPECT_TRUE(Forms::isLoaded(chooser));

    choose(u"Khối 10"_s, u"1"_s);
    frmBaocaoph* w = Forms::find<frmBaocaoph>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isLoaded);
    EXPECT_EQ(w->lblBaocao->text(), u"Báo cáo Tổng hợp điểm thi theo Phòng thi"_s);
    EXPECT_EQ(w->lblPhongthi->text(), u"Phòng thi số : 1"_s);
    EXPECT_EQ(w->lblNhom->text(), u"Nhóm thi : Khối 10"_s);
    EXPECT_EQ(w->lblSohs->text(), u"Số lượng thí sinh trong phòng thi : 3"_s);
    EXPECT_EQ(w->VSFBangdiem->Rows(), 4);
    EXPECT_EQ(w->VSFBangdiem->Cols(), 11);
    EXPECT_EQ(w->VSFBangdiem->TextMatrix(2, 5), u"7.3"_s);
    EXPECT_EQ(w->VSFBangdiem->TextMatrix(1, 7), u"G"_s);
    EXPECT_TRUE(w->VSFBangdiem->CellFontBold(0, 4));
    EXPECT_EQ(w->lblSoths[0]->text(), u"Số thí sinh dự thi : 2 [Chiếm : 67%]"_s);

    // Room 2 has no exam-day rows: lines 0 to 3 are emptied, not kept.
    choose(u"Khối 10"_s, u"2"_s);
    EXPECT_EQ(Forms::find<frmBaocaoph>(), w);
    EXPECT_TRUE(w->isLoaded);
    EXPECT_EQ(w->VSFBangdiem->Rows(), 2);
    EXPECT_EQ(statistics(w->lblSoths),
              (QStringList{{},
                           {},
                           {},
                           {},
                           u"Số học sinh được thưởng điểm : 0 [Chiếm : 0%]"_s,
                           u"Số học sinh bị phạt điểm : 1 [Chiếm : 100%]"_s}));

    // A group without subjects: the load stops, says so, and the window
    // keeps nothing of room 2; its flag tells the load did not complete.
    messages().expectMessage(u"Nhóm thi chưa được phân công môn thi!"_s);
    choose(u"Khối 11"_s, u"1"_s);
    EXPECT_FALSE(w->isLoaded);
    EXPECT_EQ(w->lblPhongthi->text(), u"Phòng thi số : 1"_s);
    EXPECT_EQ(w->lblNhom->text(), u"Nhóm thi : Khối 11"_s);
    EXPECT_TRUE(w->lblSohs->text().isEmpty());
    EXPECT_EQ(statistics(w->lblSoths), QStringList(6));
    EXPECT_EQ(w->VSFBangdiem->Rows(), 1);
}

TEST_F(SummaryWindowsTest, GroupSummaryOpensFromTheReportsGroupChooser)
{
    CurrentReportCode = ReportCode::GroupMarkSummary;
    frmChonNhom* chooser = Forms::get<frmChonNhom>();
    ASSERT_TRUE(chooser->blLoaded);
    chooser->cboDSNhom->setCurrentIndex(chooser->cboDSNhom->findText(u"Khối 10"_s));
    chooser->cmdOK_Click();
    frmBaocaonhom* w = Forms::find<frmBaocaonhom>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isLoaded);
    EXPECT_EQ(w->lblBaocao->text(), u"Báo cáo Tổng hợp điểm theo Nhóm thi"_s);
    EXPECT_EQ(w->lblPhongthi->text(), u"Số lượng phòng thi : 2"_s);
    EXPECT_EQ(w->lblSohs->text(), u"Tổng số học sinh trong nhóm : 6"_s);
    EXPECT_EQ(w->VSFBangdiem->Rows(), 7);
    EXPECT_EQ(w->lblSoths[5]->text(), u"Số thí sinh bị phạt điểm : 2 [Chiếm : 33.3333333333333%]"_s);

    // A group whose room count is Null: reloaded in place, it says so and
    // shows nothing of the group before.
    messages().expectMessage(u"Nhóm thi không tồn tại phòng nào!"_s);
    chooser->cboDSNhom->setCurrentIndex(chooser->cboDSNhom->findText(u"Khối 9"_s));
    chooser->cmdOK_Click();
    EXPECT_EQ(Forms::find<frmBaocaonhom>(), w);
    EXPECT_FALSE(w->isLoaded);
    EXPECT_EQ(w->lblNhom->text(), u"Nhóm thi : Khối 9"_s);
    EXPECT_TRUE(w->lblPhongthi->text().isEmpty());
    EXPECT_TRUE(w->lblSohs->text().isEmpty());
    EXPECT_EQ(statistics(w->lblSoths), QStringList(6));
    EXPECT_EQ(w->VSFBangdiem->Rows(), 1);
}

TEST_F(SummaryWindowsTest, PreviewDrawsTheWindowAndRedrawsOnlyWhileItIsOpen)
{
    // Enough candidates in room 1 for several pages.
    for (int i = 10; i < 130; ++i)
        addCandidate({u"X%1"_s.arg(i), u"01"_s, 1, i, u"S%1"_s.arg(i), u"Thí sinh %1"_s.arg(i), {}, 0, {}, {}, {}});
    choose(u"Khối 10"_s, u"1"_s);
    frmBaocaoph* w = Forms::find<frmBaocaoph>();
    ASSERT_NE(w, nullptr);

    w->Toolbar1_ButtonClick(u"Preview"_s);
    EXPECT_EQ(CurrentReportCode, ReportCode::RoomMarkSummary);
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->VP->IsDocOpen());
    const int pages = p->VP->PageCount();
    EXPECT_GT(pages, 1);
    EXPECT_EQ(p->txtPage->text(), u"Tr: 1/"_s + QString::number(pages));
    ASSERT_EQ(p->VP->tableCount(), 3);
    EXPECT_EQ(p->VP->table(0).cell(2, 3).text, u"Phòng thi số : 1"_s);
    EXPECT_EQ(p->VP->table(1).rows, 124);
    EXPECT_EQ(p->VP->table(1).cell(3, 6).text, u"7.3"_s);
    EXPECT_EQ(p->VP->table(2).cell(1, 1).text, u"Số thí sinh dự thi : 2 [Chiếm : 67%]"_s);

    // Another room chosen meanwhile: the redraw prints the window as it is.
    choose(u"Khối 10"_s, u"2"_s);
    ASSERT_TRUE(reports::redraw(ReportCode::RoomMarkSummary));
    EXPECT_EQ(p->VP->table(1).rows, 2);
    EXPECT_EQ(p->txtPage->text(), u"Tr: 1/1"_s);

    // Exit closes the window; a redraw then draws nothing.
    w->Toolbar1_ButtonClick(u"Exit"_s);
    EXPECT_EQ(Forms::find<frmBaocaoph>(), nullptr);
    p->VP->KillDoc();
    EXPECT_FALSE(reports::redraw(ReportCode::RoomMarkSummary));
    EXPECT_EQ(p->VP->tableCount(), 0);
}

} // namespace

TEST_F(SummaryWindowsTest, AFailedDrawingOfTheSummaryLeavesNoDocumentAndShowsTheErrorOfPrintDiemPhong)
{
    choose(u"Khối 10"_s, u"1"_s);
    frmBaocaoph* w = Forms::find<frmBaocaoph>();
    ASSERT_NE(w, nullptr);
    w->Toolbar1_ButtonClick(u"Preview"_s);
    testsupport::expectFailedDrawingDiscarded(
        messages(), [] { reports::redraw(ReportCode::RoomMarkSummary); }, u"Lỗi số 5: "_s + testsupport::DrawingFailureShown,
        u"Tessarin"_s);
}
