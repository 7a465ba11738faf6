#include "platform/text/VietTextHelper.h"

#include "platform/text/VietLetterTable.h"

#include <QHash>
#include <QList>

#include <array>

namespace VietTextHelper {
namespace {

// ---------------------------------------------------------------------------
// Letter tables of the three legacy sets, built once from the generated list.

struct ByteSeq {
    std::array<char16_t, 2> b{};
    int n = 0;
};

struct LegacySet {
    std::array<char16_t, 256> single{}; // byte -> letter it stands for alone (0: none)
    std::array<bool, 256> used{};       // byte belongs to a letter (cannot stand for its Latin-1 self)
    QHash<quint16, char16_t> pairs;     // VNI: base byte << 8 | mark byte -> letter
    QHash<char16_t, ByteSeq> encode;    // letter -> its bytes
};

struct Tables {
    LegacySet tcvn3, vni, viscii;
};

Tables buildTables()
{
    Tables t;
    for (const auto& l : detail::kLetters) {
        const bool lower = QChar(l.unicode).isLower();

        // TCVN3 writes capitals with tones under their lower-case code; reading
        // such a byte back gives the lower-case letter.
        t.tcvn3.encode.insert(l.unicode, ByteSeq{{l.tcvn3, 0}, 1});
        t.tcvn3.used[l.tcvn3] = true;
        if (t.tcvn3.single[l.tcvn3] == 0 || lower)
            t.tcvn3.single[l.tcvn3] = l.unicode;

        if (l.vni[1] == 0) {
            t.vni.encode.insert(l.unicode, ByteSeq{{l.vni[0], 0}, 1});
            t.vni.single[l.vni[0]] = l.unicode;
            t.vni.used[l.vni[0]] = true;
        } else {
            t.vni.encode.insert(l.unicode, ByteSeq{{l.vni[0], l.vni[1]}, 2});
            t.vni.pairs.insert(quint16(l.vni[0] << 8 | l.vni[1]), l.unicode);
            t.vni.used[l.vni[1]] = true; // a mark byte; the base byte is a letter of its own
        }

        t.viscii.encode.insert(l.unicode, ByteSeq{{l.viscii, 0}, 1});
        t.viscii.single[l.viscii] = l.unicode;
        t.viscii.used[l.viscii] = true;
    }
    return t;
}

const LegacySet* legacySet(int charset)
{
    static const Tables tables = buildTables();
    switch (charset) {
    case TCVN3: return &tables.tcvn3;
    case VNI: return &tables.vni;
    case VISCII: return &tables.viscii;
    default: return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Tokens: one character of the text in its set. A mapped token stands for the
// Unicode character ch; an unmapped one is a byte the set gives no meaning
// (a VNI mark byte without its base letter, a free high byte) and is kept as
// it is.

struct Token {
    char32_t ch;
    bool mapped;
    qsizetype pos;
    qsizetype len;
};

QList<Token> tokenize(const QString& text, int charset)
{
    QList<Token> tokens;
    tokens.reserve(text.size());
    const qsizetype n = text.size();

    if (charset == Unicode) {
        for (qsizetype i = 0; i < n;) {
            const QChar c = text.at(i);
            if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
                tokens.append({QChar::surrogateToUcs4(c, text.at(i + 1)), true, i, 2});
                i += 2;
            } else {
                tokens.append({c.unicode(), true, i, 1});
                ++i;
            }
        }
        return tokens;
    }

    const LegacySet* set = legacySet(charset);
    for (qsizetype i = 0; i < n;) {
        const char16_t u = text.at(i).unicode();
        if (u > 0xFF) { // not a byte: nothing to read, keep it
            tokens.append({u, false, i, 1});
            ++i;
            continue;
        }
        if (!set->pairs.isEmpty() && i + 1 < n && text.at(i + 1).unicode() <= 0xFF) {
            const auto it = set->pairs.constFind(quint16(u << 8 | text.at(i + 1).unicode()));
            if (it != set->pairs.cend()) {
                tokens.append({*it, true, i, 2});
                i += 2;
                continue;
            }
        }
        if (set->single[u] != 0)
            tokens.append({set->single[u], true, i, 1});
        else if (u < 0x80)
            tokens.append({u, true, i, 1}); // ASCII is the same in every set
        else
            tokens.append({u, false, i, 1});
        ++i;
    }
    return tokens;
}

void appendCodePoint(QString& out, char32_t cp)
{
    if (QChar::requiresSurrogates(cp)) {
        out.append(QChar(QChar::highSurrogate(cp)));
        out.append(QChar(QChar::lowSurrogate(cp)));
    } else {
        out.append(QChar(char16_t(cp)));
    }
}

// Appends the bytes of one Unicode character in a legacy set; false when the
// set cannot hold it.
bool encodeChar(char32_t cp, const LegacySet& set, QString& out)
{
    if (cp <= 0xFFFF) {
        const auto it = set.encode.constFind(char16_t(cp));
        if (it != set.encode.cend()) {
            for (int k = 0; k < it->n; ++k)
                out.append(QChar(it->b[size_t(k)]));
            return true;
        }
    }
    // Other characters of Latin-1 keep their byte unless the set has given
    // that byte to a letter.
    if (cp <= 0xFF && !set.used[cp]) {
        out.append(QChar(char16_t(cp)));
        return true;
    }
    return false;
}

bool canEncode(char32_t cp, int charset)
{
    if (charset == Unicode)
        return true;
    QString scratch;
    return encodeChar(cp, *legacySet(charset), scratch);
}

bool isCombiningMark(char32_t cp)
{
    const auto cat = QChar::category(cp);
    return cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing;
}

// A character the set cannot hold: a stray combining mark is dropped, a
// letter with marks the set does not know becomes its base letter, anything
// else becomes '?'.
void encodeFallback(char32_t cp, const LegacySet& set, QString& out)
{
    if (isCombiningMark(cp))
        return;
    QString one;
    appendCodePoint(one, cp);
    const QString decomposed = one.normalized(QString::NormalizationForm_D);
    if (!decomposed.isEmpty()) {
        const char32_t base = decomposed.at(0).isHighSurrogate() && decomposed.size() > 1
                                  ? QChar::surrogateToUcs4(decomposed.at(0), decomposed.at(1))
                                  : decomposed.at(0).unicode();
        if (base != cp && encodeChar(base, set, out))
            return;
    }
    out.append(u'?');
}

QString encodeLegacy(const QString& unicode, const LegacySet& set)
{
    const QString composed = unicode.normalized(QString::NormalizationForm_C);
    QString out;
    out.reserve(composed.size() + composed.size() / 2);
    for (const Token& t : tokenize(composed, Unicode)) {
        if (!encodeChar(t.ch, set, out))
            encodeFallback(t.ch, set, out);
    }
    return out;
}

// Case change of one character, keeping the character itself when the target
// set cannot hold the changed one (so that a byte the set does not read as a
// letter is never turned into a different byte).
char32_t changeCaseFor(char32_t cp, bool upper, int charset)
{
    const char32_t changed = upper ? QChar::toUpper(cp) : QChar::toLower(cp);
    if (changed == cp || charset == Unicode)
        return changed;
    if (canEncode(changed, charset) || !canEncode(cp, charset))
        return changed;
    return cp;
}

// Case change of text held in a legacy set, byte sequence by byte sequence.
QString changeCaseLegacy(const QString& text, int charset, bool upper)
{
    const LegacySet& set = *legacySet(charset);
    QString out;
    out.reserve(text.size());
    for (const Token& t : tokenize(text, charset)) {
        if (t.mapped) {
            const char32_t changed = upper ? QChar::toUpper(t.ch) : QChar::toLower(t.ch);
            if (changed != t.ch && encodeChar(changed, set, out))
                continue;
        }
        out.append(QStringView(text).mid(t.pos, t.len));
    }
    return out;
}

bool isAsciiBlank(QChar c)
{
    return c == u' ' || (c.unicode() >= 0x09 && c.unicode() <= 0x0D);
}

// Blanks of text in the given set: ASCII white space in the legacy sets (whose
// high bytes are letters: VISCII's 0xA0 is a capital O with tilde), every
// Unicode white space in Unicode.
bool isBlank(QChar c, int charset)
{
    return isAsciiBlank(c) || (charset == Unicode && c.isSpace());
}

QString foldBlanks(const QString& text, int charset)
{
    QString out;
    out.reserve(text.size());
    bool pending = false;
    for (const QChar c : text) {
        if (isBlank(c, charset)) {
            pending = !out.isEmpty();
            continue;
        }
        if (pending)
            out.append(u' ');
        pending = false;
        out.append(c);
    }
    return out;
}

QStringList words(const QString& fullName)
{
    QStringList result;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= fullName.size(); ++i) {
        const bool blank = i == fullName.size() || isAsciiBlank(fullName.at(i));
        if (blank && start >= 0) {
            result.append(fullName.mid(start, i - start));
            start = -1;
        } else if (!blank && start < 0) {
            start = i;
        }
    }
    return result;
}

} // namespace

bool isValidCharset(int code)
{
    return code >= TCVN3 && code <= VISCII;
}

QString decode(const QString& stored, int charset)
{
    if (charset == Unicode)
        return stored.normalized(QString::NormalizationForm_C);
    if (!isValidCharset(charset))
        return stored;
    QString out;
    out.reserve(stored.size());
    for (const Token& t : tokenize(stored, charset))
        appendCodePoint(out, t.ch);
    return out;
}

QString encode(const QString& unicode, int charset)
{
    if (charset == Unicode)
        return unicode.normalized(QString::NormalizationForm_C);
    if (!isValidCharset(charset))
        return unicode;
    return encodeLegacy(unicode, *legacySet(charset));
}

QString Convert(const QString& text, int from, int to, bool upperCase)
{
    if (!isValidCharset(from) || !isValidCharset(to))
        return text;
    if (from == to && from != Unicode)
        return upperCase ? changeCaseLegacy(text, from, true) : text;

    QString unicode = decode(text, from);
    if (upperCase) {
        if (to == Unicode) {
            unicode = unicode.toUpper();
        } else {
            QString upper;
            upper.reserve(unicode.size());
            for (const Token& t : tokenize(unicode, Unicode))
                appendCodePoint(upper, changeCaseFor(t.ch, true, to));
            unicode = upper;
        }
    }
    return encode(unicode, to);
}

QString ToUpper(const QString& text, int charset)
{
    if (charset == Unicode)
        return text.normalized(QString::NormalizationForm_C).toUpper();
    if (!isValidCharset(charset))
        return text;
    return changeCaseLegacy(text, charset, true);
}

QString ToLower(const QString& text, int charset)
{
    if (charset == Unicode)
        return text.normalized(QString::NormalizationForm_C).toLower();
    if (!isValidCharset(charset))
        return text;
    return changeCaseLegacy(text, charset, false);
}

QString NormalizeInput(const QString& text, int charset)
{
    if (charset == Unicode)
        return foldBlanks(text.normalized(QString::NormalizationForm_C), charset);
    return foldBlanks(text, charset);
}

QString FormatCaption(const QString& text, int charset)
{
    const QString normal = NormalizeInput(text, charset);
    if (!isValidCharset(charset))
        return normal;

    QString out;
    out.reserve(normal.size());
    bool wordStart = true;
    for (const Token& t : tokenize(normal, charset)) {
        const QStringView original = QStringView(normal).mid(t.pos, t.len);
        if (t.mapped && t.ch == U' ') {
            wordStart = true;
            out.append(original);
            continue;
        }
        // The first letter of a word is its first letter or digit; leading
        // punctuation such as an opening bracket is passed over.
        if (wordStart && t.mapped && QChar::isLetterOrNumber(t.ch)) {
            wordStart = false;
            if (QChar::isLetter(t.ch)) {
                const char32_t upper = QChar::toUpper(t.ch);
                if (upper != t.ch) {
                    if (charset == Unicode) {
                        appendCodePoint(out, upper);
                        continue;
                    }
                    if (encodeChar(upper, *legacySet(charset), out))
                        continue;
                }
            }
        }
        out.append(original);
    }
    return out;
}

QString GivenName(const QString& fullName)
{
    const QStringList w = words(fullName);
    return w.isEmpty() ? QString() : w.last();
}

QString FamilyMiddleName(const QString& fullName)
{
    QStringList w = words(fullName);
    if (w.size() < 2)
        return QString();
    w.removeLast();
    return w.join(u' ');
}

QString EncodePassword(const QString& text)
{
    // Each character is reflected within its range about a point that moves
    // with its position: x -> (k - x) mod size applied twice gives x back.
    // The blank (0x20) and the no-break space (0xA0) stay where they are, so
    // trimming commutes with the transform; the printable ASCII range uses
    // odd reflection points only and has no fixed characters.
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        char16_t r = c;
        if (c >= 0x21 && c <= 0x7E) {
            const int k = 2 * int((11 + 17 * (i % 47)) % 47) + 1; // odd, 1..93
            r = char16_t(0x21 + (k - (c - 0x21) + 94) % 94);
        } else if (c >= 0xA1 && c <= 0xFF) {
            const int k = int((29 + 13 * (i % 95)) % 95);
            r = char16_t(0xA1 + (k - (c - 0xA1) + 95) % 95);
        }
        out[i] = QChar(r);
    }
    return out;
}

} // namespace VietTextHelper
