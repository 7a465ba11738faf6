#include "anonymise/PaperCodes.h"

#include "anonymise/CodeCollisions.h"
#include "anonymise/SatCandidates.h"
#include "common/LegacyRuntime.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QHash>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace papercodes {

namespace {

constexpr int CodeLength = 10;

QString padded(int n, int width)
{
    return QString(u"000000000"_s + QString::number(n)).right(width);
}

int digits(int n)
{
    return int(QString::number(n).size());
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

// A candidate of the group who sat the subject, as CandidatesQuery gives him.
struct Sitter
{
    QByteArray pupil;
    QVariant number;
    QVariant code;
    bool bagged = false;
    QVariant room;
    QVariant seat;
};

// The group's candidates who sat the subject, in the order of their pupil
// codes; nullopt when they cannot be read beside the records.
std::optional<QList<Sitter>> readSitters(const db::Connection& connection, const QString& groupCode,
                                         const QString& subjectCode)
{
    QList<Sitter> sitters;
    db::Statement candidates(connection, CandidatesQuery);
    candidates.bindAll({subjectCode, groupCode});
    const bool walked = satcandidates::WalkSat(connection, groupCode, subjectCode, candidates,
                                               [&sitters](const db::Statement& row, const QByteArray& pupil) {
                                                   sitters.append({.pupil = pupil,
                                                                   .number = row.value(1),
                                                                   .code = row.value(2),
                                                                   .bagged = row.value(3).toInt() == 1,
                                                                   .room = row.value(4),
                                                                   .seat = row.value(5)});
                                               });
    if (!walked)
        return std::nullopt;
    return sitters;
}

// By room and seat, then candidate number and pupil code: the order of
// "ORDER BY +k.PhongThi, k.SttPhongThi, k.SBD, k.MaHocSinh".
bool bySeat(const Sitter& a, const Sitter& b)
{
    if (const int r = satcandidates::OrderValues(a.room, b.room, false))
        return r < 0;
    if (const int r = satcandidates::OrderValues(a.seat, b.seat, false))
        return r < 0;
    if (const int r = satcandidates::OrderValues(a.number, b.number, true))
        return r < 0;
    return satcandidates::CompareNoCase(a.pupil, b.pupil) < 0;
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
    for (int i = 1; i <= n; ++i)
        codes.append(Sequence(i, n));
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
    if (std::optional<QList<Sitter>> sitters = readSitters(connection, groupCode, subjectCode)) {
        if (!std::is_sorted(sitters->cbegin(), sitters->cend(), bySeat))
            std::sort(sitters->begin(), sitters->end(), bySeat);
        listing.papers.reserve(sitters->size());
        for (const Sitter& s : std::as_const(*sitters)) {
            if (s.bagged)
                listing.papers.append({.pupilCode = QString::fromUtf8(s.pupil), .number = s.number, .code = s.code});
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
    if (listed && listed->readAt && *listed->readAt == db::changeStamp(connection)) {
        held.reserve(listed->papers.size() + listed->unbaggedCodes.size());
        for (const Paper& p : listed->papers)
            held.append({.pupil = p.pupilCode, .code = p.code, .bagged = true});
        // Near the key's order is all the writing needs: the plain order of
        // the texts serves.
        const auto byPupil = [](const Held& a, const Held& b) { return a.pupil < b.pupil; };
        if (!std::is_sorted(held.cbegin(), held.cend(), byPupil))
            std::sort(held.begin(), held.end(), byPupil);
        heldAt.reserve(held.size());
        for (qsizetype i = 0; i < held.size(); ++i)
            heldAt.insert(held.at(i).pupil, i);
        for (const QString& code : listed->unbaggedCodes)
            held.append({.pupil = QString(), .code = code});
    } else if (const std::optional<QList<Sitter>> sitters = readSitters(connection, groupCode, subjectCode)) {
        held.reserve(sitters->size());
        for (const Sitter& s : *sitters) {
            const QString pupil = QString::fromUtf8(s.pupil);
            heldAt.insert(pupil, held.size());
            held.append({.pupil = pupil, .code = s.code, .bagged = s.bagged});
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
    for (qsizetype i = 0; i < pupilCodes.size(); ++i) {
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
    const QVariant subject(subjectCode);
    for (const Held& h : std::as_const(held)) {
        if (h.given < 0)
            continue;
        write.bind(1, h.pupil);
        write.bind(2, subject);
        write.bind(3, TrimBlanks(codes.at(h.given)));
        write.execute();
        write.reset();
    }
    transaction.commit();
    return {};
}

} // namespace papercodes
