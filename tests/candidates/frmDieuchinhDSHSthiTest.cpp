// The per-room candidate list: opened from its group chooser, rooms listed
// and stepped through, its load refusals, the reload in place for another
// group, the seat order (moves, sorts, saving, renumbering) and closing.
#include "candidates/frmDieuchinhDSHSthi.h"

#include "ChonNhomFixture.h"
#include "candidates/CandidateWindows.h"
#include "candidates/frmChonNhomthi.h"
#include "common/MainWindowCommands.h"
#include "platform/grid/FlexGrid.h"
#include "support/WindowReading.h"

#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;
using namespace roomcandidates;

namespace {

const QString NoRooms = u"<b>Chưa phân phòng thi cho nhóm thi này<nb>!<bo Đó&ng><ix>"_s;
const QString RoomsFailure = u"Lỗi trong <b>Function : KTComboPhongThi()<nb>!<bo Đồ&ng ý><ie>"_s;
const QString EmptyRoom = u"<b>Phòng thi chưa có học sinh đăng ký dự thi<nb>!<bo Đó&ng><ix>"_s;
const QString ChosenGroupFailure = u"<b>Lỗi xảy ra khi lấy dữ liệu của nhóm thi được chọn!<nb><bo Đồ&ng ý><ie>"_s;
const QString SaveFailure = u"Lỗi trong <b>Function : UpdateOnSequenced()<nb>!<bo Đồ&ng ý><ie>"_s;

} // namespace

// Each test first calls addGroup and add to build exmDangKyThi rows. It then opens the chooser and
// confirms it through choose. The message constants above are compared whole, markup included,
// against what the windows show. A change in a window's wording has to be copied into them.
class frmDieuchinhDSHSthiTest : public testsupport::ChonNhomFixture
{
protected:
    void SetUp() override
    {
        ChonNhomFixture::SetUp();
        // Stops SetUp when the base setup has already failed fatally, because the registration and
        // exam settings below rely on its connection and windows.
        ASSERT_FALSE(HasFatalFailure());
        RegisterCandidateWindows();
        CurrentExam.ExamDataType = 0;
    }
    void TearDown() override
    {
        MainWindowCommands::clear();
        ChonNhomFixture::TearDown();
    }

    void add(const QString& code, const QString& group, const QVariant& number, const QVariant& room,
             const QVariant& seat, const QVariant& name = u"Học sinh"_s)
    {
        YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, Ngaysinh, Gioitinh, SBD, "
                               u"SBDIndex, HotenIndex, PhongThi, SttPhongThi) "
                               u"VALUES (?, ?, ?, '2010-01-02', 1, ?, 1, 'K', ?, ?)"_s,
                               {code, group, name, number, room, seat});
    }

    // Chooses the group at the chooser's entry and confirms; the list window
    // when it is loaded afterwards.
    frmDieuchinhDSHSthi* choose(int entry)
    {
        frmChonNhomthi* chooser = Forms::get<frmChonNhomthi>();
        EXPECT_TRUE(chooser->isLoaded);
        chooser->show();
        chooser->cboNhomthi->setCurrentIndex(entry);
        chooser->cmdChon_Click();
        return Forms::find<frmDieuchinhDSHSthi>();
    }

    // Column `col` of the grid's candidate rows.
    static QStringList column(const frmDieuchinhDSHSthi* w, int col)
    {
        return testsupport::gridColumn(w->vsfGridDieuchinhDSHSthi, col);
    }
    // The room combo's texts in their combo order.
    static QStringList entries(const frmDieuchinhDSHSthi* w)
    {
        QStringList out;
        for (int i = 0; i < w->cboPhongThi->count(); ++i)
            out << w->cboPhongThi->itemText(i);
        return out;
    }
    // Reads the stored rows back through LoadRoom as "number:seat". The order is the stored seat
    // order, so a comparison checks both the seats and which candidate holds each one.
    QStringList storedSeats(const QString& group, qint64 room)
    {
        QStringList out;
        for (const Candidate& c : LoadRoom(YearConnection, group, room))
            out << c.number.toString() + u':' + c.seat.toString();
        return out;
    }
};

