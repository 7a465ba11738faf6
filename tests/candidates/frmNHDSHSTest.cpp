#include "NHDSHSFixture.h"

#include "candidates/CandidateWindows.h"
#include "candidates/frmNHDSHS.h"
#include "common/MainWindowCommands.h"
#include "platform/grid/FlexGrid.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString SaveQuestion = u"Dữ liệu đã thay đổi. Bạn có muốn ghi lại không?"_s;
constexpr int Yes = 6;
constexpr int No = 7;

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

    // A row's name typed by the user.
    static void type(frmNHDSHS* w, int row, const QString& name)
    {
        w->vsfDSHS->setTextMatrix(row, frmNHDSHS::ColHoten, name);
        w->vsfDSHS_AfterEdit(row, frmNHDSHS::ColHoten);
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
        messages().expectMessage(u"no such table: exmDangKyThi"_s);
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
    EXPECT_EQ(w->vsfDSHS->TextMatrix(2, frmNHDSHS::ColHoten), u" "_s);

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
    EXPECT_EQ(storedNames(u"A'1"_s), (QStringList{u"An 1"_s, u"An hai"_s, u"An 3"_s}));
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

// The main window's command shows it as a maximised child window without a
// control box, or not at all when it did not load.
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
