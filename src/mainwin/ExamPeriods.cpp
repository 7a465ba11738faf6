#include "mainwin/ExamPeriods.h"

#include "common/LegacyRuntime.h"
#include "common/Messages.h"
#include "common/Progress.h"
#include "common/RecordsetHelpers.h"
#include "data/CurrentExam.h"
#include "data/DataHost.h"
#include "data/ExamArchive.h"
#include "data/ExamTables.h"
#include "data/SchoolData.h"
#include "data/SettingsRows.h"
#include "data/YearData.h"
#include "mainwin/ExamCreation.h"
#include "mainwin/MainWindowState.h"
#include "platform/db/Catalog.h"
#include "platform/db/LockMarker.h"
#include "platform/dialogs/CommonDialogHelper.h"
#include "platform/forms/Forms.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

QString quoted(const QString& identifier)
{
    return db::Catalog::quoteIdentifier(identifier);
}

QStringList columnNames(const db::TableDef& table)
{
    QStringList names;
    for (const db::ColumnDef& c : table.columns)
        names << c.name.trimmed().toLower();
    return names;
}

// Records in exmSYSVARS whether the working tables hold an exam ("0" or
// "1"), adding the row when it is missing; ExamDataStatus follows once the
// write is committed.
void storeExamDataStatus(const db::Connection& year, int status)
{
    WriteSetting(year, SettingsTable::Exam, u"examDataStatus"_s, QString::number(status));
}

QString backupGuardMessage()
{
    return u"<b>Chưa có dữ liệu kỳ thi nào được mở<nb>.<br>Không thể thực hiện được lệnh này<b>!<nb><bo Đó&ng><ix>"_s;
}

QString lockGuardMessage()
{
    return u"<b>Chưa có dữ liệu kỳ thi nào được mở<nb>.<br>Không thể thực hiện được lệnh này!<bo Đó&ng><ix>"_s;
}

QString lockKeptMessage()
{
    return u"<b>Dữ liệu kỳ thi hiện thời chưa được backup đầy đủ<nb>.<br>Lệnh Khóa sổ Kỳ thi không được thực hiện, "
           u"dữ liệu kỳ thi vẫn được giữ nguyên<b>!<nb><bo Đó&ng><ix>"_s;
}

QString openExamFailedMessage()
{
    return u"Lỗi trong khi <b>mở dữ liệu kỳ thi<nb>!<bo Đồ&ng ý><ie>"_s;
}

// For the lock's emptying: SQLite frees the pages of the emptied tables
// without first overwriting them with zeros (the build's secure_delete,
// which would write every freed page to the journal and to the file, the
// whole exam twice). The rows are in the archive the lock has just written
// and read back, so zeros over them keep nothing from anyone; pages whose
// overwriting costs no further writing are still overwritten (FAST). The
// connection's setting comes back at the end of the scope.
class FreedPagesKept
{
public:
    explicit FreedPagesKept(const db::Connection& connection)
        : m_connection(connection),
          m_previous(m_connection.scalar(u"PRAGMA main.secure_delete"_s).toLongLong())
    {
        m_connection.execute(u"PRAGMA main.secure_delete = FAST"_s);
    }
    ~FreedPagesKept()
    {
        try {
            m_connection.execute(u"PRAGMA main.secure_delete = "_s + QString::number(m_previous));
        } catch (...) {
            // The connection is gone; a new one starts with the build's setting.
        }
    }
    FreedPagesKept(const FreedPagesKept&) = delete;
    FreedPagesKept& operator=(const FreedPagesKept&) = delete;

private:
    db::Connection m_connection;
    qint64 m_previous;
};

