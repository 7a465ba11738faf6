/*
 * Divides an exam group's candidates into rooms and stores the division. DivideCandidates turns a
 * typed room size or room count into counts per room, and RangesOfCounts numbers them as rooms.
 * After counts are edited, FitRoomRanges recomputes each room's first and last position so the
 * ranges cover the group exactly. StoreRooms checks the ranges against the group again inside one
 * transaction before writing rooms and seats, and RoomDetailLines lays out the printed list with
 * one heading per room.
 */
#include "candidates/RoomDivision.h"

#include "common/ShownValues.h"
#include "platform/text/VietTextHelper.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <cmath>

using namespace Qt::StringLiterals;

namespace rooms {

Division DivideCandidates(int candidates, DivideBy mode, const QString& typed)
{
    const QString text = typed.trimmed();
    bool ok = false;
    const int v = text.toInt(&ok);
    // Empty, non-numeric, zero and negative input are all refused before any division by v.
    if (text.isEmpty() || !ok || v <= 0)
        return {DivideCheck::MissingInput, {}};
    const int q = candidates / v;
    const int m = candidates % v;
    Division out;
    if (mode == DivideBy::RoomSize) {
        // By room size, each room holds v and the last takes the remainder: 23 candidates by 5
        // gives 5, 5, 5, 5, 3. With 0 candidates there are no rooms.
        const int rooms = q + (m != 0 ? 1 : 0);
        for (int i = 1; i <= rooms; ++i)
            out.counts.append(i < rooms || m == 0 ? v : m);
    } else {
        // More rooms than candidates is refused; with 0 candidates, every positive count is
        // refused.
        if (v > candidates)
            return {DivideCheck::TooManyRooms, {}};
        // By room count, every room but the last gets q and the last also takes the remainder: 23
        // candidates in 5 rooms gives 4, 4, 4, 4, 7.
        for (int i = 1; i <= v; ++i)
            out.counts.append(i < v ? q : q + m);
    }
    return out;
}

QList<RoomRange> RangesOfCounts(const QList<int>& counts)
{
    QList<RoomRange> out;
    out.reserve(counts.size());
    // Row and room both count up from 1 in list order. first and last are not set here;
    // FitRoomRanges fills them.
    for (int i = 0; i < counts.size(); ++i)
        out.append({.row = i + 1, .room = i + 1, .count = counts.at(i)});
    return out;
}

QList<RoomRange> FitRoomRanges(const QList<RoomRange>& rows, int candidates)
{
    QList<RoomRange> out;
    out.reserve(rows.size() + 1);
    const int n = std::max(candidates, 0);
    int p = 1; // position of the next room's first candidate
    for (const RoomRange& row : rows) {
        RoomRange fitted = row;
        // first is 0 only when there are no candidates. In that case the first room gets count 0
        // and ends the list.
        fitted.first = p <= n ? p : 0;
        // qint64 keeps p plus a large typed count from overflowing; a negative count counts as 0.
        const qint64 last = qint64(p) + std::max(row.count, 0) - 1;
        if (last >= n) {
            // The candidates run out in this room: it takes what is left
            // and the rooms after it go.
            fitted.count = n - p + 1;
            // Example: 10 candidates with counts 4, 4, 4. The third room starts at 9 and would end
            // at 12, so it is cut to 2 candidates, 9 to 10.
            fitted.last = n;
            out.append(fitted);
            return out;
        }
        // A room with count 0 gets last 0 and leaves p unchanged, so the next room starts at the
        // same position.
        fitted.last = int(last) >= p ? int(last) : 0;
        out.append(fitted);
        p = int(last) + 1;
    }
    // Leftover candidates go to one added room numbered one above the last room, or 1 when there
    // is none. Example: counts 4, 4 for 10 candidates add room 3, holding 9 to 10.
    if (p - 1 < n) {
        const int above = out.isEmpty() ? 0 : out.constLast().room;
        out.append({.row = int(out.size()) + 1, .room = above + 1, .count = n - (p - 1), .first = p, .last = n});
    }
    return out;
}

std::optional<int> ParseRoomCount(const QString& typed)
{
    bool ok = false;
    // The C locale makes a dot the decimal separator whatever the user's locale.
    const double value = QLocale::c().toDouble(typed.trimmed(), &ok);
    if (!ok || !std::isfinite(value) || value == 0)
        return std::nullopt;
    const double whole = std::nearbyint(value); // half to even, as the count conversion rounds
    // Example: 2.5 rounds to 2 and 3.5 to 4. 0.4 rounds to 0 and is refused, as is anything above
    // 32767.
    if (whole <= 0 || whole > 32767)
        return std::nullopt;
    return int(whole);
}

// ---- Data.

namespace {

// A candidate of the division who left the group before it was stored.
const QString LeftGroupReason = u"Học sinh %1 không còn trong nhóm thi (một bản khác của chương trình đã thay đổi "
                                u"danh sách). Chưa có phòng thi nào được ghi. Bạn hãy phân phòng thi lại."_s;

const QString CandidateColumns = u"SELECT MaHocSinh, SBD, SttPhongThi, PhongThi, Hoten, Ngaysinh, Gioitinh "
                                 u"FROM exmDangKyThi WHERE MaNhom = ? "_s;

// The query text passed must begin with CandidateColumns, whose column order the fields are filled
// in. The group code is bound as parameter 1.
QList<Candidate> readCandidates(const db::Connection& connection, const QString& sql, const QVariant& groupCode)
{
    QList<Candidate> out;
    db::Statement read(connection, sql);
    read.bind(1, groupCode);
    while (read.step())
        out.append({read.value(0).toString(), read.value(1), read.value(2), read.value(3), read.value(4), read.value(5),
                    read.value(6)});
    return out;
}

QString shownText(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace

bool HasUnnumberedCandidates(const db::Connection& connection)
{
    db::Connection db = connection;
    // LIMIT 1 stops at the first candidate with a Null or empty SBD; any such row makes the result
    // true.
    return !db.scalar(u"SELECT 1 FROM exmDangKyThi WHERE SBD IS NULL OR SBD = '' LIMIT 1"_s).isNull();
}

QList<GroupRow> ReadGroups(const db::Connection& connection)
{
    QList<GroupRow> out;
    db::Statement read(connection, u"SELECT MaNhom, TenNhom, SLPhongthi FROM exmDSnhom"_s);
    while (read.step())
        out.append({read.value(0), read.value(1), read.value(2)});
    return out;
}

QList<Candidate> ReadCandidatesInNumberOrder(const db::Connection& connection, const QVariant& groupCode)
{
    return readCandidates(connection, CandidateColumns + u"ORDER BY SBDIndex, MaHocSinh"_s, groupCode);
}

QList<Candidate> ReadCandidatesByRoom(const db::Connection& connection, const QVariant& groupCode)
{
    // Sorted by room, then seat, then number order, which is the run order RoomDetailLines groups
    // by.
    return readCandidates(connection, CandidateColumns + u"ORDER BY PhongThi, SttPhongThi, SBDIndex, MaHocSinh"_s,
                          groupCode);
}

QList<StoredRoom> ReadStoredRooms(const db::Connection& connection, const QVariant& groupCode)
{
    QList<StoredRoom> out;
    db::Statement read(connection,
                       u"SELECT PhongThi, COUNT(SttPhongThi) AS total FROM exmDangKyThi "
                       u"WHERE MaNhom = ? AND PhongThi IS NOT NULL AND PhongThi <> 0 "
                       u"GROUP BY PhongThi ORDER BY PhongThi"_s);
    read.bind(1, groupCode);
    while (read.step())
        out.append({read.value(0).toInt(), read.value(1).toInt()});
    return out;
}

void StoreRooms(const db::Connection& connection, const QVariant& groupCode, const QStringList& codesInOrder,
                const QList<RoomRange>& ranges)
{
    qint64 total = 0;
    for (const RoomRange& range : ranges) {
        if (range.count < 0)
            throw db::DbException(db::ErrorCode::InvalidArgument, u"A room cannot hold fewer than no candidates."_s,
                                  u"StoreRooms"_s, u"Số học sinh của một phòng thi không được là số âm."_s);
        total += range.count;
    }
    if (total != codesInOrder.size())
        throw db::DbException(
            db::ErrorCode::InvalidArgument,
            u"The rooms hold %1 candidates, the group has %2."_s.arg(total).arg(codesInOrder.size()), u"StoreRooms"_s,
            u"Các phòng thi có tổng cộng %1 học sinh, nhóm thi có %2 học sinh."_s.arg(total).arg(codesInOrder.size()));

    db::Connection db = connection;
    db::Transaction transaction(db);
    // The group's candidates read again under the write lock: the list the
    // ranges were worked out along must still follow their number order (a
    // renumbering since would seat them out of it), and a candidate who left
    // the group refuses the store.
    QStringList inGroup;
    {
        db::Statement read(db, u"SELECT MaHocSinh FROM exmDangKyThi WHERE MaNhom = ? ORDER BY SBDIndex, MaHocSinh"_s);
        read.bind(1, groupCode);
        while (read.step())
            inGroup.append(read.value(0).toString());
    }
    // Usually the list is the group itself, or part of it in its order: one
    // walk tells. Otherwise the candidates are looked up to say what is wrong.
    qsizetype matched = 0;
    // One pass checks that codesInOrder is a subsequence of inGroup, matching each code in turn
    // while inGroup is walked.
    for (qsizetype i = 0; i < inGroup.size() && matched < codesInOrder.size(); ++i)
        if (inGroup.at(i) == codesInOrder.at(matched))
            ++matched;
    // The lookup is built only on a mismatch. It tells a candidate who left the group apart from
    // an order broken by renumbering.
    if (matched != codesInOrder.size()) {
        QHash<QString, qsizetype> position;
        position.reserve(inGroup.size());
        for (const QString& code : std::as_const(inGroup))
            position.insert(code, position.size());
        qsizetype previous = -1;
        for (const QString& code : codesInOrder) {
            const auto at = position.constFind(code);
            if (at == position.cend())
                throw db::DbException(db::ErrorCode::RowNotFound,
                                      u"The candidate %1 is no longer in the group."_s.arg(code), u"StoreRooms"_s,
                                      LeftGroupReason.arg(code), db::Cause::Changed);
            // Positions must rise strictly, so a code given twice also stops here.
            if (*at <= previous)
                throw db::DbException(
                    db::ErrorCode::NotAllowed,
                    u"The group's candidates were renumbered while the rooms were being divided; "
                    u"no room was stored. Divide the rooms again."_s,
                    u"StoreRooms"_s,
                    u"Trong lúc phân phòng thi, một bản khác của chương trình đã đánh lại số báo danh "
                    u"của nhóm thi. Chưa có phòng thi nào được ghi. Bạn hãy phân phòng thi lại."_s,
                    db::Cause::Changed);
            previous = *at;
        }
    }
    // Candidates of the group that get no room now lose their old one. When
    // the candidates given are the whole group every row is written below,
    // and the clearing is left out.
    if (inGroup.size() != codesInOrder.size())
        db.execute(u"UPDATE exmDangKyThi SET PhongThi = NULL, SttPhongThi = NULL WHERE MaNhom = ?"_s, {groupCode});
    db::Statement write(db,
                        u"UPDATE exmDangKyThi SET PhongThi = ?, SttPhongThi = ? WHERE MaHocSinh = ? AND MaNhom = ?"_s);
    // p walks codesInOrder across the ranges, and the total check makes it end exactly at the
    // list's end. Example: ranges of 3 and 2 give codes 0 to 2 seats 1 to 3 in the first range's
    // room, and codes 3 to 4 seats 1 to 2 in the second's.
    qsizetype p = 0;
    for (const RoomRange& range : ranges) {
        for (int seat = 1; seat <= range.count; ++seat, ++p) {
            write.bind(1, range.room);
            write.bind(2, seat);
            write.bind(3, codesInOrder.at(p));
            write.bind(4, groupCode);
            // Anything other than exactly one updated row throws, and the transaction is left
            // uncommitted.
            if (write.execute() != 1)
                throw db::DbException(db::ErrorCode::RowNotFound,
                                      u"The candidate %1 is no longer in the group."_s.arg(codesInOrder.at(p)),
                                      u"StoreRooms"_s, LeftGroupReason.arg(codesInOrder.at(p)), db::Cause::Changed);
            write.reset();
        }
    }
    // SLPhongthi takes the number of ranges, rooms with count 0 included.
    if (db.execute(u"UPDATE exmDSnhom SET SLPhongthi = ? WHERE MaNhom = ?"_s, {int(ranges.size()), groupCode}) != 1)
        throw db::DbException(db::ErrorCode::RowNotFound, u"The group is no longer there."_s, u"StoreRooms"_s,
                              u"Nhóm thi không còn trong dữ liệu (một bản khác của chương trình đã xoá nhóm). Chưa "
                              u"có phòng thi nào được ghi."_s,
                              db::Cause::Changed);
    transaction.commit();
}

QList<DetailLine> RoomDetailLines(const QList<Candidate>& candidates, int charset)
{
    QList<DetailLine> out;
    out.reserve(candidates.size() * 2);
    // headingAt is the index of the current room's heading, or -1 before the first candidate. Its
    // second cell gets the count when the run ends.
    qsizetype headingAt = -1;
    QString runRoom;
    int runCount = 0;
    for (const Candidate& c : candidates) {
        const QString room = shownText(c.room);
        // Rooms are compared by their shown text, so a run is a stretch of consecutive candidates
        // with the same room, and the input must come room by room. All Null rooms show as empty
        // and form a single run.
        if (headingAt < 0 || room != runRoom) {
            if (headingAt >= 0)
                out[headingAt].cells[1] = QString::number(runCount);
            headingAt = out.size();
            // The room title, the count once it is known, and four empty cells, matching the six
            // cells of a candidate line.
            out.append({true, {u"Phòng số "_s + room, QString(), QString(), QString(), QString(), QString()}});
            runRoom = room;
            runCount = 0;
        }
        ++runCount;
        out.append({false,
                    {room, shownText(c.seat), shownText(c.sbd), VietTextHelper::decode(shownText(c.name), charset),
                     ShownDate(c.birth), ShownGender(c.gender)}});
    }
    // The last run's count is written after the loop; an empty input gives no lines at all.
    if (headingAt >= 0)
        out[headingAt].cells[1] = QString::number(runCount);
    return out;
}

} // namespace rooms
