#pragma once
// Errors of the database layer: a number, a description and a source, as the
// windows report them ("Lỗi số <n> : <description>").
#include "platform/files/FileError.h"

#include <QString>
#include <exception>
#include <QByteArray>

namespace db {

// Error numbers the callers test for. They keep the values the program's
// messages have always shown (HRESULTs as signed 32-bit numbers).
namespace ErrorCode {
inline constexpr qint32 GeneralFailure = qint32(0x80004005);   // damaged or non-database file, engine failure
inline constexpr qint32 CommandError = qint32(0x80040E14);     // syntax or other error in a statement
inline constexpr qint32 NoSuchTable = qint32(0x80040E37);      // table or view does not exist
inline constexpr qint32 IntegrityViolation = qint32(0x80040E2F); // key, unique, NOT NULL or foreign key refused
inline constexpr qint32 Busy = qint32(0x80004005);             // file locked by another process
inline constexpr qint32 ObjectClosed = 3704;                   // operation on a closed connection or recordset
inline constexpr qint32 NoCurrentRecord = 3021;                // BOF or EOF is true, or the row was deleted
inline constexpr qint32 ItemNotFound = 3265;                   // field or item not found by that name
inline constexpr qint32 InvalidArgument = 3001;                // argument of the wrong kind or out of range
inline constexpr qint32 NotAllowed = 3219;                     // operation not allowed in this context
inline constexpr qint32 RowNotFound = qint32(0x80040E38);      // the row to update or delete is no longer there
} // namespace ErrorCode

// What lies behind an error where its number does not tell it: the engine's
// failures share GeneralFailure or Busy, and a refusal of our own may say that
// the data changed under it. Callers act on it, and the message the user reads
// names it.
enum class Cause {
    None,        // the number tells it
    Busy,        // another connection (another copy of the program) held the file past the wait
    DiskFull,    // the disk, or the file's size limit, is full
    ReadOnly,    // the file or its folder cannot be written
    Io,          // the system could not read or write the file
    Corrupt,     // the file is damaged or is no database
    CannotOpen,  // the file is missing or cannot be opened
    OutOfMemory, // the engine ran out of memory
    Changed,     // a refusal of our own: another writer changed the data since it was read
};

struct DbError
{
    qint32 number = 0;
    QString description; // for the developer: the engine's or the thrower's own words
    QString source;
    // What the user reads, in Vietnamese; empty when the cause or the number
    // tells it (common/Messages: ErrorReason).
    QString reason;
    Cause cause = Cause::None;
};

class DbException : public std::exception
{
public:
    explicit DbException(DbError error);
    DbException(qint32 number, const QString& description, const QString& source = QString(),
                const QString& reason = QString(), Cause cause = Cause::None);

    const DbError& error() const noexcept { return m_error; }
    qint32 number() const noexcept { return m_error.number; }
    const QString& description() const noexcept { return m_error.description; }
    const QString& source() const noexcept { return m_error.source; }
    const QString& reason() const noexcept { return m_error.reason; }
    Cause cause() const noexcept { return m_error.cause; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    DbError m_error;
    QByteArray m_what;
};

// A file that was not put in place (files::WholeFile), as an error of this
// layer: GeneralFailure, the cause that comes nearest, and the writers' own
// Vietnamese reason.
DbException fileException(const files::FileError& error, const QString& source);

} // namespace db
