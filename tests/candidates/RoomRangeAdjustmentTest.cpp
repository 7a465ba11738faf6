// Reshaping a room division by hand: reading the division into ranges,
// checking a typed range, and reconciling it with the ranges there are.
#include "candidates/RoomRangeAdjustment.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace roomranges;

namespace {

// "from-to x count note" with B, N, R for the notes.
QStringList shown(const QList<Range>& ranges)
{
    // Any note that is neither Before nor New is shown as R.
    QStringList out;
    for (const Range& r : ranges)
        out << u"%1-%2x%3 %4"_s.arg(r.from).arg(r.to).arg(r.count).arg(QChar(r.note == Note::Before    ? u'B'
                                                                                 : r.note == Note::New ? u'N'
                                                                                                       : u'R'));
    return out;
}

// Expands runs into one count per room: {{25, 3}, {30, 3}} gives 25, 25, 25, 30, 30, 30.
QList<int> rooms(std::initializer_list<std::pair<int, int>> runs) // {count, rooms}
{
    QList<int> counts;
    for (const auto& [count, n] : runs)
        counts.append(QList<int>(n, count));
    return counts;
}

} // namespace

// Neighbouring rooms with equal counts merge into one range marked Before; equal counts that are
// not next to each other stay apart (1-3x25 and 7-7x25).
TEST(RoomRangeAdjustment, ReadsRunsOfEqualRooms)
{
    EXPECT_EQ(shown(RangesOfRoomCounts(rooms({{25, 4}}))), QStringList{u"1-4x25 B"_s});
    EXPECT_EQ(shown(RangesOfRoomCounts({30})), QStringList{u"1-1x30 B"_s});
    EXPECT_EQ(shown(RangesOfRoomCounts({30, 30})), QStringList{u"1-2x30 B"_s});
    EXPECT_EQ(shown(RangesOfRoomCounts({30, 12})), (QStringList{u"1-1x30 B"_s, u"2-2x12 B"_s}));
    EXPECT_EQ(shown(RangesOfRoomCounts({25, 25, 25, 30, 30, 30, 25})),
              (QStringList{u"1-3x25 B"_s, u"4-6x30 B"_s, u"7-7x25 B"_s}));
    EXPECT_TRUE(RangesOfRoomCounts({}).isEmpty());
}

// For 165 candidates and the entry 2-2x27: 25 + 27 + 25 + 30 + 30 = 137, so room 6 can hold only
// 28, is cut to that and marked R. For 1-6x40: four whole rooms of 40 make 160, so the entry is
// cut to 1-4 and room 5 holds the last 5. An entry whose rooms lie past a full division changes
// nothing.
TEST(RoomRangeAdjustment, EnteredRangesAgainstTheDivision)
{
    struct Case
    {
        QList<int> start;
        int candidates;
        Range entered;
        QStringList expected;
        int covered;
    };
    const QList<int> fourOf25 = rooms({{25, 4}});
    const QList<int> sixRooms = rooms({{25, 3}, {30, 3}});
    const QList<Case> cases{
        // 100 candidates in four rooms of 25.
        {fourOf25, 100, {2, 3, 30}, {u"1-1x25 B"_s, u"2-3x30 N"_s, u"4-4x15 R"_s}, 100},
        {fourOf25, 100, {3, 6, 30}, {u"1-2x25 B"_s, u"3-3x30 N"_s, u"4-4x20 R"_s}, 100},
        {fourOf25, 100, {1, 4, 20}, {u"1-4x20 N"_s}, 80},
        {fourOf25, 100, {1, 4, 25}, {u"1-4x25 N"_s}, 100},
        {fourOf25, 100, {5, 5, 20}, {u"1-4x25 B"_s}, 100}, // already full
        // 165 candidates in rooms of 25, 25, 25, 30, 30, 30.
        {sixRooms, 165, {4, 5, 20}, {u"1-3x25 B"_s, u"4-5x20 N"_s, u"6-6x30 B"_s}, 145},
        {sixRooms, 165, {3, 3, 20}, {u"1-2x25 B"_s, u"3-3x20 N"_s, u"4-6x30 B"_s}, 160},
        {sixRooms, 165, {2, 2, 27}, {u"1-1x25 B"_s, u"2-2x27 N"_s, u"3-3x25 B"_s, u"4-5x30 B"_s, u"6-6x28 R"_s}, 165},
        {sixRooms, 165, {1, 6, 40}, {u"1-4x40 N"_s, u"5-5x5 R"_s}, 165},
        {sixRooms, 165, {7, 8, 20}, {u"1-3x25 B"_s, u"4-6x30 B"_s}, 165},
        // Trims that leave less than one whole room, and whole rooms exactly.
        {sixRooms, 165, {4, 6, 100}, {u"1-3x25 B"_s, u"4-4x90 N"_s}, 165},
        {sixRooms, 165, {4, 9, 30}, {u"1-3x25 B"_s, u"4-6x30 N"_s}, 165},
        // The largest values: counted without overflowing.
        {fourOf25, 100, {1, MaxTypedValue, MaxTypedValue}, {u"1-1x100 N"_s}, 100},
        {{1}, 2'000'000'000, {1, MaxTypedValue, MaxTypedValue}, {u"1-32767x32767 N"_s}, 32767 * 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(u"%1 candidates, %2-%3x%4"_s.arg(c.candidates)
                         .arg(c.entered.from)
                         .arg(c.entered.to)
                         .arg(c.entered.count)
                         .toStdString());
        QList<Range> ranges = RangesOfRoomCounts(c.start);
        // SaveEntry reshapes `ranges` in place and returns how many candidates the ranges now
        // cover, which may be fewer than there are candidates.
        EXPECT_EQ(SaveEntry(ranges, c.entered, true, c.candidates), c.covered);
        EXPECT_EQ(shown(ranges), c.expected);
        EXPECT_LE(TotalOf(ranges), c.candidates);
    }
}

