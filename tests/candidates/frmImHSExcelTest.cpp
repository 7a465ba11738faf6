#include "data/ExamWindowFixture.h"

#include "candidates/CandidateWindows.h"
#include "candidates/frmImHSExcel.h"
#include "candidates/frmNHDSHS.h"
#include "common/MainWindowCommands.h"
#include "common/Progress.h"
#include "data/CurrentExam.h"
#include "data/ExamArchive.h"
#include "platform/dialogs/ScriptedDialogProvider.h"
#include "platform/grid/FlexGrid.h"
#include "platform/sheet/SheetWriter.h"
#include "platform/text/VietTextHelper.h"
#include "support/TempDir.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr int Yes = 6;
constexpr int No = 7;
constexpr int Tcvn3 = 1;

QString fixture(const char* name)
{
    return QString::fromUtf8(TESSARIN_SOURCE_DIR "/tests/platform/sheet/data/") + QString::fromUtf8(name);
}

// An exam of entered candidates on a school whose data is kept in TCVN3, one
// group of three candidates, its list window open and its import started.
class frmImHSExcelTest : public testsupport::ExamWindowFixture
{
protected:
    void SetUp() override
    {
        ExamWindowFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(openExamSchool({.charset = Tcvn3, .pupils = 10}));
        ASSERT_TRUE(ClearExamTables(YearConnection));
        YearConnection.execute(u"INSERT INTO exmInfo (ExamCode, ExamName, ExamDataType) VALUES ('KT01', 'Thi', 1)"_s);
        CurrentExam.ExamDataType = 1;
        YearConnection.execute(
            u"INSERT INTO exmDSnhom (MaNhom, TenNhom, GP, SLMonthi) VALUES ('A', 'Nhom A', NULL, 1)"_s);
        for (int n = 1; n <= 3; ++n)
            YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, HotenIndex, Ngaysinh, "
                                   u"Gioitinh) VALUES (?, 'A', ?, ?, '2010-01-01', 0)"_s,
                                   {QString(u"C"_s + QString::number(n)), QString(u"Cu "_s + QString::number(n)),
                                    QString(u"k"_s + QString::number(n))});
        RegisterCandidateWindows();
        list = Forms::get<frmNHDSHS>();
        ASSERT_TRUE(list->blLoaded);
    }

    void TearDown() override
    {
        mainwin::MainWindowCommands::clear();
        ExamWindowFixture::TearDown();
    }

    frmImHSExcel* startImport()
    {
        list->Toolbar1_ButtonClick(u"Import"_s);
        return Forms::find<frmImHSExcel>();
    }

    // The import's sheet read from a fixture, with a range copied into the
    // mapping grid: sheet rows firstRow to lastRow (from 0), columns A to E.
    void copyRange(frmImHSExcel* w, const char* file, int firstRow, int lastRow)
    {
        dialogs.expectOpen(fixture(file));
        w->cmdOpen_Click();
        w->F1Book1->selectRange(firstRow, 0, lastRow, 4);
        w->cmdDL_Click();
    }

    // "stt|name|birth|gender|change mark" of the list's rows.
    QStringList listRows() const
    {
        QStringList rows;
        const grid::FlexGrid* g = list->vsfDSHS;
        for (int r = 1; r < g->Rows(); ++r)
            rows << QStringList{g->TextMatrix(r, frmNHDSHS::ColStt), g->TextMatrix(r, frmNHDSHS::ColHoten),
                                g->TextMatrix(r, frmNHDSHS::ColNgaysinh), g->TextMatrix(r, frmNHDSHS::ColGioitinh),
                                g->CellChecked(r, frmNHDSHS::ColUpdate) == grid::Checked ? u"*"_s : u""_s}
                        .join(u'|');
        return rows;
    }

    static QStringList buttons(const frmImHSExcel* w)
    {
        QStringList on;
        for (const QPushButton* b : {w->cmdOpen, w->cmdDL, w->cmdOK_0, w->cmdChon, w->cmdOK_1})
            if (b->isEnabled())
                on << b->objectName();
        return on;
    }

    static QStringList gridRow(const frmImHSExcel* w, int row)
    {
        QStringList texts;
        for (int c = 0; c < w->vsfSelect->Cols(); ++c)
            texts << w->vsfSelect->TextMatrix(row, c);
        return texts;
    }

    frmNHDSHS* list = nullptr;
    dialogs::ScriptedDialogScope dialogScope{testsupport::failOnUnexpected};
    dialogs::ScriptedDialogProvider& dialogs = dialogScope.provider();
};

