/*
 * Drives the exam-period commands of the main window against a fixture's school-year database:
 * backing up an exam, locking it, reopening a locked exam from the list or from an outside
 * archive, and opening other school data. Each test builds an exam with createExam and fillExam.
 * It installs a ScriptedMessageScope that fails on any message it was not told to expect, then
 * either runs a menu command through MainWindowCommands or calls the command function directly
 * with writeArchive as the backup step. State is shared through globals such as YearConnection,
 * ExamDataStatus, CurrentExam and CurrentUser, and through the fixture's host, which records the
 * caption, menu updates and logins. Expectations are queued before the call that raises the
 * message.
 */
#include "ExamPeriodFixture.h"

#include "common/Progress.h"
#include "mainwin/ExamPeriods.h"
#include "mainwin/frmBackupWaiting.h"
#include "mainwin/frmChonKythi.h"
#include "platform/db/LockMarker.h"
#include "platform/dialogs/ScriptedDialogProvider.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "support/FailOnUnexpected.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;
using mainwin::OpenRequest;

namespace {

// Reads the whole file. A missing or unreadable file gives an empty array, so a before-and-after
// comparison also holds where no archive existed at the path.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The archive-writing step handed to RunLockCommand and RunBackupCommand, so those tests run
// without the waiting window. It returns BackupAndVerify's result on the year connection, and a
// false return is the case in which the lock reports BackupMissing.
bool writeArchive(const QString& path)
{
    return BackupAndVerify(YearConnection, path);
}

// Adds to the exam fixture a progress sink that counts starts, steps and ends for the whole of
// each test. It also adds helpers that empty the working exam and make archives outside the year
// folder.
class ExamPeriodsTest : public testsupport::ExamPeriodFixture
{
public:
    // Long work reports here (unless it shows a window of its own).
    SilentProgress progress;

protected:
    // The working tables hold no exam, as after a lock: the operators stay.
    void emptyWorkingExam()
    {
        // Clears the stored examDataStatus together with the ExamDataStatus and CurrentExam
        // globals. Later checks read the stored flag and the global separately, and both must say
        // there is no exam. exmUsers is never deleted here.
        db::Connection year(YearConnection);
        year.execute(u"DELETE FROM exmDiem"_s);
        year.execute(u"DELETE FROM exmChitietThi"_s);
        year.execute(u"DELETE FROM exmDangKyThi"_s);
        year.execute(u"DELETE FROM exmPhanNhomMon"_s);
        year.execute(u"DELETE FROM exmDSnhom"_s);
        year.execute(u"DELETE FROM exmInfo"_s);
        year.execute(u"UPDATE exmSYSVARS SET sDefault = '0' WHERE sVar = 'examDataStatus'"_s);
        ExamDataStatus = 0;
        CurrentExam = ExamInfo();
    }

