/*
 * Keeps a hand-made room division as ranges of rooms sharing one count and reconciles a newly
 * typed range with them. RangesOfRoomCounts and RoomCountsOf convert between per-room counts and
 * ranges. CheckEntry refuses a typed range before anything changes. SaveEntry then runs
 * SortRanges, MergeRanges and UpdateRemainder in that order. Each range's note records its part in
 * the current adjustment, and MergeRanges tells the winning range by its New note.
 */
#include "candidates/RoomRangeAdjustment.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace roomranges {

QString NoteText(Note note)
{
    switch (note) {
    case Note::Before: return u"Trước điều chỉnh"_s;
    case Note::New: return u"Mới điều chỉnh"_s;
    case Note::Remainder: return u"Còn dư"_s;
    }
    return {};
}

QList<Range> RangesOfRoomCounts(const QList<int>& counts)
{
    QList<Range> ranges;
    // Example: counts 25, 25, 25, 20 give rooms 1 to 3 with 25 and room 4 with 20; an empty list
    // gives no range.
    for (int k = 1; k <= counts.size(); ++k) {
        const int count = counts.at(k - 1);
        if (!ranges.isEmpty() && ranges.last().count == count)
            ranges.last().to = k;
        else
            ranges.append({.from = k, .to = k, .count = count, .note = Note::Before});
    }
    return ranges;
}

int TotalOf(const QList<Range>& ranges)
{
    int total = 0;
    for (const Range& r : ranges)
        total += r.total();
    return total;
}

QList<int> RoomCountsOf(const QList<Range>& ranges)
{
    // Room numbers are not kept: positions in the result stand for rooms 1, 2, … only while the
    // ranges start at room 1 without gaps.
    QList<int> counts;
    for (const Range& r : ranges)
        for (int room = r.from; room <= r.to; ++room)
            counts.append(r.count);
    return counts;
}

namespace {

enum class Typed { Missing, TooLarge, Ok };

// A typed box: digits only (the boxes take nothing else); empty, 0 or any
// other text is missing, beyond MaxTypedValue too large.
Typed readTyped(const QString& text, int& value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return Typed::Missing;
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return Typed::Missing;
    // Leading zeros are allowed; the digits are read without overflowing.
    qint64 v = 0;
    for (const QChar c : t) {
        v = v * 10 + (c.unicode() - u'0');
        if (v > MaxTypedValue)
            return Typed::TooLarge;
    }
    if (v == 0)
        return Typed::Missing;
    // The value is written only on Ok; after a refusal the caller's field keeps what it held.
    value = int(v);
    return Typed::Ok;
}

} // namespace

Entry CheckEntry(const QString& from, const QString& to, const QString& count, const QList<Range>& ranges)
{
    Entry e;
    // The untrimmed texts are tested here; a box of spaces passes and becomes missing in
    // readTyped, with the same refusal.
    if (from.isEmpty())
        return {.refusal = Refusal::FromMissing};
    if (to.isEmpty())
        return {.refusal = Refusal::ToMissing};
    if (count.isEmpty())
        return {.refusal = Refusal::CountMissing};
    const Typed f = readTyped(from, e.range.from);
    if (f == Typed::Missing)
        return {.refusal = Refusal::FromMissing};
    const Typed t = readTyped(to, e.range.to);
    if (t == Typed::Missing)
        return {.refusal = Refusal::ToMissing};
    const Typed c = readTyped(count, e.range.count);
    if (c == Typed::Missing)
        return {.refusal = Refusal::CountMissing};
    // All three boxes are read before any size is judged, so a first room of 99999 with an
    // unreadable last room gives ToMissing, not FromTooLarge.
    if (f == Typed::TooLarge)
        return {.refusal = Refusal::FromTooLarge};
    if (t == Typed::TooLarge)
        return {.refusal = Refusal::ToTooLarge};
    if (c == Typed::TooLarge)
        return {.refusal = Refusal::CountTooLarge};
    if (e.range.to < e.range.from)
        return {.refusal = Refusal::ToBeforeFrom};
    // A range may start at or before the room after the last range, overlapping older ones, but
    // not after a gap: with ranges ending at room 8, a first room of 10 is refused with expected
    // 9.
    if (!ranges.isEmpty() && e.range.from > ranges.last().to + 1)
        return {.refusal = Refusal::FromNotNext, .expected = ranges.last().to + 1};
    if (ranges.isEmpty() && e.range.from != 1)
        return {.refusal = Refusal::FromNotOne, .expected = 1};
    e.range.note = Note::New;
    return e;
}

