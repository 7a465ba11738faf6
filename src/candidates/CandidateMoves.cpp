/*
 * Moves candidates between rooms of an exam group. MoveToRoom opens a transaction and updates each
 * pupil in turn, taking its seat from NextSeat, which reads the target room's current maximum.
 * Because each update lands in the same transaction, the next read sees it. After every pupil is
 * moved, the source room is renumbered through roomcandidates::RenumberSeats, and only then is the
 * transaction committed. Any throw before the commit leaves it uncommitted.
 */
#include "candidates/CandidateMoves.h"

#include "candidates/RoomCandidates.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

using namespace Qt::StringLiterals;

namespace candidatemoves {

int NextSeat(const db::Connection& connection, const QString& groupCode, qint64 room)
{
    db::Statement read(connection, u"SELECT MAX(SttPhongThi) FROM exmDangKyThi WHERE MaNhom = ? AND PhongThi = ?"_s);
    read.bind(1, groupCode);
    read.bind(2, room);
    // A room whose candidates have no seat number yet (or no candidate)
    // starts at 1.
    if (!read.step() || read.value(0).isNull())
        return 1;
    const qint64 largest = read.value(0).toLongLong();
    // Beyond MaxSeat the answer only needs to stay beyond it.
    return largest < 1 ? 1 : int(qMin<qint64>(largest, MaxSeat) + 1);
}

QList<int> MoveToRoom(const db::Connection& connection, const QString& groupCode, qint64 source, qint64 target,
                      const QStringList& pupilCodes)
{
    QList<int> seats;
    if (source == target)
        return seats;
    db::Transaction transaction(connection);
    db::Statement write(connection,
                        u"UPDATE exmDangKyThi SET PhongThi = ?, SttPhongThi = ? "
                        u"WHERE MaNhom = ? AND PhongThi = ? AND MaHocSinh = ?"_s);
    for (const QString& pupil : pupilCodes) {
        // The target's largest seat is read again for each candidate.
        const int seat = NextSeat(connection, groupCode, target);
        if (seat > MaxSeat)
            throw db::DbException(db::ErrorCode::InvalidArgument,
                                  u"Room "_s + QString::number(target) + u" has no seat number left."_s, QString(),
                                  u"Phòng thi số "_s + QString::number(target)
                                      + u" không còn số thứ tự chỗ ngồi nào để xếp thêm học sinh."_s);
        write.bind(1, target);
        write.bind(2, seat);
        write.bind(3, groupCode);
        write.bind(4, source);
        write.bind(5, pupil);
        // The WHERE clause names the group, the source room and the pupil, so 0 rows means the
        // pupil is not in that room.
        if (write.execute() != 1)
            throw db::DbException(db::ErrorCode::RowNotFound,
                                  u"The candidate "_s + pupil + u" is not in room "_s + QString::number(source)
                                      + u" of the group."_s,
                                  QString(),
                                  u"Học sinh "_s + pupil + u" không còn ở phòng thi số "_s + QString::number(source)
                                      + u" của nhóm (một bản khác của chương trình đã thay đổi danh sách). Chưa có học "
                                        u"sinh nào được chuyển. Bạn hãy lấy lại danh sách rồi thực hiện lại."_s,
                                  db::Cause::Changed);
        // Resetting lets the same prepared statement be bound again for the next pupil.
        write.reset();
        seats.append(seat);
    }
    // Renumbering happens after all moves and inside the same transaction, so a failure here
    // undoes the moves too.
    roomcandidates::RenumberSeats(connection, groupCode, source);
    transaction.commit();
    return seats;
}

} // namespace candidatemoves