// Rooms 5, 1, 1, 2 and 0 give the combo 1, 2 and 5: room 0 (p5) is left out and the rest sort
// ascending. Room 1 shows p3 (seat 1) before p2 (seat 2).
TEST_F(frmDieuchinhDSHSthiTest, ListsTheRoomsOfTheGroupAndStepsThroughThem)
{
    addGroup(u"01"_s, u"Khối 6"_s);
    add(u"p1"_s, u"01"_s, u"A1"_s, 5, 1);
    add(u"p2"_s, u"01"_s, u"A2"_s, 1, 2, u"Trần Bình"_s);
    add(u"p3"_s, u"01"_s, QVariant(), 1, 1, QVariant());
    add(u"p4"_s, u"01"_s, u"A4"_s, 2, 1);
    add(u"p5"_s, u"01"_s, u"A5"_s, 0, 0);
    frmDieuchinhDSHSthi* w = choose(0);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isLoaded);
    EXPECT_FALSE(Forms::get<frmChonNhomthi>()->isVisible());
    EXPECT_EQ(entries(w), (QStringList{u"Phòng thi số 1"_s, u"Phòng thi số 2"_s, u"Phòng thi số 5"_s}));
    // Room 1 in seat order; the candidate without a name or number shows
    // empty cells.
    EXPECT_EQ(column(w, ColName), (QStringList{QString(), u"Trần Bình"_s}));
    EXPECT_EQ(column(w, ColNumber), (QStringList{QString(), u"A2"_s}));
    EXPECT_EQ(column(w, ColBirth), (QStringList{u"02/01/2010"_s, u"02/01/2010"_s}));
    // The count label counts room 1 only: p3 and p2.
    EXPECT_EQ(w->lblSLThiSinhPThi->text(), u"2"_s);
    EXPECT_EQ(w->lblTenNhomThi->text(), u"Khối 6"_s);
    EXPECT_EQ(w->vsfGridDieuchinhDSHSthi->TextMatrix(0, ColSeat), u"Số thứ tự học sinh\ntrong phòng thi"_s);
    // Every column from ColPupil up to ColumnCount is hidden, so only the name, number, birth,
    // seat and row-number columns show.
    for (int c = ColPupil; c < ColumnCount; ++c)
        EXPECT_TRUE(w->vsfGridDieuchinhDSHSthi->ColHidden(c));
    EXPECT_FALSE(w->tbrSave->isEnabled());
    EXPECT_FALSE(w->tbrThemHS->isEnabled());

    w->cmdMovePrevious_Click(); // at the first room: nothing
    EXPECT_EQ(w->cboPhongThi->currentIndex(), 0);
    // Two steps from room 1 reach room 5, whose only candidate is p1.
    w->cmdMoveNext_Click();
    w->cmdMoveNext_Click();
    EXPECT_EQ(column(w, ColPupil), QStringList{u"p1"_s});
    w->cmdMoveNext_Click(); // at the last room: nothing
    EXPECT_EQ(w->cboPhongThi->currentIndex(), 2);
    EXPECT_EQ(w->lblSLThiSinhPThi->text(), u"1"_s);

    // Exit closes the list and its chooser.
    w->tbrToolbar_ButtonClick(u"Exit"_s);
    // find, not get, so a closed window reads as nullptr instead of being created again.
    EXPECT_EQ(Forms::find<frmDieuchinhDSHSthi>(), nullptr);
    EXPECT_EQ(Forms::find<frmChonNhomthi>(), nullptr);
}

// Both rows have room 0 or null, so the group has no room to list.
TEST_F(frmDieuchinhDSHSthiTest, LoadRefusesAGroupWithoutRoomsOrAFailingQuery)
{
    addGroup(u"01"_s, u"Khối 6"_s);
    add(u"p1"_s, u"01"_s, u"A1"_s, 0, 0);
    add(u"p2"_s, u"01"_s, u"A2"_s, QVariant(), QVariant());
    // Only "no room": the group has no room, and both windows close.
    messages().expectMessage(NoRooms);
    EXPECT_EQ(choose(0), nullptr);
    EXPECT_EQ(Forms::find<frmChonNhomthi>(), nullptr);

    // Renaming the table makes the room query fail, which gives RoomsFailure instead of NoRooms.
    YearConnection.execute(u"ALTER TABLE exmDangKyThi RENAME TO exmDangKyThiOld"_s);
    messages().expectMessage(RoomsFailure);
    EXPECT_EQ(choose(0), nullptr);
    // Checks that each expected message was shown.
    EXPECT_EQ(messages().pendingExpectations(), 0);
}

