/*
 * Builds bag codes from a group symbol, subject code and running number, and lists, checks and
 * stores the paper bags of one exam group and subject. ListBags returns the stored bags, or else
 * counts candidates per room from attendance and marks the result as new. SaveBags takes that
 * listing back with edited codes. Inside one transaction it checks that the bags still match the
 * listing, checks codes against other groups' bags, and then inserts or updates. CodingAllowed and
 * CodingAllowedNow decide whether the coding may happen at all.
 */
#include "anonymise/PaperBags.h"

#include "anonymise/CodeCollisions.h"
#include "anonymise/SatCandidates.h"
#include "common/LegacyRuntime.h"
#include "data/CurrentExam.h"
#include "data/ExamGroupList.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/ValueOrder.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace paperbags {

namespace {

// Counts the characters of the decimal text, so 120 gives 3 and a negative number also counts its
// minus sign.
int digits(qint64 n)
{
    return int(QString::number(n).size());
}

// The last `width` characters of the zeros followed by the number.
QString padded(qint64 n, int width)
{
    // Ten zeros are put in front before cutting from the right. For example, padded(7, 3) gives
    // "007" and padded(1234, 2) cuts to "34".
    return QString(u"0000000000"_s + QString::number(n)).right(width);
}

QString text(const QVariant& value)
{
    // Reads a Null value as an empty string.
    return value.isNull() ? QString() : value.toString();
}

} // namespace

// Example with symbol "A1" and subject "TOAN": room is 10-6=4. With typed "3" and 120 rows, 4 > 3
// gives max(3, 3)=3. With typed "5", the width is cut to the room, 4.
std::optional<int> NumberWidth(const QString& symbol, const QString& subject, int rows, const CodeOptions& options)
{
    // With no typed length, the width simply fits the row count, and a long prefix is never
    // refused.
    const QString typed = options.typedLength.trimmed();
    if (typed.isEmpty())
        return digits(rows);
    // Text that is not a number reads as 0, so the width then falls to the digits of rows as long
    // as room is positive.
    const int length = typed.toInt();
    const int room = 10 - int(TrimBlanks(symbol).size() + TrimBlanks(subject).size());
    if (room < 0)
        return std::nullopt;
    // A width smaller than the digits of rows cuts the high digits in padded, so codes can repeat.
    // Example: room 2 with 150 rows gives "01" for both bag 1 and bag 101.
    return room > length ? std::max(length, digits(rows)) : room;
}

std::optional<QStringList> BagCodes(const QString& symbol, const QString& subject, int rows, const CodeOptions& options)
{
    const QString g = TrimBlanks(symbol);
    const QString m = TrimBlanks(subject);
    // The trimmed parts are also what NumberWidth measures, so the prefix length and the room
    // agree.
    const QString prefix = options.subjectFirst ? m + g : g + m;
    int width = 0;
    if (options.fixedWidth) {
        const std::optional<int> w = NumberWidth(g, m, rows, options);
        if (!w)
            return std::nullopt;
        width = *w;
    }
    QStringList codes;
    codes.reserve(rows);
    for (int i = 1; i <= rows; ++i)
        codes.append(prefix + (options.fixedWidth ? padded(i, width) : QString::number(i)));
    return codes;
}

QList<Entry> LoadGroups(const db::Connection& connection, GroupOrder order)
{
    QList<Entry> groups;
    // GroupOrder::Stored is passed on as ExamGroupOrder::AsEntered.
    for (const ExamGroupEntry& g : ReadExamGroupList(
             connection, order == GroupOrder::ByCode ? ExamGroupOrder::ByCode : ExamGroupOrder::AsEntered))
        groups.append({.code = TrimBlanks(g.code), .name = g.name});
    return groups;
}

std::optional<QString> GroupSymbol(const db::Connection& connection, const QString& groupCode)
{
    db::Statement read(connection, u"SELECT GP FROM exmDSnhom WHERE MaNhom = ?"_s);
    read.bind(1, groupCode);
    // No row means the group code is unknown; a group with a Null symbol gives an empty string
    // instead.
    if (!read.step())
        return std::nullopt;
    return TrimBlanks(text(read.value(0)));
}

QList<Entry> LoadSubjects(const db::Connection& connection, const QString& groupCode)
{
    QList<Entry> subjects;
    db::Statement read(connection,
                       u"SELECT p.MaMon, m.Tenmon, m.Mamon IS NOT NULL FROM exmPhanNhomMon p "
                       u"LEFT JOIN mDSMonhoc m ON p.MaMon = m.Mamon WHERE p.MaNhom = ? ORDER BY m.Tenmon, p.MaMon"_s);
    read.bind(1, groupCode);
    while (read.step())
        subjects.append(
            {.code = TrimBlanks(text(read.value(0))), .name = text(read.value(1)), .named = read.value(2).toBool()});
    return subjects;
}

