/*
 * Orders values and texts as SQLite does, so that comparisons made in memory agree with the
 * database's. Values are brought to the binding's stored form and ranked by storage class, Null,
 * then numbers, then text, then blobs. Numbers are compared exactly across integers and reals,
 * texts in code-point order with ASCII-only case folding under NOCASE, and blobs byte by byte.
 * NoCaseKey and NoCaseKeyUtf8 build keys that are equal exactly when the NOCASE comparison finds
 * two texts equal.
 */
#include "platform/db/ValueOrder.h"

#include "platform/db/SqliteSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace db {

namespace {

int sign(qint64 d)
{
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

int lower(uchar c)
{
    // Folds only ASCII A to Z, as NOCASE does; every other byte, including those of accented
    // letters, is left as it is.
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

char16_t lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// A UTF-16 unit moved so that units compare in code-point order (the order
// of the UTF-8 bytes): the surrogates (the code points from U+10000 on)
// above the rest of the basic plane.
quint32 codePointRank(char16_t c)
{
    if (c < 0xD800)
        return c;
    // Surrogates D800 to DFFF move up to F800 to FFFF, and units E000 to FFFF move down to D800 to
    // F7FF, so every surrogate ranks above every other unit of the basic plane.
    return c < 0xE000 ? quint32(c) + 0x2000 : quint32(c) - 0x800;
}

// The length of the text in UTF-8 bytes (a lone surrogate as the three bytes
// of the replacement character it becomes).
qsizetype utf8Length(QStringView text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // For example, U+00E9 counts 2 bytes, U+20AC counts 3, and a valid surrogate pair counts
        // 4.
        if (c < 0x80)
            n += 1;
        else if (c < 0x800)
            n += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            n += 4;
            ++i;
        } else
            n += 3;
    }
    return n;
}

// An integer against a real, exactly.
int compareIntReal(qint64 i, double r)
{
    // A real at or beyond the limits of qint64 lies outside every integer; 2^63 itself is not a
    // qint64, hence the >=.
    if (r < -9223372036854775808.0)
        return 1;
    if (r >= 9223372036854775808.0)
        return -1;
    // The whole parts decide when they differ; otherwise y came from a double, so double(i) is
    // exact and the fraction decides. For example, i=3 and r=3.5 give -1, and i=-3 and r=-3.5 give
    // 1.
    const qint64 y = qint64(r);
    if (i != y)
        return i < y ? -1 : 1;
    const double s = double(i);
    return s < r ? -1 : s > r ? 1 : 0;
}

enum class Kind { Null, Integer, Real, Text, Blob };

// Whether the value is in the form the binding stores (normalizeValue).
bool isStoredForm(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray: return true;
    default: return false;
    }
}

// The storage class of a value in the binding's form.
Kind kindOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong: return Kind::Integer;
    // A NaN ranks as Null, since it is stored as NULL.
    case QMetaType::Double: return std::isnan(v.toDouble()) ? Kind::Null : Kind::Real;
    case QMetaType::QString: return Kind::Text;
    case QMetaType::QByteArray: return Kind::Blob;
    default: return Kind::Null;
    }
}

int rank(Kind k)
{
    switch (k) {
    case Kind::Null: return 0;
    case Kind::Integer:
    // Integers and reals share a rank so that they compare by value, not by type.
    case Kind::Real: return 1;
    case Kind::Text: return 2;
    case Kind::Blob: return 3;
    }
    return 0;
}

} // namespace

int CompareUtf8(QByteArrayView a, QByteArrayView b, Collation collation)
{
    const qsizetype n = std::min(a.size(), b.size());
    if (collation == Collation::Binary) {
        // Binary compares bytes over the shared length, then the shorter comes first; for example,
        // "ab" sorts before "abc".
        if (n > 0)
            if (const int r = std::memcmp(a.data(), b.data(), size_t(n)))
                return r < 0 ? -1 : 1;
        return sign(a.size() - b.size());
    }
    // As SQLite's NOCASE: the first n bytes as C strings, letters folded,
    // then the lengths.
    const auto* x = reinterpret_cast<const uchar*>(a.data());
    const auto* y = reinterpret_cast<const uchar*>(b.data());
    for (qsizetype i = 0; i < n; ++i) {
        if (x[i] == y[i]) {
            // A NUL met in both texts at the same place ends the comparison as C strings would,
            // leaving only the lengths. For example, "a\0x" against "a\0yz" gives -1, although x
            // sorts before y.
            if (x[i] == 0)
                break;
            continue;
        }
        const int fx = lower(x[i]);
        const int fy = lower(y[i]);
        if (fx != fy)
            return fx < fy ? -1 : 1;
    }
    return sign(a.size() - b.size());
}

