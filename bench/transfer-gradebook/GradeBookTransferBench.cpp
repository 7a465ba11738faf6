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
// Floor: on the SQLite C API, no QString or QVariant a row, checked once to
// write what the program writes; in one transaction, the mark kind and the subjects looked up once
// in their lists (the keys of the rows, checked row by row by SQLite
// otherwise), the group's marks of attending pupils read in one query and,
// beside them, one row a pupil with the subjects whose slot is taken (one
// range of the grade book's key a pupil rather than a search a mark), each
// mark rounded to the mark kind (a pupil's slots held as bits of the
// subjects' positions), then the marks of the empty slots inserted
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

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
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

sqlite3_stmt* prepare(sqlite3* db, const QString& sql)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr);
    return statement;
}

void Floor(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    const gradebook::TransferRequest& r = request();
    sqlite3* db = YearConnection.handle();
    std::vector<std::string> subjects;
    for (const QString& subject : r.subjects)
        subjects.push_back(subject.toStdString());
    const std::string group = r.group.toStdString();
    const auto bindSubjects = [&](sqlite3_stmt* statement, int first) {
        for (size_t i = 0; i < subjects.size(); ++i)
            sqlite3_bind_text(statement, first + int(i), subjects[i].data(), int(subjects[i].size()), SQLITE_STATIC);
    };
    QString list = u"?2"_s, positions;
    for (size_t i = 1; i < subjects.size(); ++i)
        list += u",?"_s + QString::number(i + 2);
    for (size_t i = 0; i < subjects.size(); ++i)
        positions += u" WHEN ?"_s + QString::number(i + 5) + u" THEN "_s + QString::number(i);
    // What the grade book holds after a run: its rows written, their codes'
    // lengths and values summed.
    const auto written = [] {
        return YearConnection
            .scalar(u"SELECT count(*) || ' ' || total(length(mahocsinh) + 10 * length(mamon)) || ' ' || total(value) "
                    u"|| ' ' || total(madiem + orders + type) FROM mDiem WHERE hocky = ?"_s,
                    {Semester})
            .toString();
    };
    qint64 marksWritten = 0;
    // One run in one transaction; false when a key is missing or a write fails.
    const auto run = [&]() -> bool {
        {
            const db::ForeignKeysSuspended keys(YearConnection);
            db::Transaction t(YearConnection);
            // The keys of the rows written, once: the mark kind and the
            // subjects in their lists (the pupils come from the year list).
            sqlite3_stmt* parents = prepare(db,
                                            u"SELECT (SELECT count(*) FROM mDSMonhoc WHERE Mamon IN ("_s + list
                                                + u")) + (SELECT count(*) FROM rPLDiem WHERE Madiem = ?1)"_s);
            sqlite3_bind_int(parents, 1, r.kind.code);
            bindSubjects(parents, 2);
            const bool listed = sqlite3_step(parents) == SQLITE_ROW
                && sqlite3_column_int64(parents, 0) == qint64(subjects.size()) + 1;
            sqlite3_finalize(parents);
            if (!listed)
                return false;
            // Beside the marks, one row a pupil in the same order: the
            // subjects whose slot holds a mark, as bits of their positions
            // (one range of the grade book's key a pupil).
            sqlite3_stmt* filledSlots
                = prepare(db,
                          u"SELECT k.MaHocSinh, (SELECT SUM(1 << CASE g.mamon"_s + positions
                              + u" END) FROM mDiem g WHERE g.mahocsinh = k.MaHocSinh AND g.madiem = ?1 "
                                u"AND g.hocky = ?2 AND g.orders = ?3) FROM exmDangKyThi k "
                                u"JOIN mDSHocsinh s ON s.Mahocsinh = k.MaHocSinh "
                                u"WHERE k.MaNhom = ?4 AND s.Khonghoc = 0 ORDER BY k.MaHocSinh"_s);
            sqlite3_bind_int(filledSlots, 1, r.kind.code);
            sqlite3_bind_int(filledSlots, 2, r.semester);
            sqlite3_bind_int(filledSlots, 3, r.column);
            sqlite3_bind_text(filledSlots, 4, group.data(), int(group.size()), SQLITE_STATIC);
            bindSubjects(filledSlots, 5);
            sqlite3_stmt* marks = prepare(db,
                                          u"SELECT d.MaHocSinh, d.MaMon, d.MarkValue "
                                          u"FROM exmDangKyThi k JOIN mDSHocsinh s ON s.Mahocsinh = k.MaHocSinh "
                                          u"JOIN exmDiem d ON d.MaHocSinh = k.MaHocSinh "
                                          u"WHERE k.MaNhom = ?1 AND s.Khonghoc = 0 AND d.MarkValue IS NOT NULL "
                                          u"AND +d.MaMon IN ("_s
                                              + list + u") ORDER BY k.MaHocSinh"_s);
            sqlite3_bind_text(marks, 1, group.data(), int(group.size()), SQLITE_STATIC);
            bindSubjects(marks, 2);
            // The marks to write, a pupil's together: the pupils' codes one
            // after another in `codes`, each mark its pupil's end in it.
            struct Mark
            {
                size_t pupilStart, pupilEnd;
                size_t subject;
                double value;
            };
            std::vector<Mark> toWrite;
            std::string codes;
            size_t pupilStart = 0;
            bool slotRow = sqlite3_step(filledSlots) == SQLITE_ROW;
            qint64 filled = 0; // of the pupil of the marks
            const auto text = [](sqlite3_stmt* s, int column) {
                return std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(s, column)),
                                        size_t(sqlite3_column_bytes(s, column)));
            };
            while (sqlite3_step(marks) == SQLITE_ROW) {
                const std::string_view subject = text(marks, 1);
                size_t position = 0;
                while (position < subjects.size() && subjects[position] != subject)
                    ++position;
                if (position == subjects.size())
                    continue;
                const std::string_view code = text(marks, 0);
                if (codes.size() == pupilStart || std::string_view(codes).substr(pupilStart) != code) {
                    pupilStart = codes.size();
                    codes += code;
                    while (slotRow && text(filledSlots, 0) != code)
                        slotRow = sqlite3_step(filledSlots) == SQLITE_ROW;
                    filled = slotRow ? sqlite3_column_int64(filledSlots, 1) : 0;
                }
                if (filled & (qint64(1) << position))
                    continue; // into empty slots only
                const std::optional<double> value
                    = gradebook::ValueToWrite(sqlite3_column_double(marks, 2), r.kind, r.rounding, r.cap);
                if (value)
                    toWrite.push_back({pupilStart, codes.size(), position, *value});
            }
            sqlite3_finalize(marks);
            sqlite3_finalize(filledSlots);
            // One insert a pupil, its code bound once.
            std::vector<sqlite3_stmt*> inserts(subjects.size(), nullptr);
            for (size_t i = 0; i < toWrite.size();) {
                size_t end = i + 1;
                while (end < toWrite.size() && toWrite[end].pupilEnd == toWrite[i].pupilEnd)
                    ++end;
                sqlite3_stmt*& insert = inserts[end - i - 1];
                if (!insert) {
                    QString sql = u"INSERT INTO mDiem (mahocsinh, madiem, mamon, orders, value, hocky, type) VALUES "_s;
                    for (size_t m = 0; m < end - i; ++m)
                        sql += (m == 0 ? u"(?1, ?2, ?"_s : u", (?1, ?2, ?"_s) + QString::number(6 + 2 * m)
                            + u", ?3, ?"_s + QString::number(7 + 2 * m) + u", ?4, ?5)"_s;
                    insert = prepare(db, sql);
                    sqlite3_bind_int(insert, 2, r.kind.code);
                    sqlite3_bind_int(insert, 3, r.column);
                    sqlite3_bind_int(insert, 4, r.semester);
                    sqlite3_bind_int(insert, 5, r.status);
                } else {
                    sqlite3_reset(insert);
                }
                sqlite3_bind_text(insert, 1, codes.data() + toWrite[i].pupilStart,
                                  int(toWrite[i].pupilEnd - toWrite[i].pupilStart), SQLITE_STATIC);
                for (size_t m = 0; i < end; ++i, ++m) {
                    const std::string& subject = subjects[toWrite[i].subject];
                    sqlite3_bind_text(insert, int(6 + 2 * m), subject.data(), int(subject.size()), SQLITE_STATIC);
                    sqlite3_bind_double(insert, int(7 + 2 * m), toWrite[i].value);
                }
                if (sqlite3_step(insert) != SQLITE_DONE)
                    return false;
            }
            for (sqlite3_stmt* insert : inserts)
                sqlite3_finalize(insert);
            t.commit();
            marksWritten = qint64(toWrite.size());
        }
        return true;
    };
    // The floor writes what the program writes.
    const gradebook::TransferPlan plan = gradebook::PrepareTransfer(YearConnection, r);
    gradebook::WriteTransfer(YearConnection, r, plan);
    const QString program = written();
    removeWritten();
    if (!run() || written() != program) {
        removeWritten();
        state.SkipWithError("the floor does not write what the program writes");
        return;
    }
    removeWritten();
    for (auto _ : state) {
        if (!run())
            state.SkipWithError("the floor's run failed");
        state.PauseTiming();
        removeWritten();
        state.ResumeTiming();
    }
    state.counters["marks"] = double(marksWritten);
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
