#include "platform/sheet/SheetWriter.h"

#include "platform/files/WholeFile.h"
#include "platform/sheet/CompoundFile.h"

#include <QList>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

#include <cerrno>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

using namespace Qt::StringLiterals;

namespace sheet {
namespace {

using Kind = SheetWriteError::Kind;

constexpr int kMaxRows = 65536;
constexpr int kMaxColumns = 256;
constexpr qsizetype kMaxCellText = 32767;
constexpr qsizetype kMaxHeaderText = 255;
constexpr qsizetype kMaxRecordData = 8224;
constexpr quint16 kDefaultCellXf = 15; // 0-14 are style records
constexpr quint16 kFirstOwnXf = 16;
constexpr quint16 kFirstOwnFont = 5; // font index 4 does not exist in the file format

// BIFF8 record types
enum : quint16 {
    BOF = 0x0809,
    EOF_ = 0x000A,
    INTERFACEHDR = 0x00E1,
    MMS = 0x00C1,
    INTERFACEEND = 0x00E2,
    CODEPAGE = 0x0042,
    DSF = 0x0161,
    TABID = 0x013D,
    WINDOWPROTECT = 0x0019,
    PROTECT = 0x0012,
    PASSWORD = 0x0013,
    PROT4REV = 0x01AF,
    PROT4REVPASS = 0x01BC,
    BACKUP = 0x0040,
    HIDEOBJ = 0x008D,
    WINDOW1 = 0x003D,
    DATEMODE = 0x0022,
    PRECISION = 0x000E,
    REFRESHALL = 0x01B7,
    BOOKBOOL = 0x00DA,
    FONT = 0x0031,
    XF = 0x00E0,
    STYLE = 0x0293,
    USESELFS = 0x0160,
    BOUNDSHEET = 0x0085,
    SST = 0x00FC,
    CONTINUE = 0x003C,
    EXTSST = 0x00FF,
    CALCMODE = 0x000D,
    CALCCOUNT = 0x000C,
    REFMODE = 0x000F,
    ITERATION = 0x0011,
    DELTA = 0x0010,
    SAVERECALC = 0x005F,
    PRINTHEADERS = 0x002A,
    PRINTGRIDLINES = 0x002B,
    GRIDSET = 0x0082,
    GUTS = 0x0080,
    DEFAULTROWHEIGHT = 0x0225,
    WSBOOL = 0x0081,
    HEADER = 0x0014,
    FOOTER = 0x0015,
    HCENTER = 0x0083,
    VCENTER = 0x0084,
    DIMENSIONS = 0x0200,
    ROW = 0x0208,
    LABELSST = 0x00FD,
    BLANK = 0x0201,
    WINDOW2 = 0x023E,
};

// Writes the workbook stream in chunks, at record boundaries, to a sink; without a sink it only
// counts the bytes, so that every size is known before a byte is written.
class Stream
{
public:
    using Sink = std::function<bool(const char* data, qsizetype size)>;
    static constexpr qsizetype kChunk = 256 * 1024;

    explicit Stream(Sink sink = {})
        : sink_(std::move(sink)),
          writing_(bool(sink_))
    {
        if (writing_)
            reserve(kChunk + 2 * (kMaxRecordData + 4));
    }

    // where the next byte goes in the stream
    quint32 position() const { return quint32(at_); }
    bool counting() const { return !writing_; }

    void append(const char* data, qsizetype n)
    {
        if (char* out = grow(n))
            memcpy(out, data, size_t(n));
    }
    void u8(quint8 v) { append(reinterpret_cast<const char*>(&v), 1); }
    void u16(quint16 v)
    {
        const char b[2] = {char(v & 0xFF), char(v >> 8)};
        append(b, 2);
    }
    void u32(quint32 v)
    {
        const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
        append(b, 4);
    }
    void zeros(qsizetype n)
    {
        if (char* out = grow(n))
            memset(out, 0, size_t(n));
    }
    // `n` bytes to be written in place, at the returned address (nullptr when counting).
    char* grow(qsizetype n)
    {
        at_ += n;
        if (!writing_)
            return nullptr;
        if (used_ + n > capacity_)
            reserve(std::max(used_ + n, 2 * capacity_));
        char* out = buffer_.get() + used_;
        used_ += n;
        return out;
    }

    // The bytes not handed to the sink yet: how many, where one lies, the last `n` taken back.
    qsizetype buffered() const { return used_; }
    char* bufferedAt(qsizetype offset) { return buffer_.get() + offset; }
    void drop(qsizetype n)
    {
        used_ -= n;
        at_ -= n;
    }

    // Starts a record whose length is filled in by end(); the chunk so far goes to the sink
    // when it is full, as no record is open then.
    void begin(quint16 type)
    {
        boundary();
        u16(type);
        recordStart_ = at_;
        u16(0);
    }
    void end()
    {
        if (writing_)
            qToLittleEndian(quint16(at_ - recordStart_ - 2), buffer_.get() + (recordStart_ - (at_ - used_)));
    }
    qsizetype recordData() const { return at_ - recordStart_ - 2; }
    qsizetype recordOffset() const { return at_ - recordStart_ + 2; } // from the record's type

    // Between records: hands a full chunk to the sink.
    void boundary()
    {
        if (writing_ && used_ >= kChunk)
            flush();
    }
    // Hands the rest to the sink; false when the sink failed at any point.
    bool finish()
    {
        if (writing_)
            flush();
        return ok_;
    }

    // A record of 16-bit values.
    void record16(quint16 type, std::initializer_list<quint16> values)
    {
        boundary();
        char record[4 + 2 * 16];
        Q_ASSERT(values.size() <= 16);
        qToLittleEndian<quint16>(type, record);
        qToLittleEndian<quint16>(quint16(2 * values.size()), record + 2);
        char* at = record + 4;
        for (quint16 v : values) {
            qToLittleEndian<quint16>(v, at);
            at += 2;
        }
        append(record, at - record);
    }

