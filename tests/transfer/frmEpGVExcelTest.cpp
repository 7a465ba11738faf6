#include "data/ExamWindowFixture.h"

#include "CandidateListExportReadBack.h"
#include "candidates/frmNHDSHS.h"
#include "common/MainWindowCommands.h"
#include "common/Progress.h"
#include "common/ProgressWindow.h"
#include "data/CurrentExam.h"
#include "data/ExamArchive.h"
#include "data/SchoolSettings.h"
#include "platform/dialogs/ScriptedDialogProvider.h"
#include "platform/files/FileError.h"
#include "platform/files/WholeFile.h"
#include "platform/grid/FlexGrid.h"
#include "platform/sheet/SheetReader.h"
#include "platform/text/VietTextHelper.h"
#include "support/TempDir.h"
#include "transfer/TransferWindows.h"
#include "transfer/frmEpGVExcel.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

constexpr int Yes = 6;
constexpr int No = 7;
constexpr int Tcvn3 = 1;

// A file standing where the export goes.
bool writeOldList(const QString& path)
{
    QFile old(path);
    return old.open(QIODevice::WriteOnly) && old.write("the old list") == 12;
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An exam of entered candidates on a school whose data is kept in TCVN3: one
// group "Khối 10 - Tự nhiên" of three candidates, its list window loaded.
class frmEpGVExcelTest : public testsupport::ExamWindowFixture
{
protected:
    void SetUp() override
    {
        ExamWindowFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(openExamSchool({.charset = Tcvn3, .pupils = 10}));
        ASSERT_TRUE(ClearExamTables(YearConnection));
        YearConnection.execute(u"INSERT INTO exmInfo (ExamCode, ExamName, ExamDataType) VALUES ('KT01', 'Thi', 1)"_s);
        CurrentExam.ExamDataType = 1;
        SchoolName = VietTextHelper::encode(u"Trường Lê Quý Đôn"_s, Tcvn3);
        YearConnection.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom, GP, SLMonthi) VALUES ('A', ?, NULL, 1)"_s,
                               {VietTextHelper::encode(u"Khối 10 - Tự nhiên"_s, Tcvn3)});
        const QString names[] = {u"Nguyễn Thị Ánh"_s, u"Đặng Văn Ước"_s, u"Lê Bảo"_s};
        for (int n = 1; n <= 3; ++n)
            YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, HotenIndex, Ngaysinh, "
                                   u"Gioitinh) VALUES (?, 'A', ?, ?, date('2010-01-01', ?), ?)"_s,
                                   {QString(u"C"_s + QString::number(n)), VietTextHelper::encode(names[n - 1], Tcvn3),
                                    QString(u"k"_s + QString::number(n)),
                                    QString(u"+"_s + QString::number(n - 1) + u" days"_s), n == 2 ? -1 : 0});
        RegisterTransferWindows();
        list = Forms::get<frmNHDSHS>();
        ASSERT_TRUE(list->blLoaded);
        ASSERT_EQ(list->vsfDSHS->Rows(), 5); // header, three candidates, the new-entry row
    }

    void TearDown() override
    {
        mainwin::MainWindowCommands::clear();
        ExamWindowFixture::TearDown();
    }

    frmEpGVExcel* exportWindow()
    {
        auto* w = Forms::get<frmEpGVExcel>();
        EXPECT_TRUE(w->isLoaded);
        return w;
    }

    // The window with `chosen` picked in its save dialog.
    frmEpGVExcel* choose(const QString& chosen)
    {
        frmEpGVExcel* w = exportWindow();
        dialogs.expectSave(chosen);
        w->cmdOpen_Click();
        return w;
    }

    frmNHDSHS* list = nullptr;
    testsupport::TempDir dir;
    dialogs::ScriptedDialogScope dialogScope{testsupport::failOnUnexpected};
    dialogs::ScriptedDialogProvider& dialogs = dialogScope.provider();
};

