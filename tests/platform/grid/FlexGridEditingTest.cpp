// Editing in the grid through simulated keys and clicks: when an edit may
// start, the edit events and what they can refuse or rewrite, masks,
// drop-down lists, tick boxes, and keys handed to the windows.
#include "GridTestSupport.h"

#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace grid;

namespace {

class FlexGridEditingTest : public gridtest::GridFixture
{
protected:
    QLineEdit* lineEditor() const { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }
    QComboBox* comboEditor() const
    {
        QWidget* focus = QApplication::focusWidget();
        if (auto* combo = qobject_cast<QComboBox*>(focus))
            return combo;
        return focus ? qobject_cast<QComboBox*>(focus->parentWidget()) : nullptr;
    }

    void enter()
    {
        key(Qt::Key_Return);
        QApplication::processEvents();   // the editor commits on its own turn
    }
};

TEST_F(FlexGridEditingTest, TypingStartsAnEditOnlyWhenTheGridIsEditable)
{
    fill(3, 3);
    QSignalSpy after(grid.get(), &FlexGrid::AfterEdit);
    typeText(u"x"_s);
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(grid->TextMatrix(1, 0), u"1,0"_s);

    grid->setEditable(EditKbd);
    typeText(u"abc"_s);
    ASSERT_TRUE(grid->IsEditing());
    EXPECT_EQ(grid->EditText(), u"abc"_s) << "the first key replaces the text";
    enter();
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(grid->TextMatrix(1, 0), u"abc"_s);
    ASSERT_EQ(after.count(), 1);
    EXPECT_EQ(after[0], (QList<QVariant>{1, 0}));

    // F2 opens the editor on the text as it is; the mouse needs EditKbdMouse.
    key(Qt::Key_F2);
    EXPECT_EQ(grid->EditText(), u"abc"_s);
    key(Qt::Key_Escape);
    doubleClick(2, 1);
    EXPECT_FALSE(grid->IsEditing());
    grid->setEditable(EditKbdMouse);
    doubleClick(2, 1);
    EXPECT_TRUE(grid->IsEditing());
    EXPECT_EQ(grid->EditText(), u"2,1"_s);
}

TEST_F(FlexGridEditingTest, EscapeDropsTheEditWithoutAfterEdit)
{
    fill(3, 3);
    grid->setEditable(EditKbd);
    QSignalSpy after(grid.get(), &FlexGrid::AfterEdit);
    QSignalSpy changed(grid.get(), &FlexGrid::CellChanged);
    typeText(u"zz"_s);
    key(Qt::Key_Escape);
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(grid->TextMatrix(1, 0), u"1,0"_s);
    EXPECT_EQ(after.count(), 0);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(FlexGridEditingTest, BeforeEditRefusesAndStartEditSetsTheEditorLimit)
{
    fill(3, 3);
    grid->setEditable(EditKbd);
    QList<QPair<int, int>> asked;
    QObject::connect(grid.get(), &FlexGrid::BeforeEdit, [&](int row, int col, bool& cancel) {
        asked.append({row, col});
        cancel = col == 0;
    });
    QObject::connect(grid.get(), &FlexGrid::StartEdit, [&](int, int col, bool&) { grid->setEditMaxLength(col == 1 ? 4 : 0); });

    typeText(u"q"_s);
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(asked, (QList<QPair<int, int>>{{1, 0}}));

    grid->setCol(1);
    typeText(u"123456"_s);
    enter();
    EXPECT_EQ(grid->TextMatrix(1, 1), u"1234"_s);

    grid->setCol(2);
    typeText(u"123456"_s);
    enter();
    EXPECT_EQ(grid->TextMatrix(1, 2), u"123456"_s);
}

TEST_F(FlexGridEditingTest, ValidateEditKeepsTheEditorOpenOrRewritesItsText)
{
    fill(4, 2);
    grid->setEditable(EditKbd);
    int validations = 0;
    QObject::connect(grid.get(), &FlexGrid::ValidateEdit, [&](int, int, bool& cancel) {
        ++validations;
        const QStringList parts = grid->EditText().trimmed().split(u'/');
        const QDate date = parts.size() == 3 ? QDate(parts[2].toInt(), parts[1].toInt(), parts[0].toInt()) : QDate();
        if (!date.isValid()) {
            cancel = true;
            return;
        }
        grid->setEditText(date.toString(u"dd/MM/yyyy"_s));
    });
    QSignalSpy after(grid.get(), &FlexGrid::AfterEdit);

    typeText(u"5/6/2000"_s);
    enter();
    EXPECT_EQ(grid->TextMatrix(1, 0), u"05/06/2000"_s);
    EXPECT_EQ(after.count(), 1);

    grid->setRow(2);
    typeText(u"31/02/2000"_s);
    enter();
    EXPECT_TRUE(grid->IsEditing()) << "a refused text stays in its editor";
    EXPECT_EQ(validations, 2);
    EXPECT_EQ(after.count(), 1);

    // The cursor cannot leave while the refused text stands; every attempt
    // asks the window once (a click both takes the focus from the editor and
    // moves the cursor).
    grid->setRow(3);
    EXPECT_EQ(validations, 3);
    key(Qt::Key_Down);
    EXPECT_EQ(validations, 4);
    click(3, 1);
    EXPECT_EQ(validations, 5);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Col(), 0);
    EXPECT_TRUE(grid->IsEditing());

    grid->setEditText(u"28/02/2000"_s);
    grid->setRow(3);
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->TextMatrix(2, 0), u"28/02/2000"_s);
    EXPECT_EQ(after.count(), 2);
}

