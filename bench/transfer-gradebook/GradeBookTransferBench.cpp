// Transferring the marks of 20,000 candidates of one group in nine subjects
// (180,000 marks) into one column of the grade book, beside the floor: the
// same reads, rounding and 180,000 inserts in one transaction.
//
// Transfer: what the dialog's run does: read the marks with whether their
// slot is taken, round them, and write them all in one transaction, into
// empty slots.
// Replace: the same run when every slot holds a mark already (each slot
// emptied and filled).
// Prepare: the reading and working out alone.
// Floor: in one transaction, the mark kind and the subjects looked up once
// in their lists (the keys of the rows, checked row by row by SQLite
// otherwise), the group's marks of attending pupils read in one query with
// whether their slot is taken, each rounded to the mark kind, then staged in
// a temporary table and inserted into the empty slots by one statement.
// The rows written are removed again outside the timing.
#include "../support/BenchExam.h"
#include "../support/BenchSchool.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "sample-school/SampleSchool.h"
#include "transfer/GradeBookTransfer.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Candidates = benchsupport::MediumExam; // 20,000
constexpr int Subjects = 9;
constexpr int Semester = 2;

gradebook::TransferRequest& request()
{
    static gradebook::TransferRequest r;
    return r;
}

bool setUpSchool()
{
    static benchsupport::BenchExamOnce exam;
    return benchsupport::OpenBenchExamOnce(exam, 4, Candidates, TESSARIN_SYSTEM_DB_PATH, [] {
        // One group of every candidate, all attending, the exam's subject codes
        // among the school's subjects.
        YearConnection.execute(u"UPDATE exmDangKyThi SET MaNhom = '01'"_s);
        YearConnection.execute(u"UPDATE mDSHocsinh SET Khonghoc = 0"_s);
        YearConnection.execute(u"INSERT OR IGNORE INTO mDSMonhoc (Mamon, Tenmon, STTMon) "
                               u"SELECT DISTINCT MaMon, MaMon, 90 FROM exmPhanNhomMon"_s);
        gradebook::TransferRequest& r = request();
        r.group = u"01"_s;
        db::Statement subjects(YearConnection,
                               u"SELECT MaMon FROM exmPhanNhomMon WHERE MaNhom = '01' ORDER BY MaMon"_s);
        while (subjects.step())
            r.subjects << subjects.value(0).toString();
        for (const gradebook::MarkKind& k : gradebook::LoadMarkKinds(YearConnection))
            if (k.code == 3)
                r.kind = k; // quarters, three columns
        r.column = 2;
        r.semester = Semester;
        return r.subjects.size() == Subjects && r.kind.code == 3
            && gradebook::PrepareTransfer(YearConnection, r).marks.size() == Candidates * Subjects;
    });
}

void removeWritten()
{
    YearConnection.execute(u"DELETE FROM mDiem WHERE hocky = ?"_s, {Semester});
}