const QStringList ListBefore = {u"1|Cu 1|01/01/2010|Nữ|"_s, u"2|Cu 2|01/01/2010|Nữ|"_s, u"3|Cu 3|01/01/2010|Nữ|"_s};

class frmImHSExcelFileTest : public frmImHSExcelTest, public testing::WithParamInterface<const char*>
{
};

// From a fixture into the list: Vietnamese text, date and date-time cells,
// numbers and an empty row; the new rows are numbered and saved in the
// school's character set.
TEST_P(frmImHSExcelFileTest, ImportsIntoTheList)
{
    const char* file = GetParam();
    frmImHSExcel* w = startImport();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->bIsLoad);
    EXPECT_EQ(list->importWindow, w);
    EXPECT_EQ(buttons(w), (QStringList{u"cmdOpen"_s, u"cmdOK_1"_s}));

    dialogs.expectOpen(fixture(file));
    w->cmdOpen_Click();
    EXPECT_EQ(dialogs.last().file.title, u"Chon tep Excel"_s);
    EXPECT_EQ(w->lbTieude_1->text(), u"Tên tệp Excell: "_s + fixture(file));
    EXPECT_EQ(buttons(w), (QStringList{u"cmdOpen"_s, u"cmdDL"_s, u"cmdOK_1"_s}));
    EXPECT_FALSE(w->F1Book1->isHidden());

    w->F1Book1->selectRange(1, 0, 6, 4); // rows 2 to 7, columns A to E
    w->cmdDL_Click();
    EXPECT_TRUE(w->F1Book1->isHidden());
    EXPECT_EQ(buttons(w), (QStringList{u"cmdOpen"_s, u"cmdOK_0"_s, u"cmdChon"_s, u"cmdOK_1"_s}));
    ASSERT_EQ(w->vsfSelect->Cols(), 6);
    ASSERT_EQ(w->vsfSelect->Rows(), 8);
    EXPECT_EQ(gridRow(w, 0), (QStringList{u""_s, u"Cột 1"_s, u"Cột 2"_s, u"Cột 3"_s, u"Cột 4"_s, u"Cột 5"_s}));
    // A date-time as the sheet shows it (the BIFF5 file's maker kept only its date).
    const QString stamp = file == std::string_view("candidates-biff8.xls") ? u"02/01/2001 08:30:15"_s : u"02/01/2001"_s;
    EXPECT_EQ(gridRow(w, 5), (QStringList{u""_s, u"Phạm Thị Hường"_s, stamp, u""_s, u"0.1"_s, u"0"_s}));
    EXPECT_EQ(w->vsfSelect->CellChecked(2, 0), grid::Unchecked);

    w->vsfSelect_ChooseKey(1, 1);
    w->vsfSelect_ChooseKey(2, 2);
    w->vsfSelect_ChooseKey(3, 3);
    w->vsfSelect_ChooseKey(5, 3);
    w->vsfSelect_ChooseKey(5, 0); // and taken back
    EXPECT_EQ(w->vsfSelect->ColKey(2), u"ngaysinh"_s);
    EXPECT_EQ(gridRow(w, 1), (QStringList{u""_s, u"Họ và tên"_s, u"Ngày sinh"_s, u"Giới tính"_s, u""_s, u" "_s}));
    w->vsfSelect_DblClick(0, 0);                               // ticks every row
    messages().expectMessage(u"không có tên học sinh"_s, Yes); // the empty sheet row
    w->cmdOK_Click(0);
    EXPECT_FALSE(Forms::isLoaded(w));
    EXPECT_TRUE(list->Timer1->isActive());

    list->Timer1_Timer();
    const QStringList added = {
        u"4|Nguyễn Văn An|13/05/2000|Nam|*"_s, u"5|Trần Thị Bích Ngọc|31/12/1999|Nữ|*"_s, u"6|Lê Đức Thọ||Nam|*"_s,
        u"7|Phạm Thị Hường|02/01/2001|Nữ|*"_s, u"8|Ô sau một dòng trống||Nữ|*"_s,         u"-->|||Nữ|"_s,
    };
    EXPECT_EQ(listRows(), ListBefore + added);
    EXPECT_TRUE(list->changed());

    list->Toolbar1_ButtonClick(u"Save"_s);
    EXPECT_FALSE(list->changed());
    QStringList stored, expected;
    db::Statement s(YearConnection,
                    u"SELECT Hoten, Gioitinh, Ngaysinh FROM exmDangKyThi WHERE MaNhom = 'A' AND "
                    u"MaHocSinh NOT IN ('C1', 'C2', 'C3')"_s);
    while (s.step())
        stored << s.value(0).toString() + u'|' + s.value(1).toString() + u'|' + s.value(2).toString();
    for (const QString& row : {u"Nguyễn Văn An|-1|2000-05-13"_s, u"Trần Thị Bích Ngọc|0|1999-12-31"_s,
                               u"Lê Đức Thọ|-1|"_s, u"Phạm Thị Hường|0|2001-01-02"_s, u"Ô sau một dòng trống|0|"_s})
        expected << VietTextHelper::encode(row, Tcvn3);
    stored.sort();
    expected.sort();
    EXPECT_EQ(stored, expected);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, frmImHSExcelFileTest,
                         testing::Values("candidates-biff8.xls", "candidates-biff5.xls"));