    // The characters of `text`: one byte each when all fit (the option byte's bit 0 clear),
    // else UTF-16. Returns the option byte.
    static quint8 options(QStringView text)
    {
        for (QChar c : text)
            if (c.unicode() > 0xFF)
                return 1;
        return 0;
    }
    void characters(QStringView text, quint8 options)
    {
        if (options & 1) {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
            append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
#else
            for (QChar c : text)
                u16(c.unicode());
#endif
        } else if (char* out = grow(text.size())) {
            for (QChar c : text)
                *out++ = char(c.unicode());
        }
    }
    // A string with an 8-bit (short) or 16-bit character count.
    void string8(QStringView text)
    {
        const quint8 o = options(text);
        u8(quint8(text.size()));
        u8(o);
        characters(text, o);
    }
    void string16(QStringView text)
    {
        const quint8 o = options(text);
        u16(quint16(text.size()));
        u8(o);
        characters(text, o);
    }

private:
    void flush()
    {
        if (ok_ && used_ > 0)
            ok_ = sink_(buffer_.get(), used_);
        used_ = 0;
    }
    void reserve(qsizetype capacity)
    {
        std::unique_ptr<char[]> larger(new char[size_t(capacity)]);
        if (used_ > 0)
            memcpy(larger.get(), buffer_.get(), size_t(used_));
        buffer_ = std::move(larger);
        capacity_ = capacity;
    }

    Sink sink_;
    bool writing_;                   // else only counting
    std::unique_ptr<char[]> buffer_; // the bytes from at_ - used_ on, not handed to the sink yet
    qsizetype used_ = 0;
    qsizetype capacity_ = 0;
    qsizetype at_ = 0;
    qsizetype recordStart_ = 0;
    bool ok_ = true;
};

void font(Stream& s, const SheetFont& f)
{
    s.begin(FONT);
    s.u16(quint16(std::clamp(f.points, 1, 409) * 20)); // twentieths of a point
    s.u16(f.bold ? 1 : 0); // the old bold flag beside the weight, which some readers take; not italic
    s.u16(0x7FFF);         // the automatic colour
    s.u16(f.bold ? 700 : 400);
    s.u16(0); // neither superscript nor subscript
    s.u8(0);  // not underlined
    s.u8(0);  // family
    s.u8(1);  // the default character set
    s.u8(0);
    s.string8(QStringView(f.name).left(255));
    s.end();
}

void xf(Stream& s, quint16 font, bool style)
{
    s.u16(XF);
    s.u16(20);
    s.u16(font);
    s.u16(0);                            // the General number format
    s.u16(style ? 0xFFF5 : 0x0001);      // locked; a style has no parent, a cell the Normal style
    s.u8(0x20);                          // aligned to the bottom
    s.u8(0);                             // not rotated
    s.u8(0);                             // no indent
    s.u8(style ? 0 : (font ? 0x08 : 0)); // a cell's own font differs from its style's
    s.u32(0);                            // no borders
    s.u32(0);
    s.u16(0x20C0); // the automatic pattern colours
}

using detail::CellSetting;

// The first `n` characters of `text`, one fewer where the n-th is the first half of a pair of
// surrogates: a character is never cut in two.
QStringView leftWhole(QStringView text, qsizetype n)
{
    if (n <= 0 || n >= text.size())
        return text.left(n);
    return text.left(text[n - 1].isHighSurrogate() && text[n].isLowSurrogate() ? n - 1 : n);
}

// A 64 by 64-bit product's two halves folded into one.
inline quint64 fold(quint64 a, quint64 b)
{
#ifdef __SIZEOF_INT128__
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return quint64(product) ^ quint64(product >> 64);
#else
    const quint64 ll = (a & 0xFFFFFFFF) * (b & 0xFFFFFFFF);
    const quint64 lh = (a & 0xFFFFFFFF) * (b >> 32);
    const quint64 hl = (a >> 32) * (b & 0xFFFFFFFF);
    const quint64 mid = (ll >> 32) + (lh & 0xFFFFFFFF) + (hl & 0xFFFFFFFF);
    return ((mid << 32) | (ll & 0xFFFFFFFF)) ^ ((a >> 32) * (b >> 32) + (lh >> 32) + (hl >> 32) + (mid >> 32));
#endif
}

// A text's hash: its bytes 8 at a time, each step a multiply whose two halves are folded into
// one; the last step reads the last 8 bytes (or 4 and 4 of a shorter text, overlapping), never
// past its end.
Q_ALWAYS_INLINE quint32 hashText(const char16_t* chars, qsizetype count)
{
    constexpr quint64 k = 0x9E3779B97F4A7C15ull;
    const auto read64 = [](const char* at) {
        quint64 v;
        memcpy(&v, at, 8);
        return v;
    };
    const auto read32 = [](const char* at) {
        quint32 v;
        memcpy(&v, at, 4);
        return quint64(v);
    };
    const char* p = reinterpret_cast<const char*>(chars);
    const qsizetype bytes = 2 * count;
    quint64 h = quint64(bytes) * k;
    if (bytes >= 8) {
        const char* last = p + bytes - 8;
        for (; p < last; p += 8)
            h = fold(h ^ read64(p), k);
        h = fold(h ^ read64(last), k);
    } else if (bytes >= 4) {
        h = fold(h ^ (read32(p) | read32(p + bytes - 4) << 32), k);
    } else {
        h = fold(h ^ quint16(chars[0]), k);
    }
    return quint32(h ^ (h >> 32));
}

inline quint64 load64(const void* at)
{
    quint64 v;
    memcpy(&v, at, 8);
    return v;
}
inline quint32 load32(const void* at)
{
    quint32 v;
    memcpy(&v, at, 4);
    return v;
}

// Whether the `bytes` bytes (an even number, at least 2) at `a` and `b` are the same: 8 at a
// time, the last 8 (or 4 and 4, or the only 2) overlapping.
Q_ALWAYS_INLINE bool sameBytes(const char* a, const char* b, qsizetype bytes)
{
    if (bytes >= 8) {
        const qsizetype last = bytes - 8;
        for (qsizetype k = 0; k < last; k += 8)
            if (load64(a + k) != load64(b + k))
                return false;
        return load64(a + last) == load64(b + last);
    }
    if (bytes >= 4)
        return load32(a) == load32(b) && load32(a + bytes - 4) == load32(b + bytes - 4);
    return a[0] == b[0] && a[1] == b[1];
}

// A distinct text as the string table holds it: its characters (UTF-16 as set), their count
// and the option byte, whose bit 0 tells two bytes a character from one.
struct Entry
{
    const char16_t* chars;
    qsizetype count;
    quint8 options;

