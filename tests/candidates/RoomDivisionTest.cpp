// Dividing a group into rooms: the division arithmetic, fitting counts to
// the candidates, the typed count, and storing rooms and seats (one
// transaction, room numbers beyond a byte, no old room left behind).
#include "candidates/RoomDivision.h"

#include "PhongthiFixture.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using rooms::DivideBy;
using rooms::DivideCheck;
using rooms::RoomRange;

namespace {

// Builds a list of `count` copies of `value`; the case with one seat in each of 45 rooms uses it
// instead of writing 45 ones out.
QList<int> repeated(int count, int value)
{
    return QList<int>(count, value);
}

// Renders each range as "row:room x count [first-last]" and joins them with spaces, so a whole
// fitting is compared as one string and a failure shows every row; an empty list gives an empty
// string.
QString describe(const QList<RoomRange>& ranges)
{
    QStringList out;
    for (const RoomRange& r : ranges)
        out << u"%1:%2x%3[%4-%5]"_s.arg(r.row).arg(r.room).arg(r.count).arg(r.first).arg(r.last);
    return out.join(u' ');
}

// Seats "room/seat" of `count` candidates in rooms of the given sizes.
QStringList seatsOf(const QList<int>& sizes, int firstRoom = 1)
{
    // Rooms are numbered on from `firstRoom` and seats start again at 1 in each room: sizes {2, 1}
    // give "1/1 1/2 2/1".
    QStringList out;
    for (int r = 0; r < sizes.size(); ++r)
        for (int s = 1; s <= sizes.at(r); ++s)
            out << u"%1/%2"_s.arg(firstRoom + r).arg(s);
    return out;
}

} // namespace

// Two ways to divide: by room size, 45 candidates at 20 give 20, 20 and a last room of 5, while
// zero candidates give no room and still pass. By number of rooms, 45 into 4 gives 11 each with
// the one left over going to the last room (11, 11, 11, 12). Asking for more rooms than candidates
// is refused, and so is any room count when there are no candidates. Empty, zero, "00" and blank
// input are all refused as missing.
TEST(RoomDivision, DividesByRoomSizeAndByNumberOfRooms)
{
    struct Case
    {
        int candidates;
        DivideBy mode;
        QString typed;
        DivideCheck check;
        QList<int> counts;
    };
    const Case cases[] = {
        {45, DivideBy::RoomSize, u"20"_s, DivideCheck::Ok, {20, 20, 5}},
        {40, DivideBy::RoomSize, u"20"_s, DivideCheck::Ok, {20, 20}},
        {5, DivideBy::RoomSize, u"20"_s, DivideCheck::Ok, {5}},
        {0, DivideBy::RoomSize, u"20"_s, DivideCheck::Ok, {}},
        {45, DivideBy::RoomCount, u"4"_s, DivideCheck::Ok, {11, 11, 11, 12}},
        {45, DivideBy::RoomCount, u"45"_s, DivideCheck::Ok, repeated(45, 1)},
        {45, DivideBy::RoomCount, u"46"_s, DivideCheck::TooManyRooms, {}},
        {0, DivideBy::RoomCount, u"1"_s, DivideCheck::TooManyRooms, {}},
        {45, DivideBy::RoomSize, u""_s, DivideCheck::MissingInput, {}},
        {45, DivideBy::RoomSize, u"0"_s, DivideCheck::MissingInput, {}},
        {45, DivideBy::RoomCount, u"00"_s, DivideCheck::MissingInput, {}},
        {45, DivideBy::RoomCount, u" "_s, DivideCheck::MissingInput, {}},
    };
    for (const Case& c : cases) {
        // The trace names the failing case; the mode is printed as its integer value.
        SCOPED_TRACE(u"%1 candidates, %2 by %3"_s.arg(c.candidates).arg(c.typed).arg(int(c.mode)).toStdString());
        const rooms::Division d = rooms::DivideCandidates(c.candidates, c.mode, c.typed);
        EXPECT_EQ(d.check, c.check);
        // A refused division is expected to carry no counts at all, not a partial list.
        EXPECT_EQ(d.counts, c.counts);
    }
}

