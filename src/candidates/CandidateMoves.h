#pragma once
// Moving candidates of an exam group from one room to another, as the
// target-room dialog (frmChonPhongthi) does it for the rows chosen in the
// per-room candidate list.
//
// The moved candidates take the seats after the target room's largest seat,
// one after another in the order given (a room without any seat number
// starts at 1; gaps in the target room stay). The source room is then
// renumbered 1..n in its seat order. The whole move, renumbering included,
// runs in one transaction: a failure leaves every room as it was. Group
// code, rooms and pupil codes reach SQL bound; the write names the group as
// well as the pupil. Errors reach the caller as db::DbException.
#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace candidatemoves {

// The largest seat number the target room's seats may reach (the seat is
// stored as a 16-bit integer).
constexpr int MaxSeat = 32767;

// The seat the next candidate moved into `room` takes: the room's largest
// seat plus 1, or 1 when no candidate of the room has a seat number.
int NextSeat(const db::Connection& connection, const QString& groupCode, qint64 room);

// Moves the candidates whose pupil codes are given, top to bottom, from room
// `source` to room `target` of the group and renumbers the source room.
// Returns the seats the moved candidates were given, in the same order.
// Moving to the source room itself changes nothing and returns no seat. A
// seat beyond MaxSeat, or a pupil code that is not a candidate of the source
// room, throws and writes nothing.
QList<int> MoveToRoom(const db::Connection& connection, const QString& groupCode, qint64 source, qint64 target,
                      const QStringList& pupilCodes);

} // namespace candidatemoves
