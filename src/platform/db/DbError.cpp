/*
 * Builds the database layer's exception. The constructor formats what() once from the number in
 * decimal and hexadecimal, the source and the description. fileException turns a file writer's
 * error into such an exception, mapping its cause onto this layer's causes.
 */
#include "platform/db/DbError.h"

namespace db {

DbException::DbException(DbError error)
    : m_error(std::move(error))
{
    // Example: GeneralFailure gives "-2147467259 (0x80004005) source: description". The quint32
    // cast keeps a negative number from printing with a minus sign in hexadecimal.
    const QString text = QString::number(m_error.number) + u" (0x"
        + QString::number(quint32(m_error.number), 16).toUpper() + u") " + m_error.source + u": "
        + m_error.description;
    m_what = text.toUtf8();
}

DbException::DbException(qint32 number, const QString& description, const QString& source, const QString& reason,
                         Cause cause)
    : DbException(DbError{number, description, source, reason, cause})
{
}

DbException fileException(const files::FileError& error, const QString& source)
{
    Cause cause = Cause::Io;
    // Each file cause maps to a Cause; None counts as Io.
    switch (error.cause) {
    case files::Cause::None:
    case files::Cause::Io: cause = Cause::Io; break;
    case files::Cause::Folder:
    case files::Cause::NoPermission: cause = Cause::ReadOnly; break;
    case files::Cause::DiskFull: cause = Cause::DiskFull; break;
    case files::Cause::FolderMissing:
    case files::Cause::LinkLoop:
    case files::Cause::NotAFile:
    case files::Cause::NameTooLong: cause = Cause::CannotOpen; break;
    case files::Cause::OutOfMemory: cause = Cause::OutOfMemory; break;
    }
    return DbException(ErrorCode::GeneralFailure, error.detail, source, error.reason(), cause);
}

} // namespace db