void Floor(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    const gradebook::TransferRequest& r = request();
    qint64 written = 0;
    for (auto _ : state) {
        {
            const db::ForeignKeysSuspended keys(YearConnection);
            db::Transaction t(YearConnection);
            // The keys of the rows written, once: the mark kind and the
            // subjects in their lists (the pupils come from the year list).
            QString subjects = u"?"_s;
            for (qsizetype i = 1; i < r.subjects.size(); ++i)
                subjects += u",?"_s;
            db::Params listed;
            for (const QString& subject : r.subjects)
                listed << subject;
            listed << r.kind.code;
            if (YearConnection
                    .scalar(u"SELECT (SELECT count(*) FROM mDSMonhoc WHERE Mamon IN ("_s + subjects
                                + u")) + (SELECT count(*) FROM rPLDiem WHERE Madiem = ?)"_s,
                            listed)
                    .toLongLong()
                != r.subjects.size() + 1) {
                state.SkipWithError("a key is missing");
                return;
            }
            db::Statement marks(YearConnection,
                                u"SELECT d.MaHocSinh, d.MaMon, d.MarkValue, g.rowid IS NOT NULL "
                                u"FROM exmDangKyThi k JOIN mDSHocsinh s ON s.Mahocsinh = k.MaHocSinh "
                                u"JOIN exmDiem d ON d.MaHocSinh = k.MaHocSinh "
                                u"LEFT JOIN mDiem g ON g.mahocsinh = d.MaHocSinh AND g.madiem = ? "
                                u"AND g.mamon = d.MaMon AND g.hocky = ? AND g.orders = ? "
                                u"WHERE k.MaNhom = ? AND s.Khonghoc = 0 AND d.MarkValue IS NOT NULL"_s);
            marks.bindAll({r.kind.code, r.semester, r.column, r.group});
            // Read whole before the grade book is written, so that the
            // reading's cursor on it is not moved under it at every insert.
            struct Mark
            {
                QVariant pupil;
                QString subject;
                double value;
            };
            std::vector<Mark> toWrite;
            while (marks.step()) {
                QString subject = marks.value(1).toString();
                if (!r.subjects.contains(subject) || marks.value(3).toLongLong() != 0)
                    continue;
                const std::optional<double> value
                    = gradebook::ValueToWrite(marks.value(2).toDouble(), r.kind, r.rounding, r.cap);
                if (value)
                    toWrite.push_back({marks.value(0), std::move(subject), *value});
            }
            // Into a table of the connection's own, then into the grade book
            // by one statement (cheaper than one insert each into mDiem).
            YearConnection.execute(u"CREATE TEMP TABLE floor_marks (pupil TEXT, subject TEXT, value REAL)"_s);
            {
                db::Statement stage(YearConnection, u"INSERT INTO temp.floor_marks VALUES (?, ?, ?)"_s);
                for (const Mark& m : toWrite) {
                    stage.bind(1, m.pupil);
                    stage.bind(2, m.subject);
                    stage.bind(3, m.value);
                    stage.execute();
                }
            }
            YearConnection.execute(u"INSERT INTO mDiem (mahocsinh, madiem, mamon, orders, value, hocky, type) "
                                   u"SELECT pupil, ?, subject, ?, value, ?, ? FROM temp.floor_marks"_s,
                                   {r.kind.code, r.column, r.semester, r.status});
            YearConnection.execute(u"DROP TABLE temp.floor_marks"_s);
            written = qint64(toWrite.size());
            t.commit();
        }
        state.PauseTiming();
        removeWritten();
        state.ResumeTiming();
    }
    state.counters["marks"] = double(written);
}

void Transfer(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    const gradebook::TransferRequest& r = request();
    qint64 written = 0;
    for (auto _ : state) {
        const gradebook::TransferPlan plan = gradebook::PrepareTransfer(YearConnection, r);
        if (plan.outcome != gradebook::PlanOutcome::Ready || plan.replaced != 0
            || !gradebook::WriteTransfer(YearConnection, r, plan))
            state.SkipWithError("the transfer did not run");
        written = plan.marks.size();
        state.PauseTiming();
        removeWritten();
        state.ResumeTiming();
    }
    state.counters["marks"] = double(written);
}

void Prepare(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(gradebook::PrepareTransfer(YearConnection, request()));
}

void Replace(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    const gradebook::TransferRequest& r = request();
    {
        const gradebook::TransferPlan first = gradebook::PrepareTransfer(YearConnection, r);
        gradebook::WriteTransfer(YearConnection, r, first);
    }
    qint64 replaced = 0;
    for (auto _ : state) {
        const gradebook::TransferPlan plan = gradebook::PrepareTransfer(YearConnection, r);
        if (plan.outcome != gradebook::PlanOutcome::Ready || !gradebook::WriteTransfer(YearConnection, r, plan))
            state.SkipWithError("the transfer did not run");
        replaced = plan.replaced;
    }
    removeWritten();
    state.counters["replaced"] = double(replaced);
}

} // namespace

BENCHMARK(Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(Prepare)->Unit(benchmark::kMillisecond);
BENCHMARK(Transfer)->Unit(benchmark::kMillisecond);
BENCHMARK(Replace)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
