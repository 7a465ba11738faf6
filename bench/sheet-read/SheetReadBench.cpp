// Reading hostile workbooks of about 1 MB, each made to cost the reader as
// much time as it can: the reader reads or refuses any file in time that
// grows linearly with its size, under a second for 1 MB.
//
// MarksAtTheLimit: shared strings of letters each under the most combining
// marks a letter may carry, in an order that composing reorders.
// TibetanVowels: letters under vowels that each decompose into two marks.
// Decomposed: long texts of decomposed Vietnamese letters.
// OverlongRun: texts of one letter under 30,000 marks (refused as damaged).
// Biff5Labels: Excel 5 texts of 60,000 bytes over CONTINUE records, tone marks
// apart from their letters (code page 1258).
// SharedFormat: 40,000 XFs sharing one format of 8,000 characters.
//
// Reading large workbooks, each beside its floor, which reads the same cells and
// texts the least way: the records these workbooks hold walked without a check,
// straight into the program's shape of result (16-byte cell entries, the texts
// end to end, where each shared string starts). Before a floor is first timed its
// result is compared with the program's (every sheet's name, every cell's place
// and value, every cell's text): it is not timed when they differ.
// Dense: 16,384 rows of 256 numbers, a MULRK record a row (25 MB).
// ManySheets: 100,000 worksheets of one number each (6 MB).
// SharedStrings: 2.5 million shared strings of one letter (10 MB), 2,500 cells.
// RkCells: 1,000,000 cells, an RK record each (14 MB).
// BottomUp: 65,536 rows of 256 numbers stored from the last row up, a MULRK
// record a row, in a file (102 MB) whose stream does not lie in one run of
// sectors: read from the file as the import reads it, the stream gathered and
// the cells sorted. It reports peak_MiB with the file's bytes counted, malloc
// as the program has it, beside bound_MiB (5 times the file and 50 MB).
// Each reports, from one read in a child process, peak_MiB (the most resident
// memory the read adds to the process, the file already in memory) and
// bytes_a_cell (the heap its result holds, per cell; per string for
// SharedStrings; the floor's counts the room it takes and never touches).
// Compare the program with its floor:
//   bench_sheet_read --interleaved=N   for each of the four: program, floor,
//     program, floor … N each, the median CPU time (process CPU: user and
//     system) of each and their ratio
//   bench_sheet_read --once=SharedStrings (or SharedStringsFloor, Dense, ...):
//     one read, for counting instructions:
//     valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*OnceProgram*'
//       --toggle-collect='*OnceFloor*' bench_sheet_read --once=SharedStrings
#include "../support/InterleavedRuns.h"
#include "platform/sheet/CompoundFile.h"
#include "platform/sheet/SheetReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kMegabyte = 1 << 20;

QByteArray record(quint16 id, const QByteArray& body)
{
    QByteArray out(4, '\0');
    qToLittleEndian<quint16>(id, out.data());
    qToLittleEndian<quint16>(quint16(body.size()), out.data() + 2);
    return out + body;
}

QByteArray u16(int v)
{
    QByteArray out(2, '\0');
    qToLittleEndian<quint16>(quint16(v), out.data());
    return out;
}

QByteArray u32(quint32 v)
{
    QByteArray out(4, '\0');
    qToLittleEndian<quint32>(v, out.data());
    return out;
}

QByteArray wide(const QString& text)
{
    QByteArray out;
    for (const QChar c : text)
        out += u16(c.unicode());
    return out;
}

// A workbook stream of one sheet holding `cells`, after `globals`.
QByteArray workbook(const QByteArray& globals, const QByteArray& cells, bool biff8 = true)
{
    const auto bof = [&](int type) {
        return record(0x0809,
                      biff8 ? u16(0x0600) + u16(type) + QByteArray(12, '\0')
                            : u16(0x0500) + u16(type) + QByteArray(4, '\0'));
    };
    const QByteArray eof = record(0x000A, {});
    const QByteArray name = biff8 ? QByteArray("\x01\x01", 2) + wide(u"S"_s) : QByteArray("\x01S", 2);
    const qsizetype head = (bof(5) + globals + record(0x0085, u32(0) + u16(0) + name) + eof).size();
    return bof(5) + globals + record(0x0085, u32(quint32(head)) + u16(0) + name) + eof + bof(0x10) + cells + eof;
}