    qsizetype width() const { return (options & 1) ? 2 : 1; }
    qsizetype size() const { return 3 + count * width(); }

    // Whether a character's two halves (a pair of surrogates) meet at byte `at` of the
    // characters as written, so that the text must not be cut there.
    bool pairAt(qsizetype at) const
    {
        if (!(options & 1) || at < 2 || at + 2 > 2 * count)
            return false;
        return QChar::isHighSurrogate(chars[at / 2 - 1]) && QChar::isLowSurrogate(chars[at / 2]);
    }
    // The bytes that open the text's record: the count, the options and the first character,
    // both halves of it when it is a pair of surrogates.
    qsizetype opening() const
    {
        if (count == 0)
            return 3;
        return 3 + (pairAt(2) ? 4 : width());
    }
    // How many bytes of the characters from byte `at` on go into a record with `room` bytes
    // left: the whole characters that fit, never the first half of a pair without its second.
    qsizetype piece(qsizetype at, qsizetype room) const
    {
        const qsizetype n = std::min(count * width() - at, room / width() * width());
        return pairAt(at + n) ? n - 2 : n;
    }
    // The character count and the option byte at `out`.
    void head(char* out) const
    {
        qToLittleEndian(quint16(count), out);
        out[2] = char(options);
    }
    // `n` bytes of the characters as written, from byte `at` on, at `out`.
    void characters(qsizetype at, qsizetype n, char* out) const
    {
        if (!(options & 1)) {
            const char16_t* from = chars + at;
            for (qsizetype k = 0; k < n; ++k)
                out[k] = char(from[k]);
            return;
        }
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        memcpy(out, chars + at / 2, size_t(n));
#else
        for (qsizetype k = 0; k < n / 2; ++k)
            qToLittleEndian(quint16(chars[at / 2 + k]), out + 2 * k);
#endif
    }
};

// A cell as written: at most 65,536 rows and 256 columns.
struct MergedCell
{
    quint16 row;
    quint16 column;
    qint32 text; // its number among the distinct texts set, -1 for none
    qint32 font; // -1 for the default
};

// The settings read as cells in row and column order, each set of the same cell folded into
// one: its last text and its last font; an empty text makes no cell. Settings are most often a
// few heading cells and then a grid in order: the settings before the longest ordered run at
// the end are sorted apart and the two read as one, the earlier set first.
class FoldedCells
{
public:
    // `run`: where the settings' ordered end begins; `plain`: where its plain end does, each a
    // text set once.
    FoldedCells(const std::vector<CellSetting>& settings, size_t run, size_t plain)
        : settings_(settings)
    {
        head_.assign(settings.begin(), settings.begin() + qsizetype(run));
        std::stable_sort(head_.begin(), head_.end(),
                         [](const CellSetting& a, const CellSetting& b) { return a.position < b.position; });
        runStart_ = run;
        plainFrom_ = plain;
        rewind();
    }

    // Back to the first cell.
    void rewind()
    {
        inHead_ = 0;
        inRun_ = runStart_;
        plainAt_ = nullptr;
        plainEnd_ = nullptr;
    }

    // The next cell; false after the last.
    Q_ALWAYS_INLINE bool next(MergedCell& cell)
    {
        // most often: a text set once, in the plain end of the run with no sorted head left
        if (plainAt_ != plainEnd_) {
            const CellSetting setting = *plainAt_++;
            cell = {quint16(setting.position >> 16), quint16(setting.position & 0xFFFF), setting.value, -1};
            return true;
        }
        return nextFolded(cell);
    }

    // The settings left when they are all plain and no cell of the sorted head is left: each a
    // text set once, in order, as the cells they make; read once taken.
    bool takePlain(const CellSetting*& from, const CellSetting*& to)
    {
        if (plainAt_ == plainEnd_) {
            if (inHead_ != head_.size() || inRun_ < plainFrom_ || inRun_ >= settings_.size())
                return false;
            plainAt_ = settings_.data() + inRun_;
            plainEnd_ = settings_.data() + settings_.size();
            inRun_ = settings_.size();
        }
        from = plainAt_;
        to = plainEnd_;
        plainAt_ = plainEnd_;
        return true;
    }

    // The plain settings being read, not yet taken: from `at` (empty when none); take(p) takes
    // those before `p`.
    const CellSetting* plainAt() const { return plainAt_; }
    const CellSetting* plainEnd() const { return plainEnd_; }
    void take(const CellSetting* to) { plainAt_ = to; }

private:
    bool nextFolded(MergedCell& cell)
    {
        if (inHead_ == head_.size() && inRun_ >= plainFrom_ && inRun_ < settings_.size()) {
            plainAt_ = settings_.data() + inRun_;
            plainEnd_ = settings_.data() + settings_.size();
            inRun_ = settings_.size();
            return next(cell);
        }
        for (;;) {
            if (atEnd())
                return false;
            const quint32 position = peek().position;
            qint32 text = detail::kEmptyText;
            qint32 font = -1;
            for (; !atEnd() && peek().position == position; advance()) {
                const qint32 value = peek().value;
                if (value >= detail::kEmptyText)
                    text = value;
                else
                    font = detail::kFirstFontValue - value;
            }
            if (text >= 0 || font >= 0) {
                cell = {quint16(position >> 16), quint16(position & 0xFFFF), text, font};
                return true;
            }
        }
    }

    bool atEnd() const { return inHead_ == head_.size() && inRun_ == settings_.size(); }
    // the next setting comes from the sorted head when the run is used up or does not come first
    bool fromHead() const
    {
        return inRun_ == settings_.size()
            || (inHead_ < head_.size() && settings_[inRun_].position >= head_[inHead_].position);
    }
    const CellSetting& peek() const { return fromHead() ? head_[inHead_] : settings_[inRun_]; }
    void advance()
    {
        if (fromHead())
            ++inHead_;
        else
            ++inRun_;
    }

