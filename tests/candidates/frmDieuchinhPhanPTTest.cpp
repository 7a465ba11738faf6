// The range dialog over the room-division window: what it reads, the typed
// ranges it refuses, reconciling and handing the rooms back, the questions
// before accepting, the grid's click and arrow keys, and opening it from the
// room-division window's button.
#include "candidates/frmDieuchinhPhanPT.h"

#include "PhongthiFixture.h"
#include "candidates/CandidateWindows.h"
#include "candidates/frmPhongthi.h"
#include "common/MainWindowCommands.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Expected texts compared whole, markup and spacing included; Shortfall20 keeps its leading
// spaces.
const QString FromMissing = u"Bạn hãy nhập giá trị <b>từ phòng<nb> khác 0 !<b><bo Đó&ng><nb><ix>"_s;
const QString ToMissing = u"Bạn hãy nhập giá trị <b>đến phòng<nb> khác 0 !<b><bo Đó&ng><nb><ix>"_s;
const QString CountMissing = u"Bạn hãy nhập giá trị <b>số học sinh<nb> khác 0 !<b><bo Đó&ng><nb><ix>"_s;
const QString ToBeforeFrom = u"Giá trị <b>đến phòng<nb> phải lớn hơn giá trị <b>từ phòng<nb>  !<b><bo Đó&ng><nb><ix>"_s;
const QString FromMustBe5 = u"Bạn hãy nhập giá trị <b>từ phòng<nb> bằng 5 !<b><bo Đó&ng><nb><ix>"_s;
// The number per room is limited to 32767, so 40000 is refused.
const QString CountTooLarge = u"Giá trị <b>số học sinh<nb> không được lớn hơn 32767 !<b><bo Đó&ng><nb><ix>"_s;
const QString Shortfall20 = u"            Còn <b>20<nb> học sinh chưa phân phòng thi !<b><bo Đó&ng><nb><ix>"_s;
const QString UnsavedEntry = u"Bạn chưa ghi lại việc điều chỉnh phân phòng thi <br>                 Bạn có muốn "
                             u"ghi lại không !<b><by Đồ&ng ý><bn &Thoát><nb><ix>"_s;
const QString ConfirmDone = u"Bạn chắc chắn đã phân phòng thi xong  !<b><by Đồ&ng ý><bn &Thoát><nb><ix>"_s;
// The answers the scripted message queue hands back for a yes/no question.
constexpr int Yes = 6;
constexpr int No = 7;

// One "cell|cell|…" string per grid row, skipping header row 0. The last row of the dialog's grid
// is the entry row "-->||||".
QStringList rowsOf(const grid::FlexGrid* g)
{
    QStringList out;
    for (int r = 1; r < g->Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < g->Cols(); ++c)
            cells << g->TextMatrix(r, c);
        out << cells.join(u'|');
    }
    return out;
}

} // namespace

class frmDieuchinhPhanPTTest : public testsupport::PhongthiFixture
{
protected:
    // Group "01" with `candidates`, stored in rooms of `perRoom`.
    frmPhongthi* divided(int candidates, int perRoom)
    {
        addGroup(u"01"_s, u"Khối 6"_s);
        addCandidates(u"01"_s, candidates);
        auto* w = Forms::get<frmPhongthi>();
        w->optSLHocsinh->setChecked(true);
        w->txtCommon->setText(QString::number(perRoom));
        w->cmdPreview->click();
        w->cmdOK->click(); // stores and shows the detail
        w->cmdCancel->click();
        return w;
    }

    static frmDieuchinhPhanPT* dialog()
    {
        auto* d = Forms::get<frmDieuchinhPhanPT>();
        d->show();
        return d;
    }

    // Taomoi clears the boxes and enables Luu; Luu then checks and applies the range.
    static void enter(frmDieuchinhPhanPT* d, const QString& from, const QString& to, const QString& count)
    {
        d->cmdTaomoi->click();
        d->Text1->setText(from);
        d->Text2->setText(to);
        d->Text3->setText(count);
        d->cmdLuu->click();
    }

    static QStringList labels(const frmDieuchinhPhanPT* d)
    {
        return {d->lblTongsohs->text(), d->lblDaphanPT->text(), d->lblChuaphanPT->text()};
    }
};

