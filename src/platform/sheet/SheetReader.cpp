#include "platform/sheet/SheetReader.h"

#include "platform/files/FileError.h"
#include "platform/sheet/CodePage.h"
#include "platform/sheet/CompoundFile.h"
#include "platform/sheet/NumberFormat.h"
#include "platform/sheet/SheetStore.h"

#include <QFile>
#include <QVarLengthArray>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace sheet {
namespace {

using Kind = SheetReadError::Kind;

// The records read; the others are passed over.
enum : quint16 {
    BOF = 0x0809,
    EOF_ = 0x000A,
    CONTINUE = 0x003C,
    FILEPASS = 0x002F,
    CODEPAGE = 0x0042,
    DATEMODE = 0x0022,
    FORMAT = 0x041E,
    XF = 0x00E0,
    BOUNDSHEET = 0x0085,
    SST = 0x00FC,
    LABELSST = 0x00FD,
    LABEL = 0x0204,
    RSTRING = 0x00D6,
    RK = 0x027E,
    MULRK = 0x00BD,
    NUMBER = 0x0203,
    BOOLERR = 0x0205,
    FORMULA = 0x0006,
    STRING = 0x0207,
    BLANK = 0x0201,
    MULBLANK = 0x00BE,
    // the cell records of older versions, which some writers still put in
    // Excel 5 and 97 streams: those of Excel 2 with three bytes of cell
    // attributes in place of the XF, the formulas of Excel 3 and 4
    BLANK2 = 0x0001,
    INTEGER2 = 0x0002,
    NUMBER2 = 0x0003,
    LABEL2 = 0x0004,
    BOOLERR2 = 0x0005,
    FORMULA3 = 0x0206,
    FORMULA4 = 0x0406,
};
constexpr quint16 kBiff5 = 0x0500;
constexpr quint16 kBiff8 = 0x0600;
constexpr quint16 kGlobals = 0x0005;
constexpr quint16 kWorksheet = 0x0010;
constexpr int kColumns = 256; // A to IV

// Reading stops at the first thing that does not hold together.
struct Damage
{
    QString detail;
};
struct Encrypted
{
};

[[noreturn]] void damaged(QString detail)
{
    throw Damage{std::move(detail)};
}

// The body of a record, or of a record and the CONTINUE records after it, read
// front to back as one run of bytes; every read stays inside the bodies.
class Body
{
public:
    explicit Body(QByteArrayView body)
        : parts_{body}
    {
    }
    explicit Body(const QList<QByteArrayView>& parts)
        : parts_(parts.cbegin(), parts.cend())
    {
    }

    quint8 u8()
    {
        toData();
        return quint8(parts_.at(part_)[at_++]);
    }
    quint16 u16()
    {
        if (whole<quint16>())
            return take<quint16>();
        const quint16 low = u8();
        return quint16(low | u8() << 8);
    }
    quint32 u32()
    {
        if (whole<quint32>())
            return take<quint32>();
        const quint32 low = u16();
        return low | quint32(u16()) << 16;
    }
    double f64()
    {
        const quint64 low = u32();
        const quint64 bits = low | quint64(u32()) << 32;
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    void skip(qint64 count)
    {
        while (count > 0) {
            toData();
            const qint64 step = std::min<qint64>(count, parts_[part_].size() - at_);
            at_ += step;
            count -= step;
        }
    }
    QByteArray bytes(qsizetype count)
    {
        QByteArray out;
        while (count > 0) {
            toData();
            const qsizetype step = std::min(count, parts_[part_].size() - at_);
            out.append(parts_[part_].data() + at_, step);
            at_ += step;
            count -= step;
        }
        return out;
    }
    // The bytes left in the current body, read straight by the caller, who
    // then moves past those it used (at most all of them).
    QByteArrayView rest() const { return parts_[part_].sliced(at_); }
    void advance(qsizetype count) { at_ += count; }
    // The bytes left in the bodies.
    qsizetype remaining() const
    {
        qsizetype left = parts_[part_].size() - at_;
        for (qsizetype i = part_ + 1; i < parts_.size(); ++i)
            left += parts_[i].size();
        return left;
    }
    // `count` characters of an Excel 97 text, 8 bits (Latin-1) or 16 bits (UTF-16)
    // each. Where a record ends inside them, the next one starts with an option
    // byte that tells the width of the characters that go on there.
    QString characters(qsizetype count, bool wide)
    {
        QString text;
        characters(count, wide, text);
        return text;
    }
    // The same appended to `text`.
    void characters(qsizetype count, bool wide, QString& text)
    {
        if (text.isEmpty() && text.capacity() < count)
            text.reserve(count); // the room of a whole text at once, one allocation
        while (count > 0) {
            const QByteArrayView part = parts_[part_];
            if (at_ == part.size()) {
                if (part_ + 1 >= parts_.size() || parts_[part_ + 1].isEmpty())
                    damaged(u"a text runs past the end of its records"_s);
                ++part_;
                wide = parts_[part_][0] & 0x01;
                at_ = 1;
                continue;
            }
            const qsizetype left = part.size() - at_;
            if (wide) {
                if (left < 2)
                    damaged(u"a character is split between two records"_s);
                const qsizetype step = std::min(count, left / 2);
                const qsizetype start = text.size();
                text.resize(start + step);
                char16_t* out = reinterpret_cast<char16_t*>(text.data()) + start;
                for (qsizetype i = 0; i < step; ++i)
                    out[i] = qFromLittleEndian<quint16>(part.data() + at_ + 2 * i);
                at_ += 2 * step;
                count -= step;
            } else {
                const qsizetype step = std::min(count, left);
                text.append(QLatin1StringView(part.data() + at_, step));
                at_ += step;
                count -= step;
            }
        }
    }

private:
    // Whether the current body holds a whole T from here on.
    template<typename T>
    bool whole() const
    {
        return at_ + qsizetype(sizeof(T)) <= parts_.at(part_).size();
    }
    template<typename T>
    T take()
    {
        const T value = qFromLittleEndian<T>(parts_.at(part_).data() + at_);
        at_ += sizeof(T);
        return value;
    }

    // Moves past used-up bodies to the next byte there is.
    void toData()
    {
        while (at_ >= parts_.at(part_).size()) {
            if (part_ + 1 >= parts_.size())
                damaged(u"a record is shorter than its contents"_s);
            ++part_;
            at_ = 0;
        }
    }

    QVarLengthArray<QByteArrayView, 1> parts_; // one body without an allocation
    qsizetype part_ = 0;
    qsizetype at_ = 0;
};

// Which characters begin a piece of text that composes (NFC) on its own:
// starters that compose with nothing before them and whose decomposition
// begins with such a starter. Cut before them, a text composes piece by piece
// exactly as it does whole.
class PieceStarts
{
public:
    static const PieceStarts& instance()
    {
        static const PieceStarts starts;
        return starts;
    }
    bool startsPiece(char32_t c) const { return c > QChar::LastValidCodePoint || !inside_[c]; }
    // Whether a text of such code units only is composed already and holds no
    // U+0000: units of characters that compose with nothing before them and
    // are their own composed form (not U+0000, no surrogate).
    bool settled(QStringView text) const
    {
        return std::all_of(text.begin(), text.end(), [&](QChar c) { return settled_[c.unicode()]; });
    }

private:
    PieceStarts()
        : inside_(QChar::LastValidCodePoint + 1, false),
          settled_(0x10000, false)
    {
        const auto codePoints = [](const QString& text) {
            QList<char32_t> out;
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                    out.append(QChar::surrogateToUcs4(text.at(i), text.at(i + 1)));
                    ++i;
                } else {
                    out.append(text.at(i).unicode());
                }
            }
            return out;
        };
        QList<char32_t> decomposed;
        for (char32_t c = 0; c <= QChar::LastValidCodePoint; ++c) {
            if (QChar::combiningClass(c) != 0)
                inside_[c] = true;
            if (QChar::decompositionTag(c) == QChar::Canonical)
                decomposed.append(c);
        }
        // the second character of a pair that composes, the conjoining vowels and finals of Hangul among them
        for (const char32_t c : std::as_const(decomposed)) {
            const QList<char32_t> parts = codePoints(QChar::decomposition(c));
            if (parts.size() >= 2)
                inside_[parts.at(1)] = true;
        }
        for (char32_t c = 0x1161; c <= 0x1175; ++c)
            inside_[c] = true;
        for (char32_t c = 0x11A8; c <= 0x11C2; ++c)
            inside_[c] = true;
        // a character whose decomposition begins with one of those
        for (const char32_t c : std::as_const(decomposed)) {
            char32_t first = c;
            for (int depth = 0; depth < 4 && QChar::decompositionTag(first) == QChar::Canonical; ++depth) {
                const QList<char32_t> parts = codePoints(QChar::decomposition(first));
                if (parts.isEmpty())
                    break;
                first = parts.first();
                if (first <= QChar::LastValidCodePoint && inside_[first]) {
                    inside_[c] = true;
                    break;
                }
            }
        }
        for (char32_t c = 1; c < 0x10000; ++c) {
            const QChar unit{char16_t(c)};
            if (inside_[c] || unit.isSurrogate())
                continue;
            // a character its composed form replaces, as the compatibility ideographs
            settled_[c] = QChar::decompositionTag(c) != QChar::Canonical
                || QString(unit).normalized(QString::NormalizationForm_C) == QString(unit);
        }
    }
    std::vector<bool> inside_;
    std::vector<bool> settled_;
};