void SortRanges(QList<Range>& ranges)
{
    // Two exchange sorts: by first room, then by last room among ranges that
    // do not start later.
    const qsizetype n = ranges.size();
    // After this pass the first rooms ascend, so the second pass's condition holds only for equal
    // first rooms, which it orders by ascending last room.
    for (qsizetype i = 0; i + 1 < n; ++i)
        for (qsizetype j = i; j < n; ++j)
            if (ranges.at(j).from < ranges.at(i).from)
                std::swap(ranges[i], ranges[j]);
    for (qsizetype i = 0; i < n; ++i)
        for (qsizetype j = i; j < n; ++j)
            if (ranges.at(j).to < ranges.at(i).to && ranges.at(j).from <= ranges.at(i).from)
                std::swap(ranges[i], ranges[j]);
}

void MergeRanges(QList<Range>& ranges)
{
    // Walks neighbouring pairs; a deletion or a split starts the walk again.
    bool restart = true;
    // Example: rooms 1 to 4 with 25 and 5 to 8 with 20, with a new range 3 to 6 of 30, become 1 to
    // 2, 3 to 6 new, 7 to 8; a new 3 to 4 inside 1 to 8 leaves 1 to 2, 3 to 4 and a tail 5 to 8.
    while (restart) {
        restart = false;
        for (qsizetype i = 0; i + 1 < ranges.size() && !restart; ++i) {
            Range& a = ranges[i];
            Range& b = ranges[i + 1];
            if (a.note != Note::New) {
                // The sort puts the shorter of two ranges with the same first room first, so an
                // older range reached here is covered by the next one and dropped.
                if (b.from == a.from) {
                    ranges.removeAt(i);
                    restart = true;
                } else if (a.from < b.from) {
                    if (b.from == a.to && b.note == Note::New)
                        a.to = b.from - 1;
                    if (b.from < a.to) {
                        const int end = a.to;
                        a.to = b.from - 1;
                        if (b.to < end) {
                            // The new range lies inside: keep the tail.
                            const Range tail{.from = b.to + 1, .to = end, .count = a.count, .note = Note::Before};
                            ranges.insert(i + 2, tail);
                            restart = true;
                        }
                    }
                }
            } else {
                // The next range starts on the new range's last room: a one-room range is covered
                // and dropped, a longer one starts a room later.
                if (b.from == a.to) {
                    if (b.from >= b.to) {
                        ranges.removeAt(i + 1);
                        restart = true;
                        continue;
                    }
                    b.from = a.to + 1;
                }
                if (b.from < a.to) {
                    // The next range starts inside the new one: dropped when the new one reaches
                    // its end, otherwise moved to start just after it.
                    if (a.to >= b.to) {
                        ranges.removeAt(i + 1);
                        restart = true;
                    } else {
                        b.from = a.to + 1;
                    }
                }
            }
        }
    }
}

int UpdateRemainder(QList<Range>& ranges, int candidates)
{
    if (candidates <= 0) {
        ranges.clear();
        return 0;
    }
    int total = 0;
    for (qsizetype k = 0; k < ranges.size(); ++k) {
        const int before = total;
        total += ranges.at(k).total();
        if (total < candidates)
            continue;
        ranges.resize(k + 1);
        if (total == candidates)
            return candidates;
        Range& last = ranges[k];
        const int rest = candidates - before; // above 0: the rows before fell short
        if (last.from == last.to) {
            last.count = rest;
            last.note = Note::Remainder;
        } else {
            // Example: rooms 1 to 4 with 25 and 90 candidates give rest 90; rooms 1 to 3 keep 25
            // and room 4 is added with the 15 left.
            last.to = last.from + rest / last.count - 1;
            // Fewer candidates left than one room holds: the range shrinks to its first room
            // holding them and keeps its note; 10 candidates on rooms 1 to 4 of 25 leave room 1
            // with 10.
            if (last.to < last.from) {
                last.to = last.from;
                last.count = rest;
            } else if (rest % last.count != 0) {
                const int room = last.to + 1;
                ranges.append({.from = room, .to = room, .count = rest % last.count, .note = Note::Remainder});
            }
        }
        return candidates;
    }
    // The candidates outrun the ranges: nothing is changed, and the covered total, below
    // `candidates`, is returned.
    return total;
}

int SaveEntry(QList<Range>& ranges, const Range& entered, bool adjusting, int candidates)
{
    // When not adjusting, `entered` is not used and the current ranges are only sorted, merged and
    // fitted again.
    if (adjusting) {
        for (Range& r : ranges)
            r.note = Note::Before;
        Range added = entered;
        added.note = Note::New;
        ranges.append(added);
    }
    // Sorting comes first because MergeRanges compares only neighbours; merging before the fit
    // keeps overlapped rooms from being counted twice.
    SortRanges(ranges);
    MergeRanges(ranges);
    return UpdateRemainder(ranges, candidates);
}

} // namespace roomranges