    const std::vector<CellSetting>& settings_;
    std::vector<CellSetting> head_;
    size_t runStart_ = 0;
    size_t plainFrom_ = 0;
    size_t inHead_ = 0;
    size_t inRun_ = 0;
    // the plain settings being read, once the head is read and the run has reached plainFrom_
    const CellSetting* plainAt_ = nullptr;
    const CellSetting* plainEnd_ = nullptr;
};

// What the workbook stream is written from: the writer's settings and texts, the string table
// (each distinct text once, in the order the cells first use it) and what the cells span.
struct Book
{
    const SheetFont& defaultFont;
    const std::vector<SheetFont>& fonts;
    const QString& sheetName;
    const QString& header;
    const QString& footer;
    FoldedCells& folded; // the cells
    const char16_t* units;                   // the distinct texts' characters
    const detail::SetText* set;              // the distinct texts, in the order first set
    size_t texts;                            // how many there are
    std::vector<quint32> number{};           // each distinct text's number in the string table
    std::vector<quint32> table{};            // the string table: its texts' numbers among the distinct ones
    size_t textCells = 0;                    // the cells that show a text
    size_t cells = 0;
    qsizetype rowsAndCells = 0; // the bytes of the ROW records and the cell records
    int firstRow = 0;
    int lastRow = 0;
    int firstColumn = kMaxColumns;
    int lastColumn = 0;
    qsizetype sharedStringBytes = 0; // the SST record, its continuations and the EXTSST record

    Entry entry(size_t i) const
    {
        const detail::SetText& t = set[table[i]];
        return {units + t.start, qsizetype(t.count), t.options};
    }
};

// Where the sheet's BOF lies in the workbook stream, and the stream's length.
struct StreamLayout
{
    quint32 sheetAt;
    qsizetype size;
};

// The characters of a text as the string table holds them: one byte each, every one known to fit.
inline void narrowCharacters(const char16_t* from, qsizetype n, char* to)
{
#ifdef __SSE2__
    if (n >= 8) {
        // eight a step, the last eight overlapping
        const auto eight = [&](qsizetype k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(to + k), _mm_packus_epi16(v, v));
        };
        for (qsizetype k = 0; k < n - 8; k += 8)
            eight(k);
        eight(n - 8);
        return;
    }
#endif
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    if (n >= 4) {
        // four a step, the last four overlapping
        const auto four = [&](qsizetype k) {
            quint64 v = load64(from + k);
            v = (v | v >> 8) & 0x0000FFFF0000FFFFull;
            const quint32 bytes = quint32(v | v >> 16);
            memcpy(to + k, &bytes, 4);
        };
        for (qsizetype k = 0; k < n - 4; k += 4)
            four(k);
        four(n - 4);
        return;
    }
#endif
    for (qsizetype k = 0; k < n; ++k)
        to[k] = char(from[k]);
}
// Two bytes each, the low one first.
inline void wideCharacters(const char16_t* from, qsizetype n, char* to)
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    memcpy(to, from, size_t(2 * n));
#else
    for (qsizetype k = 0; k < n; ++k)
        qToLittleEndian(quint16(from[k]), to + 2 * k);
#endif
}

void textAcrossRecords(Stream& s, const Entry& text, quint16& untilIndexed, quint16 bucket,
                       QList<QPair<quint32, quint16>>& index);

// The SST record and its continuations: every text of the table once; and the EXTSST index into it.
void sharedStrings(Stream& s, const Book& book)
{
    const size_t count = book.table.size();
    const quint16 bucket = quint16(std::max<qsizetype>(8, (qsizetype(count) + 127) / 128));
    QList<QPair<quint32, quint16>> index;
    s.begin(SST);
    s.u32(quint32(book.textCells)); // the cells that refer to it
    s.u32(quint32(count));
    const auto room = [&] { return kMaxRecordData - s.recordData(); };
    quint16 untilIndexed = 1; // the texts to the next one the index points to
    // the room left in the record, taken from the stream at once and the unused part given back
    qsizetype left = room();
    char* out = s.grow(left);
    for (size_t i = 0; i < count; ++i) {
        // most often: the whole text in the record
        const detail::SetText& t = book.set[book.table[i]];
        const qsizetype size = 3 + (qsizetype(t.count) << (t.options & 1));
        if (size <= left) [[likely]] {
            if (--untilIndexed == 0) {
                index.append({quint32(s.position() - left), quint16(s.recordOffset() - left)});
                untilIndexed = bucket;
            }
            qToLittleEndian(t.count, out);
            out[2] = char(t.options);
            const char16_t* chars = book.units + t.start;
            if (t.options & 1)
                wideCharacters(chars, t.count, out + 3);
            else
                narrowCharacters(chars, t.count, out + 3);
            out += size;
            left -= size;
            continue;
        }
        s.drop(left);
        textAcrossRecords(s, book.entry(i), untilIndexed, bucket, index);
        left = room();
        out = s.grow(left);
    }
    s.drop(left);
    s.end();

    s.begin(EXTSST);
    s.u16(bucket);
    for (const auto& [position, offset] : index) {
        s.u32(position);
        s.u16(offset);
        s.u16(0);
    }
    s.end();
}

// A text of the string table that does not fit whole in the record being filled: in the next
// record when its opening does not fit either, else begun in this one and continued.
void textAcrossRecords(Stream& s, const Entry& text, quint16& untilIndexed, quint16 bucket,
                       QList<QPair<quint32, quint16>>& index)
{
    const auto room = [&] { return kMaxRecordData - s.recordData(); };
    const qsizetype size = text.size();
    // a string's count and options stay in one record with its first character
    qsizetype left = room();
    if (left < size && left < text.opening()) {
        s.end();
        s.begin(CONTINUE);
        left = room();
    }
    if (--untilIndexed == 0) {
        index.append({s.position(), quint16(s.recordOffset())});
        untilIndexed = bucket;
    }
    if (size <= left) {
        // the whole text in the next record
        char* out = s.grow(size);
        text.head(out);
        text.characters(0, size - 3, out + 3);
        return;
    }
    text.head(s.grow(3));
    for (qsizetype at = 0, all = size - 3;;) {
        const qsizetype n = text.piece(at, room());
        text.characters(at, n, s.grow(n));
        at += n;
        if (at == all)
            break;
        // the characters go on in a continuation, which starts with their option byte
        s.end();
        s.begin(CONTINUE);
        s.u8(text.options);
    }
}

