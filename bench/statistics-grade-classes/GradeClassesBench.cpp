// The pass-rate and result-category reports of the classes of grade 10 over
// the 20,000-candidate exam (three groups of nine subjects, the sample
// school's classes of three grades), each beside the floor of the same
// aggregate in one SQL query.
//
// PassRates: the figures read (candidates, group subjects, exam-day records,
// the grade's marks in one query) and the table laid out on a document. Its
// floor: one GROUP BY query counting each class's stored marks at 5 or above
// in every subject.
// Categories: the figures without the marks, and the table. Its floor: one
// query averaging every candidate's weighted marks and counting the
// categories by class (the average alone, without the per-mark conditions).
#include "../support/BenchExam.h"
#include "../support/BenchSchool.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "platform/print/VPDocument.h"
#include "sample-school/SampleSchool.h"
#include "statistics/GradeClassReports.h"
#include "statistics/StatisticsQueries.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;
using namespace statistics;

namespace {

constexpr int Candidates = benchsupport::MediumExam; // 20,000
const QString Grade = u"10"_s;

struct School
{
    QTemporaryDir dir;
    std::unique_ptr<ScriptedMessageScope> messages;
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
    if (!benchsupport::OpenBenchExam(s.dir, s.messages, 4, Candidates, TESSARIN_SYSTEM_DB_PATH))
        return false;
    YearConnection.execute(u"UPDATE exmPhanNhomMon SET Coefficient = 2 WHERE MaMon = 'TO'"_s);
    s.ok = !ReadClassesOfGrade(YearConnection, Grade).isEmpty();
    return s.ok;
}

void drawTable(bool passRates, benchmark::State& state)
{
    int rows = 0;
    for (auto _ : state) {
        VPDocument doc;
        doc.setOrientation(vp::Portrait);
        const double W = doc.PageWidth() - doc.MarginLeft() - doc.MarginRight();
        doc.StartDoc();
        const GradeClassFigures f = ReadGradeClassFigures(YearConnection, Grade, passRates);
        passRates ? DrawPassRateTable(doc, W, f) : DrawCategoryTable(doc, W, f);
        doc.EndDoc();
        rows = doc.table(0).rows;
    }
    state.counters["rows"] = rows;
}

void PassRatesFloor(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    for (auto _ : state) {
        db::Statement rows(YearConnection,
                           u"SELECT H.Tenlop, D.MaMon, COUNT(D.MarkValue), SUM(D.MarkValue >= 5) "
                           u"FROM exmDiem AS D JOIN mDSHocsinh AS H ON H.Mahocsinh = D.MaHocSinh "
                           u"JOIN mPhanKhoiLop AS P ON P.TenLop = H.Tenlop AND P.MakhoiLop = ? "
                           u"JOIN exmDangKyThi AS K ON K.MaHocSinh = D.MaHocSinh "
                           u"JOIN exmPhanNhomMon AS N ON N.MaNhom = K.MaNhom AND N.MaMon = D.MaMon "
                           u"AND N.RegulationType = 1 GROUP BY H.Tenlop, D.MaMon"_s);
        rows.bind(1, Grade);
        int cells = 0;
        while (rows.step())
            ++cells;
        benchmark::DoNotOptimize(cells);
    }
}

void PassRates(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    drawTable(true, state);
}

void CategoriesFloor(benchmark::State& state)
{
    if (!setUpSchool()) {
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

void Categories(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    drawTable(false, state);
}

} // namespace

BENCHMARK(PassRatesFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(PassRates)->Unit(benchmark::kMillisecond);
BENCHMARK(CategoriesFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(Categories)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv)
{
    return benchsupport::RunWidgetBenchmarks(argc, argv);
}
