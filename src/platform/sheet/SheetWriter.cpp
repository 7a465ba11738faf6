#include "platform/sheet/SheetWriter.h"

#include "platform/db/DbError.h"
#include "platform/db/DurableFile.h"
#include "platform/sheet/CompoundFile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>
#include <functional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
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
        : sink_(std::move(sink))
    {
        if (sink_)
            buffer_.reserve(kChunk + 2 * (kMaxRecordData + 4));
    }

    // where the next byte goes in the stream
    quint32 position() const { return quint32(at_); }
    bool counting() const { return !sink_; }

    void append(const char* data, qsizetype n)
    {
        if (sink_)
            buffer_.append(data, n);
        at_ += n;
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
        if (sink_)
            buffer_.append(n, '\0');
        at_ += n;
    }
    // `n` bytes to be written in place, at the returned address (nullptr when counting).
    char* grow(qsizetype n)
    {
        at_ += n;
        if (!sink_)
            return nullptr;
        const qsizetype from = buffer_.size();
        buffer_.resize(from + n);
        return buffer_.data() + from;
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
        if (sink_)
            qToLittleEndian(quint16(at_ - recordStart_ - 2), buffer_.data() + (recordStart_ - (at_ - buffer_.size())));
    }
    qsizetype recordData() const { return at_ - recordStart_ - 2; }
    qsizetype recordOffset() const { return at_ - recordStart_ + 2; } // from the record's type

    // Between records: hands a full chunk to the sink.
    void boundary()
    {
        if (sink_ && buffer_.size() >= kChunk)
            flush();
    }
    // Hands the rest to the sink; false when the sink failed at any point.
    bool finish()
    {
        if (sink_)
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
        if (ok_ && !buffer_.isEmpty())
            ok_ = sink_(buffer_.constData(), buffer_.size());
        buffer_.resize(0);
    }

    Sink sink_;
    QByteArray buffer_; // the bytes from at_ - buffer_.size() on, not handed to the sink yet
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

// Finds a text among those already taken, by an open-addressed table of their numbers:
// cheaper than a QHash of strings for the tens of thousands of short texts of a list.
class TextIndex
{
public:
    // `expected`: at most that many texts; the table is filled at most to three quarters.
    explicit TextIndex(size_t expected)
    {
        size_t size = 16;
        while (size * 3 < 4 * expected)
            size *= 2;
        slots_.assign(size, 0);
    }

    void prefetch(quint64 h) const
    {
#if defined(__GNUC__)
        __builtin_prefetch(slots_.data() + (size_t(h) & (slots_.size() - 1)));
#endif
    }

    // The number of `all.at(text)` (whose hash is `h`) among the texts taken, `taken` (numbers
    // into `all`), to which it is added when it is not there yet.
    quint32 find(const QStringList& all, int text, quint64 h, std::vector<int>& taken)
    {
        const QStringView view = all.at(text);
        const size_t mask = slots_.size() - 1;
        const quint64 tag = h & ~quint64(0xFFFFFFFF);
        for (size_t at = size_t(h) & mask;; at = (at + 1) & mask) {
            const quint64 slot = slots_[at];
            if (slot == 0) {
                taken.push_back(text);
                slots_[at] = tag | quint64(taken.size());
                return quint32(taken.size() - 1);
            }
            const quint32 number = quint32(slot) - 1;
            if ((slot & ~quint64(0xFFFFFFFF)) == tag && QStringView(all.at(taken[number])) == view)
                return number;
        }
    }

    static quint64 hash(QStringView text)
    {
        const char* p = reinterpret_cast<const char*>(text.utf16());
        qsizetype bytes = text.size() * 2;
        quint64 h = 0x9E3779B97F4A7C15ull ^ quint64(bytes);
        const auto mix = [&](quint64 v) {
            h = (h ^ v) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 32;
        };
        for (; bytes >= 8; p += 8, bytes -= 8) {
            quint64 v;
            memcpy(&v, p, 8);
            mix(v);
        }
        quint64 tail = 0;
        memcpy(&tail, p, size_t(bytes));
        mix(tail);
        return h;
    }

private:
    std::vector<quint64> slots_; // the upper half of a text's hash and its number + 1; 0 for an empty slot
};

// A cell as written: at most 65,536 rows and 256 columns.
struct MergedCell
{
    quint16 row;
    quint16 column;
    qint32 text; // its number in the string table, -1 for none
    qint32 font; // -1 for the default
};

// What the workbook stream is written from: the writer's settings, its cells in row and
// column order and its string table.
struct Book
{
    const SheetFont& defaultFont;
    const std::vector<SheetFont>& fonts;
    const QString& sheetName;
    const QString& header;
    const QString& footer;
    const QStringList& allTexts;
    std::vector<MergedCell> cells{};
    std::vector<int> texts{}; // the string table: numbers into allTexts
    std::vector<quint8> options{}; // each table text's option byte (Stream::options)
    quint32 references = 0;   // how many cells refer to the table
};

