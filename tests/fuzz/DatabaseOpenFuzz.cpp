// A damaged or hostile database file: opened as the program opens its
// files (the quick check included), its catalog read (column kinds,
// defaults, keys, foreign keys) and its rows read through a recordset; then
// repaired as a file that will not open is (db::compactInto), where a copy
// that the compaction accepts as whole must open.
#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

QString scratchFile(const QString& name)
{
    // in memory where the system has it
    static QTemporaryDir dir(QDir(u"/dev/shm"_s).exists() ? u"/dev/shm/tessarin-fuzz-XXXXXX"_s
                                                           : QDir::tempPath() + u"/tessarin-fuzz-XXXXXX"_s);
    return dir.filePath(name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = scratchFile(u"input.brx"_s);
    const QString copy = scratchFile(u"copy.brx"_s);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            __builtin_trap();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    try {
        db::Connection connection = db::Connection::open(path, db::Connection::OpenMode::ReadOnly);
        const db::Catalog catalog(connection);
        int tables = 0;
        for (const QString& name : catalog.tables()) {
            if (++tables > 8)
                break;
            try {
                const db::TableDef def = catalog.table(name);
                for (const db::ColumnDef& column : def.columns)
                    column.declaredType();
                db::Recordset rows;
                rows.open(connection, u"SELECT * FROM "_s + db::Catalog::quoteIdentifier(def.name) + u" LIMIT 50"_s,
                          {}, db::LockType::ReadOnly);
                if (!def.columns.isEmpty())
                    rows.setFilter(u'[' + def.columns.first().name + u"] <> Null"_s);
                for (; !rows.eof(); rows.moveNext()) {
                    for (int i = 0; i < rows.fieldCount(); ++i)
                        rows.value(i);
                }
            } catch (const db::DbException&) {
            }
        }
        connection.close();
    } catch (const db::DbException&) {
    }

    QFile::remove(copy);
    try {
        db::compactInto(path, copy);
    } catch (const db::DbException&) {
        return 0;
    }
    try {
        db::Connection::open(copy, db::Connection::OpenMode::ReadOnly).close();
    } catch (const db::DbException&) {
        __builtin_trap(); // a copy accepted as whole does not open
    }
    return 0;
}
