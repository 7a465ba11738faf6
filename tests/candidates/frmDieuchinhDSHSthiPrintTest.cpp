// The printed list of one room drawn from the per-room list as its grid
// shows it, and drawn again only while that list is open.
#include "candidates/frmDieuchinhDSHSthi.h"

#include "ChonNhomFixture.h"
#include "candidates/CandidateWindows.h"
#include "candidates/frmChonNhomthi.h"
#include "common/MainWindowCommands.h"
#include "data/SchoolSettings.h"
#include "platform/grid/FlexGrid.h"
#include "platform/print/VPDocument.h"
#include "print/frmPrint.h"
#include "support/DocumentReading.h"
#include "support/FailedDrawing.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

class RoomCandidatePrintTest : public testsupport::ChonNhomFixture
{
protected:
    void SetUp() override
    {
        ChonNhomFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        RegisterCandidateWindows();
        CurrentExam.ExamDataType = 0;
    }
    void TearDown() override
    {
        mainwin::MainWindowCommands::clear();
        ChonNhomFixture::TearDown();
    }

    // Every candidate goes into group 01 with the same birth date; only code, number, room, seat
    // and name vary.
    void add(const QString& code, const QString& number, int room, int seat, const QString& name)
    {
        YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, Ngaysinh, Gioitinh, SBD, "
                               u"SBDIndex, HotenIndex, PhongThi, SttPhongThi) "
                               u"VALUES (?, '01', ?, '2010-01-02', 1, ?, 1, 'K', ?, ?)"_s,
                               {code, name, number, room, seat});
    }

    frmDieuchinhDSHSthi* openList()
    {
        frmChonNhomthi* chooser = Forms::get<frmChonNhomthi>();
        EXPECT_TRUE(chooser->isLoaded);
        chooser->show();
        chooser->cboNhomthi->setCurrentIndex(0);
        chooser->cmdChon_Click();
        return Forms::find<frmDieuchinhDSHSthi>();
    }
};

TEST_F(RoomCandidatePrintTest, PrintsTheShownRoomInItsOnScreenOrderAndNotAfterTheListClosed)
{
    addGroup(u"01"_s, u"Khối 6"_s);
    add(u"p1"_s, u"A1"_s, 2, 1, u"An"_s);
    add(u"p2"_s, u"A2"_s, 2, 2, u"Bình"_s);
    add(u"p3"_s, u"A3"_s, 2, 3, u"Chi"_s);
    frmDieuchinhDSHSthi* w = openList();
    ASSERT_NE(w, nullptr);

    // A move not yet saved prints as the grid shows it.
    w->vsfGridDieuchinhDSHSthi->Select(1, 1);
    w->MoveDown();
    w->tbrToolbar_ButtonClick(u"Preview"_s);
    EXPECT_EQ(CurrentReportCode, ReportCode::RoomCandidateList);
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->VP->IsDocOpen());
    EXPECT_EQ(p->txtPage->text(), u"Tr : 1/1"_s);
    const vp::TableOut* t = testsupport::firstRuledTable(*p->VP);
    ASSERT_NE(t, nullptr);
    // One header row plus three candidates, so the data rows are 2 to 4.
    ASSERT_EQ(t->rows, 4);
    QStringList names, seats, stt;
    for (int r = 2; r <= 4; ++r) {
        stt << t->cell(r, 1).text;
        names << t->cell(r, 2).text;
        seats << t->cell(r, 6).text;
    }
    EXPECT_EQ(names, (QStringList{u"Bình"_s, u"An"_s, u"Chi"_s}));
    // Position and seat follow the grid rows after the move, 1 to 3, not the stored seats.
    EXPECT_EQ(stt, (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_EQ(seats, (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_EQ(t->cell(1, 4).text, u"Giới\ntính"_s);
    const double W = p->VP->PageWidth() - p->VP->MarginLeft() - p->VP->MarginRight();
    // The table fills the width between the margins, within 0.5.
    EXPECT_NEAR(t->width(), W, 0.5);
    // Page 1's running text is joined with "|", each piece tagged with its font after "@".
    EXPECT_TRUE(testsupport::runningTextWithFonts(*p->VP, 1).join(u'|').contains(
        u"Phòng thi số : 2@Times New Roman|Số lượng thí sinh : 3@Times New Roman"_s));

    // The print window draws it again while the list is open...
    w->MoveDown();
    ASSERT_TRUE(reports::redraw(ReportCode::RoomCandidateList));
    EXPECT_EQ(testsupport::firstRuledTable(*p->VP)->cell(3, 2).text, u"Chi"_s);

    // ...and, once the list has closed, draws nothing instead of reading a
    // closed grid; the print window stays.
    w->tbrToolbar_ButtonClick(u"Exit"_s);
    Forms::deleteUnloaded();
    ASSERT_EQ(Forms::find<frmDieuchinhDSHSthi>(), nullptr);
    EXPECT_FALSE(reports::canRedraw(ReportCode::RoomCandidateList));
    // The document is killed first, so an empty table proves the failed redraw drew nothing.
    p->VP->KillDoc();
    EXPECT_FALSE(reports::redraw(ReportCode::RoomCandidateList));
    EXPECT_EQ(testsupport::firstRuledTable(*p->VP), nullptr);
    EXPECT_EQ(Forms::find<frmPrint>(), p);
    // Asked for by name with no list open, the printout does nothing either.
    mainwin::MainWindowCommands::open(mainwin::OpenRequest{u"PrintDanhsachHSthi"_s});
    EXPECT_EQ(testsupport::firstRuledTable(*p->VP), nullptr);
}

TEST_F(RoomCandidatePrintTest, AFailedDrawingLeavesNoDocumentAndShowsTheMessageOfPrintDanhsachHSthi)
{
    addGroup(u"01"_s, u"Khối 6"_s);
    add(u"p1"_s, u"A1"_s, 2, 1, u"An"_s);
    add(u"p2"_s, u"A2"_s, 2, 2, u"Bình"_s);
    frmDieuchinhDSHSthi* w = openList();
    ASSERT_NE(w, nullptr);
    // The first preview draws normally; the helper then runs a second preview that must fail,
    // report the named message and leave no document.
    w->tbrToolbar_ButtonClick(u"Preview"_s);
    testsupport::expectFailedDrawingDiscarded(
        messages(), [w] { w->tbrToolbar_ButtonClick(u"Preview"_s); },
        u"Lỗi trong Function <b>PrintDanhsachHSthi<nb>!"_s, u"Tessarin"_s);
}
