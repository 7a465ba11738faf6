// Moving candidates between the rooms of an exam group: the seats they take
// in the target room, the source room renumbered, the whole move in one
// transaction, and values reaching SQL bound.
#include "candidates/CandidateMoves.h"

#include "ChonNhomFixture.h"
#include "candidates/RoomCandidates.h"
#include "platform/db/DbError.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace candidatemoves;

namespace {

class CandidateMovesTest : public testsupport::ChonNhomFixture
{
protected:
    void SetUp() override
    {
        ChonNhomFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        for (const QString& code : {u"01"_s, u"0'2"_s})
            addGroup(code, u"Nhóm "_s + code);
    }

    void add(const QString& code, const QString& group, const QVariant& room, const QVariant& seat)
    {
        YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, Gioitinh, SBD, SBDIndex, "
                               u"HotenIndex, PhongThi, SttPhongThi) VALUES (?, ?, 'HS', 1, ?, 1, 'K', ?, ?)"_s,
                               {code, group, QString(u"N"_s + code), room, seat});
    }

    // "code:seat" of every candidate of the room, in seat order.
    QStringList room(const QString& group, qint64 number)
    {
        QStringList out;
        for (const roomcandidates::Candidate& c : roomcandidates::LoadRoom(YearConnection, group, number))
            out << c.pupilCode + u':' + c.seat.toString();
        return out;
    }
};

} // namespace

TEST_F(CandidateMovesTest, MovedCandidatesFollowTheTargetsLastSeatAndTheSourceIsRenumbered)
{
    // Source room 1 holds s1..s5 on seats 1..5; each case fills room 2 and
    // moves some of them there.
    const struct
    {
        const char* name;
        QList<QVariant> targetSeats; // the seats of room 2's candidates t1, t2, ...
        QStringList moved;
        QList<int> seats;
        QStringList source;
    } cases[] = {
        {"seats 1 to 12 receive three",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         {u"s2"_s, u"s4"_s, u"s5"_s},
         {13, 14, 15},
         {u"s1:1"_s, u"s3:2"_s}},
        {"empty target room", {}, {u"s3"_s, u"s1"_s}, {1, 2}, {u"s2:1"_s, u"s4:2"_s, u"s5:3"_s}},
        {"target room without seat numbers",
         {QVariant(), QVariant()},
         {u"s5"_s},
         {1},
         {u"s1:1"_s, u"s2:2"_s, u"s3:3"_s, u"s4:4"_s}},
        {"target seats of 0 count as none", {0}, {u"s1"_s}, {1}, {u"s2:1"_s, u"s3:2"_s, u"s4:3"_s, u"s5:4"_s}},
        {"gaps in the target stay", {1, 7}, {u"s1"_s}, {8}, {u"s2:1"_s, u"s3:2"_s, u"s4:3"_s, u"s5:4"_s}},
        {"nothing chosen still renumbers", {1}, {}, {}, {u"s1:1"_s, u"s2:2"_s, u"s3:3"_s, u"s4:4"_s, u"s5:5"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YearConnection.execute(u"DELETE FROM exmDangKyThi"_s);
        for (int i = 1; i <= 5; ++i)
            add(u"s"_s + QString::number(i), u"01"_s, 1, i * 2); // seats with gaps
        for (qsizetype i = 0; i < c.targetSeats.size(); ++i)
            add(u"t"_s + QString::number(i + 1), u"01"_s, 2, c.targetSeats.at(i));
        add(u"other"_s, u"0'2"_s, 2, 40); // room 2 of another group does not count
        EXPECT_EQ(MoveToRoom(YearConnection, u"01"_s, 1, 2, c.moved), c.seats);
        EXPECT_EQ(room(u"01"_s, 1), c.source);
        // Room 2's own candidates come first (unseated ones sort first too).
        const QStringList arrived = room(u"01"_s, 2).mid(c.targetSeats.size());
        QStringList expected;
        for (qsizetype i = 0; i < c.moved.size(); ++i)
            expected << c.moved.at(i) + u':' + QString::number(c.seats.at(i));
        EXPECT_EQ(arrived, expected);
        EXPECT_EQ(room(u"0'2"_s, 2), QStringList{u"other:40"_s});
        EXPECT_FALSE(YearConnection.inTransaction());
    }
}

TEST_F(CandidateMovesTest, SameRoomChangesNothing)
{
    add(u"s1"_s, u"01"_s, 1, 4);
    EXPECT_TRUE(MoveToRoom(YearConnection, u"01"_s, 1, 1, {u"s1"_s}).isEmpty());
    EXPECT_EQ(room(u"01"_s, 1), QStringList{u"s1:4"_s});
}

TEST_F(CandidateMovesTest, AFailurePartWayMovesNobody)
{
    add(u"s1"_s, u"0'2"_s, 1, 1);
    add(u"s'2"_s, u"0'2"_s, 1, 2);
    add(u"s3"_s, u"0'2"_s, 1, 3);
    add(u"t1"_s, u"0'2"_s, 2, 1);
    add(u"x1"_s, u"01"_s, 1, 1);
    const QStringList before = room(u"0'2"_s, 1);

    // A refused write of the third candidate.
    YearConnection.execute(u"CREATE TRIGGER refuse BEFORE UPDATE OF PhongThi ON exmDangKyThi "
                           u"WHEN NEW.MaHocSinh = 's3' BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    EXPECT_THROW(MoveToRoom(YearConnection, u"0'2"_s, 1, 2, {u"s1"_s, u"s'2"_s, u"s3"_s}), db::DbException);
    EXPECT_EQ(room(u"0'2"_s, 1), before);
    EXPECT_EQ(room(u"0'2"_s, 2), QStringList{u"t1:1"_s});
    YearConnection.execute(u"DROP TRIGGER refuse"_s);

    // A candidate who is not in the source room of the group (another
    // group's pupil, one already moved away) is refused, not moved.
    EXPECT_THROW(MoveToRoom(YearConnection, u"0'2"_s, 1, 2, {u"s1"_s, u"x1"_s}), db::DbException);
    EXPECT_THROW(MoveToRoom(YearConnection, u"0'2"_s, 1, 2, {u"s1"_s, u"t1"_s}), db::DbException);
    EXPECT_EQ(room(u"0'2"_s, 1), before);
    EXPECT_EQ(room(u"01"_s, 1), QStringList{u"x1:1"_s});

    // A target room whose seats are used up to the largest seat number.
    YearConnection.execute(u"UPDATE exmDangKyThi SET SttPhongThi = 32766 WHERE MaHocSinh = 't1'"_s);
    EXPECT_THROW(MoveToRoom(YearConnection, u"0'2"_s, 1, 2, {u"s1"_s, u"s'2"_s}), db::DbException);
    EXPECT_EQ(room(u"0'2"_s, 1), before);
    EXPECT_EQ(MoveToRoom(YearConnection, u"0'2"_s, 1, 2, {u"s'2"_s}), QList<int>{MaxSeat});
    EXPECT_FALSE(YearConnection.inTransaction());
}