// The marks one letter carries: far fewer than this in any writing (the
// Unicode stream-safe format allows 30). A longer run is still text, but Qt
// puts marks in order by swapping neighbours, in time that grows with the
// square of the run: such a piece is put in order here first.
constexpr int kMostMarks = 32;
// Texts are composed in pieces of about this many code units, each cut before a
// piece start, so that the work stays linear in the text's length.
constexpr qsizetype kPiece = 64;

// `piece` composed (NFC) as Qt composes it, in time that grows with its length
// however long its runs of marks: each character taken apart (NFD) on its
// own, each run of marks put in the order of their combining classes (a
// stable sort, as the normal form orders them), and only then composed, which
// finds nothing more to take apart or reorder. Lone surrogates stay as they are.
QString composedInOrder(QStringView piece)
{
    std::vector<char32_t> points;
    points.reserve(size_t(piece.size()));
    const auto append = [&](char32_t c) {
        if (QChar::decompositionTag(c) != QChar::Canonical) {
            points.push_back(c);
            return;
        }
        const QString apart = QStringView(QChar::fromUcs4(c)).toString().normalized(QString::NormalizationForm_D);
        for (qsizetype k = 0; k < apart.size(); ++k) {
            if (apart.at(k).isHighSurrogate() && k + 1 < apart.size() && apart.at(k + 1).isLowSurrogate()) {
                points.push_back(QChar::surrogateToUcs4(apart.at(k), apart.at(k + 1)));
                ++k;
            } else {
                points.push_back(apart.at(k).unicode());
            }
        }
    };
    for (qsizetype i = 0; i < piece.size(); ++i) {
        if (piece.at(i).isHighSurrogate() && i + 1 < piece.size() && piece.at(i + 1).isLowSurrogate()) {
            append(QChar::surrogateToUcs4(piece.at(i), piece.at(i + 1)));
            ++i;
        } else {
            append(piece.at(i).unicode());
        }
    }
    const auto byClass = [](char32_t a, char32_t b) { return QChar::combiningClass(a) < QChar::combiningClass(b); };
    for (auto run = points.begin(); run != points.end();) {
        if (QChar::combiningClass(*run) == 0) {
            ++run;
            continue;
        }
        const auto end = std::find_if(run, points.end(), [](char32_t c) { return QChar::combiningClass(c) == 0; });
        if (end - run > 1)
            std::stable_sort(run, end, byClass);
        run = end;
    }
    QString ordered;
    ordered.reserve(qsizetype(points.size()) + 1);
    for (const char32_t c : points) {
        if (QChar::requiresSurrogates(c)) {
            ordered += QChar(QChar::highSurrogate(c));
            ordered += QChar(QChar::lowSurrogate(c));
        } else {
            ordered += QChar(char16_t(c)); // a lone surrogate too
        }
    }
    return ordered.normalized(QString::NormalizationForm_C);
}

// A text as it goes into a sheet: without U+0000 and composed (NFC), whatever
// the length of its runs of marks.
Q_NEVER_INLINE QString composedSlowly(QString text);
inline QString composed(QString text)
{
    // below U+0300 no character composes with another or decomposes
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() - 1u < 0x2FFu; }))
        return text;
    return composedSlowly(std::move(text));
}

