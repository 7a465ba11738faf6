// The counts under the statistics reports over the exam of the size given
// (see ../statistics-support), each beside the floor of the same figures in
// one SQL query.
//
// GradeTallies: the result categories of every class of grade 10, as the
// class-by-class reports of a grade read them: the grade's subjects, every
// candidate of the grade judged over his own group's numeric subjects of the
// list, tallied by class, with the classes' teachers. Its floor: the same
// figures in one pass on the SQLite C API (ReadGradeFloor), checked once
// against the program's.
// SubjectBands: the band counts of mathematics in every class of grade 10
// that sat, over the marks of the candidates whose own group marks it with
// numbers (the marks read tallied by class and value, then counted). Its
// floor: one GROUP BY query counting the bands by class.
#include "../statistics-support/GradeFloor.h"
#include "../statistics-support/StatisticsExam.h"
#include "statistics/GradeClassReports.h"
#include "statistics/MarkBands.h"
#include "statistics/SubjectQualityReport.h"

using namespace Qt::StringLiterals;
using namespace statistics;
using namespace statisticsbench;

namespace {

void GradeTalliesFloor(benchmark::State& state)
{
    if (!Ready(state))
        return;
    sqlite3* db = YearConnection.handle();
    const std::string grade = Grade.toStdString();
    if (!SameGradeFigures(ReadGradeFloor(db, grade, false), ReadGradeClassFigures(YearConnection, Grade, false),
                          false)) {
        state.SkipWithError("the floor's figures are not the program's");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadGradeFloor(db, grade, false));
}

void GradeTallies(benchmark::State& state)
{
    if (!Ready(state))
        return;
    qint64 judged = 0;
    size_t classes = 0;
    for (auto _ : state) {
        const GradeClassFigures f = ReadGradeClassFigures(YearConnection, Grade, false);
        judged = 0;
        for (const GradeClassRow& row : f.classes)
            judged += row.tally.candidates;
        classes = f.classes.size();
    }
    state.counters["classes"] = double(classes);
    state.counters["judged"] = double(judged);
}

void SubjectBandsFloor(benchmark::State& state)
{
    if (!Ready(state))
        return;
    for (auto _ : state) {
        db::Statement rows(YearConnection, ClassBandsFloorSql());
        rows.bind(1, Grade);
        rows.bind(2, Subject);
        benchmark::DoNotOptimize(StepAll(rows));
    }
}

void SubjectBands(benchmark::State& state)
{
    if (!Ready(state))
        return;
    qint64 marked = 0;
    for (auto _ : state) {
        const std::vector<MarkRange> bands = ReadMarkBands(YearConnection);
        const GradeSubjectMarks marks = ReadGradeSubjectMarks(YearConnection, Subject, Grade);
        marked = CountSubjectQuality(bands, marks.classes, marks.marks).total.marked;
    }
    state.counters["marks"] = double(marked);
}

} // namespace

int main(int argc, char** argv)
{
    return RunStatisticsBenchmarks({{"GradeTalliesFloor", GradeTalliesFloor},
                                    {"GradeTallies", GradeTallies},
                                    {"SubjectBandsFloor", SubjectBandsFloor},
                                    {"SubjectBands", SubjectBands}},
                                   argc, argv);
}
