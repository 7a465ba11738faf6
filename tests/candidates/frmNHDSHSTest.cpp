#include "NHDSHSFixture.h"

#include "candidates/CandidateWindows.h"
#include "candidates/frmNHDSHS.h"
#include "common/LegacyRuntime.h"
#include "common/MainWindowCommands.h"
#include "common/Progress.h"
#include "data/SchoolSettings.h"
#include "platform/grid/FlexGrid.h"
#include "platform/msgbox/MessageBoxHost.h"
#include "platform/text/VietTextHelper.h"

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString SaveQuestion = u"Dữ liệu đã thay đổi. Bạn có muốn ghi lại không?"_s;
constexpr int Yes = 6;
constexpr int No = 7;

// Answers the real message box that is up when it fires, with Enter, as a
// user would, and keeps its text.
void answerTheBoxWithEnter(QString* text)
{
    QTimer::singleShot(100, [text] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            return;
        if (auto* label = box->findChild<QLabel*>(u"lblMessage"_s))
            *text = label->text();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_Return);
    });
}

// Stands in for the spreadsheet import window.
class FakeImport : public QWidget
{
};

class frmNHDSHSTest : public testsupport::NHDSHSFixture
{
protected:
    void SetUp() override
    {
        NHDSHSFixture::SetUp();
        addGroup(u"A'1"_s, u"Nhóm A"_s);
        addGroup(u"B"_s, u"Nhóm B"_s);
        addCandidates(u"A'1"_s, u"A"_s, u"An"_s, 3);
        addCandidates(u"B"_s, u"B"_s, u"Bình"_s, 2);
    }

    void TearDown() override
    {
        mainwin::MainWindowCommands::clear();
        NHDSHSFixture::TearDown();
    }

    // The "stt" and name cells of every grid row under the header.
    static QStringList rows(const frmNHDSHS* w)
    {
        QStringList list;
        for (int r = 1; r < w->vsfDSHS->Rows(); ++r)
            list << (w->vsfDSHS->RowHidden(r) ? u"(hidden) "_s : QString())
                    + w->vsfDSHS->TextMatrix(r, frmNHDSHS::ColStt) + u' '
                    + w->vsfDSHS->TextMatrix(r, frmNHDSHS::ColHoten);
        return list;
    }

    static void choose(frmNHDSHS* w, int index)
    {
        w->cboNhom->setCurrentIndex(index);
        w->cboNhom_Click();
    }

    static void select(frmNHDSHS* w, std::initializer_list<int> rowsToSelect)
    {
        w->vsfDSHS->clearSelection();
        for (int r : rowsToSelect)
            w->vsfDSHS->setIsSelected(r, true);
    }

    // The window shown and active, the focus in its grid, so that keys and
    // clicks go where the user's would.
    static frmNHDSHS* shownWindow()
    {
        frmNHDSHS* w = Forms::get<frmNHDSHS>();
        w->resize(900, 500);
        w->show();
        QApplication::setActiveWindow(w);
        w->vsfDSHS->setFocus();
        QApplication::processEvents();
        return w;
    }

    static void at(frmNHDSHS* w, int row, int col)
    {
        w->vsfDSHS->setRow(row);
        w->vsfDSHS->setCol(col);
    }

    // Keys to the focused widget: the grid, or its open editor.
    static void keys(const QString& text)
    {
        for (QChar ch : text)
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        QApplication::processEvents();
    }

    static void key(Qt::Key k)
    {
        QTest::keyClick(QApplication::focusWidget(), k);
        QApplication::processEvents();
    }

    static int newEntryRow(const frmNHDSHS* w) { return w->vsfDSHS->Rows() - 1; }

    static bool marked(const frmNHDSHS* w, int row)
    {
        return w->vsfDSHS->CellChecked(row, frmNHDSHS::ColUpdate) == grid::Checked;
    }

    // A row's name typed by the user, through the grid's editor.
    static void type(frmNHDSHS* w, int row, const QString& name)
    {
        w->vsfDSHS->setRow(row);
        w->vsfDSHS->setCol(frmNHDSHS::ColHoten);
        ASSERT_TRUE(w->vsfDSHS->EditCell());
        w->vsfDSHS->setEditText(name);
        ASSERT_TRUE(w->vsfDSHS->FinishEditing());
    }
};

TEST_F(frmNHDSHSTest, LoadsTheFirstGroupWithItsNewEntryRow)
{
    frmNHDSHS* w = Forms::get<frmNHDSHS>();
    ASSERT_TRUE(w->blLoaded);
    EXPECT_EQ(w->cboNhom->count(), 2);
    EXPECT_EQ(w->currentGroupCode(), u"A'1"_s);
    EXPECT_EQ(rows(w), (QStringList{u"1 An 1"_s, u"2 An 2"_s, u"3 An 3"_s, u"--> "_s}));
    EXPECT_EQ(w->vsfDSHS->TextMatrix(2, frmNHDSHS::ColNgaysinh), u"02/01/2010"_s);
    EXPECT_EQ(w->vsfDSHS->TextMatrix(2, frmNHDSHS::ColGioitinh), u"Nam"_s);
    EXPECT_EQ(w->vsfDSHS->TextMatrix(1, frmNHDSHS::ColGioitinh), u"Nữ"_s);
    EXPECT_EQ(w->vsfDSHS->TextMatrix(1, frmNHDSHS::ColMahocsinh), u"A1"_s);
    EXPECT_EQ(w->lblToTal->text(), u"Số học sinh đăng ký: 3"_s);
    EXPECT_FALSE(w->changed());
}