TEST_F(FlexGridEditingTest, AMessageShownFromValidateEditLeavesTheEditorOpen)
{
    // The window tells the user what is wrong in a modal box; the box takes
    // the focus from the editor, which must not end the edit a second time.
    fill(3, 2);
    grid->setEditable(EditKbd);
    int validations = 0;
    QObject::connect(grid.get(), &FlexGrid::ValidateEdit, [&](int, int, bool& cancel) {
        ++validations;
        cancel = grid->EditText() != u"ok"_s;
        if (cancel) {
            QDialog box(grid.get());
            QTimer::singleShot(0, &box, &QDialog::reject);
            box.exec();
        }
    });
    typeText(u"bad"_s);
    enter();
    grid->activateWindow();                       // as the window manager does when the box closes
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(validations, 1);
    ASSERT_TRUE(grid->IsEditing());
    EXPECT_EQ(grid->EditText(), u"bad"_s);
    ASSERT_NE(lineEditor(), nullptr) << "the focus is back in the editor";
    grid->setEditText(u"ok"_s);
    enter();
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(grid->TextMatrix(1, 0), u"ok"_s);
}

TEST_F(FlexGridEditingTest, AnEditEndsBeforeTheCursorLeavesItsCell)
{
    fill(4, 3);
    grid->setEditable(EditKbdMouse);
    QStringList events;
    QObject::connect(grid.get(), &FlexGrid::AfterEdit, [&](int row, int col) {
        events << u"after %1,%2 at %3,%4 = %5"_s.arg(row).arg(col).arg(grid->Row()).arg(grid->Col()).arg(grid->TextMatrix(row, col));
    });
    QObject::connect(grid.get(), &FlexGrid::LeaveCell, [&] { events << u"leave %1,%2"_s.arg(grid->Row()).arg(grid->Col()); });
    QObject::connect(grid.get(), &FlexGrid::EnterCell, [&] { events << u"enter %1,%2"_s.arg(grid->Row()).arg(grid->Col()); });

    typeText(u"new"_s);
    click(3, 2);
    EXPECT_EQ(events, (QStringList{u"after 1,0 at 1,0 = new"_s, u"leave 1,0"_s, u"enter 3,2"_s}));

    events.clear();
    typeText(u"more"_s);
    grid->setCol(1);
    EXPECT_EQ(events, (QStringList{u"after 3,2 at 3,2 = more"_s, u"leave 3,2"_s, u"enter 3,1"_s}));
}

