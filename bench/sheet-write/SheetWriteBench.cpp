// Writing a list of 20,000 candidates under its heading to an .xls workbook,
// beside its floor: the same workbook, byte for byte, made the least way.
//
// Xls: the heading's five cells with their fonts, the header row and one row of
// four texts per candidate set into the writer (told their number first, as the
// export does), and the workbook saved.
// Floor: straight-line code that knows where this list's cells lie (the heading's
// two rows, then the grid) and writes the workbook into one buffer: the fixed
// records as they stand, each text looked up in an open-addressed table of the
// texts met so far and, when new, put straight into the string table; the cell
// records gathered behind the table and moved down after it once its length is
// known; the container's header, directory and allocation table around them.
// The buffer goes to a new file in one write(), which is flushed and renamed
// over the old one, the folder flushed (as durable as the program's save, less
// its temporary file's lock, mark and leftover sweep).
//
// Before anything is timed both write their file and the two are compared byte
// for byte: the bench stops when they differ.
//
//   bench_sheet_write                     the Google Benchmark runs
//   bench_sheet_write --interleaved=N     program, floor, program, floor … N each,
//                                         the median CPU time of each (process CPU:
//                                         user and system) and their ratio
//   bench_sheet_write --once=program|floor  one write, for counting instructions:
//     valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*OnceProgram*'
//       --toggle-collect='*OnceFloor*' bench_sheet_write --once=program   (or floor)
#include "../support/InterleavedRuns.h"
#include "platform/sheet/SheetWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Candidates = 20000;

struct Heading
{
    int row;
    int column;
    QString text;
    sheet::SheetFont font;
};

struct List
{
    QTemporaryDir dir;
    std::vector<Heading> heading;
    std::vector<QStringList> rows; // the header row, then one per candidate
};

const List& list()
{
    static const List l = [] {
        List l;
        const QString face = u"Times New Roman"_s;
        l.heading = {
            {2, 1, u"Trường THPT Nguyễn Trãi"_s, {face, 12, true}},    {4, 1, u"2026-2027"_s, {face, 10, true}},
            {2, 4, u"Danh sách học sinh"_s, {face, 14, true}},         {4, 5, u"Nhóm 12A"_s, {face, 12, true}},
            {4, 9, u"Số học sinh đăng ký: 20000"_s, {face, 10, true}},
        };
        const QStringList family = {u"Nguyễn"_s, u"Trần"_s, u"Lê"_s, u"Phạm"_s, u"Hoàng"_s, u"Vũ"_s};
        const QStringList middle = {u"Văn"_s, u"Thị"_s, u"Đức"_s, u"Minh"_s, u"Thu"_s};
        const QStringList given = {u"An"_s, u"Bình"_s, u"Cường"_s, u"Dũng"_s, u"Hường"_s, u"Ngọc"_s, u"Tuấn"_s};
        l.rows.push_back({u"STT"_s, u"Họ và tên"_s, u"Ngày sinh"_s, u"Giới tính"_s});
        for (int i = 0; i < Candidates; ++i) {
            const QString name = family.at(i % family.size()) + u' ' + middle.at(i / 7 % middle.size()) + u' '
                + given.at(i / 3 % given.size()) + u' ' + QString::number(i / 210);
            const QString birth
                = u"%1/%2/2008"_s.arg(i % 28 + 1, 2, 10, QChar(u'0')).arg(i % 12 + 1, 2, 10, QChar(u'0'));
            l.rows.push_back({QString::number(i + 1), name, birth, i % 2 ? u"Nam"_s : u"Nữ"_s});
        }
        return l;
    }();
    return l;
}

// The grid's first row and column, below the heading.
constexpr int kGridRow = 6;
constexpr int kGridColumn = 1;