// 100 candidates at 25 per room read as one range, rooms 1 to 4 at 25. The boxes start with that
// range, so they join to "1425".
TEST_F(frmDieuchinhPhanPTTest, ReadsTheDivisionAndHandsTheAdjustedRoomsBack)
{
    frmPhongthi* owner = divided(100, 25);
    ASSERT_FALSE(owner->cmdOK->isEnabled());
    frmDieuchinhPhanPT* d = dialog();
    EXPECT_EQ(d->parentWidget(), owner);
    EXPECT_EQ(d->windowTitle(), u"Dieu chinh phan phong thi"_s);
    EXPECT_EQ(rowsOf(d->vsfPhanPhongthi), (QStringList{u"1|1|4|25|Trước điều chỉnh"_s, u"-->||||"_s}));
    EXPECT_EQ(labels(d),
              (QStringList{u"Tổng số học sinh: 100"_s, u"Đã phân phòng thi: 100"_s, u"Chưa phân phòng thi: 0"_s}));
    EXPECT_EQ(d->Text1->text() + d->Text2->text() + d->Text3->text(), u"1425"_s);
    EXPECT_TRUE(d->cmdTaomoi->isEnabled());
    EXPECT_FALSE(d->cmdLuu->isEnabled());

    d->cmdTaomoi->click();
    EXPECT_TRUE(d->Text1->text().isEmpty());
    EXPECT_FALSE(d->cmdTaomoi->isEnabled());
    EXPECT_TRUE(d->cmdLuu->isEnabled());
    // Only digits reach the boxes.
    QTest::keyClicks(d->Text1, u"2a-"_s);
    // Only the digit 2 reaches the box; the letter and the minus sign are dropped.
    EXPECT_EQ(d->Text1->text(), u"2"_s);
    d->Text2->setText(u"3"_s);
    d->Text3->setText(u"30"_s);
    // Rooms 2 and 3 at 30 split the range. Room 1 keeps 25, and 25 + 2 × 30 = 85 leaves 15 for
    // room 4, which is marked as the remainder.
    d->cmdLuu->click();
    EXPECT_EQ(rowsOf(d->vsfPhanPhongthi),
              (QStringList{u"1|1|1|25|Trước điều chỉnh"_s, u"2|2|3|30|Mới điều chỉnh"_s, u"3|4|4|15|Còn dư"_s,
                           u"-->||||"_s}));
    EXPECT_EQ(labels(d).mid(1), (QStringList{u"Đã phân phòng thi: 100"_s, u"Chưa phân phòng thi: 0"_s}));
    EXPECT_TRUE(d->cmdTaomoi->isEnabled());
    EXPECT_FALSE(d->cmdLuu->isEnabled());

    // Answering yes to the final question closes the dialog and hands the rooms back to the owner.
    messages().expectMessage(ConfirmDone, Yes);
    d->cmdOk->click();
    EXPECT_EQ(messages().last().text, ConfirmDone);
    EXPECT_FALSE(Forms::isLoaded(d));
    // Each room's numbers run on from the previous room: room 2 starts at 01026 because room 1
    // ends at 01025.
    EXPECT_EQ(rowsOf(owner->vsfResult),
              (QStringList{u"1|1|25|01001|01025"_s, u"2|2|30|01026|01055"_s, u"3|3|30|01056|01085"_s,
                           u"4|4|15|01086|01100"_s}));
    ASSERT_TRUE(owner->cmdOK->isEnabled());
    // Storing the division places candidate 25 at room 1 seat 25, candidate 26 at room 2 seat 1,
    // and the last one at room 4 seat 15.
    owner->cmdOK->click();
    EXPECT_EQ(roomCount(u"01"_s).toInt(), 4);
    const QStringList seats = roomsOf(u"01"_s);
    EXPECT_EQ(seats.at(24), u"1/25"_s);
    EXPECT_EQ(seats.at(25), u"2/1"_s);
    EXPECT_EQ(seats.at(99), u"4/15"_s);
}

TEST_F(frmDieuchinhPhanPTTest, RefusesTypedRangesWithTheirMessages)
{
    divided(100, 25);
    frmDieuchinhPhanPT* d = dialog();
    // Snapshot of the grid; no refused entry may change it.
    const QStringList before = rowsOf(d->vsfPhanPhongthi);
    struct Case
    {
        QString from, to, count, message;
    };
    const QList<Case> cases{
        {u""_s, u"2"_s, u"5"_s, FromMissing},        {u"1"_s, u""_s, u"5"_s, ToMissing},
        {u"1"_s, u"2"_s, u""_s, CountMissing},       {u"0"_s, u"2"_s, u"5"_s, FromMissing},
        {u"1"_s, u"0"_s, u"5"_s, ToMissing},         {u"1"_s, u"2"_s, u"0"_s, CountMissing},
        {u"3"_s, u"2"_s, u"5"_s, ToBeforeFrom},      {u"6"_s, u"6"_s, u"5"_s, FromMustBe5},
        {u"1"_s, u"2"_s, u"40000"_s, CountTooLarge},
    };
    // One Taomoi is enough, because after each refusal the dialog is still adjusting.
    d->cmdTaomoi->click();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // An empty box is refused with the same message as a 0. The checks run from, to, count, to
        // before from, the start room, and then the limit.
        d->Text1->setText(c.from);
        d->Text2->setText(c.to);
        d->Text3->setText(c.count);
        messages().expectMessage(c.message);
        d->cmdLuu->click();
        EXPECT_EQ(messages().last().text, c.message);
        EXPECT_EQ(rowsOf(d->vsfPhanPhongthi), before);
        EXPECT_TRUE(d->cmdLuu->isEnabled()); // still adjusting
    }
}

