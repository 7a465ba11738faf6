#include "platform/sheet/SheetWriter.h"

#include "platform/sheet/CompoundFile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>
#include <filesystem>
#include <system_error>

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

// Appends little-endian values and records to the workbook stream.
class Stream
{
public:
    QByteArray bytes;

    void u8(quint8 v) { bytes.append(char(v)); }
    void u16(quint16 v)
    {
        const char b[2] = {char(v & 0xFF), char(v >> 8)};
        bytes.append(b, 2);
    }
    void u32(quint32 v)
    {
        const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
        bytes.append(b, 4);
    }
    void zeros(qsizetype n) { bytes.append(n, '\0'); }
    // where the next byte goes in the stream, which starts after the container's header
    quint32 position() const { return quint32(bytes.size() - CompoundFile::HeaderSize); }

    // Starts a record whose length is filled in by end().
    void begin(quint16 type)
    {
        u16(type);
        recordStart_ = bytes.size();
        u16(0);
    }
    void end() { qToLittleEndian(quint16(bytes.size() - recordStart_ - 2), bytes.data() + recordStart_); }
    qsizetype recordData() const { return bytes.size() - recordStart_ - 2; }
    qsizetype recordOffset() const { return bytes.size() - recordStart_ + 2; } // from the record's type

    // A record of 16-bit values.
    void record16(quint16 type, std::initializer_list<quint16> values)
    {
        char record[4 + 2 * 16];
        Q_ASSERT(values.size() <= 16);
        qToLittleEndian<quint16>(type, record);
        qToLittleEndian<quint16>(quint16(2 * values.size()), record + 2);
        char* at = record + 4;
        for (quint16 v : values) {
            qToLittleEndian<quint16>(v, at);
            at += 2;
        }
        bytes.append(record, at - record);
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
            bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
#else
            for (QChar c : text)
                u16(c.unicode());
#endif
        } else {
            const qsizetype at = bytes.size();
            bytes.resize(at + text.size());
            char* out = bytes.data() + at;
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
    qsizetype recordStart_ = 0;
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
    explicit TextIndex(size_t expected)
    {
        size_t size = 16;
        while (size < 2 * expected)
            size *= 2;
        slots_.assign(size, 0);
    }

    void prefetch(quint64 h) const
    {
#if defined(__GNUC__)
        __builtin_prefetch(slots_.data() + (size_t(h) & (slots_.size() - 1)));
#endif
    }

    // The number of `text` (whose hash is `h`) in `texts`, to which it is added when it is
    // not there yet.
    quint32 find(QStringView text, quint64 h, QList<QStringView>& texts)
    {
        const size_t mask = slots_.size() - 1;
        const quint64 tag = h & ~quint64(0xFFFFFFFF);
        for (size_t at = size_t(h) & mask;; at = (at + 1) & mask) {
            const quint64 slot = slots_[at];
            if (slot == 0) {
                texts.append(text);
                slots_[at] = tag | quint64(texts.size());
                return quint32(texts.size() - 1);
            }
            const quint32 number = quint32(slot) - 1;
            if ((slot & ~quint64(0xFFFFFFFF)) == tag && texts.at(number) == text)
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

struct MergedCell
{
    int row;
    int column;
    qint64 text; // its number in the string table, -1 for none
    int font;    // -1 for the default
};

// The SST record and its continuations: every distinct text once; and the EXTSST index into it.
void sharedStrings(Stream& s, const QList<QStringView>& texts, quint32 references)
{
    const quint16 bucket = quint16(std::max<qsizetype>(8, (texts.size() + 127) / 128));
    QList<QPair<quint32, quint16>> index;
    s.begin(SST);
    s.u32(references);
    s.u32(quint32(texts.size()));
    const auto room = [&] { return kMaxRecordData - s.recordData(); };
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QStringView text = texts.at(i);
        const quint8 options = Stream::options(text);
        const qsizetype width = (options & 1) ? 2 : 1;
        // a string's count and options stay in one record with its first character
        if (room() < 3 + (text.isEmpty() ? 0 : width)) {
            s.end();
            s.begin(CONTINUE);
        }
        if (i % bucket == 0)
            index.append({s.position(), quint16(s.recordOffset())});
        const char head[3] = {char(text.size() & 0xFF), char(text.size() >> 8), char(options)};
        s.bytes.append(head, 3);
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

QByteArray SheetWriter::toBytes(SheetWriteError* error) const
{
    SheetWriteError ignored;
    if (!error)
        error = &ignored;
    *error = {};

    // The cells in row and column order, each set of the same cell folded into one: its last
    // text and its last font; and every distinct text once, in the order of first use.
    // Most often a few heading cells and then a grid in order: the cells before the longest
    // ordered run at the end are sorted apart and the two read as one, the earlier set first.
    const auto byPosition = [](const Cell& a, const Cell& b) { return a.position < b.position; };
    size_t run = cells_.empty() ? 0 : cells_.size() - 1;
    while (run > 0 && !byPosition(cells_[run], cells_[run - 1]))
        --run;
    std::vector<Cell> head(cells_.begin(), cells_.begin() + qsizetype(run));
    std::stable_sort(head.begin(), head.end(), byPosition);
    size_t inHead = 0;
    size_t inRun = run;
    const auto atEnd = [&] { return inHead == head.size() && inRun == cells_.size(); };
    const auto next = [&]() -> const Cell& {
        if (inRun == cells_.size() || (inHead < head.size() && !byPosition(cells_[inRun], head[inHead])))
            return head[inHead];
        return cells_[inRun];
    };
    const auto advance = [&] {
        if (inRun == cells_.size() || (inHead < head.size() && !byPosition(cells_[inRun], head[inHead])))
            ++inHead;
        else
            ++inRun;
    };

    std::vector<MergedCell> cells;
    cells.reserve(cells_.size());
    QList<QStringView> texts;
    texts.reserve(qsizetype(cells_.size()));
    TextIndex index(cells_.size());
    quint32 references = 0;
    while (!atEnd()) {
        const quint64 position = next().position;
        const int row = int(qint32(position >> 32));
        const int column = int(qint32(position & 0xFFFFFFFF));
        if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns) {
            *error = {Kind::TooLarge, u"cell %1, %2 lies outside the sheet"_s.arg(row).arg(column)};
            return {};
        }
        int text = -1;
        int font = -1;
        for (; !atEnd() && next().position == position; advance()) {
            if (next().text >= 0)
                text = next().text;
            if (next().font >= 0)
                font = next().font;
        }
        if (text >= 0 && texts_.at(text).isEmpty())
            text = -1; // an empty text is an empty cell
        if (text >= 0 || font >= 0)
            cells.push_back({row, column, text, font});
    }
    // the texts' numbers in the string table; the table's slots are fetched a few texts ahead,
    // as most texts of a list are new ones that land in slots no other text touched
    std::vector<quint64> hashes(cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
        hashes[i] = cells[i].text >= 0 ? TextIndex::hash(texts_.at(cells[i].text)) : 0;
    constexpr size_t kAhead = 16;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i + kAhead < cells.size())
            index.prefetch(hashes[i + kAhead]);
        if (cells[i].text < 0)
            continue;
        cells[i].text = index.find(texts_.at(cells[i].text), hashes[i], texts);
        ++references;
    }

    Stream s;
    // room for all of it: the cells, a ROW record per row, the texts and the container around
    qsizetype size = 16384 + qsizetype(cells.size()) * 20 + header_.size() * 2 + footer_.size() * 2;
    for (QStringView text : texts)
        size += 3 + text.size() * 2;
    size += size / 1000 + size / 64; // continuation headers; the allocation table
    s.bytes.reserve(size);
    s.zeros(CompoundFile::HeaderSize);

    // the workbook globals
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
        font(s, defaultFont_);
    for (const SheetFont& f : fonts_)
        font(s, f);
    for (int i = 0; i < kDefaultCellXf; ++i)
        xf(s, 0, true);
    xf(s, 0, false);
    for (size_t i = 0; i < fonts_.size(); ++i)
        xf(s, quint16(kFirstOwnFont + i), false);
    s.record16(STYLE, {0x8000, 0xFF00}); // the built-in Normal style on XF 0
    s.record16(USESELFS, {1});
    s.begin(BOUNDSHEET);
    const qsizetype sheetOffsetAt = s.bytes.size();
    s.u32(0); // where the sheet's BOF lies, filled in below
    s.u8(0);  // visible
    s.u8(0);  // a worksheet
    s.string8(sheetName_);
    s.end();
    sharedStrings(s, texts, references);
    s.record16(EOF_, {});

    // the worksheet
    qToLittleEndian(s.position(), s.bytes.data() + sheetOffsetAt);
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
    s.bytes.append("\xFC\xA9\xF1\xD2\x4D\x62\x50\x3F", 8); // 0.001
    s.record16(SAVERECALC, {1});
    s.record16(PRINTHEADERS, {0});
    s.record16(PRINTGRIDLINES, {0});
    s.record16(GRIDSET, {1});
    s.record16(GUTS, {0, 0, 0, 0});
    s.record16(DEFAULTROWHEIGHT, {0, 0x00FF});
    s.record16(WSBOOL, {0x04C1});
    for (const auto& [type, text] : {std::pair{HEADER, header_}, std::pair{FOOTER, footer_}}) {
        if (text.isEmpty())
            continue;
        s.begin(type);
        s.string16(text);
        s.end();
    }
    s.record16(HCENTER, {0});
    s.record16(VCENTER, {0});
    if (cells.empty()) {
        s.u16(DIMENSIONS);
        s.u16(14);
        s.zeros(14);
    } else {
        int firstColumn = kMaxColumns;
        int lastColumn = 0;
        for (const MergedCell& c : cells) {
            firstColumn = std::min(firstColumn, c.column);
            lastColumn = std::max(lastColumn, c.column);
        }
        s.u16(DIMENSIONS);
        s.u16(14);
        s.u32(quint32(cells.front().row));
        s.u32(quint32(cells.back().row + 1));
        s.u16(quint16(firstColumn));
        s.u16(quint16(lastColumn + 1));
        s.u16(0);
    }
    // the rows in blocks of 32: their ROW records, then their cells
    qsizetype rowsAndCells = 0;
    for (size_t i = 0; i < cells.size(); ++i)
        rowsAndCells += (cells[i].text >= 0 ? 14 : 10) + (i == 0 || cells[i - 1].row != cells[i].row ? 20 : 0);
    const qsizetype rowsAndCellsAt = s.bytes.size();
    s.bytes.resize(rowsAndCellsAt + rowsAndCells);
    char* out = s.bytes.data() + rowsAndCellsAt;
    const auto put16 = [&](quint16 v) {
        qToLittleEndian(v, out);
        out += 2;
    };
    for (size_t blockStart = 0; blockStart < cells.size();) {
        size_t blockEnd = blockStart;
        for (int rows = 0; rows < 32 && blockEnd < cells.size(); ++rows) {
            const int row = cells[blockEnd].row;
            const int first = cells[blockEnd].column;
            while (blockEnd + 1 < cells.size() && cells[blockEnd + 1].row == row)
                ++blockEnd;
            for (quint16 v : {quint16(ROW), quint16(16), quint16(row), quint16(first),
                              quint16(cells[blockEnd].column + 1), quint16(0x00FF), quint16(0), quint16(0),
                              quint16(0x0100), kDefaultCellXf})
                put16(v);
            ++blockEnd;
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
        blockStart = blockEnd;
    }
    Q_ASSERT(out == s.bytes.constData() + s.bytes.size());
    s.record16(WINDOW2, {0x06B6, 0, 0, 0x0040, 0, 0, 0, 0, 0});
    s.record16(EOF_, {});
    CompoundFile::finishAroundStream(s.bytes, u"Workbook"_s);
    return s.bytes;
}

SheetWriteError SheetWriter::save(const QString& path) const
{
    SheetWriteError error;
    const QByteArray bytes = toBytes(&error);
    if (error.kind != Kind::None)
        return error;

    const QFileInfo target(path);
    QTemporaryFile temp(target.absolutePath() + u"/."_s + target.fileName() + u".XXXXXX"_s);
    if (!temp.open())
        return {Kind::CannotCreate, temp.errorString()};
    bool written = temp.write(bytes) == bytes.size() && temp.flush();
#ifdef Q_OS_UNIX
    written = written && ::fsync(temp.handle()) == 0;
#endif
    if (!written)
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

    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(temp.fileName()).toStdString()),
                            std::filesystem::path(QFile::encodeName(path).toStdString()), ec);
    if (ec)
        return {Kind::CannotReplace, QString::fromStdString(ec.message())};
    temp.setAutoRemove(false);
    return {};
}

} // namespace sheet