bool WriteProgram(const List& l, const QString& path)
{
    sheet::SheetWriter writer;
    writer.reserve(qsizetype(2 * l.heading.size() + l.rows.size() * l.rows.front().size()));
    writer.setPageHeader(u"&A"_s);
    writer.setPageFooter(u"Page &P"_s);
    for (const Heading& h : l.heading) {
        writer.setText(h.row, h.column, h.text);
        writer.setFont(h.row, h.column, h.font);
    }
    for (size_t r = 0; r < l.rows.size(); ++r)
        for (qsizetype c = 0; c < l.rows[r].size(); ++c)
            writer.setText(int(kGridRow + r), int(kGridColumn + c), l.rows[r].at(c));
    return writer.save(path).kind == sheet::SheetWriteError::Kind::None;
}

// ---- The floor ----

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the floor writes the host's own bytes");

inline void put16(char* at, quint16 v)
{
    std::memcpy(at, &v, 2);
}
inline void put32(char* at, quint32 v)
{
    std::memcpy(at, &v, 4);
}

// The records of the workbook globals from BOF to BOOKBOOL, as they always stand.
const unsigned char kGlobalsOpening[] = {
    0x09, 0x08, 0x10, 0x00, 0x00, 0x06, 0x05, 0x00, 0xBB, 0x0D, 0xCC,
    0x07, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, // BOF
    0xE1, 0x00, 0x02, 0x00, 0xB0, 0x04,                   // INTERFACEHDR
    0xC1, 0x00, 0x02, 0x00, 0x00, 0x00,                   // MMS
    0xE2, 0x00, 0x00, 0x00,                               // INTERFACEEND
    0x42, 0x00, 0x02, 0x00, 0xB0, 0x04,                   // CODEPAGE
    0x61, 0x01, 0x02, 0x00, 0x00, 0x00,                   // DSF
    0x3D, 0x01, 0x02, 0x00, 0x01, 0x00,                   // TABID
    0x19, 0x00, 0x02, 0x00, 0x00, 0x00,                   // WINDOWPROTECT
    0x12, 0x00, 0x02, 0x00, 0x00, 0x00,                   // PROTECT
    0x13, 0x00, 0x02, 0x00, 0x00, 0x00,                   // PASSWORD
    0xAF, 0x01, 0x02, 0x00, 0x00, 0x00,                   // PROT4REV
    0xBC, 0x01, 0x02, 0x00, 0x00, 0x00,                   // PROT4REVPASS
    0x40, 0x00, 0x02, 0x00, 0x00, 0x00,                   // BACKUP
    0x8D, 0x00, 0x02, 0x00, 0x00, 0x00,                   // HIDEOBJ
    0x3D, 0x00, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00,
    0x20, 0x38, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x58, 0x02, // WINDOW1
    0x22, 0x00, 0x02, 0x00, 0x00, 0x00,                               // DATEMODE
    0x0E, 0x00, 0x02, 0x00, 0x01, 0x00,                               // PRECISION
    0xB7, 0x01, 0x02, 0x00, 0x00, 0x00,                               // REFRESHALL
    0xDA, 0x00, 0x02, 0x00, 0x00, 0x00,                               // BOOKBOOL
};

// The records of the worksheet from BOF to WSBOOL.
const unsigned char kSheetOpening[] = {
    0x09, 0x08, 0x10, 0x00, 0x00, 0x06, 0x10, 0x00, 0xBB, 0x0D, 0xCC, 0x07,
    0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00,                         // BOF
    0x0D, 0x00, 0x02, 0x00, 0x01, 0x00,                                     // CALCMODE
    0x0C, 0x00, 0x02, 0x00, 0x64, 0x00,                                     // CALCCOUNT
    0x0F, 0x00, 0x02, 0x00, 0x01, 0x00,                                     // REFMODE
    0x11, 0x00, 0x02, 0x00, 0x00, 0x00,                                     // ITERATION
    0x10, 0x00, 0x08, 0x00, 0xFC, 0xA9, 0xF1, 0xD2, 0x4D, 0x62, 0x50, 0x3F, // DELTA
    0x5F, 0x00, 0x02, 0x00, 0x01, 0x00,                                     // SAVERECALC
    0x2A, 0x00, 0x02, 0x00, 0x00, 0x00,                                     // PRINTHEADERS
    0x2B, 0x00, 0x02, 0x00, 0x00, 0x00,                                     // PRINTGRIDLINES
    0x82, 0x00, 0x02, 0x00, 0x01, 0x00,                                     // GRIDSET
    0x80, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // GUTS
    0x25, 0x02, 0x04, 0x00, 0x00, 0x00, 0xFF, 0x00,                         // DEFAULTROWHEIGHT
    0x81, 0x00, 0x02, 0x00, 0xC1, 0x04,                                     // WSBOOL
};

