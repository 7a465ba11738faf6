// The rooms and seats of an exam group as the per-room candidate list reads
// and writes them: rooms without "no room", candidates whose missing values
// give empty cells, the seat order with ties broken by candidate number,
// saving and renumbering in one transaction, and values reaching SQL bound.
#include "candidates/RoomCandidates.h"
#include "common/ShownValues.h"

#include "ChonNhomFixture.h"
#include "common/SmallHelpers.h"
#include "common/WindowPlumbing.h"
#include "platform/db/DbError.h"

#include <QComboBox>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace roomcandidates;

namespace {

class RoomCandidatesTest : public testsupport::ChonNhomFixture
{
protected:
    void SetUp() override
    {
        ChonNhomFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // Group "0'3" carries a quote so the tests can show that a group code reaches SQL as a
        // bound value rather than as spliced text; "04" is given no candidates and stays empty.
        for (const QString& code : {u"01"_s, u"02"_s, u"0'3"_s, u"04"_s})
            addGroup(code, u"Nhóm "_s + code);
    }

    // Every row gets sex 1, number index 1 and name index 'K', so any order the tests expect comes
    // from seat and number alone; passing a null QVariant stores NULL in that column.
    void add(const QString& code, const QString& group, const QVariant& number, const QVariant& room,
             const QVariant& seat, const QVariant& name = u"Học sinh"_s, const QVariant& birth = u"2010-03-05"_s)
    {
        YearConnection.execute(
            u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, Ngaysinh, Gioitinh, SBD, "
            u"SBDIndex, HotenIndex, PhongThi, SttPhongThi) VALUES (?, ?, ?, ?, 1, ?, 1, 'K', ?, ?)"_s,
            {code, group, name, birth, number, room, seat});
    }

    // "code:seat" of the room's candidates in their stored order.
    QStringList seats(const QString& group, qint64 room)
    {
        QStringList out;
        // The strings follow LoadRoom's own order, so the renumbering cases check both the new
        // seats and the order the room is read back in.
        for (const Candidate& c : LoadRoom(YearConnection, group, room))
            out << c.pupilCode + u':' + c.seat.toString();
        return out;
    }
};

} // namespace

TEST_F(RoomCandidatesTest, RoomsAscendWithoutNoRoomAndOnlyOfTheGroup)
{
    add(u"p1"_s, u"01"_s, u"A1"_s, 5, 1);
    add(u"p2"_s, u"01"_s, u"A2"_s, 1, 1);
    add(u"p3"_s, u"01"_s, u"A3"_s, 2, 1);
    add(u"p4"_s, u"01"_s, u"A4"_s, 2, 2);
    // Room 0 here and the null room on the next line are the "no room" entries that LoadRooms must
    // leave out; p7 and p8 belong to other groups.
    add(u"p5"_s, u"01"_s, u"A5"_s, 0, 0);
    add(u"p6"_s, u"01"_s, u"A6"_s, QVariant(), QVariant());
    add(u"p7"_s, u"02"_s, u"B1"_s, 9, 1);
    add(u"p8"_s, u"0'3"_s, u"C1"_s, 10, 1);
    // Rooms 1, 2 and 5 come back ascending, and room 2 appears once even though two candidates
    // share it.
    EXPECT_EQ(LoadRooms(YearConnection, u"01"_s), (QList<qint64>{1, 2, 5}));
    // A quote in the code is a value, not SQL.
    EXPECT_EQ(LoadRooms(YearConnection, u"0'3"_s), (QList<qint64>{10}));
    EXPECT_TRUE(LoadRooms(YearConnection, u"04"_s).isEmpty());
    EXPECT_EQ(ShownRoom(5), u"Phòng thi số 5"_s);

    // The room lists show the room and hold its number, whatever the number.
    QComboBox box;
    // With the box empty nothing is chosen, and ChosenRoom reports -1.
    EXPECT_EQ(ChosenRoom(&box), -1);
    // QComboBox selects its first item as soon as one is added, which is why room 12 is chosen
    // before any index is set.
    for (const qint64 room : {qint64(12), qint64(40000), qint64(0)})
        AddRoomEntry(&box, room);
    EXPECT_EQ(box.itemText(1), u"Phòng thi số 40000"_s);
    EXPECT_EQ(ChosenRoom(&box), 12);
    box.setCurrentIndex(1);
    EXPECT_EQ(ChosenRoom(&box), 40000);
    box.setCurrentIndex(2);
    // Room 0 is held like any other number, so choosing it gives 0 and stays distinct from the -1
    // of no choice.
    EXPECT_EQ(ChosenRoom(&box), 0);
    box.setCurrentIndex(-1);
    EXPECT_EQ(ChosenRoom(&box), -1);
}

TEST_F(RoomCandidatesTest, MissingValuesGiveEmptyCells)
{
    add(u"p1"_s, u"01"_s, u"A1"_s, 1, 1, u"  Lê Văn An "_s, u"2009-12-31"_s);
    add(u"p2"_s, u"01"_s, QVariant(), 1, 2, QVariant(), QVariant());
    // Sex 0 shows as "Nữ" where 1 shows as "Nam", and the nulled indexes give the last two cells
    // empty.
    YearConnection.execute(u"UPDATE exmDangKyThi SET Gioitinh = 0, SBDIndex = NULL, HotenIndex = NULL "
                           u"WHERE MaHocSinh = 'p2'"_s);
    const QList<Candidate> room = LoadRoom(YearConnection, u"01"_s, 1);
    ASSERT_EQ(room.size(), 2);
    // The name loses its leading and trailing spaces and the date is shown as day/month/year; the
    // code and both indexes follow the seat.
    EXPECT_EQ(
        RowTexts(room.at(0), 1, DataCharset),
        (QStringList{u"1"_s, u"Lê Văn An"_s, u"31/12/2009"_s, u"Nam"_s, u"A1"_s, u"1"_s, u"p1"_s, u"1"_s, u"K"_s}));
    EXPECT_EQ(RowTexts(room.at(1), 2, DataCharset),
              (QStringList{u"2"_s, QString(), QString(), u"Nữ"_s, QString(), u"2"_s, u"p2"_s, QString(), QString()}));
}

