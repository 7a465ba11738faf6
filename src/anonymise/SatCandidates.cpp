#include "anonymise/SatCandidates.h"

#include "platform/db/Connection.h"

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace satcandidates {

namespace {

char16_t folded(char16_t c, bool noCase)
{
    return noCase && c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// A UTF-16 unit moved so that units compare in code-point order: the
// surrogates (U+D800..U+DFFF, the code points from U+10000 on) above the
// rest of the basic plane.
quint32 codePointRank(char16_t c)
{
    if (c < 0xD800)
        return c;
    return c < 0xE000 ? quint32(c) + 0x2000 : quint32(c) - 0x800;
}

int compareTexts(QStringView a, QStringView b, bool noCase)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = folded(a[i].unicode(), noCase);
        const char16_t y = folded(b[i].unicode(), noCase);
        if (x != y)
            return codePointRank(x) < codePointRank(y) ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// 0 null, 1 number, 2 text, 3 blob: the order of SQLite's storage classes.
int storageRank(const QVariant& v)
{
    if (v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::QString: return 2;
    case QMetaType::QByteArray: return 3;
    default: return 1;
    }
}

} // namespace

int CompareTexts(QStringView a, QStringView b, bool noCase)
{
    return compareTexts(a, b, noCase);
}

int CompareNoCase(QByteArrayView a, QByteArrayView b)
{
    // As SQLite's NOCASE: A-Z as a-z, a NUL of the first ending the
    // comparison of the bytes, then the shorter first.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const uchar x = uchar(a[i]);
        const uchar y = uchar(b[i]);
        const int fx = x >= 'A' && x <= 'Z' ? x + ('a' - 'A') : x;
        const int fy = y >= 'A' && y <= 'Z' ? y + ('a' - 'A') : y;
        if (x == 0 || fx != fy) {
            if (fx != fy)
                return fx < fy ? -1 : 1;
            break;
        }
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int OrderValues(const QVariant& a, const QVariant& b, bool noCase)
{
    const int ra = storageRank(a);
    const int rb = storageRank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case 1:
        if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong) {
            const qint64 x = a.toLongLong();
            const qint64 y = b.toLongLong();
            return x < y ? -1 : x > y ? 1 : 0;
        } else {
            const double x = a.toDouble();
            const double y = b.toDouble();
            return x < y ? -1 : x > y ? 1 : 0;
        }
    case 2:
        return compareTexts(*static_cast<const QString*>(a.constData()), *static_cast<const QString*>(b.constData()),
                            noCase);
    case 3: {
        const QByteArray& x = *static_cast<const QByteArray*>(a.constData());
        const QByteArray& y = *static_cast<const QByteArray*>(b.constData());
        const int r = std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
        if (r != 0)
            return r < 0 ? -1 : 1;
        return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
    }
    default: return 0;
    }
}

bool WalkSat(const db::Connection& connection, const QString& groupCode, const QString& subjectCode,
             db::Statement& candidates, const std::function<void(const db::Statement& row, QByteArrayView pupil)>& sat)
{
    if (!candidates.step())
        return true;
    // The group's first and last pupil codes in the index's order, read while
    // the candidates' reading is under way, so from the same state of the
    // file. Only a group whose codes are all texts is walked: codes stored as
    // bytes sort after every text, so a text last code says there are none.
    QVariant first;
    QVariant last;
    {
        db::Statement span(connection,
                           u"SELECT (SELECT MaHocSinh FROM exmDangKyThi WHERE MaNhom = ?1 ORDER BY MaHocSinh LIMIT 1), "
                           u"(SELECT MaHocSinh FROM exmDangKyThi WHERE MaNhom = ?1 ORDER BY MaHocSinh DESC LIMIT 1)"_s);
        span.bind(1, groupCode);
        if (!span.step())
            return false;
        first = span.value(0);
        last = span.value(1);
    }
    if (first.typeId() != QMetaType::QString || last.typeId() != QMetaType::QString)
        return false;
    // The subject's records of who sat within that span, in the order of the
    // pupil codes, read from the index alone: the bounds compare by the
    // column's collation, the index's, so the reading starts at the first
    // code and ends at the last, whatever other groups share the subject.
    db::Statement records(connection,
                          u"SELECT CAST(MaHocSinh AS BLOB) FROM exmChitietThi WHERE MaMon = ?1 "
                          u"AND MaHocSinh >= ?2 AND MaHocSinh <= ?3 AND DaThi <> 0 ORDER BY MaHocSinh"_s);
    records.bindAll({subjectCode, first, last});
    // The record at hand and the candidate before are kept in buffers of
    // their own: a column's bytes last only until its statement steps.
    QByteArray record;
    QByteArray previous;
    const auto keep = [](QByteArray& buffer, QByteArrayView bytes) {
        buffer.resize(bytes.size());
        if (!bytes.isEmpty())
            std::memcpy(buffer.data(), bytes.data(), size_t(bytes.size()));
    };
    bool haveRecord = records.step();
    if (haveRecord)
        keep(record, records.bytes(0));
    bool firstCandidate = true;
    do {
        const QByteArrayView pupil = candidates.bytes(0);
        if (!firstCandidate && CompareNoCase(previous, pupil) >= 0)
            return false;
        firstCandidate = false;
        int order = -1;
        while (haveRecord && (order = CompareNoCase(record, pupil)) < 0) {
            haveRecord = records.step();
            if (haveRecord) {
                const QByteArrayView next = records.bytes(0);
                if (CompareNoCase(record, next) >= 0)
                    return false;
                keep(record, next);
            }
        }
        if (haveRecord && order == 0)
            sat(candidates, pupil);
        keep(previous, pupil);
    } while (candidates.step());
    return true;
}

} // namespace satcandidates
