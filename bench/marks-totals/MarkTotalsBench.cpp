// Totalling 20,000 candidates of one group, nine subjects each (one of them
// letter-marked, one with coefficient 2), over every room of the group,
// beside the floor: one aggregate UPDATE over the same rows in one
// transaction.
//
// Total: what a run of the totaliser does once every room is ticked: read
// the marks, work out each candidate's total and write them all in one
// transaction.
// Compute: the reading and working out alone.
// Floor: one UPDATE setting both columns of each candidate of the group to
// the sum of his weighted marks (the same joins), without the check for
// missing marks and without rounding.
#include "../support/BenchExam.h"
#include "../support/BenchSchool.h"
#include "data/SchoolData.h"
#include "marks/MarkTotals.h"
#include "platform/db/Connection.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "sample-school/SampleSchool.h"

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
    QList<qint64> rooms;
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
    // One group of every candidate; letter marks and a weighted subject.
    YearConnection.execute(u"UPDATE exmDangKyThi SET MaNhom = '01'"_s);
    YearConnection.execute(u"UPDATE exmPhanNhomMon SET RegulationType = 2 WHERE MaMon = 'GD'"_s);
    YearConnection.execute(u"UPDATE exmPhanNhomMon SET Coefficient = 2 WHERE MaMon = 'TO'"_s);
    YearConnection.execute(u"UPDATE exmInfo SET ScoringType = 1"_s);
    s.rooms = marktotals::LoadGroupRooms(YearConnection, u"01"_s);
    const qint64 registered = YearConnection.scalar(u"SELECT COUNT(*) FROM exmDangKyThi"_s).toLongLong();
    s.ok = registered == Candidates && !s.rooms.isEmpty();
    return s.ok;
}

void Floor(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    for (auto _ : state) {
        db::Transaction t(YearConnection);
        YearConnection.execute(
            u"UPDATE exmDangKyThi SET (MarkSum, MarkTotal) = (SELECT SUM(v), SUM(v) FROM ("
            u"SELECT CASE WHEN p.RegulationType = 1 THEN p.Coefficient * d.MarkValue ELSE d.MarkValue END AS v "
            u"FROM exmPhanNhomMon AS p "
            u"JOIN exmChitietThi AS c ON c.MaHocSinh = exmDangKyThi.MaHocSinh AND c.MaMon = p.MaMon "
            u"JOIN exmDiem AS d ON d.MaHocSinh = exmDangKyThi.MaHocSinh AND d.MaMon = p.MaMon "
            u"WHERE p.MaNhom = exmDangKyThi.MaNhom)) WHERE MaNhom = ?"_s,
            {u"01"_s});
        t.commit();
    }
    state.counters["candidates"] = Candidates;
}

void Compute(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(marktotals::ComputeTotals(YearConnection, u"01"_s, school().rooms, 1));
}

void Total(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    qint64 written = 0;
    for (auto _ : state) {
        const marktotals::TotalsPlan plan = marktotals::ComputeTotals(YearConnection, u"01"_s, school().rooms, 1);
        if (!marktotals::StoreTotals(YearConnection, plan))
            state.SkipWithError("cancelled");
        written = plan.count(marktotals::Outcome::Total);
    }
    state.counters["totals"] = double(written);
    state.counters["rooms"] = double(school().rooms.size());
}

} // namespace

BENCHMARK(Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(Compute)->Unit(benchmark::kMillisecond);
BENCHMARK(Total)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