// HCENTER and VCENTER.
const unsigned char kCentring[] = {0x83, 0x00, 0x02, 0x00, 0x00, 0x00, 0x84, 0x00, 0x02, 0x00, 0x00, 0x00};

// WINDOW2 and EOF.
const unsigned char kSheetClosing[] = {0x3E, 0x02, 0x12, 0x00, 0xB6, 0x06, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00,
                                       0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00};

// An 8-bit text's characters (true), or false at the first that needs 16 bits.
inline bool narrow(const char16_t* from, qsizetype n, char* to)
{
    for (qsizetype k = 0; k < n; ++k) {
        if (from[k] > 0xFF)
            return false;
        to[k] = char(from[k]);
    }
    return true;
}

// A FONT record: `points` in whole points, bold, the face's characters (all of 8 bits here).
char* font(char* p, int points, bool bold, const QString& face)
{
    const qsizetype n = face.size();
    put16(p, 0x0031);
    put16(p + 2, quint16(16 + n));
    put16(p + 4, quint16(points * 20));
    put16(p + 6, bold ? 1 : 0);
    put16(p + 8, 0x7FFF);
    put16(p + 10, bold ? 700 : 400);
    std::memcpy(p + 12, "\0\0\0\0\x01\0", 6);
    p[18] = char(n);
    p[19] = 0;
    narrow(QStringView(face).utf16(), n, p + 20);
    return p + 20 + n;
}

// An XF record of `font`: a style's (no parent) or a cell's (the Normal style, its own font when not 0).
char* xf(char* p, quint16 font, bool style)
{
    put16(p, 0x00E0);
    put16(p + 2, 20);
    put16(p + 4, font);
    put16(p + 6, 0);
    put16(p + 8, style ? 0xFFF5 : 0x0001);
    p[10] = 0x20;
    p[11] = 0;
    p[12] = 0;
    p[13] = char(style ? 0 : (font ? 0x08 : 0));
    std::memset(p + 14, 0, 8);
    put16(p + 22, 0x20C0);
    return p + 24;
}

// A HEADER or FOOTER record.
char* pageText(char* p, quint16 type, const QString& text)
{
    const qsizetype n = text.size();
    put16(p, type);
    put16(p + 2, quint16(3 + n));
    put16(p + 4, quint16(n));
    p[6] = 0;
    narrow(QStringView(text).utf16(), n, p + 7);
    return p + 7 + n;
}

inline quint64 load64(const char* at)
{
    quint64 v;
    std::memcpy(&v, at, 8);
    return v;
}
inline quint64 load32(const char* at)
{
    quint32 v;
    std::memcpy(&v, at, 4);
    return v;
}

// A text's hash: its bytes 8 at a time, the last 8 (or 4 and 4 of a shorter one) overlapping.
inline quint32 hash(const char16_t* chars, qsizetype n)
{
    constexpr quint64 k = 0x9E3779B97F4A7C15ull;
    const char* s = reinterpret_cast<const char*>(chars);
    qsizetype bytes = 2 * n;
    quint64 h = quint64(bytes) * k;
    if (bytes >= 8) {
        const char* last = s + bytes - 8;
        for (; s < last; s += 8)
            h = (h ^ load64(s)) * k;
        h = (h ^ load64(last)) * k;
    } else if (bytes >= 4) {
        h = (h ^ (load32(s) | load32(s + bytes - 4) << 32)) * k;
    } else {
        h = (h ^ quint16(chars[0])) * k;
    }
    return quint32(h >> 32);
}