// Where the sheet's BOF lies in the workbook stream, and the stream's length.
struct StreamLayout
{
    quint32 sheetAt;
    qsizetype size;
};

// The SST record and its continuations: every distinct text once; and the EXTSST index into it.
void sharedStrings(Stream& s, const QStringList& all, const std::vector<int>& texts,
                   const std::vector<quint8>& textOptions, quint32 references)
{
    const quint16 bucket = quint16(std::max<qsizetype>(8, (qsizetype(texts.size()) + 127) / 128));
    QList<QPair<quint32, quint16>> index;
    s.begin(SST);
    s.u32(references);
    s.u32(quint32(texts.size()));
    const auto room = [&] { return kMaxRecordData - s.recordData(); };
    for (size_t i = 0; i < texts.size(); ++i) {
        const QStringView text = all.at(texts[i]);
        const quint8 options = textOptions[i];
        const qsizetype width = (options & 1) ? 2 : 1;
        // a string's count and options stay in one record with its first character
        if (room() < 3 + (text.isEmpty() ? 0 : width)) {
            s.end();
            s.begin(CONTINUE);
        }
        if (i % bucket == 0)
            index.append({s.position(), quint16(s.recordOffset())});
        const char head[3] = {char(text.size() & 0xFF), char(text.size() >> 8), char(options)};
        s.append(head, 3);
        QStringView rest = text;
        for (;;) {
            const qsizetype n = std::min(rest.size(), room() / width);
            s.characters(rest.left(n), options);
            rest = rest.mid(n);
            if (rest.isEmpty())
                break;
            // the characters go on in a continuation, which starts with their option byte
            s.end();
            s.begin(CONTINUE);
            s.u8(options);
        }
    }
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

} // namespace

QString SheetWriteError::message() const
{
    switch (kind) {
    case Kind::None: return {};
    case Kind::TooLarge:
        return u"Không thể ghi được tệp Excel!<br>Danh sách vượt quá 65536 dòng hoặc 256 cột của tệp Excel (*.xls)."
               u"<bo Đồ&ng ý><ie>"_s;
    case Kind::CannotCreate:
        return u"Không thể ghi được tệp Excel!<br>Thư mục này không có hoặc bạn không được quyền ghi vào đó."
               u"<bo Đồ&ng ý><ie>"_s;
    case Kind::CannotWrite:
        return u"Không thể ghi được tệp Excel!<br>Có thể ổ đĩa đã đầy.<br>Tệp cũ (nếu có) vẫn được giữ nguyên."
               u"<bo Đồ&ng ý><ie>"_s;
    case Kind::CannotReplace:
        return u"Không thể ghi đè được tệp Excel!<br>Tệp này đang mở trong ứng dụng khác, là một thư mục<br>"
               u"hoặc bạn không được quyền ghi. Tệp cũ vẫn được giữ nguyên.<bo Đồ&ng ý><ie>"_s;
    }
    return {};
}

SheetWriter::SheetWriter(const QString& sheetName)
{
    for (QChar c : QStringView(sheetName).left(31))
        sheetName_ += u"[]:*?/\\"_s.contains(c) ? QChar(u'_') : c;
    if (sheetName_.isEmpty())
        sheetName_ = u"Sheet1"_s;
}

void SheetWriter::setDefaultFont(const SheetFont& font)
{
    defaultFont_ = font;
}

void SheetWriter::setPageHeader(const QString& text)
{
    header_ = text.left(kMaxHeaderText);
}

void SheetWriter::setPageFooter(const QString& text)
{
    footer_ = text.left(kMaxHeaderText);
}

void SheetWriter::reserve(qsizetype cells)
{
    cells_.reserve(size_t(cells));
    texts_.reserve(cells);
}

void SheetWriter::setText(int row, int column, const QString& text)
{
    texts_.append(text.size() > kMaxCellText ? text.left(kMaxCellText) : text);
    cells_.push_back({(quint64(quint32(row)) << 32) | quint32(column), int(texts_.size() - 1), -1});
}

void SheetWriter::setFont(int row, int column, const SheetFont& font)
{
    auto it = std::find(fonts_.begin(), fonts_.end(), font);
    if (it == fonts_.end())
        it = fonts_.insert(fonts_.end(), font);
    cells_.push_back({(quint64(quint32(row)) << 32) | quint32(column), -1, int(it - fonts_.begin())});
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
    sharedStrings(s, book.allTexts, book.texts, book.options, book.references);
    s.record16(EOF_, {});
}

