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
// SQLite API: the candidates, their exam-day records and their marks read
// side by side in seat order, each candidate's total worked out as the
// rows pass (missing marks, rounding) with the question's count, then in one
// transaction the check that nothing was written since the reading (data
// version and rows changed) and one UPDATE per candidate by row key.
// FloorWithoutChecks: the aggregate UPDATE alone, without the count, the
// check for missing marks and the rounding (the floor measured before).
//
// The exam's records and marks lie as the windows save them (group,
// subject, room, seat), as in a school's file. The floor's totals are
// compared with the program's once per size; a difference is printed.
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

#include <algorithm>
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
    // The records and marks rewritten in the order the exam-day and mark
    // windows save them: group by group, subject by subject, room by room
    // and seat by seat.
    for (const QString& table : {u"exmChitietThi"_s, u"exmDiem"_s}) {
        db::Transaction t(YearConnection);
        YearConnection.execute(u"CREATE TEMP TABLE saved AS SELECT x.* FROM "_s + table
                               + u" AS x JOIN exmDangKyThi AS k ON k.MaHocSinh = x.MaHocSinh "
                                 u"ORDER BY k.MaNhom, x.MaMon, k.PhongThi, k.SttPhongThi, k.SBD"_s);
        YearConnection.execute(u"DELETE FROM "_s + table);
        YearConnection.execute(u"INSERT INTO "_s + table + u" SELECT * FROM temp.saved"_s);
        YearConnection.execute(u"DROP TABLE temp.saved"_s);
        t.commit();
    }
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
    struct Subject
    {
        qint64 key = 0;
        bool weighted = false;
        double coefficient = 0;
    };
    struct Row
    {
        qint64 key = 0;
        double total = 0;
        bool hasTotal = false;
    };
    std::vector<Row> rows;
    qint64 missing = 0;
    const QString where = u" WHERE k.MaNhom = ?1 AND k.PhongThi IN ("_s + school().roomList
        + u") ORDER BY k.PhongThi, k.SttPhongThi, k.rowid"_s;
    const QString subject = u" CROSS JOIN exmPhanNhomMon AS p ON p.MaNhom = k.MaNhom AND p.MaMon = x.MaMon"_s;
    const auto bound = [&](const QString& sql) {
        sqlite3_stmt* statement = prepare(db, sql);
        sqlite3_bind_text(statement, 1, "01", 2, SQLITE_STATIC);
        for (qsizetype i = 0; i < school().rooms.size(); ++i)
            sqlite3_bind_int64(statement, int(i) + 2, school().rooms.at(i));
        return statement;
    };
    for (auto _ : state) {
        const qint64 stamp = stampOf(db);
        std::vector<Subject> subjects;
        sqlite3_stmt* read = prepare(
            db,
            u"SELECT rowid, RegulationType = 1, Coefficient FROM exmPhanNhomMon WHERE MaNhom = '01' ORDER BY MaMon"_s);
        while (sqlite3_step(read) == SQLITE_ROW)
            subjects.push_back(
                {sqlite3_column_int64(read, 0), sqlite3_column_int(read, 1) != 0, sqlite3_column_double(read, 2)});
        sqlite3_finalize(read);
        // The candidates, their exam-day records and their marks side by
        // side in seat order, each candidate's through one lookup.
        sqlite3_stmt* candidates = bound(u"SELECT k.rowid FROM exmDangKyThi AS k"_s + where);
        sqlite3_stmt* records = bound(u"SELECT k.rowid, p.rowid, x.DaThi FROM exmDangKyThi AS k "
                                      u"CROSS JOIN exmChitietThi AS x ON x.MaHocSinh = k.MaHocSinh"_s
                                      + subject + where);
        sqlite3_stmt* marks = bound(u"SELECT k.rowid, p.rowid, x.MarkValue FROM exmDangKyThi AS k "
                                    u"CROSS JOIN exmDiem AS x ON x.MaHocSinh = k.MaHocSinh"_s
                                    + subject + where);
        bool moreRecords = sqlite3_step(records) == SQLITE_ROW, moreMarks = sqlite3_step(marks) == SQLITE_ROW;
        const size_t S = subjects.size();
        std::vector<char> recorded(S), sat(S), markRow(S), marked(S);
        std::vector<double> mark(S);
        const auto indexOf = [&](qint64 key) {
            size_t j = 0;
            while (j < S && subjects[j].key != key)
                ++j;
            return j;
        };
        rows.clear();
        missing = 0;
        while (sqlite3_step(candidates) == SQLITE_ROW) {
            const qint64 key = sqlite3_column_int64(candidates, 0);
            std::fill(recorded.begin(), recorded.end(), 0);
            std::fill(markRow.begin(), markRow.end(), 0);
            for (; moreRecords && sqlite3_column_int64(records, 0) == key;
                 moreRecords = sqlite3_step(records) == SQLITE_ROW) {
                if (const size_t j = indexOf(sqlite3_column_int64(records, 1)); j < S) {
                    recorded[j] = 1;
                    sat[j] = sqlite3_column_int(records, 2) != 0;
                }
            }
            for (; moreMarks && sqlite3_column_int64(marks, 0) == key; moreMarks = sqlite3_step(marks) == SQLITE_ROW) {
                if (const size_t j = indexOf(sqlite3_column_int64(marks, 1)); j < S) {
                    markRow[j] = 1;
                    marked[j] = sqlite3_column_type(marks, 2) != SQLITE_NULL;
                    mark[j] = sqlite3_column_double(marks, 2);
                }
            }
            double sum = 0;
            bool counted = false, lacking = false;
            for (size_t j = 0; j < S; ++j) {
                if (!recorded[j])
                    continue;
                const bool has = markRow[j] && marked[j];
                lacking = lacking || (!has && sat[j]);
                if (!markRow[j])
                    continue;
                sum += (subjects[j].weighted ? subjects[j].coefficient : 1.0) * (has ? mark[j] : 0.0);
                counted = true;
            }
            rows.push_back({key, std::floor(sum * 100 + 0.5 + 1e-9) / 100, counted && !lacking});
            missing += lacking ? 1 : 0;
        }
        sqlite3_finalize(candidates);
        sqlite3_finalize(records);
        sqlite3_finalize(marks);

        // (the question about the missing marks is asked here)
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (stampOf(db) != stamp)
            state.SkipWithError("the data changed");
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
        sqlite3_stmt* write = prepare(db, u"UPDATE exmDangKyThi SET MarkSum = ?1, MarkTotal = ?1 WHERE rowid = ?2"_s);
        for (const Row& r : rows) {
            if (r.hasTotal)
                sqlite3_bind_double(write, 1, r.total);
            else
                sqlite3_bind_null(write, 1);
            sqlite3_bind_int64(write, 2, r.key);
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