// Without groups the window does not open; when the first group's list
// cannot be read it opens with the header row only.
TEST_F(frmNHDSHSTest, LoadRefusals)
{
    {
        YearConnection.execute(u"ALTER TABLE exmDangKyThi RENAME TO exmDangKyThiGone"_s);
        messages().expectMessage(u"Tệp dữ liệu thiếu bảng cần dùng."_s);
        frmNHDSHS* w = Forms::get<frmNHDSHS>();
        EXPECT_TRUE(w->blLoaded);
        EXPECT_EQ(messages().last().title, u"frmNHDSHS-cboNhom_Click"_s);
        EXPECT_EQ(w->vsfDSHS->Rows(), 1);
        Forms::unload(w);
        Forms::deleteUnloaded();
        YearConnection.execute(u"ALTER TABLE exmDangKyThiGone RENAME TO exmDangKyThi"_s);
    }
    YearConnection.execute(u"DELETE FROM exmDangKyThi"_s);
    YearConnection.execute(u"DELETE FROM exmDSnhom"_s);
    messages().expectMessage(u"Bạn chưa nhập danh sách nhóm dự thi.<bo Đóng>"_s);
    frmNHDSHS* w = Forms::get<frmNHDSHS>();
    EXPECT_FALSE(w->blLoaded);
    EXPECT_EQ(messages().shown().size(), 2); // one for each load
}

// Picking the group shown does nothing; another group asks about unsaved
// changes: "Không" drops them, "Ghi lại" stores them first.
TEST_F(frmNHDSHSTest, GroupChoiceAsksAboutUnsavedChanges)
{
    frmNHDSHS* w = Forms::get<frmNHDSHS>();
    select(w, {1});
    messages().expectMessage(u"Bạn có thực sự muốn xoá học sinh <b>An 1<nb>?"_s, Yes);
    w->DeleteSelectedRows();
    EXPECT_EQ(rows(w), (QStringList{u"(hidden) 1 An 1"_s, u"1 An 2"_s, u"2 An 3"_s, u"--> "_s}));
    EXPECT_TRUE(w->changed());

    choose(w, 0); // the same group: no question, the deletion stays
    EXPECT_EQ(rows(w).first(), u"(hidden) 1 An 1"_s);

    messages().expectMessage(SaveQuestion, No);
    choose(w, 1);
    EXPECT_EQ(w->currentGroupCode(), u"B"_s);
    EXPECT_EQ(rows(w), (QStringList{u"1 Bình 1"_s, u"2 Bình 2"_s, u"--> "_s}));
    EXPECT_FALSE(w->changed());
    EXPECT_EQ(storedNames(u"A'1"_s).size(), 3);

    select(w, {1, 2});
    messages().expectMessage(u"Bạn có thực sự muốn xoá các học sinh đã chọn không?"_s, Yes);
    w->DeleteSelectedRows();
    messages().expectMessage(SaveQuestion, Yes);
    choose(w, 0);
    EXPECT_TRUE(storedNames(u"B"_s).isEmpty());
    EXPECT_EQ(w->currentGroupCode(), u"A'1"_s);
    EXPECT_EQ(rows(w).size(), 4);
}

// A refused save keeps the changes and the group, whether it was asked for
// by Save, by a group choice or by Exit.
TEST_F(frmNHDSHSTest, RefusedSaveKeepsTheChanges)
{
    frmNHDSHS* w = Forms::get<frmNHDSHS>();
    type(w, 2, u" "_s);
    ASSERT_TRUE(w->changed());
    const QString refusal = u"Chưa nhập họ tên học sinh dòng thứ 2<ix><bo Đóng>"_s;

    messages().expectMessage(refusal);
    w->Toolbar1_ButtonClick(u"Save"_s);
    EXPECT_TRUE(w->changed());
    EXPECT_EQ(w->vsfDSHS->TextMatrix(2, frmNHDSHS::ColHoten), QString());

    messages().expectMessage(SaveQuestion, Yes).expectMessage(refusal);
    choose(w, 1);
    EXPECT_EQ(w->currentGroupCode(), u"A'1"_s);
    EXPECT_EQ(w->cboNhom->currentIndex(), 0);
    EXPECT_TRUE(w->changed());

    messages().expectMessage(SaveQuestion, Yes).expectMessage(refusal);
    w->Toolbar1_ButtonClick(u"Exit"_s);
    EXPECT_TRUE(Forms::isLoaded(w));

    type(w, 2, u"An hai"_s);
    w->Toolbar1_ButtonClick(u"save"_s);
    EXPECT_FALSE(w->changed());
    // The renamed candidate takes its new name's key, which sorts it first.
    EXPECT_EQ(storedNames(u"A'1"_s), (QStringList{u"An hai"_s, u"An 1"_s, u"An 3"_s}));
    w->Toolbar1_ButtonClick(u"Exit"_s); // nothing unsaved: closes at once
    EXPECT_FALSE(Forms::isLoaded(w));
    EXPECT_EQ(messages().pendingExpectations(), 0);
}