QString composedSlowly(QString text)
{
    const PieceStarts& starts = PieceStarts::instance();
    if (starts.settled(text))
        return text;
    text.remove(QChar(u'\0'));
    QString out;
    qsizetype piece = 0;
    int marks = 0;
    bool longRun = false; // the piece holds a run of more marks than a letter carries
    const auto compose = [&](qsizetype end) {
        const QStringView part = QStringView(text).mid(piece, end - piece);
        out += longRun ? composedInOrder(part) : part.toString().normalized(QString::NormalizationForm_C);
        piece = end;
        longRun = false;
    };
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text.at(i).unicode();
        qsizetype width = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            width = 2;
        }
        if (starts.startsPiece(c)) {
            marks = 0;
            if (i - piece >= kPiece)
                compose(i);
        } else if (++marks > kMostMarks) {
            longRun = true;
        }
        i += width;
    }
    if (piece == 0 && !longRun)
        return text.normalized(QString::NormalizationForm_C);
    compose(text.size());
    return out;
}

// An Excel 97 text: its length in 16 (`longLength`) or 8 bits, an option byte
// and the characters; in the shared strings (`richExtended`) also the
// formatting runs and the extra data the options announce, which are passed over.
void unicodeText(Body& body, bool longLength, bool richExtended, QString& text);

QString unicodeText(Body& body, bool longLength, bool richExtended = false)
{
    QString text;
    unicodeText(body, longLength, richExtended, text);
    return text;
}

// The same appended to `text`.
void unicodeText(Body& body, bool longLength, bool richExtended, QString& text)
{
    const quint16 count = longLength ? body.u16() : body.u8();
    const quint8 options = body.u8();
    quint16 runs = 0;
    quint32 extra = 0;
    if (richExtended && (options & 0x08))
        runs = body.u16();
    if (richExtended && (options & 0x04))
        extra = body.u32();
    body.characters(count, options & 0x01, text);
    body.skip(qint64(runs) * 4 + extra);
}

// The records of the workbook stream from a position on.
class Records
{
public:
    Records(const QByteArray& stream, qsizetype at)
        : s_(stream),
          at_(at)
    {
    }
    qsizetype position() const { return at_; }
    const QByteArray& stream() const { return s_; }
    // Goes on at `at`, after records read straight from the stream.
    void moveTo(qsizetype at) { at_ = at; }

    struct Record
    {
        quint16 id = 0;
        QByteArrayView body;
    };
    // Every part being read ends with an EOF record: the stream may not end before.
    Record next()
    {
        if (at_ < 0 || at_ + 4 > s_.size())
            damaged(u"the workbook stream ends before its end record"_s);
        const quint16 id = at(at_);
        const quint16 length = at(at_ + 2);
        if (at_ + 4 + length > s_.size())
            damaged(u"a record runs past the workbook stream"_s);
        const Record r{id, QByteArrayView(s_.constData() + at_ + 4, length)};
        at_ += 4 + length;
        return r;
    }
    // The bodies of the CONTINUE records that follow.
    void continues(QList<QByteArrayView>* parts)
    {
        while (at_ + 4 <= s_.size() && at(at_) == CONTINUE)
            parts->append(next().body);
    }

private:
    quint16 at(qsizetype position) const
    {
        return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(s_.constData()) + position);
    }
    const QByteArray& s_;
    qsizetype at_;
};

// An Excel 5 text of the workbook globals, kept until the code page is known:
// its length and the rest of its record, which holds at least that many bytes.
struct ByteText
{
    qsizetype length = 0;
    QByteArray bytes;
};

ByteText byteText(Body& body, qsizetype length)
{
    ByteText t{length, body.bytes(body.remaining())};
    if (t.bytes.size() < length)
        damaged(u"a record is shorter than its contents"_s);
    return t;
}

bool isPlainAscii(const QByteArray& bytes)
{
    // as unsigned bytes: a plain char may be either
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) - 1u < 0x7Fu; });
}

// An Excel 5 text of `length` in the code page, `room` the bytes it may take
// (those left in its records, less any formatting runs after it). In code page
// 1200 (other programs' exports) each text is in the form its record holds:
// two bytes a character (UTF-16LE) where there is room for `length` such
// characters; else `length` bytes, one a character where they are plain ASCII
// or odd in number, else UTF-16LE (the length counting bytes).
QString excel5Text(Body& body, qsizetype length, qsizetype room, const CodePage& codePage)
{
    if (!codePage.isUtf16())
        return codePage.decode(body.bytes(length));
    if (room >= 2 * length)
        return codePage.decode(body.bytes(2 * length));
    const QByteArray bytes = body.bytes(length);
    if (bytes.size() % 2 != 0 || isPlainAscii(bytes))
        return QString::fromLatin1(bytes);
    return codePage.decode(bytes);
}

QString decoded(const ByteText& t, const CodePage& codePage)
{
    Body body(t.bytes);
    return excel5Text(body, t.length, t.bytes.size(), codePage);
}

// The room for the text of an Excel 5 RSTRING of `length` in code page 1200,
// out of the `rest` of its record: the text is followed by the count of its
// formatting runs (one byte) and the runs (two bytes each), which are never
// text. Two bytes a character where exactly the runs follow them, else the
// length counts bytes.
qsizetype rstringRoom(const QByteArray& rest, qsizetype length)
{
    const qsizetype wide = 2 * length;
    if (wide < rest.size() && rest.size() == wide + 1 + 2 * qsizetype(quint8(rest.at(wide))))
        return wide;
    return length;
}

struct SheetEntry
{
    qsizetype position = 0; // of its BOF record in the stream
    bool hidden = false;
    bool worksheet = false;
    QString name;
    ByteText nameBytes; // Excel 5: in the code page
};

// What the workbook globals tell about every sheet.
struct Globals
{
    bool biff8 = false;
    int codePage = 1252;
    bool from1904 = false;
    // std::map, not QHash: an insertion into a QHash cannot pass on an allocation failure
    std::map<int, QString> formats;
    std::map<int, ByteText> formatBytes; // Excel 5: in the code page
    QList<quint16> xfFormats;            // the format of each XF, by XF index
    std::vector<SheetEntry> sheets;
    std::shared_ptr<detail::SharedStrings> strings = std::make_shared<detail::SharedStrings>(); // composed
    qsizetype end = 0; // where the globals end in the stream

    QList<NumberShape> xfShapes;
};

// A number format only shows a cell's number: a FORMAT record whose text is
// shorter than its count gives the text it holds, and one too short to hold
// its index and count gives none, so that the cells show in General.
void readFormat(Body& body, qsizetype size, Globals* g)
{
    if (size < (g->biff8 ? 5 : 3))
        return;
    const int index = body.u16();
    if (g->biff8) {
        const quint16 count = body.u16();
        const bool wide = body.u8() & 0x01;
        const qsizetype held = wide ? body.remaining() / 2 : body.remaining();
        g->formats.insert_or_assign(index, body.characters(std::min<qsizetype>(count, held), wide));
    } else {
        const quint8 length = body.u8();
        g->formatBytes.insert_or_assign(index, byteText(body, std::min<qsizetype>(length, body.remaining())));
    }
}

