// Taking a grade of 1,000 pupils of the start-of-year list over into an exam
// group, beside its floor. The take-over reads the grade, makes each name's
// sort key, passes over codes registered already and reports its progress.
// The floor does the same in one transaction: the registered codes read
// once, the grade read from the list, each name keyed and each new pupil
// written by one prepared INSERT. The registrations are removed between
// iterations, outside the timing. Two parts of the work are timed alone too:
// the sort keys of the grade's 1,000 names and the read of the grade.
#include "../support/BenchSchool.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "platform/text/SystemHelper.h"
#include "sample-school/SampleSchool.h"
#include "setup/StartOfYearTakeover.h"

#include <QCoreApplication>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int GradePupils = 1000;

struct School
{
    QTemporaryDir dir;
    std::vector<db::Params> rows; // the registrations the take-over writes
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
    benchsupport::MakeProgramFolder(s.dir.path(), TESSARIN_SYSTEM_DB_PATH);
    SampleSchoolOptions options;
    options.dir = s.dir.filePath(u"data"_s);
    options.pupils = 1200;
    options.startOfYearPerGrade = GradePupils;
    options.overwrite = true;
    if (!benchsupport::OpenBenchSchool(options, true).isEmpty())
        return false;
    YearConnection.execute(u"INSERT INTO exmInfo (ExamCode, ExamName, ExamDate, ExamStatus, ExamDataType, "
                           u"VersionDB, Nienkhoa) VALUES ('TS10', ?, '2026-06-10', 2, 1, '2.0', ?)"_s,
                           {u"Tuyển sinh lớp 10"_s, CurrentSchoolYear});
    YearConnection.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom, GP, SLMonthi) VALUES ('01', ?, 'A', 3)"_s,
                           {u"Nhóm Tự nhiên"_s});

    db::Statement list(YearConnection,
                       u"SELECT mahocsinh, hoten, ngaysinh, gioitinh FROM TempDShocsinh "
                       u"WHERE khoilop = '10'"_s);
    while (list.step())
        s.rows.push_back({list.value(0), u"01"_s, list.value(1),
                          SystemHelper::RegistrationSortKey(list.value(1).toString(), DataCharset), list.value(2),
                          list.value(3)});
    s.ok = int(s.rows.size()) == GradePupils;
    return s.ok;
}

// The school made, or the benchmark skipped when it cannot be.
bool schoolReady(benchmark::State& state)
{
    if (setUpSchool())
        return true;
    state.SkipWithError("the sample school could not be made");
    return false;
}

void removeRegistrations()
{
    YearConnection.execute(u"DELETE FROM exmDangKyThi"_s);
}

void TakeoverFloor(benchmark::State& state)
{
    if (!schoolReady(state))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        removeRegistrations();
        state.ResumeTiming();
        db::Transaction transaction(YearConnection);
        QSet<QString> registered;
        db::Statement codes(YearConnection, u"SELECT MaHocSinh FROM exmDangKyThi"_s);
        while (codes.step())
            registered.insert(codes.value(0).toString().toUpper());
        db::Statement list(YearConnection,
                           u"SELECT mahocsinh, hoten, ngaysinh, gioitinh FROM TempDShocsinh WHERE khoilop = ?"_s);
        list.bind(1, u"10"_s);
        db::Statement insert(YearConnection,
                             u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, HotenIndex, "
                             u"Ngaysinh, Gioitinh) VALUES (?, ?, ?, ?, ?, ?)"_s);
        while (list.step()) {
            const QString code = list.value(0).toString();
            if (registered.contains(code.toUpper()))
                continue;
            const QString name = list.value(1).toString();
            insert.reset();
            insert.bindAll({code, u"01"_s, name, SystemHelper::RegistrationSortKey(name, DataCharset), list.value(2),
                            list.value(3)});
            insert.execute();
        }
        transaction.commit();
    }
    state.counters["rows"] = GradePupils;
}

void Takeover(benchmark::State& state)
{
    if (!schoolReady(state))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        removeRegistrations();
        state.ResumeTiming();
        const setup::TakeoverResult r = setup::TakeOverStartOfYearList(YearConnection, u"01"_s, u"10"_s, DataCharset);
        if (r.registered != GradePupils) {
            state.SkipWithError("the take-over registered another number of pupils");
            break;
        }
    }
    state.counters["rows"] = GradePupils;
}

void TakeoverSortKeys(benchmark::State& state)
{
    if (!schoolReady(state))
        return;
    for (auto _ : state) {
        for (const db::Params& row : school().rows)
            benchmark::DoNotOptimize(SystemHelper::RegistrationSortKey(row.at(2).toString(), DataCharset));
    }
}

void TakeoverReadList(benchmark::State& state)
{
    if (!schoolReady(state))
        return;
    for (auto _ : state) {
        db::Statement list(YearConnection,
                           u"SELECT mahocsinh, hoten, ngaysinh, gioitinh FROM TempDShocsinh "
                           u"WHERE khoilop = ?"_s);
        list.bind(1, u"10"_s);
        while (list.step())
            benchmark::DoNotOptimize(list.value(1));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::RegisterBenchmark("TakeoverFloor", TakeoverFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);
    benchmark::RegisterBenchmark("Takeover", Takeover)->Unit(benchmark::kMillisecond)->MinTime(2.0);
    benchmark::RegisterBenchmark("TakeoverSortKeys", TakeoverSortKeys)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TakeoverReadList", TakeoverReadList)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CloseAllConnections();
    return 0;
}
