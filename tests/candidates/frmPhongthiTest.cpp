// The room-division window: its load refusals, dividing and its messages,
// changing a room's count, storing and the detail view, starting again, and
// the faults it must not have (stale rooms stored after starting again,
// ranges shown along another order than the one stored).
#include "candidates/frmPhongthi.h"

#include "PhongthiFixture.h"
#include "candidates/CandidateWindows.h"
#include "common/MainWindowCommands.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Expected text of each box the window raises, written with the mark-up tags (<b>, <br>, <ix>, <bo
// …>) exactly as the tests hand them to expectMessage.
const QString NoExamOpen
    = u"<b>Chưa có dữ liệu kỳ thi nào được mở!<nb><br>Không thể thực hiện được chức năng này.<ix><bo Đóng>"_s;
const QString Unnumbered = u"Tồn tại một số học sinh chưa được đánh số báo danh.<ix><br>Bạn không thể thực hiện "
                           u"được chức năng này.<bo Đóng>"_s;
const QString NoGroups = u"Bạn chưa nhập danh sách nhóm dự thi.<ix><bo Đóng>"_s;
const QString EmptyGroup = u"Nhóm bạn chọn không có học sinh nào đăng ký dự thi.<ix><bo Đóng>"_s;
const QString MissingInput = u"Bạn phải nhập số học sinh/Phòng.<ix><bo Đóng>"_s;
const QString TooManyRooms = u"Số lượng phòng thi nhập vào <b>không được lớn hơn<nb> tổng số học sinh của "
                             u"nhóm<b>!<nb><ix><bo Đóng>"_s;
const QString AdjustWithoutRooms = u"Bạn phải phân phòng thi rồi mới điều chỉnh !<b><bo Đó&ng><nb><ix>"_s;
const QString AdjustUnsaved = u"Bạn hãy cập nhật dữ liệu !<b><bo Đó&ng><nb><ix>"_s;

} // namespace

// The tests take group and candidate setup, YearConnection, roomsOf, roomCount and the scripted
// messages() from PhongthiFixture.
class frmPhongthiTest : public testsupport::PhongthiFixture
{
protected:
    frmPhongthi* open() { return Forms::get<frmPhongthi>(); }

    // The rows of vsfResult, cells joined by '|'.
    static QStringList result(const frmPhongthi* w)
    {
        // Row 0 is skipped, and only columns 0 to 4 are read; in the expectations these are two
        // room numbers, the count, and the first and last candidate number, the last two empty for
        // rooms read back from storage.
        QStringList out;
        for (int r = 1; r < w->vsfResult->Rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < 5; ++c)
                cells << w->vsfResult->TextMatrix(r, c);
            out << cells.join(u'|');
        }
        return out;
    }

    // byRooms checks optSLphong, so the value is a number of rooms; otherwise optSLHocsinh, and
    // the value is a number of candidates per room.
    static void divide(frmPhongthi* w, bool byRooms, const QString& value)
    {
        (byRooms ? w->optSLphong : w->optSLHocsinh)->setChecked(true);
        w->txtCommon->setText(value);
        w->cmdPreview->click();
    }

    // Column 2 holds the count; the select, BeforeEdit, write and AfterEdit come in the order of a
    // real grid edit, so the window sees the new text only in AfterEdit.
    static void editCount(frmPhongthi* w, int row, const QString& text)
    {
        w->vsfResult->Select(row, 2);
        bool cancel = false;
        emit w->vsfResult->BeforeEdit(row, 2, cancel);
        // A failing ASSERT here ends only this helper, not the calling test.
        ASSERT_FALSE(cancel);
        w->vsfResult->setTextMatrix(row, 2, text);
        emit w->vsfResult->AfterEdit(row, 2);
    }
};

TEST_F(frmPhongthiTest, RefusesToLoad)
{
    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        QString message;
    };
    // The cases share one fixture and run in order: the no-group case must come first while
    // nothing exists, and closing the connection must come last.
    const Case cases[] = {
        {"no group", [] {}, NoGroups},
        {"a candidate of another group without number",
         [this] {
             addGroup(u"01"_s, u"Khối 6"_s);
             addCandidates(u"01"_s, 3);
             addGroup(u"02"_s, u"Khối 7"_s);
             addCandidates(u"02"_s, 2);
             // Only the second candidate of group 02 loses its number, so loading is refused even
             // though the window would open on group 01.
             YearConnection.execute(u"UPDATE exmDangKyThi SET SBD = '' WHERE MaHocSinh = ?"_s, {codeOf(u"02"_s, 2)});
         },
         Unnumbered},
        {"no exam open", [] { YearConnection.close(); }, NoExamOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        // The refusal is shown while loading, so it is expected before open().
        messages().expectMessage(c.message);
        frmPhongthi* w = open();
        EXPECT_FALSE(w->blLoaded);
        // Each refused window is unloaded and deleted before the next case opens its own.
        Forms::unload(w);
        Forms::deleteUnloaded();
        messages().verify();
    }
}