// A list with one cell of 40 combining marks on one letter opens like any
// other: that cell is read as it stands (composed), and the candidates around
// it come into the list whole.
TEST_F(frmImHSExcelTest, AListWithALongRunOfMarksImports)
{
    frmImHSExcel* w = startImport();
    ASSERT_NE(w, nullptr);
    dialogs.expectOpen(fixture("candidates-long-mark-run.xls"));
    w->cmdOpen_Click(); // no message: the workbook is read
    w->F1Book1->selectRange(1, 0, 3, 3);
    w->cmdDL_Click();
    ASSERT_EQ(w->vsfSelect->Rows(), 5);
    // the dots below go before the acute accents, the first onto the letter
    const QString run = u"\u1EA1"_s + u"\u0323"_s.repeated(19) + u"\u0301"_s.repeated(20);
    EXPECT_EQ(gridRow(w, 2), (QStringList{u""_s, u"Nguyễn Văn An"_s, u"13/05/2000"_s, u"Nam"_s, u"Lớp 10A"_s}));
    EXPECT_EQ(gridRow(w, 3), (QStringList{u""_s, u"Trần Thị Bích Ngọc"_s, u"31/12/1999"_s, u"nữ"_s, run}));
    EXPECT_EQ(gridRow(w, 4), (QStringList{u""_s, u"Lê Đức Thọ"_s, u"02/01/2001"_s, u"NAM"_s, u"Hường"_s}));

    w->vsfSelect_ChooseKey(1, 1);
    w->vsfSelect_ChooseKey(2, 2);
    w->vsfSelect_ChooseKey(3, 3);
    w->vsfSelect_DblClick(0, 0);
    w->cmdOK_Click(0);
    EXPECT_FALSE(Forms::isLoaded(w));
    list->Timer1_Timer();
    const QStringList added = {u"4|Nguyễn Văn An|13/05/2000|Nam|*"_s, u"5|Trần Thị Bích Ngọc|31/12/1999|Nữ|*"_s,
                               u"6|Lê Đức Thọ|02/01/2001|Nam|*"_s, u"-->|||Nữ|"_s};
    EXPECT_EQ(listRows(), ListBefore + added);
}

