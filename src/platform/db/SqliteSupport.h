#pragma once
// Internal helpers of the database layer shared by its classes: turning SQLite
// result codes into DbException, binding and reading values. Not for use
// outside src/platform/db.
#include "platform/db/DbError.h"

#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace db::detail {

// "Tessarin.Db." + operation.
QString errorSource(const QString& operation);

// The error number for an SQLite result code and its message.
qint32 errorNumber(int resultCode, const QString& message);

// What lies behind an SQLite result code (its extended code where it tells
// more) and its message.
Cause errorCause(int resultCode, const QString& message);
// The same, told more closely by the system's error number that SQLite keeps
// for an I/O fault or a file it could not open (sqlite3_system_errno): a full
// disk or file size limit, a refused permission and a lack of memory apart
// from other faults of the disk.
Cause errorCause(int resultCode, const QString& message, int systemError);
// The same, for a failure on `handle`: an I/O error that the system gave for
// a quota or the file size limit is a full disk.
Cause errorCause(sqlite3* handle, int resultCode, const QString& message);

// Throws the error of the last failed call on `handle` (or of `resultCode`
// when the handle has no message, e.g. a failed open).
[[noreturn]] void throwSqlite(sqlite3* handle, int resultCode, const QString& operation);
[[noreturn]] void throwError(qint32 number, const QString& description, const QString& operation,
                             Cause cause = Cause::None);

// The value as the database layer keeps it: Null stays Null, booleans become
// -1/0, whole numbers qint64 (an unsigned one above the largest qint64 a
// double), decimals double, dates ISO text (YYYY-MM-DD, YYYY-MM-DD HH:MM:SS, a
// time alone on 1899-12-30), text QString, bytes QByteArray. Other types are
// turned into text. What bindValue() stores and ValueOrder compares is this
// form: invalid (Null), qint64, double (a NaN is stored as Null), QString or
// QByteArray.
QVariant normalizeValue(const QVariant& value);

void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value);
QVariant columnValue(sqlite3_stmt* stmt, int index);

// True for the declared types that hold Booleans (BOOLEAN, BOOL, BIT, YESNO,
// LOGICAL); null (an expression) is not.
bool isBooleanDeclaredType(const char* declaredType);

// "name" with inner double quotes doubled.
QString quoteIdentifier(const QString& name);

// True for a plain identifier: a letter or underscore, then letters, digits,
// underscores.
bool isPlainIdentifier(const QString& name);

} // namespace db::detail