// The `count` shared strings of an SST record and its CONTINUE records. The
// strings that lie whole in one record without formatting runs or extra data
// are written straight into the buffer: those of 8 bits without their U+0000
// (they never compose), those of 16 bits that hold only characters below
// U+0300 but U+0000. The others are read one by one and composed.
void readSharedStrings(Body& body, quint32 count, detail::SharedStrings* strings)
{
    detail::TextBuffer& texts = strings->texts();
    QString text; // its room serves every other string
    for (quint32 i = 0; i < count;) {
        const QByteArrayView rest = body.rest();
        const auto* const begin = reinterpret_cast<const uchar*>(rest.data());
        const uchar* const end = begin + rest.size();
        const uchar* p = begin;
        if (rest.size() >= 3) {
            // a string takes at least three bytes and a unit at least one; the
            // units are written at their index in the whole buffer
            qsizetype at = texts.size();
            char16_t* const buffer = texts.openRoom(rest.size()) - at;
            const qsizetype room = std::min<qsizetype>(rest.size() / 3, count - i);
            quint32* const starts = strings->openStarts(room);
            const quint32* const lastEnd = starts + room;
            const uchar* const lastHead = end - 3;
            quint32* ends = starts;
            while (ends != lastEnd && p <= lastHead) {
                const qsizetype length = qFromLittleEndian<quint16>(p);
                const quint8 form = p[2] & 0x0D; // 16 bits, formatting runs, extra data
                const uchar* const chars = p + 3;
                if (form == 0x00) {
                    const uchar* const next = chars + length;
                    if (next > end)
                        break;
                    for (qsizetype k = 0; k < length; ++k) {
                        const uchar byte = chars[k];
                        buffer[at] = byte;
                        at += byte != 0;
                    }
                    p = next;
                } else if (form == 0x01) {
                    const uchar* const next = chars + 2 * length;
                    if (next > end)
                        break;
                    bool plain = true;
                    for (qsizetype k = 0; k < length; ++k) {
                        const char16_t unit = qFromLittleEndian<quint16>(chars + 2 * k);
                        plain &= unit - 1u < 0x2FFu;
                        buffer[at + k] = unit;
                    }
                    if (!plain)
                        break;
                    at += length;
                    p = next;
                } else {
                    break;
                }
                *ends++ = quint32(at);
            }
            i += quint32(ends - starts);
            texts.closeRoom(buffer + at);
            strings->closeStarts(ends);
            body.advance(p - begin);
        }
        if (i == count)
            break;
        text.resize(0);
        unicodeText(body, true, true, text);
        strings->add(composed(text));
        ++i;
    }
}

// A sheet's name in an Excel 97 BOUNDSHEET record: made at once where its
// record holds it whole, as it always does.
QString sheetName(Body& body)
{
    const QByteArrayView rest = body.rest();
    if (rest.size() >= 2) {
        const auto* const b = reinterpret_cast<const uchar*>(rest.data());
        const qsizetype count = b[0];
        const bool wide = b[1] & 0x01;
        if (rest.size() - 2 >= (wide ? 2 * count : count)) {
            body.advance(2 + (wide ? 2 * count : count));
            if (!wide)
                return QString::fromLatin1(reinterpret_cast<const char*>(b + 2), count);
            QString name(count, Qt::Uninitialized);
            qFromLittleEndian<quint16>(b + 2, count, name.data());
            return name;
        }
    }
    return unicodeText(body, false);
}

Globals readGlobals(const QByteArray& stream)
{
    Globals g;
    Records records(stream, 0);
    {
        const Records::Record bof = records.next();
        Body body(bof.body);
        if (bof.id != BOF)
            damaged(u"the workbook stream does not start with a BOF record"_s);
        const quint16 version = body.u16();
        if (version != kBiff5 && version != kBiff8)
            damaged(u"unsupported BIFF version %1"_s.arg(uint(version), 4, 16, QChar(u'0')));
        if (body.u16() != kGlobals)
            damaged(u"the workbook stream does not start with its globals"_s);
        g.biff8 = version == kBiff8;
    }
    for (;;) {
        const Records::Record r = records.next();
        Body body(r.body);
        switch (r.id) {
        case EOF_: g.end = records.position(); return g;
        // the records after it are encrypted: nothing more can be read
        case FILEPASS: throw Encrypted{};
        case BOF: damaged(u"a sheet starts inside the workbook globals"_s);
        case CODEPAGE: g.codePage = body.u16(); break;
        case DATEMODE: g.from1904 = body.u16() == 1; break;
        case FORMAT: readFormat(body, qsizetype(r.body.size()), &g); break;
        case XF:
            body.u16(); // the font
            g.xfFormats.append(body.u16());
            break;
        case BOUNDSHEET: {
            SheetEntry e;
            e.position = body.u32();
            e.hidden = body.u8() != 0;
            e.worksheet = body.u8() == 0;
            if (g.biff8)
                e.name = sheetName(body);
            else
                e.nameBytes = byteText(body, body.u8());
            g.sheets.push_back(std::move(e));
            break;
        }
        case SST: {
            if (!g.biff8)
                break;
            QList<QByteArrayView> parts; // not parts{...}: that QList constructor does not check its allocation
            parts.append(r.body);
            records.continues(&parts);
            Body strings(parts);
            strings.u32(); // how often the strings are used
            const quint32 count = strings.u32();
            // each string takes at least three bytes, so the count read bounds the work; a
            // character takes at least one byte
            g.strings->reserve(std::min<qsizetype>(count, strings.remaining() / 3), strings.remaining());
            readSharedStrings(strings, count, g.strings.get());
            break;
        }
        default: break;
        }
    }
}

// An RK value: a 30-bit integer or the high 30 bits of a double, either
// perhaps in hundredths. The value of a whole number in the Number shape is
// the integer, else the number.
Q_ALWAYS_INLINE double rkValue(quint32 rk, NumberShape shape, std::optional<qint32>* integer)
{
    const bool hundredths = rk & 0x01;
    if (rk & 0x02) {
        const qint32 whole = qint32(rk) >> 2;
        if (!hundredths && shape == NumberShape::Number)
            *integer = whole;
        return hundredths ? whole / 100.0 : double(whole);
    }
    const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return hundredths ? value / 100.0 : value;
}