// A refused check leaves the list as it was and the window open with what
// the answers changed; closing then gives the list back its new-entry row.
TEST_F(frmImHSExcelTest, RefusedUpdateLeavesTheListAsItWas)
{
    frmImHSExcel* w = startImport();
    ASSERT_NE(w, nullptr);
    copyRange(w, "candidates-biff8.xls", 1, 4);
    w->vsfSelect_DblClick(3, 0); // a data row: ticks nothing
    EXPECT_EQ(w->vsfSelect->CellChecked(2, 0), grid::Unchecked);
    messages().expectMessage(u"Bạn chưa chọn cột dữ liệu để đồng bộ."_s);
    w->cmdOK_Click(0);
    w->vsfSelect_ChooseKey(2, 2);
    messages().expectMessage(u"Bạn phải chọn cột <b>họ tên<nb>!"_s);
    w->cmdOK_Click(0);

    w->vsfSelect_ChooseKey(1, 1);
    w->vsfSelect_ChooseKey(2, 0);
    w->vsfSelect_ChooseKey(4, 2); // the marks: numbers are no dates
    w->vsfSelect_DblClick(1, 0);
    messages().expectMessage(u"Dòng 2 của bảng tính: <b>7.5<nb>"_s, No);
    w->cmdOK_Click(0);
    ASSERT_TRUE(Forms::isLoaded(w));
    EXPECT_TRUE(w->cmdOK_0->isEnabled());
    EXPECT_EQ(listRows(), ListBefore);
    EXPECT_EQ(gridRow(w, 2).at(4), u"7.5"_s);

    w->cmdChon_Click();
    EXPECT_FALSE(w->F1Book1->isHidden());
    EXPECT_EQ(buttons(w), (QStringList{u"cmdOpen"_s, u"cmdDL"_s, u"cmdOK_1"_s}));
    w->cmdOK_Click(1);
    EXPECT_FALSE(Forms::isLoaded(w));
    list->Timer1_Timer();
    EXPECT_EQ(listRows(), ListBefore + QStringList{u"-->|||Nữ|"_s});
    EXPECT_FALSE(list->changed());
}

// Cancelled from the progress window while its rows are made, the import
// appends none of them and stays open to be run again.
TEST_F(frmImHSExcelTest, ACancelledImportAppendsNothing)
{
    frmImHSExcel* w = startImport();
    ASSERT_NE(w, nullptr);
    copyRange(w, "candidates-biff8.xls", 1, 3);
    w->vsfSelect_ChooseKey(1, 1);
    w->vsfSelect_DblClick(0, 0);
    SilentProgress progress;
    progress.cancelAtStep = 2;
    {
        const ProgressScope installed(progress);
        w->cmdOK_Click(0);
    }
    EXPECT_EQ(progress.total, 3);
    ASSERT_TRUE(Forms::isLoaded(w));
    EXPECT_TRUE(w->cmdOK_0->isEnabled());
    EXPECT_EQ(listRows(), ListBefore);

    w->cmdOK_Click(0);
    ASSERT_FALSE(Forms::isLoaded(w));
    list->Timer1_Timer();
    EXPECT_EQ(listRows().size(), ListBefore.size() + 4); // three rows and the new-entry row
}

