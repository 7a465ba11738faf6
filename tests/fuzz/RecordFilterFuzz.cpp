// The recordset's Filter and Sort expressions: parsed from any text, and
// when they parse, evaluated on rows holding every kind of value.
#include "platform/db/DbError.h"
#include "platform/db/RecordFilter.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QStringList& fieldNames()
{
    static const QStringList names{u"Mahocsinh"_s, u"Diem"_s, u"Ngaysinh"_s, u"Dathi"_s, u"Ghichu"_s, u"Anh"_s};
    return names;
}

int resolve(const QString& name)
{
    for (int i = 0; i < fieldNames().size(); ++i) {
        if (fieldNames().at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Each field takes each of its values in turn, so that every kind of value
// meets every kind of literal.
const QList<QVariant>& values()
{
    static const QList<QVariant> all{
        QVariant(),
        u""_s,
        u"abc"_s,
        u"07"_s,
        u" 7.50 "_s,
        u"nan"_s,
        u"inf"_s,
        u"1E+20"_s,
        u"Nguyễn Văn Đức"_s,
        u"2004-05-01"_s,
        u"2004-05-01 10:30:00"_s,
        u"1899-12-30 23:59:59"_s,
        qint64(0),
        qint64(-1),
        std::numeric_limits<qint64>::max(),
        std::numeric_limits<qint64>::min(),
        7.5,
        -0.0,
        1e300,
        -9.5e18,
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::denorm_min(),
        QByteArray("\x00\xff", 2),
    };
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString expression = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const db::detail::RecordFilter filter = db::detail::RecordFilter::parse(expression, resolve);
        QVariant row[6];
        for (const QVariant& v : values()) {
            for (QVariant& field : row)
                field = v;
            filter.matches(row);
            // neighbours of different kinds in one row
            row[1] = values().at((&v - values().data() + 7) % values().size());
            filter.matches(row);
        }
    } catch (const db::DbException&) {
    }
    try {
        const QList<db::detail::SortKey> keys = db::detail::parseSort(expression, resolve);
        for (const db::detail::SortKey& key : keys) {
            if (key.column < 0 || key.column >= fieldNames().size())
                __builtin_trap();
        }
        if (!keys.isEmpty()) {
            for (const QVariant& a : values()) {
                for (const QVariant& b : values()) {
                    // an order: antisymmetric
                    if (db::detail::compareForSort(a, b) != -db::detail::compareForSort(b, a))
                        __builtin_trap();
                }
            }
        }
    } catch (const db::DbException&) {
    }
    return 0;
}