// The bytes sharedStrings() writes, counted the way it lays the texts out.
qsizetype sharedStringBytes(const Book& book)
{
    const size_t count = book.table.size();
    const qsizetype bucket = std::max<qsizetype>(8, (qsizetype(count) + 127) / 128);
    qsizetype total = 4 + 8; // the SST record's header, the references and the count
    qsizetype data = 8;      // in the record being filled
    for (size_t i = 0; i < count; ++i) {
        const detail::SetText& t = book.set[book.table[i]];
        const qsizetype size = 3 + (qsizetype(t.count) << (t.options & 1));
        if (size <= kMaxRecordData - data) [[likely]] {
            total += size; // most often: the whole text in the record
            data += size;
            continue;
        }
        const Entry text = book.entry(i);
        if (kMaxRecordData - data < text.opening()) {
            total += 4;
            data = 0;
        }
        total += 3;
        data += 3;
        for (qsizetype at = 0, all = text.count * text.width();;) {
            const qsizetype n = text.piece(at, kMaxRecordData - data);
            total += n;
            data += n;
            at += n;
            if (at == all)
                break;
            total += 4 + 1; // a continuation and its option byte
            data = 1;
        }
    }
    return total + 4 + 2 + 8 * ((qsizetype(count) + bucket - 1) / bucket);
}

} // namespace

namespace detail {

template <typename T>
Block<T>& Block<T>::operator=(const Block& other)
{
    if (this == &other)
        return *this;
    Block copy;
    if (other.size_ > 0)
        memcpy(copy.append(other.size_), other.data_, other.size_ * sizeof(T));
    swap(copy);
    return *this;
}

template <typename T>
void Block<T>::zeroed(size_t n)
{
    // fresh memory from calloc, which large blocks take already cleared from the system
    T* fresh = static_cast<T*>(std::calloc(std::max<size_t>(n, 1), sizeof(T)));
    if (!fresh)
        throw std::bad_alloc();
    std::free(data_);
    data_ = fresh;
    size_ = n;
    capacity_ = n;
}

template <typename T>
void Block<T>::grow(size_t n)
{
    const size_t capacity = std::max({size_ + n, 2 * capacity_, size_t(4096 / sizeof(T))});
    if (capacity > std::numeric_limits<size_t>::max() / sizeof(T))
        throw std::bad_alloc();
    T* larger = static_cast<T*>(std::realloc(data_, capacity * sizeof(T)));
    if (!larger)
        throw std::bad_alloc();
    data_ = larger;
    capacity_ = capacity;
}

template class Block<char16_t>;
template class Block<quint32>;
template class Block<SetText>;

} // namespace detail

QString SheetWriteError::message() const
{
    const auto shown = [this](Kind usual) {
        // a kind made without the writing's own error gives that kind's usual cause
        files::FileError e = file;
        if (!e.failed())
            e.cause = usual == Kind::CannotWrite ? files::Cause::DiskFull : files::Cause::NoPermission;
        return e.reason(); // plain text: no mark-up characters
    };
    if (kind != Kind::None && file.placed)
        // the new workbook took the old one's place, only its folder could not be
        // flushed: no refusal, one warning in the words every writer uses for it
        return file.reason() + u"<bo Đồ&ng ý><ix>"_s;
    switch (kind) {
    case Kind::None: return {};
    case Kind::TooLarge:
        return u"Không thể ghi được tệp Excel!<br>Danh sách vượt quá 65536 dòng hoặc 256 cột của tệp Excel (*.xls)."
               u"<bo Đồ&ng ý><ie>"_s;
    case Kind::CannotCreate:
    case Kind::CannotWrite:
        return u"Không thể ghi được tệp Excel!<br>"_s + shown(kind) + u"<bo Đồ&ng ý><ie>"_s;
    case Kind::CannotReplace: return u"Không thể ghi đè được tệp Excel!<br>"_s + shown(kind) + u"<bo Đồ&ng ý><ie>"_s;
    }
    return {};
}

SheetWriter::SheetWriter(const QString& sheetName)
{
    for (QChar c : leftWhole(sheetName, 31))
        sheetName_ += u"[]:*?/\\"_s.contains(c) ? QChar(u'_') : c;
    if (sheetName_.isEmpty())
        sheetName_ = u"Sheet1"_s;
    rehash(1024);
}

void SheetWriter::setDefaultFont(const SheetFont& font)
{
    defaultFont_ = font;
}

void SheetWriter::setPageHeader(const QString& text)
{
    header_ = leftWhole(text, kMaxHeaderText).toString();
}

void SheetWriter::setPageFooter(const QString& text)
{
    footer_ = leftWhole(text, kMaxHeaderText).toString();
}

void SheetWriter::reserve(qsizetype cells)
{
    settings_.reserve(size_t(cells));
    // and for their texts, as many, of eight characters each (as many as a list's cells mostly
    // hold), up to a million texts; more grow as they come
    if (cells > 0) {
        const size_t texts = std::min(size_t(cells), size_t(1) << 20);
        texts_.reserve(texts);
        units_.reserve(8 * texts);
    }
    // room in the text index for as many texts, up to a million places
    size_t places = index_.size();
    while (places < (size_t(1) << 20) && 3 * places < 4 * size_t(std::max<qsizetype>(cells, 0)))
        places *= 2;
    if (places > index_.size())
        rehash(places);
}

void SheetWriter::rehash(size_t places)
{
    index_.zeroed(places);
    indexMask_ = quint32(places - 1);
    for (size_t i = 0; i < texts_.size(); ++i) {
        quint32 place = texts_[i].hash & indexMask_;
        while (index_[place] != 0)
            place = (place + 1) & indexMask_;
        index_[place] = (texts_[i].hash & ~indexMask_) | quint32(i + 1);
    }
}

Q_ALWAYS_INLINE void SheetWriter::setText(quint32 position, QStringView text)
{
    if (text.isEmpty()) {
        place(position, detail::kEmptyText);
        return;
    }
    const char16_t* chars = text.utf16();
    const qsizetype n = text.size();
    const quint32 hash = hashText(chars, n);
    const quint32 tag = hash & ~indexMask_;
    for (quint32 at = hash & indexMask_;; at = (at + 1) & indexMask_) {
        const quint32 slot = index_[at];
        if (slot == 0) {
            addText(position, chars, n, hash, at);
            return;
        }
        if ((slot & ~indexMask_) != tag)
            continue;
        const quint32 number = (slot & indexMask_) - 1;
        const detail::SetText& t = texts_[number];
        if (t.count == n
            && sameBytes(reinterpret_cast<const char*>(units_.data() + t.start), reinterpret_cast<const char*>(chars),
                         2 * n)) {
            place(position, qint32(number));
            return;
        }
    }
}

