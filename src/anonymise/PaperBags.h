#pragma once
// The paper bags of an exam group and subject, as the bag-coding window
// (frmTuibaithi) lists, codes and stores them: one bag per room in which a
// candidate of the group sat the subject, with its code and paper count.
//
// Bags are always read in ascending room order, and a stored bag is written
// back by its room, never by its position. Rooms and paper counts are fixed
// when the bags are first stored; later saves change the codes only.
//
// A save runs in one transaction and is refused, writing nothing, when two
// bags of the subject would share a code: within the listed bags, or with a
// bag of another group (codes compared trimmed and case-blind, as the key
// columns compare). Every value reaches SQL bound. Errors reach the caller
// as db::DbException.
#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct ExamInfo;

namespace paperbags {

// How bag codes are built: the group symbol and subject code in either
// order, then the bag's running number.
struct CodeOptions
{
    bool subjectFirst = false; // [Mamon][GP] instead of [GP][Mamon]
    bool fixedWidth = false;   // "Độ dài Auto": the number zero-padded (or cut) to a width
    QString typedLength;       // the length box: empty, or one digit 0..7
};

// The width of the running number for `rows` bags, when fixedWidth is set:
// the digits of rows when no length is typed; with a typed length L and the
// room B = 10 - (symbol length + subject length), the larger of L and the
// digits of rows when B > L, else B. nullopt when B is negative and a length
// is typed (the codes cannot be made).
std::optional<int> NumberWidth(const QString& symbol, const QString& subject, int rows, const CodeOptions& options);

// The codes of bags 1..rows, or nullopt when they cannot be made (see
// NumberWidth). The symbol and subject are taken trimmed.
std::optional<QStringList> BagCodes(const QString& symbol, const QString& subject, int rows,
                                    const CodeOptions& options);

// One bag: its room, code (empty when none is stored) and number of papers.
struct Bag
{
    qint64 room = 0;
    QString code;
    qint64 papers = 0;
};

struct Listing
{
    QList<Bag> bags;
    bool isNew = false; // counted from attendance: nothing stored for the group and subject yet
    std::optional<db::ChangeStamp> readAt; // the data as it stood when the listing was read
};

// A group of the group list, and a subject of a group's subject list.
struct Entry
{
    QString code;
    QString name; // as stored; Null reads as empty
    bool named = true;
};

// The exam groups, by group code or in the order they were stored.
enum class GroupOrder { ByCode, Stored };
QList<Entry> LoadGroups(const db::Connection& connection, GroupOrder order = GroupOrder::ByCode);
// The group symbol (trimmed) of a group; nullopt when the group is not there.
std::optional<QString> GroupSymbol(const db::Connection& connection, const QString& groupCode);
// The subjects of a group by name (then code); a subject missing from the
// subject list comes with named false and an empty name.
QList<Entry> LoadSubjects(const db::Connection& connection, const QString& groupCode);

// The stored bags of the group and subject by room; without any, one new bag
// per room holding a candidate of the group who sat the subject, with the
// number who sat there, and isNew set. A candidate without a room (none, or
// room 0) is in no bag. Empty when neither exists.
Listing ListBags(const db::Connection& connection, const QString& groupCode, const QString& subjectCode);

// The codes among `codes` that two bags of the subject would share: codes
// given twice, and codes that a bag of another group of the subject holds.
// Each named once, in the order first met; empty codes are not compared.
QStringList CodeCollisions(const db::Connection& connection, const QString& groupCode, const QString& subjectCode,
                           const QStringList& codes);

// Stores the bags' codes (trimmed) in one transaction: new bags are added
// with room and paper count, stored ones get their code by room. Bags given
// twice for a room throw db::DbException and write nothing. Returns the
// colliding codes and writes nothing when there are any. The bags are listed
// again under the write lock (BEGIN IMMEDIATE); when they are no longer the
// ones given (other rooms, other counts of new bags, bags stored or removed
// meanwhile) it throws db::DbException and writes nothing. Given the stamp
// of the listing the bags come from (`Listing::readAt`), the listing is not
// read again while nothing has been written to the data since it was read.
QStringList SaveBags(const db::Connection& connection, const QString& groupCode, const QString& subjectCode,
                     const QList<Bag>& bags, bool isNew, const std::optional<db::ChangeStamp>& listedAt = {});

// Whether bag and paper codes may be made now: school-year data open, an
// exam loaded at the stage "Tiến hành thi" with bags and codes, an
// administrator at work, and the key (if any) closed.
bool CodingAllowed(bool yearDataOpen, int examDataStatus, const ExamInfo& exam, int userLevel);
// The same, for the program's state now.
bool CodingAllowedNow();

} // namespace paperbags
