#pragma once
// The candidates of an exam group room by room, as the per-room candidate
// list (frmDieuchinhDSHSthi) shows and reorders them: the rooms of a group,
// the candidates of one room in seat order, their grid texts, and the two
// writes of seat numbers (the shown order saved, and a room renumbered
// 1..n after candidates left it).
//
// The group code and the room reach SQL bound. Room 0 means "no room" and
// is never listed as a room. Within a room, candidates on the same seat
// number come in candidate-number order (then pupil code), so the grid and
// the renumbering take them in the same, stable order. Both writes run in
// one transaction: a failure leaves the room's seats as they were. Errors
// reach the caller as db::DbException.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {
class Connection;
}

namespace roomcandidates {

// The columns of the list's grid.
enum Column {
    ColStt = 0,     // row number 1..n
    ColName = 1,    // name, trimmed
    ColBirth = 2,   // birth date dd/MM/yyyy
    ColGender = 3,  // "Nam" / "Nữ"
    ColNumber = 4,  // candidate number
    ColSeat = 5,    // stored seat number
    ColPupil = 6,   // pupil code (hidden): the key the writes use
    ColIndex = 7,   // candidate-number order index (hidden)
    ColNameKey = 8, // name sort key (hidden)
    ColumnCount = 9
};

// One candidate of a room as stored (texts in the data character set).
struct Candidate
{
    QString pupilCode;
    QVariant name;
    QVariant birthDate;
    QVariant gender;
    QVariant number;
    QVariant seat;
    QVariant numberIndex;
    QVariant nameKey;
};

// The distinct rooms of the group's registrations, ascending; registrations
// without a room (Null or 0) are left out.
QList<qint64> LoadRooms(const db::Connection& connection, const QString& groupCode);

// The candidates of one room of the group in seat order, equal seats in
// candidate-number order.
QList<Candidate> LoadRoom(const db::Connection& connection, const QString& groupCode, qint64 room);

// The texts of a candidate's grid row, ColumnCount of them, column 0 holding
// `position`. A Null value gives an empty cell; names are shown in Unicode.
QStringList RowTexts(const Candidate& candidate, int position, int charset);

// The row a candidate on `row` moves to in a grid whose candidate rows are
// 1..`rows`: one down or one up; -1 when it cannot move (no candidate row
// current, the first row up, the last row down).
int MoveTarget(int row, int rows, bool down);

// Writes seat i + 1 for the candidate whose pupil code is pupilCodes[i], in
// one transaction.
void SaveSeatOrder(const db::Connection& connection, const QStringList& pupilCodes);

// Gives the candidates of the room the seats 1..n in their stored order (as
// LoadRoom reads them), in one transaction. Returns n.
int RenumberSeats(const db::Connection& connection, const QString& groupCode, qint64 room);

} // namespace roomcandidates
