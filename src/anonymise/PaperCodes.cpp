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
// him, each column as the type it is stored as; his texts are kept as their
// bytes in the buffer of the reading (Sitters::texts).
struct Sitter
{
    qsizetype pupilAt = 0;
    qsizetype pupilSize = 0;
    qsizetype numberAt = 0; // the candidate number (a text), when hasNumber
    qsizetype numberSize = 0;
    QVariant code;         // the stored code, Null when none
    qint64 room = 0;       // when hasRoom
    qint64 seat = 0;       // when hasSeat
    qsizetype byPupil = 0; // the place in the order of the pupil codes
    bool hasNumber = false;
    bool hasRoom = false;
    bool hasSeat = false;
    bool bagged = false;
};

struct Sitters
{
    QByteArray texts;
    std::vector<Sitter> list;

    QByteArrayView pupil(const Sitter& s) const { return QByteArrayView(texts.constData() + s.pupilAt, s.pupilSize); }
    QByteArrayView number(const Sitter& s) const
    {
        return QByteArrayView(texts.constData() + s.numberAt, s.numberSize);
    }
};

// The group's candidates who sat the subject, in the order of their pupil
// codes; nullopt when they cannot be read beside the records, or a room or
// seat is stored as something other than an integer or a candidate number
// as something other than a text (such a group is sorted by SQLite).
std::optional<Sitters> readSitters(const db::Connection& connection, const QString& groupCode,
                                   const QString& subjectCode)
{
    using Storage = db::Statement::Storage;
    Sitters sitters;
    bool typed = true;
    db::Statement candidates(connection, CandidatesQuery);
    candidates.bindAll({subjectCode, groupCode});
    const bool walked = satcandidates::WalkSat(
        connection, groupCode, subjectCode, candidates,
        [&sitters, &typed](const db::Statement& row, QByteArrayView pupil) {
            Sitter& s = sitters.list.emplace_back();
            s.pupilAt = sitters.texts.size();
            s.pupilSize = pupil.size();
            sitters.texts.append(pupil);
            s.byPupil = qsizetype(sitters.list.size()) - 1;
            const Storage number = row.storage(1);
            s.hasNumber = number == Storage::Text;
            if (s.hasNumber) {
                const QByteArrayView bytes = row.bytes(1);
                s.numberAt = sitters.texts.size();
                s.numberSize = bytes.size();
                sitters.texts.append(bytes);
            }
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
            if ((number != Storage::Null && !s.hasNumber) || (room != Storage::Null && !s.hasRoom)
                || (seat != Storage::Null && !s.hasSeat))
                typed = false;
        });
    if (!walked || !typed)
        return std::nullopt;
    return sitters;
}

// The pupil code of a row, column 0, as it is stored: appended to `bytes`.
StoredPupil storePupil(const db::Statement& read, QByteArray& bytes)
{
    using Storage = db::Statement::Storage;
    StoredPupil p{.at = bytes.size(), .size = 0, .storage = read.storage(0)};
    switch (p.storage) {
    case Storage::Integer: bytes.append(QByteArray::number(read.integer(0))); break;
    case Storage::Float: {
        const double d = read.real(0);
        bytes.append(reinterpret_cast<const char*>(&d), sizeof d);
        break;
    }
    case Storage::Null: p.storage = Storage::Text; break;
    default: bytes.append(read.bytes(0));
    }
    p.size = bytes.size() - p.at;
    return p;
}

// Binds a pupil code as it is stored, read from `bytes` (kept by the caller
// while the statement runs with it).
void bindStored(db::Statement& write, int index, const QByteArray& bytes, const StoredPupil& p)
{
    using Storage = db::Statement::Storage;
    const QByteArrayView v(bytes.constData() + p.at, p.size);
    switch (p.storage) {
    case Storage::Blob: write.bindBlob(index, v, db::Statement::Kept::ByCaller); break;
    case Storage::Integer: write.bindInteger(index, v.toLongLong()); break;
    case Storage::Float: {
        double d = 0;
        std::memcpy(&d, v.data(), sizeof d);
        write.bind(index, d);
        break;
    }
    default: write.bindUtf8(index, v, db::Statement::Kept::ByCaller);
    }
}

