/*
 * Turns SQLite result codes into DbException and moves values between QVariant and SQLite
 * statements. throwSqlite takes the handle's message, or the code's generic text when there is
 * none. It maps the primary result code, and for I/O faults the system error number, to an error
 * number and a Cause, then throws. bindValue first brings a QVariant into one of the stored forms
 * through normalizeValue and binds it by that type; columnValue reads a column back by its storage
 * class. The identifier helpers quote names and test for plain ones.
 */
#include "platform/db/SqliteSupport.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cerrno>
#include <sqlite3.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace db::detail {

QString errorSource(const QString& operation)
{
    // For example, the operation "Bind" gives the source "Tessarin.Db.Bind".
    return u"Tessarin.Db." + operation;
}

qint32 errorNumber(int resultCode, const QString& message)
{
    // Only the primary code in the low byte decides, so an extended code such as
    // SQLITE_CONSTRAINT_UNIQUE falls under its primary; SQLITE_ERROR is split further by its
    // message text.
    switch (resultCode & 0xff) {
    case SQLITE_CONSTRAINT:
        return ErrorCode::IntegrityViolation;
    case SQLITE_ERROR:
        // Matched by prefix without regard to case, so any message that begins "no such table" or
        // "no such view" gives NoSuchTable.
        if (message.startsWith(u"no such table", Qt::CaseInsensitive)
            || message.startsWith(u"no such view", Qt::CaseInsensitive))
            return ErrorCode::NoSuchTable;
        if (message.startsWith(u"unable to open", Qt::CaseInsensitive))
            return ErrorCode::GeneralFailure;
        return ErrorCode::CommandError;
    case SQLITE_MISMATCH:
        return ErrorCode::CommandError;
    case SQLITE_RANGE:
        return ErrorCode::InvalidArgument;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ErrorCode::Busy;
    case SQLITE_MISUSE:
        return ErrorCode::NotAllowed;
    default:   // NOTADB, CORRUPT, CANTOPEN, IOERR, FULL, PERM, READONLY, NOMEM, ...
        return ErrorCode::GeneralFailure;
    }
}

Cause errorCause(int resultCode, const QString& message)
{
    switch (resultCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Cause::Busy;
    case SQLITE_FULL: return Cause::DiskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM: return Cause::ReadOnly;
    // Here the full extended code is compared, so only SQLITE_IOERR_NOMEM becomes OutOfMemory;
    // every other I/O code stays Io.
    case SQLITE_IOERR: return resultCode == SQLITE_IOERR_NOMEM ? Cause::OutOfMemory : Cause::Io;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return Cause::Corrupt;
    case SQLITE_CANTOPEN: return Cause::CannotOpen;
    case SQLITE_NOMEM: return Cause::OutOfMemory;
    case SQLITE_ERROR:
        // A generic error whose message begins "unable to open" is treated like SQLITE_CANTOPEN.
        return message.startsWith(u"unable to open", Qt::CaseInsensitive) ? Cause::CannotOpen : Cause::None;
    default: return Cause::None;
    }
}

Cause errorCause(int resultCode, const QString& message, int systemError)
{
    const Cause cause = errorCause(resultCode, message);
    // The system error refines only the Io and CannotOpen causes; a zero system error, or any
    // other cause, is returned unchanged.
    if (systemError == 0 || (cause != Cause::Io && cause != Cause::CannotOpen))
        return cause;
    // Only a full disk, a refused permission or a lack of memory replaces the SQLite cause; every
    // other file cause keeps it.
    switch (files::FileError::causeOf(systemError)) {
    case files::Cause::DiskFull: return Cause::DiskFull;
    case files::Cause::NoPermission: return Cause::ReadOnly;
    case files::Cause::OutOfMemory: return Cause::OutOfMemory;
    default: return cause;
    }
}

