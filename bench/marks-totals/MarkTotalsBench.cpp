// Totalling one group of 5,000, 20,000 or 80,000 candidates (the benchmark's
// argument), nine subjects each (one of them letter-marked, one with
// coefficient 2), over every room of the group, beside its floor.
//
// Total: what a run of the totaliser does once every room is ticked: read
// the marks and work out each candidate's total (for the question about
// missing marks), then, in one transaction, read them again under the write
// lock and write every total.
// Compute: the first reading and working out alone.
// Store: the transaction alone (the plan read before, outside the timing).
// Floor: the same result with the same reads and commit in plain SQL: the
// count of candidates who sat a subject without a mark (the question's
// figure), then in one transaction one UPDATE setting both columns of each
// candidate of the rooms to his weighted sum rounded to two decimals, Null
// when a subject he sat has no mark or nothing counts.
// FloorRows: the same reads and writes as the program, row by row on the
// SQLite API: one query of the same joins, each candidate's total worked out
// as the rows pass (missing marks, rounding) with the question's count, then
// in one transaction the check that nothing was written since the reading
// (data version and rows changed) and one UPDATE per candidate.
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

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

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

sqlite3_stmt* prepare(sqlite3* db, const QString& sql)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr);
    return statement;
}

qint64 stampOf(sqlite3* db)
{
    sqlite3_stmt* version = prepare(db, u"PRAGMA data_version"_s);
    sqlite3_step(version);
    const qint64 stamp = sqlite3_column_int64(version, 0) * 1000003 + sqlite3_total_changes64(db);
    sqlite3_finalize(version);
    return stamp;
}

void FloorRows(benchmark::State& state)
{
    if (!useExam(int(state.range(0)))) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    sqlite3* db = YearConnection.handle();
    struct Row
    {
        std::string pupil;
        double total = 0;
        bool hasTotal = false;
    };
    std::vector<Row> rows;
    qint64 missing = 0;
    for (auto _ : state) {
        const qint64 stamp = stampOf(db);
        sqlite3_stmt* read
            = prepare(db,
                      u"SELECT k.rowid, k.MaHocSinh, p.MaMon IS NOT NULL, p.RegulationType, p.Coefficient, "
                      u"c.MaHocSinh IS NOT NULL, c.DaThi, d.MaHocSinh IS NOT NULL, d.MarkValue "
                      u"FROM exmDangKyThi AS k LEFT JOIN exmPhanNhomMon AS p ON p.MaNhom = k.MaNhom "
                      u"LEFT JOIN exmChitietThi AS c ON c.MaHocSinh = k.MaHocSinh AND c.MaMon = p.MaMon "
                      u"LEFT JOIN exmDiem AS d ON d.MaHocSinh = k.MaHocSinh AND d.MaMon = p.MaMon "
                      u"WHERE k.MaNhom = ?1 AND k.PhongThi IN ("_s
                          + school().roomList + u") ORDER BY k.rowid"_s);
        sqlite3_bind_text(read, 1, "01", 2, SQLITE_STATIC);
        for (qsizetype i = 0; i < school().rooms.size(); ++i)
            sqlite3_bind_int64(read, int(i) + 2, school().rooms.at(i));
        rows.clear();
        missing = 0;
        qint64 current = -1;
        double sum = 0;
        bool counted = false, lacking = false;
        const auto finish = [&] {
            if (current < 0)
                return;
            rows.back().hasTotal = counted && !lacking;
            rows.back().total = std::floor(sum * 100 + 0.5 + 1e-9) / 100;
            missing += lacking ? 1 : 0;
        };
        while (sqlite3_step(read) == SQLITE_ROW) {
            const qint64 rowid = sqlite3_column_int64(read, 0);
            if (rowid != current) {
                finish();
                current = rowid;
                rows.push_back({reinterpret_cast<const char*>(sqlite3_column_text(read, 1)), 0, false});
                sum = 0;
                counted = lacking = false;
            }
            if (sqlite3_column_int(read, 2) == 0 || sqlite3_column_int(read, 5) == 0)
                continue; // no subject, or no exam-day record
            const bool markRow = sqlite3_column_int(read, 7) != 0;
            const bool marked = markRow && sqlite3_column_type(read, 8) != SQLITE_NULL;
            if (!marked && sqlite3_column_int(read, 6) != 0)
                lacking = true;
            if (!markRow)
                continue;
            const double mark = marked ? sqlite3_column_double(read, 8) : 0.0;
            sum += sqlite3_column_int(read, 3) == 1 ? sqlite3_column_double(read, 4) * mark : mark;
            counted = true;
        }
        finish();
        sqlite3_finalize(read);

        // (the question about the missing marks is asked here)
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (stampOf(db) != stamp)
            state.SkipWithError("the data changed");
        sqlite3_stmt* write = prepare(
            db, u"UPDATE exmDangKyThi SET MarkSum = ?1, MarkTotal = ?1 WHERE MaHocSinh = ?2 AND MaNhom = ?3"_s);
        for (const Row& r : rows) {
            if (r.hasTotal)
                sqlite3_bind_double(write, 1, r.total);
            else
                sqlite3_bind_null(write, 1);
            sqlite3_bind_text(write, 2, r.pupil.data(), int(r.pupil.size()), SQLITE_STATIC);
            sqlite3_bind_text(write, 3, "01", 2, SQLITE_STATIC);
            sqlite3_step(write);
            sqlite3_reset(write);
        }
        sqlite3_finalize(write);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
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

void Store(benchmark::State& state)
{
    if (!useExam(int(state.range(0)))) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const marktotals::TotalsPlan plan = marktotals::ComputeTotals(YearConnection, u"01"_s, school().rooms, 1);
        state.ResumeTiming();
        if (!marktotals::StoreTotals(YearConnection, plan)) {
            state.SkipWithError("cancelled");
            break;
        }
    }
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
        {"Floor", Floor},     {"FloorRows", FloorRows}, {"FloorWithoutChecks", FloorWithoutChecks},
        {"Compute", Compute}, {"Store", Store},         {"Total", Total},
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