// A workbook whose list stands on its fourth sheet, after an empty sheet, a
// hidden old list and an instructions sheet: the visible sheets are offered
// and the instructions shown first; the list is chosen and imported.
TEST_F(frmImHSExcelTest, ImportsFromTheChosenSheet)
{
    frmImHSExcel* w = startImport();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->cboSheet->isEnabled());
    dialogs.expectOpen(fixture("candidates-fourth-sheet.xls"));
    w->cmdOpen_Click();
    ASSERT_TRUE(w->cboSheet->isEnabled());
    QStringList offered;
    for (int i = 0; i < w->cboSheet->count(); ++i)
        offered << w->cboSheet->itemText(i);
    EXPECT_EQ(offered, (QStringList{u"Trống"_s, u"Hướng dẫn"_s, u"Danh sách"_s}));
    EXPECT_EQ(w->cboSheet->currentText(), u"Hướng dẫn"_s);
    EXPECT_EQ(w->F1Book1->sheet().name(), u"Hướng dẫn"_s);

    // a range copied from the instructions by mistake; choosing the list shows it for a range again
    w->F1Book1->selectRange(0, 0, 1, 0);
    w->cmdDL_Click();
    w->cboSheet->setCurrentIndex(2);
    emit w->cboSheet->activated(2);
    EXPECT_EQ(w->F1Book1->sheet().name(), u"Danh sách"_s);
    EXPECT_FALSE(w->F1Book1->isHidden());
    EXPECT_EQ(buttons(w), (QStringList{u"cmdOpen"_s, u"cmdDL"_s, u"cmdOK_1"_s}));

    w->F1Book1->selectRange(1, 0, 2, 2);
    w->cmdDL_Click();
    EXPECT_EQ(gridRow(w, 2), (QStringList{u""_s, u"Đỗ Minh Khoa"_s, u"05/03/2011"_s, u"Nam"_s}));
    w->vsfSelect_ChooseKey(1, 1);
    w->vsfSelect_ChooseKey(2, 2);
    w->vsfSelect_ChooseKey(3, 3);
    w->vsfSelect_DblClick(0, 0);
    w->cmdOK_Click(0);
    ASSERT_FALSE(Forms::isLoaded(w));
    list->Timer1_Timer();
    const QStringList added = {u"4|Đỗ Minh Khoa|05/03/2011|Nam|*"_s, u"5|Vũ Thị Lan|20/11/2011|Nữ|*"_s, u"-->|||Nữ|"_s};
    EXPECT_EQ(listRows(), ListBefore + added);
}

// One click on a cell of the mapping row opens its list; a click on a copied
// cell opens nothing.
TEST_F(frmImHSExcelTest, OneClickOpensTheMappingList)
{
    frmImHSExcel* w = startImport();
    ASSERT_NE(w, nullptr);
    w->show();
    copyRange(w, "candidates-biff8.xls", 1, 2);
    grid::FlexGrid* g = w->vsfSelect;
    const auto click = [g](int row, int col) {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, col)).center());
    };
    const auto openList = [g]() -> QComboBox* {
        for (QComboBox* combo : g->viewport()->findChildren<QComboBox*>())
            if (combo->isVisible())
                return combo;
        return nullptr;
    };
    click(2, 2);
    EXPECT_FALSE(g->IsEditing());
    EXPECT_EQ(openList(), nullptr);

    const struct
    {
        int col;
        int entry;
        candidateimport::ColumnKey key;
    } picks[] = {{2, 2, candidateimport::ColumnKey::Birth}, {1, 1, candidateimport::ColumnKey::Name}};
    for (const auto& p : picks) {
        SCOPED_TRACE(p.col);
        click(1, p.col);
        ASSERT_TRUE(g->IsEditing());
        QComboBox* combo = openList();
        ASSERT_NE(combo, nullptr);
        EXPECT_TRUE(combo->view()->isVisible()); // the list is open
        combo->hidePopup();
        combo->setCurrentIndex(p.entry);
        emit combo->activated(p.entry);
        EXPECT_FALSE(g->IsEditing());
        EXPECT_EQ(w->mapping().keys.at(p.col - 1), p.key);
    }
    EXPECT_EQ(g->TextMatrix(1, 1), u"Họ và tên"_s);
    EXPECT_EQ(g->TextMatrix(1, 2), u"Ngày sinh"_s);
}