TEST(RoomRangeAdjustment, ASecondRangeCompletesTheDivision)
{
    QList<Range> ranges = RangesOfRoomCounts(rooms({{25, 4}}));
    // 1-4x20 covers only 80 of 100; the next entry, 5-5x20, adds a fifth room and the first range
    // becomes Before.
    ASSERT_EQ(SaveEntry(ranges, {1, 4, 20}, true, 100), 80);
    EXPECT_EQ(SaveEntry(ranges, {5, 5, 20}, true, 100), 100);
    EXPECT_EQ(shown(ranges), (QStringList{u"1-4x20 B"_s, u"5-5x20 N"_s}));
    EXPECT_EQ(RoomCountsOf(ranges), (QList<int>{20, 20, 20, 20, 20}));

    // Splitting again inside a split: the older pieces keep their counts.
    ranges = RangesOfRoomCounts(rooms({{10, 10}}));
    // 3-8x9 on ten rooms of 10 gives 20 + 54 + 20 = 94.
    ASSERT_EQ(SaveEntry(ranges, {3, 8, 9}, true, 100), 94);
    // The split 3-8 range keeps 9 in each of its remaining rooms around the new room 5: 20 + 18 +
    // 15 + 27 + 20 = 100.
    EXPECT_EQ(SaveEntry(ranges, {5, 5, 15}, true, 100), 100);
    EXPECT_EQ(shown(ranges), (QStringList{u"1-2x10 B"_s, u"3-4x9 B"_s, u"5-5x15 N"_s, u"6-8x9 B"_s, u"9-10x10 B"_s}));
    EXPECT_EQ(RoomCountsOf(ranges), (QList<int>{10, 10, 9, 9, 15, 9, 9, 9, 10, 10}));
}

TEST(RoomRangeAdjustment, SortsByFirstThenLastRoom)
{
    QList<Range> ranges{{5, 6, 1}, {1, 4, 2}, {1, 2, 3}, {3, 3, 4}};
    // Ranges with the same first room are ordered by their last room, so 1-2 comes before 1-4.
    SortRanges(ranges);
    EXPECT_EQ(shown(ranges), (QStringList{u"1-2x3 B"_s, u"1-4x2 B"_s, u"3-3x4 B"_s, u"5-6x1 B"_s}));
}

// From, to and count are checked in that order. Empty, zero, non-numeric or negative values count
// as missing, and anything past 32767 is too large. With rooms 1-4 already in the ranges, starting
// at 6 is refused and `expected` gives 5; with no ranges at all, only room 1 may start one, so
// `expected` is 1.
TEST(RoomRangeAdjustment, ChecksTypedRanges)
{
    const QList<Range> four = RangesOfRoomCounts(rooms({{25, 4}}));
    struct Case
    {
        QString from, to, count;
        QList<Range> ranges;
        Refusal refusal;
        int expected;
    };
    const QString big = u"32768"_s;
    const QList<Case> cases{
        {u""_s, u""_s, u""_s, four, Refusal::FromMissing, 0},
        {u"1"_s, u""_s, u""_s, four, Refusal::ToMissing, 0},
        {u"1"_s, u"1"_s, u""_s, four, Refusal::CountMissing, 0},
        {u"0"_s, u"1"_s, u"1"_s, four, Refusal::FromMissing, 0},
        {u"1"_s, u"00"_s, u"1"_s, four, Refusal::ToMissing, 0},
        {u"1"_s, u"1"_s, u"0"_s, four, Refusal::CountMissing, 0},
        {u"1"_s, u"1"_s, u"-5"_s, four, Refusal::CountMissing, 0}, // pasted, not typed
        {u"1x"_s, u"1"_s, u"5"_s, four, Refusal::FromMissing, 0},
        {big, u"1"_s, u"5"_s, four, Refusal::FromTooLarge, 0},
        {u"1"_s, u"99999999999999999999"_s, u"5"_s, four, Refusal::ToTooLarge, 0},
        {u"1"_s, u"2"_s, big, four, Refusal::CountTooLarge, 0},
        {u"3"_s, u"2"_s, u"5"_s, four, Refusal::ToBeforeFrom, 0},
        {u"6"_s, u"6"_s, u"5"_s, four, Refusal::FromNotNext, 5},
        {u"2"_s, u"2"_s, u"5"_s, {}, Refusal::FromNotOne, 1},
        {u"5"_s, u"5"_s, u"20"_s, four, Refusal::None, 0},
        {u"2"_s, u"2"_s, u"5"_s, four, Refusal::None, 0}, // a single room
        {u"1"_s, u"32767"_s, u"32767"_s, {}, Refusal::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.from + u'|' + c.to + u'|' + c.count).toStdString());
        const Entry e = CheckEntry(c.from, c.to, c.count, c.ranges);
        EXPECT_EQ(e.refusal, c.refusal);
        EXPECT_EQ(e.expected, c.expected);
        if (c.refusal == Refusal::None) {
            // An accepted entry carries the three typed numbers unchanged and is marked New.
            EXPECT_EQ(e.range, (Range{c.from.toInt(), c.to.toInt(), c.count.toInt(), Note::New}));
        }
    }
}

TEST(RoomRangeAdjustment, NoCandidatesLeaveNoRange)
{
    QList<Range> ranges = RangesOfRoomCounts({5});
    // With no candidates, the save covers none and leaves no range behind.
    EXPECT_EQ(SaveEntry(ranges, {1, 1, 3}, true, 0), 0);
    EXPECT_TRUE(ranges.isEmpty());
}