TEST_F(FlexGridEditingTest, EditCellOpensTheEditorFromCodeWhatEverTheEditableMode)
{
    fill(3, 3);
    int asked = 0;
    QObject::connect(grid.get(), &FlexGrid::BeforeEdit, [&](int, int, bool&) { ++asked; });
    grid->setRow(2);
    grid->setCol(1);
    EXPECT_TRUE(grid->EditCell());
    EXPECT_EQ(asked, 1);
    ASSERT_NE(lineEditor(), nullptr);
    EXPECT_EQ(grid->EditText(), u"2,1"_s);
    EXPECT_EQ(grid->EditSelLength(), 3) << "the whole text is selected";
    grid->setEditSelStart(grid->EditText().size());
    EXPECT_EQ(grid->EditSelLength(), 0);
    typeText(u"!"_s);
    EXPECT_TRUE(grid->FinishEditing());
    EXPECT_EQ(grid->TextMatrix(2, 1), u"2,1!"_s);

    QObject::connect(grid.get(), &FlexGrid::BeforeEdit, [](int, int, bool& cancel) { cancel = true; });
    EXPECT_FALSE(grid->EditCell());
    EXPECT_FALSE(grid->IsEditing());

    grid->setRow(0);                              // a header cell is never edited
    EXPECT_FALSE(grid->EditCell());
}

TEST_F(FlexGridEditingTest, KeyEventsReachTheWindowWhichMaySwallowOrChangeThem)
{
    fill(4, 3);
    grid->setEditable(EditKbd);
    QList<int> downs, presses, ups;
    QObject::connect(grid.get(), &FlexGrid::KeyDown, [&](int& code, Qt::KeyboardModifiers) {
        downs << code;
        if (code == 46)
            code = 0;                             // Delete is the window's
    });
    QObject::connect(grid.get(), &FlexGrid::KeyPress, [&](int& ascii) {
        presses << ascii;
        if (ascii == ' ')
            ascii = 0;
        else if (ascii == 'a')
            ascii = 'B';
    });
    QObject::connect(grid.get(), &FlexGrid::KeyUp, [&](int& code, Qt::KeyboardModifiers) { ups << code; });

    key(Qt::Key_Delete);
    key(Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 2);
    key(Qt::Key_Space);
    EXPECT_FALSE(grid->IsEditing()) << "a swallowed key starts nothing";
    key(Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(downs, (QList<int>{46, 40, 32, 101}));
    EXPECT_EQ(presses, (QList<int>{' ', '5'}));
    EXPECT_EQ(ups.mid(0, 2), (QList<int>{46, 40}));
    key(Qt::Key_Escape);

    typeText(u"a"_s);
    EXPECT_EQ(grid->EditText(), u"B"_s) << "the window's replacement key is typed";

    // Keys typed into the editor are the editor's (KeyPressEdit), even those
    // it passes on, such as an arrow that ends the edit and moves on.
    downs.clear();
    presses.clear();
    typeText(u"c"_s);
    key(Qt::Key_Down);
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->TextMatrix(2, 0), u"Bc"_s);
    EXPECT_TRUE(downs.isEmpty());
    EXPECT_TRUE(presses.isEmpty());
}

TEST_F(FlexGridEditingTest, KeysTypedIntoTheEditorCanBeFilteredByTheWindow)
{
    fill(3, 3);
    grid->setEditable(EditKbd);
    QList<QPair<int, int>> cells;
    QObject::connect(grid.get(), &FlexGrid::KeyPressEdit, [&](int row, int col, int& ascii) {
        cells.append({row, col});
        const bool allowed = (ascii >= '0' && ascii <= '9') || ascii == '/' || ascii == 8;
        if (!allowed)
            ascii = 0;
    });
    typeText(u"1a/b2"_s);
    EXPECT_EQ(grid->EditText(), u"1/2"_s) << "even the key that opened the editor is filtered";
    EXPECT_EQ(cells.size(), 5);
    EXPECT_EQ(cells.front(), qMakePair(1, 0));
    key(Qt::Key_Backspace);
    EXPECT_EQ(grid->EditText(), u"1/"_s);
}

