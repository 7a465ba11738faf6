// Registering a whole grade of about 1,000 pupils into an exam group (the
// candidates read with their exclusions, the batch filled and saved in one
// transaction), beside the floor of the same work in plain SQL: the same
// candidate query and the same inserts through one prepared statement in one
// transaction.
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "sample-school/SampleSchool.h"
#include "setup/Registration.h"
#include "../support/BenchSchool.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Pupils = 3000; // three grades of about 1,000

// gradePupils holds the number of rows the last RegisterGrade iteration registered, reported as
// its counter.
struct Setup : benchsupport::RecordingBenchSchool
{
    qint64 gradePupils = 0;
};

Setup& setup()
{
    // Opened once and shared by both benchmarks. When opening fails, s is returned without the
    // groups, and each benchmark stops at its first iteration and skips with s.error.
    static Setup s = [] {
        Setup s;
        SampleSchoolOptions options;
        options.pupils = Pupils;
        if (!benchsupport::OpenRecordingBenchSchool(s, options, true, TESSARIN_SYSTEM_DB))
            return s;
        // Only group 01 is ever registered into. The floor's query leaves out pupils registered in
        // any group other than 01.
        YearConnection.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom, GP, SLMonthi, SLPhongthi) "
                               u"VALUES ('01', 'Khoi 10', 'A', 0, 0), ('02', 'Khoi 11', 'B', 0, 0)"_s);
        return s;
    }();
    return s;
}

// Deletes every registration, so the next iteration registers the whole grade again from an empty
// table.
void emptyRegistrations()
{
    YearConnection.execute(u"DELETE FROM exmDangKyThi"_s);
}

// The timed path loads group 01's batch, reads the grade 10 candidates, adds those not yet
// registered and saves. Counting and emptying happen untimed.
void RegisterGrade(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        if (!s.error.isEmpty())
            break;
        registration::RegistrationBatch batch;
        batch.load(YearConnection, u"01"_s);
        const auto candidates = registration::CandidatesOfGrades(YearConnection, SchoolDbPath, u"01"_s, {u"10"_s});
        for (const registration::PupilRow& row : registration::WithoutRegistered(candidates, batch))
            batch.add(row);
        batch.save(YearConnection);
        state.PauseTiming();
        s.gradePupils = YearConnection.scalar(u"SELECT COUNT(*) FROM exmDangKyThi"_s).toLongLong();
        emptyRegistrations();
        state.ResumeTiming();
    }
    if (!s.error.isEmpty())
        state.SkipWithError(s.error.toUtf8().constData());
    state.counters["pupils"] = double(s.gradePupils);
}

void RegisterGradeFloor(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        if (!s.error.isEmpty())
            break;
        db::Connection year(YearConnection);
        // The query reaches the school's pupils through the schema name this returns.
        const QString school = year.attachFile(SchoolDbPath);
        db::Statement read(year,
                           u"SELECT y.Mahocsinh, y.Hoten, y.HotenIndex, f1.Ngaysinh, f1.Gioitinh "
                           u"FROM mDSHocsinh AS y INNER JOIN "_s
                               + school
                               + u".mDSHocsinh AS f1 ON y.Mahocsinh = f1.Mahocsinh "
                                 u"WHERE y.Khonghoc = 0 AND y.Tenlop IN (SELECT DISTINCT TenLop FROM mPhanKhoiLop "
                                 u"WHERE MakhoiLop IN (?)) AND y.Mahocsinh NOT IN "
                                 u"(SELECT MaHocSinh FROM exmDangKyThi WHERE MaNhom <> ?) "
                                 u"ORDER BY y.HotenIndex, f1.Gioitinh, f1.Ngaysinh"_s);
        // Grade 10 fills the IN list and 01 the excluded group.
        read.bindAll({u"10"_s, u"01"_s});
        // Reads every row before the transaction begins. Each row's values are in the insert's
        // column order, with the group code in second place.
        QList<db::Params> rows;
        while (read.step())
            rows << db::Params{read.value(0), u"01"_s, read.value(1), read.value(2), read.value(3), read.value(4)};
        // All inserts run in one transaction through one prepared statement, reset between rows.
        db::Transaction t(year);
        db::Statement insert(year,
                             u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, HotenIndex, Ngaysinh, "
                             u"Gioitinh) VALUES (?, ?, ?, ?, ?, ?)"_s);
        for (const db::Params& row : rows) {
            insert.bindAll(row);
            insert.execute();
            insert.reset();
        }
        t.commit();
        state.PauseTiming();
        emptyRegistrations();
        state.ResumeTiming();
    }
    if (!s.error.isEmpty())
        state.SkipWithError(s.error.toUtf8().constData());
}

} // namespace

BENCHMARK(RegisterGrade)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(RegisterGradeFloor)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv)
{
    return benchsupport::RunWidgetBenchmarks(argc, argv);
}