// Shared strings of `text` filling about 1 MB, each in records of its own
// (CONTINUE records with the option byte of wide characters), and a cell for each.
QByteArray sharedStrings(const QString& text)
{
    const int count = int(kMegabyte / (2 * text.size() + 3));
    QByteArray table;
    QByteArray body = u32(quint32(count)) + u32(quint32(count));
    quint16 id = 0x00FC;
    QByteArray cells;
    for (int i = 0; i < count; ++i) {
        if (body.size() + 3 > 8224) {
            table += record(id, body);
            id = 0x003C;
            body.clear();
        }
        body += u16(int(text.size())) + '\x01';
        QByteArray s = wide(text);
        while (body.size() + s.size() > 8224) {
            const qsizetype room = (8224 - body.size()) / 2 * 2;
            table += record(id, body + s.left(room));
            id = 0x003C;
            body = QByteArray("\x01", 1);
            s = s.mid(room);
        }
        body += s;
        cells += record(0x00FD, u16(i % 65536) + u16(i / 65536) + u16(15) + u32(quint32(i)));
    }
    table += record(id, body);
    return workbook(table, cells);
}

void read(benchmark::State& state, const QByteArray& stream, const QString& name, bool readable)
{
    const QByteArray file = sheet::CompoundFile::withStream(name, stream);
    for (auto _ : state) {
        const sheet::WorkbookReadResult result = sheet::ReadWorkbook(file);
        if (result.ok() != readable)
            state.SkipWithError("read otherwise than expected");
        benchmark::DoNotOptimize(result.sheets.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * file.size());
}

void MarksAtTheLimit(benchmark::State& state)
{
    static const QByteArray s = sharedStrings(QString(u"a"_s + u"\u0301\u0323"_s.repeated(16)).repeated(900));
    read(state, s, u"Workbook"_s, true);
}

void TibetanVowels(benchmark::State& state)
{
    static const QByteArray s = sharedStrings(QString(u"\u0F40"_s + u"\u0F73"_s.repeated(32)).repeated(900));
    read(state, s, u"Workbook"_s, true);
}

void Decomposed(benchmark::State& state)
{
    static const QByteArray s
        = sharedStrings(u"Nguyễn Thị Hường, Đỗ Ánh Dương; "_s.normalized(QString::NormalizationForm_D).repeated(600));
    read(state, s, u"Workbook"_s, true);
}

void OverlongRun(benchmark::State& state)
{
    static const QByteArray s = sharedStrings(u"a"_s + u"\u0301\u0323"_s.repeated(15000));
    read(state, s, u"Workbook"_s, false);
}

void Biff5Labels(benchmark::State& state)
{
    static const QByteArray s = [] {
        QByteArray text;
        while (text.size() < 60000)
            text += "a\xEC\xF2\xEC\xF2\xEC\xF2\xEC\xF2";
        QByteArray cells;
        for (int row = 0; cells.size() < kMegabyte; ++row) {
            const QByteArray body = u16(row) + u16(0) + u16(15) + u16(int(text.size())) + text;
            cells += record(0x0204, body.left(2080));
            for (qsizetype at = 2080; at < body.size(); at += 2080)
                cells += record(0x003C, body.mid(at, 2080));
        }
        return workbook(record(0x0042, u16(1258)), cells, false);
    }();
    read(state, s, u"Book"_s, true);
}

void SharedFormat(benchmark::State& state)
{
    static const QByteArray s = [] {
        const QString format = u"\""_s + QString(8000, u'x') + u"\""_s;
        QByteArray globals = record(0x041E, u16(164) + u16(int(format.size())) + '\x01' + wide(format));
        for (int i = 0; i < 40000; ++i)
            globals += record(0x00E0, u16(0) + u16(164) + QByteArray(16, '\0'));
        return workbook(globals, record(0x0203, u16(0) + u16(0) + u16(20000) + QByteArray(8, '\0')));
    }();
    read(state, s, u"Workbook"_s, true);
}

// ---- Large workbooks ----

// malloc keeps what it frees (no mmap, no trim), so that the rounds after the
// first are timed without the page faults of fresh memory, which are dear on a
// virtual machine and would weigh alike on the program and its floor. The
// peaks are measured after malloc_trim().
const bool kMemoryKept = mallopt(M_MMAP_MAX, 0) == 1 && mallopt(M_TRIM_THRESHOLD, 1 << 30) == 1;

// A workbook stream written front to back, its sheets' positions filled in as they come.
class StreamMaker
{
public:
    void put16(int v)
    {
        char b[2];
        qToLittleEndian<quint16>(quint16(v), b);
        s_.append(b, 2);
    }
    void put32(quint32 v)
    {
        char b[4];
        qToLittleEndian<quint32>(v, b);
        s_.append(b, 4);
    }
    void put64(double v)
    {
        char b[8];
        std::memcpy(b, &v, 8);
        s_.append(b, 8);
    }
    void begin(int id)
    {
        start_ = s_.size();
        put16(id);
        put16(0);
    }
    void end() { qToLittleEndian<quint16>(quint16(s_.size() - start_ - 4), s_.data() + start_ + 2); }
    qsizetype bodySize() const { return s_.size() - start_ - 4; }
    void bof(int type)
    {
        begin(0x0809);
        put16(0x0600);
        put16(type);
        s_.append(12, '\0');
        end();
    }
    void eof()
    {
        begin(0x000A);
        end();
    }
    // The globals' BOF, 16 XFs of the General format and `strings` shared
    // strings of one letter each; sheets come next.
    void globals(int strings = 0)
    {
        s_.reserve(32 * kMegabyte);
        bof(0x0005);
        for (int i = 0; i < 16; ++i) {
            begin(0x00E0);
            put16(0);
            put16(0);
            s_.append(16, '\0');
            end();
        }
        if (strings == 0)
            return;
        begin(0x00FC);
        put32(quint32(strings));
        put32(quint32(strings));
        for (int i = 0; i < strings; ++i) {
            if (bodySize() + 4 > 8224) {
                end();
                begin(0x003C);
            }
            put16(1);
            s_.append('\0');
            s_.append(char('a' + i % 26));
        }
        end();
    }
    void sheetEntry(const QByteArray& name)
    {
        begin(0x0085);
        positions_.push_back(s_.size());
        put32(0);
        put16(0);
        s_.append(char(name.size()));
        s_.append('\0');
        s_.append(name);
        end();
    }
    void beginSheet(qsizetype index)
    {
        qToLittleEndian<quint32>(quint32(s_.size()), s_.data() + positions_[size_t(index)]);
        bof(0x0010);
    }
    QByteArray& bytes() { return s_; }

private:
    QByteArray s_;
    qsizetype start_ = 0;
    std::vector<qsizetype> positions_;
};

// A workbook file and where its stream lies in it.
struct Book
{
    QByteArray file;
    qsizetype cells = 0; // or strings, for SharedStrings
    QByteArrayView stream() const
    {
        return QByteArrayView(file.constData() + sheet::CompoundFile::HeaderSize, streamSize);
    }
    qsizetype streamSize = 0;
    mutable bool checked = false; // the floor's cells and texts found the program's
};

Book book(StreamMaker& m, qsizetype cells)
{
    Book b;
    b.streamSize = m.bytes().size();
    b.file = sheet::CompoundFile::withStream(u"Workbook"_s, m.bytes());
    m.bytes() = {};
    b.cells = cells;
    return b;
}

const Book& dense()
{
    static const Book b = [] {
        StreamMaker m;
        m.globals();
        m.sheetEntry("Dense");
        m.eof();
        m.beginSheet(0);
        for (int row = 0; row < 16384; ++row) {
            m.begin(0x00BD);
            m.put16(row);
            m.put16(0);
            for (int column = 0; column < 256; ++column) {
                m.put16(15);
                m.put32(quint32((row * 31 + column * 7) % 1000) << 2 | 3); // hundredths
            }
            m.put16(255);
            m.end();
        }
        m.eof();
        return book(m, 16384 * 256);
    }();
    return b;
}

const Book& manySheets()
{
    static const Book b = [] {
        constexpr int kSheets = 100000;
        StreamMaker m;
        m.globals();
        for (int i = 0; i < kSheets; ++i)
            m.sheetEntry("Sheet" + QByteArray::number(i + 1));
        m.eof();
        for (int i = 0; i < kSheets; ++i) {
            m.beginSheet(i);
            m.begin(0x0203);
            m.put16(0);
            m.put16(0);
            m.put16(15);
            m.put64(i + 0.5);
            m.end();
            m.eof();
        }
        return book(m, kSheets);
    }();
    return b;
}

const Book& sharedStringTable()
{
    static const Book b = [] {
        constexpr int kStrings = 2500000;
        StreamMaker m;
        m.globals(kStrings);
        m.sheetEntry("Strings");
        m.eof();
        m.beginSheet(0);
        for (int i = 0; i < kStrings / 1000; ++i) {
            m.begin(0x00FD);
            m.put16(i);
            m.put16(0);
            m.put16(15);
            m.put32(quint32(i * 1000));
            m.end();
        }
        m.eof();
        return book(m, kStrings);
    }();
    return b;
}

const Book& rkCells()
{
    static const Book b = [] {
        StreamMaker m;
        m.globals();
        m.sheetEntry("Rk");
        m.eof();
        m.beginSheet(0);
        for (int row = 0; row < 4000; ++row) {
            for (int column = 0; column < 250; ++column) {
                m.begin(0x027E);
                m.put16(row);
                m.put16(column);
                m.put16(15);
                m.put32(quint32(row * 250 + column) << 2 | 2); // an integer
                m.end();
            }
        }
        m.eof();
        return book(m, 1000000);
    }();
    return b;
}

// A workbook file whose stream's second and third sectors are swapped: its chain 0, 2, 1, 3, ...
QByteArray streamApart(QByteArray file)
{
    const auto sectorAt = [](quint32 sector) { return (qsizetype(sector) + 1) * 512; };
    const qsizetype fat = sectorAt(qFromLittleEndian<quint32>(file.constData() + 0x4C));
    const QByteArray second = file.mid(sectorAt(1), 512);
    std::memcpy(file.data() + sectorAt(1), file.constData() + sectorAt(2), 512);
    std::memcpy(file.data() + sectorAt(2), second.constData(), 512);
    qToLittleEndian<quint32>(2, file.data() + fat);
    qToLittleEndian<quint32>(1, file.data() + fat + 8);
    qToLittleEndian<quint32>(3, file.data() + fat + 4);
    return file;
}
// The file of BottomUp, written once.
struct BookFile
{
    QTemporaryDir dir;
    QString path;
    qsizetype size = 0;
};
const BookFile& bottomUp()
{
    static const BookFile* const b = [] {
        auto* f = new BookFile;
        StreamMaker m;
        m.globals();
        m.sheetEntry("BottomUp");
        m.eof();
        m.beginSheet(0);
        for (int row = 65535; row >= 0; --row) {
            m.begin(0x00BD);
            m.put16(row);
            m.put16(0);
            for (int column = 0; column < 256; ++column) {
                m.put16(15);
                m.put32(quint32((row * 31 + column * 7) % 1000) << 2 | 3); // hundredths
            }
            m.put16(255);
            m.end();
        }
        m.eof();
        const QByteArray file = streamApart(sheet::CompoundFile::withStream(u"Workbook"_s, m.bytes()));
        m.bytes() = {};
        f->path = f->dir.filePath(u"bottom-up.xls"_s);
        QFile out(f->path);
        if (out.open(QIODevice::WriteOnly) && out.write(file) == file.size())
            f->size = file.size();
        return f;
    }();
    return *b;
}
// The floor: the records walked without a check, straight into the shape the
// program's result has: 16-byte cell entries (the sheet's number, the row, the
// column, a kind and the value), the texts end to end as UTF-16 and where each
// shared string starts. It reads only the records these workbooks hold and
// takes them as they are: BOUNDSHEET (its name copied into the texts at once),
// SST with its CONTINUE records (no string here goes on in the next record),
// and in each sheet, up to its first EOF, RK, MULRK, NUMBER and LABELSST.
struct FloorCell
{
    quint32 sheet;
    quint16 row;
    quint8 column;
    quint8 kind; // 0 a number, 1 an integer, 2 a shared string (value: its index)
    double value;
};
static_assert(sizeof(FloorCell) == 16);

struct FloorSheet
{
    quint32 position;  // of its BOF in the stream
    quint32 nameStart; // in the texts
    quint32 nameLength;
};

struct Floor
{
    std::vector<FloorCell> cells;
    std::unique_ptr<char16_t[]> texts; // the shared strings and the sheets' names, in the order met
    std::unique_ptr<quint32[]> starts; // where each shared string starts, then where the last ends
    quint32 strings = 0;
    std::vector<FloorSheet> sheets;

    QStringView sharedString(quint32 i) const
    {
        return QStringView(texts.get() + starts[i], qsizetype(starts[i + 1] - starts[i]));
    }
    QStringView name(const FloorSheet& s) const { return QStringView(texts.get() + s.nameStart, s.nameLength); }
};

Floor floorRead(QByteArrayView s)
{
    const auto* const p = reinterpret_cast<const uchar*>(s.data());
    const auto at16 = [p](qsizetype at) { return qFromLittleEndian<quint16>(p + at); };
    const auto at32 = [p](qsizetype at) { return qFromLittleEndian<quint32>(p + at); };
    Floor f;
    // a character takes at least a byte of the stream and a string three: room enough,
    // most of it never touched
    f.texts.reset(new char16_t[size_t(s.size())]);
    char16_t* out = f.texts.get();
    f.cells.reserve(size_t(s.size() / 6));
    qsizetype at = 0;
    for (;;) {
        const quint16 id = at16(at);
        const qsizetype body = at + 4;
        at = body + at16(at + 2);
        if (id == 0x0085) {
            const quint32 start = quint32(out - f.texts.get());
            const quint8 count = p[body + 6];
            const uchar* chars = p + body + 8;
            if (p[body + 7] & 1) {
                for (int k = 0; k < count; ++k)
                    out[k] = qFromLittleEndian<quint16>(chars + 2 * k);
            } else {
                for (int k = 0; k < count; ++k)
                    out[k] = chars[k];
            }
            out += count;
            f.sheets.push_back({at32(body), start, count});
        } else if (id == 0x00FC) {
            const quint32 count = at32(body + 4);
            f.starts.reset(new quint32[size_t(count) + 1]);
            quint32* starts = f.starts.get();
            char16_t* const base = f.texts.get();
            quint32 used = quint32(out - base);
            *starts++ = used;
            const uchar* in = p + body + 8;
            const uchar* end = p + at;
            for (quint32 i = 0; i < count; ++i) {
                if (in == end) { // the next CONTINUE record
                    in = end + 4;
                    end = in + qFromLittleEndian<quint16>(end + 2);
                }
                const quint32 chars = quint32(in[0] | in[1] << 8);
                const uchar* c = in + 3;
                char16_t* to = base + used;
                if (in[2] & 1) {
                    for (quint32 k = 0; k < chars; ++k)
                        to[k] = char16_t(c[2 * k] | c[2 * k + 1] << 8);
                    in = c + 2 * chars;
                } else {
                    for (quint32 k = 0; k < chars; ++k)
                        to[k] = c[k];
                    in = c + chars;
                }
                used += chars;
                *starts++ = used;
            }
            out = base + used;
            f.strings = count;
            at = end - p;
        } else if (id == 0x000A) {
            break;
        }
    }
    for (size_t i = 0; i < f.sheets.size(); ++i) {
        at = f.sheets[i].position;
        for (;;) {
            const quint16 id = at16(at);
            const qsizetype length = at16(at + 2);
            const qsizetype body = at + 4;
            at = body + length;
            if (id == 0x000A)
                break;
            const auto rk = [&](quint16 row, quint16 column, quint32 v) {
                FloorCell c{quint32(i), row, quint8(column), 0, 0};
                const bool hundredths = v & 1;
                if (v & 2) {
                    const qint32 whole = qint32(v) >> 2;
                    c.kind = hundredths ? 0 : 1;
                    c.value = hundredths ? whole / 100.0 : whole;
                } else {
                    const quint64 bits = quint64(v & 0xFFFFFFFC) << 32;
                    std::memcpy(&c.value, &bits, 8);
                    if (hundredths)
                        c.value /= 100;
                }
                f.cells.push_back(c);
            };
            switch (id) {
            case 0x027E: rk(at16(body), at16(body + 2), at32(body + 6)); break;
            case 0x00BD: {
                const quint16 row = at16(body);
                const quint16 first = at16(body + 2);
                for (qsizetype k = 0; k < (length - 6) / 6; ++k)
                    rk(row, quint16(first + k), at32(body + 6 + 6 * k));
                break;
            }
            case 0x0203: {
                FloorCell c{quint32(i), at16(body), quint8(at16(body + 2)), 0, 0};
                std::memcpy(&c.value, p + body + 6, 8);
                f.cells.push_back(c);
                break;
            }
            case 0x00FD:
                f.cells.push_back({quint32(i), at16(body), quint8(at16(body + 2)), 2, double(at32(body + 6))});
                break;
            default: break;
            }
        }
    }
    return f;
}

// Whether the floor read the same sheets, names, cells and texts as the program;
// what differs first is told on stderr.
bool sameAsProgram(const Floor& f, const sheet::WorkbookReadResult& program)
{
    const auto differs = [](const QString& what) {
        std::fprintf(stderr, "the floor differs from the program: %s\n", qPrintable(what));
        return false;
    };
    if (!program.ok())
        return differs(u"the program did not read the workbook"_s);
    if (qsizetype(f.sheets.size()) != program.sheets.size())
        return differs(u"%1 sheets, the program %2"_s.arg(f.sheets.size()).arg(program.sheets.size()));
    size_t next = 0; // the floor's cells in the order read, which is each sheet's order
    for (size_t i = 0; i < f.sheets.size(); ++i) {
        const sheet::Sheet& sheet = program.sheets.at(qsizetype(i));
        if (f.name(f.sheets[i]) != sheet.name())
            return differs(u"sheet %1's name"_s.arg(i));
        std::vector<std::pair<int, int>> places;
        sheet.forEachCell([&](int row, int column) { places.emplace_back(row, column); });
        for (const auto& [row, column] : places) {
            if (next == f.cells.size() || f.cells[next].sheet != i || f.cells[next].row != row
                || f.cells[next].column != column)
                return differs(u"sheet %1's cell %2, %3"_s.arg(i).arg(row).arg(column));
            const FloorCell& c = f.cells[next++];
            const sheet::SheetCell cell = sheet.cell(row, column);
            const bool same = c.kind == 2
                ? cell.type == sheet::SheetCell::Type::Text && cell.text == f.sharedString(quint32(c.value))
                : cell.type == sheet::SheetCell::Type::Integer ? double(cell.integer) == c.value
                : cell.type == sheet::SheetCell::Type::Number  ? cell.number == c.value
                                                               : false;
            if (!same)
                return differs(u"the value of sheet %1's cell %2, %3"_s.arg(i).arg(row).arg(column));
        }
    }
    if (next != f.cells.size())
        return differs(u"%1 cells more"_s.arg(f.cells.size() - next));
    return true;
}

double residentBytes(const char* field)
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toDouble() * 1024;
    }
    return 0;
}

double heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd);
}

// One read in a child process: the most resident memory it adds, and the heap
// its result holds. `read` calls its argument while it holds its result.
template<typename Read>
void memory(benchmark::State& state, const Book& b, const char* unit, Read read)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        malloc_trim(0);
        QFile reset(u"/proc/self/clear_refs"_s);
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5");
        reset.close();
        const double resident = residentBytes("VmRSS:");
        const double heap = heapInUse();
        double held = 0;
        read([&] { held = heapInUse() - heap; });
        const double out[2] = {residentBytes("VmHWM:") - resident, held};
        const ssize_t written = write(pipeFds[1], out, sizeof out);
        _exit(written == sizeof out ? 0 : 1);
    }
    close(pipeFds[1]);
    double in[2] = {0, 0};
    const ssize_t got = ::read(pipeFds[0], in, sizeof in);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (got != sizeof in) {
        state.SkipWithError("the child process measured nothing");
        return;
    }
    state.counters["peak_MiB"] = in[0] / kMegabyte;
    state.counters[unit] = in[1] / double(b.cells);
}

void program(benchmark::State& state, const Book& b, const char* unit = "bytes_a_cell")
{
    if (!kMemoryKept)
        state.SkipWithError("malloc cannot keep its memory");
    memory(state, b, unit, [&](auto holding) {
        const sheet::WorkbookReadResult result = sheet::ReadWorkbook(b.file);
        holding();
    });
    // one round untimed, so that malloc holds the memory the rounds need
    benchmark::DoNotOptimize(sheet::ReadWorkbook(b.file).sheets.size());
    for (auto _ : state) {
        const sheet::WorkbookReadResult result = sheet::ReadWorkbook(b.file);
        if (!result.ok())
            state.SkipWithError("not read");
        benchmark::DoNotOptimize(result.sheets.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * b.file.size());
}

void floorBench(benchmark::State& state, const Book& b, const char* unit = "bytes_a_cell")
{
    if (!b.checked) {
        if (!sameAsProgram(floorRead(b.stream()), sheet::ReadWorkbook(b.file))) {
            state.SkipWithError("the floor did not read what the program reads");
            return;
        }
        b.checked = true;
    }
    memory(state, b, unit, [&](auto holding) {
        const Floor f = floorRead(b.stream());
        holding();
    });
    benchmark::DoNotOptimize(floorRead(b.stream()).cells.size());
    for (auto _ : state) {
        const Floor f = floorRead(b.stream());
        benchmark::DoNotOptimize(f.cells.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * b.file.size());
}

// The most resident memory one read of the file adds in a child process, the
// file's bytes among it, with malloc giving back what is freed as it does in
// the program.
double filePeak(const QString& path)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        mallopt(M_MMAP_MAX, 65536);
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
        malloc_trim(0);
        QFile reset(u"/proc/self/clear_refs"_s);
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5");
        reset.close();
        const double resident = residentBytes("VmRSS:");
        bool ok = false;
        {
            const sheet::WorkbookReadResult result = sheet::ReadWorkbookFile(path);
            ok = result.ok();
        }
        const double out = ok ? residentBytes("VmHWM:") - resident : -1;
        const ssize_t written = write(pipeFds[1], &out, sizeof out);
        _exit(written == sizeof out ? 0 : 1);
    }
    close(pipeFds[1]);
    double peak = -1;
    if (::read(pipeFds[0], &peak, sizeof peak) != sizeof peak)
        peak = -1;
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return peak;
}