TEST_F(FlexGridEditingTest, MaskedColumnsHandTheirCellsTheMaskedText)
{
    fill(3, 4);
    grid->setEditable(EditKbd);
    grid->setColEditMask(1, u"##/##/####"_s);
    grid->setColEditMask(2, u"##:##"_s);
    grid->setColFormat(2, u"hh:mm"_s);
    grid->setColEditMask(3, u"999"_s);
    grid->setTextMatrix(1, 1, QString());
    grid->setTextMatrix(1, 3, QString());

    grid->setCol(1);
    ASSERT_TRUE(grid->EditCell());
    EXPECT_EQ(grid->EditText(), u"  /  /    "_s);
    enter();
    EXPECT_EQ(grid->TextMatrix(1, 1), u"  /  /    "_s) << "the empty form of the mask, for the window to read";

    typeText(u"07a052024"_s);
    enter();
    EXPECT_EQ(grid->TextMatrix(1, 1), u"07/05/2024"_s);

    grid->setCol(2);
    typeText(u"1330"_s);
    enter();
    EXPECT_EQ(grid->TextMatrix(1, 2), u"13:30"_s);
    grid->setTextMatrix(2, 2, u"9:05"_s);
    EXPECT_EQ(grid->TextDisplay(2, 2), u"09:05"_s);

    grid->setCol(3);
    typeText(u"45"_s);
    enter();
    EXPECT_EQ(grid->TextMatrix(1, 3), u"45"_s);
}

TEST_F(FlexGridEditingTest, DropDownListsComeFromTheColumnOrTheCurrentCell)
{
    fill(3, 4);
    grid->setEditable(EditKbdMouse);
    const QString kinds = u"Điểm kiểu số|Điểm xếp loại"_s;
    grid->setColComboList(2, kinds);
    grid->setTextMatrix(1, 2, u"Điểm kiểu số"_s);
    QList<int> chosen;
    QObject::connect(grid.get(), &FlexGrid::AfterEdit, [&](int, int) { chosen << grid->ComboIndex(); });

    grid->setCol(2);
    ASSERT_TRUE(grid->EditCell());
    QComboBox* combo = comboEditor();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_FALSE(combo->isEditable());
    key(Qt::Key_Down);                            // the arrow walks the list
    EXPECT_EQ(grid->ComboIndex(), 1);
    enter();
    EXPECT_EQ(grid->TextMatrix(1, 2), u"Điểm xếp loại"_s);
    EXPECT_EQ(chosen, QList<int>{1});

    // Picking from the open list ends the edit at once.
    grid->setRow(2);
    ASSERT_TRUE(grid->EditCell());
    combo = comboEditor();
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    QApplication::processEvents();
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(grid->TextMatrix(2, 2), u"Điểm xếp loại"_s);

    // A window offers a list in one cell only, whenever the cursor arrives.
    QObject::connect(grid.get(), &FlexGrid::RowColChange, [&] {
        grid->setComboList(grid->Row() == 1 && grid->Col() >= 1 ? u" |Họ và tên|Ngày sinh|Giới tính"_s : QString());
    });
    grid->setRow(1);
    grid->setCol(1);
    EXPECT_EQ(grid->ComboCount(), 4);
    ASSERT_TRUE(grid->EditCell());
    ASSERT_NE(comboEditor(), nullptr);
    EXPECT_EQ(comboEditor()->count(), 4);
    grid->FinishEditing(true);
    grid->setRow(2);
    ASSERT_TRUE(grid->EditCell());
    EXPECT_EQ(comboEditor(), nullptr) << "no list elsewhere in column 1";
    grid->FinishEditing(true);
    grid->setCol(2);
    EXPECT_EQ(grid->ComboCount(), 2) << "the column's own list where the window offers none";

    // Entries may carry data; a list starting with '|' also takes typing.
    grid->setColComboList(3, u"|#1;Nam|#0;Nữ"_s);
    grid->setCol(3);
    EXPECT_EQ(grid->ComboItem(1), u"Nữ"_s);
    EXPECT_EQ(grid->ComboData(1), u"0"_s);
    ASSERT_TRUE(grid->EditCell());
    ASSERT_TRUE(comboEditor()->isEditable());
    grid->setEditText(u"Khác"_s);
    grid->FinishEditing();
    EXPECT_EQ(grid->TextMatrix(2, 3), u"Khác"_s);
    EXPECT_EQ(chosen.back(), -1);
}