TEST_F(frmPhongthiTest, OpensOnTheFirstGroupWithItsStoredRooms)
{
    addGroup(u"01"_s, u"Khối 6"_s);
    addCandidates(u"01"_s, 45);
    // The first 30 of the 45 candidates get room 1 with their seat equal to their index, so
    // lblTotal reads 45, lblDK 30, and one stored room of 30 is shown with no range.
    YearConnection.execute(u"UPDATE exmDangKyThi SET PhongThi = 1, SttPhongThi = SBDIndex WHERE SBDIndex <= 30"_s);
    addGroup(u"02"_s, u"Khối 7"_s);

    frmPhongthi* w = open();
    ASSERT_TRUE(w->blLoaded);
    EXPECT_EQ(w->windowTitle(), u"Chia phong thi"_s);
    EXPECT_EQ(w->cboDSnhom->count(), 2);
    EXPECT_EQ(w->lblTotal->text(), u"45"_s);
    EXPECT_EQ(w->lblDK->text(), u"30"_s);
    EXPECT_EQ(result(w), QStringList{u"1|1|30||"_s});
    EXPECT_FALSE(w->cmdOK->isEnabled());
    EXPECT_TRUE(w->optSLHocsinh->isChecked());
    EXPECT_EQ(w->lblCommon->text(), u"Số học sinh/Phòng"_s);
    w->optSLphong->setChecked(true);
    EXPECT_EQ(w->lblCommon->text(), u"Số lượng phòng"_s);

    // A group without candidates, chosen after loading, is told so.
    messages().expectMessage(EmptyGroup);
    // Index 1 is group 02, which has no candidates.
    w->cboDSnhom->setCurrentIndex(1);
    EXPECT_EQ(w->lblTotal->text(), u"0"_s);
    EXPECT_TRUE(result(w).isEmpty());
}

TEST_F(frmPhongthiTest, DividesAndRefusesBadInput)
{
    addGroup(u"01"_s, u"Khối 6"_s);
    addCandidates(u"01"_s, 45);
    frmPhongthi* w = open();
    ASSERT_TRUE(w->blLoaded);

    // In both modes an empty value and "0" are each refused with MissingInput and leave nothing
    // divided.
    for (const bool byRooms : {false, true}) {
        for (const QString& typed : {QString(), u"0"_s}) {
            messages().expectMessage(MissingInput);
            divide(w, byRooms, typed);
            EXPECT_FALSE(w->IsDivided());
        }
    }
    messages().expectMessage(TooManyRooms);
    // 46 rooms for 45 candidates is refused.
    divide(w, true, u"46"_s);
    EXPECT_FALSE(w->cmdOK->isEnabled());

    // 45 over 4 rooms is 11 with 1 left; the first three rooms get 11 and the last 12 (11+11+11+12
    // = 45), and the ranges run 01001–01011, 01012–01022, 01023–01033, 01034–01045.
    divide(w, true, u"4"_s);
    EXPECT_EQ(result(w),
              (QStringList{u"1|1|11|01001|01011"_s, u"2|2|11|01012|01022"_s, u"3|3|11|01023|01033"_s,
                           u"4|4|12|01034|01045"_s}));
    EXPECT_TRUE(w->IsDivided());
    EXPECT_EQ(w->cmdPreview->text(), u"&Thay đổi lại"_s);
    EXPECT_TRUE(w->cmdOK->isEnabled());
    // While divided, the mode, the value and the group are locked until starting again.
    for (QWidget* locked : std::initializer_list<QWidget*>{w->optSLHocsinh, w->optSLphong, w->txtCommon, w->cboDSnhom})
        EXPECT_FALSE(locked->isEnabled());
    // Adjusting a division that has not been stored is refused with AdjustUnsaved.
    messages().expectMessage(AdjustUnsaved);
    w->cmdDieuchinhPhanPT->click();
}