// The list's export button opens the window modally; Cancel writes nothing.
TEST_F(frmEpGVExcelTest, TheListsExportButtonOpensItModally)
{
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* w = Forms::find<frmEpGVExcel>();
        ASSERT_NE(w, nullptr);
        shown = w->isVisible() && w->isModal() && QApplication::activeModalWidget() == w;
        EXPECT_EQ(w->windowTitle(), u"Chuyen danh sach hoc sinh ra Excel"_s);
        EXPECT_EQ(w->GetExportedOpject(), list->vsfDSHS);
        w->cmdCancel_Click();
    });
    list->Toolbar1_ButtonClick(u"Export"_s);
    EXPECT_TRUE(shown);
    EXPECT_EQ(Forms::find<frmEpGVExcel>(), nullptr);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// The list as shown (an unsaved edit, a deleted row hidden) goes into the file
// under its heading, in Unicode although the school keeps TCVN3; the new-entry
// row does not.
TEST_F(frmEpGVExcelTest, WritesTheListAsShownWithoutTheEntryRow)
{
    list->vsfDSHS->setTextMatrix(1, frmNHDSHS::ColHoten, u"Nguyễn Thị Ánh Dương"_s); // not saved
    list->vsfDSHS->setRowHidden(2, true);                                            // deleted, not saved
    frmEpGVExcel* w = choose(dir.file(u"ds"_s));
    EXPECT_EQ(dialogs.last().file.title, u"Chon duong dan luu tep Excel"_s);
    EXPECT_EQ(w->txtDD->text(), dir.file(u"ds.xls"_s));
    EXPECT_EQ(w->targetPath, dir.file(u"ds.xls"_s));
    w->cmdOk_Click();
    EXPECT_FALSE(Forms::isLoaded(w));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // the header and two candidates by four columns, all copied
    EXPECT_EQ(w->prgGV->maximum(), 12);
    EXPECT_EQ(w->prgGV->value(), 12);

    const auto read = sheet::ReadSheetFile(dir.file(u"ds.xls"_s));
    ASSERT_TRUE(read.ok()) << read.error.detail.toStdString();
    QStringList rows;
    for (int r = 0; r < read.sheet.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < read.sheet.columnCount(); ++c)
            cells << read.sheet.cell(r, c).text;
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        rows << cells.join(u'|');
    }
    const QStringList wanted = {
        u""_s,
        u""_s,
        u"|Trường Lê Quý Đôn|||Danh sách học sinh"_s,
        u""_s,
        u"|" + CurrentSchoolYear + u"||||Nhóm Khối 10 - Tự nhiên||||Số học sinh đăng ký: 3"_s,
        u""_s,
        u"|STT|Họ và tên|Ngày sinh|Giới tính"_s,
        u"|1|Nguyễn Thị Ánh Dương|01/01/2010|Nữ"_s,
        u"|3|Lê Bảo|03/01/2010|Nữ"_s,
    };
    EXPECT_EQ(rows, wanted);
}

TEST_F(frmEpGVExcelTest, RefusesAnEmptyPathAndACancelledChoiceEmptiesIt)
{
    frmEpGVExcel* w = exportWindow();
    messages().expectMessage(u"Bạn phải chọn đường dẫn lưu tệp dữ liệu Excel!"_s);
    w->cmdOk_Click();

    dialogs.expectSave(dir.file(u"ds.xls"_s));
    w->cmdOpen_Click();
    dialogs.expectSave(QString()); // cancelled
    w->cmdOpen_Click();
    EXPECT_EQ(w->txtDD->text(), QString());
    messages().expectMessage(u"Bạn phải chọn đường dẫn lưu tệp dữ liệu Excel!"_s);
    w->cmdOk_Click();
    EXPECT_TRUE(Forms::isLoaded(w));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// An existing file is replaced only on yes; on no it and the window stay.
TEST_F(frmEpGVExcelTest, AnExistingFileIsReplacedOnlyOnYes)
{
    const QString path = dir.file(u"ds.xls"_s);
    ASSERT_TRUE(writeOldList(path));
    frmEpGVExcel* w = choose(path);
    messages().expectMessage(u"Tên tệp này đã tồn tại!<br>Bạn có muốn ghi đè không?"_s, No);
    w->cmdOk_Click();
    EXPECT_TRUE(Forms::isLoaded(w));
    EXPECT_EQ(contents(path), QByteArray("the old list"));

    messages().expectMessage(u"Tên tệp này đã tồn tại!"_s, Yes);
    w->cmdOk_Click();
    EXPECT_FALSE(Forms::isLoaded(w));
    const auto read = sheet::ReadSheetFile(path);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.sheet.cell(9, 2).text, u"Lê Bảo"_s);
}