// In a dialog: an arrow key on a drop-down cell's closed list steps to the
// next entry and ends the edit, as it always did (a second Down moves on to
// the next row); the Enter that follows such a step, and Enter in an open
// editor (open list, line), end that edit only. Otherwise, with no editor
// open, Enter is the dialog's and presses its default button.
TEST_F(FlexGridEditingTest, EnterInAnOpenEditorEndsOnlyItsEditInADialog)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* g = new FlexGrid(&dialog);
    auto* ok = new QPushButton(u"OK"_s, &dialog);
    layout->addWidget(g);
    layout->addWidget(ok);
    ok->setDefault(true);
    int pressed = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++pressed; });
    g->setCols(3);
    g->setRows(4);
    g->setColComboList(1, u"Điểm kiểu số|Điểm xếp loại"_s);
    for (int r = 1; r < 4; ++r)
        g->setTextMatrix(r, 1, u"Điểm kiểu số"_s);
    g->setEditable(EditKbdMouse);
    QSignalSpy after(g, &FlexGrid::AfterEdit);
    dialog.resize(480, 320);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    // The closed list.
    g->setFocus();
    g->Select(1, 1);
    ASSERT_TRUE(g->EditCell());
    key(Qt::Key_Down);
    EXPECT_FALSE(g->IsEditing()) << "a step on the closed list ends the edit";
    EXPECT_EQ(g->TextMatrix(1, 1), u"Điểm xếp loại"_s);
    EXPECT_EQ(after.count(), 1);
    enter();
    EXPECT_EQ(pressed, 0) << "the Enter after a step is the step's own";
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), g);
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(after.count(), 1);

    // A second Down after a step moves on to the next row, as before.
    ASSERT_TRUE(g->EditCell());
    key(Qt::Key_Up);
    EXPECT_FALSE(g->IsEditing());
    EXPECT_EQ(g->TextMatrix(1, 1), u"Điểm kiểu số"_s);
    key(Qt::Key_Down);
    EXPECT_EQ(g->Row(), 2);
    EXPECT_EQ(g->TextMatrix(1, 1), u"Điểm kiểu số"_s);
    EXPECT_EQ(after.count(), 2);
    enter();
    EXPECT_EQ(pressed, 1) << "an Enter after moving on is the dialog's";
    pressed = 0;

    // The open list: Down and Enter pick there.
    g->Select(2, 1);
    ASSERT_TRUE(g->EditCell());
    QComboBox* combo = comboEditor();
    ASSERT_NE(combo, nullptr);
    key(Qt::Key_F4);
    ASSERT_TRUE(combo->view()->isVisible());
    key(Qt::Key_Down);
    enter();
    EXPECT_FALSE(g->IsEditing());
    EXPECT_EQ(g->TextMatrix(2, 1), u"Điểm xếp loại"_s);
    EXPECT_EQ(after.count(), 3);
    EXPECT_EQ(pressed, 0);

    // A line editor.
    g->setFocus();
    g->Select(3, 2);
    typeText(u"90"_s);
    ASSERT_TRUE(g->IsEditing());
    enter();
    EXPECT_FALSE(g->IsEditing());
    EXPECT_EQ(g->TextMatrix(3, 2), u"90"_s);
    EXPECT_EQ(after.count(), 4);
    EXPECT_EQ(pressed, 0);

    // No editor open: the dialog's.
    enter();
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(after.count(), 4);
}

TEST_F(FlexGridEditingTest, TickBoxesToggleByClickAndSpaceAsEditsOfTheirCells)
{
    fill(4, 4);
    grid->setColCheckBox(3, true);
    grid->setTextMatrix(1, 2, u"Nữ"_s);
    grid->setCellChecked(1, 2, Unchecked);       // a tick box beside a text
    EXPECT_EQ(grid->CellChecked(1, 3), int(Unchecked));
    EXPECT_EQ(grid->CellChecked(0, 3), int(NoCheckbox)) << "the header has no tick box";
    EXPECT_EQ(grid->CellChecked(1, 1), int(NoCheckbox));

    QStringList events;
    bool refuse = false;
    QObject::connect(grid.get(), &FlexGrid::BeforeEdit, [&](int r, int c, bool& cancel) {
        events << u"before %1,%2"_s.arg(r).arg(c);
        cancel = refuse;
    });
    QObject::connect(grid.get(), &FlexGrid::AfterEdit, [&](int r, int c) {
        events << u"after %1,%2 = %3"_s.arg(r).arg(c).arg(grid->CellChecked(r, c));
    });

    click(1, 3);
    EXPECT_EQ(grid->CellChecked(1, 3), int(Unchecked)) << "not editable: no toggle";

    grid->setEditable(EditKbdMouse);
    click(2, 3);
    EXPECT_EQ(events, (QStringList{u"before 2,3"_s, u"after 2,3 = 1"_s}));
    key(Qt::Key_Space);
    EXPECT_EQ(grid->CellChecked(2, 3), int(Unchecked));
    click(1, 2);
    EXPECT_EQ(grid->CellChecked(1, 2), int(Checked));
    EXPECT_EQ(grid->TextMatrix(1, 2), u"Nữ"_s) << "the text is the window's to follow";
    EXPECT_FALSE(grid->EditCell()) << "a tick box has no editor";
    EXPECT_FALSE(grid->IsEditing());

    refuse = true;
    click(3, 3);
    EXPECT_EQ(grid->CellChecked(3, 3), int(Unchecked));
    refuse = false;

    grid->setEditable(EditKbd);
    click(3, 3);
    EXPECT_EQ(grid->CellChecked(3, 3), int(Unchecked)) << "keyboard only: clicks do not tick";
    key(Qt::Key_Space);
    EXPECT_EQ(grid->CellChecked(3, 3), int(Checked));

    // Code sets any state, the window's own marks included.
    grid->setCellChecked(2, 1, Checked);
    grid->setCellChecked(2, 1, NoCheckbox);
    EXPECT_EQ(grid->CellChecked(2, 1), int(NoCheckbox));
}

