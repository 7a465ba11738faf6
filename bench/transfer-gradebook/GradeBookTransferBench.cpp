// Transferring the marks of 20,000 candidates of one group in nine subjects
// (180,000 marks) into one column of the grade book, beside the floor: the
// same reads, rounding and 180,000 inserts by one prepared statement in one
// transaction.
//
// Transfer: what the dialog's run does: read the marks with whether their
// slot is taken, round them, and write them all in one transaction, into
// empty slots.
// Replace: the same run when every slot holds a mark already (each slot
// emptied and filled).
// Prepare: the reading and working out alone.
// Floor: the taken slots of the column read into a set, the group's marks
// read in one query, each rounded to the mark kind and inserted into an
// empty slot.
// The rows written are removed again outside the timing.
#include "../support/BenchExam.h"
#include "../support/BenchSchool.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "sample-school/SampleSchool.h"
#include "transfer/GradeBookTransfer.h"

#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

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
            db::Transaction t(YearConnection);
            QSet<QString> taken; // pupil and subject of the slots that hold a mark
            db::Statement filled(YearConnection,
                                 u"SELECT mahocsinh, mamon FROM mDiem "
                                 u"WHERE madiem = ? AND orders = ? AND hocky = ?"_s);
            filled.bindAll({r.kind.code, r.column, r.semester});
            while (filled.step())
                taken.insert(filled.value(0).toString().toUpper() + u'|' + filled.value(1).toString().toUpper());
            db::Statement marks(YearConnection,
                                u"SELECT d.MaHocSinh, d.MaMon, d.MarkValue FROM exmDiem d JOIN exmDangKyThi k "
                                u"ON k.MaHocSinh = d.MaHocSinh WHERE k.MaNhom = ? AND d.MarkValue IS NOT NULL"_s);
            marks.bindAll({r.group});
            db::Statement insert(YearConnection,
                                 u"INSERT INTO mDiem (mahocsinh, madiem, mamon, orders, value, hocky, type) "
                                 u"VALUES (?, ?, ?, ?, ?, ?, ?)"_s);
            written = 0;
            while (marks.step()) {
                const QString pupil = marks.value(0).toString();
                const QString subject = marks.value(1).toString();
                if (!r.subjects.contains(subject) || taken.contains(pupil.toUpper() + u'|' + subject.toUpper()))
                    continue;
                const std::optional<double> value
                    = gradebook::ValueToWrite(marks.value(2).toDouble(), r.kind, r.rounding, r.cap);
                if (!value)
                    continue;
                insert.bind(1, pupil);
                insert.bind(2, r.kind.code);
                insert.bind(3, subject);
                insert.bind(4, r.column);
                insert.bind(5, *value);
                insert.bind(6, r.semester);
                insert.bind(7, r.status);
                insert.execute();
                insert.reset();
                ++written;
            }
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