void BottomUp(benchmark::State& state)
{
    const BookFile& f = bottomUp();
    if (f.size == 0) {
        state.SkipWithError("the file could not be written");
        return;
    }
    const double peak = filePeak(f.path);
    if (peak < 0) {
        state.SkipWithError("not read");
        return;
    }
    for (auto _ : state) {
        const sheet::WorkbookReadResult result = sheet::ReadWorkbookFile(f.path);
        if (!result.ok())
            state.SkipWithError("not read");
        benchmark::DoNotOptimize(result.sheets.size());
    }
    state.counters["peak_MiB"] = peak / kMegabyte;
    state.counters["file_MiB"] = double(f.size) / kMegabyte;
    state.counters["bound_MiB"] = 5.0 * double(f.size) / kMegabyte + 50;
    state.SetBytesProcessed(int64_t(state.iterations()) * f.size);
}

void Dense(benchmark::State& state)
{
    program(state, dense());
}
void DenseFloor(benchmark::State& state)
{
    floorBench(state, dense());
}
void ManySheets(benchmark::State& state)
{
    program(state, manySheets());
}
void ManySheetsFloor(benchmark::State& state)
{
    floorBench(state, manySheets());
}
void SharedStrings(benchmark::State& state)
{
    program(state, sharedStringTable(), "bytes_a_string");
}
void SharedStringsFloor(benchmark::State& state)
{
    floorBench(state, sharedStringTable(), "bytes_a_string");
}
void RkCells(benchmark::State& state)
{
    program(state, rkCells());
}
void RkCellsFloor(benchmark::State& state)
{
    floorBench(state, rkCells());
}