namespace {

bool meansFull(int error)
{
    // Running out of space, exceeding a quota and exceeding the file size limit all count as a
    // full disk.
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

} // namespace

Cause errorCause(sqlite3* handle, int resultCode, const QString& message)
{
    const Cause cause = errorCause(resultCode, message);
    // The engine says "full" only for ENOSPC; a quota or the file size limit
    // comes as an I/O error. The system's error it keeps for the connection
    // may have been overwritten since, the one each file keeps is not.
    if (cause != Cause::Io || !handle || (resultCode != SQLITE_IOERR_WRITE && resultCode != SQLITE_IOERR_FSYNC))
        return cause;
    if (meansFull(sqlite3_system_errno(handle)))
        return Cause::DiskFull;
    // Walks each database of the connection by index until sqlite3_db_name returns null, asking
    // each one's file for the last system error it kept.
    for (int i = 0; const char* name = sqlite3_db_name(handle, i); ++i) {
        int error = 0;
        if (sqlite3_file_control(handle, name, SQLITE_FCNTL_LAST_ERRNO, &error) == SQLITE_OK && meansFull(error))
            return Cause::DiskFull;
    }
    return cause;
}

void throwSqlite(sqlite3* handle, int resultCode, const QString& operation)
{
    QString message;
    // The handle's message is taken only while its error code is set, so a message left from a
    // successful call is not used; a null handle falls through to sqlite3_errstr.
    if (handle && sqlite3_errcode(handle) != SQLITE_OK)
        message = QString::fromUtf8(sqlite3_errmsg(handle));
    if (message.isEmpty())
        message = QString::fromUtf8(sqlite3_errstr(resultCode));
    throw DbException(errorNumber(resultCode, message), message, errorSource(operation), QString(),
                      errorCause(handle, resultCode, message));
}

void throwError(qint32 number, const QString& description, const QString& operation, Cause cause)
{
    throw DbException(number, description, errorSource(operation), QString(), cause);
}

QVariant normalizeValue(const QVariant& value)
{
    if (!value.isValid())
        return value;
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QByteArray:
        return value;
    case QMetaType::Bool:
        // True is stored as -1 and false as 0, never as 1.
        return QVariant(qint64(value.toBool() ? -1 : 0));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
        return QVariant(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        // Beyond the whole numbers the store holds, a decimal, as SQLite
        // reads an integer literal too large for them.
        const quint64 n = value.toULongLong();
        // For example, 2^63 is above the largest qint64 and becomes the double
        // 9.223372036854776e18, while 5 stays the qint64 5.
        return n > quint64(std::numeric_limits<qint64>::max()) ? QVariant(double(n)) : QVariant(qint64(n));
    }
    case QMetaType::Float:
        return QVariant(value.toDouble());
    case QMetaType::QDate:
        return QVariant(value.toDate().toString(u"yyyy-MM-dd"));
    case QMetaType::QDateTime:
        // The format has no milliseconds or time zone, so both are dropped from the text.
        return QVariant(value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QTime:
        // For example, 13:05:00 becomes "1899-12-30 13:05:00".
        return QVariant(QString(u"1899-12-30 " + value.toTime().toString(u"HH:mm:ss")));
    case QMetaType::Nullptr:
        return QVariant();
    default:
        return QVariant(value.toString());
    }
}

void bindValue(sqlite3_stmt* stmt, int index, const QVariant& raw)
{
    // After normalization only Null, qint64, double, QByteArray and QString remain, so the default
    // case binds only text.
    const QVariant value = normalizeValue(raw);
    int rc = SQLITE_OK;
    if (!value.isValid()) {
        rc = sqlite3_bind_null(stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes; `bytes` is a local that ends with this
            // case.
            rc = sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QString text = value.toString();
            // The length is in bytes, two for each UTF-16 unit; SQLITE_TRANSIENT again because
            // `text` is local.
            rc = sqlite3_bind_text16(stmt, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        throwSqlite(sqlite3_db_handle(stmt), rc, u"Bind"_s);
}

QVariant columnValue(sqlite3_stmt* stmt, int index)
{
    // Reads the column of the statement's current row; an SQL NULL falls to the default case and
    // gives an invalid QVariant (Null).
    switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, index));
    case SQLITE_TEXT: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
        // The byte count is passed, so text holding a NUL is read in full.
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt, index)));
    }
    case SQLITE_BLOB: {
        const char* data = static_cast<const char*>(sqlite3_column_blob(stmt, index));
        return QVariant(QByteArray(data, sqlite3_column_bytes(stmt, index)));
    }
    default:
        return QVariant();
    }
}

bool isBooleanDeclaredType(const char* declaredType)
{
    if (!declaredType)
        return false;
    for (const char* name : {"BOOLEAN", "BOOL", "BIT", "YESNO", "LOGICAL"}) {
        // Only the whole declared type is compared, so a type with a size or extra words, such as
        // "BIT(1)", does not match.
        if (qstricmp(declaredType, name) == 0)
            return true;
    }
    return false;
}

QString quoteIdentifier(const QString& name)
{
    QString quoted = name;
    // For example, my"col becomes "my""col".
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

bool isPlainIdentifier(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool ascii = c.unicode() < 128;
        // A character of 128 or more always fails, so isLetter and isDigit only ever see ASCII;
        // "_a1" passes, while "1a" and "a-b" do not.
        if (!ascii)
            return false;
        if (c == u'_' || c.isLetter() || (i > 0 && c.isDigit()))
            continue;
        return false;
    }
    return true;
}

} // namespace db::detail