Q_ALWAYS_INLINE void SheetWriter::addText(quint32 position, const char16_t* chars, qsizetype n, quint32 hash, quint32 at)
{
    // the string table, its characters two bytes each at most and three more bytes a text,
    // stays within what the stream's 32-bit positions reach
    const size_t units = units_.size();
    if (2 * (units + size_t(n)) + 3 * (texts_.size() + 1) > size_t(std::numeric_limits<qint32>::max())) {
        textsTooLarge_ = true;
        place(position, detail::kEmptyText);
        return;
    }
    // the characters kept, and whether every one fits in a byte
    char16_t* to = units_.append(size_t(n));
    quint64 all = 0;
    if (n >= 4) {
        // four characters a step, the last four overlapping
        const qsizetype last = n - 4;
        for (qsizetype k = 0; k < last; k += 4) {
            const quint64 four = load64(chars + k);
            memcpy(to + k, &four, 8);
            all |= four;
        }
        const quint64 four = load64(chars + last);
        memcpy(to + last, &four, 8);
        all |= four;
    } else {
        for (qsizetype k = 0; k < n; ++k) {
            to[k] = chars[k];
            all |= chars[k];
        }
    }
    const quint8 options = (all & 0xFF00FF00FF00FF00ull) ? 1 : 0;
    *texts_.append(1) = {quint32(units), quint16(n), options, hash};
    index_[at] = (hash & ~indexMask_) | quint32(texts_.size());
    // at most three quarters full, so that a text's number + 1 fits below the hash's bits
    if (4 * texts_.size() > 3 * index_.size())
        rehash(2 * index_.size());
    place(position, qint32(texts_.size() - 1));
}

// Whether a cell lies within the sheet, else the first such cell kept.
Q_ALWAYS_INLINE bool SheetWriter::inSheet(int row, int column)
{
    if (row >= 0 && row < kMaxRows && column >= 0 && column < kMaxColumns) [[likely]]
        return true;
    const quint64 position = quint64(quint32(row)) << 32 | quint32(column);
    if (!anyOutside_ || position < outside_)
        outside_ = position;
    anyOutside_ = true;
    return false;
}

Q_ALWAYS_INLINE void SheetWriter::place(quint32 position, qint32 value)
{
    // the ordered and plain ends change only with a setting out of order, of the same cell
    // again, or not a text
    if (qint64(position) <= lastPosition_ || value < 0) [[unlikely]] {
        const size_t n = settings_.size();
        if (qint64(position) < lastPosition_)
            orderedFrom_ = n;
        plainFrom_ = value < 0 ? n + 1 : n;
    }
    lastPosition_ = position;
    settings_.push_back({position, value});
}

void SheetWriter::setText(int row, int column, const QString& text)
{
    // a workbook with a cell outside the sheet is refused whatever its texts
    if (!inSheet(row, column)) [[unlikely]]
        return;
    const quint32 position = quint32(row) << 16 | quint32(column);
    if (text.size() > kMaxCellText) [[unlikely]]
        setText(position, leftWhole(text, kMaxCellText));
    else
        setText(position, QStringView(text));
}

void SheetWriter::setFont(int row, int column, const SheetFont& font)
{
    auto it = std::find(fonts_.begin(), fonts_.end(), font);
    if (it == fonts_.end())
        it = fonts_.insert(fonts_.end(), font);
    if (inSheet(row, column))
        place(quint32(row) << 16 | quint32(column), detail::kFirstFontValue - qint32(it - fonts_.begin()));
}