Listing ListBags(const db::Connection& connection, const QString& groupCode, const QString& subjectCode)
{
    Listing listing;
    // Taking the stamp first means that a write landing during the reading makes the stamp stale,
    // never falsely current.
    listing.readAt = db::changeStamp(connection); // before the reading: a change after it shows
    {
        db::Statement stored(connection,
                             u"SELECT PhongThi, Tuibaithi, SLbaithi FROM exmTuibaithi "
                             u"WHERE MaNhom = ? AND MaMon = ? ORDER BY PhongThi"_s);
        stored.bindAll({groupCode, subjectCode});
        while (stored.step())
            listing.bags.append({.room = stored.value(0).toLongLong(),
                                 .code = text(stored.value(1)),
                                 .papers = stored.value(2).toLongLong()});
    }
    // Stored bags win: they come back with their codes and paper counts, and isNew stays false.
    if (!listing.bags.isEmpty())
        return listing;
    // The group's candidates with a room, read beside the subject's records
    // (both in key order) and counted by room, the few rooms in their order.
    // Rooms are integers: those are counted as such, and only a room stored
    // otherwise brings in the order of values (a text "3" is a room apart
    // from 3, as the SQL's grouping has it).
    {
        // Kept sorted by room. `last` caches the index of the previous room, so a run of
        // candidates in one room skips the binary search.
        std::vector<std::pair<qint64, qint64>> counts; // ascending room
        size_t last = 0;
        const auto before
            = [](const QVariant& a, const QVariant& b) { return db::CompareValues(a, b, db::Collation::Binary) < 0; };
        // Rooms that are not stored as integers, keyed by value in binary collation order.
        std::map<QVariant, qint64, decltype(before)> others(before);
        db::Statement candidates(connection,
                                 u"SELECT CAST(MaHocSinh AS BLOB), PhongThi FROM exmDangKyThi WHERE MaNhom = ? "
                                 u"AND +PhongThi IS NOT NULL AND +PhongThi <> 0 ORDER BY MaHocSinh"_s);
        candidates.bind(1, groupCode);
        // Counts each row that WalkSat hands on. Example with rooms 5, 5, 3: room 5 is inserted at
        // 0, the second 5 hits the cache, and room 3 is inserted before it, giving [(3,1),(5,2)].
        const auto count = [&counts, &last, &others](const db::Statement& row, QByteArrayView) {
            if (row.storage(1) != db::Statement::Storage::Integer) {
                ++others.try_emplace(row.value(1), 0).first->second;
                return;
            }
            const qint64 room = row.integer(1);
            if (last >= counts.size() || counts[last].first != room) {
                const auto at = std::lower_bound(counts.begin(), counts.end(), room,
                                                 [](const auto& c, qint64 r) { return c.first < r; });
                last = size_t(at - counts.begin());
                if (at == counts.end() || at->first != room)
                    counts.insert(at, {room, 0});
            }
            ++counts[last].second;
        };
        // When WalkSat returns false, the counts gathered are dropped and the SQL grouping below
        // counts instead.
        const bool walked = satcandidates::WalkSat(connection, groupCode, subjectCode, candidates, count);
        if (walked) {
            if (others.empty()) {
                for (const auto& [room, papers] : counts)
                    listing.bags.append({.room = room, .code = QString(), .papers = papers});
            } else {
                // Integer rooms are merged into `others` so that all rooms come out in one value
                // order.
                for (const auto& [room, papers] : counts)
                    others[QVariant(room)] += papers;
                for (const auto& [room, papers] : others)
                    listing.bags.append({.room = room.toLongLong(), .code = QString(), .papers = papers});
            }
            // An empty count gives an empty, not-new listing, the same as the SQL path.
            listing.isNew = !listing.bags.isEmpty();
            return listing;
        }
    }
    // Otherwise the group's candidates are read in key order (the unary plus
    // keeps the room index from being chosen for the order), so that their
    // records are looked up page by page; the few rooms are sorted
    // afterwards. A candidate without a room (none or 0) is in no bag.
    db::Statement counted(connection,
                          u"SELECT k.PhongThi, COUNT(k.PhongThi) FROM exmDangKyThi k "
                          u"CROSS JOIN exmChitietThi c ON c.MaMon = ? AND c.MaHocSinh = k.MaHocSinh AND c.DaThi <> 0 "
                          u"WHERE k.MaNhom = ? AND k.PhongThi IS NOT NULL AND k.PhongThi <> 0 "
                          u"GROUP BY +k.PhongThi ORDER BY +k.PhongThi"_s);
    counted.bindAll({subjectCode, groupCode});
    while (counted.step())
        listing.bags.append(
            {.room = counted.value(0).toLongLong(), .code = QString(), .papers = counted.value(1).toLongLong()});
    listing.isNew = !listing.bags.isEmpty();
    return listing;
}