constexpr qsizetype kRecordData = 8224;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;

// The workbook of `l` in one buffer; its size in `*size`.
std::unique_ptr<char[]> FloorBytes(const List& l, qsizetype* size)
{
    const qsizetype gridRows = qsizetype(l.rows.size());
    const qsizetype gridColumns = l.rows.front().size();
    const qsizetype cells = qsizetype(l.heading.size()) + gridRows * gridColumns;
    const qsizetype rows = 2 + gridRows;

    // the heading's fonts, each once in the order first given, and each heading cell's XF
    quint16 headingXf[5];
    const Heading* fonts[5];
    int fontCount = 0;
    for (int i = 0; i < 5; ++i) {
        int f = 0;
        while (f < fontCount && !(fonts[f]->font == l.heading[size_t(i)].font))
            ++f;
        if (f == fontCount)
            fonts[fontCount++] = &l.heading[size_t(i)];
        headingXf[i] = quint16(16 + f);
    }

    // room: the texts at their widest, the cell records twice (gathered, then moved), the rest
    qsizetype textBytes = 0;
    for (const Heading& h : l.heading)
        textBytes += 3 + 2 * h.text.size();
    for (const QStringList& row : l.rows)
        for (const QString& t : row)
            textBytes += 3 + 2 * t.size();
    const qsizetype cellBytes = rows * 20 + cells * 14;
    const qsizetype streamBound = 4096 + textBytes + 5 * (textBytes / 8000 + 1) + 1100 + 2 * cellBytes;
    const qsizetype bound = 512 + streamBound + 4096 + 512 + 512 * (streamBound / 512 / 127 + 2);
    std::unique_ptr<char[]> buffer(new char[size_t(bound)]);
    char* const file = buffer.get();
    char* const stream = file + 512;

    // the globals up to the string table
    char* p = stream;
    std::memcpy(p, kGlobalsOpening, sizeof kGlobalsOpening);
    p += sizeof kGlobalsOpening;
    for (int i = 0; i < 4; ++i)
        p = font(p, 10, false, u"Arial"_s);
    for (int f = 0; f < fontCount; ++f)
        p = font(p, fonts[f]->font.points, fonts[f]->font.bold, fonts[f]->font.name);
    for (int i = 0; i < 15; ++i)
        p = xf(p, 0, true);
    p = xf(p, 0, false);
    for (int f = 0; f < fontCount; ++f)
        p = xf(p, quint16(5 + f), false);
    std::memcpy(p, "\x93\x02\x04\x00\x00\x80\x00\xFF\x60\x01\x02\x00\x01\x00", 14); // STYLE, USESELFS
    p += 14;
    char* const sheetAt = p + 4;
    std::memcpy(p, "\x85\x00\x0E\x00\0\0\0\0\0\0\x06\0Sheet1", 18); // BOUNDSHEET
    p += 18;

    // the string table, its texts written as the cells meet them; the cells gathered behind it
    char* const sst = p;
    char* record = p; // the SST or CONTINUE record being filled
    std::memcpy(p, "\xFC\x00\x00\x00", 4);
    put32(p + 4, quint32(cells));
    p += 12;
    char* recordEnd = record + 4 + kRecordData;
    char* const gathered = stream + streamBound - cellBytes;
    char* c = gathered;

    size_t places = 16;
    while (places * 3 < 4 * size_t(cells))
        places *= 2;
    const quint32 mask = quint32(places - 1);
    std::unique_ptr<quint32[]> table(new quint32[places]()); // a text's number + 1, 0 for none
    std::unique_ptr<const char16_t*[]> known(new const char16_t*[size_t(cells)]);
    std::unique_ptr<quint64[]> knownLengthAndHash(new quint64[size_t(cells)]);
    std::unique_ptr<quint64[]> indexAt(new quint64[size_t(cells)]); // a text's place: its record's offset, its position
    quint32 count = 0;

    // the number of a text in the table, written there when new
    const auto number = [&](const QString& text) -> quint32 {
        const char16_t* chars = QStringView(text).utf16();
        const qsizetype n = text.size();
        const quint32 h = hash(chars, n);
        const quint64 lengthAndHash = quint64(n) << 32 | h;
        quint32 place = h & mask;
        for (;; place = (place + 1) & mask) {
            const quint32 slot = table[place];
            if (slot == 0)
                break;
            if (knownLengthAndHash[slot - 1] == lengthAndHash
                && std::memcmp(known[slot - 1], chars, size_t(2 * n)) == 0)
                return slot - 1;
        }
        table[place] = count + 1;
        known[count] = chars;
        knownLengthAndHash[count] = lengthAndHash;
        qsizetype width = 1;
        if (narrow(chars, n, p + 3)) {
            p[2] = 0;
        } else {
            width = 2;
            std::memcpy(p + 3, chars, size_t(2 * n));
            p[2] = 1;
        }
        put16(p, quint16(n));
        if (3 + width * n <= recordEnd - p) {
            indexAt[count] = quint64(p - record) << 32 | quint32(p - stream);
            p += 3 + width * n;
            return count++;
        }
        // across records (no text here holds a pair of surrogates)
        if (recordEnd - p < 3 + width) {
            put16(record + 2, quint16(p - record - 4));
            record = p;
            put32(p, 0x0000003C);
            p += 4;
            recordEnd = p + kRecordData;
        }
        indexAt[count] = quint64(p - record) << 32 | quint32(p - stream);
        put16(p, quint16(n));
        p[2] = char(width - 1);
        p += 3;
        for (qsizetype at = 0; at < n;) {
            const qsizetype piece = std::min(n - at, (recordEnd - p) / width);
            if (width == 1)
                narrow(chars + at, piece, p);
            else
                std::memcpy(p, chars + at, size_t(2 * piece));
            p += width * piece;
            at += piece;
            if (at == n)
                break;
            put16(record + 2, quint16(p - record - 4));
            record = p;
            put32(p, 0x0000003C);
            p[4] = char(width - 1);
            p += 5;
            recordEnd = record + 4 + kRecordData;
        }
        return count++;
    };
    const auto rowRecord = [&](quint16 row, quint16 first, quint16 last) {
        put32(c, 0x00100208);
        put16(c + 4, row);
        put16(c + 6, first);
        put16(c + 8, quint16(last + 1));
        std::memcpy(c + 10, "\xFF\0\0\0\0\0\0\x01\x0F\0", 10);
        c += 20;
    };
    const auto cell = [&](quint16 row, quint16 column, quint16 xfIndex, const QString& text) {
        const quint32 n = number(text);
        put32(c, 0x000A00FD);
        put16(c + 4, row);
        put16(c + 6, column);
        put16(c + 8, xfIndex);
        put32(c + 10, n);
        c += 14;
    };

    // the first block: the heading's two rows (B3 E3; B5 F5 J5) and the grid's first 30
    const auto heading = [&](int i) {
        const Heading& h = l.heading[size_t(i)];
        cell(quint16(h.row), quint16(h.column), headingXf[i], h.text);
    };
    const quint16 lastColumn = quint16(kGridColumn + gridColumns - 1);
    for (qsizetype r = 0; r < gridRows; r += (r == 0 ? 30 : 32)) {
        const qsizetype blockRows = std::min<qsizetype>(r == 0 ? 30 : 32, gridRows - r);
        if (r == 0) {
            rowRecord(2, 1, 4);
            rowRecord(4, 1, 9);
        }
        for (qsizetype k = 0; k < blockRows; ++k)
            rowRecord(quint16(kGridRow + r + k), kGridColumn, lastColumn);
        if (r == 0) {
            heading(0);
            heading(2);
            heading(1);
            heading(3);
            heading(4);
        }
        for (qsizetype k = r; k < r + blockRows; ++k) {
            const QStringList& row = l.rows[size_t(k)];
            for (qsizetype column = 0; column < gridColumns; ++column)
                cell(quint16(kGridRow + k), quint16(kGridColumn + column), 15, row.at(column));
        }
    }
    put16(record + 2, quint16(p - record - 4));
    put32(sst + 8, count); // the number of distinct texts

    // EXTSST: every bucket's first text
    const quint32 bucket = std::max<quint32>(8, (count + 127) / 128);
    const quint32 buckets = (count + bucket - 1) / bucket;
    put16(p, 0x00FF);
    put16(p + 2, quint16(2 + 8 * buckets));
    put16(p + 4, quint16(bucket));
    p += 6;
    for (quint32 i = 0; i < count; i += bucket) {
        put32(p, quint32(indexAt[i]));
        put32(p + 4, quint32(indexAt[i] >> 32));
        p += 8;
    }
    put32(p, 0x0000000A); // EOF
    p += 4;

    // the worksheet
    put32(sheetAt, quint32(p - stream));
    std::memcpy(p, kSheetOpening, sizeof kSheetOpening);
    p += sizeof kSheetOpening;
    p = pageText(p, 0x0014, u"&A"_s);
    p = pageText(p, 0x0015, u"Page &P"_s);
    std::memcpy(p, kCentring, sizeof kCentring);
    p += sizeof kCentring;
    put32(p, 0x000E0200); // DIMENSIONS: rows 2 to the grid's last, columns B to J
    put32(p + 4, 2);
    put32(p + 8, quint32(kGridRow + gridRows));
    put16(p + 12, 1);
    put16(p + 14, 10);
    put16(p + 16, 0);
    p += 18;
    std::memmove(p, gathered, size_t(cellBytes));
    p += cellBytes;
    std::memcpy(p, kSheetClosing, sizeof kSheetClosing);
    p += sizeof kSheetClosing;

    // the container: the stream's sectors, the directory's, the allocation table's
    const qsizetype streamSize = p - stream;
    const qsizetype streamSectors = (streamSize + 511) / 512;
    qsizetype fatSectors = 0;
    while (fatSectors * 128 < streamSectors + 1 + fatSectors)
        ++fatSectors;
    std::memset(p, 0, size_t(512 * streamSectors - streamSize));
    char* directory = stream + 512 * streamSectors;
    std::memset(directory, 0, 512);
    std::memcpy(directory, u"Root Entry", 20);
    std::memcpy(directory + 0x40, "\x16\x00\x05\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01\x00\x00\x00", 16);
    put32(directory + 0x74, kEndOfChain);
    std::memcpy(directory + 128, u"Workbook", 16);
    std::memcpy(directory + 128 + 0x40, "\x12\x00\x02\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 16);
    put32(directory + 128 + 0x78, quint32(streamSize));
    std::memset(directory + 256 + 0x44, 0xFF, 12);
    std::memset(directory + 384 + 0x44, 0xFF, 12);
    char* fat = directory + 512;
    std::memset(fat, 0xFF, size_t(512 * fatSectors));
    auto* ids = reinterpret_cast<quint32*>(fat);
    for (qsizetype id = 0; id + 1 < streamSectors; ++id)
        ids[id] = quint32(id + 1);
    ids[streamSectors - 1] = kEndOfChain;
    ids[streamSectors] = kEndOfChain; // the directory
    for (qsizetype f = 0; f < fatSectors; ++f)
        ids[streamSectors + 1 + f] = 0xFFFFFFFD;

    // the header
    std::memset(file, 0, 512);
    std::memcpy(file, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    std::memcpy(file + 0x18, "\x3E\x00\x03\x00\xFE\xFF\x09\x00\x06\x00", 10);
    put32(file + 0x2C, quint32(fatSectors));
    put32(file + 0x30, quint32(streamSectors));
    put32(file + 0x38, 4096);
    put32(file + 0x3C, kEndOfChain);
    put32(file + 0x44, kEndOfChain);
    std::memset(file + 0x4C, 0xFF, 4 * 109);
    for (qsizetype f = 0; f < fatSectors; ++f)
        put32(file + 0x4C + 4 * f, quint32(streamSectors + 1 + f));

    *size = 512 * (1 + streamSectors + 1 + fatSectors);
    return buffer;
}

// The floor's file: its bytes in a new file by one write(), flushed, renamed over the old one, the folder flushed.
bool WriteFloor(const List& l, const QString& path)
{
    qsizetype size = 0;
    const std::unique_ptr<char[]> bytes = FloorBytes(l, &size);
    const QByteArray to = QFile::encodeName(path);
    const QByteArray temporary = to + ".floor";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.get(), size_t(size)) == ssize_t(size) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written || ::rename(temporary.constData(), to.constData()) != 0)
        return false;
    const int folder
        = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = folder >= 0 && ::fsync(folder) == 0;
    return ::close(folder) == 0 && synced;
}

