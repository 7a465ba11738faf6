#include "data/ExamArchive.h"

#include "common/Messages.h"
#include "common/Progress.h"
#include "common/SmallHelpers.h"
#include "data/ExamTables.h"
#include "data/PasswordHash.h"
#include "data/SchoolData.h"
#include "data/SettingsRows.h"
#include "platform/db/Catalog.h"
#include "platform/db/LockMarker.h"
#include "platform/files/WholeFile.h"
#include "platform/msgbox/MessageMarkup.h"
#include "platform/text/VietTextHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>


using namespace Qt::StringLiterals;

namespace {

const QString Source = u"ExamArchive"_s;

QString backupFailedMessage()
{
    return u"<b>Quá trình thực hiện <u>Backup dữ liệu kỳ thi<nu> không thành công!<nb><bo Đó&ng><ie>"_s;
}

QString importFailedMessage()
{
    return u"<b>Quá trình thực hiện <u>Import dữ liệu thi từ tệp *.exm<nu> không thành công!<nb><bo Đó&ng><ie>"_s;
}

// An archive whose tables the import would read only in part.
QString archiveShapeMessage(const QString& item)
{
    return u"<b>Tệp dữ liệu thi<nb> bạn chọn <b>không đúng cấu trúc dữ liệu thi<nb> ("_s + msgbox::escapeMarkup(item)
        + u").<br>Dữ liệu thi không được Import từ tệp này, dữ liệu hiện thời được giữ nguyên<b>!<nb><bo Đó&ng><ie>"_s;
}

QString missingFileMessage()
{
    return u"<b>Tệp dữ liệu của kỳ thi bạn đã chọn không tồn tại.<nb><br>Không thể làm việc được với kỳ thi đã "
           u"chọn<b>!<nb><bo Đó&ng><ie>"_s;
}

[[noreturn]] void fail(qint32 number, const QString& description, db::Cause cause = db::Cause::None)
{
    throw db::DbException(number, description, Source, QString(), cause);
}

// The archive cannot be imported whole: a table the import reads is not a
// table, or lacks a column of the working table. `item` names it ("exmDiem",
// "exmDiem.MarkValue").
class ArchiveShapeError : public db::DbException
{
public:
    ArchiveShapeError(const QString& item, const QString& description)
        : db::DbException(db::ErrorCode::InvalidArgument, description, Source)
        , m_item(item)
    {
    }
    const QString& item() const { return m_item; }

private:
    QString m_item;
};

QString q(const QString& identifier)
{
    return db::Catalog::quoteIdentifier(identifier);
}

// The archive is attached to the school-year connection for the time of one
// operation; ATTACH is not possible inside a transaction.
class AttachedFile
{
public:
    AttachedFile(const db::Connection& connection, const QString& path)
        : m_connection(connection)
    {
        if (m_connection.inTransaction())
            fail(db::ErrorCode::NotAllowed,
                 u"An exam archive cannot be read or written while a transaction is open."_s);
        m_alias = m_connection.attachFile(path, db::Connection::AttachAccess::ReadWrite);
    }
    ~AttachedFile() { release(); }
    AttachedFile(const AttachedFile&) = delete;
    AttachedFile& operator=(const AttachedFile&) = delete;

    const QString& alias() const { return m_alias; }
    void release()
    {
        if (m_alias.isEmpty())
            return;
        try {
            m_connection.detach(m_alias);
        } catch (const db::DbException&) {
        }
        m_alias.clear();
    }

private:
    db::Connection m_connection;
    QString m_alias;
};

void clearTables(const db::Connection& connection)
{
    db::Connection c(connection);
    const QStringList& tables = ArchivedExamTables();
    for (auto it = tables.crbegin(); it != tables.crend(); ++it)
        c.execute(u"DELETE FROM "_s + q(*it));
}

// What a backup stopped before its end leaves: its temporary archive, empty
// or a database, whose lock marker no running program holds.
bool backupLeftover(const QString& path, const QByteArray& head, qint64 size)
{
    return (size == 0 || head.startsWith("SQLite format 3")) && !db::LockMarker::isLive(path);
}

// An archive's temporary file "<archive>.XXXXXX.tmp", its SQLite journal with
// it; a sweep of the exam folder takes those of the archives' names (*.exm)
// only.
const files::TemporaryKind BackupTemporary{"", ".tmp", nullptr, backupLeftover, true, ".exm"};

// The lock markers of the temporary archives whose name `marker` matches
// (the temporary's name with "ldb" for "tmp"), where no program holds them,
// and the hidden files of such markers whose writing a kill stopped
// ("." + marker name + "." + six characters): no later marker takes that
// temporary archive's name again to sweep them.
void removeStaleMarkers(const QString& folder, const QRegularExpression& marker)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (marker.match(name).hasMatch()) {
            db::LockMarker::removeStale(dir.filePath(name).chopped(3) + u"tmp"_s);
        } else if (name.startsWith(u'.') && name.size() > 8 && name.at(name.size() - 7) == u'.'
                   && marker.match(name.mid(1, name.size() - 8)).hasMatch()) {
            db::LockMarker::removeStaleTemporaries(dir.filePath(name.mid(1, name.size() - 11)) + u"tmp"_s);
        }
    }
}