TEST_F(frmDieuchinhPhanPTTest, AShortfallBlocksAcceptingUntilCompleted)
{
    frmPhongthi* owner = divided(100, 25);
    frmDieuchinhPhanPT* d = dialog();
    // Rooms 1 to 4 at 20 place 80 of the 100, so 20 are left and the dialog refuses to finish.
    enter(d, u"1"_s, u"4"_s, u"20"_s);
    EXPECT_EQ(rowsOf(d->vsfPhanPhongthi), (QStringList{u"1|1|4|20|Mới điều chỉnh"_s, u"-->||||"_s}));
    EXPECT_EQ(labels(d).mid(1), (QStringList{u"Đã phân phòng thi: 80"_s, u"Chưa phân phòng thi: 20"_s}));
    messages().expectMessage(Shortfall20);
    d->cmdOk->click();
    EXPECT_EQ(messages().last().text, Shortfall20);
    EXPECT_TRUE(Forms::isLoaded(d));
    // A refused finish hands nothing back to the owner.
    EXPECT_FALSE(owner->cmdOK->isEnabled());

    // Room 5 at 20 takes the last 20 and adds a fifth room.
    enter(d, u"5"_s, u"5"_s, u"20"_s);
    EXPECT_EQ(labels(d).mid(1), (QStringList{u"Đã phân phòng thi: 100"_s, u"Chưa phân phòng thi: 0"_s}));
    // An unsaved entry is asked about first: yes goes back to save it.
    d->cmdTaomoi->click();
    // A typed value that Luu has not applied counts as an unsaved entry when OK is clicked.
    d->Text1->setText(u"1"_s);
    // Yes to the question returns to the entry and keeps the dialog open.
    messages().expectMessage(UnsavedEntry, Yes);
    d->cmdOk->click();
    EXPECT_EQ(messages().last().text, UnsavedEntry);
    EXPECT_TRUE(Forms::isLoaded(d));
    // No goes on without it; "Thoát" at the last question stops.
    messages().expectMessage(UnsavedEntry, No).expectMessage(ConfirmDone, No);
    d->cmdOk->click();
    EXPECT_TRUE(Forms::isLoaded(d));
    EXPECT_FALSE(owner->cmdOK->isEnabled());
    // Enter accepts from anywhere.
    messages().expectMessage(UnsavedEntry, No).expectMessage(ConfirmDone, Yes);
    d->Text2->setFocus();
    // Return in a text box runs the same questions as the OK button.
    QTest::keyClick(d->Text2, Qt::Key_Return);
    EXPECT_FALSE(Forms::isLoaded(d));
    EXPECT_EQ(rowsOf(owner->vsfResult).size(), 5);
    // The fifth room's numbers follow the 80 already placed: 01081 to 01100.
    EXPECT_EQ(rowsOf(owner->vsfResult).last(), u"5|5|20|01081|01100"_s);
}