// Whether a record is one of the cell records of any version.
constexpr bool isCell(quint16 id)
{
    switch (id) {
    case LABELSST:
    case LABEL:
    case RSTRING:
    case RK:
    case MULRK:
    case NUMBER:
    case BOOLERR:
    case FORMULA:
    case BLANK:
    case MULBLANK:
    case BLANK2:
    case INTEGER2:
    case NUMBER2:
    case LABEL2:
    case BOOLERR2:
    case FORMULA3:
    case FORMULA4: return true;
    default: return false;
    }
}

// Where a sheet's records hold cells and texts: at most this many cells, and
// texts of at most this many characters (one byte each at least).
struct SheetBound
{
    qsizetype cells = 0;
    qsizetype textUnits = 0;
};

// What a record weighs in a sheet's bound.
enum BoundKind : quint8 { NoBound, OneCell, MulRkCells, TextCell, OlderTextCell, Continued, Begins, Ends };
constexpr std::array<quint8, BOF + 1> kBoundKinds = [] {
    std::array<quint8, BOF + 1> kinds{};
    for (int id = 0; id < int(kinds.size()); ++id) {
        if (isCell(quint16(id)))
            kinds[size_t(id)] = OneCell;
    }
    kinds[MULRK] = MulRkCells;
    kinds[LABEL] = kinds[RSTRING] = kinds[STRING] = TextCell;
    kinds[LABEL2] = OlderTextCell;
    kinds[CONTINUE] = Continued;
    kinds[BOF] = Begins;
    kinds[EOF_] = Ends;
    return kinds;
}();

// The bound of the records of one sheet from `at` on, to its EOF; the
// records are read without a check, which the reading itself makes.
Q_NEVER_INLINE SheetBound sheetBound(const QByteArray& s, qsizetype at)
{
    const auto* const data = reinterpret_cast<const uchar*>(s.constData());
    const qsizetype size = s.size();
    SheetBound bound;
    bool text = false; // a CONTINUE record goes on with a text
    if (at < 0)
        return bound;
    for (int depth = 1; at + 4 <= size;) {
        const quint16 id = qFromLittleEndian<quint16>(data + at);
        const qsizetype length = qFromLittleEndian<quint16>(data + at + 2);
        at += 4 + length;
        const quint8 kind = id < kBoundKinds.size() ? kBoundKinds[id] : quint8(NoBound);
        if (kind == OneCell && depth == 1) {
            bound.cells += 1;
            text = false;
            continue;
        }
        if (kind == Continued) {
            if (text)
                bound.textUnits += length;
            continue;
        }
        if (kind == Begins || kind == Ends || depth != 1) {
            depth += kind == Begins ? 1 : kind == Ends ? -1 : 0;
            if (depth == 0)
                break;
            if (depth == 1)
                text = false; // the end of a part inside the sheet
            continue;
        }
        text = kind == TextCell;
        switch (kind) {
        case MulRkCells: bound.cells += std::max<qsizetype>(length - 6, 0) / 6; break;
        case TextCell:
        case OlderTextCell:
            bound.cells += 1;
            bound.textUnits += length;
            break;
        default: break;
        }
    }
    return bound;
}

// One worksheet's cells: its records from its BOF to the EOF that closes it,
// passing over the charts and other parts nested inside.
class SheetCells
{
public:
    SheetCells(const Globals& g, const CodePage& codePage, const std::shared_ptr<const detail::SharedStrings>& strings,
               Sheet* sheet)
        : g_(g),
          codePage_(codePage),
          sheet_(sheet),
          cells_(*sheet, strings)
    {
    }