// The list window closed while the import was open: nothing is written
// anywhere, the operator is told, and the import closes.
TEST_F(frmImHSExcelTest, ListClosedMeanwhile)
{
    frmImHSExcel* w = startImport();
    ASSERT_NE(w, nullptr);
    copyRange(w, "candidates-biff8.xls", 1, 1);
    w->vsfSelect_ChooseKey(1, 1);
    w->vsfSelect_DblClick(0, 0);
    ASSERT_TRUE(Forms::unload(list));
    messages().expectMessage(u"Cửa sổ danh sách học sinh đã đóng"_s);
    w->cmdOK_Click(0);
    EXPECT_FALSE(Forms::isLoaded(w));
}

// Without a list window the import has nothing to append to and does not open.
TEST_F(frmImHSExcelTest, OpensOnlyOverAList)
{
    ASSERT_TRUE(Forms::unload(list));
    Forms::deleteUnloaded();
    mainwin::MainWindowCommands::open({u"frmImHSExcel"_s, mainwin::ShowMode::Child, nullptr, u"frmNHDSHS"_s});
    EXPECT_EQ(Forms::find<frmImHSExcel>(), nullptr);
}

// The file chosen: a cancel does nothing, a missing or unreadable file says
// so and leaves the sheet shown and the buttons as they were.
TEST_F(frmImHSExcelTest, FileMessages)
{
    frmImHSExcel* w = startImport();
    ASSERT_NE(w, nullptr);
    dialogs.expectOpen(QString());
    w->cmdOpen_Click();
    EXPECT_EQ(w->lbTieude_1->text(), u"Tên tệp Excel: "_s);

    dialogs.expectOpen(fixture("candidates-biff8.xls"));
    w->cmdOpen_Click();
    const struct
    {
        QString path;
        QString message;
    } cases[] = {
        {fixture("no-such-file.xls"), u"Tên tệp không tồn tại hoặc không hợp lệ!<bo Đó&ng><ie>"_s},
        {fixture("encrypted-biff8.xls"), u"Có thể file này có Password."_s},
        {fixture("damaged.xls"), u"Tệp Excel này bị hỏng"_s},
        {fixture("renamed-text.xls"), u"không phải là tệp Excel"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        dialogs.expectOpen(u"  "_s + c.path + u" "_s);
        messages().expectMessage(c.message);
        w->cmdOpen_Click();
        EXPECT_EQ(w->F1Book1->sheet().cell(1, 0).text, u"Nguyễn Văn An"_s);
        EXPECT_EQ(buttons(w), (QStringList{u"cmdOpen"_s, u"cmdDL"_s, u"cmdOK_1"_s}));
    }
    EXPECT_EQ(w->lbTieude_1->text(), u"Tên tệp Excell: "_s + fixture("renamed-text.xls"));
}

// A workbook whose every sheet is hidden, and a file of Excel 4, each say what
// they are; the sheet shown before stays.
TEST_F(frmImHSExcelTest, HiddenAndOlderWorkbookMessages)
{
    frmImHSExcel* w = startImport();
    ASSERT_NE(w, nullptr);
    dialogs.expectOpen(fixture("candidates-biff8.xls"));
    w->cmdOpen_Click();
    const struct
    {
        const char* file;
        QString message;
    } cases[] = {
        {"all-sheets-hidden.xls", u"không có trang tính nào được hiển thị"_s},
        {"excel4.xls", u"phiên bản Excel cũ"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        dialogs.expectOpen(fixture(c.file));
        messages().expectMessage(c.message);
        w->cmdOpen_Click();
        EXPECT_EQ(w->F1Book1->sheet().cell(1, 0).text, u"Nguyễn Văn An"_s);
        EXPECT_EQ(buttons(w), (QStringList{u"cmdOpen"_s, u"cmdDL"_s, u"cmdOK_1"_s}));
    }
}

// A sheet that spans the whole file format through one stray cell at IV65536:
// the whole sheet selected is refused with a message, and the sheet stays for
// another range; the list's range then copies as usual.
TEST_F(frmImHSExcelTest, ASelectionTooLargeForTheGridIsRefused)
{
    testsupport::TempDir dir;
    const QString path = dir.file(u"stray.xls"_s);
    sheet::SheetWriter writer;
    writer.setText(0, 0, u"Nguyễn Văn An"_s);
    writer.setText(0, 1, u"Nam"_s);
    writer.setText(65535, 255, u"x"_s);
    ASSERT_EQ(writer.save(path).kind, sheet::SheetWriteError::Kind::None);

    frmImHSExcel* w = startImport();
    ASSERT_NE(w, nullptr);
    dialogs.expectOpen(path);
    w->cmdOpen_Click();
    w->F1Book1->selectAll();
    messages().expectMessage(u"Vùng dữ liệu bạn chọn quá lớn (<b>65.536 dòng × 256 cột<nb>)"_s);
    w->cmdDL_Click();
    EXPECT_EQ(messages().pendingExpectations(), 0);
    EXPECT_EQ(w->mapping().rowCount(), 0);
    EXPECT_EQ(buttons(w), (QStringList{u"cmdOpen"_s, u"cmdDL"_s, u"cmdOK_1"_s}));

    w->F1Book1->selectRange(0, 0, 0, 1);
    w->cmdDL_Click();
    EXPECT_EQ(gridRow(w, 2), (QStringList{QString(), u"Nguyễn Văn An"_s, u"Nam"_s}));
    EXPECT_EQ(buttons(w), (QStringList{u"cmdOpen"_s, u"cmdOK_0"_s, u"cmdChon"_s, u"cmdOK_1"_s}));
}

// Only the mapping row offers the list, and a pick there sets the column's
// key; the copied cells cannot be edited.
TEST_F(frmImHSExcelTest, MappingRowOffersTheList)
{
    frmImHSExcel* w = startImport();
    ASSERT_NE(w, nullptr);
    w->show();
    copyRange(w, "candidates-biff8.xls", 1, 2);
    grid::FlexGrid* g = w->vsfSelect;
    g->setRow(2);
    g->setCol(1);
    EXPECT_FALSE(g->EditCell());
    g->setRow(1);
    g->setCol(0);
    EXPECT_FALSE(g->EditCell());
    g->setCol(3);
    ASSERT_TRUE(g->EditCell());
    auto* combo = g->viewport()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->itemText(3), u"Giới tính"_s);
    combo->setCurrentIndex(3);
    emit combo->activated(3);
    EXPECT_EQ(g->ColKey(3), u"gioitinh"_s);
    EXPECT_EQ(w->mapping().keys.at(2), candidateimport::ColumnKey::Gender);
    EXPECT_EQ(g->TextMatrix(1, 3), u"Giới tính"_s);

    // A double click on the corner above the ticks ticks every row.
    QHeaderView* top = g->horizontalHeader();
    QTest::mouseDClick(top->viewport(), Qt::LeftButton, {},
                       QPoint(top->sectionViewportPosition(0) + top->sectionSize(0) / 2, top->height() / 4));
    EXPECT_EQ(g->CellChecked(2, 0), grid::Checked);
    EXPECT_EQ(g->CellChecked(3, 0), grid::Checked);
    // A click on a row's box unticks it.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(3, 0)).center());
    EXPECT_EQ(g->CellChecked(2, 0), grid::Checked);
    EXPECT_EQ(g->CellChecked(3, 0), grid::Unchecked);
}

} // namespace