// While the import is open the grid has no new-entry row and the group
// choice, saving and deleting do nothing; once it has closed the added rows
// are numbered on and the new-entry row is back.
TEST_F(frmNHDSHSTest, ImportBlocksTheListAndNumbersTheAddedRows)
{
    frmNHDSHS* w = Forms::get<frmNHDSHS>();
    mainwin::MainWindowCommands::setOpener(
        u"frmImHSExcel"_s, [w](const mainwin::OpenRequest&) { w->importWindow = Forms::get<FakeImport>(); });
    select(w, {3});
    messages().expectMessage(u"An 3"_s, Yes);
    w->DeleteSelectedRows(); // the last row before the import is hidden

    w->Toolbar1_ButtonClick(u"Import"_s);
    ASSERT_TRUE(w->importOpen());
    EXPECT_EQ(rows(w), (QStringList{u"1 An 1"_s, u"2 An 2"_s, u"(hidden) 3 An 3"_s}));
    EXPECT_FALSE(w->cboNhom->isEnabled());
    EXPECT_FALSE(w->tbrSave->isEnabled());

    choose(w, 1);
    EXPECT_EQ(w->currentGroupCode(), u"A'1"_s);
    EXPECT_EQ(w->cboNhom->currentIndex(), 0);
    w->Toolbar1_ButtonClick(u"Save"_s);
    select(w, {1});
    w->DeleteSelectedRows();
    EXPECT_FALSE(w->vsfDSHS->RowHidden(1));
    EXPECT_EQ(storedNames(u"A'1"_s).size(), 3);

    // What the import appends.
    for (const QString& name : {u"Mới một"_s, u"Mới hai"_s}) {
        const int r = w->vsfDSHS->Rows();
        w->vsfDSHS->setRows(r + 1);
        w->vsfDSHS->setTextMatrix(r, frmNHDSHS::ColHoten, name);
        w->vsfDSHS->setCellChecked(r, frmNHDSHS::ColUpdate, grid::Checked);
    }
    w->Timer1->start(1);
    w->Timer1_Timer(); // still open: nothing yet
    EXPECT_EQ(w->vsfDSHS->TextMatrix(4, frmNHDSHS::ColStt), QString());
    EXPECT_TRUE(w->Timer1->isActive());

    Forms::unload(w->importWindow);
    choose(w, 1); // closed, but its rows are not numbered yet
    EXPECT_EQ(w->currentGroupCode(), u"A'1"_s);
    w->Timer1_Timer();
    EXPECT_FALSE(w->Timer1->isActive());
    EXPECT_EQ(rows(w),
              (QStringList{u"1 An 1"_s, u"2 An 2"_s, u"(hidden) 3 An 3"_s, u"3 Mới một"_s, u"4 Mới hai"_s, u"--> "_s}));
    EXPECT_TRUE(w->changed());
    EXPECT_TRUE(w->cboNhom->isEnabled());

    w->Toolbar1_ButtonClick(u"Save"_s); // and the list is read again
    EXPECT_FALSE(w->changed());
    EXPECT_EQ(storedNames(u"A'1"_s).size(), 4);
    EXPECT_EQ(rows(w).size(), 5);
    for (int r = 1; r <= 4; ++r) {
        EXPECT_FALSE(w->vsfDSHS->TextMatrix(r, frmNHDSHS::ColMahocsinh).isEmpty()) << r;
        EXPECT_NE(w->vsfDSHS->CellChecked(r, frmNHDSHS::ColUpdate), grid::Checked) << r;
    }
}

// Closing the import without a row: nothing renumbered, the changes flag
// as it was, the new-entry row back.
TEST_F(frmNHDSHSTest, ImportClosedWithoutRows)
{
    frmNHDSHS* w = Forms::get<frmNHDSHS>();
    mainwin::MainWindowCommands::setOpener(
        u"frmImHSExcel"_s, [w](const mainwin::OpenRequest&) { w->importWindow = Forms::get<FakeImport>(); });
    w->Toolbar1_ButtonClick(u"Import"_s);
    Forms::unload(w->importWindow);
    w->Timer1_Timer();
    EXPECT_EQ(rows(w), (QStringList{u"1 An 1"_s, u"2 An 2"_s, u"3 An 3"_s, u"--> "_s}));
    EXPECT_FALSE(w->changed());
    w->Timer1_Timer(); // a tick with no import adds nothing
    EXPECT_EQ(rows(w).size(), 4);
}

