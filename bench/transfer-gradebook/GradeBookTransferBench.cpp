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
// otherwise), the group's marks of attending pupils read in one query and,
// beside them, one row a pupil with the subjects whose slot is taken (one
// range of the grade book's key a pupil rather than a search a mark), each
// mark rounded to the mark kind, then the marks of the empty slots inserted
// with one statement a pupil (cheaper than one a mark, or staging them in a
// temporary table for one INSERT ... SELECT).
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
            // Beside the marks, one row a pupil in the same order: the
            // positions of the subjects whose slot holds a mark (one range of
            // the grade book's key a pupil).
            QString positions;
            for (qsizetype i = 0; i < r.subjects.size(); ++i)
                positions += u" WHEN ?"_s + QString::number(i + 5) + u" THEN "_s + QString::number(i);
            db::Statement filledSlots(YearConnection,
                                      u"SELECT k.MaHocSinh, (SELECT group_concat(CASE g.mamon"_s + positions
                                          + u" END) FROM mDiem g WHERE g.mahocsinh = k.MaHocSinh AND g.madiem = ?1 "
                                            u"AND g.hocky = ?2 AND g.orders = ?3) FROM exmDangKyThi k "
                                            u"JOIN mDSHocsinh s ON s.Mahocsinh = k.MaHocSinh "
                                            u"WHERE k.MaNhom = ?4 AND s.Khonghoc = 0 ORDER BY k.MaHocSinh"_s);
            filledSlots.bindAll(db::Params{r.kind.code, r.semester, r.column, r.group}
                                + listed.mid(0, r.subjects.size()));
            db::Statement marks(YearConnection,
                                u"SELECT d.MaHocSinh, d.MaMon, d.MarkValue "
                                u"FROM exmDangKyThi k JOIN mDSHocsinh s ON s.Mahocsinh = k.MaHocSinh "
                                u"JOIN exmDiem d ON d.MaHocSinh = k.MaHocSinh "
                                u"WHERE k.MaNhom = ? AND s.Khonghoc = 0 AND d.MarkValue IS NOT NULL "
                                u"ORDER BY k.MaHocSinh"_s);
            marks.bind(1, r.group);
            struct Mark
            {
                QString pupil;
                QString subject;
                double value;
            };
            std::vector<Mark> toWrite;
            bool slotRow = filledSlots.step();
            QString filled; // of the pupil of the marks
            QString pupil;
            while (marks.step()) {
                QString subject = marks.value(1).toString();
                const qsizetype position = r.subjects.indexOf(subject);
                if (position < 0)
                    continue;
                const QString code = marks.value(0).toString();
                if (code != pupil) {
                    pupil = code;
                    while (slotRow && filledSlots.value(0).toString() != pupil)
                        slotRow = filledSlots.step();
                    filled = slotRow ? filledSlots.value(1).toString() : QString();
                }
                if (!filled.isEmpty() && filled.split(u',').contains(QString::number(position)))
                    continue; // into empty slots only
                const std::optional<double> value
                    = gradebook::ValueToWrite(marks.value(2).toDouble(), r.kind, r.rounding, r.cap);
                if (value)
                    toWrite.push_back({pupil, std::move(subject), *value});
            }
            // One insert a pupil, its code bound once.
            std::vector<std::unique_ptr<db::Statement>> inserts(r.subjects.size());
            for (std::size_t i = 0; i < toWrite.size();) {
                std::size_t end = i + 1;
                while (end < toWrite.size() && toWrite[end].pupil == toWrite[i].pupil)
                    ++end;
                std::unique_ptr<db::Statement>& insert = inserts[end - i - 1];
                if (!insert) {
                    QString sql = u"INSERT INTO mDiem (mahocsinh, madiem, mamon, orders, value, hocky, type) VALUES "_s;
                    for (std::size_t m = 0; m < end - i; ++m)
                        sql += (m == 0 ? u"(?1, ?2, ?"_s : u", (?1, ?2, ?"_s) + QString::number(6 + 2 * m)
                            + u", ?3, ?"_s + QString::number(7 + 2 * m) + u", ?4, ?5)"_s;
                    insert = std::make_unique<db::Statement>(YearConnection, sql);
                    insert->bind(2, r.kind.code);
                    insert->bind(3, r.column);
                    insert->bind(4, r.semester);
                    insert->bind(5, r.status);
                }
                insert->bind(1, toWrite[i].pupil);
                for (std::size_t m = 0; i < end; ++i, ++m) {
                    insert->bind(int(6 + 2 * m), toWrite[i].subject);
                    insert->bind(int(7 + 2 * m), toWrite[i].value);
                }
                insert->execute();
            }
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