namespace {

// The globals of the workbook: the book's records, its fonts and formats, the sheet's entry
// (`sheetAt`: where the sheet's BOF lies) and the string table.
void writeGlobals(Stream& s, const Book& book, quint32 sheetAt)
{
    s.u16(BOF);
    s.u16(16);
    s.u16(0x0600); // BIFF8
    s.u16(0x0005); // the workbook globals
    s.u16(0x0DBB);
    s.u16(0x07CC);
    s.u32(0);
    s.u32(6);
    s.record16(INTERFACEHDR, {1200});
    s.record16(MMS, {0});
    s.record16(INTERFACEEND, {});
    s.record16(CODEPAGE, {1200}); // UTF-16
    s.record16(DSF, {0});
    s.record16(TABID, {1});
    s.record16(WINDOWPROTECT, {0});
    s.record16(PROTECT, {0});
    s.record16(PASSWORD, {0});
    s.record16(PROT4REV, {0});
    s.record16(PROT4REVPASS, {0});
    s.record16(BACKUP, {0});
    s.record16(HIDEOBJ, {0});
    s.record16(WINDOW1, {0, 0, 0x4000, 0x2000, 0x0038, 0, 0, 1, 600});
    s.record16(DATEMODE, {0});
    s.record16(PRECISION, {1});
    s.record16(REFRESHALL, {0});
    s.record16(BOOKBOOL, {0});
    for (int i = 0; i < 4; ++i)
        font(s, book.defaultFont);
    for (const SheetFont& f : book.fonts)
        font(s, f);
    for (int i = 0; i < kDefaultCellXf; ++i)
        xf(s, 0, true);
    xf(s, 0, false);
    for (size_t i = 0; i < book.fonts.size(); ++i)
        xf(s, quint16(kFirstOwnFont + i), false);
    s.record16(STYLE, {0x8000, 0xFF00}); // the built-in Normal style on XF 0
    s.record16(USESELFS, {1});
    s.begin(BOUNDSHEET);
    s.u32(sheetAt);
    s.u8(0); // visible
    s.u8(0); // a worksheet
    s.string8(book.sheetName);
    s.end();
    if (s.counting())
        s.grow(book.sharedStringBytes);
    else
        sharedStrings(s, book);
    s.record16(EOF_, {});
}

// The range of rows and columns the cells take.
void writeDimensions(Stream& s, const Book& book)
{
    s.u16(DIMENSIONS);
    s.u16(14);
    if (book.cells == 0) {
        s.zeros(14);
    } else {
        s.u32(quint32(book.firstRow));
        s.u32(quint32(book.lastRow + 1));
        s.u16(quint16(book.firstColumn));
        s.u16(quint16(book.lastColumn + 1));
        s.u16(0);
    }
}

qsizetype cellBytes(const MergedCell& c)
{
    return c.text >= 0 ? 14 : 10;
}

// The rows in blocks of 32, each block's ROW records before its cells.
void writeRowBlocks(Stream& s, const Book& book)
{
    if (s.counting()) {
        s.grow(book.rowsAndCells);
        return;
    }
    constexpr qsizetype kRowBytes = 20;
    constexpr int kBlockRows = 32;
    struct RowSpan
    {
        quint16 row;
        quint16 first;
        quint16 last;
    } rows[kBlockRows];
    constexpr qsizetype kRowRoom = kMaxColumns * 14;
    const quint32* const numbers = book.number.data();
    FoldedCells& cells = book.folded;
    cells.rewind();
    MergedCell c{};
    bool more = cells.next(c);
    while (more) {
        // room for the block's ROW records, its cells written after it, the records filled in
        // last (and the room a short last block does not need given back)
        s.grow(kBlockRows * kRowBytes);
        const qsizetype rowsAt = s.buffered() - kBlockRows * kRowBytes;
        // room for the most cells the block's rows hold, the rest given back after the block
        char* const room = s.grow(kBlockRows * kRowRoom);
        char* out = room;
        int count = 0;
        for (; count < kBlockRows && more; ++count) {
            quint16 row = c.row;
            rows[count] = {row, c.column, c.column};
            do {
                rows[count].last = c.column;
                const quint16 cellXf = c.font < 0 ? kDefaultCellXf : quint16(kFirstOwnXf + c.font);
                const bool text = c.text >= 0;
                qToLittleEndian(quint16(text ? LABELSST : BLANK), out);
                qToLittleEndian(quint16(text ? 10 : 6), out + 2);
                qToLittleEndian(c.row, out + 4);
                qToLittleEndian(c.column, out + 6);
                qToLittleEndian(cellXf, out + 8);
                if (text)
                    qToLittleEndian(numbers[c.text], out + 10);
                out += cellBytes(c);
                // most often: the next cells are plain, each a text set once with no font, to
                // the block's end
                const CellSetting* p = cells.plainAt();
                const CellSetting* const end = cells.plainEnd();
                for (; p != end; ++p) {
                    const quint32 position = p->position;
                    const quint16 at = quint16(position >> 16);
                    if (at != row) {
                        if (count + 1 == kBlockRows)
                            break;
                        row = at;
                        rows[++count] = {row, quint16(position & 0xFFFF), 0};
                    }
                    rows[count].last = quint16(position & 0xFFFF);
                    qToLittleEndian(quint32(LABELSST | 10u << 16), out);
                    qToLittleEndian(quint32(position >> 16 | position << 16), out + 4); // row, column
                    qToLittleEndian(kDefaultCellXf, out + 8);
                    qToLittleEndian(numbers[p->value], out + 10);
                    out += 14;
                }
                cells.take(p);
                more = cells.next(c);
            } while (more && c.row == row);
        }
        s.drop(kBlockRows * kRowRoom - (out - room));
        char* record = s.bufferedAt(rowsAt);
        if (count < kBlockRows) {
            const qsizetype unused = (kBlockRows - count) * kRowBytes;
            memmove(record + count * kRowBytes, record + kBlockRows * kRowBytes,
                    size_t(s.buffered() - rowsAt - kBlockRows * kRowBytes));
            s.drop(unused);
        }
        for (int i = 0; i < count; ++i, record += kRowBytes) {
            // the row's number, its first column and the one after its last; the default
            // height, no outline, the default format
            qToLittleEndian(quint32(ROW | 16u << 16), record);
            qToLittleEndian(rows[i].row, record + 4);
            qToLittleEndian(rows[i].first, record + 6);
            qToLittleEndian(quint16(rows[i].last + 1), record + 8);
            memcpy(record + 10, "\xFF\0\0\0\0\0\0\x01\x0F\0", 10);
        }
        s.boundary();
    }
}

// The worksheet: its settings, page header and footer, and its rows in blocks of 32, their
// ROW records before their cells.
void writeWorksheet(Stream& s, const Book& book)
{
    s.u16(BOF);
    s.u16(16);
    s.u16(0x0600);
    s.u16(0x0010); // a worksheet
    s.u16(0x0DBB);
    s.u16(0x07CC);
    s.u32(0);
    s.u32(6);
    s.record16(CALCMODE, {1});
    s.record16(CALCCOUNT, {100});
    s.record16(REFMODE, {1});
    s.record16(ITERATION, {0});
    s.u16(DELTA);
    s.u16(8);
    s.append("\xFC\xA9\xF1\xD2\x4D\x62\x50\x3F", 8); // 0.001
    s.record16(SAVERECALC, {1});
    s.record16(PRINTHEADERS, {0});
    s.record16(PRINTGRIDLINES, {0});
    s.record16(GRIDSET, {1});
    s.record16(GUTS, {0, 0, 0, 0});
    s.record16(DEFAULTROWHEIGHT, {0, 0x00FF});
    s.record16(WSBOOL, {0x04C1});
    for (const auto& [type, text] : {std::pair{HEADER, book.header}, std::pair{FOOTER, book.footer}}) {
        if (text.isEmpty())
            continue;
        s.begin(type);
        s.string16(text);
        s.end();
    }
    s.record16(HCENTER, {0});
    s.record16(VCENTER, {0});
    s.boundary();
    writeDimensions(s, book);
    writeRowBlocks(s, book);
    s.record16(WINDOW2, {0x06B6, 0, 0, 0x0040, 0, 0, 0, 0, 0});
    s.record16(EOF_, {});
}

const QString kStreamName = u"Workbook"_s;

// What the cells span, each distinct text's number in the string table, and the string table:
// every distinct text the cells show once, in the order of first use.
void tabulate(Book& book)
{
    constexpr quint32 kUnused = std::numeric_limits<quint32>::max();
    std::vector<quint32>& number = book.number;
    std::vector<quint32>& table = book.table;
    number.assign(book.texts, kUnused);
    table.reserve(book.texts);
    FoldedCells& cells = book.folded;
    cells.rewind();
    // kept apart from the book while the cells are read, so that they stay in registers
    size_t count = 0;
    size_t textCells = 0;
    qsizetype rowsAndCells = 0;
    int firstRow = 0;
    int previousRow = -1;
    int firstColumn = kMaxColumns;
    int lastColumn = 0;
    for (MergedCell c;;) {
        // most often: the cells to come are all plain, each a text set once in order
        const CellSetting* from = nullptr;
        const CellSetting* to = nullptr;
        if (cells.takePlain(from, to)) {
            if (count == 0)
                firstRow = int(from->position >> 16);
            count += size_t(to - from);
            textCells += size_t(to - from);
            rowsAndCells += 14 * (to - from);
            // a row's columns rise: its first cell holds its first column, its last its last
            for (const CellSetting* p = from; p != to; ++p) {
                const int row = int(p->position >> 16);
                if (row != previousRow) {
                    rowsAndCells += 20;
                    firstColumn = std::min(firstColumn, int(p->position & 0xFFFF));
                    if (p != from)
                        lastColumn = std::max(lastColumn, int(p[-1].position & 0xFFFF));
                    previousRow = row;
                }
                quint32& n = number[size_t(p->value)];
                if (n == kUnused) {
                    n = quint32(table.size());
                    table.push_back(quint32(p->value));
                }
            }
            if (to != from)
                lastColumn = std::max(lastColumn, int(to[-1].position & 0xFFFF));
            break;
        }
        if (!cells.next(c))
            break;
        if (count++ == 0)
            firstRow = c.row;
        firstColumn = std::min(firstColumn, int(c.column));
        lastColumn = std::max(lastColumn, int(c.column));
        rowsAndCells += cellBytes(c) + (c.row != previousRow ? 20 : 0);
        previousRow = c.row;
        if (c.text >= 0) {
            ++textCells;
            quint32& n = number[size_t(c.text)];
            if (n == kUnused) {
                n = quint32(table.size());
                table.push_back(quint32(c.text));
            }
        }
    }
    book.cells = count;
    book.textCells = textCells;
    book.rowsAndCells = rowsAndCells;
    book.firstRow = firstRow;
    book.lastRow = std::max(previousRow, 0);
    book.firstColumn = firstColumn;
    book.lastColumn = lastColumn;
}

// Every size, by writing the stream without a sink.
StreamLayout measureStream(const Book& book)
{
    Stream counter;
    writeGlobals(counter, book, 0);
    const quint32 sheetAt = counter.position();
    writeWorksheet(counter, book);
    return {sheetAt, counter.position()};
}

// The file: the compound document's header, the workbook stream and what follows it, handed
// to `sink` in order once `sized` is told their length. False when the sink refused a chunk.
bool writeFile(const Book& book, const StreamLayout& layout, const std::function<void(qsizetype fileSize)>& sized,
               const Stream::Sink& sink)
{
    const QByteArray header = CompoundFile::headerAroundStream(layout.size);
    const QByteArray after = CompoundFile::afterStream(kStreamName, layout.size);
    if (sized)
        sized(header.size() + layout.size + after.size());
    bool ok = sink(header.constData(), header.size());
    Stream s(sink);
    writeGlobals(s, book, layout.sheetAt);
    const bool sheetWhereMeasured = s.position() == layout.sheetAt;
    writeWorksheet(s, book);
    // a stream of another length than measured would not be a workbook
    const bool sizeAsMeasured = qsizetype(s.position()) == layout.size;
    return s.finish() && ok && sheetWhereMeasured && sizeAsMeasured && sink(after.constData(), after.size());
}

} // namespace

