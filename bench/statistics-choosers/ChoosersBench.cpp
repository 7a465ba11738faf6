// The statistics choosers over 20,000 candidates of three groups of nine
// subjects, every one sat, beside the floor of one SQL query.
//
// ClassChooser: the class chooser loaded (its class list) and unloaded;
// floor: the distinct classes of the candidates in one query.
// Checks: OK's check of a class, of a grade, and of a grade none of whose
// candidates sat (a grade code that no class has, the refusal); floor: one
// aggregate query answering for every grade at once.
#include "../support/BenchExam.h"
#include "../support/BenchSchool.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "platform/forms/Forms.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "sample-school/SampleSchool.h"
#include "statistics/ReportChoices.h"
#include "statistics/frmChonLopthi.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Candidates = benchsupport::MediumExam; // 20,000

struct School
{
    QTemporaryDir dir;
    std::unique_ptr<ScriptedMessageScope> messages;
    QString lastClass, grade;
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
    if (!benchsupport::OpenBenchExam(s.dir, s.messages, 1, Candidates, TESSARIN_SYSTEM_DB_PATH))
        return false;
    const QStringList classes = statistics::ReadExamClasses(YearConnection);
    const auto grades = statistics::ReadExamGrades(YearConnection);
    if (classes.isEmpty() || grades.empty())
        return false;
    s.lastClass = classes.last();
    s.grade = grades.back().code;
    s.ok = true;
    return true;
}

bool ready(benchmark::State& state)
{
    if (setUpSchool())
        return true;
    state.SkipWithError("the sample exam could not be made");
    return false;
}

void Floor_ClassList(benchmark::State& state)
{
    if (!ready(state))
        return;
    qint64 rows = 0;
    for (auto _ : state) {
        db::Statement st(YearConnection,
                         u"SELECT DISTINCT h.Tenlop FROM exmDangKyThi AS d "
                         u"INNER JOIN mDSHocsinh AS h ON h.Mahocsinh = d.Mahocsinh ORDER BY 1"_s);
        rows = 0;
        while (st.step()) {
            benchmark::DoNotOptimize(st.value(0));
            ++rows;
        }
    }
    state.counters["classes"] = double(rows);
}

void Window_ClassChooser(benchmark::State& state)
{
    if (!ready(state))
        return;
    int classes = 0;
    for (auto _ : state) {
        auto* w = Forms::get<frmChonLopthi>();
        if (!w->isLoaded) {
            state.SkipWithError("the class chooser did not load");
            return;
        }
        classes = w->cboLopthi->count();
        Forms::unload(w);
        Forms::deleteUnloaded();
    }
    state.counters["classes"] = double(classes);
}

// One query telling, for every grade, how many candidates sat a subject that
// their group marks with numbers.
void Floor_GradeCounts(benchmark::State& state)
{
    if (!ready(state))
        return;
    qint64 rows = 0;
    for (auto _ : state) {
        db::Statement st(YearConnection,
                         u"SELECT g.MakhoiLop, count(DISTINCT d.MaHocSinh) FROM exmDangKyThi AS d "
                         u"INNER JOIN mDSHocsinh AS h ON h.Mahocsinh = d.Mahocsinh "
                         u"INNER JOIN mPhanKhoiLop AS g ON g.TenLop = h.Tenlop "
                         u"INNER JOIN exmPhanNhomMon AS p ON p.Manhom = d.Manhom AND p.RegulationType = 1 "
                         u"INNER JOIN exmChitietThi AS c ON c.Mahocsinh = d.Mahocsinh AND c.Mamon = p.Mamon "
                         u"WHERE c.DaThi <> 0 GROUP BY g.MakhoiLop"_s);
        rows = 0;
        while (st.step()) {
            benchmark::DoNotOptimize(st.value(1));
            ++rows;
        }
    }
    state.counters["grades"] = double(rows);
}

void Check_Class(benchmark::State& state)
{
    if (!ready(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            statistics::CheckClassChoice(YearConnection, {school().lastClass, ReportCode::ClassResults}));
}

void Check_Grade(benchmark::State& state)
{
    if (!ready(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            statistics::CheckGradeChoice(YearConnection, {{school().grade, u"Khối"_s}, ReportCode::GradeResults}));
}

void Check_GradeThatNobodySat(benchmark::State& state)
{
    if (!ready(state))
        return;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            statistics::CheckGradeChoice(YearConnection, {{u"XX"_s, u"Khối"_s}, ReportCode::GradeResults}));
        benchmark::DoNotOptimize(
            statistics::CheckSubjectGradeChoice(YearConnection, {{u"TO"_s, u"Toán"_s}, {u"XX"_s, u"Khối"_s}}));
    }
}

} // namespace

BENCHMARK(Floor_ClassList)->Unit(benchmark::kMillisecond);
BENCHMARK(Window_ClassChooser)->Unit(benchmark::kMillisecond);
BENCHMARK(Floor_GradeCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(Check_Class)->Unit(benchmark::kMillisecond);
BENCHMARK(Check_Grade)->Unit(benchmark::kMillisecond);
BENCHMARK(Check_GradeThatNobodySat)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchsupport::RunWidgetBenchmarks(argc, argv);
}