TEST_F(RoomCandidatesTest, SeatOrderAndRenumbering)
{
    // Each case: the stored (number, seat) of a room's candidates p1.., and
    // the candidates in stored order with the seats renumbering gives them.
    const struct
    {
        const char* name;
        QList<std::pair<QString, QVariant>> stored;
        QStringList renumbered;
    } cases[] = {
        {"gaps after candidates left",
         {{u"A1"_s, 1}, {u"A2"_s, 2}, {u"A3"_s, 4}, {u"A4"_s, 7}},
         {u"p1:1"_s, u"p2:2"_s, u"p3:3"_s, u"p4:4"_s}},
        {"stored order, not number order",
         {{u"A1"_s, 3}, {u"A2"_s, 1}, {u"A3"_s, 2}},
         {u"p2:1"_s, u"p3:2"_s, u"p1:3"_s}},
        {"equal seats in number order",
         {{u"A3"_s, 2}, {u"A2"_s, 1}, {u"A1"_s, 2}, {u"A0"_s, 2}},
         {u"p2:1"_s, u"p4:2"_s, u"p3:3"_s, u"p1:4"_s}},
        {"numbers compare as text", {{u"A99"_s, 1}, {u"A100"_s, 1}}, {u"p2:1"_s, u"p1:2"_s}},
        {"one candidate", {{u"A1"_s, 5}}, {u"p1:1"_s}},
    };
    // Each case starts from an empty registration table, and "other" in room 4 must keep seat 9,
    // showing that renumbering touches only room 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YearConnection.execute(u"DELETE FROM exmDangKyThi"_s);
        int i = 0;
        for (const auto& [number, seat] : c.stored)
            add(u"p"_s + QString::number(++i), u"01"_s, number, 3, seat);
        add(u"other"_s, u"01"_s, u"B1"_s, 4, 9);
        // Worked case "equal seats in number order": p2 has seat 1; p4, p3 and p1 share seat 2 and
        // sort as text by number A0, A1, A3, giving seats 2, 3 and 4. Likewise "A100" sorts before
        // "A99" because '1' < '9'.
        EXPECT_EQ(RenumberSeats(YearConnection, u"01"_s, 3), c.renumbered.size());
        EXPECT_EQ(seats(u"01"_s, 3), c.renumbered);
        EXPECT_EQ(seats(u"01"_s, 4), QStringList{u"other:9"_s});
    }
}

TEST_F(RoomCandidatesTest, ASaveThatFailsPartWayWritesNothing)
{
    add(u"p1"_s, u"01"_s, u"A1"_s, 1, 1);
    add(u"p2"_s, u"01"_s, u"A2"_s, 1, 2);
    add(u"p'3"_s, u"01"_s, u"A3"_s, 1, 3);
    // Seats are given in list order 1, 2, 3, and the quoted code p'3 is matched as a value.
    SaveSeatOrder(YearConnection, {u"p'3"_s, u"p1"_s, u"p2"_s});
    EXPECT_EQ(seats(u"01"_s, 1), (QStringList{u"p'3:1"_s, u"p1:2"_s, u"p2:3"_s}));

    // The trigger aborts any seat write for p2, which both calls reach only after changing earlier
    // candidates; unchanged seats and no open transaction afterwards show those earlier writes
    // were rolled back.
    YearConnection.execute(u"CREATE TRIGGER refuse BEFORE UPDATE OF SttPhongThi ON exmDangKyThi "
                           u"WHEN NEW.MaHocSinh = 'p2' BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    EXPECT_THROW(SaveSeatOrder(YearConnection, {u"p1"_s, u"p'3"_s, u"p2"_s}), db::DbException);
    EXPECT_THROW(RenumberSeats(YearConnection, u"01"_s, 1), db::DbException);
    EXPECT_EQ(seats(u"01"_s, 1), (QStringList{u"p'3:1"_s, u"p1:2"_s, u"p2:3"_s}));
    EXPECT_FALSE(YearConnection.inTransaction());
}

// Rows are counted from 1: row 2 of 3 moving up gives 1 and row 1 of 3 moving down gives 2, while
// row 0, row -1, the first row up, the last row down and a one-row or empty list give -1.
TEST(RoomCandidatesMoves, MoveTargets)
{
    const struct
    {
        int row, rows;
        bool down;
        int target;
    } cases[] = {
        {1, 3, false, -1}, {2, 3, false, 1},  {3, 3, false, 2}, {3, 3, true, -1},  {1, 3, true, 2},  {0, 3, true, -1},
        {0, 3, false, -1}, {-1, 3, true, -1}, {1, 1, true, -1}, {1, 1, false, -1}, {1, 0, true, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MoveTarget(c.row, c.rows, c.down), c.target)
            << "row " << c.row << " of " << c.rows << (c.down ? " down" : " up");
}