SheetWriteError SheetWriter::write(const std::function<void(qsizetype fileSize)>& sized,
                                   const std::function<bool(const char* data, qsizetype size)>& sink) const
{
    if (anyOutside_) {
        return {Kind::TooLarge,
                u"cell %1, %2 lies outside the sheet"_s.arg(qint32(outside_ >> 32)).arg(qint32(outside_ & 0xFFFFFFFF))};
    }
    if (textsTooLarge_)
        return {Kind::TooLarge, u"more text than the file can hold"_s};
    FoldedCells folded(settings_, orderedFrom_, plainFrom_);
    Book book{defaultFont_, fonts_, sheetName_, header_, footer_, folded, units_.data(), texts_.data(), texts_.size()};
    tabulate(book);
    book.sharedStringBytes = sharedStringBytes(book);
    const StreamLayout layout = measureStream(book);
    if (!writeFile(book, layout, sized, sink))
        return {Kind::CannotWrite, QString()};
    return {};
}

QByteArray SheetWriter::toBytes(SheetWriteError* error) const
{
    QByteArray bytes;
    const SheetWriteError result = write([&](qsizetype size) { bytes.reserve(size); },
                                         [&](const char* data, qsizetype size) {
                                             bytes.append(data, size);
                                             return true;
                                         });
    if (error)
        *error = result;
    return result.kind == Kind::None ? bytes : QByteArray();
}

const files::TemporaryKind SheetTemporaryKind{".", "", "\x7FTSNxls\x7F"};

SheetWriteError SheetWriter::save(const QString& path) const
{
    using Step = files::FileError::Step;
    const auto failure = [](const files::FileError& e) {
        const Kind kind = e.step == Step::Create ? Kind::CannotCreate
            : e.step == Step::Place              ? Kind::CannotReplace
                                                 : Kind::CannotWrite;
        return SheetWriteError{kind, e.detail, e};
    };
    try {
        files::WholeFile file(path, SheetTemporaryKind);
        files::FileError fileError;
        // the file is made once the workbook is known to fit its sheet, and written as
        // the workbook is laid out
        const SheetWriteError error = write([&](qsizetype) { fileError = file.open(); },
                                            [&](const char* data, qsizetype size) {
                                                if (!fileError.failed())
                                                    fileError = file.write(data, size);
                                                return !fileError.failed();
                                            });
        if (error.kind == Kind::TooLarge)
            return error;
        if (!fileError.failed())
            fileError = file.commit();
        return fileError.failed() ? failure(fileError) : SheetWriteError{};
    } catch (const std::bad_alloc&) {
        // the file, if made, went with the WholeFile
        return failure(files::FileError::fromErrno(ENOMEM, Step::Write, u"Out of memory"_s));
    }
}

} // namespace sheet