TEST_F(frmPhongthiTest, AChangedCountRefitsTheRooms)
{
    addGroup(u"01"_s, u"Khối 6"_s);
    addCandidates(u"01"_s, 45);
    frmPhongthi* w = open();
    // 20 per room for 45 gives 20, 20 and 5.
    divide(w, false, u"20"_s);
    ASSERT_EQ(result(w).size(), 3);

    // Room 3 set to 2 keeps rooms 1 and 2 at 20; the 45 − 42 = 3 left over go into a new fourth
    // room.
    editCount(w, 3, u"2"_s);
    EXPECT_EQ(result(w),
              (QStringList{u"1|1|20|01001|01020"_s, u"2|2|20|01021|01040"_s, u"3|3|2|01041|01042"_s,
                           u"4|4|3|01043|01045"_s}));
    // Room 1 set to 30 leaves 15 for one room, so the four rows become two.
    editCount(w, 1, u"30"_s);
    EXPECT_EQ(result(w), (QStringList{u"1|1|30|01001|01030"_s, u"2|2|15|01031|01045"_s}));
    // Text, zero and a negative count are each refused and the cell goes back to 30.
    for (const QString& refused : {u"abc"_s, u"0"_s, u"-3"_s}) {
        editCount(w, 1, refused);
        EXPECT_EQ(w->vsfResult->TextMatrix(1, 2), u"30"_s);
    }
    // 44.6 is rounded up to 45, not cut to 44, so one room holds all 45.
    editCount(w, 1, u"44.6"_s);
    EXPECT_EQ(result(w), (QStringList{u"1|1|45|01001|01045"_s}));

    // Only a count may be edited, and only while divided.
    bool cancel = false;
    // Column 1 is refused while divided; after cmdPreview starts again, even the count column is
    // refused.
    emit w->vsfResult->BeforeEdit(1, 1, cancel);
    EXPECT_TRUE(cancel);
    w->cmdPreview->click();
    cancel = false;
    emit w->vsfResult->BeforeEdit(1, 2, cancel);
    EXPECT_TRUE(cancel);
}

TEST_F(frmPhongthiTest, StoresShowsTheDetailAndReadsTheRoomsBack)
{
    addGroup(u"01"_s, u"Khối 6"_s);
    addCandidates(u"01"_s, 45);
    frmPhongthi* w = open();
    divide(w, false, u"20"_s);
    w->cmdOK->click();

    // roomsOf lists "room/seat" per candidate; seats restart at 1 in each room: 1/1…1/20,
    // 2/1…2/20, 3/1…3/5.
    EXPECT_EQ(roomsOf(u"01"_s), [] {
        QStringList seats;
        for (const auto& [room, count] : {std::pair{1, 20}, {2, 20}, {3, 5}})
            for (int s = 1; s <= count; ++s)
                seats << u"%1/%2"_s.arg(room).arg(s);
        return seats;
    }());
    EXPECT_EQ(roomCount(u"01"_s).toInt(), 3);
    EXPECT_TRUE(w->fraControl->isHidden());
    EXPECT_FALSE(w->fraDetail->isHidden());
    // One header row, one heading row per room and one row per candidate: 1 + 3 + 45 = 49. Room 1
    // heads row 1, its candidates fill rows 2–21, room 2 heads row 22 with candidates in 23–42,
    // and room 3 heads row 43.
    EXPECT_EQ(w->vsfDetail->Rows(), 1 + 3 + 45);
    EXPECT_EQ(w->vsfDetail->TextMatrix(1, 0), u"Phòng số 1"_s);
    EXPECT_EQ(w->vsfDetail->TextMatrix(1, 1), u"20"_s);
    EXPECT_TRUE(w->vsfDetail->RowFontBold(1));
    EXPECT_EQ(w->vsfDetail->RowBackColor(1), QColor(0, 0, 192));
    EXPECT_EQ(w->vsfDetail->TextMatrix(2, 2), u"01001"_s);
    EXPECT_EQ(w->vsfDetail->TextMatrix(43, 0), u"Phòng số 3"_s);
    // Storing ends the division, so OK is disabled again and lblDK now counts all 45 candidates
    // placed.
    EXPECT_FALSE(w->cmdOK->isEnabled());
    EXPECT_FALSE(w->IsDivided());
    EXPECT_EQ(w->lblDK->text(), u"45"_s);

    // "Đóng" closes the detail onto the stored rooms, a second one the window.
    w->cmdCancel->click();
    EXPECT_FALSE(w->fraControl->isHidden());
    // Rooms read back from storage now show their ranges as well.
    EXPECT_EQ(result(w), (QStringList{u"1|1|20|01001|01020"_s, u"2|2|20|01021|01040"_s, u"3|3|5|01041|01045"_s}));
    w->cmdCancel->click();
    EXPECT_FALSE(Forms::isLoaded(w));
}