TEST_F(frmDieuchinhDSHSthiTest, ChoosingAgainReloadsInPlace)
{
    addGroup(u"01"_s, u"Khối 6"_s);
    addGroup(u"02"_s, u"Khối 7"_s);
    addGroup(u"03"_s, u"Khối 8"_s);
    add(u"p1"_s, u"01"_s, u"A1"_s, 1, 1);
    add(u"p2"_s, u"02"_s, u"B1"_s, 3, 1);
    add(u"p3"_s, u"02"_s, u"B2"_s, 4, 1);
    frmDieuchinhDSHSthi* w = choose(0);
    ASSERT_NE(w, nullptr);
    CurrentExam.ExamDataType = 1;

    // The same pointer comes back: the open list reloads for group 02 (rooms 3 and 4) instead of a
    // second window opening.
    EXPECT_EQ(choose(1), w);
    EXPECT_EQ(entries(w), (QStringList{u"Phòng thi số 3"_s, u"Phòng thi số 4"_s}));
    EXPECT_EQ(column(w, ColPupil), QStringList{u"p2"_s});
    EXPECT_EQ(w->lblTenNhomThi->text(), u"Khối 7"_s);
    EXPECT_FALSE(Forms::get<frmChonNhomthi>()->isVisible());

    // A group without rooms: the rooms stay, the room shown is empty for the
    // new group, and the chooser comes back.
    messages().expectMessage(NoRooms).expectMessage(EmptyRoom).expectMessage(ChosenGroupFailure);
    // The three messages must come in this order: no rooms, then the empty room, then the failed
    // group load.
    EXPECT_EQ(choose(2), w);
    EXPECT_EQ(messages().pendingExpectations(), 0);
    EXPECT_EQ(entries(w), (QStringList{u"Phòng thi số 3"_s, u"Phòng thi số 4"_s}));
    // A single row means only the header row is left.
    EXPECT_EQ(w->vsfGridDieuchinhDSHSthi->Rows(), 1);
    EXPECT_EQ(w->lblTenNhomThi->text(), u"Khối 8"_s);
    EXPECT_TRUE(Forms::get<frmChonNhomthi>()->isVisible());

    // The chooser closed through its close box: the list keeps its group.
    Forms::unload(Forms::get<frmChonNhomthi>());
    // After the chooser is unloaded, the list still holds 03, the group whose load failed.
    EXPECT_EQ(w->groupCode(), u"03"_s);
}

