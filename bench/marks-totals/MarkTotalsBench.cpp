// Totalling one group of 5,000, 20,000 or 80,000 candidates (the benchmark's
// argument), nine subjects each (one of them letter-marked, one with
// coefficient 2), over every room of the group, beside its floor.
//
// Total: what a run of the totaliser does once every room is ticked: read
// the marks and work out each candidate's total (for the question about
// missing marks), then, in one transaction, read them again under the write
// lock and write every total.
// Compute: the first reading and working out alone.
// Floor: the same result with the same reads and commit in plain SQL: the
// count of candidates who sat a subject without a mark (the question's
// figure), then in one transaction one UPDATE setting both columns of each
// candidate of the rooms to his weighted sum rounded to two decimals, Null
// when a subject he sat has no mark or nothing counts.
// FloorWithoutChecks: the aggregate UPDATE alone, without the count, the
// check for missing marks and the rounding (the floor measured before).
//
// The floor's totals are compared with the program's once per size; a
// difference is printed.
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

struct School
{
    QTemporaryDir dir;
    std::unique_ptr<ScriptedMessageScope> messages;
    QList<qint64> rooms;
    QString roomList; // "?,?,…", one per room
    int candidates = 0;
    bool ok = false;
};

School& school()
{
    static School s;
    return s;
}

// The school, with as many pupils as the largest exam has candidates.
bool setUpSchool()
{
    School& s = school();
    if (s.ok)
        return true;
    s.messages = std::make_unique<ScriptedMessageScope>(
        [](const QString& f) { std::fprintf(stderr, "unexpected message: %s\n", qPrintable(f)); });
    if (benchsupport::MakeProgramFolder(s.dir.path(), TESSARIN_SYSTEM_DB_PATH).isEmpty())
        return false;
    SampleSchoolOptions options;
    options.dir = s.dir.filePath(u"data"_s);
    options.pupils = benchsupport::LargeExam;
    options.overwrite = true;
    if (!benchsupport::OpenBenchSchool(options, false).isEmpty())
        return false;
    s.ok = true;
    return true;
}

db::Params floorParams()
{
    db::Params params{u"01"_s};
    for (qint64 room : std::as_const(school().rooms))
        params << room;
    return params;
}

qint64 countMissing()
{
    return YearConnection
        .scalar(u"SELECT COUNT(*) FROM exmDangKyThi AS k WHERE k.MaNhom = ? AND k.PhongThi IN ("_s + school().roomList
                    + u") AND EXISTS (SELECT 1 FROM exmPhanNhomMon AS p "
                      u"JOIN exmChitietThi AS c ON c.MaHocSinh = k.MaHocSinh AND c.MaMon = p.MaMon AND c.DaThi <> 0 "
                      u"LEFT JOIN exmDiem AS d ON d.MaHocSinh = k.MaHocSinh AND d.MaMon = p.MaMon "
                      u"WHERE p.MaNhom = k.MaNhom AND d.MarkValue IS NULL)"_s,
                floorParams())
        .toLongLong();
}

void writeFloorTotals()
{
    db::Transaction t(YearConnection);
    YearConnection.execute(
        u"UPDATE exmDangKyThi SET (MarkSum, MarkTotal) = (SELECT v, v FROM (SELECT "
        u"CASE WHEN SUM(c.DaThi <> 0 AND d.MarkValue IS NULL) > 0 OR COUNT(d.MaHocSinh) = 0 THEN NULL "
        u"ELSE CAST(SUM(CASE WHEN p.RegulationType = 1 THEN p.Coefficient ELSE 1 END * COALESCE(d.MarkValue, 0)) "
        u"* 100 + 0.5 + 1e-9 AS INTEGER) / 100.0 END AS v "
        u"FROM exmPhanNhomMon AS p "
        u"JOIN exmChitietThi AS c ON c.MaHocSinh = exmDangKyThi.MaHocSinh AND c.MaMon = p.MaMon "
        u"LEFT JOIN exmDiem AS d ON d.MaHocSinh = exmDangKyThi.MaHocSinh AND d.MaMon = p.MaMon "
        u"WHERE p.MaNhom = exmDangKyThi.MaNhom)) WHERE MaNhom = ? AND PhongThi IN ("_s
            + school().roomList + u")"_s,
        floorParams());
    t.commit();
}