    // flattened, so that the appends of the cells of one value lie in its loop
    [[gnu::flatten]] Q_NEVER_INLINE void read(Records& records)
    {
        // the cells and texts are given their room at once: growing it would take up to three times as much
        const SheetBound bound = sheetBound(records.stream(), records.position());
        cells_.reserve(bound.cells, bound.textUnits);
        int depth = 1;
        while (depth > 0) {
            if (depth == 1)
                rkRun(records);
            const Records::Record r = records.next();
            // the cell records of one value read straight at their fields' places
            const auto* const b = reinterpret_cast<const uchar*>(r.body.data());
            switch (r.id) {
            case BOF: ++depth; continue;
            case EOF_: --depth; continue;
            case RK:
                if (depth == 1 && r.body.size() >= 10) {
                    rk(b);
                    continue;
                }
                break;
            case NUMBER:
                if (depth == 1 && r.body.size() >= 14) {
                    const int row = qFromLittleEndian<quint16>(b);
                    const int column = qFromLittleEndian<quint16>(b + 2);
                    double value = 0;
                    std::memcpy(&value, b + 6, sizeof value);
                    formulaText_.reset();
                    number(row, column, value, shape(qFromLittleEndian<quint16>(b + 4)));
                    continue;
                }
                break;
            default: break;
            }
            if (depth == 1)
                cellRecord(r, records);
        }
        cells_.finish();
        sheet_->setSize(rows_, columns_);
    }

private:
    Q_NEVER_INLINE void cellRecord(const Records::Record& r, Records& records)
    {
        Body body(r.body);
        // a STRING record gives the text of the text formula just before it
        if (r.id != STRING && isCell(r.id))
            formulaText_.reset();
        switch (r.id) {
        case LABELSST: {
            const auto [row, column, xf] = position(body);
            const quint32 index = body.u32();
            if (!g_.biff8 || index >= quint32(g_.strings->count()))
                damaged(u"a cell names a shared string that is not there"_s);
            place(row, column);
            cells_.setSharedText(row, column, index);
            break;
        }
        case LABEL:
        case RSTRING: {
            // a long text goes on in CONTINUE records
            QList<QByteArrayView> parts; // not parts{...}: that QList constructor does not check its allocation
            parts.append(r.body);
            records.continues(&parts);
            Body whole(parts);
            const auto [row, column, xf] = position(whole);
            const QString t = text(whole, r.id == RSTRING);
            place(row, column);
            cells_.setOwnText(row, column, t);
            break;
        }
        case LABEL2: {
            const auto [row, column] = olderPosition(body);
            const quint8 length = body.u8();
            const QString t = composed(excel5Text(body, length, length, codePage_));
            place(row, column);
            cells_.setOwnText(row, column, t);
            break;
        }
        case RK: {
            const auto [row, column, xf] = position(body);
            const quint32 value = body.u32();
            place(row, column);
            cells_.put(rkEntry(row, column, value, xf));
            break;
        }
        case MULRK: mulRk(r.body, body); break;
        case NUMBER: {
            const auto [row, column, xf] = position(body);
            number(row, column, body.f64(), shape(xf));
            break;
        }
        case NUMBER2: {
            const auto [row, column] = olderPosition(body);
            number(row, column, body.f64(), NumberShape::Number);
            break;
        }
        case INTEGER2: {
            const auto [row, column] = olderPosition(body);
            const quint16 value = body.u16();
            place(row, column);
            cells_.setInteger(row, column, value);
            break;
        }
        case BOOLERR:
        case BOOLERR2: {
            const auto [row, column] = r.id == BOOLERR ? rowColumn(position(body)) : olderPosition(body);
            const quint8 value = body.u8();
            const bool error = body.u8() != 0;
            place(row, column);
            if (error)
                cells_.setEmpty(row, column);
            else
                cells_.setInteger(row, column, value != 0);
            break;
        }
        // the result lies in the same place in the formulas of every version from Excel 3 on
        case FORMULA:
        case FORMULA3:
        case FORMULA4: {
            const auto [row, column, xf] = position(body);
            const QByteArray result = body.bytes(8);
            if (quint8(result[6]) != 0xFF || quint8(result[7]) != 0xFF) {
                double value = 0;
                std::memcpy(&value, result.constData(), sizeof value);
                number(row, column, value, shape(xf));
                break;
            }
            place(row, column);
            if (result[0] == 0) {
                formulaText_ = {row, column};
                cells_.setEmpty(row, column);
            } else if (result[0] == 1) {
                cells_.setInteger(row, column, result[2] != 0);
            } else {
                cells_.setEmpty(row, column); // an error value or an empty text
            }
            break;
        }
        case STRING: {
            if (!formulaText_)
                break;
            QList<QByteArrayView> parts; // not parts{...}: that QList constructor does not check its allocation
            parts.append(r.body);
            records.continues(&parts);
            Body whole(parts);
            const auto [row, column] = *formulaText_;
            formulaText_.reset();
            const QString t = text(whole);
            place(row, column);
            cells_.setOwnText(row, column, t);
            break;
        }
        case BLANK:
        case BLANK2: {
            const auto [row, column] = r.id == BLANK ? rowColumn(position(body)) : olderPosition(body);
            place(row, column);
            cells_.setEmpty(row, column);
            break;
        }
        case MULBLANK: {
            const int row = body.u16();
            const int first = body.u16();
            const qsizetype count = (r.body.size() - 6) / 2;
            if (count < 1)
                damaged(u"a MULBLANK record of the wrong length"_s);
            place(row, first + int(count) - 1);
            cells_.setEmpty(row, first + int(count) - 1);
            break;
        }
        default: break;
        }
    }

    // The RK records from here on, as writers put a sheet of numbers: read
    // straight from the stream and appended in one loop while they come in
    // order, each of its full length, in a cell of the grid and of the Number
    // shape. Any other record is left to the loop of every record.
    void rkRun(Records& records)
    {
        const QByteArray& stream = records.stream();
        const auto* const s = reinterpret_cast<const uchar*>(stream.constData());
        const qsizetype size = stream.size();
        qsizetype at = records.position();
        if (at < 0 || at + 4 > size || qFromLittleEndian<quint16>(s + at) != RK)
            return;
        std::vector<detail::CellEntry>* const cells = cells_.orderedCells();
        if (!cells)
            return;
        // the key the next cell's must reach
        quint64 after = cells->empty() ? 0 : cells->back().key() + 1;
        int rows = rows_;
        int columns = columns_;
        const NumberShape* const shapes = g_.xfShapes.constData();
        const qsizetype shapeCount = g_.xfShapes.size();
        const qsizetype start = at;
        while (at + 4 <= size && qFromLittleEndian<quint16>(s + at) == RK) {
            const qsizetype length = qFromLittleEndian<quint16>(s + at + 2);
            if (length < 10 || at + 4 + length > size)
                break;
            const int row = qFromLittleEndian<quint16>(s + at + 4);
            const int column = qFromLittleEndian<quint16>(s + at + 6);
            const quint16 xf = qFromLittleEndian<quint16>(s + at + 8);
            const quint64 key = detail::CellEntry::key(quint32(row), quint16(column));
            if (column >= kColumns || key < after || (xf < shapeCount && shapes[xf] != NumberShape::Number))
                break;
            cells->push_back(rkNumber(row, column, qFromLittleEndian<quint32>(s + at + 10)));
            after = key + 1;
            rows = std::max(rows, row + 1);
            columns = std::max(columns, column + 1);
            at += 4 + length;
        }
        if (at == start)
            return;
        rows_ = rows;
        columns_ = columns;
        formulaText_.reset();
        records.moveTo(at);
    }

    // An RK record of its full length.
    void rk(const uchar* b)
    {
        const int row = qFromLittleEndian<quint16>(b);
        const int column = qFromLittleEndian<quint16>(b + 2);
        formulaText_.reset();
        place(row, column);
        cells_.put(rkEntry(row, column, qFromLittleEndian<quint32>(b + 6), qFromLittleEndian<quint16>(b + 4)));
    }

    // A MULRK record: the RK values of cells side by side in one row, appended
    // in one loop where they come after the cells before them.
    Q_NEVER_INLINE void mulRk(QByteArrayView record, Body& body)
    {
        const int row = body.u16();
        const int first = body.u16();
        const qsizetype count = (record.size() - 6) / 6;
        if (count < 1 || (record.size() - 6) % 6 != 0)
            damaged(u"a MULRK record of the wrong length"_s);
        place(row, first + int(count) - 1);
        // XF and RK of each cell, read straight from the record's body, which holds them all
        const char* const cells = record.data() + 4;
        std::vector<detail::CellEntry>* const ordered = cells_.orderedCells();
        if (ordered
            && (ordered->empty() || ordered->back().key() < detail::CellEntry::key(quint32(row), quint16(first)))) {
            const NumberShape* const shapes = g_.xfShapes.constData();
            const qsizetype shapeCount = g_.xfShapes.size();
            for (qsizetype i = 0; i < count; ++i) {
                const quint16 xf = qFromLittleEndian<quint16>(cells + 6 * i);
                const quint32 value = qFromLittleEndian<quint32>(cells + 6 * i + 2);
                const NumberShape s = xf < shapeCount ? shapes[xf] : NumberShape::Number;
                if (s == NumberShape::Number) {
                    ordered->push_back(rkNumber(row, first + int(i), value));
                } else {
                    std::optional<qint32> integer;
                    ordered->push_back(packedNumber(row, first + int(i), rkValue(value, s, &integer), s));
                }
            }
        } else {
            for (qsizetype i = 0; i < count; ++i)
                cells_.put(rkEntry(row, first + int(i), qFromLittleEndian<quint32>(cells + 6 * i + 2),
                                   qFromLittleEndian<quint16>(cells + 6 * i)));
        }
    }

