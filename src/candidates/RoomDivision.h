#pragma once
// Dividing the candidates of one exam group into exam rooms: the arithmetic
// of a division (by candidates per room or by a number of rooms), fitting a
// list of room counts to the group's candidates, reading the group's
// candidates and stored rooms, and storing rooms and seats. No widgets and
// no messages: the room-division window calls these and reports.
//
// A division is a cut of the group's candidates, taken in candidate-number
// order (SBDIndex), into consecutive runs: the first run goes to the first
// room listed, the next to the second, and so on; inside a room the seats
// are 1, 2, … in the same order. The ranges shown and the rooms stored are
// both worked out along that one order.
//
// Every value reaches SQL as a bound parameter; storing runs in one
// transaction. Errors of the database are thrown as db::DbException.
#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace rooms {

// ---- Arithmetic.

enum class DivideBy { RoomSize, RoomCount };
enum class DivideCheck {
    Ok,
    MissingInput, // the box is empty or holds 0
    TooManyRooms, // more rooms than candidates
};

struct Division
{
    DivideCheck check = DivideCheck::Ok;
    QList<int> counts; // candidates of room 1, 2, …
};

// Divides `candidates` by the typed value (digits, as the box takes them).
// By room size v: rooms of v, the last one holding the remainder (45 by 20:
// 20, 20, 5; 0 candidates: no room). By room count v: v rooms of the whole
// quotient, the last one also holding the remainder (45 in 4: 11, 11, 11,
// 12); more rooms than candidates is refused.
Division DivideCandidates(int candidates, DivideBy mode, const QString& typed);

// One row of the result list: its row number, room number and count, and
// the positions (1-based, in candidate-number order) of the room's first and
// last candidate; 0 when there is none.
struct RoomRange
{
    int row = 0;
    int room = 0;
    int count = 0;
    int first = 0;
    int last = 0;

    bool operator==(const RoomRange&) const = default;
};

// Rows 1, 2, … for rooms 1, 2, … with the given counts (positions not set).
QList<RoomRange> RangesOfCounts(const QList<int>& counts);

// Fits the rows to `candidates`: walks the rows giving each its run of
// candidates; the room where the candidates run out is cut to what is left
// and the rows after it are dropped; when the counts fall short, one row is
// added for the candidates left over (room number of the row above plus 1,
// or 1). Row and room numbers of the rows kept stay as they are. So every
// candidate is in exactly one room afterwards.
QList<RoomRange> FitRoomRanges(const QList<RoomRange>& rows, int candidates);

// A count typed into the result list: a number, rounded to a whole number
// (half to even); none when it is not a number, not above 0, or beyond a
// 16-bit count.
std::optional<int> ParseRoomCount(const QString& typed);

// ---- Data.

struct GroupRow
{
    QVariant code;  // MaNhom
    QVariant name;  // TenNhom, in the data character set
    QVariant rooms; // SLPhongthi
};

struct Candidate
{
    QString code; // MaHocSinh
    QVariant sbd;
    QVariant seat;  // SttPhongThi
    QVariant room;  // PhongThi
    QVariant name;  // Hoten, in the data character set
    QVariant birth; // Ngaysinh
    QVariant gender;
};

struct StoredRoom
{
    int room = 0;
    int count = 0;
};

// Whether any registration of the exam, in any group, has no candidate number.
bool HasUnnumberedCandidates(const db::Connection& connection);

// The groups in the order the table returns them.
QList<GroupRow> ReadGroups(const db::Connection& connection);

// The group's candidates in candidate-number order (SBDIndex, then code).
QList<Candidate> ReadCandidatesInNumberOrder(const db::Connection& connection, const QVariant& groupCode);

// The group's candidates as stored: by room, seat and SBDIndex (candidates
// without room first).
QList<Candidate> ReadCandidatesByRoom(const db::Connection& connection, const QVariant& groupCode);

// The group's stored rooms (room number not Null and not 0) in ascending
// order, each with the number of its candidates that have a seat.
QList<StoredRoom> ReadStoredRooms(const db::Connection& connection, const QVariant& groupCode);

// Stores the rooms: the candidates `codesInOrder` (the order the ranges were
// worked out along) get, run after run, the room of each range and seats 1,
// 2, …; every other candidate of the group loses its room and seat; the
// group's room count becomes the number of ranges. All in one transaction.
// The group's candidates are read again under the write lock (BEGIN
// IMMEDIATE): counts that do not add up to the candidates given, a candidate
// that is no longer in the group, or candidates given out of the group's
// number order (renumbered since they were read) throw and store nothing.
void StoreRooms(const db::Connection& connection, const QVariant& groupCode, const QStringList& codesInOrder,
                const QList<RoomRange>& ranges);

// ---- Detail list.

// One row of the detail list: a room's heading row (room caption and its
// number of candidates) or a candidate (room, seat, number, name, birth date
// "dd/MM/yyyy", gender), texts as shown.
struct DetailLine
{
    bool heading = false;
    QStringList cells;
};

// The detail list of the candidates as stored (ReadCandidatesByRoom order):
// a heading row "Phòng số <room>" with the room's count above every run of
// the same room; candidates without room come first under "Phòng số ".
// Names are decoded from the data character set `charset`.
QList<DetailLine> RoomDetailLines(const QList<Candidate>& candidates, int charset);

} // namespace rooms

Q_DECLARE_TYPEINFO(rooms::Candidate, Q_RELOCATABLE_TYPE);