// Cancelled from the progress window, the export writes nothing, keeps the
// old file and the window, and says nothing.
TEST_F(frmEpGVExcelTest, ACancelledExportKeepsTheOldFileAndTheWindow)
{
    const QString path = dir.file(u"ds.xls"_s);
    ASSERT_TRUE(writeOldList(path));
    frmEpGVExcel* w = choose(path);
    SilentProgress progress;
    progress.cancelAtStep = 2;
    {
        const ProgressScope installed(progress);
        messages().expectMessage(u"Tên tệp này đã tồn tại!"_s, Yes);
        w->cmdOk_Click();
    }
    EXPECT_TRUE(Forms::isLoaded(w));
    EXPECT_TRUE(w->cmdOk->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(contents(path), QByteArray("the old list"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"ds.xls"_s});
}

// A save that fails says why and keeps the old file, the window and its
// button; the operator can then choose another file.
TEST_F(frmEpGVExcelTest, AFailedSaveKeepsTheOldFileAndTheWindow)
{
    const QString path = dir.file(u"ds.xls"_s);
    ASSERT_TRUE(writeOldList(path));
    grid::FlexGrid* g = list->vsfDSHS;
    g->setRows(65536); // a list longer than the file can hold
    frmEpGVExcel* w = choose(path);
    messages().expectMessage(u"Tên tệp này đã tồn tại!"_s, Yes);
    messages().expectMessage(u"Không thể ghi được tệp Excel!"_s);
    w->cmdOk_Click();
    EXPECT_TRUE(Forms::isLoaded(w));
    EXPECT_TRUE(w->cmdOk->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(contents(path), QByteArray("the old list"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"ds.xls"_s});

    g->setRows(5);
    dialogs.expectSave(dir.file(u"ds2.xls"_s));
    w->cmdOpen_Click();
    w->cmdOk_Click();
    EXPECT_FALSE(Forms::isLoaded(w));
    EXPECT_TRUE(sheet::ReadSheetFile(dir.file(u"ds2.xls"_s)).ok());
}

// A save refused (a read-only file at the target) puts the window back as it
// was before OK once the message is answered: the bar at its start, the
// buttons enabled, the window active with the keyboard on it. From there the
// operator picks another name and saves it with the keys alone.
TEST_F(frmEpGVExcelTest, AReadOnlyTargetLeavesTheWindowReadyForAnotherName)
{
    const QString path = dir.file(u"ds.xls"_s);
    ASSERT_TRUE(writeOldList(path));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther)); // 0444
    // the program's own progress window, shown at once: it takes the activation while it is up
    ProgressWindow progress;
    progress.setDialogDelay(0);
    const ProgressScope installed(progress);
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto* w = Forms::find<frmEpGVExcel>();
        ASSERT_NE(w, nullptr);
        const auto bar = [w] { return QList<int>{w->prgGV->minimum(), w->prgGV->maximum(), w->prgGV->value()}; };
        const QList<int> barAtStart = bar();
        dialogs.expectSave(path);
        QTest::mouseClick(w->cmdOpen, Qt::LeftButton);
        messages().expectMessage(u"Tên tệp này đã tồn tại!"_s, Yes);
        messages().expectMessage(u"Không thể ghi"_s);
        QTest::mouseClick(w->cmdOk, Qt::LeftButton);
        ASSERT_TRUE(Forms::isLoaded(w));
        EXPECT_TRUE(messages().last().text.contains(files::reasonOf(files::Cause::NoPermission)));
        EXPECT_EQ(bar(), barAtStart);
        EXPECT_TRUE(w->cmdOk->isEnabled() && w->cmdOpen->isEnabled() && w->cmdCancel->isEnabled());
        EXPECT_TRUE(w->txtDD->isEnabled());
        EXPECT_EQ(w->txtDD->text(), path);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::activeWindow(), w);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->window(), w);

        // from the keyboard: Tab to "&Chọn thư mục...", Space chooses another name, Enter saves
        for (int tabs = 0; tabs < 8 && QApplication::focusWidget() != w->cmdOpen; ++tabs)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), w->cmdOpen);
        dialogs.expectSave(dir.file(u"ds2"_s));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(w->txtDD->text(), dir.file(u"ds2.xls"_s));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(Forms::isLoaded(w));
        ran = true;
    });
    list->Toolbar1_ButtonClick(u"Export"_s);
    EXPECT_TRUE(ran);
    EXPECT_EQ(contents(path), QByteArray("the old list"));
    const auto read = sheet::ReadSheetFile(dir.file(u"ds2.xls"_s));
    ASSERT_TRUE(read.ok()) << read.error.detail.toStdString();
    EXPECT_EQ(read.sheet.cell(9, 2).text, u"Lê Bảo"_s);
}