// What earlier backups to this archive's own name left.
void removeLeftoversOf(const QString& finalPath)
{
    files::removeLeftovers(finalPath, BackupTemporary);
    const QFileInfo info(finalPath);
    removeStaleMarkers(info.absolutePath(), QRegularExpression(u"\\A"_s + QRegularExpression::escape(info.fileName())
                                                               + u"\\.[A-Za-z0-9]{6}\\.ldb\\z"_s));
}

void writeArchive(const db::Connection& yearConnection, const QString& path)
{
    if (path.trimmed().isEmpty())
        fail(db::ErrorCode::InvalidArgument, u"No archive path was given."_s);
    const QFileInfo target(files::finalPath(path));
    const QString finalPath = target.absoluteFilePath();
    if (target.isFile() && db::LockMarker::isLive(finalPath))
        fail(db::ErrorCode::Busy, u"The archive '"_s + finalPath + u"' is in use."_s, db::Cause::Busy);

    removeLeftoversOf(finalPath);
    files::WholeFile file(finalPath, BackupTemporary);
    if (const files::FileError e = file.open({.mode = 0644, .removeLeftovers = false}); e.failed())
        throw db::fileException(e, Source);
    const QString temporaryPath = file.temporaryPath();
    // Held from the start, so that another program's clean-up of leftovers
    // takes this backup for one in progress; a kill leaves the marker stale.
    const db::LockMarker inProgress(temporaryPath);

    {
        AttachedFile archive(yearConnection, temporaryPath);
        db::Connection connection(yearConnection);
        // The temporary file needs no rollback journal: a failed copy is
        // thrown away whole, and only a finished one is renamed into place.
        connection.execute(u"PRAGMA "_s + archive.alias() + u".journal_mode = OFF"_s);
        db::Catalog catalog(connection);
        db::Transaction transaction(connection);
        // One step a table; a cancelled copy is thrown away like a failed one.
        const QStringList& tables = ArchivedExamTables();
        ProgressRun run(BackupProgressCaption(), tables.size());
        const auto tablesDone = [&run](qsizetype done) {
            if (!run.step(done))
                throw db::DbException(db::ErrorCode::GeneralFailure, u"The backup was cancelled."_s, Source,
                                      u"Việc sao lưu đã bị huỷ."_s);
        };
        for (qsizetype i = 0; i < tables.size(); ++i) {
            if (i > 0)
                tablesDone(i);
            const QString& table = tables.at(i);
            if (!catalog.hasTable(table))
                continue;
            const db::TableDef def = catalog.table(table);
            QStringList declarations;
            for (const db::ColumnDef& c : def.columns)
                declarations << q(c.name) + u' ' + c.declaredType() + (c.noCase ? u" COLLATE NOCASE"_s : QString());
            connection.execute(u"CREATE TABLE "_s + archive.alias() + u'.' + q(def.name) + u" ("_s
                               + declarations.join(u", "_s) + u')');
            // The archive's table has the working table's columns in its
            // order: SELECT * lets SQLite copy the records as they are
            // instead of taking each row apart and putting it together.
            connection.execute(u"INSERT INTO "_s + archive.alias() + u'.' + q(def.name) + u" SELECT * FROM main."_s
                               + q(def.name));
        }
        tablesDone(tables.size());
        transaction.commit();
        archive.release();
    }

    // The old archive may have been opened meanwhile.
    if (QFileInfo::exists(finalPath) && db::LockMarker::isLive(finalPath))
        fail(db::ErrorCode::Busy, u"The archive '"_s + finalPath + u"' is in use."_s, db::Cause::Busy);
    // Flushed, then renamed over the old archive in one step: the name holds
    // the old archive or the whole new one, also after a power loss.
    if (const files::FileError e = file.commit(); e.failed())
        throw db::fileException(e, Source);
}