// One read each, kept out of line so that callgrind counts it alone.
[[gnu::noinline]] qsizetype OnceProgram(const Book& b)
{
    return sheet::ReadWorkbook(b.file).sheets.size();
}
[[gnu::noinline]] qsizetype OnceFloor(const Book& b)
{
    return qsizetype(floorRead(b.stream()).cells.size());
}

struct Shape
{
    const char* name;
    const Book& (*book)();
};
const Shape kShapes[]
    = {{"Dense", dense}, {"ManySheets", manySheets}, {"SharedStrings", sharedStringTable}, {"RkCells", rkCells}};

using benchsupport::median;
using benchsupport::processSeconds;

// For each shape: the floor checked against the program, then program, floor, program,
// floor … `rounds` each after one untimed round of both; the median CPU time of each.
int Interleaved(int rounds)
{
    for (const Shape& shape : kShapes) {
        const Book& b = shape.book();
        if (!sameAsProgram(floorRead(b.stream()), sheet::ReadWorkbook(b.file)))
            return 1;
        std::vector<double> program;
        std::vector<double> floor;
        for (int i = 0; i <= rounds; ++i) {
            const double t0 = processSeconds();
            benchmark::DoNotOptimize(OnceProgram(b));
            const double t1 = processSeconds();
            benchmark::DoNotOptimize(OnceFloor(b));
            const double t2 = processSeconds();
            if (i > 0) {
                program.push_back(t1 - t0);
                floor.push_back(t2 - t1);
            }
        }
        const double p = median(program);
        const double f = median(floor);
        std::printf("%s: CPU median of %d interleaved rounds: program %.2f ms, floor %.2f ms, ratio %.2f\n", shape.name,
                    rounds, p * 1e3, f * 1e3, p / f);
    }
    return 0;
}

} // namespace

BENCHMARK(MarksAtTheLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(TibetanVowels)->Unit(benchmark::kMillisecond);
BENCHMARK(Decomposed)->Unit(benchmark::kMillisecond);
BENCHMARK(OverlongRun)->Unit(benchmark::kMillisecond);
BENCHMARK(Biff5Labels)->Unit(benchmark::kMillisecond);
BENCHMARK(SharedFormat)->Unit(benchmark::kMillisecond);

BENCHMARK(Dense)->Unit(benchmark::kMillisecond);
BENCHMARK(DenseFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(ManySheets)->Unit(benchmark::kMillisecond);
BENCHMARK(ManySheetsFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(SharedStrings)->Unit(benchmark::kMillisecond);
BENCHMARK(SharedStringsFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(RkCells)->Unit(benchmark::kMillisecond);
BENCHMARK(RkCellsFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BottomUp)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        for (const Shape& shape : kShapes) {
            if (arg == "--once=" + QByteArray(shape.name))
                return OnceProgram(shape.book()) > 0 ? 0 : 1;
            if (arg == "--once=" + QByteArray(shape.name) + "Floor")
                return OnceFloor(shape.book()) > 0 ? 0 : 1;
        }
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