QStringList CodeCollisions(const db::Connection& connection, const QString& groupCode, const QString& subjectCode,
                           const QStringList& codes)
{
    QStringList taken;
    db::Statement read(connection,
                       u"SELECT Tuibaithi FROM exmTuibaithi WHERE MaMon = ? AND MaNhom <> ? "
                       u"AND Tuibaithi IS NOT NULL"_s);
    read.bindAll({subjectCode, groupCode});
    while (read.step())
        taken.append(read.value(0).toString());
    return codecollisions::Collisions(codes, taken);
}

QStringList SaveBags(const db::Connection& connection, const QString& groupCode, const QString& subjectCode,
                     const QList<Bag>& bags, bool isNew, const std::optional<db::ChangeStamp>& listedAt)
{
    // A room is part of a bag's key: two bags of one room are refused as such,
    // before anything is written.
    QSet<qint64> rooms;
    for (const Bag& bag : bags) {
        if (rooms.contains(bag.room))
            throw db::DbException(db::ErrorCode::NotAllowed,
                                  u"Two bags of the subject are given for room %1; nothing was stored."_s.arg(bag.room),
                                  u"Tessarin.PaperBags"_s);
        rooms.insert(bag.room);
    }
    // The re-check, collision check and writes all run inside this transaction; a throw or early
    // return leaves it uncommitted.
    db::Transaction transaction(connection);
    // The bags read again under the write lock must be the ones listed (in
    // any order): the same rooms, and for new bags the same paper counts,
    // still new. A listing read when nothing has been written since is what
    // a reading now would give.
    bool same = listedAt && *listedAt == db::changeStamp(connection);
    if (!same) {
        const Listing now = ListBags(connection, groupCode, subjectCode);
        QHash<qint64, qint64> listed;
        for (const Bag& bag : bags)
            listed.insert(bag.room, bag.papers);
        // Stored bags only need the same rooms; new bags must also keep each room's paper count,
        // because those counts get inserted.
        same = now.isNew == isNew && now.bags.size() == bags.size() && listed.size() == bags.size();
        for (qsizetype i = 0; same && i < now.bags.size(); ++i) {
            const auto at = listed.constFind(now.bags.at(i).room);
            same = at != listed.cend() && (!isNew || *at == now.bags.at(i).papers);
        }
    }
    if (!same)
        throw db::DbException(
            db::ErrorCode::NotAllowed,
            u"The bags of the subject changed while their codes were being made; nothing was "
            u"stored. List the bags again."_s,
            u"Tessarin.PaperBags"_s,
            u"Trong lúc mã hoá túi bài thi, một bản khác của chương trình đã thay đổi các túi bài thi "
            u"của môn thi. Chưa có gì được ghi. Bạn hãy lấy lại danh sách túi bài thi rồi thực hiện "
            u"lại."_s,
            db::Cause::Changed);
    QStringList codes;
    for (const Bag& bag : bags)
        codes.append(TrimBlanks(bag.code));
    // Codes are compared trimmed, as they will be stored, against other groups' bags of the
    // subject.
    const QStringList collisions = CodeCollisions(connection, groupCode, subjectCode, codes);
    if (!collisions.isEmpty())
        return collisions;
    if (isNew) {
        db::Statement add(connection,
                          u"INSERT INTO exmTuibaithi (MaNhom, MaMon, PhongThi, Tuibaithi, SLbaithi) "
                          u"VALUES (?, ?, ?, ?, ?)"_s);
        // codes is parallel to bags, index by index.
        for (qsizetype i = 0; i < bags.size(); ++i) {
            add.bindAll({groupCode, subjectCode, bags.at(i).room, codes.at(i), bags.at(i).papers});
            add.execute();
            add.reset();
        }
    } else {
        db::Statement update(connection,
                             u"UPDATE exmTuibaithi SET Tuibaithi = ? "
                             u"WHERE MaNhom = ? AND MaMon = ? AND PhongThi = ?"_s);
        for (qsizetype i = 0; i < bags.size(); ++i) {
            update.bindAll({codes.at(i), groupCode, subjectCode, bags.at(i).room});
            update.execute();
            update.reset();
        }
    }
    transaction.commit();
    return {};
}

bool CodingAllowed(bool yearDataOpen, int examDataStatus, const ExamInfo& exam, int userLevel)
{
    // Every one of these conditions must hold before the key state is looked at; KeyPhach 0 alone
    // refuses.
    if (!yearDataOpen || examDataStatus != 1 || exam.ExamStatus != 3 || userLevel != 0 || exam.KeyPhach == 0)
        return false;
    // While the key is open the bags and codes are frozen.
    return !(exam.KeyPhach == 1 && exam.KeyPhachType > 0 && exam.KeyPhachStatus != 0);
}

bool CodingAllowedNow()
{
    // Reads the program's global state at the moment of the call.
    return CodingAllowed(YearConnection.isOpen(), ExamDataStatus, CurrentExam, CurrentUserLevel);
}

} // namespace paperbags
