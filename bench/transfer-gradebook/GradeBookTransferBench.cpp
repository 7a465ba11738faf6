// Transferring the marks of 20,000 candidates of one group in nine subjects
// (180,000 marks) into one column of the grade book, beside the floor: the
// same 180,000 rows inserted by one prepared statement in one transaction,
// their values worked out beforehand.
//
// Transfer: what the dialog's run does: read the marks with whether their
// slot is taken, round them, and write them all in one transaction, into
// empty slots.
// Replace: the same run when every slot holds a mark already (each slot
// emptied and filled).
// Prepare: the reading and working out alone.
// Floor: the inserts alone.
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

using namespace Qt::StringLiterals;

namespace {

constexpr int Candidates = benchsupport::MediumExam; // 20,000
constexpr int Subjects = 9;
constexpr int Semester = 2;

struct School
{
    QTemporaryDir dir;
    std::unique_ptr<ScriptedMessageScope> messages;
    gradebook::TransferRequest request;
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
    // One group of every candidate, all attending, the exam's subject codes
    // among the school's subjects.
    YearConnection.execute(u"UPDATE exmDangKyThi SET MaNhom = '01'"_s);
    YearConnection.execute(u"UPDATE mDSHocsinh SET Khonghoc = 0"_s);
    YearConnection.execute(u"INSERT OR IGNORE INTO mDSMonhoc (Mamon, Tenmon, STTMon) "
                           u"SELECT DISTINCT MaMon, MaMon, 90 FROM exmPhanNhomMon"_s);
    gradebook::TransferRequest& r = s.request;
    r.group = u"01"_s;
    db::Statement subjects(YearConnection, u"SELECT MaMon FROM exmPhanNhomMon WHERE MaNhom = '01' ORDER BY MaMon"_s);
    while (subjects.step())
        r.subjects << subjects.value(0).toString();
    for (const gradebook::MarkKind& k : gradebook::LoadMarkKinds(YearConnection))
        if (k.code == 3)
            r.kind = k; // quarters, three columns
    r.column = 2;
    r.semester = Semester;
    s.ok = r.subjects.size() == Subjects && r.kind.code == 3
        && gradebook::PrepareTransfer(YearConnection, r).marks.size() == Candidates * Subjects;
    return s.ok;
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
    const gradebook::TransferRequest& r = school().request;
    const QList<gradebook::PlannedMark> rows = gradebook::PrepareTransfer(YearConnection, r).marks;
    for (auto _ : state) {
        {
            db::Transaction t(YearConnection);
            db::Statement insert(YearConnection,
                                 u"INSERT INTO mDiem (mahocsinh, madiem, mamon, orders, value, hocky, type) "
                                 u"VALUES (?, ?, ?, ?, ?, ?, ?)"_s);
            for (const gradebook::PlannedMark& m : rows) {
                insert.bind(1, m.pupil);
                insert.bind(2, r.kind.code);
                insert.bind(3, m.subject);
                insert.bind(4, r.column);
                insert.bind(5, m.value);
                insert.bind(6, r.semester);
                insert.bind(7, r.status);
                insert.execute();
                insert.reset();
            }
            t.commit();
        }
        state.PauseTiming();
        removeWritten();
        state.ResumeTiming();
    }
    state.counters["marks"] = double(rows.size());
}

void Transfer(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    const gradebook::TransferRequest& r = school().request;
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
        benchmark::DoNotOptimize(gradebook::PrepareTransfer(YearConnection, school().request));
}

void Replace(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    const gradebook::TransferRequest& r = school().request;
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
