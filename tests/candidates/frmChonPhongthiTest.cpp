// The target-room dialog of the per-room candidate list: the rooms it
// offers, moving the selected candidates and reloading the list, choosing
// the shown room, a failed move, and the opener refusing a failed load
// whichever command asked.
#include "candidates/frmChonPhongthi.h"

#include "ChonNhomFixture.h"
#include "candidates/CandidateWindows.h"
#include "candidates/RoomCandidates.h"
#include "candidates/frmChonNhomthi.h"
#include "candidates/frmDieuchinhDSHSthi.h"
#include "common/MainWindowCommands.h"
#include "platform/grid/FlexGrid.h"
#include "support/WindowReading.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;
using namespace roomcandidates;

namespace {

// Each text is handed to messages().expectMessage before the step that should raise it, so a
// change to a message's wording has to be repeated here.
const QString LoadFailure = u"Lỗi trong <b>Procedure : Form_Load() của frmChonPhongthi<nb>!<bo Đồ&ng ý><ie>"_s;
const QString NoRooms = u"<b>Chưa phân phòng thi cho nhóm thi này<nb>!<bo Đó&ng><ix>"_s;
const QString MoveFailure = u"<b>Lỗi xảy ra khi chuyển học sinh sang phòng khác!<nb><bo Đồ&ng ý><ie>"_s;

// Every test starts with group 01 and candidates in rooms 1, 2 and 5, plus one with room 0 that
// the dialog never offers: it lists exactly three rooms.
class frmChonPhongthiTest : public testsupport::ChonNhomFixture
{
protected:
    void SetUp() override
    {
        ChonNhomFixture::SetUp();
        // An ASSERT inside the base SetUp only leaves that function, so this stops the setup
        // before it registers windows or inserts rows into a store that did not open.
        ASSERT_FALSE(HasFatalFailure());
        // The chooser's cmdChon_Click and MainWindowCommands::open reach the list window and this
        // dialog by name. Without registration the chooser keeps its choice and opens nothing, as
        // the group-chooser test shows.
        RegisterCandidateWindows();
        addGroup(u"01"_s, u"Khối 6"_s);
        // Room 1: a1..a4 on seats 1..4; room 2: b1..b12 on seats 1..12;
        // room 5: c1; a candidate without a room.
        for (int i = 1; i <= 4; ++i)
            add(u"a"_s + QString::number(i), 1, i);
        // Room 2 is filled up to seat 12 so that a move into it shows up as seats 13, 14 and 15.
        for (int i = 1; i <= 12; ++i)
            add(u"b"_s + QString::number(i), 2, i);
        add(u"c1"_s, 5, 1);
        // Room 0 and seat 0 is the candidate without a room; he is in no room's list and is not
        // offered as a target.
        add(u"z1"_s, 0, 0);
    }
    void TearDown() override
    {
        MainWindowCommands::clear();
        ChonNhomFixture::TearDown();
    }

    // Group, name and key columns are fixed. The SBD is the code in upper case, and room and seat
    // are bound as the caller gives them.
    void add(const QString& code, const QVariant& room, const QVariant& seat)
    {
        YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, Gioitinh, SBD, SBDIndex, "
                               u"HotenIndex, PhongThi, SttPhongThi) VALUES (?, '01', 'HS', 1, ?, 1, 'K', ?, ?)"_s,
                               {code, code.toUpper(), room, seat});
    }

    // The per-room list of group 01, showing room 1.
    frmDieuchinhDSHSthi* openList()
    {
        // There is only group 01, so index 0 picks it. The chooser's click opens the list through
        // the registered opener, and find returns null if it did not, which callers assert
        // against.
        frmChonNhomthi* chooser = Forms::get<frmChonNhomthi>();
        EXPECT_TRUE(chooser->isLoaded);
        chooser->cboNhomthi->setCurrentIndex(0);
        chooser->cmdChon_Click();
        return Forms::find<frmDieuchinhDSHSthi>();
    }

    // Room contents as "code:seat" strings, in the order LoadRoom returns them; for example, after
    // a move room 2 ends with "a1:13".
    QStringList stored(qint64 room)
    {
        QStringList out;
        for (const Candidate& c : LoadRoom(YearConnection, u"01"_s, room))
            out << c.pupilCode + u':' + c.seat.toString();
        return out;
    }
    static QStringList column(const frmDieuchinhDSHSthi* w, int col)
    {
        return testsupport::gridColumn(w->vsfGridDieuchinhDSHSthi, col);
    }
    static void selectRows(frmDieuchinhDSHSthi* w, const QList<int>& rows)
    {
        // Row 0 is the header, so selection starts at row 1. Rows not named are deselected, so an
        // earlier step's selection never carries over, and an empty list clears it.
        grid::FlexGrid* g = w->vsfGridDieuchinhDSHSthi;
        for (int r = 1; r < g->Rows(); ++r)
            g->setIsSelected(r, rows.contains(r));
    }
};

} // namespace

