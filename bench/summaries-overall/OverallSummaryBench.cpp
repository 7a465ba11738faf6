// The overall mark summary of one group of 20,000 candidates (about 280
// rooms, nine subjects, one of them letter-marked), beside the floor: the
// program's two reads (the subjects each candidate sat, and his marks, both
// in seat order) stepped side by side, each mark of a subject sat added to
// its room and subject's sum.
//
// Figures: reading the group's subjects, rooms and marks, working out every
// cell and total, and the texts of the grid.
// Window: the summary window's Load_Data for the group chosen in the group
// chooser, the grid filled. Goal: under a second.
#include "../support/BenchExam.h"
#include "../support/BenchSchool.h"
#include "candidates/frmChonNhom.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "print/ReportState.h"
#include "sample-school/SampleSchool.h"
#include "summaries/OverallSummary.h"
#include "summaries/frmBaocaoTH.h"

#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Candidates = benchsupport::MediumExam; // 20,000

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
    // One group of every candidate; the bench exam's subject codes named in
    // the subject list; one letter-marked subject.
    YearConnection.execute(u"UPDATE exmDangKyThi SET MaNhom = '01'"_s);
    YearConnection.execute(u"INSERT OR IGNORE INTO mDSMonhoc (Mamon, Tenmon, STTMon) "
                           u"SELECT DISTINCT MaMon, MaMon, 0 FROM exmPhanNhomMon"_s);
    YearConnection.execute(u"UPDATE exmPhanNhomMon SET RegulationType = 2 WHERE MaMon = 'GD'"_s);
    const qint64 registered = YearConnection.scalar(u"SELECT COUNT(*) FROM exmDangKyThi"_s).toLongLong();
    s.ok = registered == Candidates;
    return s.ok;
}

void Floor(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    qint64 cells = 0;
    for (auto _ : state) {
        db::Statement sat(YearConnection,
                          u"SELECT k.rowid, k.PhongThi, c.MaMon FROM exmDangKyThi AS k "
                          u"LEFT JOIN exmChitietThi AS c ON c.MaHocSinh = k.MaHocSinh AND c.DaThi <> 0 "
                          u"WHERE k.MaNhom = ?1 AND k.PhongThi IS NOT NULL "
                          u"ORDER BY k.PhongThi, k.SttPhongThi, k.rowid"_s);
        db::Statement marks(YearConnection,
                            u"SELECT k.rowid, d.MaMon, d.MarkValue FROM exmDangKyThi AS k "
                            u"INNER JOIN exmDiem AS d ON d.MaHocSinh = k.MaHocSinh "
                            u"WHERE k.MaNhom = ?1 AND k.PhongThi IS NOT NULL AND d.MarkValue IS NOT NULL "
                            u"ORDER BY k.PhongThi, k.SttPhongThi, k.rowid"_s);
        sat.bind(1, u"01"_s);
        marks.bind(1, u"01"_s);
        QHash<std::pair<qint64, QString>, std::pair<double, qint64>> sums;
        QStringList satCodes;
        bool more = marks.step();
        qint64 rowid = -1, room = 0;
        const auto take = [&] {
            for (; more && marks.value(0).toLongLong() == rowid; more = marks.step()) {
                const QString subject = marks.value(1).toString().toUpper();
                if (satCodes.contains(subject)) {
                    auto& sum = sums[{room, subject}];
                    sum.first += marks.value(2).toDouble();
                    ++sum.second;
                }
            }
        };
        while (sat.step()) {
            if (sat.value(0).toLongLong() != rowid) {
                take();
                rowid = sat.value(0).toLongLong();
                room = sat.value(1).toLongLong();
                satCodes.clear();
            }
            satCodes.append(sat.value(2).toString().toUpper());
        }
        take();
        cells = sums.size();
        benchmark::DoNotOptimize(sums);
    }
    state.counters["cells"] = double(cells);
}

void Figures(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    size_t rooms = 0;
    for (auto _ : state) {
        const overallsummary::Summary summary
            = overallsummary::ComputeSummary(overallsummary::ReadSummaryRows(YearConnection, u"01"_s));
        const overallsummary::SummaryGrid grid = overallsummary::SummaryGridTexts(summary, LetterGrades, DataCharset);
        rooms = size_t(summary.rooms.size());
        benchmark::DoNotOptimize(grid);
    }
    state.counters["rooms"] = double(rooms);
}

void Window(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    frmChonNhom* chooser = Forms::get<frmChonNhom>();
    if (!chooser->blLoaded) {
        state.SkipWithError("the group chooser did not load");
        return;
    }
    // OK with no summary plugged in only moves the chooser to its choice
    // (group 01).
    CurrentReportCode = ReportCode::OverallSummaryChoice;
    chooser->cmdOK_Click();
    frmBaocaoTH* w = Forms::get<frmBaocaoTH>();
    for (auto _ : state) {
        if (w->Load_Data() != frmBaocaoTH::LoadOutcome::Shown)
            state.SkipWithError("the summary was not shown");
    }
    state.counters["rows"] = double(w->VSFBangdiem->Rows());
    Forms::unload(w);
    Forms::unload(chooser);
}

} // namespace

BENCHMARK(Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(Figures)->Unit(benchmark::kMillisecond);
BENCHMARK(Window)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchsupport::RunWidgetBenchmarks(argc, argv);
}