bool runTotals()
{
    const marktotals::TotalsPlan plan = marktotals::ComputeTotals(YearConnection, u"01"_s, school().rooms, 1);
    return marktotals::StoreTotals(YearConnection, plan);
}

// The working tables hold an exam of `candidates` candidates, all in group
// 01; a few marks missing so the check has work to do.
bool useExam(int candidates)
{
    if (!setUpSchool())
        return false;
    School& s = school();
    if (s.candidates == candidates)
        return true;
    s.candidates = 0;
    benchsupport::EmptyBenchExam(YearConnection);
    benchsupport::FillBenchExam(YearConnection, 4, candidates);
    YearConnection.execute(u"UPDATE exmDangKyThi SET MaNhom = '01'"_s);
    YearConnection.execute(u"UPDATE exmPhanNhomMon SET RegulationType = 2 WHERE MaMon = 'GD'"_s);
    YearConnection.execute(u"UPDATE exmPhanNhomMon SET Coefficient = 2 WHERE MaMon = 'TO'"_s);
    YearConnection.execute(u"UPDATE exmInfo SET ScoringType = 1"_s);
    YearConnection.execute(u"UPDATE exmDiem SET MarkValue = NULL WHERE MaMon = 'LY' AND MaHocSinh IN "
                           u"(SELECT MaHocSinh FROM exmDangKyThi WHERE SBDIndex % 97 = 0)"_s);
    s.rooms = marktotals::LoadGroupRooms(YearConnection, u"01"_s);
    s.roomList.clear();
    for (qsizetype i = 0; i < s.rooms.size(); ++i)
        s.roomList += i == 0 ? u"?"_s : u",?"_s;
    if (YearConnection.scalar(u"SELECT COUNT(*) FROM exmDangKyThi"_s).toLongLong() != candidates || s.rooms.isEmpty())
        return false;

    // The floor computes what the program does.
    if (!runTotals())
        return false;
    const auto totals = [] {
        QList<QVariant> out;
        db::Statement read(YearConnection, u"SELECT MarkTotal FROM exmDangKyThi ORDER BY MaHocSinh"_s);
        while (read.step())
            out << read.value(0);
        return out;
    };
    const QList<QVariant> program = totals();
    writeFloorTotals();
    const QList<QVariant> floor = totals();
    qint64 differ = 0;
    for (qsizetype i = 0; i < program.size() && i < floor.size(); ++i)
        differ += program.at(i).isNull() != floor.at(i).isNull()
            || (!program.at(i).isNull() && program.at(i).toDouble() != floor.at(i).toDouble());
    if (differ > 0 || program.size() != floor.size())
        std::fprintf(stderr, "the floor's totals differ from the program's for %lld candidates\n", differ);
    s.candidates = candidates;
    return true;
}

void Floor(benchmark::State& state)
{
    if (!useExam(int(state.range(0)))) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    qint64 missing = 0;
    for (auto _ : state) {
        missing = countMissing();
        writeFloorTotals();
    }
    state.counters["missing"] = double(missing);
}

void FloorWithoutChecks(benchmark::State& state)
{
    if (!useExam(int(state.range(0)))) {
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
}

void Compute(benchmark::State& state)
{
    if (!useExam(int(state.range(0)))) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(marktotals::ComputeTotals(YearConnection, u"01"_s, school().rooms, 1));
}

void Total(benchmark::State& state)
{
    if (!useExam(int(state.range(0)))) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    for (auto _ : state) {
        if (!runTotals()) {
            state.SkipWithError("cancelled");
            break;
        }
    }
    state.counters["rooms"] = double(school().rooms.size());
}

} // namespace

int main(int argc, char** argv)
{
    // Size by size, the floors beside the program's path, so that the exam is
    // made once for each size.
    struct Entry
    {
        const char* name;
        void (*run)(benchmark::State&);
    };
    const Entry entries[] = {
        {"Floor", Floor},
        {"FloorWithoutChecks", FloorWithoutChecks},
        {"Compute", Compute},
        {"Total", Total},
    };
    for (const int candidates : {benchsupport::SmallExam, benchsupport::MediumExam, benchsupport::LargeExam})
        for (const Entry& e : entries)
            benchmark::RegisterBenchmark(e.name, e.run)
                ->ArgName("candidates")
                ->Arg(candidates)
                ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    school().messages.reset();
    CloseAllConnections();
    return 0;
}