// A pupil code as stored, as a value.
QVariant storedValue(const QByteArray& bytes, const StoredPupil& p)
{
    using Storage = db::Statement::Storage;
    const QByteArrayView v(bytes.constData() + p.at, p.size);
    switch (p.storage) {
    case Storage::Blob: return v.toByteArray();
    case Storage::Integer: return v.toLongLong();
    case Storage::Float: {
        double d = 0;
        std::memcpy(&d, v.data(), sizeof d);
        return d;
    }
    default: return QString::fromUtf8(v);
    }
}

// Whether pupil code a comes before b in the order of their texts' UTF-16
// units (QString's own order), given as their UTF-8 bytes.
bool beforeAsTexts(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    if (i == n)
        return a.size() < b.size();
    const uchar x = uchar(a[i]);
    const uchar y = uchar(b[i]);
    if (x < 0x80 && y < 0x80)
        return x < y;
    // Beyond ASCII the units' order parts from the bytes' (code points from
    // U+10000 on come before U+E000..U+FFFF), and bytes that are no UTF-8
    // read as a replacement: the texts are compared.
    return QString::fromUtf8(a) < QString::fromUtf8(b);
}

// By room and seat, then candidate number and pupil code: the order of
// "ORDER BY +k.PhongThi, k.SttPhongThi, k.SBD, k.MaHocSinh" (Null first; the
// candidate number NOCASE; the sitters came in the order of the pupil codes,
// each after the one before).
struct BySeat
{
    const Sitters* sitters;
    bool operator()(const Sitter& a, const Sitter& b) const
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
            if (const int r = db::CompareNoCase(sitters->number(a), sitters->number(b)))
                return r < 0;
        return a.byPupil < b.byPupil;
    }
};

