/*
 * Exercises the window that assigns exam subjects to each exam group, on data the fixture seeds
 * with two groups and one stored subject. The tests cover what the window shows on load, when it
 * refuses to open, how ticks and cell edits follow the rules, and what Update, a change of group
 * or a close stores. Each test takes the window from load() or Forms::get and edits the grid in
 * one of two ways: through the helpers, or through real key and mouse events. Before the action
 * that shows a message box, the test scripts that box and its answer with messages(). Results are
 * read back from the grid cells, from the isModified and indexNhomThiShown fields, and from the
 * rows that stored() returns for a group.
 */
#include "SubjectAssignmentFixture.h"

#include "common/MainWindowCommands.h"
#include "platform/grid/FlexGrid.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "setup/SetupWindows.h"
#include "setup/frmPhancongMonthi.h"
#include "support/FailOnUnexpected.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// These three messages come up in more than one test, so they are kept once here; each test
// scripts the answer it wants beside them.
const QString ChangedQuestion = u"<b>Dữ liệu đã bị thay đổi<nb>.<br>Bạn có muốn ghi lại không<b>?<nb>"_s;
const QString BadDate = u"<b>Giá trị ngày không hợp lệ<nb>.<br>Không thể thực hiện được lệnh này<b>!<nb>"_s;
const QString Clash = u"<b>Giờ thi của các môn học trong nhóm bị trùng<nb>"_s;

class SubjectAssignmentWindow : public testsupport::SubjectAssignmentFixture
{
protected:
    void SetUp() override
    {
        SubjectAssignmentFixture::SetUp();
        // The third argument is the group's subject count: with 3, group 01 is full once three
        // rows are ticked, and a fourth tick is refused.
        addGroup(u"01"_s, u"Khối 10"_s, 3);
        addGroup(u"02"_s, u"Khối 11"_s, 2);
        // Row 1 of the grid shows this stored row on load: TOAN in group 01 at 07:30 on 15
        // December 2026.
        addStored(u"01"_s, u"TOAN"_s, u"2026-12-15 07:30:00"_s);
    }

    frmPhancongMonthi* load()
    {
        auto* w = Forms::get<frmPhancongMonthi>();
        // A refused load leaves isLoaded false, so a test that needs a working window fails here
        // rather than at a later step.
        EXPECT_TRUE(w->isLoaded);
        return w;
    }

    static void setCell(frmPhancongMonthi* w, int row, int col, const QString& text)
    {
        w->vsfGridPhanMon->setTextMatrix(row, col, text);
        // The emit runs the window's after-edit handling as if the operator had ended an edit;
        // without it the cell rules, such as the hour correction or clearing the coefficient,
        // would not apply.
        emit w->vsfGridPhanMon->AfterEdit(row, col);
    }

    static bool ticked(frmPhancongMonthi* w, int row)
    {
        // Column 2 holds the tick that assigns the subject to the group shown.
        return w->vsfGridPhanMon->CellChecked(row, 2) == grid::Checked;
    }
};

TEST_F(SubjectAssignmentWindow, ShowsTheFirstGroupsStoredRows)
{
    frmPhancongMonthi* w = load();
    grid::FlexGrid* g = w->vsfGridPhanMon;
    EXPECT_EQ(w->windowTitle(), u"Phan cong mon thi cho tung nhom thi"_s);
    EXPECT_EQ(w->cboDSNhomThi->count(), 2);
    EXPECT_EQ(w->cboDSNhomThi->itemText(1), u"Khối 11"_s);
    // Row 0 is the header row; subject rows begin at 1.
    EXPECT_EQ(g->Rows(), 15);
    EXPECT_EQ(g->TextMatrix(1, 1), u"Toán"_s);
    EXPECT_TRUE(ticked(w, 1));
    // The stored date-time is split across two columns, shown as day/month/year in column 3 and
    // hours:minutes in column 4.
    EXPECT_EQ(g->TextMatrix(1, 3), u"15/12/2026"_s);
    EXPECT_EQ(g->TextMatrix(1, 4), u"07:30"_s);
    EXPECT_EQ(g->TextMatrix(1, 6), u"Điểm kiểu số"_s);
    EXPECT_FALSE(ticked(w, 2));
    // indexNhomThiShown counts groups from 1, while the combo's index counts from 0.
    EXPECT_EQ(w->indexNhomThiShown, 1);
    EXPECT_FALSE(w->isModified);
}

