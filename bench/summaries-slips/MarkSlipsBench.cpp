// The mark slips of 20,000 candidates of one group, five subjects (one
// marked with letters) and the three totals on every slip: 13 rows to a
// slip, four slips to an A4 page with 2 cm margins at 11 points (5,000
// pages). The registrations and marks are written with plain SQL.
// Measured: laying the slips out from what was read; reading the
// candidates, the items and the marks (one query for the marks); and both,
// as the print window does on a redraw.
// Goal: at least 500 pages a second for the layout.
#include "common/DataFont.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "platform/print/VPDocument.h"
#include "summaries/MarkSlips.h"

#include <QGuiApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace markslips;

namespace {

// Checked twice: `draw` returns -1 unless this many slips were drawn, and the layout benchmark
// expects kCandidates / 4 pages (20,000 / 4 = 5,000).
constexpr int kCandidates = 20000;
// Subject codes run M1 to M5; only the last, M5, is given RegulationType 2, the rest 1.
constexpr int kSubjects = 5;
// Every candidate is written into this room and every read asks for it, so one room holds all
// 20,000 slips.
constexpr qint64 kRoom = 1;

struct Data
{
    QTemporaryDir dir;
    db::Connection year;
};

// Null until the first `data()` call; main closes its connection and deletes it after the
// benchmarks have run.
Data* g_data = nullptr;

Data& data()
{
    // Built once, on the first call; each benchmark reaches this before its timed loop, so the
    // writing is never measured.
    if (!g_data)
        g_data = [] {
            auto* out = new Data;
            out->year = db::Connection::open(out->dir.filePath(u"School2026.brx"_s), db::Connection::OpenMode::Create);
            out->year.executeScript(
                u"CREATE TABLE mDSMonhoc (Mamon TEXT PRIMARY KEY COLLATE NOCASE, Tenmon TEXT);"
                u"CREATE TABLE exmPhanNhomMon (MaNhom TEXT COLLATE NOCASE, MaMon TEXT COLLATE NOCASE, "
                u"RegulationType SMALLINT DEFAULT 1, PRIMARY KEY (MaNhom, MaMon));"
                u"CREATE TABLE exmDangKyThi (MaHocSinh TEXT PRIMARY KEY COLLATE NOCASE, MaNhom TEXT COLLATE NOCASE, "
                u"Hoten TEXT, HotenIndex TEXT, Ngaysinh DATE, Gioitinh BOOLEAN DEFAULT 0, SBD TEXT, SBDIndex INTEGER, "
                u"PhongThi INTEGER, SttPhongThi INTEGER, MarkSum REAL, MarkAdd REAL, MarkEx REAL, MarkTotal REAL);"
                u"CREATE TABLE exmDiem (MaHocSinh TEXT COLLATE NOCASE, MaMon TEXT COLLATE NOCASE, MarkValue REAL, "
                u"PRIMARY KEY (MaHocSinh, MaMon));"_s);
            const QStringList subjects = {u"Toán"_s, u"Ngữ văn"_s, u"Tiếng Anh"_s, u"Vật lý"_s, u"Thể dục"_s};
            const QStringList family = {u"Nguyễn"_s, u"Trần"_s, u"Lê"_s, u"Phạm"_s, u"Hoàng"_s, u"Vũ"_s, u"Đặng"_s};
            const QStringList given = {u"Văn Ánh"_s, u"Thị Bình"_s,   u"Minh Cường"_s, u"Thu Hương"_s,
                                       u"Đức Nam"_s, u"Ngọc Quỳnh"_s, u"Quang Sơn"_s,  u"Thảo Vy"_s};
            // One transaction for all 20,000 registrations and 100,000 marks, committed only after
            // the last of them.
            db::Transaction t(out->year);
            db::Statement subject(out->year, u"INSERT INTO mDSMonhoc VALUES (?, ?)"_s);
            db::Statement assign(out->year, u"INSERT INTO exmPhanNhomMon VALUES ('01', ?, ?)"_s);
            for (int s = 0; s < kSubjects; ++s) {
                const QString code = u"M%1"_s.arg(s + 1);
                subject.bindAll({code, subjects[s]});
                subject.execute();
                // Reset after each execute so the same prepared statement can be bound and run
                // again.
                subject.reset();
                assign.bindAll({code, s == kSubjects - 1 ? 2 : 1});
                assign.execute();
                assign.reset();
            }
            db::Statement reg(out->year,
                              u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, Ngaysinh, Gioitinh, SBD, PhongThi, "
                              u"MarkAdd, MarkEx, MarkTotal) VALUES (?, '01', ?, ?, ?, ?, ?, ?, ?, ?)"_s);
            db::Statement mark(out->year, u"INSERT INTO exmDiem VALUES (?, ?, ?)"_s);
            for (int i = 0; i < kCandidates; ++i) {
                // Zero-padded codes: i = 0 gives HS000001 here and SBD A00001 below.
                const QString code = u"HS%1"_s.arg(i + 1, 6, 10, QChar(u'0'));
                const QString born
                    = u"2011-%1-%2"_s.arg(i % 12 + 1, 2, 10, QChar(u'0')).arg(i % 28 + 1, 2, 10, QChar(u'0'));
                // Sum of the five marks; MarkTotal stores it plus the 0.5 written as MarkAdd.
                double total = 0;
                for (int s = 0; s < kSubjects; ++s) {
                    // For example, i = 1, s = 2: (7 + 26) % 41 = 33, so 8.25.
                    const double value = double((i * 7 + s * 13) % 41) / 4; // 0 to 10 in quarters
                    total += value;
                    mark.bindAll({code, u"M%1"_s.arg(s + 1), value});
                    mark.execute();
                    mark.reset();
                }
                // The family name steps every candidate and the given name every seventh (i = 8
                // gives Trần Thị Bình); odd i stores -1 as Gioitinh, even 0; MarkEx is left null.
                reg.bindAll({code, QString(family[i % family.size()] + u' ' + given[(i / 7) % given.size()]), born,
                             i % 2 ? -1 : 0, u"A%1"_s.arg(i + 1, 5, 10, QChar(u'0')), kRoom, 0.5, QVariant(),
                             total + 0.5});
                reg.execute();
                reg.reset();
            }
            t.commit();
            return out;
        }();
    return *g_data;
}

struct Read
{
    std::vector<SlipCandidate> candidates;
    std::vector<SlipItem> items;
    RoomMarks marks;
};

// Three reads of group 01, room kRoom; the subject list is grouped into items with DataCharset,
// which main sets before any benchmark runs.
Read read()
{
    const db::Connection& year = data().year;
    return {ReadSlipCandidates(year, u"01"_s, kRoom), GroupItems(ReadSlipSubjects(year, u"01"_s), DataCharset),
            ReadRoomMarks(year, u"01"_s, kRoom)};
}

// Paper size 9 with 2 cm margins, between StartDoc and EndDoc; returns -1 when fewer or more slips
// than candidates were drawn, otherwise the page count.
int draw(VPDocument& doc, const Read& r)
{
    doc.setPaperSize(9);
    doc.setMarginLeft(u"2cm"_s);
    doc.setMarginRight(u"2cm"_s);
    doc.setMarginTop(u"2cm"_s);
    doc.setMarginBottom(u"2cm"_s);
    doc.StartDoc();
    const SlipsDrawn drawn = DrawMarkSlips(doc,
                                           {{u"Hà Nam"_s, u"Trường THPT Lê Lợi"_s, u"Thi học kỳ I"_s, u"2026-2027"_s},
                                            u"Khối 10"_s,
                                            u"1"_s,
                                            r.candidates,
                                            r.items,
                                            &r.marks},
                                           DataFont);
    doc.EndDoc();
    if (drawn.slips != kCandidates)
        return -1;
    return doc.PageCount();
}

void BM_LayoutMarkSlips(benchmark::State& state)
{
    // Read once, outside the loop, so only the layout into a fresh document each iteration is
    // timed.
    const Read r = read();
    int pages = 0;
    for (auto _ : state) {
        VPDocument doc;
        pages = draw(doc, r);
    }
    state.counters["pages"] = pages;
    // kIsRate divides pages times iterations by the measured time, giving pages per second.
    state.counters["pages/s"]
        = benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
    // Checked after the loop: a -1 from `draw` or any count but 5,000 marks the run as failed.
    if (pages != kCandidates / 4)
        state.SkipWithError("every candidate's slip, four to a page, expected");
}
BENCHMARK(BM_LayoutMarkSlips)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_ReadSlipsAndMarks(benchmark::State& state)
{
    // Builds the database before the loop so its writing is not part of the read time.
    data();
    for (auto _ : state) {
        const Read r = read();
        // Keeps the read from being optimised away.
        benchmark::DoNotOptimize(r.marks.size());
    }
}
BENCHMARK(BM_ReadSlipsAndMarks)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Reading and drawing again in the same document, as the print window does
// after a change of page set-up.
void BM_RedrawMarkSlips(benchmark::State& state)
{
    data();
    // One document for every iteration; KillDoc throws away the previous drawing before the next
    // read and draw.
    VPDocument doc;
    int pages = 0;
    for (auto _ : state) {
        doc.KillDoc();
        pages = draw(doc, read());
    }
    state.counters["pages"] = pages;
    state.counters["pages/s"]
        = benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RedrawMarkSlips)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    // Offscreen unless a platform is already chosen, so the benchmarks run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Set before any benchmark runs, since `read` and `draw` use them.
    DataCharset = 3;
    DataFont = FontSpec{u"Times New Roman"_s, 11};
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closed before the delete, since the QTemporaryDir inside Data removes its folder when
    // destroyed.
    if (g_data) {
        g_data->year.close();
        delete g_data;
    }
    return 0;
}