TEST_F(FlexGridEditingTest, AMergedFixedTickBoxSwitchesAllItsRows)
{
    // A fixed first column whose cells merge into one switch over every row.
    grid->setCols(3);
    grid->setRows(4);
    grid->setFixedRows(0);
    grid->setFixedCols(1);
    grid->setMergeCells(MergeFixedOnly);
    grid->setMergeCol(0, true);
    for (int r = 0; r < 4; ++r) {
        grid->setTextMatrix(r, 0, u"Điểm Môn thi :"_s);
        grid->setCellChecked(r, 0, Unchecked);
    }
    grid->setEditable(EditKbdMouse);
    EXPECT_EQ(grid->MergedRange(2, 0), (CellRange{0, 0, 3, 0}));
    QSignalSpy after(grid.get(), &FlexGrid::AfterEdit);

    QHeaderView* left = grid->verticalHeader();
    QTest::mouseClick(left->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, left->sectionViewportPosition(2) + 3));
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(grid->CellChecked(r, 0), int(Checked)) << "row " << r;
    ASSERT_EQ(after.count(), 1);
    EXPECT_EQ(after[0][1].toInt(), 0);
}

// The subject-timetable window's way with its grid: the grid's own editing
// stays off until a key arrives for an editable column, a click or the space
// bar on the tick column goes through the window, and the window checks every
// edit before and after it.
TEST_F(FlexGridEditingTest, TimetableWindowFlow)
{
    grid->setCols(8);
    grid->setRows(4);
    grid->setColCheckBox(2, true);
    grid->setColEditMask(3, u"##/##/####"_s);
    grid->setColEditMask(4, u"##:##"_s);
    grid->setColComboList(6, u"Điểm kiểu số|Điểm xếp loại"_s);
    grid->setColEditMask(7, u"9"_s);
    grid->setRowHeight(0, grid->RowHeight(0) * 2);
    grid->setTextMatrix(0, 3, u"Ngày thi\r\n(dd/MM/yyyy)"_s);

    const auto tick = [&](int row) {
        grid->setCellChecked(row, 2, Checked);
        grid->setTextMatrix(row, 6, u"Điểm kiểu số"_s);
        grid->setTextMatrix(row, 7, u"1"_s);
    };
    QObject::connect(grid.get(), &FlexGrid::KeyPress, [&](int& ascii) {
        if (grid->Col() == 2 && ascii == ' ') {
            ascii = 0;
            tick(grid->Row());
            return;
        }
        grid->setEditable(grid->Col() >= 3 ? EditKbdMouse : EditNone);
    });
    QObject::connect(grid.get(), &FlexGrid::Click, [&] {
        if (grid->MouseCol() == 2)
            tick(grid->MouseRow());
        else if (grid->MouseCol() >= 3 && grid->CellChecked(grid->MouseRow(), 2) == Checked)
            grid->EditCell();
    });
    QObject::connect(grid.get(), &FlexGrid::BeforeEdit, [&](int row, int col, bool& cancel) {
        cancel = grid->CellChecked(row, 2) != Checked || col < 2
            || (col == 7 && grid->TextMatrix(row, 6) == u"Điểm xếp loại"_s);
    });
    QObject::connect(grid.get(), &FlexGrid::AfterEdit, [&](int row, int col) {
        if (col == 3 && grid->TextMatrix(row, 3) == u"  /  /    "_s)
            grid->setTextMatrix(row, 3, QString());
        if (col == 6 && grid->TextMatrix(row, 6) == u"Điểm xếp loại"_s)
            grid->setTextMatrix(row, 7, QString());
    });

    click(1, 3);
    EXPECT_FALSE(grid->IsEditing()) << "an unticked row opens no editor";
    click(1, 2);
    EXPECT_EQ(grid->CellChecked(1, 2), int(Checked));
    grid->setRow(2);
    grid->setCol(2);
    key(Qt::Key_Space);
    EXPECT_EQ(grid->CellChecked(2, 2), int(Checked));

    click(1, 3);
    ASSERT_TRUE(grid->IsEditing());
    enter();
    EXPECT_EQ(grid->TextMatrix(1, 3), QString()) << "the empty mask becomes an empty cell";

    grid->setCol(4);
    typeText(u"0730"_s);
    enter();
    EXPECT_EQ(grid->TextMatrix(1, 4), u"07:30"_s);

    grid->setCol(6);
    ASSERT_TRUE(grid->EditCell());
    key(Qt::Key_Down);
    enter();
    EXPECT_EQ(grid->TextMatrix(1, 7), QString());
    grid->setCol(7);
    typeText(u"3"_s);
    EXPECT_FALSE(grid->IsEditing()) << "a letter-marked subject has no coefficient";
    grid->setCol(1);
    typeText(u"x"_s);
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(grid->Editable(), int(EditNone));
    EXPECT_FALSE(grid->grab().isNull());
}