struct TableCopy
{
    QString table;              // working table, as the catalog names it
    QString archiveTable;       // the table of the archive, as the archive names it
    QStringList columns;        // working columns, quoted
    QStringList archiveColumns; // the same columns as the archive names them, quoted
};

// What to copy from each of the nine tables the archive has. Every table
// read must be a table holding every column of the working table, so that no
// column of a whole exam (the marks, say) comes in as Null unnoticed; only a
// version-1 archive lacks the version-2 columns of exmInfo (and the two
// version-2 tables: a table the archive lacks stays empty). Checked before
// anything is written.
QList<TableCopy> planImport(const db::Connection& connection, const QString& alias)
{
    const db::Catalog catalog(connection);
    QList<TableCopy> plan;
    db::Statement findTable(connection, u"SELECT name, type FROM "_s + alias
                                            + u".sqlite_master WHERE type IN ('table', 'view') "
                                              u"AND name = ? COLLATE NOCASE"_s);
    db::Statement columnsOf(connection, u"SELECT name FROM pragma_table_info(?, ?) ORDER BY cid"_s);
    bool version1 = false;
    for (const QString& table : ArchivedExamTables()) {
        findTable.reset();
        findTable.bindAll({table});
        if (!findTable.step())
            continue;   // a table the archive lacks stays empty
        TableCopy copy;
        copy.archiveTable = findTable.value(0).toString();
        const QString type = findTable.value(1).toString();
        findTable.reset();
        const db::TableDef def = catalog.table(table);
        copy.table = def.name;
        if (type != u"table"_s)
            throw ArchiveShapeError(def.name, u"The archive's "_s + copy.archiveTable + u" is a "_s + type
                                                  + u", not a table."_s);
        columnsOf.reset();
        columnsOf.bindAll({copy.archiveTable, alias});
        while (columnsOf.step()) {
            const QString name = columnsOf.value(0).toString();
            const db::ColumnDef* column = def.column(name.trimmed());
            if (!column)
                fail(db::ErrorCode::ItemNotFound,
                     u"The column "_s + name + u" of the archive's table "_s + copy.archiveTable
                         + u" is not a column of "_s + def.name + u'.');
            if (copy.columns.contains(q(column->name)))
                fail(db::ErrorCode::InvalidArgument,
                     u"The archive's table "_s + copy.archiveTable + u" names the column "_s + column->name
                         + u" twice."_s);
            copy.columns << q(column->name);
            copy.archiveColumns << q(name);
        }
        columnsOf.reset();

        const bool examInfo = def.name.compare(u"exmInfo"_s, Qt::CaseInsensitive) == 0;
        if (examInfo)
            version1 = !copy.columns.contains(q(u"VersionDB"_s), Qt::CaseInsensitive);
        for (const db::ColumnDef& column : def.columns) {
            if (copy.columns.contains(q(column.name)))
                continue;
            if (examInfo && version1 && ExamInfoVersion2Columns().contains(column.name, Qt::CaseInsensitive))
                continue;
            throw ArchiveShapeError(def.name + u'.' + column.name,
                                    u"The archive's table "_s + copy.archiveTable + u" lacks the column "_s
                                        + column.name + u" of "_s + def.name + u'.');
        }
        plan << copy;
    }
    // Without its exmInfo table a file holds no exam: importing it would only
    // empty the working tables.
    if (plan.isEmpty() || plan.first().table.compare(u"exmInfo"_s, Qt::CaseInsensitive) != 0)
        throw db::DbException(db::ErrorCode::NoSuchTable, u"The file holds no exam (it has no table exmInfo)."_s,
                              Source, u"Tệp không chứa dữ liệu kỳ thi nào."_s);
    return plan;
}

// Operators' passwords must be hashes; an archive may hold the reversible
// form the school's user table keeps.
void hashReversiblePasswords(const db::Connection& connection)
{
    if (!ColumnExists(u"Password"_s, u"exmUsers"_s, connection))
        return;
    db::Statement read(connection,
                       u"SELECT rowid, Password FROM exmUsers WHERE Password IS NOT NULL AND Password <> ''"_s);
    QList<QPair<qint64, QString>> rehash;
    while (read.step()) {
        const QString stored = read.value(1).toString();
        // The mark of a password the school's list keeps is no password: hashed,
        // it would become one anybody could type.
        if (!IsPasswordHash(stored) && !IsPasswordKeptBySchool(stored))
            rehash << qMakePair(read.value(0).toLongLong(), stored);
    }
    read.reset();
    if (rehash.isEmpty())
        return;
    db::Statement update(connection, u"UPDATE exmUsers SET Password = ? WHERE rowid = ?"_s);
    for (const auto& [rowid, stored] : rehash) {
        update.reset();
        update.bindAll({HashPassword(VietTextHelper::EncodePassword(stored)), rowid});
        update.execute();
    }
}