    struct Position
    {
        int row;
        int column;
        quint16 xf;
    };
    static Position position(Body& body)
    {
        const int row = body.u16();
        const int column = body.u16();
        return {row, column, body.u16()};
    }
    static std::pair<int, int> rowColumn(const Position& p) { return {p.row, p.column}; }
    // An Excel 2 cell record's row and column, its three bytes of attributes passed over.
    static std::pair<int, int> olderPosition(Body& body)
    {
        const int row = body.u16();
        const int column = body.u16();
        body.skip(3);
        return {row, column};
    }

    // A text of 16-bit length, composed; an RSTRING's formatting runs after it.
    QString text(Body& body, bool runsFollow = false) const
    {
        if (g_.biff8)
            return composed(unicodeText(body, true));
        const quint16 length = body.u16();
        if (runsFollow && codePage_.isUtf16()) {
            const QByteArray rest = body.bytes(body.remaining());
            Body restBody(rest);
            return composed(excel5Text(restBody, length, rstringRoom(rest, length), codePage_));
        }
        return composed(excel5Text(body, length, body.remaining(), codePage_));
    }

    NumberShape shape(quint16 xf) const { return xf < g_.xfShapes.size() ? g_.xfShapes[xf] : NumberShape::Number; }

    // The entry of an RK value.
    Q_ALWAYS_INLINE detail::CellEntry rkEntry(int row, int column, quint32 value, quint16 xf)
    {
        const NumberShape s = shape(xf);
        if (s == NumberShape::Number)
            return rkNumber(row, column, value);
        std::optional<qint32> integer;
        return packedNumber(row, column, rkValue(value, s, &integer), s);
    }
    // The entry of an RK value in the Number shape.
    static detail::CellEntry rkNumber(int row, int column, quint32 value)
    {
        if ((value & 0x03) == 0x02)
            return detail::SheetBuilder::integer(row, column, qint32(value) >> 2);
        double v = 0;
        if (value & 0x02) {
            v = double(qint32(value) >> 2);
        } else {
            const quint64 bits = quint64(value & 0xFFFFFFFC) << 32;
            std::memcpy(&v, &bits, sizeof v);
        }
        return detail::SheetBuilder::number(row, column, value & 0x01 ? v / 100.0 : v);
    }

    Q_NEVER_INLINE detail::CellEntry packedNumber(int row, int column, double value, NumberShape shape)
    {
        return cells_.packed(row, column, NumberCell(value, shape, g_.from1904));
    }

    Q_NEVER_INLINE void number(int row, int column, double value, NumberShape shape)
    {
        place(row, column);
        setNumber(row, column, value, shape);
    }

    void setNumber(int row, int column, double value, NumberShape shape)
    {
        if (shape == NumberShape::Number)
            cells_.setNumber(row, column, value);
        else
            cells_.setCell(row, column, NumberCell(value, shape, g_.from1904));
    }

    // A cell, an empty one too, makes the sheet large enough to hold it.
    Q_ALWAYS_INLINE void place(int row, int column)
    {
        if (column >= kColumns)
            damaged(u"a cell lies beyond the last column"_s);
        rows_ = std::max(rows_, row + 1);
        columns_ = std::max(columns_, column + 1);
    }

    const Globals& g_;
    const CodePage& codePage_;
    Sheet* sheet_;
    detail::SheetBuilder cells_;
    std::optional<std::pair<int, int>> formulaText_;
    int rows_ = 0;
    int columns_ = 0;
};

QList<Sheet> readWorkbookStream(const QByteArray& stream)
{
    Globals g = readGlobals(stream);
    g.strings->trim();
    const CodePage codePage(g.biff8 ? 1252 : g.codePage);
    if (!codePage.isKnown())
        damaged(u"unknown code page %1"_s.arg(g.codePage));
    for (SheetEntry& e : g.sheets) {
        if (!g.biff8)
            e.name = decoded(e.nameBytes, codePage);
        e.name = composed(std::move(e.name));
    }
    for (const auto& [index, bytes] : g.formatBytes)
        g.formats.insert_or_assign(index, decoded(bytes, codePage));
    // each format's shape once, however many XFs share it
    std::map<int, NumberShape> shapes;
    g.xfShapes.reserve(g.xfFormats.size());
    for (const quint16 format : std::as_const(g.xfFormats)) {
        auto shape = shapes.find(format);
        if (shape == shapes.end()) {
            const auto own = g.formats.find(format);
            shape
                = shapes.emplace(format, own != g.formats.end() ? FormatShape(own->second) : BuiltInFormatShape(format))
                      .first;
        }
        g.xfShapes.append(shape->second);
    }

    // The sheets are read in the order they lie in the stream, each after the
    // one before, so that no record is read twice.
    // Writers put them in the workbook's order, which is then kept.
    std::vector<size_t> order;
    order.reserve(g.sheets.size());
    for (size_t i = 0; i < g.sheets.size(); ++i) {
        if (g.sheets[i].worksheet)
            order.push_back(i);
    }
    const auto byPosition = [&](size_t a, size_t b) { return g.sheets[a].position < g.sheets[b].position; };
    const bool inWorkbookOrder = std::is_sorted(order.begin(), order.end(), byPosition);
    if (!inWorkbookOrder)
        std::sort(order.begin(), order.end(), byPosition);
    // The worksheets in the workbook's order: where it is the stream's order,
    // each goes there as it is read; else each is kept with its place.
    QList<Sheet> sheets;
    sheets.reserve(qsizetype(order.size()));
    if (sheets.capacity() < qsizetype(order.size()))
        throw std::bad_alloc(); // QList's reserve leaves it empty where it gets no memory
    std::vector<std::pair<size_t, Sheet>> kept;
    const std::shared_ptr<const detail::SharedStrings> strings = g.strings;
    if (!inWorkbookOrder)
        kept.reserve(order.size());
    qsizetype done = g.end;
    for (const size_t i : std::as_const(order)) {
        SheetEntry& e = g.sheets[i];
        if (e.position < done)
            damaged(u"two parts of the workbook stream overlap"_s);
        Records records(stream, e.position);
        const Records::Record bof = records.next();
        Body body(bof.body);
        if (bof.id != BOF)
            damaged(u"a sheet's position holds no BOF record"_s);
        body.u16();
        const bool worksheet = body.u16() == kWorksheet;
        Sheet sheet(std::move(e.name), 0, 0);
        sheet.setHidden(e.hidden);
        SheetCells cells(g, codePage, strings, &sheet);
        cells.read(records);
        done = records.position();
        if (worksheet && inWorkbookOrder)
            sheets.append(std::move(sheet));
        else if (worksheet)
            kept.emplace_back(i, std::move(sheet));
    }
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [i, sheet] : kept)
        sheets.append(std::move(sheet));
    if (sheets.isEmpty())
        damaged(u"no worksheet"_s);
    return sheets;
}