// The range of rows and columns the cells take.
void writeDimensions(Stream& s, const std::vector<MergedCell>& cells)
{
    if (cells.empty()) {
        s.u16(DIMENSIONS);
        s.u16(14);
        s.zeros(14);
    } else {
        int firstColumn = kMaxColumns;
        int lastColumn = 0;
        for (const MergedCell& c : cells) {
            firstColumn = std::min(firstColumn, int(c.column));
            lastColumn = std::max(lastColumn, int(c.column));
        }
        s.u16(DIMENSIONS);
        s.u16(14);
        s.u32(quint32(cells.front().row));
        s.u32(quint32(cells.back().row + 1));
        s.u16(quint16(firstColumn));
        s.u16(quint16(lastColumn + 1));
        s.u16(0);
    }
}

// The rows in blocks of 32, each block's ROW records before its cells.
void writeRowBlocks(Stream& s, const std::vector<MergedCell>& cells)
{
    const auto cellBytes = [](const MergedCell& c) { return qsizetype(c.text >= 0 ? 14 : 10); };
    if (s.counting()) {
        qsizetype rowsAndCells = 0;
        for (size_t i = 0; i < cells.size(); ++i)
            rowsAndCells += cellBytes(cells[i]) + (i == 0 || cells[i - 1].row != cells[i].row ? 20 : 0);
        s.grow(rowsAndCells);
    }
    for (size_t blockStart = 0; blockStart < cells.size() && !s.counting();) {
        // the block's rows and its size, then the block written in place
        size_t blockEnd = blockStart;
        qsizetype blockBytes = 0;
        for (int rows = 0; rows < 32 && blockEnd < cells.size(); ++rows) {
            const int row = cells[blockEnd].row;
            blockBytes += 20 + cellBytes(cells[blockEnd]);
            while (blockEnd + 1 < cells.size() && cells[blockEnd + 1].row == row)
                blockBytes += cellBytes(cells[++blockEnd]);
            ++blockEnd;
        }
        char* out = s.grow(blockBytes);
        const auto put16 = [&](quint16 v) {
            qToLittleEndian(v, out);
            out += 2;
        };
        for (size_t i = blockStart; i < blockEnd;) {
            const int row = cells[i].row;
            size_t last = i;
            while (last + 1 < blockEnd && cells[last + 1].row == row)
                ++last;
            for (quint16 v :
                 {quint16(ROW), quint16(16), quint16(row), quint16(cells[i].column), quint16(cells[last].column + 1),
                  quint16(0x00FF), quint16(0), quint16(0), quint16(0x0100), kDefaultCellXf})
                put16(v);
            i = last + 1;
        }
        for (size_t i = blockStart; i < blockEnd; ++i) {
            const MergedCell& c = cells[i];
            const quint16 cellXf = c.font < 0 ? kDefaultCellXf : quint16(kFirstOwnXf + c.font);
            put16(c.text >= 0 ? LABELSST : BLANK);
            put16(c.text >= 0 ? 10 : 6);
            put16(quint16(c.row));
            put16(quint16(c.column));
            put16(cellXf);
            if (c.text >= 0) {
                qToLittleEndian(quint32(c.text), out);
                out += 4;
            }
        }
        s.boundary();
        blockStart = blockEnd;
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
    writeDimensions(s, book.cells);
    writeRowBlocks(s, book.cells);
    s.record16(WINDOW2, {0x06B6, 0, 0, 0x0040, 0, 0, 0, 0, 0});
    s.record16(EOF_, {});
}

const QString kStreamName = u"Workbook"_s;

// The cells in row and column order, each set of the same cell folded into one: its last
// text and its last font; an empty text makes no cell. `settings` are the writer's cells in
// the order they were set (a position row << 32 | column, a text and a font), most often a
// few heading cells and then a grid in order: the settings before the longest ordered run at
// the end are sorted apart and the two read as one, the earlier set first. TooLarge for a
// cell outside the sheet.
template<typename Setting>
SheetWriteError foldCellsInOrder(const std::vector<Setting>& settings, const QStringList& texts,
                                 std::vector<MergedCell>& cells)
{
    const auto byPosition = [](const Setting& a, const Setting& b) { return a.position < b.position; };
    size_t run = settings.empty() ? 0 : settings.size() - 1;
    while (run > 0 && !byPosition(settings[run], settings[run - 1]))
        --run;
    std::vector<Setting> head(settings.begin(), settings.begin() + qsizetype(run));
    std::stable_sort(head.begin(), head.end(), byPosition);
    size_t inHead = 0;
    size_t inRun = run;
    const auto atEnd = [&] { return inHead == head.size() && inRun == settings.size(); };
    // the next setting comes from the sorted head when the run is used up or does not come first
    const auto fromHead = [&] {
        return inRun == settings.size() || (inHead < head.size() && !byPosition(settings[inRun], head[inHead]));
    };
    const auto next = [&]() -> const Setting& { return fromHead() ? head[inHead] : settings[inRun]; };
    const auto advance = [&] {
        if (fromHead())
            ++inHead;
        else
            ++inRun;
    };

    cells.reserve(settings.size());
    while (!atEnd()) {
        const quint64 position = next().position;
        const int row = int(qint32(position >> 32));
        const int column = int(qint32(position & 0xFFFFFFFF));
        if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns) {
            return {Kind::TooLarge, u"cell %1, %2 lies outside the sheet"_s.arg(row).arg(column)};
        }
        int text = -1;
        int font = -1;
        for (; !atEnd() && next().position == position; advance()) {
            if (next().text >= 0)
                text = next().text;
            if (next().font >= 0)
                font = next().font;
        }
        if (text >= 0 && texts.at(text).isEmpty())
            text = -1; // an empty text is an empty cell
        if (text >= 0 || font >= 0)
            cells.push_back({quint16(row), quint16(column), text, font});
    }
    return {};
}