// When only the folder's flush fails, after the new file took the old one's
// place, the save is done: one message says the new file is written and may
// not be on disk yet, and the window closes as after any save.
TEST_F(frmEpGVExcelTest, AFolderThatCannotBeFlushedSaysTheNewFileIsInPlace)
{
    const QString path = dir.file(u"ds.xls"_s);
    ASSERT_TRUE(writeOldList(path));
    files::FileError flush = files::FileError::fromErrno(EIO, files::FileError::Step::Place, {});
    flush.placed = true;
    const QString warning = flush.reason() + u"<bo Đồ&ng ý><ix>"_s;
    ASSERT_TRUE(warning.contains(u"Tệp mới đã được ghi nhưng có thể chưa được lưu hẳn xuống ổ đĩa."_s));
    files::setSyncFault([](const QString& flushed) { return QFileInfo(flushed).isDir() ? EIO : 0; });
    const auto noFault = qScopeGuard([] { files::setSyncFault({}); });
    frmEpGVExcel* w = choose(path);
    messages().expectMessage(u"Tên tệp này đã tồn tại!"_s, Yes);
    messages().expectMessage(warning);
    w->cmdOk_Click();
    ASSERT_EQ(messages().shown().size(), 2);
    EXPECT_EQ(messages().last().text, warning); // no "Không thể ghi đè được tệp Excel!" above it
    EXPECT_FALSE(Forms::isLoaded(w));
    const auto read = sheet::ReadSheetFile(path);
    ASSERT_TRUE(read.ok()) << read.error.detail.toStdString();
    EXPECT_EQ(read.sheet.cell(9, 2).text, u"Lê Bảo"_s);
}

} // namespace

namespace {

// Saved over a link (to a file in a shared folder), the export writes the linked file whole
// and the link stays a link; neither folder keeps a temporary file.
TEST_F(frmEpGVExcelTest, AnExportOverALinkWritesTheLinkedFile)
{
    const testsupport::TempDir shared;
    const QString linked = shared.file(u"ds.xls"_s);
    ASSERT_TRUE(writeOldList(linked));
    const QString path = dir.file(u"ds.xls"_s);
    ASSERT_TRUE(QFile::link(linked, path));
    frmEpGVExcel* w = choose(path);
    messages().expectMessage(u"Tên tệp này đã tồn tại!"_s, Yes);
    w->cmdOk_Click();
    EXPECT_FALSE(Forms::isLoaded(w));
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    const auto read = sheet::ReadSheetFile(linked);
    ASSERT_TRUE(read.ok()) << read.error.detail.toStdString();
    EXPECT_EQ(read.sheet.cell(9, 2).text, u"Lê Bảo"_s);
    for (const QString& folder : {dir.path(), shared.path()})
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{u"ds.xls"_s});
}

} // namespace
