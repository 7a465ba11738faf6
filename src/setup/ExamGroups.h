#pragma once
// The exam groups of the working exam (exmDSnhom): reading them in the order
// the table holds them, the code of a new group, and creating, editing and
// deleting a group. No widgets and no messages: the group list window calls
// these and reports what happens.
//
// Group codes are two digits, "01" to "99": a new group takes the highest
// code plus one, so the codes of deleted groups are not given again unless
// they were the highest. Every value reaches SQL as a bound parameter, and
// every write runs in one transaction (a savepoint inside a running one).
// Errors of the database are thrown as db::DbException.
#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace examgroups {

// The highest code a group can have; the group after it is refused.
inline constexpr int MaxGroupCode = 99;

// One row of exmDSnhom as stored (text in the data character set); a column
// not set is Null.
struct ExamGroup
{
    QVariant code;     // MaNhom
    QVariant name;     // TenNhom
    QVariant symbol;   // GP
    QVariant subjects; // SLMonthi
    QVariant rooms;    // SLPhongthi
};

// Every group in the order the table returns them.
QList<ExamGroup> ReadExamGroups(const db::Connection& connection);

// The code of the next group given the codes stored: "01" with none, else
// the highest code read as a byte plus one, in two digits ("01", "02",
// "05" → "06"). None when that would pass MaxGroupCode. A code that does not
// read as a whole number from 0 to 255 throws (13 Type mismatch, 6 Overflow).
std::optional<QString> NextGroupCode(const QList<QVariant>& codes);

// What the four boxes of the group list hold, as typed.
struct GroupEntry
{
    QString symbol;
    QString name;
    QString subjects;
    QString rooms;
};

// The first box the save refuses, in the order it checks them: the name,
// the subject count, the room count, each trimmed and empty. A count of 0 is
// accepted.
enum class EntryCheck { Ok, MissingName, MissingSubjects, MissingRooms };
EntryCheck CheckGroupEntry(const GroupEntry& entry);

// The columns written from an entry: the trimmed name in the data character
// set, the trimmed symbol or Null when it is blank, the trimmed counts read
// as bytes (a count that is no byte throws).
struct GroupValues
{
    QVariant name;
    QVariant symbol;
    QVariant subjects;
    QVariant rooms;
};
GroupValues ValuesOfEntry(const GroupEntry& entry, int charset);

// Creates a group with the next code; returns the row written, or none when
// the codes are used up (MaxGroupCode reached), in which case nothing is
// written.
std::optional<ExamGroup> InsertExamGroup(const db::Connection& connection, const GroupValues& values);

// Writes name, symbol and counts of the group with that code; the code stays.
// Returns the rows written (0: no such group).
int UpdateExamGroup(const db::Connection& connection, const QVariant& code, const GroupValues& values);

enum class DeleteResult {
    Deleted,
    HasSubjects,   // subjects are assigned to the group: nothing deleted
    HasCandidates, // pupils are registered in the group: nothing deleted
    NotFound,      // no group of that code
};

// Deletes the group unless subjects are assigned to it or pupils registered
// in it (asked in that order); the checks and the deletion run in one
// transaction.
DeleteResult DeleteExamGroup(const db::Connection& connection, const QVariant& code);

// Whether a character may stand in a group symbol once upper-cased: a letter
// A to Z or a digit (a-z are upper-cased as typed; accented letters, blanks
// and signs are refused).
bool IsSymbolCharacter(QChar c);

} // namespace examgroups