// Every distinct text of the cells once in the string table, in the order of first use, with
// its option byte, told while the text has just been read for its hash (the string table is
// measured and written without reading its texts' characters again for it); and each cell's
// text replaced by its number there; `expected`: at most that many texts.
// Returns how many cells refer to the table. The table's slots are fetched a few texts ahead,
// as most texts of a list are new ones that land in slots no other text touched.
quint32 numberTexts(std::vector<MergedCell>& cells, const QStringList& all, size_t expected, std::vector<int>& texts,
                    std::vector<quint8>& options)
{
    texts.reserve(expected);
    options.reserve(expected);
    TextIndex index(expected);
    quint32 references = 0;
    constexpr size_t kAhead = 16;
    quint64 ahead[kAhead] = {};
    const auto hashOf = [&](size_t i) { return cells[i].text >= 0 ? TextIndex::hash(all.at(cells[i].text)) : 0; };
    for (size_t i = 0; i < std::min(kAhead, cells.size()); ++i)
        ahead[i] = hashOf(i);
    for (size_t i = 0; i < cells.size(); ++i) {
        const quint64 h = ahead[i % kAhead];
        if (i + kAhead < cells.size()) {
            ahead[i % kAhead] = hashOf(i + kAhead);
            index.prefetch(ahead[i % kAhead]);
        }
        if (cells[i].text < 0)
            continue;
        const quint32 number = index.find(all, cells[i].text, h, texts);
        if (number == options.size())
            options.push_back(Stream::options(all.at(cells[i].text)));
        cells[i].text = qint32(number);
        ++references;
    }
    return references;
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
    Q_ASSERT(s.position() == layout.sheetAt);
    writeWorksheet(s, book);
    Q_ASSERT(qsizetype(s.position()) == layout.size);
    return s.finish() && ok && sink(after.constData(), after.size());
}

} // namespace

SheetWriteError SheetWriter::write(const std::function<void(qsizetype fileSize)>& sized,
                                   const std::function<bool(const char* data, qsizetype size)>& sink) const
{
    Book book{defaultFont_, fonts_, sheetName_, header_, footer_, texts_};
    if (const SheetWriteError error = foldCellsInOrder(cells_, texts_, book.cells); error.kind != Kind::None)
        return error;
    book.references = numberTexts(book.cells, texts_, cells_.size(), book.texts, book.options);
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

SheetWriteError SheetWriter::save(const QString& path) const
{
    const QFileInfo target(path);
    QTemporaryFile temp(target.absolutePath() + u"/."_s + target.fileName() + u".XXXXXX"_s);
    // the temporary file is made once the workbook is known to fit its sheet, and written as
    // the workbook is laid out
    bool created = false;
    const SheetWriteError error
        = write([&](qsizetype) { created = temp.open(); },
                [&](const char* data, qsizetype size) { return created && temp.write(data, size) == size; });
    if (error.kind == Kind::TooLarge)
        return error;
    if (!created)
        return {Kind::CannotCreate, temp.errorString()};
    if (error.kind != Kind::None || !temp.flush())
        return {Kind::CannotWrite, temp.errorString()};
    // a replaced file keeps its permissions; a new one gets those of any new file, not the
    // temporary file's owner-only ones
    if (target.isFile())
        temp.setPermissions(QFile::permissions(path));
#ifdef Q_OS_UNIX
    else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(temp.handle(), 0666 & ~mask);
    }
#endif
    temp.close();

    // flushed to disk and renamed over the old file, the folder flushed: as every file the program writes
    try {
        db::replaceFile(temp.fileName(), path);
    } catch (const db::DbException& e) {
        return {Kind::CannotReplace, e.description()};
    }
    temp.setAutoRemove(false);
    return {};
}

} // namespace sheet