QString programPath()
{
    return list().dir.filePath(u"ds.xls"_s);
}
QString floorPath()
{
    return list().dir.filePath(u"floor.xls"_s);
}

// Both files written and compared; false (with the first differing byte told) when they differ.
bool SameBytes()
{
    const List& l = list();
    if (!WriteProgram(l, programPath()) || !WriteFloor(l, floorPath())) {
        std::fprintf(stderr, "a workbook could not be written\n");
        return false;
    }
    QFile a(programPath());
    QFile b(floorPath());
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return false;
    const QByteArray program = a.readAll();
    const QByteArray floor = b.readAll();
    if (program == floor)
        return true;
    qsizetype at = 0;
    while (at < program.size() && at < floor.size() && program[at] == floor[at])
        ++at;
    std::fprintf(stderr, "the floor's workbook differs from the program's: %lld and %lld bytes, first at byte %lld\n",
                 static_cast<long long>(program.size()), static_cast<long long>(floor.size()),
                 static_cast<long long>(at));
    return false;
}

void Floor(benchmark::State& state)
{
    const List& l = list();
    for (auto _ : state) {
        if (!WriteFloor(l, floorPath())) {
            state.SkipWithError("the floor's workbook could not be written");
            return;
        }
    }
    state.counters["bytes"] = double(QFile(floorPath()).size());
}

