#pragma once
// The floors of the archive and lock benchmarks: the work of the program's
// backup, of the backup command's read-back and of the import, in plain SQL
// on the same connection (the archive read back through SQLite's C API).
#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/files/WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <sqlite3.h>

namespace benchsupport {

using namespace Qt::StringLiterals;

// The backup: the tables made in a temporary file beside the archive with
// the working tables' columns, and filled, without a rollback journal (as the
// program writes its temporary archive), in one transaction; the file flushed
// and renamed over the archive. INSERT … SELECT * of a table with the same columns lets
// SQLite copy the rows without decoding them.
inline void CopyTablesOut(db::Connection& year, const QStringList& tables, const QString& path)
{
    const QString temporary = path + u".floor.tmp"_s;
    QFile::remove(temporary);
    QFile(temporary).open(QIODevice::WriteOnly);
    const QString alias = year.attachFile(temporary, db::Connection::AttachAccess::ReadWrite);
    year.execute(u"PRAGMA "_s + alias + u".journal_mode = OFF"_s);
    {
        const db::Catalog catalog(year);
        db::Transaction transaction(year);
        for (const QString& table : tables) {
            QStringList columns;
            for (const db::ColumnDef& c : catalog.table(table).columns)
                columns << db::Catalog::quoteIdentifier(c.name) + u' ' + c.declaredType()
                        + (c.noCase ? u" COLLATE NOCASE"_s : QString());
            year.execute(u"CREATE TABLE "_s + alias + u'.' + table + u" ("_s + columns.join(u", "_s) + u')');
            year.execute(u"INSERT INTO "_s + alias + u'.' + table + u" SELECT * FROM main."_s + table);
        }
        transaction.commit();
    }
    year.detach(alias);
    // flushed, renamed, the folder flushed: as durable as the program's archive
    if (const files::FileError e = files::replaceFile(temporary, path); e.failed())
        throw db::fileException(e, u"ArchiveFloor"_s);
}

// The first column of the first row of a statement on a raw handle, as text.
inline QString rawScalar(sqlite3* db, const QString& sql, const QString& parameter = QString())
{
    sqlite3_stmt* statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const QByteArray bound = parameter.toUtf8();
    QString result;
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &statement, nullptr) == SQLITE_OK) {
        if (!parameter.isNull())
            sqlite3_bind_text(statement, 1, bound.constData(), int(bound.size()), SQLITE_STATIC);
        if (sqlite3_step(statement) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    return result;
}

// The backup command's read-back: the archive opened and checked as the
// program opens a file (its schema read; the quick check up to 64 MB), then
// each table's columns and rows compared with the working table's.
inline bool ReadBackMatches(db::Connection& year, const QStringList& tables, const QString& path)
{
    sqlite3* archive = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &archive, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr)
        != SQLITE_OK) {
        sqlite3_close_v2(archive);
        return false;
    }
    bool whole = !rawScalar(archive, u"SELECT count(*) FROM sqlite_master"_s).isEmpty();
    if (whole && QFileInfo(path).size() <= 64LL * 1024 * 1024)
        whole = rawScalar(archive, u"PRAGMA quick_check(1)"_s) == u"ok"_s;
    const QString columns = u"SELECT group_concat(name) FROM pragma_table_info(?1)"_s;
    for (const QString& table : tables) {
        if (!whole)
            break;
        whole = rawScalar(archive, columns, table) == year.scalar(columns, {table}).toString()
            && rawScalar(archive, u"SELECT count(*) FROM "_s + table).toLongLong()
                == year.scalar(u"SELECT count(*) FROM main."_s + table).toLongLong();
    }
    sqlite3_close_v2(archive);
    return whole;
}

// The import: the archive attached, its tables (and views) and their columns
// read, the working tables emptied and filled from it in one transaction with
// the operators' passwords read for those to be hashed and the exam state
// stored.
inline void CopyTablesIn(db::Connection& year, const QStringList& tables, const QString& path)
{
    const QString alias = year.attachFile(path);
    {
        db::Statement names(year, u"SELECT name, type FROM "_s + alias
                                      + u".sqlite_master WHERE type IN ('table', 'view')"_s);
        while (names.step()) {
        }
        db::Statement columns(year, u"SELECT name FROM pragma_table_info(?, ?)"_s);
        for (const QString& table : tables) {
            columns.reset();
            columns.bindAll({table, alias});
            while (columns.step()) {
            }
        }
    }
    {
        db::Transaction transaction(year);
        for (auto it = tables.crbegin(); it != tables.crend(); ++it)
            year.execute(u"DELETE FROM main."_s + *it);
        for (const QString& table : tables)
            year.execute(u"INSERT INTO main."_s + table + u" SELECT * FROM "_s + alias + u'.' + table);
        {
            db::Statement passwords(year, u"SELECT rowid, Password FROM exmUsers "
                                          u"WHERE Password IS NOT NULL AND Password <> ''"_s);
            while (passwords.step()) {
            }
        }
        year.execute(u"UPDATE exmSYSVARS SET sDefault = '1' WHERE sVar = 'examDataStatus'"_s);
        transaction.commit();
    }
    year.detach(alias);
}

} // namespace benchsupport