TEST_F(frmChonPhongthiTest, MovesTheSelectedCandidatesAfterTheTargetsLastSeat)
{
    frmDieuchinhDSHSthi* w = openList();
    ASSERT_NE(w, nullptr);
    // Rows 1, 3 and 4 hold a1, a3 and a4; a2 stays behind.
    selectRows(w, {1, 3, 4});

    frmChonPhongthi* d = Forms::get<frmChonPhongthi>();
    ASSERT_TRUE(d->isLoaded);
    EXPECT_EQ(d->windowTitle(), u"Chon phong thi chuyen toi"_s);
    EXPECT_EQ(d->lblTenNhomthi->text(), u"Phòng thi :"_s);
    EXPECT_EQ(d->cmdChon->text(), u"Đồ&ng ý"_s);
    EXPECT_EQ(d->cmdHuy->text(), u"&Hủy lệnh"_s);
    // Every room of the group, the shown one included, lowest first; no
    // "no room".
    ASSERT_EQ(d->cboPhongthi->count(), 3);
    // The room the list shows is preselected, so clicking without changing the combo targets that
    // same room.
    EXPECT_EQ(d->cboPhongthi->currentText(), u"Phòng thi số 1"_s);
    EXPECT_EQ(d->cboPhongthi->itemText(1), u"Phòng thi số 2"_s);
    EXPECT_EQ(d->cboPhongthi->itemText(2), u"Phòng thi số 5"_s);

    d->cboPhongthi->setCurrentIndex(1);
    d->cmdChon_Click();
    // A successful move unloads the dialog.
    EXPECT_EQ(Forms::find<frmChonPhongthi>(), nullptr);
    // Twelve rows already in room 2 are skipped. The three movers follow in their list order:
    // 12+1, 12+2, 12+3.
    EXPECT_EQ(stored(2).mid(12), (QStringList{u"a1:13"_s, u"a3:14"_s, u"a4:15"_s}));
    // a2 is renumbered from seat 2 to seat 1 once the gaps are closed.
    EXPECT_EQ(stored(1), QStringList{u"a2:1"_s});
    // The list still shows room 1, reloaded.
    EXPECT_EQ(w->cboPhongThi->currentText(), u"Phòng thi số 1"_s);
    EXPECT_EQ(column(w, ColPupil), QStringList{u"a2"_s});
    EXPECT_EQ(column(w, ColSeat), QStringList{u"1"_s});
    EXPECT_EQ(column(w, ColStt), QStringList{u"1"_s});
    EXPECT_EQ(w->lblSLThiSinhPThi->text(), u"1"_s);
}

TEST_F(frmChonPhongthiTest, TheShownRoomOrNoRowChangesNoRoom)
{
    frmDieuchinhDSHSthi* w = openList();
    ASSERT_NE(w, nullptr);
    // Tripling the seats to 3, 6, 9 and 12 separates "left untouched" from "renumbered to 1..4" in
    // the checks below.
    YearConnection.execute(u"UPDATE exmDangKyThi SET SttPhongThi = SttPhongThi * 3 WHERE PhongThi = 1"_s);
    selectRows(w, {2});
    // The shown room: the dialog closes, nothing is written.
    frmChonPhongthi* d = Forms::get<frmChonPhongthi>();
    // The target is still the shown room 1, so the seats stay tripled.
    d->cmdChon_Click();
    EXPECT_EQ(Forms::find<frmChonPhongthi>(), nullptr);
    EXPECT_EQ(stored(1), (QStringList{u"a1:3"_s, u"a2:6"_s, u"a3:9"_s, u"a4:12"_s}));

    // No row selected: nobody moves, the shown room is renumbered.
    selectRows(w, {});
    d = Forms::get<frmChonPhongthi>();
    d->cboPhongthi->setCurrentIndex(2);
    d->cmdChon_Click();
    // No one moved, yet room 1 is compacted back to 1..4 and the grid shows the same seats.
    EXPECT_EQ(stored(1), (QStringList{u"a1:1"_s, u"a2:2"_s, u"a3:3"_s, u"a4:4"_s}));
    EXPECT_EQ(stored(5), QStringList{u"c1:1"_s});
    EXPECT_EQ(column(w, ColSeat), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));

    // Cancel closes without a change.
    selectRows(w, {1});
    d = Forms::get<frmChonPhongthi>();
    d->cboPhongthi->setCurrentIndex(2);
    // Clicking goes through the button's signal rather than calling the slot, so the cancel
    // connection is tested as well.
    d->cmdHuy->click();
    EXPECT_EQ(Forms::find<frmChonPhongthi>(), nullptr);
    EXPECT_EQ(stored(5), QStringList{u"c1:1"_s});
}