void Xls(benchmark::State& state)
{
    const List& l = list();
    for (auto _ : state) {
        if (!WriteProgram(l, programPath())) {
            state.SkipWithError("the workbook could not be written");
            return;
        }
    }
    state.counters["bytes"] = double(QFile(programPath()).size());
}

// The machine is shared: with --benchmark_repetitions the fastest run is reported too.
double Fastest(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

// One write each, kept out of line so that callgrind counts it alone.
[[gnu::noinline]] bool OnceProgram()
{
    return WriteProgram(list(), programPath());
}
[[gnu::noinline]] bool OnceFloor()
{
    return WriteFloor(list(), floorPath());
}

using benchsupport::median;
using benchsupport::processSeconds;

// Program, floor, program, floor … `rounds` each after one untimed round of both.
int Interleaved(int rounds)
{
    std::vector<double> program;
    std::vector<double> floor;
    for (int i = 0; i <= rounds; ++i) {
        const double t0 = processSeconds();
        const bool a = OnceProgram();
        const double t1 = processSeconds();
        const bool b = OnceFloor();
        const double t2 = processSeconds();
        if (!a || !b)
            return 1;
        if (i > 0) {
            program.push_back(t1 - t0);
            floor.push_back(t2 - t1);
        }
    }
    const double p = median(program);
    const double f = median(floor);
    std::printf("CPU median of %d interleaved rounds: program %.2f ms, floor %.2f ms, ratio %.2f\n", rounds, p * 1e3,
                f * 1e3, p / f);
    return 0;
}

} // namespace

BENCHMARK(Floor)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
BENCHMARK(Xls)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

int main(int argc, char** argv)
{
    list(); // made before anything is counted
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--once=program")
            return OnceProgram() ? 0 : 1;
        if (arg == "--once=floor")
            return OnceFloor() ? 0 : 1;
    }
    if (!SameBytes())
        return 1;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith("--interleaved="))
            return Interleaved(std::max(5, arg.mid(14).toInt()));
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
