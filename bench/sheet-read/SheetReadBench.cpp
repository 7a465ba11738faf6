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
#include "platform/sheet/CompoundFile.h"
#include "platform/sheet/SheetReader.h"

#include <QtEndian>
#include <benchmark/benchmark.h>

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
        return record(0x0809, biff8 ? u16(0x0600) + u16(type) + QByteArray(12, '\0') : u16(0x0500) + u16(type) + QByteArray(4, '\0'));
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

} // namespace

BENCHMARK(MarksAtTheLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(TibetanVowels)->Unit(benchmark::kMillisecond);
BENCHMARK(Decomposed)->Unit(benchmark::kMillisecond);
BENCHMARK(OverlongRun)->Unit(benchmark::kMillisecond);
BENCHMARK(Biff5Labels)->Unit(benchmark::kMillisecond);
BENCHMARK(SharedFormat)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