int CompareNoCase(QByteArrayView a, QByteArrayView b)
{
    return CompareUtf8(a, b, Collation::NoCase);
}

int CompareTexts(QStringView a, QStringView b, Collation collation)
{
    const bool noCase = collation == Collation::NoCase;
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        // Compares unit by unit, folding ASCII only; differing units are ordered by code-point
        // rank, so the order matches that of the UTF-8 bytes SQLite compares.
        const char16_t x = noCase ? lower(a[i].unicode()) : a[i].unicode();
        const char16_t y = noCase ? lower(b[i].unicode()) : b[i].unicode();
        if (x != y)
            return codePointRank(x) < codePointRank(y) ? -1 : 1;
        if (noCase && x == 0)
            return sign(utf8Length(a) - utf8Length(b));
    }
    return sign(a.size() - b.size());
}

namespace {

// Two values in the binding's form.
int compareStored(const QVariant& a, const QVariant& b, Collation collation)
{
    const Kind ka = kindOf(a);
    const Kind kb = kindOf(b);
    if (rank(ka) != rank(kb))
        return rank(ka) < rank(kb) ? -1 : 1;
    switch (ka) {
    case Kind::Null: return 0;
    case Kind::Integer:
    case Kind::Real:
        if (ka == Kind::Integer && kb == Kind::Integer) {
            const qint64 x = a.toLongLong();
            const qint64 y = b.toLongLong();
            return x < y ? -1 : x > y ? 1 : 0;
        }
        if (ka == Kind::Integer)
            return compareIntReal(a.toLongLong(), b.toDouble());
        if (kb == Kind::Integer)
            return -compareIntReal(b.toLongLong(), a.toDouble());
        {
            const double x = a.toDouble();
            const double y = b.toDouble();
            return x < y ? -1 : x > y ? 1 : 0;
        }
    case Kind::Text:
        return CompareTexts(*static_cast<const QString*>(a.constData()), *static_cast<const QString*>(b.constData()),
                            collation);
    case Kind::Blob:
        // Blobs compare byte by byte under any collation.
        return CompareUtf8(*static_cast<const QByteArray*>(a.constData()),
                           *static_cast<const QByteArray*>(b.constData()), Collation::Binary);
    }
    return 0;
}

} // namespace

int CompareValues(const QVariant& a, const QVariant& b, Collation collation)
{
    // Values already in stored form are compared as they are; otherwise both are normalized first,
    // so true becomes -1 and sorts before 0.
    if (isStoredForm(a) && isStoredForm(b))
        return compareStored(a, b, collation);
    return compareStored(detail::normalizeValue(a), detail::normalizeValue(b), collation);
}

std::string NoCaseKeyUtf8(QByteArrayView utf8)
{
    const qsizetype nul = utf8.indexOf('\0');
    // Only the bytes up to and including the first NUL are kept and uppercased; the rest is
    // replaced by its length in decimal, for example "ab\0xyz" becomes "AB\0" followed by "3".
    std::string key(utf8.data(), size_t(nul < 0 ? utf8.size() : nul + 1));
    for (char& c : key)
        if (c >= 'a' && c <= 'z')
            c = char(c - ('a' - 'A'));
    if (nul >= 0)
        key += std::to_string(utf8.size() - nul - 1);
    return key;
}

QString NoCaseKey(const QString& text)
{
    const auto small = [](QChar c) { return c >= u'a' && c <= u'z'; };
    const qsizetype nul = text.indexOf(QChar(0));
    // A text with no NUL and no a to z already is its own key.
    if (nul < 0 && std::none_of(text.cbegin(), text.cend(), small))
        return text; // shared with the text, not copied
    QString key = nul < 0 ? text : text.first(nul + 1);
    for (QChar& c : key)
        if (small(c))
            c = QChar(char16_t(c.unicode() - (u'a' - u'A')));
    if (nul >= 0)
        key += QString::number(utf8Length(QStringView(text).sliced(nul + 1)));
    return key;
}

} // namespace db