// Fitting keeps the rows while their running total stays within the candidates. {20, 20, 2}
// reaches only 42 of 45, so a fourth room holds the 3 left over as seats 43-45. {30, 20, 5} passes
// 45 in the second room, which is cut to 45 - 30 = 15, and the third room is dropped.
TEST(RoomDivision, FitsCountsToTheCandidates)
{
    struct Case
    {
        QList<RoomRange> rows;
        int candidates;
        QString fitted;
    };
    // RangesOfCounts numbers rows and rooms from 1 and gives each row the seats that follow the
    // row before it: {20, 20, 5} becomes 1-20, 21-40, 41-45.
    const auto rows = [](const QList<int>& counts) { return rooms::RangesOfCounts(counts); };
    const Case cases[] = {
        {rows({20, 20, 5}), 45, u"1:1x20[1-20] 2:2x20[21-40] 3:3x5[41-45]"_s},
        // A total that falls short adds a room for those left over.
        {rows({20, 20, 2}), 45, u"1:1x20[1-20] 2:2x20[21-40] 3:3x2[41-42] 4:4x3[43-45]"_s},
        // A total past the last candidate cuts the room where they run out
        // and drops the rooms after it.
        {rows({30, 20, 5}), 45, u"1:1x30[1-30] 2:2x15[31-45]"_s},
        {rows({45, 20, 5}), 45, u"1:1x45[1-45]"_s},
        // No rooms yet: one room holding everybody.
        {{}, 45, u"1:1x45[1-45]"_s},
        {{}, 0, u""_s},
        // Row and room numbers of the rows kept stay; the added room follows
        // the room above it.
        {{{.row = 1, .room = 7, .count = 2}, {.row = 2, .room = 9, .count = 2}},
         5,
         u"1:7x2[1-2] 2:9x2[3-4] 3:10x1[5-5]"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.rows).toStdString());
        // FitRoomRanges returns the fitted list; the rows passed in are compared only through
        // `describe`.
        EXPECT_EQ(describe(rooms::FitRoomRanges(c.rows, c.candidates)), c.fitted);
    }
}

// Surrounding spaces are accepted. Decimals are rounded, with halves going to the even neighbour
// (2.5 gives 2, 3.5 gives 4, 2.6 gives 3). Text, empty input, anything that is not above zero
// after rounding (0, -3, 0.4) and anything past 32767 read as no count.
TEST(RoomDivision, ReadsATypedCount)
{
    const std::pair<QString, std::optional<int>> cases[] = {
        {u"12"_s, 12},
        {u" 7 "_s, 7},
        {u"2.6"_s, 3},
        {u"2.5"_s, 2},
        {u"3.5"_s, 4},
        {u"abc"_s, std::nullopt},
        {u""_s, std::nullopt},
        {u"0"_s, std::nullopt},
        {u"-3"_s, std::nullopt},
        {u"0.4"_s, std::nullopt},
        {u"32768"_s, std::nullopt},
        {u"32767"_s, 32767},
    };
    for (const auto& [typed, expected] : cases) {
        SCOPED_TRACE(typed.toStdString());
        EXPECT_EQ(rooms::ParseRoomCount(typed), expected);
    }
}

class RoomStoreTest : public testsupport::PhongthiFixture
{
protected:
    // Candidate codes of a group in the order ReadCandidatesInNumberOrder returns them; StoreRooms
    // takes such a list as the seating order.
    QStringList codes(const QString& group)
    {
        QStringList out;
        for (const rooms::Candidate& c : rooms::ReadCandidatesInNumberOrder(YearConnection, group))
            out << c.code;
        return out;
    }
};

TEST_F(RoomStoreTest, StoresRoomsSeatsAndTheRoomCountInNumberOrder)
{
    addGroup(u"01"_s, u"Khối 6"_s);
    addCandidates(u"01"_s, 45);
    // Numbered backwards: the order index, not the code, decides the order.
    YearConnection.execute(u"UPDATE exmDangKyThi SET SBDIndex = 46 - SBDIndex"_s);
    const QStringList order = codes(u"01"_s);
    ASSERT_EQ(order.first(), codeOf(u"01"_s, 45));

    // The codes are seated in list order: the first 20 in room 1, the next 20 in room 2 and the
    // last 5 in room 3.
    rooms::StoreRooms(YearConnection, u"01"_s, order, rooms::RangesOfCounts({20, 20, 5}));

    EXPECT_EQ(roomsOf(u"01"_s), seatsOf({20, 20, 5}));
    EXPECT_EQ(roomCount(u"01"_s).toInt(), 3);
    // ReadStoredRooms gives one entry per room; the third entry is room 3 with its 5 seats.
    const QList<rooms::StoredRoom> stored = rooms::ReadStoredRooms(YearConnection, u"01"_s);
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored.at(2).room, 3);
    EXPECT_EQ(stored.at(2).count, 5);

    // A group without candidates stores no room and a room count of 0.
    addGroup(u"02"_s, u"Khối 7"_s, 4);
    // Empty codes and empty ranges are accepted and still write the group's room count.
    rooms::StoreRooms(YearConnection, u"02"_s, {}, {});
    EXPECT_EQ(roomCount(u"02"_s).toInt(), 0);
}

