// The pass-rate and result-category reports of the classes of grade 10 over
// the exam of the size given (see ../statistics-support), each beside the
// floor of the same figures.
//
// PassRatesRead: the figures read (the grade's subjects and classes, each
// class's teacher, candidates judged and tallied, and its passes in each
// subject); PassRates also lays the table out. Its floor: one pass over the
// grade's candidates, their own groups' numeric subjects, records and marks
// on the SQLite C API, judging every candidate and counting by class and by
// class and subject as the rows go by (ReadGradeFloor), checked once against
// the program's figures.
// CategoriesRead and Categories: the same without the passes; its floor the
// same pass without them.
#include "../statistics-support/GradeFloor.h"
#include "../statistics-support/StatisticsExam.h"
#include "platform/print/VPDocument.h"
#include "statistics/GradeClassReports.h"

using namespace Qt::StringLiterals;
using namespace statistics;
using namespace statisticsbench;

namespace {

void floor(bool passes, benchmark::State& state)
{
    if (!Ready(state))
        return;
    sqlite3* db = YearConnection.handle();
    const std::string grade = Grade.toStdString();
    if (!SameGradeFigures(ReadGradeFloor(db, grade, passes), ReadGradeClassFigures(YearConnection, Grade, passes),
                          passes)) {
        state.SkipWithError("the floor's figures are not the program's");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadGradeFloor(db, grade, passes));
}

void read(bool passes, benchmark::State& state)
{
    if (!Ready(state))
        return;
    qint64 candidates = 0;
    size_t classes = 0;
    for (auto _ : state) {
        const GradeClassFigures f = ReadGradeClassFigures(YearConnection, Grade, passes);
        candidates = 0;
        for (const GradeClassRow& row : f.classes)
            candidates += row.tally.candidates;
        classes = f.classes.size();
    }
    state.counters["classes"] = double(classes);
    state.counters["candidates"] = double(candidates);
}

void report(bool passes, benchmark::State& state)
{
    if (!Ready(state))
        return;
    for (auto _ : state) {
        VPDocument doc;
        doc.setOrientation(vp::Portrait);
        const double W = doc.PageWidth() - doc.MarginLeft() - doc.MarginRight();
        doc.StartDoc();
        const GradeClassFigures f = ReadGradeClassFigures(YearConnection, Grade, passes);
        passes ? DrawPassRateTable(doc, W, f) : DrawCategoryTable(doc, W, f);
        doc.EndDoc();
        benchmark::DoNotOptimize(doc.PageCount());
    }
}

} // namespace

int main(int argc, char** argv)
{
    return RunStatisticsBenchmarks({{"PassRatesFloor", [](benchmark::State& s) { floor(true, s); }},
                                    {"PassRatesRead", [](benchmark::State& s) { read(true, s); }},
                                    {"PassRates", [](benchmark::State& s) { report(true, s); }},
                                    {"CategoriesFloor", [](benchmark::State& s) { floor(false, s); }},
                                    {"CategoriesRead", [](benchmark::State& s) { read(false, s); }},
                                    {"Categories", [](benchmark::State& s) { report(false, s); }}},
                                   argc, argv);
}