// A file of Excel 2, 3 or 4: a bare stream of records, no compound document,
// that starts with the BOF record of BIFF2, BIFF3 or BIFF4 of a worksheet, a
// chart, a macro sheet or (Excel 4) a workbook.
bool isOlderExcel(const QByteArray& file)
{
    if (file.size() < 8)
        return false;
    const auto word = [&](qsizetype at) {
        return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(file.constData()) + at);
    };
    const quint16 id = word(0);
    const quint16 length = word(2);
    if ((id != 0x0009 && id != 0x0209 && id != 0x0409) || length < 4 || length > 16)
        return false;
    const quint16 type = word(6);
    return type == 0x0010 || type == 0x0020 || type == 0x0040 || type == 0x0100;
}

WorkbookReadResult failure(Kind kind, QString detail)
{
    WorkbookReadResult r;
    r.error = {kind, std::move(detail)};
    return r;
}

} // namespace

QString SheetReadError::message() const
{
    switch (kind) {
    case Kind::None: return {};
    case Kind::CannotOpen:
        return u"Không thể mở được file bạn vừa chọn! <br>Có thể bạn đang mở file này trong ứng dụng khác!"
               u"<bo Đồ&ng ý><ie>"_s;
    case Kind::PasswordProtected:
        return u"Không thể mở được file bạn vừa chọn!<br>Có thể file này có Password.<bo Đồ&ng ý><ie>"_s;
    case Kind::NotSpreadsheet:
        return u"Không thể mở được file bạn vừa chọn!<br>Tệp này không phải là tệp Excel (*.xls).<bo Đồ&ng ý><ie>"_s;
    case Kind::Damaged:
        return u"Không thể mở được file bạn vừa chọn!<br>Tệp Excel này bị hỏng, không đọc được dữ liệu."
               u"<bo Đồ&ng ý><ie>"_s;
    case Kind::OlderExcel:
        return u"Không thể mở được file bạn vừa chọn!<br>Tệp này được lưu bằng phiên bản Excel cũ (Excel 4.0 trở về "
               u"trước), chương trình không đọc được.<br>Hãy mở tệp trong chương trình bảng tính và lưu lại theo dạng "
               u"<b>Excel 97-2003 (*.xls)<nb>.<bo Đồ&ng ý><ie>"_s;
    case Kind::NoVisibleSheet:
        return u"Không thể mở được file bạn vừa chọn!<br>Tệp Excel này không có trang tính nào được hiển thị."
               u"<bo Đồ&ng ý><ie>"_s;
    case Kind::OutOfMemory:
        return u"Không thể mở được file bạn vừa chọn!<br>"_s + files::reasonOf(files::Cause::OutOfMemory)
            + u"<bo Đồ&ng ý><ie>"_s;
    }
    return {};
}

namespace {

// Reads the workbook in `file`. Where its stream has to be gathered from
// sectors apart and `release` is set, the file's bytes go once the stream is
// copied, so that the two are never held while the sheets are read.
WorkbookReadResult readWorkbook(QByteArray& file, bool release)
{
    if (!CompoundFile::hasSignature(file)) {
        if (isOlderExcel(file))
            return failure(Kind::OlderExcel, u"an Excel 2, 3 or 4 file"_s);
        return failure(Kind::NotSpreadsheet, u"no compound document signature"_s);
    }
    try {
        // Excel 97 keeps its workbook in "Workbook", Excel 5 in "Book"
        bool broken = false;
        QByteArray gathered;
        std::optional<QByteArrayView> stream = CompoundFile::streamInPlace(file, u"Workbook"_s, &gathered, &broken);
        if (!stream && !broken)
            stream = CompoundFile::streamInPlace(file, u"Book"_s, &gathered, &broken);
        if (broken)
            return failure(Kind::Damaged, u"broken compound document"_s);
        if (!stream)
            return failure(Kind::NotSpreadsheet, u"no workbook stream"_s);
        if (release && !gathered.isNull())
            file = QByteArray();
        // the stream's bytes where they lie, in the file or gathered, both held until the end
        const QByteArray bytes = QByteArray::fromRawData(stream->data(), stream->size());
        WorkbookReadResult result;
        result.sheets = readWorkbookStream(bytes);
        return result;
    } catch (const Encrypted&) {
        return failure(Kind::PasswordProtected, u"the workbook is encrypted"_s);
    } catch (const Damage& d) {
        return failure(Kind::Damaged, d.detail);
    } catch (const std::bad_alloc&) {
        // the reader's memory is bounded by the file's size: a file too large for the memory left
        return failure(Kind::OutOfMemory, u"out of memory"_s);
    }
}

} // namespace

WorkbookReadResult ReadWorkbook(const QByteArray& file)
{
    QByteArray shared = file;
    return readWorkbook(shared, false);
}

WorkbookReadResult ReadWorkbookFile(const QString& path)
{
    // memory may run out anywhere here, as soon as the file is opened
    try {
        QByteArray bytes;
        {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return failure(Kind::CannotOpen, file.errorString());
            bytes = file.readAll();
            if (file.error() != QFileDevice::NoError)
                return failure(Kind::CannotOpen, file.errorString());
        }
        return readWorkbook(bytes, true);
    } catch (const std::bad_alloc&) {
        return failure(Kind::OutOfMemory, u"out of memory"_s);
    }
}

SheetReadResult ReadSheetFile(const QString& path)
{
    WorkbookReadResult read = ReadWorkbookFile(path);
    SheetReadResult result;
    result.error = std::move(read.error);
    if (result.ok())
        result.sheet = std::move(read.sheets.first());
    return result;
}

} // namespace sheet