    // An archive of the working exam outside the year's folder, changed by `edit`.
    QString outsideArchive(const std::function<void(db::Connection&)>& edit = {},
                           const QString& name = u"KT01.exm"_s)
    {
        // The elsewhere folder is made first so BackupExamData has a directory to write into. The
        // default name KT01.exm is the same as the year-folder archive, so only the folder tells
        // the two apart.
        QDir().mkpath(tempFile(u"elsewhere"_s));
        const QString path = tempFile(u"elsewhere/"_s + name);
        // EXPECT, not ASSERT, because gtest's ASSERT cannot be used in a function that returns a
        // value. A failed backup is recorded and the path is still returned.
        EXPECT_TRUE(BackupExamData(YearConnection, path));
        // The edit runs on its own connection to the archive file. That connection is closed
        // before the path is returned, so no handle to the archive stays open while the code under
        // test reads it.
        if (edit) {
            db::Connection file = db::Connection::open(path);
            edit(file);
            file.close();
        }
        return path;
    }

private:
    // Declared after progress, and members are built in declaration order, so progress exists when
    // the scope takes it. The scope also ends before progress is destroyed.
    ProgressScope m_progressInstalled{progress};
};

TEST_F(ExamPeriodsTest, BackupLockAndReopenFromTheListGiveTheSameExam)
{
    createExam(u"KT01"_s);
    // fillExam(30, 3) yields 90 exmDiem rows, which the assertion below checks so the round trip
    // compares a filled marks table.
    fillExam(30, 3);
    // Taken before the lock so the reopened exam can be compared, table by table, with what was
    // there.
    const auto before = snapshot();
    ASSERT_EQ(before.value(u"exmDiem"_s).size(), 90);

    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    // Answered with 6, the yes answer in this file, so the lock goes ahead and empties the tables.
    messages->expectMessage(u"Lệnh Khóa sổ Kỳ thi sẽ Xóa dữ liệu"_s, 6);
    // The program's own lock: the waiting window writes the archive.
    ASSERT_TRUE(MainWindowCommands::open(OpenRequest{u"mnuKhoasoKythi"_s}));

    // The archive sits in an Exam2026 folder under the data folder and is named by the exam code.
    // ExamArchivePath must give this same path.
    const QString archive = dataDir() + u"/Exam2026/KT01.exm"_s;
    EXPECT_EQ(ExamArchivePath(u"KT01"_s), archive);
    EXPECT_TRUE(QFileInfo(archive).isFile());
    // Every archived table must be empty after the lock. exmList is not among them and still holds
    // one row.
    for (const QString& table : ArchivedExamTables())
        EXPECT_EQ(count(u"SELECT COUNT(*) FROM "_s + table), 0) << table.toStdString();
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM exmList"_s), 1);
    EXPECT_EQ(count(u"PRAGMA foreign_keys"_s), 1);   // suspended for the emptying only
    EXPECT_EQ(storedExamDataStatus(), u"0"_s);
    EXPECT_EQ(ExamDataStatus, 0);
    EXPECT_TRUE(CurrentExam.ExamCode.isEmpty());
    EXPECT_EQ(CurrentExam.ExamStatus, 0);
    // The caption goes back to the year's alone, and the menus are refreshed at least once.
    EXPECT_EQ(host.caption, yearCaption());
    EXPECT_GT(host.menuUpdates, 0);

    // Opened again from the list: the same exam, row for row.
    frmChonKythi* dlg = Forms::get<frmChonKythi>();
    ASSERT_TRUE(dlg->isLoaded);
    EXPECT_EQ(dlg->cboChonKythi->currentText(), u"Kiểm tra học kỳ I"_s);
    EXPECT_EQ(dlg->mskNgayBDThi->text(), u"15/12/2026"_s);
    EXPECT_EQ(dlg->ChosenArchive(), archive);
    // Choosing restores the archive into the working tables.
    dlg->cmdChon_Click();

    // An equal snapshot means every row came back as it was.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(ExamDataStatus, 1);
    EXPECT_EQ(storedExamDataStatus(), u"1"_s);
    EXPECT_EQ(CurrentExam.ExamCode, u"KT01"_s);
    EXPECT_EQ(CurrentExam.ExamDate, u"15/12/2026"_s);
    EXPECT_EQ(host.caption, yearCaption() + u"[KT01:15/12/2026]"_s);
    // No login is asked, because the operator logged in is among the archive's operators.
    EXPECT_EQ(host.logins, 0);   // the operator is one of the exam's
    EXPECT_FALSE(Forms::isLoaded(dlg));
}

// The lock frees the emptied tables' pages without zeroing them first; the
// connection's own setting for that is back once the lock is over.
TEST_F(ExamPeriodsTest, TheLockLeavesTheConnectionsSecureDeleteAsItWas)
{
    // Runs once with secure_delete off and once on. Each pass makes its own exam, KS0 or KS1, so
    // the second lock writes a different archive file and is not asked about overwriting the
    // first.
    for (const int setting : {0, 1}) {
        SCOPED_TRACE(setting);
        const QString code = u"KS"_s + QString::number(setting);
        createExam(code);
        fillExam(20, 2);
        // Set after filling, so the value in force when the lock starts is the one that must be
        // back afterwards.
        YearConnection.execute(u"PRAGMA secure_delete = "_s + QString::number(setting));
        ScriptedMessageScope messages(testsupport::failOnUnexpected);
        messages->expectMessage(u"Lệnh Khóa sổ Kỳ thi sẽ Xóa dữ liệu"_s, 6);
        // ASSERT stops the pass if the lock does not complete, since the checks below only mean
        // something after a lock.
        ASSERT_EQ(RunLockCommand(writeArchive), LockOutcome::Locked);
        EXPECT_EQ(count(u"SELECT COUNT(*) FROM exmDiem"_s), 0);
        EXPECT_EQ(count(u"PRAGMA secure_delete"_s), setting);
        EXPECT_EQ(count(u"PRAGMA foreign_keys"_s), 1);
    }
}

// What happens to the lock when its backup does not write the archive.
struct KeptCase
{
    // Used as the test's parameter name.
    const char* name;
    // Runs after the lock's question is queued and before the snapshot. It sets up one way for the
    // backup to fail: an older archive, changed working tables, a held LockMarker, a blocked
    // folder or an armed cancel. It also queues the messages that failure raises.
    std::function<void(ExamPeriodsTest&, ScriptedMessageScope&, std::optional<db::LockMarker>&)> prepare;
};

class LockKeepsTheExam : public ExamPeriodsTest, public ::testing::WithParamInterface<KeptCase>
{
};

TEST_P(LockKeepsTheExam, WhenTheBackupIsNotWritten)
{
    createExam(u"KT01"_s);
    fillExam(10, 2);
    // Computed before any case runs. Some cases create this file and others leave it missing;
    // contents() then reads an empty array both before and after.
    const QString archive = ExamArchivePath(u"KT01"_s);

    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    // Lives until the end of the test, so a marker emplaced by a case still holds the archive
    // while the lock runs.
    std::optional<db::LockMarker> marker;
    messages->expectMessage(u"Lệnh Khóa sổ Kỳ thi"_s, 6);
    GetParam().prepare(*this, messages, marker);
    // Taken after prepare, so the case's own changes, such as the deleted M0 marks, are part of
    // what must survive the failed lock.
    const auto before = snapshot();
    const QByteArray oldArchive = contents(archive);
    // The closing notice that the lock was not done comes after any message the case queued.
    messages->expectMessage(u"Lệnh Khóa sổ Kỳ thi không được thực hiện, dữ liệu kỳ thi vẫn được giữ nguyên"_s);

    // Every case expects BackupMissing: whatever stopped the archive, the lock must not empty the
    // tables.
    EXPECT_EQ(RunLockCommand(writeArchive), LockOutcome::BackupMissing);

    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(ExamDataStatus, 1);
    EXPECT_EQ(storedExamDataStatus(), u"1"_s);
    EXPECT_EQ(CurrentExam.ExamCode, u"KT01"_s);
    EXPECT_EQ(contents(archive), oldArchive);   // an older archive is left as it was
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LockKeepsTheExam,
    ::testing::Values(
        KeptCase{"OverwriteDeclined",
                 [](ExamPeriodsTest&, ScriptedMessageScope& m, std::optional<db::LockMarker>&) {
                     // An archive is written, then M0's marks are deleted so the working tables
                     // differ from it. Answering 7, the no answer, to the overwrite question
                     // leaves the old file, which the final contents check finds unchanged.
                     QDir().mkpath(ExamArchiveFolder());
                     ASSERT_TRUE(BackupExamData(YearConnection, ExamArchivePath(u"KT01"_s)));
                     YearConnection.execute(u"DELETE FROM exmDiem WHERE MaMon = 'M0'"_s);
                     m->expectMessage(u"Bạn có muốn ghi đè không"_s, 7);
                 }},
        KeptCase{"ArchiveInUse",
                 [](ExamPeriodsTest&, ScriptedMessageScope& m, std::optional<db::LockMarker>& marker) {
                     QDir().mkpath(ExamArchiveFolder());
                     ASSERT_TRUE(BackupExamData(YearConnection, ExamArchivePath(u"KT01"_s)));
                     YearConnection.execute(u"DELETE FROM exmDiem WHERE MaMon = 'M0'"_s);
                     marker.emplace(ExamArchivePath(u"KT01"_s));   // this program holds it open
                     // The overwrite is agreed to; only then does the held file stop the copy.
                     m->expectMessage(u"Bạn có muốn ghi đè không"_s, 6);
                     m->expectMessage(u"đang bị mở, không thể ghi đè được"_s);
                 }},
        KeptCase{"FolderCannotBeMade",
                 [](ExamPeriodsTest&, ScriptedMessageScope& m, std::optional<db::LockMarker>&) {
                     // A plain file with the Exam2026 folder's name means the folder cannot be
                     // made. The lock fails before a file name is ready, so no overwrite question
                     // is asked.
                     QFile blocker(DataDir + u"/Exam2026"_s);
                     ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
                     m->expectMessage(u"Lỗi khi <b>lấy tên file để backup"_s);
                 }},
        KeptCase{"ArchivePathIsAFolder",
                 [](ExamPeriodsTest&, ScriptedMessageScope& m, std::optional<db::LockMarker>&) {
                     // A folder where the archive should be: the copy cannot be put in place.
                     QDir().mkpath(ExamArchivePath(u"KT01"_s));
                     // Something already exists at the archive path, so the overwrite question
                     // still comes and is agreed to before the copy fails.
                     m->expectMessage(u"Bạn có muốn ghi đè không"_s, 6);
                     m->expectMessage(u"Không thể ghi đè được tệp dữ liệu kỳ thi hiện thời"_s);
                 }},
        KeptCase{"BackupCancelled",
                 [](ExamPeriodsTest& t, ScriptedMessageScope& m, std::optional<db::LockMarker>&) {
                     QDir().mkpath(ExamArchiveFolder());
                     ASSERT_TRUE(BackupExamData(YearConnection, ExamArchivePath(u"KT01"_s)));
                     YearConnection.execute(u"DELETE FROM exmDiem WHERE MaMon = 'M0'"_s);
                     // Cancels three steps past the current count, which falls among the per-table
                     // steps of the copy. The cancelled backup must report failure and leave the
                     // older archive as it was.
                     t.progress.cancelAtStep = t.progress.steps + 3;   // among the tables
                     m->expectMessage(u"Bạn có muốn ghi đè không"_s, 6);
                     m->expectMessage(u"Backup dữ liệu kỳ thi<nu> không thành công"_s);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExamPeriodsTest, BackupWritesTheArchiveInTheYearFolderWithoutAMessage)
{
    createExam(u"KT01"_s);
    fillExam(5, 2);
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    // The year folder does not exist yet. The backup must create it and raise no message, since
    // nothing is queued and any unexpected message fails the test.
    ASSERT_FALSE(QFileInfo::exists(dataDir() + u"/Exam2026"_s));

    ASSERT_TRUE(MainWindowCommands::open(OpenRequest{u"mnuBackupDulieu"_s}));

    const QString archive = dataDir() + u"/Exam2026/KT01.exm"_s;
    // fillExam(5, 2) gives the 10 mark rows checked below, which shows the backup left the working
    // tables whole.
    EXPECT_TRUE(ArchiveMatchesWorkingTables(YearConnection, archive));
    EXPECT_EQ(ExamDataStatus, 1);   // a backup keeps the exam
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM exmDiem"_s), 10);

    // Overwriting, when agreed, replaces the archive with the exam as it is now.
    YearConnection.execute(u"DELETE FROM exmDiem WHERE MaMon = 'M1'"_s);
    // Deleting M1's marks makes the archive stale, which the check must notice before the second
    // backup.
    EXPECT_FALSE(ArchiveMatchesWorkingTables(YearConnection, archive));
    messages->expectMessage(u"Bạn có muốn ghi đè không"_s, 6);
    EXPECT_EQ(RunBackupCommand(writeArchive), BackupOutcome::Written);
    EXPECT_TRUE(ArchiveMatchesWorkingTables(YearConnection, archive));
}

TEST_F(ExamPeriodsTest, TheBackupStepsOnceATableAndACancelledOneLeavesNoFile)
{
    createExam(u"KT01"_s);
    fillExam(5, 2);
    QDir().mkpath(ExamArchiveFolder());
    const QString path = ExamArchivePath(u"KT01"_s);

    // No archive exists yet, so no overwrite question is asked and none is queued.
    ASSERT_TRUE(BackupAndVerify(YearConnection, path));
    const qint64 tables = ArchivedExamTables().size();
    EXPECT_EQ(progress.starts, 2);   // the backup with its read-back, and the copy within it
    EXPECT_EQ(progress.ends, 2);
    // One step per archived table: steps, total and done all equal the table count.
    EXPECT_EQ(progress.steps, tables);
    EXPECT_EQ(progress.total, tables);
    EXPECT_EQ(progress.done, tables);
    EXPECT_EQ(progress.caption, BackupProgressCaption());

    QFile::remove(path);
    const qint64 stepsBefore = progress.steps;
    // The file is removed first, so the second backup has nothing to overwrite and raises no
    // question. It is then cancelled two steps in.
    progress.cancelAtStep = stepsBefore + 2;
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    messages->expectMessage(u"Backup dữ liệu kỳ thi<nu> không thành công"_s);
    EXPECT_FALSE(BackupAndVerify(YearConnection, path));
    EXPECT_EQ(progress.steps - stepsBefore, 2);   // stopped after the second table
    // Every progress that was started is ended, even on cancel.
    EXPECT_EQ(progress.ends, progress.starts);
    EXPECT_TRUE(QDir(ExamArchiveFolder()).entryList(QDir::Files).isEmpty());   // the partial copy is gone
}

TEST_F(ExamPeriodsTest, TheWaitingWindowIsUpFromBeforeTheCopyUntilItHasEnded)
{
    createExam(u"KT01"_s);
    fillExam(5, 2);
    QDir().mkpath(ExamArchiveFolder());
    const QString path = ExamArchivePath(u"KT01"_s);
    ScriptedMessageScope messages(testsupport::failOnUnexpected);

    bool upBeforeTheCopy = false;
    bool stayedUp = false;
    // A zero timer fires from the first event loop entered, the one run while the waiting window
    // is up. At that moment the window must be visible and modal, the archive not yet written, and
    // the override cursor a wait cursor.
    QTimer::singleShot(0, [&] {
        frmBackupWaiting* waiting = Forms::find<frmBackupWaiting>();
        ASSERT_NE(waiting, nullptr);
        upBeforeTheCopy = waiting->isVisible() && waiting->isModal() && !QFileInfo::exists(path)
                          && QApplication::overrideCursor()
                          && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        // Both ways of closing are tried, and the window must ignore them and stay visible until
        // the copy is over.
        waiting->reject();   // Escape
        waiting->close();    // the window manager's close
        stayedUp = waiting->isVisible();
    });
    EXPECT_TRUE(WriteArchiveWithWaitingWindow(path));

    EXPECT_TRUE(upBeforeTheCopy);
    EXPECT_TRUE(stayedUp);
    EXPECT_TRUE(ArchiveMatchesWorkingTables(YearConnection, path));
    // Afterwards the window is gone and no override cursor is left.
    EXPECT_EQ(Forms::find<frmBackupWaiting>(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(progress.starts, 0);   // the waiting window's progress took the work
}

TEST_F(ExamPeriodsTest, CommandsWithoutAnExamAreRefused)
{
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    // With no exam, the backup and the lock are refused with two different texts, so each refusal
    // path is checked on its own.
    messages->expectMessage(u"Không thể thực hiện được lệnh này<b>!<nb><bo Đó&ng><ix>"_s);
    EXPECT_EQ(RunBackupCommand(writeArchive), BackupOutcome::NoExam);
    messages->expectMessage(u"Không thể thực hiện được lệnh này!<bo Đó&ng><ix>"_s);
    // The lock's refusal comes back as NotConfirmed, the same outcome as the no answer below.
    EXPECT_EQ(RunLockCommand(writeArchive), LockOutcome::NotConfirmed);

    // Answering no to the lock's question changes nothing.
    createExam(u"KT01"_s);
    messages->expectMessage(u"Lệnh Khóa sổ Kỳ thi"_s, 7);
    EXPECT_EQ(RunLockCommand(writeArchive), LockOutcome::NotConfirmed);
    EXPECT_EQ(ExamDataStatus, 1);
    // Declining the lock writes no archive.
    EXPECT_FALSE(QFileInfo::exists(ExamArchivePath(u"KT01"_s)));
}

TEST_F(ExamPeriodsTest, ArchiveIsWholeOnlyWhenItHoldsEveryWorkingRow)
{
    createExam(u"KT01"_s);
    fillExam(8, 2);
    QDir().mkpath(ExamArchiveFolder());
    const QString path = ExamArchivePath(u"KT01"_s);

    struct Case
    {
        const char* name;
        std::function<void(db::Connection&)> damage;   // applied to a fresh archive
        bool whole;
    };
    // Each damage must make the archive not whole: a deleted row, a dropped table, a dropped
    // column and an extra row. The last case shows the check also refuses rows the working tables
    // do not have.
    const Case cases[] = {
        {"untouched", {}, true},
        {"a mark missing", [](db::Connection& c) { c.execute(u"DELETE FROM exmDiem WHERE rowid = 3"_s); }, false},
        {"a table missing", [](db::Connection& c) { c.execute(u"DROP TABLE exmPhach"_s); }, false},
        {"a column missing", [](db::Connection& c) { c.execute(u"ALTER TABLE exmDiem DROP COLUMN MarkValue"_s); },
         false},
        {"a row too many",
         [](db::Connection& c) { c.execute(u"INSERT INTO exmDSnhom (MaNhom) VALUES ('99')"_s); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh archive, so one case's damage does not carry into the
        // next.
        QFile::remove(path);
        ASSERT_TRUE(BackupExamData(YearConnection, path));
        if (c.damage) {
            db::Connection file = db::Connection::open(path);
            c.damage(file);
            file.close();
        }
        EXPECT_EQ(ArchiveMatchesWorkingTables(YearConnection, path), c.whole);
    }

    // A file that is not a database at all must also count as not whole, not as an error.
    QFile garbage(path);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
    garbage.write("not an archive");
    garbage.close();
    EXPECT_FALSE(ArchiveMatchesWorkingTables(YearConnection, path));
}

TEST_F(ExamPeriodsTest, OpeningOtherSchoolData)
{
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    dialogs::ScriptedDialogScope files(testsupport::failOnUnexpected);
    // The paths are kept before the calls below close the data or clear the globals that hold
    // them.
    const QString yearFile = YearDbPath;
    const QString schoolFile = SchoolDbPath;
    const QString question = u"Lệnh mở CSDL năm học nhà trường sẽ đóng CSDL năm học hiện thời lại."_s;

    // No: nothing changes and no file is asked for.
    messages->expectMessage(question, 7);
    // Declining keeps both connections open and shows no file dialog.
    OpenOtherSchoolData(nullptr);
    EXPECT_TRUE(YearConnection.isOpen());
    EXPECT_TRUE(SchoolConnection.isOpen());
    EXPECT_TRUE(files->requests().isEmpty());

    // Yes, then the school file itself: refused, with the data closed by then.
    messages->expectMessage(question, 6);
    // The dialog returns the school file itself, which is not a school-year file.
    files->expectOpen(schoolFile);
    messages->expectMessage(u"Dữ liệu không phải là file dữ liệu năm học nhà trường."_s);
    OpenOtherSchoolData(nullptr);
    // The refusal comes after both connections are closed, and the caption then shows only the
    // program name.
    EXPECT_FALSE(YearConnection.isOpen());
    EXPECT_FALSE(SchoolConnection.isOpen());
    EXPECT_EQ(host.caption, u"Tessarin"_s);
    EXPECT_EQ(files->last().file.title, u"Mo CSDL nam hoc nha truong"_s);
    EXPECT_EQ(files->last().file.initialDir, dataDir());

    // Cancelled with nothing open: nothing opens.
    files->expectOpen(QString());
    // An empty path from the dialog opens nothing and raises no message.
    OpenOtherSchoolData(nullptr);
    EXPECT_FALSE(YearConnection.isOpen());

    // The school-year file: the school file, folder and year follow from its name.
    DataDir.clear();
    // DataDir, SchoolDbPath and CurrentSchoolYear are cleared, so the values checked below can
    // only come from the chosen year file.
    SchoolDbPath.clear();
    CurrentSchoolYear.clear();
    files->expectOpen(yearFile);
    const int menusBefore = host.menuUpdates;
    OpenOtherSchoolData(nullptr);
    EXPECT_TRUE(YearConnection.isOpen());
    EXPECT_TRUE(SchoolConnection.isOpen());
    EXPECT_EQ(SchoolDbPath, schoolFile);
    EXPECT_EQ(DataDir, dataDir());
    EXPECT_EQ(CurrentSchoolYear, u"2026-2027"_s);
    // Opening the year file asks for one login and refreshes the menus.
    EXPECT_EQ(host.logins, 1);
    EXPECT_GT(host.menuUpdates, menusBefore);
}

TEST_F(ExamPeriodsTest, OutsideArchiveWithOperatorsNeedsAnAdministratorWhoseLevelIsReadAgain)
{
    createExam(u"KT01"_s);
    fillExam(6, 2);
    // In the outside copy the administrator is a data-entry operator and the
    // level-2 operator an administrator.
    const QString path = outsideArchive([](db::Connection& c) {
        // Admin becomes level 1 and XemDiem level 0 in the archive only; the working operators
        // keep their levels.
        c.execute(u"UPDATE exmUsers SET UserLevel = 1 WHERE UserName = 'Admin'"_s);
        c.execute(u"UPDATE exmUsers SET UserLevel = 0 WHERE UserName = 'XemDiem'"_s);
    });
    // Kept before emptying, to show that a refused import leaves exmUsers unchanged.
    const auto operatorsBefore = snapshot().value(u"exmUsers"_s);
    emptyWorkingExam();

    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    dialogs::ScriptedDialogScope files(testsupport::failOnUnexpected);

    // Level 2: refused before anything is imported.
    loginAs(u"XemDiem"_s);
    // Opened with no exam in the working tables, as after a lock.
    frmChonKythi* dlg = Forms::get<frmChonKythi>();
    ASSERT_TRUE(dlg->isLoaded);
    // Ticking the box and running its click handler switches the dialog to an outside file.
    dlg->chkExmFile->setChecked(true);
    dlg->chkExmFile_Click();
    files->expectOpen(path);
    // Choosing the file fills the file box and reads the exam's start date from the archive.
    dlg->cmdSelectFile_Click();
    EXPECT_EQ(dlg->txtFileName->text(), path);
    EXPECT_EQ(dlg->mskNgayBDThi->text(), u"15/12/2026"_s);
    messages->expectMessage(u"mới được mở kỳ thi từ tệp dữ liệu bên ngoài"_s);
    dlg->cmdChon_Click();
    // The refusal keeps the dialog loaded, imports nothing and leaves the level at 2.
    EXPECT_TRUE(Forms::isLoaded(dlg));
    EXPECT_EQ(ExamDataStatus, 0);
    EXPECT_EQ(CurrentUserLevel, 2);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM exmInfo"_s), 0);
    EXPECT_EQ(snapshot().value(u"exmUsers"_s), operatorsBefore);

    // Level 0: opened, and the level is now the one the exam gives the operator.
    loginAs(u"Admin"_s);
    // Admin is level 0 among the working operators, so choosing again imports the archive. The
    // level is then read again from the imported operators, where Admin is 1.
    dlg->cmdChon_Click();
    EXPECT_FALSE(Forms::isLoaded(dlg));
    EXPECT_EQ(ExamDataStatus, 1);
    EXPECT_EQ(CurrentExam.ExamCode, u"KT01"_s);
    EXPECT_EQ(CurrentUserLevel, 1);
    // No login is asked, because Admin is among the archive's operators.
    EXPECT_EQ(host.logins, 0);
    // fillExam(6, 2) gives 12 mark rows.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM exmDiem"_s), 12);
}

TEST_F(ExamPeriodsTest, AnOperatorWhoIsNotTheExamsLogsInAgain)
{
    createExam(u"KT01"_s);
    fillExam(4, 1);
    // The archive lacks Admin, the operator logged in, so opening it must ask for a login.
    const QString path = outsideArchive([](db::Connection& c) { c.execute(u"DELETE FROM exmUsers WHERE UserName = 'Admin'"_s); });
    emptyWorkingExam();
    // A stale code, to show that a refused login does not overwrite CurrentExam.
    CurrentExam.ExamCode = u"OLD"_s;
    ScriptedMessageScope messages(testsupport::failOnUnexpected);

    // The login refused: the working tables are emptied again, nothing else changes.
    host.acceptLogin = false;
    // The third argument is the login step; here it calls the host's login, which the host
    // refuses.
    EXPECT_EQ(OpenArchivedExam(path, true, [] { return dataHost().showLogin(); }), OpenArchiveOutcome::LoginRefused);
    EXPECT_EQ(host.logins, 1);
    // Both exmInfo and exmUsers are empty again after the refusal, so their sum is 0.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM exmInfo"_s) + count(u"SELECT COUNT(*) FROM exmUsers"_s), 0);
    EXPECT_EQ(ExamDataStatus, 0);
    EXPECT_EQ(storedExamDataStatus(), u"0"_s);   // the import had recorded the exam
    EXPECT_EQ(CurrentExam.ExamCode, u"OLD"_s);
    // The operator stays Admin.
    EXPECT_EQ(CurrentUser, u"Admin"_s);

    // Logged in as one of the exam's operators: opened under that operator.
    host.acceptLogin = true;
    // During the login the host switches to GiaoVu, one of the archive's operators.
    host.onLogin = [this] { loginAs(u"GiaoVu"_s); };
    EXPECT_EQ(OpenArchivedExam(path, true, [] { return dataHost().showLogin(); }), OpenArchiveOutcome::Opened);
    EXPECT_EQ(CurrentUser, u"GiaoVu"_s);
    EXPECT_EQ(CurrentUserLevel, 1);
    EXPECT_EQ(CurrentExam.ExamCode, u"KT01"_s);
    EXPECT_EQ(ExamDataStatus, 1);
}

TEST_F(ExamPeriodsTest, TheOpeningDialogStepsAsideForTheLoginAndStaysOpenAfterARefusal)
{
    createExam(u"KT01"_s);
    fillExam(4, 1);
    const QString path = outsideArchive([](db::Connection& c) { c.execute(u"DELETE FROM exmUsers WHERE UserName = 'Admin'"_s); });
    emptyWorkingExam();
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    dialogs::ScriptedDialogScope files(testsupport::failOnUnexpected);

    frmChonKythi* dlg = Forms::get<frmChonKythi>();
    ASSERT_TRUE(dlg->isLoaded);
    dlg->chkExmFile->setChecked(true);
    dlg->chkExmFile_Click();
    files->expectOpen(path);
    dlg->cmdSelectFile_Click();

    // Accepted twice while the main window's command shows the dialog: the
    // first login is refused, the second is one of the exam's operators'.
    QList<bool> shownAtLogin;
    // The first login is refused. The host records at each login whether the dialog was visible.
    host.acceptLogin = false;
    host.onLogin = [&] { shownAtLogin << dlg->isVisible(); };
    // Runs once the command has shown the dialog. The first click's refused login leaves the
    // dialog shown and no exam. The second click is queued on a fresh zero timer so it runs from
    // the dialog's loop again, and its login succeeds as GiaoVu.
    QTimer::singleShot(0, dlg, [&] {
        dlg->cmdChon->click();
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(ExamDataStatus, 0);
        host.acceptLogin = true;
        host.onLogin = [&] {
            shownAtLogin << dlg->isVisible();
            loginAs(u"GiaoVu"_s);
        };
        QTimer::singleShot(0, dlg, [dlg] { dlg->cmdChon->click(); });
    });
    // A dialog that never closes fails the test instead of hanging it.
    QTimer::singleShot(10000, dlg, [dlg] {
        // Shows the dialog before rejecting it, so the command's wait for the dialog ends even if
        // the dialog was hidden.
        ADD_FAILURE() << "the dialog is still open";
        dlg->show();
        dlg->reject();
    });
    ASSERT_TRUE(MainWindowCommands::open(OpenRequest{u"frmChonKythi"_s}));

    EXPECT_EQ(host.logins, 2);
    // The dialog was hidden at both logins.
    EXPECT_EQ(shownAtLogin, (QList<bool>{false, false}));
    EXPECT_EQ(ExamDataStatus, 1);
    EXPECT_EQ(CurrentUser, u"GiaoVu"_s);
    EXPECT_FALSE(Forms::isLoaded(dlg));
}

TEST_F(ExamPeriodsTest, TheFileBoxOfTheOpeningDialogIsAsWideAsTheList)
{
    createExam(u"KT01"_s);
    emptyWorkingExam();
    frmChonKythi* dlg = Forms::get<frmChonKythi>();
    ASSERT_TRUE(dlg->isLoaded);
    dlg->show();
    // Processing events lets the layout apply before widths are read.
    QApplication::processEvents();
    const int listWidth = dlg->cboChonKythi->width();

    dlg->chkExmFile->setChecked(true);
    dlg->chkExmFile_Click();
    QApplication::processEvents();
    // The file box must be at least as wide as the list it replaces.
    EXPECT_GE(dlg->txtFileName->width(), listWidth);
}

TEST_F(ExamPeriodsTest, AnArchiveWithoutAnExamIsNotOpened)
{
    createExam(u"KT01"_s);
    const QString path = outsideArchive([](db::Connection& c) { c.execute(u"DELETE FROM exmInfo"_s); });
    emptyWorkingExam();
    // A marker value, to show that the failed open leaves the caption alone.
    host.caption = u"unchanged"_s;
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    messages->expectMessage(u"không có thông tin kỳ thi"_s);

    // No login step is given; the open stops on the missing exam before any login.
    EXPECT_EQ(OpenArchivedExam(path, true, {}), OpenArchiveOutcome::NoExam);

    EXPECT_EQ(ExamDataStatus, 0);
    EXPECT_EQ(storedExamDataStatus(), u"0"_s);
    EXPECT_EQ(host.caption, u"unchanged"_s);
    // exmUsers stays empty, so the archive's operators were not imported.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM exmUsers"_s), 0);
}

TEST_F(ExamPeriodsTest, OutsideArchivesAreCheckedWhenChosen)
{
    createExam(u"KT01"_s);
    struct Case
    {
        const char* name;
        std::function<QString()> make;
        ExternalArchiveCheck expected;
        // Whether the check got as far as reading a school year from the archive.
        bool knowsSchoolYear;
    };
    const Case cases[] = {
        {"this school year", [this] { return outsideArchive(); }, ExternalArchiveCheck::Ok, true},
        {"another school year",
         [this] { return outsideArchive([](db::Connection& c) { c.execute(u"UPDATE exmInfo SET Nienkhoa = '2019-2020'"_s); }); },
         ExternalArchiveCheck::OtherSchoolYear, true},
        // Not a file of another school year: one without an exam.
        {"an empty exmInfo",
         [this] { return outsideArchive([](db::Connection& c) { c.execute(u"DELETE FROM exmInfo"_s); }); },
         ExternalArchiveCheck::NoExam, false},
        {"a later version",
         [this] { return outsideArchive([](db::Connection& c) { c.execute(u"UPDATE exmInfo SET VersionDB = '3.0'"_s); }); },
         ExternalArchiveCheck::NewerVersion, false},
        {"version 1 without school years",
         [this] {
             // A file with only exmInfo and no school-year column is accepted as Ok, but with
             // knowsSchoolYear false.
             const QString p = tempFile(u"v1.exm"_s);
             db::Connection c = db::Connection::open(p, db::Connection::OpenMode::Create);
             c.executeScript(u"CREATE TABLE exmInfo (ExamCode TEXT, ExamName TEXT, ExamDate DATE);"
                             u"INSERT INTO exmInfo VALUES ('KT09', 'Cũ', '2003-05-01');"_s);
             c.close();
             return p;
         },
         ExternalArchiveCheck::Ok, false},
        {"not a database",
         [this] {
             // A text file, not a database, counts as Damaged.
             const QString p = tempFile(u"text.exm"_s);
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.write("hello");
             return p;
         },
         ExternalArchiveCheck::Damaged, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExternalArchiveInfo info;
        // knowsSchoolYear is true in just the two cases where the year was compared. It is false
        // when the check stops on no exam, a newer version, a file without that column or a
        // damaged file.
        EXPECT_EQ(CheckExternalArchive(c.make(), CurrentSchoolYear, &info), c.expected);
        EXPECT_EQ(info.knowsSchoolYear, c.knowsSchoolYear);
    }

    // A refused file leaves the file box as it was.
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    dialogs::ScriptedDialogScope files(testsupport::failOnUnexpected);
    // Made before emptyWorkingExam, because outsideArchive backs up the working exam and
    // afterwards there would be none to back up.
    const QString good = outsideArchive({}, u"good.exm"_s);
    const QString newer = outsideArchive(
        [](db::Connection& c) { c.execute(u"UPDATE exmInfo SET VersionDB = '6.0'"_s); }, u"newer.exm"_s);
    emptyWorkingExam();
    frmChonKythi* dlg = Forms::get<frmChonKythi>();
    ASSERT_TRUE(dlg->isLoaded);
    dlg->chkExmFile->setChecked(true);
    dlg->chkExmFile_Click();
    // The box already holds a good file, so a refusal can be seen to leave it.
    dlg->txtFileName->setText(good);
    files->expectOpen(newer);
    messages->expectMessage(u"phiên bản lớn hơn phiên bản phần mềm"_s);
    dlg->cmdSelectFile_Click();
    EXPECT_EQ(dlg->txtFileName->text(), good);
    EXPECT_EQ(files->last().file.title, u"Mo tep du lieu thi nha truong"_s);

    // An archive without an exam is refused the same way, with the message
    // ArchiveWithoutExamMessage gives.
    const QString empty = outsideArchive([](db::Connection& c) { c.execute(u"DELETE FROM exmInfo"_s); },
                                         u"empty.exm"_s);
    files->expectOpen(empty);
    messages->expectMessage(ArchiveWithoutExamMessage());
    dlg->cmdSelectFile_Click();
    EXPECT_EQ(dlg->txtFileName->text(), good);
}

} // namespace
