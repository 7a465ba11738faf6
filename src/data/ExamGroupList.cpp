/*
 * Reads the exam groups in exmDSnhom as code and name pairs, in MaNhom or rowid order, and lists
 * the distinct rooms that a group's registrations in exmDangKyThi are seated in. Each reader
 * prepares one statement on the year connection, steps through every row and returns the whole
 * list.
 */
#include "data/ExamGroupList.h"

using namespace Qt::StringLiterals;

namespace {

// A NULL column gives a null QString rather than the empty one toString would give, so callers can
// tell a missing value from a blank one.
QString stored(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace

QList<ExamGroupEntry> ReadExamGroupList(const db::Connection& year, ExamGroupOrder order)
{
    QList<ExamGroupEntry> groups;
    db::Statement read(year,
                       order == ExamGroupOrder::ByCode ? u"SELECT MaNhom, TenNhom FROM exmDSnhom ORDER BY MaNhom"_s
                                                       : u"SELECT MaNhom, TenNhom FROM exmDSnhom ORDER BY rowid"_s);
    while (read.step())
        groups.append({stored(read.value(0)), stored(read.value(1))});
    return groups;
}

QList<qint64> ReadExamGroupRooms(const db::Connection& year, const QString& groupCode)
{
    QList<qint64> rooms;
    db::Statement read(year,
                       u"SELECT DISTINCT PhongThi FROM exmDangKyThi WHERE MaNhom = ? AND PhongThi IS NOT NULL "
                       u"ORDER BY PhongThi"_s);
    read.bind(1, groupCode);
    while (read.step())
        rooms.append(read.value(0).toLongLong());
    return rooms;
}