// The mark-entry window's way: the grid never edits by itself; the window
// reads every key, writes the cell under the cursor and moves on, and keeps
// each mark when the cursor leaves its cell.
TEST_F(FlexGridEditingTest, MarkEntryWindowFlow)
{
    grid->setCols(4);
    grid->setRows(5);
    grid->setColKey(2, u"TO"_s);
    grid->setColKey(3, u"mhs"_s);
    grid->setColHidden(3, true);
    for (int r = 1; r < 5; ++r)
        grid->setTextMatrix(r, 3, u"P%1"_s.arg(r));
    grid->setRowBackColor(3, QColor(192, 255, 192));   // absent candidate

    QStringList committed;
    QObject::connect(grid.get(), &FlexGrid::LeaveCell, [&] {
        if (grid->Col() == 2 && !grid->Text().isEmpty())
            committed << grid->TextMatrix(grid->Row(), 3) + u'=' + grid->Text();
    });
    QObject::connect(grid.get(), &FlexGrid::KeyPress, [&](int& ascii) {
        if (grid->Col() != 2 || ascii < '0' || ascii > '9')
            return;
        grid->setText(QString(QChar(ascii)));
        ascii = 0;
        int next = grid->Row() + 1;
        if (next == 3)
            ++next;                               // skip the absent row
        if (next < grid->Rows())
            grid->setRow(next);
    });

    grid->setCol(2);
    typeText(u"78"_s);
    EXPECT_EQ(grid->Row(), 4);
    typeText(u"9"_s);
    EXPECT_EQ(column(2), (QStringList{u"7"_s, u"8"_s, QString(), u"9"_s}));
    grid->setCol(3);                              // saving moves off the mark cell
    EXPECT_EQ(committed, (QStringList{u"P1=7"_s, u"P2=8"_s, u"P4=9"_s}));
    EXPECT_FALSE(grid->IsEditing());
}

} // namespace

