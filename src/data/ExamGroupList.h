#pragma once
// The exam groups of the working exam (exmDSnhom) as a list of code and name,
// the one reader behind every group list, choice box and per-group printout,
// and the rooms a group's registrations are seated in.
// Codes and names are as stored (names in the data character set, codes not
// trimmed); a NULL column reads as a null string. Errors reach the caller as
// db::DbException.
#include "platform/db/Connection.h"

#include <QList>
#include <QString>

struct ExamGroupEntry
{
    QString code; // MaNhom as stored
    QString name; // TenNhom as stored
    bool operator==(const ExamGroupEntry&) const = default;
};

enum class ExamGroupOrder {
    ByCode,    // MaNhom order
    AsEntered, // the order the groups were entered in (rowid)
};

QList<ExamGroupEntry> ReadExamGroupList(const db::Connection& year, ExamGroupOrder order = ExamGroupOrder::ByCode);

// The rooms of the group's registrations that have a room (0 included), each
// once, in room order.
QList<qint64> ReadExamGroupRooms(const db::Connection& year, const QString& groupCode);