TEST_F(SubjectAssignmentWindow, LoadRefusals)
{
    struct Case
    {
        const char* what;
        QString sql;
        QString message;
    };
    const Case cases[] = {
        {"no group", u"DELETE FROM exmPhanNhomMon; DELETE FROM exmDSnhom"_s,
         u"Chưa vào <b>danh sách nhóm thi<nb>!<bo Đó&ng><ix>"_s},
        {"no exam subject", u"UPDATE mDSMonhoc SET SubjectType = 1"_s,
         u"Chưa vào <b>dữ liệu môn học<nb>!<bo Đó&ng><ix>"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case runs inside a transaction that is rolled back at its end, so the next case
        // starts again from the seeded data.
        db::Transaction t(YearConnection);
        YearConnection.executeScript(c.sql);
        messages().expectMessage(c.message);
        mainwin::MainWindowCommands::clear();
        // Commands are cleared and registered again, so the open goes through the setup
        // registration rather than a window left from an earlier case.
        RegisterSetupWindows();
        // The command itself succeeds; the refusal shows only as the message and as no form being
        // left loaded.
        EXPECT_TRUE(mainwin::MainWindowCommands::open({.window = u"frmPhancongMonthi"_s}));
        EXPECT_EQ(messages().pendingExpectations(), 0);
        EXPECT_FALSE(Forms::find<frmPhancongMonthi>());
        t.rollback();
    }
    mainwin::MainWindowCommands::clear();
}

TEST_F(SubjectAssignmentWindow, TicksRespectTheGroupsCountAndCountAsChanges)
{
    frmPhancongMonthi* w = load();
    // With nothing changed, Update writes the grid as it is and leaves the button disabled.
    w->cmdCapNhat_Click(); // nothing changed: saves as it is
    EXPECT_FALSE(w->cmdCapNhat->isEnabled());
    EXPECT_TRUE(w->SetupEditGrid(2, 2));
    EXPECT_TRUE(w->isModified);
    EXPECT_TRUE(w->cmdCapNhat->isEnabled());
    // A tick puts coefficient 1 into column 7.
    EXPECT_EQ(w->vsfGridPhanMon->TextMatrix(2, 7), u"1"_s);
    EXPECT_TRUE(w->SetupEditGrid(3, 2));
    messages().expectMessage(u"Nhóm thi này <b>đã được phân đủ số lượng môn thi<nb>!<bo Đó&ng><ix>"_s);
    // Rows 1 to 3 are now ticked, which fills group 01's count of 3, so the tick on row 4 is
    // refused with a message.
    EXPECT_FALSE(w->SetupEditGrid(4, 2));
    EXPECT_FALSE(ticked(w, 4));
    // Row 3 was never saved, so it can be unticked freely; that frees the slot, and row 4 can then
    // be ticked.
    EXPECT_TRUE(w->SetupEditGrid(3, 2)); // unticking a subject never saved
    EXPECT_TRUE(w->SetupEditGrid(4, 2));

    // A tick alone is a change: closing asks, and yes stores it.
    messages().expectMessage(ChangedQuestion, msgbox::ResultYes);
    w->cmdThoat->click();
    EXPECT_FALSE(Forms::find<frmPhancongMonthi>());
    // Three rows are stored: TOAN, which was already there, and the subjects on rows 2 and 4.
    EXPECT_EQ(stored(u"01"_s).size(), 3);
}

TEST_F(SubjectAssignmentWindow, UntickingASubjectWithMarksOrRecordsIsRefused)
{
    // The last argument gives the candidate marks in TOAN, which blocks unticking that subject.
    addCandidate(u"01"_s, u"TOAN"_s, true);
    frmPhancongMonthi* w = load();
    messages().expectMessage(u"Môn <b>Toán đã được nhập điểm của học sinh<nb>.<br>Không thể thực hiện được lệnh "
                             u"này!<bo Đó&ng><ix>"_s);
    EXPECT_FALSE(w->SetupEditGrid(1, 2));
    EXPECT_TRUE(ticked(w, 1));
    EXPECT_FALSE(w->isModified);
    // With the marks gone, a row of exam details for the subject blocks the untick on its own.
    YearConnection.execute(u"DELETE FROM exmDiem"_s);
    YearConnection.execute(u"INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi) VALUES ('TOAN', 'HS001', -1)"_s);
    messages().expectMessage(u" đã được nhập tình trạng chi tiết thi<nb>"_s);
    EXPECT_FALSE(w->SetupEditGrid(1, 2));
    EXPECT_TRUE(ticked(w, 1));
}

TEST_F(SubjectAssignmentWindow, EditsFollowTheCellRules)
{
    frmPhancongMonthi* w = load();
    grid::FlexGrid* g = w->vsfGridPhanMon;
    setCell(w, 1, 4, u"03:15"_s);
    // Worked case: a time of 03:15 comes back from the after-edit handling as 15:15.
    EXPECT_EQ(g->TextMatrix(1, 4), u"15:15"_s);
    setCell(w, 1, 3, u"  /  /    "_s);
    // An edit that leaves only the empty date mask is stored as an empty cell.
    EXPECT_EQ(g->TextMatrix(1, 3), QString());
    setCell(w, 1, 6, u"Điểm xếp loại"_s);
    // Choosing letter marks clears the coefficient, and the next BeforeEdit refuses to open column
    // 7 on that row.
    EXPECT_EQ(g->TextMatrix(1, 7), QString());
    bool cancel = false;
    emit g->BeforeEdit(1, 7, cancel);
    EXPECT_TRUE(cancel);
    cancel = false;
    emit g->BeforeEdit(2, 3, cancel); // unticked row
    EXPECT_TRUE(cancel);
    cancel = false;
    emit g->BeforeEdit(1, 2, cancel); // the grid never toggles a tick itself
    EXPECT_TRUE(cancel);
    setCell(w, 1, 6, u"Điểm kiểu số"_s);
    // Going back to numeric marks puts coefficient 1 back.
    EXPECT_EQ(g->TextMatrix(1, 7), u"1"_s);
    EXPECT_TRUE(w->isModified);
}

TEST_F(SubjectAssignmentWindow, TheSpaceBarOnATickIsAClick)
{
    frmPhancongMonthi* w = load();
    grid::FlexGrid* g = w->vsfGridPhanMon;
    g->Select(2, 2);
    int key = 'x';
    // On the tick column an ordinary key neither toggles the tick nor opens an editor.
    emit g->KeyPress(key);
    EXPECT_FALSE(ticked(w, 2));
    EXPECT_EQ(g->Editable(), grid::EditNone);
    key = 32;
    emit g->KeyPress(key);
    // Space toggles the tick and is consumed: the key comes back as 0.
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(ticked(w, 2));
    EXPECT_TRUE(w->isModified);
    g->Select(2, 5);
    key = '4';
    emit g->KeyPress(key);
    // On an editable column a digit passes through unchanged and switches the grid to
    // keyboard-and-mouse editing.
    EXPECT_EQ(key, '4');
    EXPECT_EQ(g->Editable(), grid::EditKbdMouse);
}

TEST_F(SubjectAssignmentWindow, AFirstGroupThatCannotBeReadRefusesTheLoad)
{
    // Renaming the table makes the load's read of the first group fail, so the window reports the
    // function and stays unloaded.
    YearConnection.execute(u"ALTER TABLE exmPhanNhomMon RENAME TO exmPhanNhomMonCu"_s);
    messages().expectMessage(u"Function : NhomThiIsChanged()"_s);
    EXPECT_FALSE(Forms::get<frmPhancongMonthi>()->isLoaded);
}

TEST_F(SubjectAssignmentWindow, UpdateRefusesBadDatesAndAsksAboutClashes)
{
    frmPhancongMonthi* w = load();
    const QStringList before = stored(u"01"_s);
    ASSERT_TRUE(w->SetupEditGrid(2, 2));
    setCell(w, 2, 3, u"31/02/2006"_s);
    messages().expectMessage(BadDate);
    w->cmdCapNhat_Click();
    // After the refusal the cursor is placed on the bad date.
    EXPECT_EQ(w->vsfGridPhanMon->Row(), 2);
    EXPECT_EQ(w->vsfGridPhanMon->Col(), 3);
    EXPECT_EQ(stored(u"01"_s), before);

    setCell(w, 2, 3, QString());
    // A time alone is refused the same way as a bad date.
    setCell(w, 2, 4, u"07:30"_s); // a time without a date
    messages().expectMessage(BadDate);
    w->cmdCapNhat_Click();
    EXPECT_EQ(stored(u"01"_s), before);

    setCell(w, 1, 5, u"90"_s);
    setCell(w, 2, 3, u"15/12/2026"_s);
    setCell(w, 2, 4, u"09:00"_s);
    // Worked clash: TOAN starts at 07:30 and lasts 90 minutes, so it ends at 09:00, and LY starts
    // at 09:00 on the same day. This counts as a clash, and No keeps the edits unsaved.
    messages().expectMessage(Clash, msgbox::ResultNo);
    w->cmdCapNhat_Click();
    EXPECT_EQ(stored(u"01"_s), before);
    EXPECT_TRUE(w->isModified);
    messages().expectMessage(Clash, msgbox::ResultYes);
    w->cmdCapNhat_Click();
    // stored() joins the fields subject, date-time, minutes, mark kind and coefficient; the mark
    // kind is 1 for numeric marks and 2 for letter marks.
    EXPECT_EQ(stored(u"01"_s), (QStringList{u"LY|2026-12-15 09:00:00|0|1|1"_s, u"TOAN|2026-12-15 07:30:00|90|1|1"_s}));
    EXPECT_FALSE(w->isModified);
    EXPECT_FALSE(w->cmdCapNhat->isEnabled());
}

TEST_F(SubjectAssignmentWindow, ChangingTheGroupSavesIntoTheShownGroupOrKeepsIt)
{
    frmPhancongMonthi* w = load();
    ASSERT_TRUE(w->SetupEditGrid(2, 2));
    setCell(w, 2, 3, u"31/02/2006"_s);
    setCell(w, 2, 4, u"07:30"_s);

    // The save on a change of group checks as the Update does: the bad
    // date is refused, nothing is stored, the list and grid stay on group 1.
    messages().expectMessage(ChangedQuestion, msgbox::ResultYes);
    messages().expectMessage(BadDate);
    // Yes leads to a save that refuses the bad date, and the combo is set back to group 1 while
    // the edits are kept.
    w->cboDSNhomThi->setCurrentIndex(1);
    EXPECT_EQ(w->cboDSNhomThi->currentIndex(), 0);
    EXPECT_EQ(w->indexNhomThiShown, 1);
    EXPECT_TRUE(w->isModified);
    EXPECT_EQ(w->vsfGridPhanMon->TextMatrix(2, 3), u"31/02/2006"_s);
    EXPECT_EQ(stored(u"01"_s).size(), 1);

    setCell(w, 2, 3, u"16/12/2026"_s);
    messages().expectMessage(ChangedQuestion, msgbox::ResultYes);
    w->cboDSNhomThi->setCurrentIndex(1);
    // The save lands in group 01, the one shown, not in group 02 that was just chosen.
    EXPECT_EQ(stored(u"01"_s).size(), 2);
    EXPECT_TRUE(stored(u"02"_s).isEmpty());
    EXPECT_EQ(w->indexNhomThiShown, 2);
    EXPECT_FALSE(w->isModified);
    EXPECT_FALSE(ticked(w, 1));

    // No drops the edits; a later change without edits asks nothing.
    ASSERT_TRUE(w->SetupEditGrid(5, 2));
    messages().expectMessage(ChangedQuestion, msgbox::ResultNo);
    // No drops the edits; the move back to group 1 that follows asks nothing because nothing is
    // modified.
    w->cboDSNhomThi->setCurrentIndex(0);
    EXPECT_TRUE(stored(u"02"_s).isEmpty());
    w->cboDSNhomThi->setCurrentIndex(1);
    EXPECT_FALSE(ticked(w, 5));
}

TEST_F(SubjectAssignmentWindow, AFailedSaveKeepsTheEditsAndTheWindow)
{
    frmPhancongMonthi* w = load();
    w->show();
    ASSERT_TRUE(w->SetupEditGrid(2, 2));
    // The trigger makes inserting LY fail inside the save.
    YearConnection.execute(u"CREATE TRIGGER refuseLy BEFORE INSERT ON exmPhanNhomMon WHEN NEW.MaMon = 'LY' "
                           u"BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    ASSERT_TRUE(w->SetupEditGrid(1, 2)); // TOAN unticked: its delete would run first
    messages().expectMessage(ChangedQuestion, msgbox::ResultYes);
    messages().expectMessage(u"Lỗi trong <b>Function : SaveChangedData(indexNhomThi) (Ghi dữ liệu Phân công môn "
                             u"thi)<nb>!<bo Đồ&ng ý><ie>"_s);
    w->close();
    ASSERT_EQ(Forms::find<frmPhancongMonthi>(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isModified);
    EXPECT_TRUE(ticked(w, 2));
    // The save runs in one transaction: the delete of TOAN done before the failing insert is
    // rolled back too.
    EXPECT_EQ(stored(u"01"_s).size(), 1); // the delete of TOAN rolled back

    messages().expectMessage(ChangedQuestion, msgbox::ResultYes);
    messages().expectMessage(u"SaveChangedData(indexNhomThi)"_s);
    w->cboDSNhomThi->setCurrentIndex(1);
    // A failed save on a change of group also puts the combo back on the group shown.
    EXPECT_EQ(w->cboDSNhomThi->currentIndex(), 0);
    EXPECT_TRUE(ticked(w, 2));

    // Closed by the program: dropped without a question.
    Forms::unload(w);
    EXPECT_FALSE(Forms::find<frmPhancongMonthi>());
}

// A date, Tab, a time, Tab, minutes typed into the grid fill the three
// cells: Tab and Shift+Tab end the cell's edit and go on to the next or
// previous cell the rows let be edited, past unticked rows and a
// letter-marked subject's coefficient. Escape in an open editor drops that
// edit only; with none open it closes the window, asking about the edits.
TEST_F(SubjectAssignmentWindow, TabGoesFromCellToCellAndEscapeEndsOnlyTheEdit)
{
    frmPhancongMonthi* w = load();
    grid::FlexGrid* g = w->vsfGridPhanMon;
    w->show();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    ASSERT_TRUE(w->SetupEditGrid(3, 2));
    setCell(w, 3, 6, subjects::LetterMarkText());
    const auto cursor = [g] { return std::pair{g->Row(), g->Col()}; };
    const auto keys = [](const QString& text) {
        for (QChar ch : text)
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        QApplication::processEvents();
    };
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, modifiers);
        QApplication::processEvents();
    };

    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(1, 3)).center());
    ASSERT_TRUE(g->IsEditing());
    // The digits fill the date mask; Tab then ends the edit and opens the time cell.
    keys(u"20122026"_s);
    key(Qt::Key_Tab);
    keys(u"0130"_s);
    key(Qt::Key_Tab);
    keys(u"120"_s);
    EXPECT_EQ(g->TextMatrix(1, 3), u"20/12/2026"_s);
    // Worked case: 01:30 typed into the time cell is stored as 13:30, by the same hour correction
    // as 03:15.
    EXPECT_EQ(g->TextMatrix(1, 4), u"13:30"_s) << "the time's edit ended as Enter ends it";
    EXPECT_EQ(cursor(), std::pair(1, 5));
    ASSERT_TRUE(g->IsEditing());
    key(Qt::Key_Tab);
    EXPECT_FALSE(g->IsEditing());
    EXPECT_EQ(g->TextMatrix(1, 5), u"120"_s);
    EXPECT_EQ(cursor(), std::pair(1, 6));
    EXPECT_EQ(QApplication::focusWidget(), g);

    // On past the coefficient to the next ticked row, and back.
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    // From column 6, Tab goes to column 7 and then to row 3, column 3, passing over the unticked
    // row 2.
    EXPECT_EQ(cursor(), std::pair(3, 3));
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(cursor(), std::pair(1, 7));
    for (int i = 0; i < 5; ++i)
        key(Qt::Key_Tab);
    // Five Tabs from row 1, column 7 go to row 3, columns 3, 4, 5 and 6; the fifth stays on column
    // 6, because the letter-marked row's column 7 is skipped and no later row is ticked.
    EXPECT_EQ(cursor(), std::pair(3, 6)) << "a letter-marked subject's coefficient is passed over";

    // Shift+Tab out of an editor ends its edit too; Escape in one drops
    // only what it holds.
    g->Select(1, 5);
    keys(u"45"_s);
    ASSERT_TRUE(g->IsEditing());
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(g->TextMatrix(1, 5), u"45"_s);
    // Shift+Tab ends the edit, keeping 45, and moves back to the time cell.
    EXPECT_EQ(cursor(), std::pair(1, 4));
    keys(u"0715"_s);
    ASSERT_TRUE(g->IsEditing());
    key(Qt::Key_Escape);
    EXPECT_FALSE(g->IsEditing());
    // Escape drops only the 07:15 being typed; the committed 13:30 stays.
    EXPECT_EQ(g->TextMatrix(1, 4), u"13:30"_s);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(ticked(w, 3));

    // With no editor open, Escape is the window's.
    messages().expectMessage(ChangedQuestion, msgbox::ResultYes);
    // With no editor open, Escape closes the window; Yes stores TOAN and the subject ticked on row
    // 3.
    key(Qt::Key_Escape);
    EXPECT_FALSE(Forms::find<frmPhancongMonthi>());
    const QStringList rows = stored(u"01"_s);
    EXPECT_EQ(rows.size(), 2);
    const QStringList toan = rows.filter(QRegularExpression(u"^TOAN\\|"_s));
    ASSERT_EQ(toan.size(), 1);
    EXPECT_TRUE(toan.at(0).startsWith(u"TOAN|2026-12-20"_s)) << toan.at(0).toStdString();
    EXPECT_TRUE(toan.at(0).contains(u"13:30"_s)) << toan.at(0).toStdString();
    EXPECT_TRUE(toan.at(0).contains(u"|45|"_s)) << toan.at(0).toStdString();
}