namespace {

// With TabCells, Tab and Shift+Tab walk the rows cell by cell, past hidden
// columns and cells whose BeforeEdit the window cancels, and stop at the
// ends; an edit open when Tab is pressed ends first. Without it, Tab leaves
// the cursor where it is.
TEST_F(FlexGridEditingTest, TabMovesToTheNextCellTheWindowLetsBeEdited)
{
    fill(4, 4, 1, 1);
    grid->setEditable(EditKbd);
    grid->setColHidden(2, true);
    grid->Select(1, 1);
    key(Qt::Key_Tab);
    EXPECT_EQ(grid->Col(), 1) << "Tab leaves the cursor without TabCells";

    grid->setTabBehavior(TabCells);
    grid->setFocus();
    QObject::connect(grid.get(), &FlexGrid::BeforeEdit, grid.get(), [](int row, int col, bool& cancel) {
        cancel = row == 2 && col == 1;
    });
    const auto at = [this] { return std::pair{grid->Row(), grid->Col()}; };
    key(Qt::Key_Tab);
    EXPECT_EQ(at(), std::pair(1, 3));
    key(Qt::Key_Tab);
    EXPECT_EQ(at(), std::pair(2, 3)) << "past the cancelled cell";
    key(Qt::Key_Tab);
    EXPECT_EQ(at(), std::pair(3, 1));
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(at(), std::pair(2, 3));

    // Out of an open editor: the text is kept and the cursor moves on.
    typeText(u"x"_s);
    ASSERT_TRUE(grid->IsEditing());
    key(Qt::Key_Tab);
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(grid->TextMatrix(2, 3), u"x"_s);
    EXPECT_EQ(at(), std::pair(3, 1));
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    EXPECT_EQ(at(), std::pair(3, 3)) << "the last cell";
    EXPECT_EQ(QApplication::focusWidget(), grid.get());

    // A refused edit keeps the editor and the cursor.
    QObject::connect(grid.get(), &FlexGrid::ValidateEdit, grid.get(), [](int, int, bool& cancel) { cancel = true; });
    grid->Select(1, 1);
    typeText(u"y"_s);
    key(Qt::Key_Tab);
    EXPECT_TRUE(grid->IsEditing());
    EXPECT_EQ(at(), std::pair(1, 1));
}

} // namespace

namespace {

// Tab moves the highlight with the cursor, as an arrow key does: in the
// list-box mode the chosen rows give way to the row Tab went to, in the
// free mode the cell is the selection. The cells Tab stops at are those the
// window lets be edited even while the grid's own editing is off, as in a
// window that switches it on per key.
TEST_F(FlexGridEditingTest, TabMovesTheHighlightAndAsksTheWindowWhateverTheEditableMode)
{
    fill(4, 3);
    grid->setTabBehavior(TabCells);
    grid->setFocus();
    QObject::connect(grid.get(), &FlexGrid::BeforeEdit, grid.get(),
                     [](int, int col, bool& cancel) { cancel = col == 0; });
    const auto at = [this] { return std::pair{grid->Row(), grid->Col()}; };

    grid->setSelectionMode(SelectListBox);
    grid->setEditable(EditKbdMouse);
    click(1, 2);
    click(3, 1, Qt::ControlModifier);
    ASSERT_EQ(grid->SelectedRowList(), (QList<int>{1, 3}));
    key(Qt::Key_Tab);
    EXPECT_EQ(at(), std::pair(3, 2));
    EXPECT_EQ(grid->SelectedRowList(), QList<int>{3});
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(at(), std::pair(2, 2)) << "past the column the window refuses";
    EXPECT_EQ(grid->SelectedRowList(), QList<int>{2});
    // Out of an open editor too.
    typeText(u"x"_s);
    ASSERT_TRUE(grid->IsEditing());
    key(Qt::Key_Tab);
    EXPECT_EQ(at(), std::pair(3, 1));
    EXPECT_EQ(grid->SelectedRowList(), QList<int>{3});
    // Code moving the cursor still leaves the list-box selection alone.
    grid->setRow(1);
    EXPECT_EQ(grid->SelectedRowList(), QList<int>{3});

    grid->setSelectionMode(SelectFree);
    grid->setEditable(EditNone);
    grid->Select(1, 1);
    key(Qt::Key_Tab);
    EXPECT_EQ(at(), std::pair(1, 2));
    key(Qt::Key_Tab);
    EXPECT_EQ(at(), std::pair(2, 1)) << "the refused column is passed over with editing off";
    EXPECT_TRUE(grid->selectionModel()->isSelected(grid->model()->index(2, 1)));
    EXPECT_EQ(grid->selectionModel()->selectedIndexes().size(), 1);
}

} // namespace
