// The reads and counts of the statistics over the exam of a 3,000-pupil
// school and over the 20,000-candidate exam (three groups of nine subjects,
// the sample school's classes of three grades; the argument is the number of
// candidates), each beside the floor of the same aggregate in one SQL query.
//
// GradeTallies: the result categories of every class of grade 10, as the
// class-by-class report of a grade needs them: candidates, group subjects,
// exam-day records and the grade's subjects read once, every candidate of
// each class judged and tallied. Its floor: one query averaging every
// candidate's weighted marks and counting the categories by class (the
// average alone, without the per-mark conditions).
// SubjectBands: the band counts of one subject in every class of grade 10,
// the marks read once. Its floor: one GROUP BY query counting the five
// default bands by class.
#include "../support/BenchExam.h"
#include "../support/BenchSchool.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "sample-school/SampleSchool.h"
#include "statistics/CandidateResults.h"
#include "statistics/MarkBands.h"
#include "statistics/StatisticsQueries.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;
using namespace statistics;

namespace {

constexpr int SchoolExam = 3000;
constexpr int LargeExam = benchsupport::MediumExam; // 20,000
const QString Grade = u"10"_s;

struct School
{
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ScriptedMessageScope> messages;
    int candidates = 0;
    bool ok = false;
};

School& school()
{
    static School s;
    return s;
}

// The sample school of `candidates` pupils, every one a candidate; made
// again when another size is asked for.
bool setUpSchool(int candidates)
{
    School& s = school();
    if (s.candidates == candidates)
        return s.ok;
    SchoolConnection.close();
    YearConnection.close();
    s = School{};
    s.candidates = candidates;
    s.dir = std::make_unique<QTemporaryDir>();
    if (!benchsupport::OpenBenchExam(*s.dir, s.messages, 4, candidates, TESSARIN_SYSTEM_DB_PATH))
        return false;
    YearConnection.execute(u"UPDATE exmPhanNhomMon SET Coefficient = 2 WHERE MaMon = 'TO'"_s);
    s.ok = !ReadClassesOfGrade(YearConnection, Grade).isEmpty();
    return s.ok;
}

void GradeTalliesFloor(benchmark::State& state)
{
    if (!setUpSchool(int(state.range(0)))) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    for (auto _ : state) {
        db::Statement rows(YearConnection,
                           u"SELECT Tenlop, COUNT(*), SUM(a >= 8), SUM(a >= 6.5 AND a < 8), SUM(a >= 5 AND a < 6.5) "
                           u"FROM (SELECT H.Tenlop AS Tenlop, "
                           u"SUM(p.Coefficient * COALESCE(d.MarkValue, 0)) / SUM(p.Coefficient) AS a "
                           u"FROM exmDangKyThi AS K JOIN mDSHocsinh AS H ON H.Mahocsinh = K.MaHocSinh "
                           u"JOIN mPhanKhoiLop AS P ON P.TenLop = H.Tenlop AND P.MakhoiLop = ? "
                           u"JOIN exmPhanNhomMon AS p ON p.MaNhom = K.MaNhom AND p.RegulationType = 1 "
                           u"LEFT JOIN exmDiem AS d ON d.MaHocSinh = K.MaHocSinh AND d.MaMon = p.MaMon "
                           u"GROUP BY K.MaHocSinh) GROUP BY Tenlop"_s);
        rows.bind(1, Grade);
        int classes = 0;
        while (rows.step())
            ++classes;
        benchmark::DoNotOptimize(classes);
    }
}

void GradeTallies(benchmark::State& state)
{
    if (!setUpSchool(int(state.range(0)))) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    qint64 judged = 0;
    int classes = 0;
    for (auto _ : state) {
        const std::vector<ExamCandidate> all = ReadExamCandidates(YearConnection);
        const GroupSubjects groups = ReadGroupSubjects(YearConnection);
        const ExamRecords records = ReadExamRecordsOfGrade(YearConnection, Grade);
        const std::vector<ExamSubject> subjects = ReadSubjectsOfGrade(YearConnection, Grade, 1);
        const QStringList names = ReadClassesOfGrade(YearConnection, Grade);
        judged = 0;
        for (const QString& name : names)
            judged += TallyClass(YearConnection, name, all, subjects, groups, records).counts.candidates;
        classes = int(names.size());
    }
    state.counters["classes"] = classes;
    state.counters["judged"] = double(judged);
}

void SubjectBandsFloor(benchmark::State& state)
{
    if (!setUpSchool(int(state.range(0)))) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    for (auto _ : state) {
        db::Statement rows(YearConnection,
                           u"SELECT H.Tenlop, COUNT(D.MarkValue), SUM(D.MarkValue >= 8), "
                           u"SUM(D.MarkValue >= 6.5 AND D.MarkValue < 8), SUM(D.MarkValue >= 5 AND D.MarkValue < 6.5), "
                           u"SUM(D.MarkValue > 0 AND D.MarkValue < 5), SUM(D.MarkValue = 0) "
                           u"FROM exmDiem AS D JOIN mDSHocsinh AS H ON H.Mahocsinh = D.MaHocSinh "
                           u"JOIN mPhanKhoiLop AS P ON P.TenLop = H.Tenlop AND P.MakhoiLop = ? "
                           u"WHERE D.MaMon = 'TO' GROUP BY H.Tenlop"_s);
        rows.bind(1, Grade);
        int classes = 0;
        while (rows.step())
            ++classes;
        benchmark::DoNotOptimize(classes);
    }
}

void SubjectBands(benchmark::State& state)
{
    if (!setUpSchool(int(state.range(0)))) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    qint64 marked = 0;
    for (auto _ : state) {
        const std::vector<MarkRange> bands = ReadMarkBands(YearConnection);
        const QStringList names = ReadClassesOfGrade(YearConnection, Grade);
        const std::vector<ClassMark> marks = ReadSubjectMarks(YearConnection, u"TO"_s);
        marked = 0;
        for (const QString& name : names)
            marked += CountMarks(bands, MarksOfClass(marks, name)).marked;
    }
    state.counters["marks"] = double(marked);
}

} // namespace

// Every benchmark of the smaller exam first, so that each school is made once.
BENCHMARK(GradeTalliesFloor)->Arg(SchoolExam)->Unit(benchmark::kMillisecond);
BENCHMARK(GradeTallies)->Arg(SchoolExam)->Unit(benchmark::kMillisecond);
BENCHMARK(SubjectBandsFloor)->Arg(SchoolExam)->Unit(benchmark::kMillisecond);
BENCHMARK(SubjectBands)->Arg(SchoolExam)->Unit(benchmark::kMillisecond);
BENCHMARK(GradeTalliesFloor)->Arg(LargeExam)->Unit(benchmark::kMillisecond);
BENCHMARK(GradeTallies)->Arg(LargeExam)->Unit(benchmark::kMillisecond);
BENCHMARK(SubjectBandsFloor)->Arg(LargeExam)->Unit(benchmark::kMillisecond);
BENCHMARK(SubjectBands)->Arg(LargeExam)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