TEST_F(frmPhongthiTest, StartingAgainStoresNothingStale)
{
    addGroup(u"01"_s, u"Khối 6"_s);
    addCandidates(u"01"_s, 45);
    frmPhongthi* w = open();
    divide(w, false, u"20"_s);
    w->cmdPreview->click(); // "Thay đổi lại"
    EXPECT_FALSE(w->IsDivided());
    EXPECT_FALSE(w->cmdOK->isEnabled());
    EXPECT_TRUE(result(w).isEmpty());
    // Nothing was stored, so the first candidate still reads "-/-", and adjusting gives
    // AdjustWithoutRooms rather than AdjustUnsaved.
    EXPECT_EQ(roomsOf(u"01"_s).first(), u"-/-"_s);

    messages().expectMessage(AdjustWithoutRooms);
    w->cmdDieuchinhPhanPT->click();
}

TEST_F(frmPhongthiTest, ShownRangesAreTheStoredOnesAfterRenumbering)
{
    addGroup(u"01"_s, u"Khối 6"_s);
    addCandidates(u"01"_s, 10);
    frmPhongthi* w = open();
    divide(w, false, u"5"_s);
    w->cmdOK->click();
    w->cmdCancel->click();
    // Renumbered backwards after the rooms were stored.
    YearConnection.execute(u"UPDATE exmDangKyThi SET SBDIndex = 11 - SBDIndex, SBD = printf('R%02d', 11 - SBDIndex)"_s);
    // The window is reopened so that it loads the renumbered candidates.
    Forms::unload(w);
    Forms::deleteUnloaded();

    w = open();
    divide(w, false, u"4"_s);
    const QStringList shown = result(w);
    // 4 per room for 10 gives 4, 4 and 2, with ranges following the new numbers.
    ASSERT_EQ(shown, (QStringList{u"1|1|4|R01|R04"_s, u"2|2|4|R05|R08"_s, u"3|3|2|R09|R10"_s}));
    w->cmdOK->click();
    const auto firstAndLast = [](int room) {
        return YearConnection
            .scalar(u"SELECT MIN(SBD) || '-' || MAX(SBD) FROM exmDangKyThi WHERE PhongThi = ?"_s, {room})
            .toString();
    };
    // What is stored must match the ranges shown: room 1 holds R01–R04, room 3 R09–R10, and R05
    // takes seat 1 of room 2.
    EXPECT_EQ(firstAndLast(1), u"R01-R04"_s);
    EXPECT_EQ(firstAndLast(3), u"R09-R10"_s);
    EXPECT_EQ(YearConnection.scalar(u"SELECT SttPhongThi FROM exmDangKyThi WHERE SBD = 'R05'"_s).toInt(), 1);
}

TEST_F(frmPhongthiTest, TheMainWindowCommandOpensIt)
{
    addGroup(u"01"_s, u"Khối 6"_s);
    addCandidates(u"01"_s, 3);
    // The command list is cleared before and after so no registration leaks into or out of this
    // test.
    mainwin::MainWindowCommands::clear();
    RegisterCandidateWindows();
    EXPECT_TRUE(mainwin::MainWindowCommands::hasOpener(u"frmPhongthi"_s));
    mainwin::MainWindowCommands::clear();
}

TEST_F(frmPhongthiTest, AFailedStoreStoresNothingAndKeepsTheDivision)
{
    addGroup(u"01"_s, u"Khối 6"_s);
    addCandidates(u"01"_s, 45);
    frmPhongthi* w = open();
    divide(w, false, u"20"_s);
    // The TEMP trigger exists only on this connection; RAISE(ABORT) ends any update of exmDSnhom
    // with a constraint error partway through storing.
    YearConnection.execute(
        u"CREATE TEMP TRIGGER refuse BEFORE UPDATE ON exmDSnhom BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    messages().expectMessage(u"Dữ liệu vi phạm ràng buộc của cơ sở dữ liệu"_s);
    w->cmdOK->click();

    // No candidate got a room, and the division, OK button and hidden detail stay as they were
    // before the click, so the store can be tried again.
    EXPECT_EQ(roomsOf(u"01"_s).first(), u"-/-"_s);
    EXPECT_EQ(roomsOf(u"01"_s).last(), u"-/-"_s);
    EXPECT_TRUE(w->IsDivided());
    EXPECT_TRUE(w->cmdOK->isEnabled());
    EXPECT_TRUE(w->fraDetail->isHidden());
    EXPECT_EQ(result(w).size(), 3);
}