TEST_F(frmDieuchinhDSHSthiTest, MovesAndSortsChangeTheGridAndTheSaveWritesIt)
{
    addGroup(u"01"_s, u"Khối 6"_s);
    // The numbers A99, A100 and A101 sort differently as text than as numbers, which the sorts
    // below rely on.
    add(u"pa"_s, u"01"_s, u"A99"_s, 1, 1);
    add(u"pb"_s, u"01"_s, u"A100"_s, 1, 2);
    add(u"pc"_s, u"01"_s, u"A101"_s, 1, 3);
    add(u"pd"_s, u"01"_s, u"B1"_s, 2, 1);
    frmDieuchinhDSHSthi* w = choose(0);
    ASSERT_NE(w, nullptr);
    grid::FlexGrid* g = w->vsfGridDieuchinhDSHSthi;

    // C up: A, C, B, the row numbers and seats where they were, C selected.
    g->Select(3, 1);
    // "Clen" moves the selected row up one place. Only the candidate cells move; the row numbers
    // and seats stay where they were.
    w->tbrToolbar_ButtonClick(u"Clen"_s);
    EXPECT_EQ(column(w, ColPupil), (QStringList{u"pa"_s, u"pc"_s, u"pb"_s}));
    EXPECT_EQ(column(w, ColStt), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_EQ(column(w, ColSeat), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_EQ(g->Row(), 2);
    EXPECT_TRUE(g->IsSelected(2));
    // Moving changes the grid only; the store is unchanged until a save.
    EXPECT_EQ(storedSeats(u"01"_s, 1), (QStringList{u"A99:1"_s, u"A100:2"_s, u"A101:3"_s}));
    // Up from the first row and down from the last do nothing.
    g->Select(1, 1);
    // MoveUp on the first row and MoveDown on the last both leave the order as it was.
    w->MoveUp();
    g->Select(3, 1);
    w->MoveDown();
    EXPECT_EQ(column(w, ColPupil), (QStringList{u"pa"_s, u"pc"_s, u"pb"_s}));

    // UpdateTT stores the grid order as seats 1 to n. pc, now second, gets seat 2, so A101:2 and
    // A100:3.
    w->tbrToolbar_ButtonClick(u"UpdateTT"_s);
    EXPECT_EQ(storedSeats(u"01"_s, 1), (QStringList{u"A99:1"_s, u"A101:2"_s, u"A100:3"_s}));

    // Ascending by number as text: A100, A101, A99, whole rows with their
    // old seats; the row numbers at once.
    w->tbrToolbar_ButtonClick(u"Az"_s);
    // As text, "A100" < "A101" < "A99". Each row keeps its saved seat, so the seat column reads 3,
    // 2, 1 while the row numbers are redone as 1, 2, 3.
    EXPECT_EQ(column(w, ColNumber), (QStringList{u"A100"_s, u"A101"_s, u"A99"_s}));
    EXPECT_EQ(column(w, ColSeat), (QStringList{u"3"_s, u"2"_s, u"1"_s}));
    EXPECT_EQ(column(w, ColStt), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    w->tbrToolbar_ButtonClick(u"Za"_s);
    EXPECT_EQ(column(w, ColNumber), (QStringList{u"A99"_s, u"A101"_s, u"A100"_s}));

    // A save that fails writes nothing and says so.
    YearConnection.execute(u"CREATE TRIGGER refuse BEFORE UPDATE OF SttPhongThi ON exmDangKyThi "
                           u"WHEN NEW.MaHocSinh = 'pb' BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    // Sorting again makes the grid order (A100, A101, A99) differ from the stored order before the
    // save is tried.
    w->tbrToolbar_ButtonClick(u"Az"_s);
    messages().expectMessage(SaveFailure);
    // The trigger aborts the seat update for pb, so SaveSeatOrder reports SaveFailure.
    w->SaveSeatOrder();
    EXPECT_EQ(storedSeats(u"01"_s, 1), (QStringList{u"A99:1"_s, u"A101:2"_s, u"A100:3"_s}));
    // The failed save leaves the grid's seat column as it was too.
    EXPECT_EQ(column(w, ColSeat), (QStringList{u"3"_s, u"2"_s, u"1"_s}));

    // One candidate: moves, sorts and the save change nothing.
    w->cmdMoveNext_Click();
    // Room 2 holds only pd, so every move, sort and save below has a single row to work on.
    g->Select(1, 1);
    w->MoveDown();
    w->MoveUp();
    w->SortBySBD(7);
    w->SaveSeatOrder();
    EXPECT_EQ(column(w, ColPupil), QStringList{u"pd"_s});
}

// Room 1 has seats 1, 2, 4 and 7 and room 2 has one candidate, which keeps it as the room to move
// to below.
TEST_F(frmDieuchinhDSHSthiTest, RenumberingAfterCandidatesLeft)
{
    addGroup(u"01"_s, u"Khối 6"_s);
    add(u"p1"_s, u"01"_s, u"A1"_s, 1, 1);
    add(u"p2"_s, u"01"_s, u"A2"_s, 1, 2);
    add(u"p4"_s, u"01"_s, u"A4"_s, 1, 4);
    add(u"p7"_s, u"01"_s, u"A7"_s, 1, 7);
    add(u"q1"_s, u"01"_s, u"B1"_s, 2, 1);
    frmDieuchinhDSHSthi* w = choose(0);
    ASSERT_NE(w, nullptr);
    // ChangeSTTtoVSF closes the gaps while keeping the order (1, 2, 4, 7 become 1, 2, 3, 4) and
    // writes the result both to the store and to the grid.
    w->ChangeSTTtoVSF();
    EXPECT_EQ(storedSeats(u"01"_s, 1), (QStringList{u"A1:1"_s, u"A2:2"_s, u"A4:3"_s, u"A7:4"_s}));
    EXPECT_EQ(column(w, ColSeat), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));

    // Every candidate gone: the room reloads empty and says so.
    YearConnection.execute(u"UPDATE exmDangKyThi SET PhongThi = 2 WHERE PhongThi = 1"_s);
    messages().expectMessage(EmptyRoom);
    // With every candidate moved out of room 1, renumbering reloads the room, shows EmptyRoom and
    // leaves only the header row.
    w->ChangeSTTtoVSF();
    EXPECT_EQ(w->vsfGridDieuchinhDSHSthi->Rows(), 1);
    EXPECT_EQ(w->lblSLThiSinhPThi->text(), u"4"_s);
}

TEST_F(frmDieuchinhDSHSthiTest, ToolbarReachesOtherWindowsByNameAndTheMenuOnlyOverSelectedRows)
{
    addGroup(u"01"_s, u"Khối 6"_s);
    add(u"p1"_s, u"01"_s, u"A1"_s, 1, 1);
    add(u"p2"_s, u"01"_s, u"A2"_s, 1, 2);
    add(u"p3"_s, u"01"_s, u"A3"_s, 1, 3);
    frmDieuchinhDSHSthi* w = choose(0);
    ASSERT_NE(w, nullptr);

    // Not plugged in: nothing happens, the report code stays.
    MainWindowCommands::setOpener(u"PrintDanhsachHSthi"_s, {});
    MainWindowCommands::setOpener(u"frmChonPhongthi"_s, {});
    w->tbrToolbar_ButtonClick(u"SangPK"_s);
    w->tbrToolbar_ButtonClick(u"Preview"_s);
    EXPECT_EQ(CurrentReportCode, ReportCode::NoReport);
    QStringList asked;
    for (const QString& name : {u"frmChonPhongthi"_s, u"PrintDanhsachHSthi"_s})
        MainWindowCommands::setOpener(name, [&asked](const mainwin::OpenRequest& r) {
            asked << r.window + u'/' + QString::number(int(CurrentReportCode));
        });
    w->tbrToolbar_ButtonClick(u"SangPK"_s);
    w->tbrToolbar_ButtonClick(u"Preview"_s);
    EXPECT_EQ(asked, (QStringList{u"frmChonPhongthi/0"_s, u"PrintDanhsachHSthi/7"_s}));

    // The main window's move menu, over a selected candidate row outside
    // column 0 only.
    QWidget main;
    // The list finds this menu by its object name on the window set through Forms::setMainWindow.
    auto* menu = new QMenu(&main);
    menu->setObjectName(u"mnuChuyensangPhongkhac"_s);
    menu->addAction(u"Chu&yển sang phòng khác"_s);
    Forms::setMainWindow(&main);
    // Showing the window at a real size gives visualRect the cell positions that the mouse presses
    // use.
    w->resize(900, 500);
    w->show();
    grid::FlexGrid* g = w->vsfGridDieuchinhDSHSthi;
    g->Select(2, 1);
    const auto rightPress = [g](int row, int col) {
        const QPoint at = g->visualRect(g->model()->index(row, col)).center();
        QTest::mousePress(g->viewport(), Qt::RightButton, {}, at);
    };
    rightPress(3, 1); // not selected
    EXPECT_FALSE(menu->isVisible());
    rightPress(2, 0); // column 0
    EXPECT_FALSE(menu->isVisible());
    rightPress(2, 2);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    // Showing the menu keeps row 2 selected.
    EXPECT_TRUE(g->IsSelected(2));
    Forms::unload(w);
    // The main window is a local, so the pointer to it is reset before it goes away.
    Forms::setMainWindow(nullptr);
}

TEST_F(frmDieuchinhDSHSthiTest, NewCandidateOpensTheOwnListAndClosesThisWindow)
{
    addGroup(u"01"_s, u"Khối 6"_s);
    add(u"p1"_s, u"01"_s, u"A1"_s, 1, 1);
    CurrentExam.ExamDataType = 1;
    frmDieuchinhDSHSthi* w = choose(0);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->tbrThemHS->isEnabled());
    int opened = 0;
    // Counts the requests to open frmNHDSHS.
    MainWindowCommands::setOpener(u"frmNHDSHS"_s, [&opened](const mainwin::OpenRequest&) { ++opened; });
    w->tbrToolbar_ButtonClick(u"ThemHS"_s);
    EXPECT_EQ(opened, 1);
    // The list closes, and its chooser closes with it.
    EXPECT_EQ(Forms::find<frmDieuchinhDSHSthi>(), nullptr);
    EXPECT_EQ(Forms::find<frmChonNhomthi>(), nullptr);
}
