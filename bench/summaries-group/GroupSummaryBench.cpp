// The mark summary of one group of candidates, nine subjects each, beside
// the floor, and the layout of its printout. The number of candidates is the
// argument --size (20,000 when it is not given): bench_summaries_group --size=80000.
//
// Load: what the group summary's load works out: the room and candidate
// counts, the subjects, the candidates, their marks and exam-day rows in one
// query each, the grid's texts and the statistics.
// Floor: the three big queries alone (candidates, marks, exam-day rows),
// every row stepped and its values read, nothing worked out.
// Layout: the printout of that summary laid out on a print document (A4
// portrait, the grid scaled to the page), in pages per second, read as the
// group summary window reads it: the load shown in the window's grid, the
// printout's content read from the window. Goal: at least 2,000 pages a
// second.
//
// Load and Layout report their memory: peak_mib, the process's peak during
// the step, and step_mib, how far it rose above the size before the step.
#include "../support/BenchExam.h"
#include "../support/BenchSchool.h"
#include "../support/StepMemory.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "platform/grid/FlexGrid.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "platform/print/VPDocument.h"
#include "sample-school/SampleSchool.h"
#include "summaries/MarkSummary.h"
#include "summaries/MarkSummaryPrint.h"
#include "summaries/MarkSummaryView.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

int Candidates = benchsupport::MediumExam;

struct School
{
    QTemporaryDir dir;
    std::unique_ptr<ScriptedMessageScope> messages;
    bool ok = false;
};

School& school()
{
    static School s;
    return s;
}

bool setUpSchool()
{
    School& s = school();
    if (s.ok)
        return true;
    if (!benchsupport::OpenBenchExam(s.dir, s.messages, 4, Candidates, TESSARIN_SYSTEM_DB_PATH))
        return false;
    // One group of every candidate, its subjects named, one letter-marked.
    YearConnection.execute(u"UPDATE exmDangKyThi SET MaNhom = '01'"_s);
    YearConnection.execute(u"UPDATE exmDSnhom SET SLPhongthi = (SELECT MAX(PhongThi) FROM exmDangKyThi)"_s);
    YearConnection.execute(u"UPDATE exmPhanNhomMon SET RegulationType = 2 WHERE MaMon = 'GD'"_s);
    YearConnection.execute(u"INSERT OR IGNORE INTO mDSMonhoc (Mamon, Tenmon) SELECT DISTINCT MaMon, MaMon "
                           u"FROM exmPhanNhomMon"_s);
    const qint64 registered = YearConnection.scalar(u"SELECT COUNT(*) FROM exmDangKyThi"_s).toLongLong();
    s.ok = registered == Candidates;
    return s.ok;
}

marksummary::SummaryFigures load()
{
    return marksummary::LoadSummary(YearConnection, marksummary::Scope::Group, u"01"_s, u"Khối 10"_s, -1, {});
}

void Floor(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    const QString queries[] = {
        u"SELECT * FROM exmDangKyThi WHERE MaNhom = ?"_s,
        u"SELECT k.MaHocSinh, d.MaMon, d.MarkValue FROM exmDangKyThi k JOIN exmDiem d ON d.MaHocSinh = k.MaHocSinh "
        u"WHERE k.MaNhom = ?"_s,
        u"SELECT k.MaHocSinh, c.MaMon, c.DaThi, c.KyLuat FROM exmDangKyThi k JOIN exmChitietThi c "
        u"ON c.MaHocSinh = k.MaHocSinh WHERE k.MaNhom = ?"_s,
    };
    for (auto _ : state)
        for (const QString& sql : queries) {
            db::Statement read(YearConnection, sql);
            read.bind(1, u"01"_s);
            while (read.step())
                for (int i = 0; i < read.columnCount(); ++i)
                    benchmark::DoNotOptimize(read.value(i));
        }
}

void Load(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    size_t rows = 0;
    const benchsupport::StepMemory memory;
    for (auto _ : state) {
        const marksummary::SummaryFigures f = load();
        rows = f.rows.size();
        if (f.stop != marksummary::Stop::None)
            state.SkipWithError("the summary stopped");
    }
    memory.report(state);
    state.counters["candidates"] = double(rows);
}

// The group summary window's labels and grid, as LoadAndShow fills them.
struct SummaryWindowControls
{
    QWidget window;
    summaryview::SummaryControls controls;

    SummaryWindowControls()
    {
        QLabel** labels[] = {&controls.lblTenTruong, &controls.lblNamHoc, &controls.lblKythi, &controls.lblBaocao,
                             &controls.lblPhongthi,  &controls.lblNhom,   &controls.lblSohs};
        for (QLabel** label : labels)
            *label = new QLabel(&window);
        for (QLabel*& label : controls.lblSoths)
            label = new QLabel(&window);
        controls.VSFBangdiem = new grid::FlexGrid(&window);
        controls.lblBaocao->setText(u"Báo cáo Tổng hợp điểm theo Nhóm thi"_s);
    }
};

void Layout(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    // What the program holds while it lays the printout out: the window's
    // grid, filled by the load (whose figures are then dropped), and the
    // content read from the window for each printout.
    SummaryWindowControls window;
    if (!summaryview::LoadAndShow(window.controls, marksummary::Scope::Group, u"01"_s, u"Khối 10"_s, -1)) {
        state.SkipWithError("the summary stopped");
        return;
    }
    const summaryprint::SummaryHeading heading{u"Trường THPT"_s, u"2026-2027"_s, u"Kiểm tra học kỳ I"_s};
    const FontSpec font{u"Times New Roman"_s, 11};
    qint64 pages = 0;
    const benchsupport::StepMemory memory;
    for (auto _ : state) {
        // As a print run does: the content read from the window (not timed),
        // then handed to the document.
        state.PauseTiming();
        summaryprint::SummaryPrintContent content
            = summaryview::ReadForPrint(window.controls, summaryprint::SummaryKind::Group);
        state.ResumeTiming();
        VPDocument doc;
        doc.setPaperSize(9);
        doc.StartDoc();
        summaryprint::DrawMarkSummary(doc, std::move(content), heading, font);
        doc.EndDoc();
        pages += doc.PageCount();
    }
    memory.report(state);
    state.counters["pages"] = double(pages) / double(state.iterations());
    state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(Floor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Load)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Layout)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    // --size=N or --size N: the number of candidates; taken out before the
    // benchmark library reads the rest.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--size=", 0) == 0)
            Candidates = std::stoi(arg.substr(7));
        else if (arg == "--size" && i + 1 < argc)
            Candidates = std::stoi(argv[++i]);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return benchsupport::RunWidgetBenchmarks(argc, argv);
}