// Delete deletes the selected rows wherever the focus is; the new-entry row
// is never deleted and an unsaved row goes without a question.
TEST_F(frmNHDSHSTest, DeleteKeyDeletesTheSelectedRows)
{
    frmNHDSHS* w = Forms::get<frmNHDSHS>();
    w->show();
    QApplication::setActiveWindow(w);
    select(w, {2});
    w->cboNhom->setFocus();
    messages().expectMessage(u"An 2"_s, Yes);
    QTest::keyClick(w->cboNhom, Qt::Key_Delete);
    EXPECT_EQ(rows(w), (QStringList{u"1 An 1"_s, u"(hidden) 2 An 2"_s, u"2 An 3"_s, u"--> "_s}));

    select(w, {4});
    w->DeleteSelectedRows(); // the new-entry row
    EXPECT_FALSE(w->vsfDSHS->RowHidden(4));

    w->vsfDSHS->setTextMatrix(3, frmNHDSHS::ColMahocsinh, QString()); // as if never saved
    select(w, {3});
    w->DeleteSelectedRows();
    EXPECT_TRUE(w->vsfDSHS->RowHidden(3));
    EXPECT_EQ(messages().shown().size(), 1);
}

// A name typed into the new-entry row makes it a candidate numbered on from
// the nearest shown row above, with its name key and change mark, and a new
// new-entry row follows; a name of blanks changes nothing.
TEST_F(frmNHDSHSTest, ANameTypedIntoTheNewEntryRowMakesACandidate)
{
    addGroup(u"C"_s, u"Nhóm C"_s);
    addGroup(u"D"_s, u"Nhóm D"_s);
    addCandidates(u"C"_s, u"C"_s, u"Cúc"_s, 6);
    frmNHDSHS* w = shownWindow();
    const struct
    {
        const char* what;
        QString group;
        QString code;
        QList<int> hidden;
        QString number;
    } cases[] = {
        {"into an empty list", u"Nhóm D"_s, u"D"_s, {}, u"1"_s},
        {"below 1 to 5 with row 6 deleted", u"Nhóm C"_s, u"C"_s, {6}, u"6"_s},
        {"below 1 to 3", u"Nhóm A"_s, u"A'1"_s, {}, u"4"_s},
        {"below rows all deleted", u"Nhóm B"_s, u"B"_s, {1, 2}, u"1"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (w->changed())
            messages().expectMessage(SaveQuestion, No);
        choose(w, w->cboNhom->findText(c.group));
        ASSERT_EQ(w->currentGroupCode(), c.code);
        for (int r : c.hidden)
            w->vsfDSHS->setRowHidden(r, true);
        const int row = newEntryRow(w);

        at(w, row, frmNHDSHS::ColHoten);
        keys(u"   "_s);
        key(Qt::Key_Return);
        EXPECT_EQ(w->vsfDSHS->Rows(), row + 1);
        EXPECT_EQ(w->vsfDSHS->TextMatrix(row, frmNHDSHS::ColStt), u"-->"_s);
        EXPECT_FALSE(w->changed());

        at(w, row, frmNHDSHS::ColHoten);
        keys(u"Tran  Lan "_s);
        key(Qt::Key_Return);
        EXPECT_EQ(w->vsfDSHS->TextMatrix(row, frmNHDSHS::ColStt), c.number);
        EXPECT_EQ(w->vsfDSHS->TextMatrix(row, frmNHDSHS::ColHoten), u"Tran Lan"_s);
        EXPECT_EQ(w->vsfDSHS->TextMatrix(row, frmNHDSHS::ColHotenindex),
                  owncandidates::SortKeyOf(u"Tran Lan"_s, DataCharset));
        EXPECT_TRUE(marked(w, row));
        EXPECT_TRUE(w->changed());
        ASSERT_EQ(newEntryRow(w), row + 1);
        EXPECT_EQ(w->vsfDSHS->TextMatrix(row + 1, frmNHDSHS::ColStt), u"-->"_s);
        EXPECT_EQ(w->vsfDSHS->TextMatrix(row + 1, frmNHDSHS::ColGioitinh), u"Nữ"_s);
        EXPECT_FALSE(marked(w, row + 1));
    }
}

// Which cells open, and how much they take: the new-entry row opens only
// its name; the number never; names take 40 characters, birth dates 10; the
// gender is its tick box, toggled by the space bar or a click.
TEST_F(frmNHDSHSTest, CellsOpenOnlyWhereTheListLetsThem)
{
    frmNHDSHS* w = shownWindow();
    const int entry = newEntryRow(w);
    const QString name45(45, u'a');
    const struct
    {
        const char* what;
        int row;
        int col;
        QString typed;
        QString held;
        bool marks;
    } cases[] = {
        {"the new-entry row's birth date", entry, frmNHDSHS::ColNgaysinh, u"1"_s, QString(), false},
        {"the new-entry row's gender", entry, frmNHDSHS::ColGioitinh, u" "_s, u"Nữ"_s, false},
        {"the new-entry row's number", entry, frmNHDSHS::ColStt, u"1"_s, u"-->"_s, false},
        {"a candidate's number", 1, frmNHDSHS::ColStt, u"9"_s, u"1"_s, false},
        {"a name cut to 40 characters", 1, frmNHDSHS::ColHoten, name45, name45.left(40), true},
        {"a birth date cut to 10 characters", 2, frmNHDSHS::ColNgaysinh, u"12/12/20001"_s, u"12/12/2000"_s, true},
        {"a gender ticked", 3, frmNHDSHS::ColGioitinh, u" "_s, u"Nam"_s, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        at(w, c.row, c.col);
        keys(c.typed);
        if (w->vsfDSHS->IsEditing())
            key(Qt::Key_Return);
        EXPECT_FALSE(w->vsfDSHS->IsEditing());
        EXPECT_EQ(w->vsfDSHS->TextMatrix(c.row, c.col), c.held);
        EXPECT_EQ(marked(w, c.row), c.marks);
    }
    EXPECT_EQ(w->vsfDSHS->CellChecked(3, frmNHDSHS::ColGioitinh), grid::Checked);
    EXPECT_EQ(w->vsfDSHS->CellChecked(entry, frmNHDSHS::ColGioitinh), grid::Unchecked);
    EXPECT_EQ(w->vsfDSHS->Rows(), entry + 1);

    // In a character set where a toned letter takes two places the name
    // shown is cut to what is stored.
    DataCharset = 2;
    type(w, 1, QString(30, u'ễ') + u"x"_s);
    const QString held = w->vsfDSHS->TextMatrix(1, frmNHDSHS::ColHoten);
    EXPECT_EQ(held, QString(20, u'ễ'));
    EXPECT_EQ(VietTextHelper::encode(held, 2).size(), 40);
    EXPECT_EQ(VietTextHelper::decode(VietTextHelper::encode(held, 2), 2), held);
    DataCharset = 3;

    // A click on the tick box unticks it again.
    const QRect cell = w->vsfDSHS->visualRect(w->vsfDSHS->model()->index(3, frmNHDSHS::ColGioitinh));
    QTest::mouseClick(w->vsfDSHS->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(w->vsfDSHS->CellChecked(3, frmNHDSHS::ColGioitinh), grid::Unchecked);
    EXPECT_EQ(w->vsfDSHS->TextMatrix(3, frmNHDSHS::ColGioitinh), u"Nữ"_s);

    // Delete in an open editor edits the text, not the list.
    at(w, 2, frmNHDSHS::ColHoten);
    key(Qt::Key_F2);
    ASSERT_TRUE(w->vsfDSHS->IsEditing());
    key(Qt::Key_Home);
    key(Qt::Key_Delete);
    key(Qt::Key_Return);
    EXPECT_EQ(w->vsfDSHS->TextMatrix(2, frmNHDSHS::ColHoten), u"n 2"_s);
    EXPECT_FALSE(w->vsfDSHS->RowHidden(2));
}

// Birth dates typed into the editor: only digits, "/", "-", "." and blanks
// get in; the text is read day first and held as dd/MM/yyyy; a text that is
// no date is refused with the editor kept open; the same date again marks
// nothing.
TEST_F(frmNHDSHSTest, BirthDatesTypedAreReadDayFirst)
{
    frmNHDSHS* w = shownWindow();
    const QString year = QString::number(QDate::currentDate().year());
    const struct
    {
        const char* what;
        QString typed;
        std::optional<QString> held; // nothing: refused
        bool marks;
    } cases[] = {
        {"the date held, typed short", u"1/1/2010"_s, u"01/01/2010"_s, false},
        {"day and month", u"5/6/2000"_s, u"05/06/2000"_s, true},
        {"a month first", u"05/13/2000"_s, u"13/05/2000"_s, true},
        {"no such day", u"31/02/2000"_s, std::nullopt, false},
        {"letters dropped", u"1a2/3b/2001"_s, u"12/03/2001"_s, true},
        {"dashes", u"5-3-08"_s, u"05/03/2008"_s, true},
        {"dots", u"05.03.2008"_s, u"05/03/2008"_s, true},
        {"two-digit year 29", u"5/6/29"_s, u"05/06/2029"_s, true},
        {"two-digit year 30", u"5/6/30"_s, u"05/06/1930"_s, true},
        {"no year", u"5/6"_s, u"05/06/"_s + year, true},
        {"emptied", u" "_s, QString(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        w->vsfDSHS->setTextMatrix(1, frmNHDSHS::ColNgaysinh, u"01/01/2010"_s);
        w->vsfDSHS->setCellChecked(1, frmNHDSHS::ColUpdate, grid::Unchecked);
        at(w, 1, frmNHDSHS::ColNgaysinh);
        keys(c.typed);
        if (!c.held)
            messages().expectMessage(u"Dữ liệu ngày không hợp lệ!<bo Đồng ý><ix>"_s);
        key(Qt::Key_Return);
        if (c.held) {
            EXPECT_FALSE(w->vsfDSHS->IsEditing());
            EXPECT_EQ(w->vsfDSHS->TextMatrix(1, frmNHDSHS::ColNgaysinh), *c.held);
        } else {
            ASSERT_TRUE(w->vsfDSHS->IsEditing());
            EXPECT_EQ(w->vsfDSHS->EditText(), c.typed);
            key(Qt::Key_Escape);
            EXPECT_FALSE(w->vsfDSHS->IsEditing());
            EXPECT_EQ(w->vsfDSHS->TextMatrix(1, frmNHDSHS::ColNgaysinh), u"01/01/2010"_s);
        }
        EXPECT_EQ(marked(w, 1), c.marks);
    }
    EXPECT_EQ(messages().pendingExpectations(), 0);
}

// Deleting hides the row, renumbers the shown rows and moves the cursor to
// the next shown row; a range asks once and leaves the new-entry row.
TEST_F(frmNHDSHSTest, DeletingRenumbersAndMovesTheCursorDown)
{
    addGroup(u"C"_s, u"Nhóm C"_s);
    addCandidates(u"C"_s, u"C"_s, u"Cúc"_s, 5);
    frmNHDSHS* w = Forms::get<frmNHDSHS>();
    choose(w, w->cboNhom->findText(u"Nhóm C"_s));
    at(w, 3, frmNHDSHS::ColHoten);
    select(w, {3});
    messages().expectMessage(u"Bạn có thực sự muốn xoá học sinh <b>Cúc 3<nb>?<iq> <by Xoá><bn Không>"_s, Yes);
    w->DeleteSelectedRows();
    EXPECT_EQ(rows(w),
              (QStringList{u"1 Cúc 1"_s, u"2 Cúc 2"_s, u"(hidden) 3 Cúc 3"_s, u"3 Cúc 4"_s, u"4 Cúc 5"_s, u"--> "_s}));
    EXPECT_EQ(w->vsfDSHS->Row(), 4);

    at(w, 5, frmNHDSHS::ColHoten);
    select(w, {5, 6});
    messages().expectMessage(u"Bạn có thực sự muốn xoá các học sinh đã chọn không?<iq><by Xoá><bn Không> "_s, Yes);
    w->DeleteSelectedRows();
    EXPECT_EQ(rows(w),
              (QStringList{u"1 Cúc 1"_s, u"2 Cúc 2"_s, u"(hidden) 3 Cúc 3"_s, u"3 Cúc 4"_s, u"(hidden) 4 Cúc 5"_s,
                           u"--> "_s}));
    EXPECT_EQ(w->vsfDSHS->Row(), 6);
    EXPECT_EQ(messages().shown().size(), 2);
}

// New candidates typed in are stored under new codes with the gender and
// birth date typed; a saved candidate's emptied birth date is stored as none;
// a row typed and deleted again before the save writes nothing.
TEST_F(frmNHDSHSTest, TypedCandidatesAreSaved)
{
    frmNHDSHS* w = shownWindow();
    type(w, 4, u"Tạm"_s);
    ASSERT_EQ(w->vsfDSHS->TextMatrix(4, frmNHDSHS::ColStt), u"4"_s);
    select(w, {4});
    w->DeleteSelectedRows(); // never saved: no question
    ASSERT_TRUE(w->vsfDSHS->RowHidden(4));
    w->Toolbar1_ButtonClick(u"Save"_s);
    EXPECT_EQ(messages().shown().size(), 0);
    EXPECT_EQ(YearConnection.scalar(u"SELECT COUNT(*) FROM exmDangKyThi WHERE MaNhom = 'A''1'"_s).toInt(), 3);
    EXPECT_EQ(rows(w), (QStringList{u"1 An 1"_s, u"2 An 2"_s, u"3 An 3"_s, u"--> "_s}));

    type(w, 4, u"Nguyễn Văn Mới"_s);
    at(w, 4, frmNHDSHS::ColNgaysinh);
    keys(u"5/6/2011"_s);
    key(Qt::Key_Return);
    at(w, 4, frmNHDSHS::ColGioitinh);
    keys(u" "_s);
    at(w, 2, frmNHDSHS::ColNgaysinh);
    keys(u" "_s);
    ASSERT_TRUE(w->vsfDSHS->IsEditing()); // Save ends the edit before it saves
    w->Toolbar1_ButtonClick(u"Save"_s);
    EXPECT_FALSE(w->changed());

    EXPECT_TRUE(YearConnection.scalar(u"SELECT Ngaysinh FROM exmDangKyThi WHERE MaHocSinh = 'A2'"_s).isNull());
    db::Statement added(YearConnection,
                        u"SELECT MaHocSinh, MaNhom, Ngaysinh, Gioitinh, HotenIndex FROM exmDangKyThi "
                        u"WHERE Hoten = ?"_s);
    added.bindAll({VietTextHelper::encode(u"Nguyễn Văn Mới"_s, DataCharset)});
    ASSERT_TRUE(added.step());
    EXPECT_EQ(added.value(0).toString().size(), 12);
    EXPECT_EQ(added.value(1).toString(), u"A'1"_s);
    EXPECT_EQ(owncandidates::BirthText(added.value(2)), u"05/06/2011"_s);
    EXPECT_TRUE(IsTrue(added.value(3)));
    EXPECT_EQ(added.value(4).toString(),
              owncandidates::SortKeyOf(VietTextHelper::encode(u"Nguyễn Văn Mới"_s, DataCharset), DataCharset));
    const int r = w->vsfDSHS->FindRow(added.value(0).toString(), frmNHDSHS::ColMahocsinh);
    ASSERT_GT(r, 0); // the reloaded list shows its code
    EXPECT_EQ(w->vsfDSHS->TextMatrix(r, frmNHDSHS::ColGioitinh), u"Nam"_s);
}

// A save that fails part-way writes nothing: the deletion, the change and
// the new row all stay as they were in the grid, marked, for another try.
// The refusal of a row without a name names that row by its number.
TEST_F(frmNHDSHSTest, AFailedSaveWritesNothingAndKeepsTheChanges)
{
    YearConnection.execute(u"CREATE TRIGGER NoLoi BEFORE INSERT ON exmDangKyThi WHEN NEW.Hoten = 'Loi' "
                           u"BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"_s);
    frmNHDSHS* w = Forms::get<frmNHDSHS>();
    select(w, {1});
    messages().expectMessage(u"An 1"_s, Yes);
    w->DeleteSelectedRows();
    type(w, 3, u" "_s);
    messages().expectMessage(u"Chưa nhập họ tên học sinh dòng thứ 2<ix><bo Đóng>"_s);
    EXPECT_FALSE(w->SaveData());

    type(w, 3, u"An ba"_s);
    type(w, 4, u"Loi"_s);
    messages().expectMessage(u"Dữ liệu vi phạm ràng buộc của cơ sở dữ liệu"_s);
    w->Toolbar1_ButtonClick(u"Save"_s);
    EXPECT_EQ(messages().last().title, u"frmNHDSHS-SaveData"_s);
    EXPECT_EQ(storedNames(u"A'1"_s), (QStringList{u"An 1"_s, u"An 2"_s, u"An 3"_s}));
    EXPECT_EQ(rows(w), (QStringList{u"(hidden) 1 An 1"_s, u"1 An 2"_s, u"2 An ba"_s, u"3 Loi"_s, u"--> "_s}));
    EXPECT_TRUE(marked(w, 3));
    EXPECT_TRUE(marked(w, 4));
    EXPECT_TRUE(w->changed());
    EXPECT_TRUE(w->prgUpdate->isHidden());
    EXPECT_FALSE(w->lblToTal->isHidden());

    YearConnection.execute(u"DROP TRIGGER NoLoi"_s);
    w->Toolbar1_ButtonClick(u"Save"_s);
    EXPECT_FALSE(w->changed());
    EXPECT_EQ(storedNames(u"A'1"_s).size(), 3);
    EXPECT_EQ(storedNames(u"A'1"_s).count(u"An 1"_s), 0);
}

// The main window's command shows it as a maximised child window without a
// control box, or not at all when it did not load.
// Cancelled from the progress window, the save writes nothing and keeps the
// changes, without a message.
TEST_F(frmNHDSHSTest, ACancelledSaveWritesNothingAndKeepsTheChanges)
{
    frmNHDSHS* w = Forms::get<frmNHDSHS>();
    select(w, {1});
    messages().expectMessage(u"An 1"_s, Yes);
    w->DeleteSelectedRows();
    type(w, 3, u"An ba"_s);
    SilentProgress progress;
    progress.cancelAtStep = 1;
    {
        const ProgressScope installed(progress);
        EXPECT_FALSE(w->SaveData());
    }
    EXPECT_EQ(progress.total, 1);
    EXPECT_EQ(storedNames(u"A'1"_s), (QStringList{u"An 1"_s, u"An 2"_s, u"An 3"_s}));
    EXPECT_TRUE(marked(w, 3));
    EXPECT_TRUE(w->changed());
    EXPECT_TRUE(w->prgUpdate->isHidden());
    EXPECT_FALSE(w->lblToTal->isHidden());

    w->Toolbar1_ButtonClick(u"Save"_s);
    EXPECT_FALSE(w->changed());
    EXPECT_EQ(storedNames(u"A'1"_s).count(u"An 1"_s), 0);
    EXPECT_EQ(storedNames(u"A'1"_s).count(u"An ba"_s), 1);
}

TEST_F(frmNHDSHSTest, TheMainWindowsCommandShowsItAsAChildWindow)
{
    RegisterCandidateWindows();
    QMainWindow frame;
    auto* area = new QMdiArea(&frame);
    frame.setCentralWidget(area);
    frame.show();
    const mainwin::OpenRequest request{u"frmNHDSHS"_s, mainwin::ShowMode::Child, &frame, u"mn21NhapDSHS"_s};
    EXPECT_TRUE(mainwin::MainWindowCommands::open(request));
    frmNHDSHS* w = Forms::find<frmNHDSHS>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_FALSE(sub->windowFlags() & Qt::WindowSystemMenuHint);
    w->Toolbar1_ButtonClick(u"Exit"_s);
    EXPECT_FALSE(Forms::isLoaded(w));

    YearConnection.executeScript(u"DELETE FROM exmDangKyThi; DELETE FROM exmDSnhom"_s);
    messages().expectMessage(u"Bạn chưa nhập danh sách nhóm dự thi."_s);
    EXPECT_TRUE(mainwin::MainWindowCommands::open(request));
    EXPECT_EQ(Forms::find<frmNHDSHS>(), nullptr);
}

} // namespace

// Tab and Shift+Tab go from cell to cell of those the list lets be typed
// into: the name, the birth date, the gender, then the next row's name,
// never the number. Text typed after Tab goes into the cell Tab went to.
TEST_F(frmNHDSHSTest, TabMovesBetweenTheCellsToTypeInto)
{
    frmNHDSHS* w = shownWindow();
    grid::FlexGrid* g = w->vsfDSHS;
    const auto cursor = [g] { return std::pair{g->Row(), g->Col()}; };

    // Out of an open editor: the edit ends and the cursor moves on.
    at(w, 1, frmNHDSHS::ColHoten);
    keys(u"Le Van Tam"_s);
    key(Qt::Key_Tab);
    EXPECT_FALSE(g->IsEditing());
    EXPECT_EQ(g->TextMatrix(1, frmNHDSHS::ColHoten), u"Le Van Tam"_s);
    EXPECT_EQ(cursor(), std::pair(1, int(frmNHDSHS::ColNgaysinh)));
    keys(u"5/3/2008"_s);
    key(Qt::Key_Tab);
    EXPECT_EQ(g->TextMatrix(1, frmNHDSHS::ColHoten), u"Le Van Tam"_s);
    EXPECT_EQ(g->TextMatrix(1, frmNHDSHS::ColNgaysinh), u"05/03/2008"_s);
    EXPECT_EQ(cursor(), std::pair(1, int(frmNHDSHS::ColGioitinh)));
    EXPECT_TRUE(marked(w, 1));

    // Without an editor: past the gender to the next row's name, and back.
    // The row highlight goes with the cursor.
    key(Qt::Key_Tab);
    EXPECT_EQ(cursor(), std::pair(2, int(frmNHDSHS::ColHoten)));
    EXPECT_EQ(g->SelectedRowList(), QList<int>{2});
    const std::pair<int, int> back[] = {
        {1, frmNHDSHS::ColGioitinh}, {1, frmNHDSHS::ColNgaysinh}, {1, frmNHDSHS::ColHoten}, {1, frmNHDSHS::ColHoten}};
    for (const auto& expected : back) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(cursor(), expected);
        EXPECT_EQ(g->SelectedRowList(), QList<int>{expected.first});
    }
    EXPECT_EQ(QApplication::focusWidget(), g);

    // Shift+Tab out of an editor, and a refused date keeps editor and cursor.
    at(w, 2, frmNHDSHS::ColNgaysinh);
    keys(u"1/1/2009"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(g->TextMatrix(2, frmNHDSHS::ColNgaysinh), u"01/01/2009"_s);
    EXPECT_EQ(cursor(), std::pair(2, int(frmNHDSHS::ColHoten)));
    at(w, 2, frmNHDSHS::ColNgaysinh);
    keys(u"31/2/2009"_s);
    messages().expectMessage(u"Dữ liệu ngày không hợp lệ!<bo Đồng ý><ix>"_s);
    key(Qt::Key_Tab);
    EXPECT_TRUE(g->IsEditing());
    EXPECT_EQ(cursor(), std::pair(2, int(frmNHDSHS::ColNgaysinh)));
    key(Qt::Key_Escape);

    // A name typed into the new-entry row makes a candidate; Tab then goes
    // to its birth date. The new-entry row's own name is the last stop.
    const int entry = newEntryRow(w);
    at(w, entry, frmNHDSHS::ColHoten);
    keys(u"Tran Lan"_s);
    key(Qt::Key_Tab);
    EXPECT_EQ(g->TextMatrix(entry, frmNHDSHS::ColHoten), u"Tran Lan"_s);
    EXPECT_EQ(cursor(), std::pair(entry, int(frmNHDSHS::ColNgaysinh)));
    keys(u"7/8/2009"_s);
    key(Qt::Key_Return);
    EXPECT_EQ(g->TextMatrix(entry, frmNHDSHS::ColNgaysinh), u"07/08/2009"_s);
    at(w, newEntryRow(w), frmNHDSHS::ColHoten);
    key(Qt::Key_Tab);
    EXPECT_EQ(cursor(), std::pair(newEntryRow(w), int(frmNHDSHS::ColHoten)));
    EXPECT_EQ(QApplication::focusWidget(), g);
}

// A birth date refused with the real message box: once the box is answered
// the editor has the focus again and takes what is typed next.
TEST_F(frmNHDSHSTest, TheEditorTakesTypingAfterARefusedDate)
{
    frmNHDSHS* w = shownWindow();
    grid::FlexGrid* g = w->vsfDSHS;
    const ScopedMessageHost real(std::make_shared<msgbox::DialogMessageHost>());
    for (const Qt::Key leave : {Qt::Key_Return, Qt::Key_Tab}) {
        SCOPED_TRACE(leave == Qt::Key_Return ? "Enter" : "Tab");
        at(w, 1, frmNHDSHS::ColNgaysinh);
        keys(u"31/02/2000"_s);
        QString shown;
        answerTheBoxWithEnter(&shown);
        key(leave);
        QTest::qWait(300);
        EXPECT_TRUE(shown.contains(u"Dữ liệu ngày không hợp lệ!"_s)) << shown.toStdString();
        ASSERT_TRUE(g->IsEditing());
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_TRUE(g->isAncestorOf(QApplication::focusWidget()));
        key(Qt::Key_End);
        for (int i = 0; i < 10; ++i)
            key(Qt::Key_Backspace);
        keys(u"28/2/2000"_s);
        EXPECT_EQ(g->EditText(), u"28/2/2000"_s);
        key(Qt::Key_Return);
        EXPECT_FALSE(g->IsEditing());
        EXPECT_EQ(g->TextMatrix(1, frmNHDSHS::ColNgaysinh), u"28/02/2000"_s);
    }
}
