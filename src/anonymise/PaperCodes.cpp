#include "anonymise/PaperCodes.h"

#include "anonymise/CodeCollisions.h"
#include "anonymise/SatCandidates.h"
#include "common/LegacyRuntime.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/ValueOrder.h"

#include <QHash>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace papercodes {

namespace {

constexpr int CodeLength = 10;

// The last `width` characters of nine zeros followed by the number (all of
// them when width is negative or larger), made in one piece.
QString padded(int n, int width)
{
    char digits[9 + 16];
    std::memset(digits, '0', 9);
    const char* end = std::to_chars(digits + 9, digits + sizeof digits, n).ptr;
    const qsizetype size = end - digits;
    const qsizetype kept = width < 0 || width >= size ? size : width;
    return QString::fromLatin1(end - kept, kept);
}

int digits(int n)
{
    char text[16];
    return int(std::to_chars(text, text + sizeof text, n).ptr - text);
}

QString text(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

// Every candidate of the group who sat the subject: pupil code, candidate
// number, stored code and whether his room has a bag (1); the caller adds
// its own condition and order. The group's candidates are read first (CROSS
// JOIN keeps that order), so only their records are looked up; the group's
// bagged rooms are read once. One bag's few papers are read so, and the
// whole subject's when its candidates cannot be read beside the records.
const QString SatQuery = u"SELECT k.MaHocSinh, k.SBD, p.Phach, k.PhongThi IN (SELECT t.PhongThi FROM exmTuibaithi t "
                         u"WHERE t.MaNhom = ?2 AND t.MaMon = ?1) FROM exmDangKyThi k "
                         u"CROSS JOIN exmChitietThi c ON c.MaMon = ?1 AND c.MaHocSinh = k.MaHocSinh AND c.DaThi <> 0 "
                         u"LEFT JOIN exmPhach p ON p.MaHocSinh = k.MaHocSinh AND p.MaMon = c.MaMon "
                         u"WHERE k.MaNhom = ?2 "_s;

// The group's candidates in the order of their pupil codes, for reading
// beside the subject's records (satcandidates::WalkSat): the pupil code's
// bytes, candidate number, stored code, whether his room has a bag (1),
// room and seat.
const QString CandidatesQuery
    = u"SELECT CAST(k.MaHocSinh AS BLOB), k.SBD, p.Phach, k.PhongThi IN (SELECT t.PhongThi FROM exmTuibaithi t "
      u"WHERE t.MaNhom = ?2 AND t.MaMon = ?1), k.PhongThi, k.SttPhongThi FROM exmDangKyThi k "
      u"LEFT JOIN exmPhach p ON p.MaHocSinh = k.MaHocSinh AND p.MaMon = ?1 "
      u"WHERE k.MaNhom = ?2 ORDER BY k.MaHocSinh"_s;

// A candidate of the group who sat the subject, as CandidatesQuery gives
// him, each column as the type it is stored as.
struct Sitter
{
    QString pupil;
    QString number;        // the candidate number (a text), when hasNumber
    QVariant code;         // the stored code, Null when none
    qint64 room = 0;       // when hasRoom
    qint64 seat = 0;       // when hasSeat
    qsizetype byPupil = 0; // the place in the order of the pupil codes
    bool hasNumber = false;
    bool hasRoom = false;
    bool hasSeat = false;
    bool bagged = false;
};

// The group's candidates who sat the subject, in the order of their pupil
// codes; nullopt when they cannot be read beside the records, or a room or
// seat is stored as something other than an integer or a candidate number
// as something other than a text (such a group is sorted by SQLite).
std::optional<std::vector<Sitter>> readSitters(const db::Connection& connection, const QString& groupCode,
                                               const QString& subjectCode)
{
    using Storage = db::Statement::Storage;
    std::vector<Sitter> sitters;
    bool typed = true;
    db::Statement candidates(connection, CandidatesQuery);
    candidates.bindAll({subjectCode, groupCode});
    const bool walked = satcandidates::WalkSat(connection, groupCode, subjectCode, candidates,
                                               [&sitters, &typed](const db::Statement& row, QByteArrayView pupil) {
                                                   Sitter& s = sitters.emplace_back();
                                                   s.pupil = QString::fromUtf8(pupil);
                                                   s.byPupil = qsizetype(sitters.size()) - 1;
                                                   const Storage number = row.storage(1);
                                                   s.hasNumber = number == Storage::Text;
                                                   if (s.hasNumber)
                                                       s.number = row.text(1);
                                                   const Storage code = row.storage(2);
                                                   if (code == Storage::Text)
                                                       s.code = QVariant(row.text(2));
                                                   else if (code != Storage::Null)
                                                       s.code = row.value(2);
                                                   s.bagged = row.integer(3) == 1;
                                                   const Storage room = row.storage(4);
                                                   s.hasRoom = room == Storage::Integer;
                                                   if (s.hasRoom)
                                                       s.room = row.integer(4);
                                                   const Storage seat = row.storage(5);
                                                   s.hasSeat = seat == Storage::Integer;
                                                   if (s.hasSeat)
                                                       s.seat = row.integer(5);
                                                   if ((number != Storage::Null && !s.hasNumber)
                                                       || (room != Storage::Null && !s.hasRoom)
                                                       || (seat != Storage::Null && !s.hasSeat))
                                                       typed = false;
                                               });
    if (!walked || !typed)
        return std::nullopt;
    return sitters;
}

// By room and seat, then candidate number and pupil code: the order of
// "ORDER BY +k.PhongThi, k.SttPhongThi, k.SBD, k.MaHocSinh" (Null first; the
// candidate number NOCASE; the sitters came in the order of the pupil codes,
// each after the one before).
bool bySeat(const Sitter& a, const Sitter& b)
{
    if (a.hasRoom != b.hasRoom)
        return !a.hasRoom;
    if (a.room != b.room)
        return a.room < b.room;
    if (a.hasSeat != b.hasSeat)
        return !a.hasSeat;
    if (a.seat != b.seat)
        return a.seat < b.seat;
    if (a.hasNumber != b.hasNumber)
        return !a.hasNumber;
    if (a.hasNumber)
        if (const int r = db::CompareTexts(a.number, b.number, db::Collation::NoCase))
            return r < 0;
    return a.byPupil < b.byPupil;
}

bool bagged(const db::Statement& read)
{
    return read.value(3).toInt() == 1;
}

Paper paperOf(const db::Statement& read)
{
    return {.pupilCode = text(read.value(0)), .number = read.value(1), .code = read.value(2)};
}

} // namespace

QString Sequence(int i, int n)
{
    return padded(i, digits(n));
}

QStringList AutomaticCodes(int n)
{
    QStringList codes;
    codes.reserve(n);
    const int width = digits(n);
    for (int i = 1; i <= n; ++i)
        codes.append(padded(i, width));
    return codes;
}

QStringList CustomCodes(const QString& subjectCode, int bagIndex, int bagCount, int n, Layout layout)
{
    const QString subject = TrimBlanks(subjectCode);
    const QString bag = padded(bagIndex, digits(std::max(bagCount - 1, 0)));
    QStringList codes;
    codes.reserve(n);
    for (int i = 1; i <= n; ++i) {
        const QString seq = Sequence(i, n);
        codes.append(layout == Layout::SubjectFirst ? QString(subject + bag + seq).right(CodeLength)
                                                    : QString(bag + seq + subject).left(CodeLength));
    }
    return codes;
}

QList<Bag> LoadBags(const db::Connection& connection, const QString& groupCode, const QString& subjectCode)
{
    QList<Bag> bags;
    db::Statement read(connection,
                       u"SELECT PhongThi, Tuibaithi FROM exmTuibaithi WHERE MaNhom = ? AND MaMon = ? "
                       u"ORDER BY PhongThi"_s);
    read.bindAll({groupCode, subjectCode});
    while (read.step())
        bags.append({.room = read.value(0).toLongLong(), .code = text(read.value(1))});
    return bags;
}

SubjectPapers ListSubjectPapers(const db::Connection& connection, const QString& groupCode, const QString& subjectCode)
{
    SubjectPapers listing;
    listing.readAt = db::changeStamp(connection); // before the reading: a change after it shows
    // The group's candidates read beside the subject's records, both in key
    // order, then sorted by room and seat.
    if (std::optional<std::vector<Sitter>> sitters = readSitters(connection, groupCode, subjectCode)) {
        if (!std::is_sorted(sitters->cbegin(), sitters->cend(), bySeat))
            std::sort(sitters->begin(), sitters->end(), bySeat);
        listing.papers.reserve(qsizetype(sitters->size()));
        for (Sitter& s : *sitters) {
            if (s.bagged)
                listing.papers.append({.pupilCode = std::move(s.pupil),
                                       .number = s.hasNumber ? QVariant(std::move(s.number)) : QVariant(),
                                       .code = std::move(s.code)});
            else if (!s.code.isNull())
                listing.unbaggedCodes.append(s.code.toString());
        }
        return listing;
    }
    // Otherwise in key order (the unary plus keeps the room index from being
    // chosen for the order), each candidate's record looked up, and sorted
    // by room and seat afterwards.
    db::Statement read(connection, SatQuery + u"ORDER BY +k.PhongThi, k.SttPhongThi, k.SBD, k.MaHocSinh"_s);
    read.bindAll({subjectCode, groupCode});
    while (read.step()) {
        if (bagged(read))
            listing.papers.append(paperOf(read));
        else if (!read.value(2).isNull())
            listing.unbaggedCodes.append(read.value(2).toString());
    }
    return listing;
}

QList<Paper> ListBagPapers(const db::Connection& connection, const QString& groupCode, const QString& subjectCode,
                           qint64 room)
{
    db::Statement read(connection, SatQuery + u"AND k.PhongThi = ?3 ORDER BY k.SttPhongThi, k.SBD, k.MaHocSinh"_s);
    read.bindAll({subjectCode, groupCode, room});
    QList<Paper> papers;
    while (read.step())
        if (bagged(read))
            papers.append(paperOf(read));
    return papers;
}

QStringList SaveCodes(const db::Connection& connection, const QString& groupCode, const QString& subjectCode,
                      const QStringList& pupilCodes, const QStringList& codes, const SubjectPapers* listed)
{
    db::Transaction transaction(connection);
    // Every candidate of the group who sat the subject, whether his room has
    // a bag, and his stored code: as listed when nothing has been written
    // since, else read again under the write lock. Either way the candidates
    // are taken in the order of the pupil codes (the key of the codes
    // written), so that each page is visited once.
    struct Held
    {
        QString pupil;
        QVariant code;
        bool bagged = false;
        qsizetype given = -1; // the last index of the pupil among pupilCodes
    };
    QList<Held> held;
    QHash<QString, qsizetype> heldAt;
    // Given as listed (as the window gives them), each paper takes the code
    // given at its place, and no pupil needs looking up.
    bool asListed = false;
    if (listed && listed->readAt && *listed->readAt == db::changeStamp(connection)) {
        held.reserve(listed->papers.size() + listed->unbaggedCodes.size());
        for (const Paper& p : listed->papers)
            held.append({.pupil = p.pupilCode, .code = p.code, .bagged = true});
        asListed = pupilCodes.size() == held.size();
        for (qsizetype i = 0; asListed && i < held.size(); ++i)
            asListed = pupilCodes.at(i) == held.at(i).pupil;
        if (asListed)
            for (qsizetype i = 0; i < held.size(); ++i)
                held[i].given = i;
        // Near the key's order is all the writing needs: the plain order of
        // the texts serves.
        const auto byPupil = [](const Held& a, const Held& b) { return a.pupil < b.pupil; };
        if (!std::is_sorted(held.cbegin(), held.cend(), byPupil))
            std::sort(held.begin(), held.end(), byPupil);
        // A pupil listed twice is looked up, as any other pupils given.
        for (qsizetype i = 1; asListed && i < held.size(); ++i)
            asListed = held.at(i).pupil != held.at(i - 1).pupil;
        if (!asListed) {
            heldAt.reserve(held.size());
            for (qsizetype i = 0; i < held.size(); ++i) {
                held[i].given = -1;
                heldAt.insert(held.at(i).pupil, i);
            }
        }
        for (const QString& code : listed->unbaggedCodes)
            held.append({.pupil = QString(), .code = code});
    } else if (std::optional<std::vector<Sitter>> sitters = readSitters(connection, groupCode, subjectCode)) {
        held.reserve(qsizetype(sitters->size()));
        for (Sitter& s : *sitters) {
            heldAt.insert(s.pupil, held.size());
            held.append({.pupil = std::move(s.pupil), .code = std::move(s.code), .bagged = s.bagged});
        }
    } else {
        db::Statement read(connection, SatQuery);
        read.bindAll({subjectCode, groupCode});
        while (read.step()) {
            heldAt.insert(text(read.value(0)), held.size());
            held.append({.pupil = text(read.value(0)), .code = read.value(2), .bagged = bagged(read)});
        }
    }
    // Every paper given must still be one (its candidate in the group, sat
    // the subject, in a bagged room); the first missing one in the order of
    // the pupil codes is named. A pupil given twice keeps the later code.
    std::optional<qsizetype> missing;
    for (qsizetype i = 0; !asListed && i < pupilCodes.size(); ++i) {
        const qsizetype at = heldAt.value(pupilCodes.at(i), -1);
        if (at >= 0 && held.at(at).bagged) {
            held[at].given = i;
        } else if (!missing || pupilCodes.at(i).compare(pupilCodes.at(*missing), Qt::CaseInsensitive) < 0) {
            missing = i;
        }
    }
    if (missing)
        throw db::DbException(db::ErrorCode::NotAllowed,
                              u"The paper of %1 is no longer in a bag of the subject; no code was stored. "
                              u"List the papers again."_s.arg(pupilCodes.at(*missing)),
                              u"Tessarin.PaperCodes"_s,
                              u"Bài thi của học sinh %1 không còn nằm trong túi bài thi nào của môn thi (một bản khác "
                              u"của chương trình đã thay đổi dữ liệu). Chưa có số phách nào được ghi. Bạn hãy lấy lại "
                              u"danh sách bài thi rồi thực hiện lại."_s.arg(pupilCodes.at(*missing)),
                              db::Cause::Changed);
    // The codes the group's papers of the subject would hold more than once
    // with the new codes in place; those among the new ones refuse the save.
    // A code left with a candidate who has since been marked absent belongs
    // to no paper and is not counted.
    QHash<QString, int> uses;
    uses.reserve(held.size());
    for (const Held& h : std::as_const(held)) {
        const QString code = h.given >= 0 ? codes.at(h.given) : h.code.isNull() ? QString() : h.code.toString();
        if (const QString key = codecollisions::Key(code); !key.isEmpty())
            ++uses[key];
    }
    QStringList shared;
    for (auto it = uses.cbegin(); it != uses.cend(); ++it)
        if (it.value() > 1)
            shared.append(it.key());
    if (!shared.isEmpty()) {
        const QStringList collisions = codecollisions::Collisions(codes, shared);
        if (!collisions.isEmpty())
            return collisions; // nothing written; the transaction rolls back
    }
    db::Statement write(connection,
                        u"INSERT INTO exmPhach (MaHocSinh, MaMon, Phach) VALUES (?, ?, ?) "
                        u"ON CONFLICT (MaHocSinh, MaMon) DO UPDATE SET Phach = excluded.Phach"_s);
    write.bindText(2, subjectCode); // kept by every row
    for (const Held& h : std::as_const(held)) {
        if (h.given < 0)
            continue;
        write.bindText(1, h.pupil);
        write.bindText(3, TrimBlanks(QStringView(codes.at(h.given))));
        write.execute();
    }
    transaction.commit();
    return {};
}

} // namespace papercodes