TEST_F(frmDieuchinhPhanPTTest, GridClickAndArrowsShowARange)
{
    addGroup(u"01"_s, u"Khối 6"_s);
    // 165 candidates, placed below as 3 × 25 + 3 × 30 = 165.
    addCandidates(u"01"_s, 165);
    auto* owner = Forms::get<frmPhongthi>();
    owner->optSLHocsinh->setChecked(true);
    owner->txtCommon->setText(u"25"_s);
    owner->cmdPreview->click();
    owner->SetAdjustedRooms({25, 25, 25, 30, 30, 30});
    owner->cmdOK->click();
    owner->cmdCancel->click();

    frmDieuchinhPhanPT* d = dialog();
    // Rooms next to each other with the same count merge into one range: 1–3 at 25 and 4–6 at 30.
    ASSERT_EQ(rowsOf(d->vsfPhanPhongthi),
              (QStringList{u"1|1|3|25|Trước điều chỉnh"_s, u"2|4|6|30|Trước điều chỉnh"_s, u"-->||||"_s}));
    d->vsfPhanPhongthi->setRow(2);
    emit d->vsfPhanPhongthi->Click();
    EXPECT_EQ(d->Text1->text() + u'-' + d->Text2->text() + u'x' + d->Text3->text(), u"4-6x30"_s);
    int key = 38; // up
    // The arrow keys fill the boxes from the neighbouring row in the key's direction: up from row
    // 2 shows rows 1–3, and down from row 1 shows the range starting at room 4.
    emit d->vsfPhanPhongthi->KeyDown(key, {});
    EXPECT_EQ(d->Text1->text() + u'-' + d->Text2->text() + u'x' + d->Text3->text(), u"1-3x25"_s);
    d->vsfPhanPhongthi->setRow(1);
    key = 40; // down
    emit d->vsfPhanPhongthi->KeyDown(key, {});
    EXPECT_EQ(d->Text1->text(), u"4"_s);
    d->vsfPhanPhongthi->setRow(3); // the entry row
    d->Text1->clear();
    // A click on the entry row leaves the cleared boxes empty.
    emit d->vsfPhanPhongthi->Click();
    EXPECT_TRUE(d->Text1->text().isEmpty());

    // Inside the first range: split around it, the last range trimmed.
    enter(d, u"2"_s, u"2"_s, u"27"_s);
    // Room 2 at 27 splits the first range around it. 25 + 27 + 25 + 2 × 30 = 137 leaves 28 for
    // room 6.
    EXPECT_EQ(rowsOf(d->vsfPhanPhongthi),
              (QStringList{u"1|1|1|25|Trước điều chỉnh"_s, u"2|2|2|27|Mới điều chỉnh"_s, u"3|3|3|25|Trước điều chỉnh"_s,
                           u"4|4|5|30|Trước điều chỉnh"_s, u"5|6|6|28|Còn dư"_s, u"-->||||"_s}));
    // Esc closes without writing.
    QTest::keyClick(d, Qt::Key_Escape);
    // Esc writes nothing: the owner's room 4 still holds numbers 01076 to 01105.
    EXPECT_FALSE(Forms::isLoaded(d));
    EXPECT_FALSE(owner->cmdOK->isEnabled());
    EXPECT_EQ(rowsOf(owner->vsfResult).at(3), u"4|4|30|01076|01105"_s);
}

TEST_F(frmDieuchinhPhanPTTest, TheRoomDivisionButtonOpensIt)
{
    frmPhongthi* owner = divided(100, 25);
    mainwin::MainWindowCommands::clear();
    // Registration again after clear, so the owner's button can open the dialog through
    // MainWindowCommands.
    RegisterCandidateWindows();
    bool seen = false;
    // The button's click does not return while the modal dialog is open. The zero-delay timer runs
    // inside the dialog's event loop, checks the dialog and closes it with cmdExit.
    QTimer::singleShot(0, owner, [&] {
        auto* d = Forms::find<frmDieuchinhPhanPT>();
        ASSERT_NE(d, nullptr);
        seen = d->isVisible() && d->isModal();
        // Three rows: the header, the single range and the entry row.
        EXPECT_EQ(d->vsfPhanPhongthi->Rows(), 3);
        d->cmdExit->click();
    });
    owner->cmdDieuchinhPhanPT->click();
    mainwin::MainWindowCommands::clear();
    EXPECT_TRUE(seen);
    EXPECT_EQ(Forms::find<frmDieuchinhPhanPT>(), nullptr);
    EXPECT_FALSE(owner->cmdOK->isEnabled());
    // Closing with cmdExit leaves the owner's four rooms as they were.
    EXPECT_EQ(rowsOf(owner->vsfResult).size(), 4);
}

TEST_F(frmDieuchinhPhanPTTest, WithoutADivisionToReadItSaysSoAndStartsFromRoomOne)
{
    messages().expectMessage(u"Lỗi xảy ra trong Function Docdulieu trong frmDieuchinhphanPT ! <b><bo Đó&ng><nb><ix>"_s);
    frmDieuchinhPhanPT* d = dialog();
    // With no stored division, only the entry row is shown.
    EXPECT_EQ(rowsOf(d->vsfPhanPhongthi), QStringList{u"-->||||"_s});
    // A click on the empty list starts an adjustment.
    emit d->vsfPhanPhongthi->Click();
    // A click on the empty list starts an adjustment, which enables Luu.
    EXPECT_TRUE(d->cmdLuu->isEnabled());
    d->Text1->setText(u"2"_s);
    d->Text2->setText(u"2"_s);
    d->Text3->setText(u"5"_s);
    messages().expectMessage(u"Bạn hãy nhập giá trị <b>từ phòng<nb> bằng 1 !<b><bo Đó&ng><nb><ix>"_s);
    d->cmdLuu->click();
    EXPECT_TRUE(d->cmdLuu->isEnabled());
}