void readArchive(const db::Connection& yearConnection, const QString& path)
{
    AttachedFile archive(yearConnection, path);
    db::Connection connection(yearConnection);
    const QList<TableCopy> plan = planImport(connection, archive.alias());
    db::Transaction transaction(connection);
    // The working tables are emptied and refilled as one change, so that they
    // never hold parts of two exams.
    clearTables(connection);
    for (const TableCopy& copy : plan) {
        connection.execute(u"INSERT INTO main."_s + q(copy.table) + u" ("_s + copy.columns.join(u", "_s)
                           + u") SELECT "_s + copy.archiveColumns.join(u", "_s) + u" FROM "_s + archive.alias()
                           + u'.' + q(copy.archiveTable));
    }
    hashReversiblePasswords(connection);
    // With the exam, in the same step: the tables never hold an exam that
    // the settings say is not loaded.
    WriteSetting(connection, SettingsTable::Exam, u"examDataStatus"_s, u"1"_s);
    transaction.commit();
}

QString fileNameOfCode(const QString& examCode)
{
    QString name;
    name.reserve(examCode.size());
    for (const QChar c : examCode) {
        if (c == u'/' || c == u'\\' || c == u'%' || c.unicode() == 0)
            name += u'%' + QStringLiteral("%1").arg(c.unicode(), 2, 16, QChar(u'0')).toUpper();
        else
            name += c;
    }
    return name;
}

} // namespace

QString ExamArchivePath(const QString& examCode)
{
    QString dir = DataDir;
    while (dir.size() > 1 && (dir.endsWith(u'/') || dir.endsWith(u'\\')))
        dir.chop(1);
    const QString firstYear = CurrentSchoolYear.left(CurrentSchoolYear.size() - 5);
    return dir + u"/Exam"_s + firstYear + u'/' + fileNameOfCode(examCode) + u".exm"_s;
}

QString ExamArchiveLockPath(const QString& archivePath)
{
    return db::LockMarker::markerPath(archivePath.trimmed());
}

QString BackupProgressCaption()
{
    return u"Đang backup dữ liệu kỳ thi hiện thời. Chờ một lát ..."_s;
}

bool BackupExamData(const db::Connection& yearConnection, const QString& path)
{
    try {
        writeArchive(yearConnection, path);
    } catch (const std::exception&) {
        ShowQueryError(backupFailedMessage());
        return false;
    }
    return true;
}

bool ImportExamFile(const db::Connection& yearConnection, const QString& path)
{
    if (!FileExists(path)) {
        ShowMessage(ProductTitle(), missingFileMessage());
        return false;
    }
    try {
        readArchive(yearConnection, path);
    } catch (const ArchiveShapeError& e) {
        CaptureError(); // the message names what does not fit
        ShowMessage(ProductTitle(), archiveShapeMessage(e.item()));
        return false;
    } catch (const std::exception&) {
        ShowQueryError(importFailedMessage());
        return false;
    }
    return true;
}

void RemoveBackupLeftovers(const QString& folder)
{
    const QDir dir(folder);
    if (folder.trimmed().isEmpty() || !dir.exists())
        return;
    // the temporary archives of the archives' names first, each checked as the backup's own ...
    files::removeLeftovers(folder, BackupTemporary, files::LeftoverScope::EveryName);
    // ... then their lock markers that no running program holds any more
    static const QRegularExpression marker(u"\\A.+\\.exm\\.[A-Za-z0-9]{6}\\.ldb\\z"_s);
    removeStaleMarkers(folder, marker);
}

bool ClearExamTables(const db::Connection& yearConnection)
{
    try {
        // Every foreign key of the archived tables lies among them, so
        // emptying them all together leaves none dangling: with the checks
        // suspended SQLite drops each table's rows whole. A caller that holds
        // a transaction keeps the checks as they are.
        db::ForeignKeysSuspended keysSuspended(yearConnection);
        db::Transaction transaction(yearConnection);
        clearTables(yearConnection);
        transaction.commit();
    } catch (const std::exception&) {
        CaptureError();
        return false;
    }
    return true;
}
