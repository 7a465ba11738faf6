#include "platform/db/DbError.h"

namespace db {

DbException::DbException(DbError error)
    : m_error(std::move(error))
{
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

} // namespace db
