// The mark-entry window: keys typed into the grid (Enter saves the cell and
// moves down past absent rows, stored marks passed over stay as stored),
// only the changed marks written, declined marks discarded for good, a
// failed save at a room change keeping the room and its edits, the bag list,
// letter marks shown by grade, and the refusals of a load and a reload.
#include "marks/frmNhapDSBD.h"

#include "MarkEntryFixture.h"
#include "common/MainWindowCommands.h"
#include "examday/frmNhomMonthi.h"
#include "marks/MarksWindows.h"
#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"
#include "support/WindowReading.h"

#include <QTest>

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using markinput::RoundMode;

namespace {

const QString SaveQuestion = u"Bạn có muốn ghi lại các thay đổi đã thực hiện không?"_s;

class frmNhapDSBDTest : public testsupport::MarkEntryFixture
{
protected:
    frmNhapDSBD* open(const QString& subject = u"TOAN"_s)
    {
        choose(u"01"_s, subject);
        frmNhapDSBD* w = Forms::get<frmNhapDSBD>();
        EXPECT_TRUE(w->blLoaded);
        w->show();
        return w;
    }

    static QStringList column(frmNhapDSBD* w, int col = 2) { return testsupport::gridColumn(w->vsfDSDiem, col); }

    static void key(frmNhapDSBD* w, Qt::Key k) { QTest::keyClick(w->vsfDSDiem, k); }
    static void type(frmNhapDSBD* w, const char* keys) { QTest::keyClicks(w->vsfDSDiem, QString::fromLatin1(keys)); }
};

TEST_F(frmNhapDSBDTest, KeyboardEntryMovesDownPastAbsentRowsAndWritesOnlyWhatWasTyped)
{
    frmNhapDSBD* w = open();
    grid::FlexGrid* g = w->vsfDSDiem;
    EXPECT_EQ(column(w, 1), (QStringList{u"A001"_s, u"A002"_s, u"A003"_s, u"A004"_s}));
    EXPECT_EQ(column(w), (QStringList{QString(), QString(), u"7.5"_s, u"9.3"_s}));
    EXPECT_EQ(g->RowBackColor(2), QColor(192, 255, 192));
    EXPECT_EQ(w->lblSubject->text(), u"Điểm nguyên"_s);
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(g->Col(), 2);

    type(w, "7"); // whole marks: the mark, then down past the absent row
    EXPECT_EQ(g->Row(), 3);
    key(w, Qt::Key_Return); // passes over the stored 7.5
    EXPECT_EQ(g->Row(), 4);
    w->Toolbar1_ButtonClick(u"key3"_s);
    EXPECT_EQ(w->roundMode(), RoundMode::Quarter);
    EXPECT_TRUE(w->tbrKey3->isChecked());
    EXPECT_FALSE(w->tbrKey1->isChecked());
    key(w, Qt::Key_Up); // over the stored 9.3 and back: quarters do not rewrite it
    key(w, Qt::Key_Down);
    EXPECT_EQ(g->TextMatrix(4, 2), u"9.3"_s);
    EXPECT_EQ(g->Row(), 4);
    type(w, "825"); // 8,25, then on from the last row to the first
    EXPECT_EQ(g->TextMatrix(4, 2), u"8,25"_s);
    EXPECT_EQ(g->Row(), 1);
    type(w, "10"); // 1 then 0 waits for a third digit; left so, it is 10
    EXPECT_EQ(g->TextMatrix(1, 2), u"1,0"_s);
    EXPECT_EQ(g->Row(), 1);
    EXPECT_TRUE(w->isModified);
    EXPECT_TRUE(w->tbrSave->isEnabled());

    w->Toolbar1_ButtonClick(u"save"_s);
    EXPECT_FALSE(w->isModified);
    EXPECT_FALSE(w->tbrSave->isEnabled());
    EXPECT_EQ(markLog(), (QStringList{u"I HS01"_s, u"U HS04"_s}));
    EXPECT_EQ(mark(u"HS01"_s), u"10"_s);
    EXPECT_EQ(mark(u"HS03"_s), u"7.5"_s);
    EXPECT_EQ(mark(u"HS04"_s), u"8.25"_s);
    // After the save the cursor is off the marks: keys do nothing.
    type(w, "5");
    EXPECT_EQ(column(w), (QStringList{u"10"_s, QString(), u"7.5"_s, u"8,25"_s}));

    // Delete empties a mark and the save deletes its row.
    g->Select(3, 2);
    key(w, Qt::Key_Delete);
    EXPECT_EQ(g->Row(), 4);
    w->Toolbar1_ButtonClick(u"save"_s);
    EXPECT_EQ(mark(u"HS03"_s), QString());
}

TEST_F(frmNhapDSBDTest, DeclinedMarksAreDiscardedAndNeverWrittenLater)
{
    frmNhapDSBD* w = open();
    // No at a room change: the next room is shown and, back again, the
    // stored marks.
    type(w, "6");
    messages().expectMessage(SaveQuestion, 7);
    w->cmdNext_Click();
    EXPECT_EQ(w->shownEntry(), 1);
    w->cmdPre_Click();
    EXPECT_EQ(column(w), (QStringList{QString(), QString(), u"7.5"_s, u"9.3"_s}));
    // No at "other" (the chooser is not loaded): the stored marks again.
    type(w, "4");
    messages().expectMessage(SaveQuestion, 7);
    w->Toolbar1_ButtonClick(u"other"_s);
    EXPECT_EQ(w->vsfDSDiem->TextMatrix(1, 2), QString());
    EXPECT_FALSE(w->isModified);
    // A later mark saved alone.
    w->vsfDSDiem->Select(4, 2);
    type(w, "5");
    w->Toolbar1_ButtonClick(u"save"_s);
    EXPECT_EQ(markLog(), QStringList{u"U HS04"_s});
    EXPECT_EQ(mark(u"HS01"_s), QString());
    // No when closing writes nothing; "Xem lại" keeps the window.
    w->vsfDSDiem->Select(1, 2);
    type(w, "3");
    messages().expectMessage(SaveQuestion, 2);
    EXPECT_FALSE(Forms::unload(w));
    messages().expectMessage(SaveQuestion, 7);
    EXPECT_TRUE(Forms::unload(w));
    EXPECT_EQ(mark(u"HS01"_s), QString());
}

// Quarters and unrounded marks: 1, 0 then a digit is one mark; the stored
// mark of the next candidate is never touched by it.
TEST_F(frmNhapDSBDTest, OneThenZeroStaysInItsCandidatesCell)
{
    frmNhapDSBD* w = open();
    grid::FlexGrid* g = w->vsfDSDiem;
    const struct
    {
        const char* key;
        const char* typed;
        QString shown;  // the typed cell (row 3) once left
        QString stored; // HS03's mark
    } cases[] = {
        {"key3", "105", u"1"_s, u"1"_s},
        {"key3", "10", u"10"_s, u"10"_s},
        {"key4", "105", u"1,05"_s, u"1.05"_s},
        {"key4", "10", u"10"_s, u"10"_s},
    };
    for (const auto& c : cases) {
        w->Toolbar1_ButtonClick(QString::fromLatin1(c.key));
        g->Select(3, 2); // the first digit replaces the mark shown
        type(w, c.typed);
        w->Toolbar1_ButtonClick(u"save"_s);
        EXPECT_EQ(g->TextMatrix(3, 2), c.shown) << c.key << ' ' << c.typed;
        EXPECT_EQ(mark(u"HS03"_s), c.stored) << c.key << ' ' << c.typed;
        EXPECT_EQ(mark(u"HS04"_s), u"9.3000000000000007"_s) << c.key << ' ' << c.typed;
    }
}

// Every question before leaving unsaved marks answers Escape with "Xem lại":
// the marks and the window stay.
TEST_F(frmNhapDSBDTest, EscapeAtTheSaveQuestionKeepsTheMarks)
{
    frmNhapDSBD* w = open();
    type(w, "6");
    const std::function<void()> leaving[] = {
        [&] { w->Toolbar1_ButtonClick(u"exit"_s); },
        [&] { w->Toolbar1_ButtonClick(u"other"_s); },
        [&] { w->cmdNext_Click(); },
        [&] { EXPECT_FALSE(Forms::unload(w)); },
    };
    for (const auto& leave : leaving) {
        messages().expectMessage(SaveQuestion, 2);
        leave();
        EXPECT_EQ(messages().last().parsed().escapeResult(), 2) << "Escape is the answer 2";
        EXPECT_TRUE(Forms::isLoaded(w));
        EXPECT_TRUE(w->isModified);
        EXPECT_EQ(w->shownEntry(), 0);
        EXPECT_EQ(w->cboDSPhong->currentIndex(), 0);
        EXPECT_EQ(w->vsfDSDiem->TextMatrix(1, 2), u"6"_s);
    }
    EXPECT_EQ(mark(u"HS01"_s), QString());
    // Exit, then "Có": saved and closed.
    messages().expectMessage(SaveQuestion, 6);
    w->Toolbar1_ButtonClick(u"exit"_s);
    EXPECT_FALSE(Forms::isLoaded(w));
    EXPECT_EQ(mark(u"HS01"_s), u"6"_s);
}

// The rounding modes answer Ctrl+1 to Ctrl+4 wherever the focus is in the
// window, and the keys type nothing.
TEST_F(frmNhapDSBDTest, TheRoundingModesHaveKeys)
{
    frmNhapDSBD* w = open();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    const struct
    {
        QWidget* focus;
        Qt::Key key;
        RoundMode mode;
    } cases[] = {{w->vsfDSDiem, Qt::Key_3, RoundMode::Quarter},
                 {w->cboDSPhong, Qt::Key_2, RoundMode::Half},
                 {w->vsfDSDiem, Qt::Key_4, RoundMode::None},
                 {w->cmdNext, Qt::Key_1, RoundMode::Whole}};
    for (const auto& c : cases) {
        c.focus->setFocus();
        QTest::keyClick(c.focus, c.key, Qt::ControlModifier);
        EXPECT_EQ(w->roundMode(), c.mode) << int(c.mode);
    }
    EXPECT_EQ(column(w), (QStringList{QString(), QString(), u"7.5"_s, u"9.3"_s}));
    EXPECT_FALSE(w->isModified);
    EXPECT_EQ(w->shownEntry(), 0);
    EXPECT_EQ(w->lblSubject->text(), u"Điểm nguyên"_s);
    // Plain digits still go to the grid.
    w->vsfDSDiem->setFocus();
    QTest::keyClick(w->vsfDSDiem, Qt::Key_8);
    EXPECT_EQ(w->vsfDSDiem->TextMatrix(1, 2), u"8"_s);
    messages().expectMessage(SaveQuestion, 7);
    EXPECT_TRUE(Forms::unload(w));
}

TEST_F(frmNhapDSBDTest, AFailedSaveAtARoomChangeKeepsTheRoomAndItsEdits)
{
    frmNhapDSBD* w = open();
    type(w, "6");
    YearConnection.execute(u"CREATE TEMP TRIGGER Refuse BEFORE INSERT ON exmDiem "
                           u"BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    messages().expectMessage(SaveQuestion, 6);
    messages().expectMessage(u"Dữ liệu vi phạm ràng buộc của cơ sở dữ liệu"_s);
    w->cboDSPhong->setCurrentIndex(1);
    EXPECT_EQ(w->shownEntry(), 0);
    EXPECT_EQ(w->cboDSPhong->currentIndex(), 0);
    EXPECT_EQ(w->vsfDSDiem->TextMatrix(1, 2), u"6"_s);
    EXPECT_TRUE(w->isModified);
    YearConnection.execute(u"DROP TRIGGER Refuse"_s);
    w->Toolbar1_ButtonClick(u"save"_s);
    EXPECT_EQ(mark(u"HS01"_s), u"6"_s);
    // The shown room picked again reloads nothing; the other one loads.
    w->cboDSPhong->setCurrentIndex(0);
    w->cmdNext_Click();
    EXPECT_EQ(column(w, 1), (QStringList{u"A005"_s, u"A006"_s}));
    EXPECT_EQ(w->lblSoHS->text(), u"2"_s);
}

TEST_F(frmNhapDSBDTest, BagsByCodeAndLetterMarks)
{
    CurrentExam.MarkInputType = 3;
    frmNhapDSBD* w = open();
    EXPECT_EQ(w->cboDSPhong->itemText(0), u"T01"_s);
    EXPECT_EQ(w->cboDSPhong->itemText(1), u"T02"_s);
    EXPECT_EQ(w->Frame2->title(), u"Thông tin túi bài thi"_s);
    EXPECT_EQ(w->vsfDSDiem->TextMatrix(0, 1), u"Mã phách"_s);
    EXPECT_EQ(column(w, 1), (QStringList{u"P11"_s, u"P13"_s, u"P14"_s}));
    EXPECT_EQ(w->lblSoHS->text(), u"3"_s);
    EXPECT_TRUE(w->lblBothi->isHidden());
    Forms::unload(w);

    // Letter marks by name: stored 9, 8, 5, 4.5 show G, K, D, KD; a typed
    // letter key writes its grade's display text and stores its value.
    CurrentExam.MarkInputType = 2;
    for (const auto& [pupil, value] : {std::pair{u"HS01"_s, 9.0}, {u"HS03"_s, 8.0}, {u"HS04"_s, 4.5}})
        addMark(pupil, u"TD"_s, value);
    addMark(u"HS02"_s, u"TD"_s, 5);
    w = open(u"TD"_s);
    EXPECT_EQ(w->vsfDSDiem->TextMatrix(0, 1), u"Họ tên thí sinh"_s);
    EXPECT_EQ(w->vsfDSDiem->TextMatrix(0, 2), u"Thể dục\r\n(Kiểu điểm chữ)"_s);
    EXPECT_EQ(column(w), (QStringList{u"G"_s, u"D"_s, u"K"_s, u"KD"_s}));
    type(w, "b");
    EXPECT_EQ(w->vsfDSDiem->Row(), 3);
    w->Toolbar1_ButtonClick(u"save"_s);
    EXPECT_EQ(mark(u"HS01"_s, u"TD"_s), u"5"_s);
    EXPECT_EQ(markLog(), QStringList{u"U HS01"_s});
}

TEST_F(frmNhapDSBDTest, RefusedLoadsAndReloads)
{
    // The window does not open: no rooms, a candidate without a room, a
    // subject the group does not sit, a bag missing.
    const struct
    {
        const char16_t* setUp;
        const char16_t* subject;
        int inputType;
        const char16_t* message;
    } cases[] = {
        {u"DELETE FROM exmDangKyThi", u"TOAN", 1, u"Lỗi chưa thực hiện phân phòng thi!"},
        {u"UPDATE exmDangKyThi SET PhongThi = NULL WHERE MaHocSinh = 'HS06'", u"TOAN", 1, u"Có lỗi xảy ra!"},
        {u"SELECT 1", u"LY", 1, u"Nhóm bạn chọn không thi môn nào."},
        {u"DELETE FROM exmTuibaithi WHERE PhongThi = 2", u"TOAN", 3, u"Dữ liệu không đồng bộ"},
    };
    for (const auto& c : cases) {
        YearConnection.execute(u"SAVEPOINT refusal"_s);
        YearConnection.execute(QString::fromUtf16(c.setUp));
        CurrentExam.MarkInputType = quint8(c.inputType);
        choose(u"01"_s, QString::fromUtf16(c.subject));
        messages().expectMessage(QString::fromUtf16(c.message));
        EXPECT_FALSE(mainwin::OpenWindow<frmNhapDSBD>({}, &frmNhapDSBD::blLoaded))
            << QString::fromUtf16(c.message).toStdString();
        EXPECT_EQ(Forms::find<frmNhapDSBD>(), nullptr);
        YearConnection.execute(u"ROLLBACK TO refusal"_s);
        YearConnection.execute(u"RELEASE refusal"_s);
    }

    // A refused reload leaves the window on what it showed.
    CurrentExam.MarkInputType = 1;
    frmNhapDSBD* w = open();
    choose(u"01"_s, u"LY"_s);
    messages().expectMessage(u"Nhóm bạn chọn không thi môn nào."_s);
    EXPECT_FALSE(w->LoadData());
    EXPECT_EQ(w->strMamon, u"TOAN"_s);
    EXPECT_EQ(column(w), (QStringList{QString(), QString(), u"7.5"_s, u"9.3"_s}));

    // Not at the stage of mark entry, or as a viewer: nothing loads.
    Forms::unload(w);
    choose(u"01"_s, u"TOAN"_s);
    CurrentUserLevel = 2;
    EXPECT_FALSE(Forms::get<frmNhapDSBD>()->blLoaded);
}

TEST_F(frmNhapDSBDTest, TheChoosersChoiceReloadsTheOpenWindow)
{
    RegisterMarksWindows();
    choose(u"01"_s, u"TOAN"_s);
    mainwin::MainWindowCommands::open({u"frmNhapDSBD"_s, mainwin::ShowMode::Child, nullptr, {}});
    frmNhapDSBD* w = Forms::find<frmNhapDSBD>();
    ASSERT_NE(w, nullptr);
    w->cmdNext_Click();
    w->Toolbar1_ButtonClick(u"key2"_s);
    // The same choice again shows the same room, in whole marks.
    mainwin::MainWindowCommands::open({u"frmNhapDSBD"_s, mainwin::ShowMode::Child, nullptr, {}});
    EXPECT_EQ(Forms::find<frmNhapDSBD>(), w);
    EXPECT_EQ(w->shownEntry(), 1);
    EXPECT_EQ(w->roundMode(), RoundMode::Whole);
    // Another subject starts at the first room.
    choose(u"01"_s, u"TD"_s);
    mainwin::MainWindowCommands::open({u"frmNhapDSBD"_s, mainwin::ShowMode::Child, nullptr, {}});
    EXPECT_EQ(w->shownEntry(), 0);
    EXPECT_EQ(w->strMamon, u"TD"_s);
    mainwin::MainWindowCommands::clear();
}

TEST_F(frmNhapDSBDTest, TheChooserHandsOverOnlyWhatMarkEntryLoaded)
{
    // Group 02 sits TOAN but has no candidates in a room.
    YearConnection.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom) VALUES ('02', 'Khối 11')"_s);
    YearConnection.execute(u"INSERT INTO exmPhanNhomMon (MaNhom, MaMon, RegulationType) VALUES ('02', 'TOAN', 1)"_s);
    RegisterMarksWindows();
    frmNhomMonthi* chooser = Forms::get<frmNhomMonthi>();
    ASSERT_TRUE(chooser->isLoaded);
    NhomMonthiPurpose = 3;
    const auto confirm = [&](int group, const QString& subject) {
        chooser->show();
        chooser->cboNhomThi->setCurrentIndex(group);
        chooser->cboMonThi->setCurrentIndex(chooser->cboMonThi->findText(subject));
        chooser->cmdChon_Click();
    };
    confirm(0, u"Toán"_s);
    frmNhapDSBD* w = Forms::find<frmNhapDSBD>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(frmNhomMonthi::p_MaNhom, u"01"_s);
    EXPECT_EQ(w->lblGroup->text(), u"Khối 10"_s);

    // A refused reload keeps the window and the hand-off on group 01.
    messages().expectMessage(u"Lỗi chưa thực hiện phân phòng thi!"_s);
    confirm(1, u"Toán"_s);
    EXPECT_EQ(Forms::find<frmNhapDSBD>(), w);
    EXPECT_EQ(frmNhomMonthi::p_MaNhom, u"01"_s);
    EXPECT_EQ(w->strManhom, u"01"_s);
    EXPECT_EQ(w->lblGroup->text(), u"Khối 10"_s);

    // Another subject of group 01 is taken.
    confirm(0, u"Thể dục"_s);
    EXPECT_EQ(frmNhomMonthi::p_MaMon, u"TD"_s);
    EXPECT_EQ(w->strMamon, u"TD"_s);
    // Closing mark entry leaves the chooser loaded and hidden.
    Forms::unload(w);
    EXPECT_TRUE(Forms::isLoaded(chooser));
    mainwin::MainWindowCommands::clear();
}

} // namespace
