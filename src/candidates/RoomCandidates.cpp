/*
 * Reads and reorders the candidates of one exam group room by room in exmDangKyThi. LoadRooms
 * lists the rooms, LoadRoom reads one room in RoomQuery's order, RowTexts turns each candidate
 * into grid cells, and MoveTarget picks where a row moves. SaveSeatOrder writes a shown order as
 * seats 1..n. RenumberSeats reloads a room and saves the order it reads, which closes the gaps
 * left by candidates who moved out.
 */
#include "candidates/RoomCandidates.h"

#include "common/LegacyRuntime.h"
#include "common/ShownValues.h"
#include "platform/db/Connection.h"
#include "platform/text/VietTextHelper.h"

#include <QDate>
#include <QDateTime>

using namespace Qt::StringLiterals;

namespace roomcandidates {

namespace {

const QString RoomQuery = u"SELECT MaHocSinh, Hoten, NgaySinh, Gioitinh, SBD, SttPhongThi, SBDIndex, HotenIndex "
                          u"FROM exmDangKyThi WHERE MaNhom = ? AND PhongThi = ? "
                          u"ORDER BY SttPhongThi, SBD, MaHocSinh"_s;

QString plain(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace

QList<qint64> LoadRooms(const db::Connection& connection, const QString& groupCode)
{
    QList<qint64> rooms;
    // DISTINCT together with the Null and 0 filters yields each real room exactly once.
    db::Statement read(connection,
                       u"SELECT DISTINCT PhongThi FROM exmDangKyThi WHERE MaNhom = ? "
                       u"AND PhongThi IS NOT NULL AND PhongThi <> 0 ORDER BY PhongThi"_s);
    read.bind(1, groupCode);
    while (read.step())
        rooms.append(read.value(0).toLongLong());
    return rooms;
}

QList<Candidate> LoadRoom(const db::Connection& connection, const QString& groupCode, qint64 room)
{
    QList<Candidate> candidates;
    db::Statement read(connection, RoomQuery);
    read.bind(1, groupCode);
    read.bind(2, room);
    while (read.step())
        candidates.append({.pupilCode = plain(read.value(0)),
                           .name = read.value(1),
                           .birthDate = read.value(2),
                           .gender = read.value(3),
                           .number = read.value(4),
                           .seat = read.value(5),
                           .numberIndex = read.value(6),
                           .nameKey = read.value(7)});
    return candidates;
}

QStringList RowTexts(const Candidate& c, int position, int charset)
{
    QStringList cells(ColumnCount);
    cells[ColStt] = QString::number(position);
    // Names are trimmed and then decoded from the data character set charset. The candidate number
    // is decoded but not trimmed.
    cells[ColName] = c.name.isNull() ? QString() : VietTextHelper::decode(c.name.toString().trimmed(), charset);
    cells[ColBirth] = ShownDate(c.birthDate);
    cells[ColGender] = ShownGender(c.gender);
    cells[ColNumber] = c.number.isNull() ? QString() : VietTextHelper::decode(c.number.toString(), charset);
    cells[ColSeat] = plain(c.seat);
    cells[ColPupil] = c.pupilCode;
    cells[ColIndex] = plain(c.numberIndex);
    cells[ColNameKey] = plain(c.nameKey);
    return cells;
}

int MoveTarget(int row, int rows, bool down)
{
    // Rows are 1-based, so row 0 or below is no candidate row. Example: row 3 of 3 moving down
    // gives 4, which is out of range, so -1.
    if (row < 1 || row > rows)
        return -1;
    const int target = down ? row + 1 : row - 1;
    return target >= 1 && target <= rows ? target : -1;
}

void SaveSeatOrder(const db::Connection& connection, const QStringList& pupilCodes)
{
    db::Transaction transaction(connection);
    db::Statement write(connection, u"UPDATE exmDangKyThi SET SttPhongThi = ? WHERE MaHocSinh = ?"_s);
    for (qsizetype i = 0; i < pupilCodes.size(); ++i) {
        write.bind(1, qint64(i + 1));
        write.bind(2, pupilCodes.at(i));
        write.execute();
        write.reset();
    }
    transaction.commit();
}

int RenumberSeats(const db::Connection& connection, const QString& groupCode, qint64 room)
{
    db::Transaction transaction(connection);
    QStringList codes;
    // Stored seats 1, 3, 7 come back as 1, 2, 3 in that same order; equal seats keep RoomQuery's
    // tie order.
    for (const Candidate& c : LoadRoom(connection, groupCode, room))
        codes.append(c.pupilCode);
    SaveSeatOrder(connection, codes);
    transaction.commit();
    // The count returned is the number of candidates read, which is also the number of seats
    // written.
    return int(codes.size());
}

} // namespace roomcandidates