// A code given, trimmed, as UTF-8 appended to `out`.
void appendTrimmedUtf8(std::string& out, const QString& code)
{
    const QStringView trimmed = TrimBlanks(QStringView(code));
    for (const QChar c : trimmed) {
        if (c.unicode() >= 0x80) {
            out += trimmed.toUtf8().toStdString();
            return;
        }
    }
    for (const QChar c : trimmed)
        out += char(c.unicode());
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
    // order, then sorted by room and seat; each paper remembers its place in
    // the order of the pupil codes.
    if (std::optional<Sitters> sitters = readSitters(connection, groupCode, subjectCode)) {
        std::vector<Sitter>& list = sitters->list;
        const BySeat bySeat{&*sitters};
        if (!std::is_sorted(list.cbegin(), list.cend(), bySeat))
            std::sort(list.begin(), list.end(), bySeat);
        listing.papers.reserve(qsizetype(list.size()));
        listing.stored.reserve(list.size());
        std::vector<qsizetype> paperOfPupil(list.size(), -1);
        for (Sitter& s : list) {
            if (s.bagged) {
                paperOfPupil[size_t(s.byPupil)] = listing.papers.size();
                listing.papers.append(
                    {.pupilCode = QString::fromUtf8(sitters->pupil(s)),
                     .number = s.hasNumber ? QVariant(QString::fromUtf8(sitters->number(s))) : QVariant(),
                     .code = std::move(s.code)});
                listing.stored.push_back({.at = s.pupilAt, .size = s.pupilSize, .storage = db::Statement::Storage::Text});
            } else if (!s.code.isNull()) {
                listing.unbaggedCodes.append(s.code.toString());
            }
        }
        listing.byPupil.reserve(listing.stored.size());
        for (const qsizetype k : paperOfPupil)
            if (k >= 0)
                listing.byPupil.push_back(k);
        listing.pupilBytes = std::move(sitters->texts);
        return listing;
    }
    // Otherwise in key order (the unary plus keeps the room index from being
    // chosen for the order), each candidate's record looked up, and sorted
    // by room and seat afterwards.
    db::Statement read(connection, SatQuery + u"ORDER BY +k.PhongThi, k.SttPhongThi, k.SBD, k.MaHocSinh"_s);
    read.bindAll({subjectCode, groupCode});
    while (read.step()) {
        if (bagged(read)) {
            listing.stored.push_back(storePupil(read, listing.pupilBytes));
            listing.papers.append(paperOf(read));
        } else if (!read.value(2).isNull()) {
            listing.unbaggedCodes.append(read.value(2).toString());
        }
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

namespace {

// The save of codes given for the papers of a listing read when nothing has
// been written since, in the listing's order (as the window gives them):
// each paper takes the code given at its place, no pupil is looked up, and
// the rows are written with the pupil codes as the listing read them. Empty
// when saved; nullopt, having written nothing, when the papers are not given
// so or a code would be shared, which the general path then sorts out.
std::optional<QStringList> saveAsListed(const db::Connection& connection, const QString& subjectCode,
                                        const QStringList& pupilCodes, const QStringList& codes,
                                        const SubjectPapers& listed)
{
    const qsizetype n = listed.papers.size();
    if (pupilCodes.size() != n || codes.size() < n || qsizetype(listed.stored.size()) != n)
        return std::nullopt;
    for (qsizetype i = 0; i < n; ++i) {
        const QString& given = pupilCodes.at(i);
        const QString& paper = listed.papers.at(i).pupilCode;
        if (!(given.constData() == paper.constData() && given.size() == paper.size()) && given != paper)
            return std::nullopt;
    }
    const auto pupil = [&listed](qsizetype k) {
        const StoredPupil& p = listed.stored[size_t(k)];
        return QByteArrayView(listed.pupilBytes.constData() + p.at, p.size);
    };
    // Written in the order of the pupil codes' texts, as rows have always
    // been added (so they keep their order in the table): the listing's
    // order of the keys where it is that order too.
    std::vector<qsizetype> order;
    bool textsOnly = true;
    for (const StoredPupil& p : listed.stored)
        textsOnly = textsOnly && p.storage == db::Statement::Storage::Text;
    bool inOrder = textsOnly && qsizetype(listed.byPupil.size()) == n;
    for (qsizetype i = 1; inOrder && i < n; ++i)
        inOrder = beforeAsTexts(pupil(listed.byPupil[size_t(i - 1)]), pupil(listed.byPupil[size_t(i)]));
    if (inOrder) {
        order = listed.byPupil;
    } else {
        order.resize(size_t(n));
        for (qsizetype i = 0; i < n; ++i)
            order[size_t(i)] = i;
        std::sort(order.begin(), order.end(), [&listed](qsizetype x, qsizetype y) {
            return listed.papers.at(x).pupilCode < listed.papers.at(y).pupilCode;
        });
        // A pupil listed twice is looked up, as any other pupils given.
        for (qsizetype i = 1; i < n; ++i)
            if (listed.papers.at(order[size_t(i)]).pupilCode == listed.papers.at(order[size_t(i - 1)]).pupilCode)
                return std::nullopt;
    }
    // The codes, trimmed, as UTF-8; no key but the empty one may be held
    // twice among them and the codes of the others who sat.
    std::string texts;
    std::vector<qsizetype> ends(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        appendTrimmedUtf8(texts, codes.at(i));
        ends[size_t(i)] = qsizetype(texts.size());
    }
    const auto code = [&texts, &ends](qsizetype i) {
        const qsizetype at = i == 0 ? 0 : ends[size_t(i - 1)];
        return QByteArrayView(texts.data() + at, ends[size_t(i)] - at);
    };
    std::vector<std::string> keys;
    keys.reserve(size_t(n + listed.unbaggedCodes.size()));
    for (qsizetype i = 0; i < n; ++i)
        if (const QByteArrayView c = code(i); !c.isEmpty())
            keys.push_back(db::NoCaseKeyUtf8(c));
    for (const QString& c : listed.unbaggedCodes) {
        std::string trimmed;
        appendTrimmedUtf8(trimmed, c);
        if (!trimmed.empty())
            keys.push_back(db::NoCaseKeyUtf8(trimmed));
    }
    std::sort(keys.begin(), keys.end());
    if (std::adjacent_find(keys.cbegin(), keys.cend()) != keys.cend())
        return std::nullopt;
    db::Statement write(connection,
                        u"INSERT INTO exmPhach (MaHocSinh, MaMon, Phach) VALUES (?, ?, ?) "
                        u"ON CONFLICT (MaHocSinh, MaMon) DO UPDATE SET Phach = excluded.Phach"_s);
    write.bindText(2, subjectCode); // kept by every row
    for (const qsizetype k : order) {
        bindStored(write, 1, listed.pupilBytes, listed.stored[size_t(k)]);
        write.bindUtf8(3, code(k), db::Statement::Kept::ByCaller); // the texts stay until the function returns
        write.execute();
    }
    return QStringList();
}

} // namespace

QStringList SaveCodes(const db::Connection& connection, const QString& groupCode, const QString& subjectCode,
                      const QStringList& pupilCodes, const QStringList& codes, const SubjectPapers* listed)
{
    db::Transaction transaction(connection);
    const bool listedNow = listed && listed->readAt && *listed->readAt == db::changeStamp(connection);
    if (listedNow) {
        if (std::optional<QStringList> saved = saveAsListed(connection, subjectCode, pupilCodes, codes, *listed)) {
            transaction.commit();
            return *saved;
        }
    }
    // Every candidate of the group who sat the subject, whether his room has
    // a bag, and his stored code: as listed when nothing has been written
    // since, else read again under the write lock. Either way the candidates
    // are taken in the order of the pupil codes (the key of the codes
    // written), so that each page is visited once.
    struct Held
    {
        QString pupil;
        QVariant stored; // the pupil code as stored when not a text
        QVariant code;
        bool bagged = false;
        qsizetype given = -1; // the last index of the pupil among pupilCodes
    };
    QList<Held> held;
    QHash<QString, qsizetype> heldAt;
    // Given as listed (as the window gives them), each paper takes the code
    // given at its place, and no pupil needs looking up.
    bool asListed = false;
    if (listedNow) {
        held.reserve(listed->papers.size() + listed->unbaggedCodes.size());
        const bool stored = listed->stored.size() == size_t(listed->papers.size());
        for (qsizetype i = 0; i < listed->papers.size(); ++i) {
            const Paper& p = listed->papers.at(i);
            held.append({.pupil = p.pupilCode, .stored = {}, .code = p.code, .bagged = true});
            if (stored && listed->stored[size_t(i)].storage != db::Statement::Storage::Text)
                held.last().stored = storedValue(listed->pupilBytes, listed->stored[size_t(i)]);
        }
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
            held.append({.pupil = QString(), .stored = {}, .code = code});
    } else if (std::optional<Sitters> sitters = readSitters(connection, groupCode, subjectCode)) {
        held.reserve(qsizetype(sitters->list.size()));
        for (Sitter& s : sitters->list) {
            QString pupil = QString::fromUtf8(sitters->pupil(s));
            heldAt.insert(pupil, held.size());
            held.append({.pupil = std::move(pupil), .stored = {}, .code = std::move(s.code), .bagged = s.bagged});
        }
    } else {
        // A pupil code stored as other than a text is written back as such:
        // the candidate's row holds it so, and the code's row refers to it.
        db::Statement read(connection, SatQuery);
        read.bindAll({subjectCode, groupCode});
        while (read.step()) {
            const QVariant pupil = read.value(0);
            heldAt.insert(text(pupil), held.size());
            held.append({.pupil = text(pupil),
                         .stored = read.storage(0) == db::Statement::Storage::Text ? QVariant() : pupil,
                         .code = read.value(2),
                         .bagged = bagged(read)});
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
        } else if (!missing || db::CompareTexts(pupilCodes.at(i), pupilCodes.at(*missing), db::Collation::NoCase) < 0) {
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
        if (h.stored.isNull())
            write.bindText(1, h.pupil);
        else
            write.bind(1, h.stored);
        write.bindText(3, TrimBlanks(QStringView(codes.at(h.given))));
        write.execute();
    }
    transaction.commit();
    return {};
}

} // namespace papercodes