// Down and Enter in the mark-kind list choose the letter marks and end that
// cell's edit only: the dialog stays, nothing is saved. With no editor open,
// Enter is "Cập nhật"'s, which stores the row as the operator left it (no
// duration and no coefficient are stored as 0) and writes nothing into the
// grid.
TEST_F(SubjectAssignmentWindow, EnterInTheMarkKindListEndsOnlyItsEdit)
{
    frmPhancongMonthi* w = load();
    grid::FlexGrid* g = w->vsfGridPhanMon;
    w->show();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    const QStringList before = stored(u"01"_s);
    ASSERT_TRUE(w->SetupEditGrid(2, 2));
    // Clearing the flag after the tick shows that the mark-kind edit alone sets it again.
    w->isModified = false;
    const auto key = [](Qt::Key k) {
        QTest::keyClick(QApplication::focusWidget(), k);
        QApplication::processEvents();
    };

    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(2, 6)).center());
    ASSERT_TRUE(g->IsEditing());
    key(Qt::Key_Down);
    // Down chooses the letter marks; Return ends that edit and does not press Update.
    key(Qt::Key_Return);
    EXPECT_EQ(Forms::find<frmPhancongMonthi>(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(g->IsEditing());
    EXPECT_EQ(g->TextMatrix(2, 6), subjects::LetterMarkText());
    EXPECT_EQ(g->TextMatrix(2, 7), QString());
    EXPECT_TRUE(w->isModified);
    EXPECT_TRUE(w->cmdCapNhat->isEnabled());
    EXPECT_EQ(stored(u"01"_s), before) << "nothing saved";
    EXPECT_EQ(QApplication::focusWidget(), g);

    // With no editor open, Return presses Update.
    key(Qt::Key_Return);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModified);
    EXPECT_FALSE(w->cmdCapNhat->isEnabled());
    // LY is stored as left: no date, 0 minutes, kind 2 and coefficient 0. The zeros are not
    // written back into the grid.
    EXPECT_EQ(stored(u"01"_s), (QStringList{u"LY|<null>|0|2|0"_s, u"TOAN|2026-12-15 07:30:00|90|1|1"_s}));
    EXPECT_EQ(g->TextMatrix(2, 5), QString());
    EXPECT_EQ(g->TextMatrix(2, 7), QString());
}

TEST_F(SubjectAssignmentWindow, AGroupThatCannotBeReadLeavesTheGridOnTheShownGroup)
{
    frmPhancongMonthi* w = load();
    // This edit leaves the window modified, so the change of group asks first.
    setCell(w, 1, 5, u"45"_s);
    YearConnection.execute(u"ALTER TABLE exmPhanNhomMon RENAME TO exmPhanNhomMonCu"_s);
    // No drops the save, but reading group 02 then fails; the combo, indexNhomThiShown and the
    // grid stay on group 1 with the edit kept.
    messages().expectMessage(ChangedQuestion, msgbox::ResultNo);
    messages().expectMessage(u"Lỗi trong <b>Function : NhomThiIsChanged() (Hiện dữ liệu khi chuyển nhóm "
                             u"thi)<nb>!<bo Đồ&ng ý><ie>"_s);
    w->cboDSNhomThi->setCurrentIndex(1);
    EXPECT_EQ(w->cboDSNhomThi->currentIndex(), 0);
    EXPECT_EQ(w->indexNhomThiShown, 1);
    EXPECT_TRUE(ticked(w, 1));
    EXPECT_EQ(w->vsfGridPhanMon->TextMatrix(1, 5), u"45"_s);
}

} // namespace