TEST_F(RoomStoreTest, RoomNumbersBeyondAByteAreStored)
{
    addGroup(u"01"_s, u"Khối 6"_s);
    addCandidates(u"01"_s, 300);
    // A room size of 1 divides 300 candidates into 300 rooms of one seat.
    const rooms::Division one = rooms::DivideCandidates(300, DivideBy::RoomSize, u"1"_s);
    // The counts already total 300, so fitting leaves all 300 rooms as they are.
    rooms::StoreRooms(YearConnection, u"01"_s, codes(u"01"_s),
                      rooms::FitRoomRanges(rooms::RangesOfCounts(one.counts), 300));

    // Index 255 is the 256th candidate, the first whose room number does not fit in one byte.
    EXPECT_EQ(roomsOf(u"01"_s).at(255), u"256/1"_s);
    EXPECT_EQ(roomsOf(u"01"_s).last(), u"300/1"_s);
    EXPECT_EQ(roomCount(u"01"_s).toInt(), 300);
    const QList<rooms::StoredRoom> stored = rooms::ReadStoredRooms(YearConnection, u"01"_s);
    ASSERT_EQ(stored.size(), 300);
    EXPECT_EQ(stored.at(255).room, 256);
}

TEST_F(RoomStoreTest, AFailureAnywhereStoresNothing)
{
    addGroup(u"01"_s, u"Khối 6"_s);
    addCandidates(u"01"_s, 45);
    const QStringList order = codes(u"01"_s);
    // A first good store gives every case the same rooms and a room count of 3 to compare against
    // afterwards.
    rooms::StoreRooms(YearConnection, u"01"_s, order, rooms::RangesOfCounts({20, 20, 5}));
    const QStringList before = roomsOf(u"01"_s);

    struct Case
    {
        const char* what;
        QStringList codes;
        QList<int> counts;
        const char* trigger;
    };
    // Counts of 40 and 50 against 45 candidates, a code that names no candidate of the group, and
    // a temporary trigger that aborts any update of the group table: each one must fail the whole
    // store.
    const Case cases[] = {
        {"counts short of the candidates", order, {20, 20}, nullptr},
        {"counts past the candidates", order, {30, 20}, nullptr},
        {"a candidate no longer in the group",
         QStringList(order).replaceInStrings(codeOf(u"01"_s, 45), u"X"_s),
         {15, 15, 15},
         nullptr},
        {"the room count cannot be written",
         order,
         {15, 15, 15},
         "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON exmDSnhom BEGIN SELECT RAISE(ABORT, 'refused'); END"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the last case has a trigger; it is created just before its store so the earlier
        // cases run without it.
        if (c.trigger)
            YearConnection.execute(QString::fromLatin1(c.trigger));
        // The counts are passed unfitted, so a total that differs from the number of codes must be
        // refused rather than adjusted.
        EXPECT_THROW(rooms::StoreRooms(YearConnection, u"01"_s, c.codes, rooms::RangesOfCounts(c.counts)),
                     db::DbException);
        EXPECT_EQ(roomsOf(u"01"_s), before);
        EXPECT_EQ(roomCount(u"01"_s).toInt(), 3);
        // After the failure no transaction may remain open on the connection, or later statements
        // would run inside it.
        EXPECT_FALSE(YearConnection.inTransaction());
    }
}

TEST_F(RoomStoreTest, CandidatesBeyondTheStoredRoomsKeepNoOldRoom)
{
    addGroup(u"01"_s, u"Khối 6"_s);
    addCandidates(u"01"_s, 45);
    // Every candidate gets a room first, so the five left out below would still show a room if old
    // seats were kept.
    rooms::StoreRooms(YearConnection, u"01"_s, codes(u"01"_s), rooms::RangesOfCounts({15, 15, 15}));
    // Rooms given again to the first 40 only (the list the division was
    // made from): the other five are in no room, not in their old one.
    rooms::StoreRooms(YearConnection, u"01"_s, codes(u"01"_s).mid(0, 40), rooms::RangesOfCounts({20, 20}));
    QStringList expected = seatsOf({20, 20});
    for (int i = 0; i < 5; ++i)
        expected << u"-/-"_s;
    EXPECT_EQ(roomsOf(u"01"_s), expected);
    EXPECT_EQ(roomCount(u"01"_s).toInt(), 2);
}

TEST_F(RoomStoreTest, AListRenumberedByASecondWriterSinceItWasReadIsRefused)
{
    addGroup(u"01"_s, u"Khối 6"_s);
    addCandidates(u"01"_s, 45);
    const QStringList order = codes(u"01"_s);
    const QStringList before = roomsOf(u"01"_s);
    // Another copy of the program renumbers the group backwards meanwhile.
    db::Connection other = db::Connection::open(YearDbPath);
    other.execute(u"UPDATE exmDangKyThi SET SBDIndex = 46 - SBDIndex"_s);
    // `order` was read before the renumbering, so the store is refused; seats stay empty and the
    // room count stays 0.
    EXPECT_THROW(rooms::StoreRooms(YearConnection, u"01"_s, order, rooms::RangesOfCounts({20, 20, 5})),
                 db::DbException);
    EXPECT_EQ(roomsOf(u"01"_s), before);
    EXPECT_EQ(roomCount(u"01"_s).toInt(), 0);
    // The list read again is stored, along the new order.
    const QStringList now = codes(u"01"_s);
    // With the list read again in the new order, the same counts are stored.
    rooms::StoreRooms(YearConnection, u"01"_s, now, rooms::RangesOfCounts({20, 20, 5}));
    EXPECT_EQ(roomsOf(u"01"_s), seatsOf({20, 20, 5}));
    other.close();
}

TEST_F(RoomStoreTest, GroupCodesReachSqlAsValues)
{
    addGroup(u"01"_s, u"Khối 6"_s);
    addCandidates(u"01"_s, 3);
    // Pasted into the SQL text, this code would turn the group condition into one that every row
    // meets.
    const QString hostile = u"01' OR '1'='1"_s;
    EXPECT_TRUE(rooms::ReadCandidatesInNumberOrder(YearConnection, hostile).isEmpty());
    EXPECT_TRUE(rooms::ReadStoredRooms(YearConnection, hostile).isEmpty());
    // Read as a plain value the code matches no group, so both reads return nothing and the store
    // throws, while group 01 keeps a room count of 0.
    EXPECT_THROW(rooms::StoreRooms(YearConnection, hostile, {}, {}), db::DbException);
    EXPECT_EQ(roomCount(u"01"_s).toInt(), 0);
}

TEST_F(RoomStoreTest, DetailListsEachRoomUnderItsHeading)
{
    addGroup(u"01"_s, u"Khối 6"_s);
    addCandidates(u"01"_s, 5);
    QStringList order = codes(u"01"_s);
    // Five candidates but only the first four are seated, in rooms of 3 and 1; the fifth has no
    // room.
    rooms::StoreRooms(YearConnection, u"01"_s, order.mid(0, 4), rooms::RangesOfCounts({3, 1}));
    const QList<rooms::DetailLine> lines
        = rooms::RoomDetailLines(rooms::ReadCandidatesByRoom(YearConnection, u"01"_s), 3);
    QStringList shown;
    for (const rooms::DetailLine& line : lines)
        shown << (line.heading ? u"# "_s : QString()) + line.cells.join(u'|');
    // The candidate without a room comes first, under a heading with an empty room number and a
    // count of 1. Then rooms 1 and 2 follow in order, each row holding room, seat, code, name,
    // birth date and gender.
    const QStringList expected = {
        u"# Phòng số |1||||"_s,
        u"||01005|Học sinh 5|06/03/2010|Nam"_s,
        u"# Phòng số 1|3||||"_s,
        u"1|1|01001|Học sinh 1|02/03/2010|Nam"_s,
        u"1|2|01002|Học sinh 2|03/03/2010|Nữ"_s,
        u"1|3|01003|Học sinh 3|04/03/2010|Nam"_s,
        u"# Phòng số 2|1||||"_s,
        u"2|1|01004|Học sinh 4|05/03/2010|Nữ"_s,
    };
    EXPECT_EQ(shown, expected);
}
