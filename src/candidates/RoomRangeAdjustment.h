#pragma once
// Reshaping a group's room division by hand, as ranges of consecutive rooms
// that hold the same number of candidates (rooms 1 to 4 with 25 each). No
// widgets and no messages: the range dialog calls these and reports.
//
// The ranges are kept sorted by their first room, without overlaps, starting
// at room 1 and contiguous, their total at most the group's candidate count.
// A range newly entered wins wherever it overlaps older ones: an older range
// is cut before or after it, split around it, or dropped when it is covered;
// the ranges are then fitted to the candidate count (ranges past it dropped,
// the last one trimmed, a remainder room added).
//
// Typed values are whole numbers from 1 to MaxTypedValue; totals are counted
// in 32-bit integers, which the largest ranges (32767 rooms of 32767) cannot
// overflow.
#include <QList>
#include <QString>

namespace roomranges {

inline constexpr int MaxTypedValue = 32767;

enum class Note {
    Before,    // "Trước điều chỉnh": there before the current adjustment
    New,       // "Mới điều chỉnh": entered by the current adjustment
    Remainder, // "Còn dư": added or trimmed to fit the candidate count
};

QString NoteText(Note note);

struct Range
{
    int from = 0;
    int to = 0;
    int count = 0; // candidates in every room from `from` to `to`
    Note note = Note::Before;

    int total() const { return (to - from + 1) * count; }
    bool operator==(const Range&) const = default;
};

// The ranges of a list of room counts (room k holds counts[k - 1]): maximal
// runs of consecutive rooms with equal counts, all "before".
QList<Range> RangesOfRoomCounts(const QList<int>& counts);

// The candidates of every range together.
int TotalOf(const QList<Range>& ranges);

// One count per room, rooms 1, 2, … of the ranges in order.
QList<int> RoomCountsOf(const QList<Range>& ranges);

// ---- Checking a typed range.

enum class Refusal {
    None,
    FromMissing, // empty, 0 or not a number
    ToMissing,
    CountMissing,
    FromTooLarge, // above MaxTypedValue
    ToTooLarge,
    CountTooLarge,
    ToBeforeFrom,
    FromNotNext, // after a gap: must be the last room + 1 (`expected`)
    FromNotOne,  // no range yet: must be 1
};

struct Entry
{
    Refusal refusal = Refusal::None;
    int expected = 0; // the room FromNotNext asks for
    Range range{};    // the typed range when refusal is None
};

// Checks the three typed texts against the ranges there are, in the order
// empty boxes, then zero or unreadable values, then values too large, then
// the order of the rooms and the gap after the last range.
Entry CheckEntry(const QString& from, const QString& to, const QString& count, const QList<Range>& ranges);

// ---- Reconciling.

// Ascending by first room; equal first rooms ascending by last room.
void SortRanges(QList<Range>& ranges);
// Lets the one "new" range win over the older ranges it overlaps.
void MergeRanges(QList<Range>& ranges);
// Fits the ranges to `candidates`: drops the ranges after the one where the
// running total reaches it and trims that one, adding a remainder room where
// whole rooms do not come out. Returns the candidates covered.
int UpdateRemainder(QList<Range>& ranges, int candidates);

// Saves a checked range: when `adjusting`, every range becomes "before" and
// `entered` is added as the new one; then sorts, merges and fits. Returns the
// candidates covered.
int SaveEntry(QList<Range>& ranges, const Range& entered, bool adjusting, int candidates);

} // namespace roomranges