// Puts the working tables back to "no exam" after an archive was imported
// but not opened: emptied, and recorded as holding no exam, in one step (the
// import recorded them as holding one).
void abandonImport()
{
    try {
        db::Connection year(YearConnection);
        db::ForeignKeysSuspended suspended(year);
        db::Transaction transaction(year);
        if (!ClearExamTables(year))
            return;
        storeExamDataStatus(year, 0);
        transaction.commit();
    } catch (...) {
        CaptureError();
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Archive files

QString ExamArchiveFolder()
{
    const QString path = ExamArchivePath(u"_"_s);
    return path.left(path.lastIndexOf(u'/'));
}

bool IsArchiveInUse(const QString& archivePath)
{
    return db::LockMarker::isLive(archivePath.trimmed());
}

QString BackupFailedMessage()
{
    return u"<b>Quá trình thực hiện <u>Backup dữ liệu kỳ thi<nu> không thành công!<nb><bo Đó&ng><ie>"_s;
}

bool ArchiveMatchesWorkingTables(const db::Connection& yearConnection, const QString& archivePath)
{
    try {
        db::Connection year(yearConnection);
        db::Connection archive = db::Connection::open(archivePath, db::Connection::OpenMode::ReadOnly);
        const db::Catalog working(year);
        const db::Catalog archived(archive);
        bool whole = true;
        for (const QString& table : ArchivedExamTables()) {
            if (!working.hasTable(table))
                continue;
            if (!archived.hasTable(table)) {
                whole = false;
                break;
            }
            const db::TableDef workingDef = working.table(table);
            const db::TableDef archivedDef = archived.table(table);
            if (columnNames(workingDef) != columnNames(archivedDef)) {
                whole = false;
                break;
            }
            const qint64 rows = year.scalar(u"SELECT COUNT(*) FROM main."_s + quoted(workingDef.name)).toLongLong();
            const qint64 copied = archive.scalar(u"SELECT COUNT(*) FROM "_s + quoted(archivedDef.name)).toLongLong();
            if (rows != copied) {
                whole = false;
                break;
            }
        }
        archive.close();
        return whole;
    } catch (const db::DbException&) {
        CaptureError();
        return false;
    }
}

bool BackupAndVerify(const db::Connection& yearConnection, const QString& archivePath)
{
    ProgressRun run(BackupProgressCaption(), 0);
    if (!BackupExamData(yearConnection, archivePath))
        return false;
    if (ArchiveMatchesWorkingTables(yearConnection, archivePath))
        return true;
    ShowMessage(ProductTitle(), BackupFailedMessage());
    return false;
}

// ---------------------------------------------------------------------------
// Back up, lock

BackupOutcome RunBackupCommand(const ArchiveWriter& writer)
{
    if (ExamDataStatus != 1) {
        if (ExamDataStatus == 0)
            ShowMessage(ProductTitle(), backupGuardMessage());
        return BackupOutcome::NoExam;
    }

    QString path;
    try {
        {
            BusyPointer busy;
            UnloadChildForms();
            if (CurrentExam.ExamCode.trimmed().isEmpty())
                throw db::DbException(db::ErrorCode::InvalidArgument, u"The working exam has no code."_s, QString(),
                                      u"Kỳ thi hiện thời chưa có mã kỳ thi."_s);
            const QString folder = ExamArchiveFolder();
            // A file of the folder's name is not replaced: the folder cannot be made then.
            if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
                throw db::DbException(db::ErrorCode::GeneralFailure,
                                      u"The folder '"_s + folder + u"' cannot be made."_s, QString(),
                                      u"Không tạo được thư mục "_s + folder + u"."_s, db::Cause::ReadOnly);
            path = ExamArchivePath(CurrentExam.ExamCode);
        }

        const QFileInfo existing(path);
        if (existing.exists()) {
            if (ShowMessage(ProductTitle(),
                            u"<b>Tệp dữ liệu kỳ thi hiện thời đã tồn tại<nb>.<br>Bạn có muốn ghi đè "
                            u"không<b>?<nb><by &Có><bn &Không><iq>"_s)
                != msgbox::ResultYes)
                return BackupOutcome::Declined;
            if (IsArchiveInUse(path)) {
                ShowMessage(ProductTitle(), u"<b>Tệp dữ liệu kỳ thi hiện thời đang bị mở, không thể ghi đè được<nb>."
                                            u"<br>Quá trình backup dữ liệu kỳ thi không thành công<b>!<nb>"
                                            u"<bo Đó&ng><ie>"_s);
                return BackupOutcome::InUse;
            }
            // The old archive is replaced only by a whole new one (the writer
            // renames it into place), so it stays until then; here it is
            // only checked that it can be replaced at all.
            if (!existing.isFile() || !QFileInfo(existing.absolutePath()).isWritable()) {
                ShowMessage(ProductTitle(), u"<b>Không thể ghi đè được tệp dữ liệu kỳ thi hiện thời;<nb><br>Có thể do "
                                            u"tệp đang mở hoặc bạn không được quyền ghi đè.<br>Quá trình backup dữ "
                                            u"liệu kỳ thi không thành công<b>!<nb><bo Đó&ng><ie>"_s);
                return BackupOutcome::CannotReplace;
            }
        }
    } catch (...) {
        ShowQueryError(u"Lỗi khi <b>lấy tên file để backup<nb>!<bo Đó&ng><ie>"_s);
        return BackupOutcome::Error;
    }

    return writer && writer(path) ? BackupOutcome::Written : BackupOutcome::CopyFailed;
}

LockOutcome RunLockCommand(const ArchiveWriter& writer)
{
    if (ExamDataStatus != 1) {
        if (ExamDataStatus == 0)
            ShowMessage(ProductTitle(), lockGuardMessage());
        return LockOutcome::NotConfirmed;
    }
    if (ShowMessage(ProductTitle(),
                    u"<b>Lệnh Khóa sổ Kỳ thi sẽ Xóa dữ liệu của kỳ thi hiện thời.<nb><br>Bạn có chắc "
                    u"chắn muốn thực hiện lệnh này không<b>?<nb><iq><by &Có><bn &Không>"_s)
        != msgbox::ResultYes)
        return LockOutcome::NotConfirmed;

    try {
        // A window that keeps its unsaved work at its own question keeps the
        // exam: nothing is backed up or emptied under it.
        if (!CloseChildForms())
            return LockOutcome::WindowKept;
        // The working data is deleted only when an archive holds all of it.
        const BackupOutcome backup = RunBackupCommand(writer);
        if (backup != BackupOutcome::Written) {
            if (backup != BackupOutcome::NoExam)
                ShowMessage(ProductTitle(), lockKeptMessage());
            return LockOutcome::BackupMissing;
        }

        BusyPointer busy;
        {
            db::Connection year(YearConnection);
            // Every foreign key of the exam tables lies among the nine tables
            // that are emptied together, so none can be left dangling: their
            // checks are suspended for the emptying, which lets SQLite drop
            // each table's rows whole instead of one by one. The setting
            // cannot change inside a transaction; it is back on at the end,
            // and the keys are checked once over the result.
            db::ForeignKeysSuspended suspended(year);
            const FreedPagesKept freedPagesKept(year);
            db::Transaction transaction(year);
            if (!ClearExamTables(year))
                throw db::DbException(db::ErrorCode::GeneralFailure, u"The exam tables could not be emptied."_s,
                                      QString(), u"Không xoá được dữ liệu trong các bảng kỳ thi."_s);
            storeExamDataStatus(year, 0);
            const db::Catalog catalog(year);
            for (const QString& table : ArchivedExamTables()) {
                if (catalog.hasTable(table)
                    && year.scalar(u"SELECT COUNT(*) FROM pragma_foreign_key_check(?)"_s, {table}).toLongLong() != 0)
                    throw db::DbException(db::ErrorCode::IntegrityViolation,
                                          u"Emptying the exam tables would leave rows of "_s + table
                                              + u" without their parents."_s,
                                          QString(),
                                          u"Nếu xoá dữ liệu các bảng kỳ thi, bảng "_s + table
                                              + u" sẽ còn những dòng mất dữ liệu liên quan; dữ liệu được giữ "
                                                u"nguyên."_s);
            }
            transaction.commit();
        }
        CurrentExam.ExamCode.clear();
        CurrentExam.ExamName.clear();
        CurrentExam.ExamDate.clear();
        CurrentExam.ExamStatus = 0;
        dataHost().setCaption(MainWindowCaption());
        dataHost().updateMenuState();
        return LockOutcome::Locked;
    } catch (...) {
        ShowQueryError(u"Lỗi khi <b>thực hiện khóa sổ kỳ thi hiện thời<nb>!<bo Đó&ng><ie>"_s);
        return LockOutcome::Failed;
    }
}

// ---------------------------------------------------------------------------
// Opening other school data

void OpenOtherSchoolData(QWidget* owner)
{
    try {
        if (YearConnection.isOpen()) {
            if (ShowMessage(ProductTitle(),
                            u"<b>Lệnh mở CSDL năm học nhà trường sẽ đóng CSDL năm học hiện thời lại."
                            u"<nb><br>Bạn có chắc chắn muốn thực hiện lệnh này không<b>?<nb><iq>"
                            u"<by &Có><bn &Không>"_s)
                != msgbox::ResultYes)
                return;
            // A window that keeps its unsaved work at its own question keeps
            // the data open under it.
            if (!CloseChildForms())
                return;
            // Forgets the exam and closes both connections.
            dataHost().closeData();
        }
        dataHost().setCaption(ProductTitle());

        QString path;
        {
            CommonDialogHelper dialog;
            dialog.SetOwner(owner);
            dialog.SetFilter(u"Tệp (*.brx)"_s + QChar(0) + u"*.brx"_s + QChar(0));
            dialog.SetFilterIndex(1);
            dialog.SetInitDir(DataDir.isEmpty() ? AppPath : DataDir);
            dialog.SetTitle(u"Mo CSDL nam hoc nha truong"_s);
            dialog.SetFlags(0);
            dialog.SetExtraOption(true);
            dialog.ShowOpen();
            path = dialog.FileName();
        }
        if (path.isEmpty()) {
            dataHost().updateMenuState();
            return;
        }

        // <Dir>/<Name><YYYY>.brx: the school file, the folder and the year
        // follow from the name; any other name is refused unchanged.
        SetPathsFromYearFile(path);
        if (ReOpenData())
            MoDLNamHoc(CurrentSchoolYear);
        dataHost().updateMenuState();
    } catch (...) {
        ShowQueryError(u"<b>Dữ liệu không phải là file dữ liệu năm học nhà trường.<nb><br>Bạn không thể "
                       u"thực hiện được lệnh này<b>!<nb><bo Đó&ng><ie>"_s);
        dataHost().updateMenuState();
    }
}

// ---------------------------------------------------------------------------
// Opening an archived exam

ExternalArchiveCheck CheckExternalArchive(const QString& path, const QString& schoolYear, ExternalArchiveInfo* info)
{
    BusyPointer busy;
    ExternalArchiveInfo found;
    db::Connection file;
    if (!OpenJetConnection(path, file))
        return ExternalArchiveCheck::Damaged;
    ExternalArchiveCheck result = ExternalArchiveCheck::Ok;
    try {
        if (GetDataVersion(path, false, true, file) > DataVersion) {
            result = ExternalArchiveCheck::NewerVersion;
        } else if (!TableExists(u"exmInfo"_s, file)
                   || file.scalar(u"SELECT count(*) FROM exmInfo WHERE (ExamCode <> 'sys') AND (ExamCode <> '')"_s)
                              .toLongLong()
                          == 0) {
            // Not a file of another school year: a file without an exam.
            result = ExternalArchiveCheck::NoExam;
        } else if (ColumnExists(u"Nienkhoa"_s, u"exmInfo"_s, file)) {
            found.knowsSchoolYear = true;
            RecordsetPtr rs;
            if (!OpenRecordset(u"SELECT VersionDB, ExamDate, ExamObjective FROM exmInfo WHERE TRIM(Nienkhoa) = ?"_s,
                               file, rs, {schoolYear.trimmed()})) {
                result = ExternalArchiveCheck::Unreadable;
            } else if (rs->eof()) {
                result = ExternalArchiveCheck::OtherSchoolYear;
            } else {
                found.examDate = rs->value(u"ExamDate"_s);
                found.objective = rs->value(u"ExamObjective"_s);
            }
            CloseRecordset(rs);
        }
    } catch (const db::DbException&) {
        CaptureError();
        result = ExternalArchiveCheck::Unreadable;
    }
    file.close();
    if (info)
        *info = found;
    return result;
}

QString ExternalArchiveMessage(ExternalArchiveCheck check)
{
    switch (check) {
    case ExternalArchiveCheck::Ok:
    case ExternalArchiveCheck::Unreadable:
        return {};
    case ExternalArchiveCheck::Damaged:
        return u"<b>Tệp dữ liệu thi<nb> nhà trường <b>bạn vừa chọn<nb> đã <b>bị lỗi<nb>.<br>Phần mềm không thực hiện "
               u"được với dữ liệu bạn chọn<b>!<nb><bo Đó&ng><ie>"_s;
    case ExternalArchiveCheck::NewerVersion:
        return u"<b>Dữ liệu hiện thời có phiên bản lớn hơn phiên bản phần mềm TSN hiện tại<nb>.<br>Bạn phải cài đặt "
               u"lại phần mềm TSN có phiên bản cao hơn, sau đó thực hiện mở lại...<b>!<nb><bo Đó&ng><ie>"_s;
    case ExternalArchiveCheck::NoExam:
        return ArchiveWithoutExamMessage();
    case ExternalArchiveCheck::OtherSchoolYear:
        return u"<b>Niên khoá dữ liệu thi<nb> chọn <b>khác<nb> với <b>niên khoá dữ liệu năm học<nb>.<br>Phần mềm không "
               u"thể làm việc được với tệp dữ liệu thi mà bạn đã chọn<b>!<nb><bo Đó&ng><ie>"_s;
    }
    return {};
}

bool ArchiveBringsOperators(const QString& path)
{
    try {
        db::Connection file = db::Connection::open(path, db::Connection::OpenMode::ReadOnly);
        const db::Catalog catalog(file);
        bool operators = false;
        if (catalog.hasTable(u"exmUsers"_s)) {
            const QString table = catalog.table(u"exmUsers"_s).name;
            operators = file.scalar(u"SELECT COUNT(*) FROM "_s + quoted(table)).toLongLong() > 0;
        }
        file.close();
        return operators;
    } catch (const db::DbException&) {
        CaptureError();
        return true;
    }
}

QString AdministratorRequiredMessage()
{
    return u"<b>Tệp dữ liệu thi<nb> bạn chọn mang theo <b>danh sách người dùng<nb> riêng.<br>Chỉ người dùng "
           u"<b>Mức 0 (Quản trị)<nb> mới được mở kỳ thi từ tệp dữ liệu bên ngoài này<b>!<nb><bo Đó&ng><ix>"_s;
}

QString ArchiveWithoutExamMessage()
{
    return u"<b>Tệp dữ liệu thi<nb> bạn chọn <b>không có thông tin kỳ thi<nb>.<br>Không thể làm việc được với kỳ thi "
           u"đã chọn<b>!<nb><bo Đó&ng><ie>"_s;
}

OpenArchiveOutcome OpenArchivedExam(const QString& path, bool outsideFile, const std::function<bool()>& login)
{
    // Importing replaces the operators: an outside file may bring any
    // operators at any level, so only an administrator may bring them in.
    if (outsideFile && CurrentUserLevel != 0 && ArchiveBringsOperators(path)) {
        ShowMessage(ProductTitle(), AdministratorRequiredMessage());
        return OpenArchiveOutcome::NeedsAdministrator;
    }

    std::optional<BusyPointer> busy(std::in_place);
    if (!ImportExamFile(YearConnection, path))
        return OpenArchiveOutcome::ImportFailed;

    const ExamInfo previousExam = CurrentExam;
    try {
        // The logged-in operator among the exam's operators: by name and the
        // stored password form (an operator without a password has none).
        RecordsetPtr rs;
        if (!OpenRecordset(u"SELECT UserLevel FROM exmUsers WHERE UserName = ? "
                           u"AND (Password = ? OR (COALESCE(Password, '') = '' AND ? = ''))"_s,
                           YearConnection, rs, {CurrentUser, CurrentPasswordEncoded, CurrentPasswordEncoded})) {
            ShowMessage(ProductTitle(), openExamFailedMessage());
            abandonImport();
            return OpenArchiveOutcome::OperatorCheckFailed;
        }
        std::optional<quint8> level;
        if (!rs->eof()) {
            const QVariant stored = rs->value(0);
            // A level that cannot be read gives the least rights.
            bool ok = false;
            const int value = stored.toInt(&ok);
            level = quint8(!stored.isNull() && ok && value >= 0 && value <= 2 ? value : 2);
        }
        CloseRecordset(rs);

        if (level) {
            CurrentUserLevel = *level;
        } else {
            busy.reset();
            const bool loggedIn = login && login();
            if (!loggedIn) {
                abandonImport();
                return OpenArchiveOutcome::LoginRefused;
            }
            busy.emplace();
        }

        if (ExamInWorkingTables(YearConnection).isEmpty()) {
            ShowMessage(ProductTitle(), ArchiveWithoutExamMessage());
            abandonImport();
            return OpenArchiveOutcome::NoExam;
        }
        CurrentExam = ExamInfo();
        if (!LoadCurrentExamInfo(YearConnection)) {
            // LoadCurrentExamInfo has reported why.
            CurrentExam = previousExam;
            abandonImport();
            return OpenArchiveOutcome::NoExam;
        }

        // The import recorded the exam as loaded, and ExamDataStatus followed.
        dataHost().setCaption(MainWindowCaption());
        return OpenArchiveOutcome::Opened;
    } catch (...) {
        const ErrorInfo error = CaptureError();
        CurrentExam = previousExam;
        ExamDataStatus = 0;
        ShowMessage(ProductTitle(), WithErrorReason(openExamFailedMessage(), error));
        abandonImport();
        return OpenArchiveOutcome::NoExam;
    }
}