TEST_F(frmChonPhongthiTest, AFailedMoveSaysSoMovesNobodyAndStaysOpen)
{
    frmDieuchinhDSHSthi* w = openList();
    ASSERT_NE(w, nullptr);
    selectRows(w, {1, 2});
    // The trigger aborts only a2's update, so a move of a1 and a2 fails after a1 may already have
    // been written.
    YearConnection.execute(u"CREATE TRIGGER refuse BEFORE UPDATE OF PhongThi ON exmDangKyThi "
                           u"WHEN NEW.MaHocSinh = 'a2' BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    frmChonPhongthi* d = Forms::get<frmChonPhongthi>();
    d->cboPhongthi->setCurrentIndex(2);
    messages().expectMessage(MoveFailure);
    d->cmdChon_Click();
    EXPECT_EQ(messages().pendingExpectations(), 0);
    // On failure the same dialog instance stays loaded.
    EXPECT_EQ(Forms::find<frmChonPhongthi>(), d);
    // a1 is back at seat 1 in room 1, so the partial write was rolled back as a whole, and no
    // transaction is left open.
    EXPECT_EQ(stored(1), (QStringList{u"a1:1"_s, u"a2:2"_s, u"a3:3"_s, u"a4:4"_s}));
    EXPECT_EQ(stored(5), QStringList{u"c1:1"_s});
    EXPECT_EQ(column(w, ColPupil), (QStringList{u"a1"_s, u"a2"_s, u"a3"_s, u"a4"_s}));
    EXPECT_EQ(w->lblSLThiSinhPThi->text(), u"4"_s);
    EXPECT_FALSE(YearConnection.inTransaction());
}

TEST_F(frmChonPhongthiTest, EveryOpenerRefusesAFailedLoad)
{
    frmDieuchinhDSHSthi* w = openList();
    ASSERT_NE(w, nullptr);
    // The toolbar and the main window's command (Ctrl+Y) open it alike:
    // shown modally after a good load.
    for (const QString& command : {u"frmDieuchinhDSHSthi"_s, u"mnuHsChuyensangPhongkhac"_s}) {
        SCOPED_TRACE(command.toStdString());
        bool shown = false;
        // The zero-delay timer fires inside the modal loop that open starts. If the dialog is not
        // the active modal widget, the ASSERT only leaves the lambda, and the check on shown then
        // fails.
        QTimer::singleShot(0, [&shown] {
            auto* d = qobject_cast<frmChonPhongthi*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            shown = true;
            d->cmdHuy->click();
        });
        // open returns only after the timer's cancel closes the modal dialog; finding no dialog
        // afterwards shows that cancel unloads it.
        EXPECT_TRUE(MainWindowCommands::open({.window = u"frmChonPhongthi"_s, .command = command}));
        EXPECT_TRUE(shown);
        EXPECT_EQ(Forms::find<frmChonPhongthi>(), nullptr);
    }

    // No room left in the group, then a read that fails: refused with the
    // message, never shown.
    YearConnection.execute(u"UPDATE exmDangKyThi SET PhongThi = NULL"_s);
    for (const QString& command : {u"frmDieuchinhDSHSthi"_s, u"mnuHsChuyensangPhongkhac"_s}) {
        SCOPED_TRACE(command.toStdString());
        messages().expectMessage(NoRooms);
        MainWindowCommands::open({.window = u"frmChonPhongthi"_s, .command = command});
        EXPECT_EQ(Forms::find<frmChonPhongthi>(), nullptr);
    }
    // Renaming the table makes the dialog's read fail, and it reports the load failure.
    YearConnection.execute(u"ALTER TABLE exmDangKyThi RENAME TO exmDangKyThiOld"_s);
    messages().expectMessage(LoadFailure);
    MainWindowCommands::open({.window = u"frmChonPhongthi"_s, .command = u"mnuHsChuyensangPhongkhac"_s});
    EXPECT_EQ(Forms::find<frmChonPhongthi>(), nullptr);
    EXPECT_EQ(messages().pendingExpectations(), 0);
}
