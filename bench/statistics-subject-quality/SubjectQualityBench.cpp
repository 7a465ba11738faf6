// The mark-quality report of mathematics in grade 10 over the exam of the
// size given (see ../statistics-support), beside the floor of the same
// figures in one SQL query.
//
// SubjectQualityRead: the bands, the classes of the grade that sat and the
// subject's marks of the candidates whose own group marks it with numbers,
// counted by class (SubjectQuality also lays the report out: heading, table,
// closing block). Its floor: one GROUP BY query over the grade's candidates
// counting the bands, passes and mark rows without a value by class, keeping
// the classes with a candidate who sat.
#include "../statistics-support/StatisticsExam.h"
#include "platform/print/VPDocument.h"
#include "statistics/ReportFrame.h"
#include "statistics/SubjectQualityReport.h"

using namespace Qt::StringLiterals;
using namespace statistics;
using namespace statisticsbench;

namespace {

const SubjectGradeChoice Choice{{Subject, u"Toán"_s}, {Grade, u"Khối 10"_s}};

void SubjectQualityFloor(benchmark::State& state)
{
    if (!Ready(state))
        return;
    for (auto _ : state) {
        db::Statement rows(YearConnection, ClassBandsFloorSql());
        rows.bind(1, Choice.grade.code);
        rows.bind(2, Choice.subject.code);
        benchmark::DoNotOptimize(StepAll(rows));
    }
}

void SubjectQualityRead(benchmark::State& state)
{
    if (!Ready(state))
        return;
    qint64 marked = 0;
    size_t classes = 0;
    for (auto _ : state) {
        const SubjectQualityTable table = ReadSubjectQuality(YearConnection, Choice);
        marked = table.total.marked;
        classes = table.classes.size();
    }
    state.counters["classes"] = double(classes);
    state.counters["marks"] = double(marked);
}

void SubjectQuality(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const ReportFrameData frame{{u"Hà Nam"_s, u"THPT"_s, u"Thi"_s, u"2026-2027"_s},
                                {{u"Times New Roman"_s, 11}, u"Times New Roman"_s},
                                {QDate(2026, 12, 15), u"Hiệu trưởng"_s, false}};
    for (auto _ : state) {
        VPDocument doc;
        doc.setOrientation(vp::Landscape);
        DrawStatisticsReport(doc, frame, SubjectQualityTitle(Choice), [&](VPDocument& d, double W) {
            DrawSubjectQualityTable(d, W, ReadSubjectQuality(YearConnection, Choice));
        });
        benchmark::DoNotOptimize(doc.PageCount());
    }
}

} // namespace

int main(int argc, char** argv)
{
    return RunStatisticsBenchmarks({{"SubjectQualityFloor", SubjectQualityFloor},
                                    {"SubjectQualityRead", SubjectQualityRead},
                                    {"SubjectQuality", SubjectQuality}},
                                   argc, argv);
}
