// The mark list of a class and the exam results of a grade over the
// 20,000-candidate exam (three groups of nine subjects, the sample school's
// classes of three grades), each read and laid out on a document, beside the
// floor of the same aggregate in one SQL query.
//
// MarkListOfClass: the first class of grade 10, every candidate judged over his
// group's subjects, the table laid out. Its floor: one query of each of the
// class's candidates with his weighted total and average.
// ResultsOfGrade: the band counts of every numeric subject of grade 10, the
// table laid out. Its floor: one GROUP BY query counting the five default
// bands and the passes by subject.
#include "../support/BenchExam.h"
#include "../support/BenchSchool.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "platform/print/VPDocument.h"
#include "sample-school/SampleSchool.h"
#include "statistics/ClassMarkListReport.h"
#include "statistics/GradeResultReport.h"
#include "statistics/ReportFrame.h"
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
    QString className;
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
    const QStringList classes = ReadClassesOfGrade(YearConnection, Grade);
    if (classes.isEmpty())
        return false;
    s.className = classes.first();
    s.ok = true;
    return true;
}

ReportFrameData frame()
{
    return {{u"Hà Nam"_s, u"THPT"_s, u"HK1"_s, u"2026-2027"_s},
            {{u"Times New Roman"_s, 11}, u"Times New Roman"_s},
            {QDate(2026, 12, 15), u"Hiệu trưởng"_s, false}};
}

void MarkListOfClassFloor(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    for (auto _ : state) {
        db::Statement rows(YearConnection,
                           u"SELECT K.MaHocSinh, SUM(p.Coefficient * COALESCE(d.MarkValue, 0)), "
                           u"SUM(p.Coefficient * COALESCE(d.MarkValue, 0)) / SUM(p.Coefficient) "
                           u"FROM exmDangKyThi AS K JOIN mDSHocsinh AS H ON H.Mahocsinh = K.MaHocSinh "
                           u"JOIN exmPhanNhomMon AS p ON p.MaNhom = K.MaNhom AND p.RegulationType = 1 "
                           u"LEFT JOIN exmDiem AS d ON d.MaHocSinh = K.MaHocSinh AND d.MaMon = p.MaMon "
                           u"WHERE H.Tenlop = ? GROUP BY K.MaHocSinh ORDER BY K.PhongThi, K.SBDIndex"_s);
        rows.bind(1, school().className);
        int candidates = 0;
        while (rows.step())
            ++candidates;
        benchmark::DoNotOptimize(candidates);
    }
}

void MarkListOfClass(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    size_t candidates = 0;
    for (auto _ : state) {
        VPDocument doc;
        doc.setOrientation(vp::Landscape);
        DrawStatisticsReport(doc, frame(), u"Bảng điểm"_s, [&](VPDocument& d, double W) {
            const statistics::ClassMarkList list = ReadClassMarkList(YearConnection, school().className);
            candidates = list.rows.size();
            DrawClassMarkList(d, W, list);
        });
        benchmark::DoNotOptimize(doc.PageCount());
    }
    state.counters["candidates"] = double(candidates);
}

void ResultsOfGradeFloor(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    for (auto _ : state) {
        db::Statement rows(YearConnection,
                           u"SELECT D.MaMon, COUNT(D.MarkValue), SUM(D.MarkValue >= 8), "
                           u"SUM(D.MarkValue >= 6.5 AND D.MarkValue < 8), SUM(D.MarkValue >= 5 AND D.MarkValue < 6.5), "
                           u"SUM(D.MarkValue > 0 AND D.MarkValue < 5), SUM(D.MarkValue = 0), SUM(D.MarkValue >= 5) "
                           u"FROM exmDiem AS D JOIN exmDangKyThi AS K ON K.MaHocSinh = D.MaHocSinh "
                           u"JOIN mDSHocsinh AS H ON H.Mahocsinh = K.MaHocSinh "
                           u"JOIN mPhanKhoiLop AS P ON P.TenLop = H.Tenlop AND P.MakhoiLop = ? "
                           u"JOIN exmPhanNhomMon AS PN ON PN.MaNhom = K.MaNhom AND PN.MaMon = D.MaMon "
                           u"AND PN.RegulationType = 1 GROUP BY D.MaMon"_s);
        rows.bind(1, Grade);
        int subjects = 0;
        while (rows.step())
            ++subjects;
        benchmark::DoNotOptimize(subjects);
    }
}

void ResultsOfGrade(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    qint64 marked = 0;
    for (auto _ : state) {
        VPDocument doc;
        doc.setOrientation(vp::Landscape);
        DrawStatisticsReport(doc, frame(), u"Kết quả thi"_s, [&](VPDocument& d, double W) {
            const statistics::GradeResults results = ReadGradeResults(YearConnection, Grade);
            marked = 0;
            for (const SubjectResults& s : results.subjects)
                marked += s.marks.marked;
            DrawGradeResults(d, W, results);
        });
        benchmark::DoNotOptimize(doc.PageCount());
    }
    state.counters["marks"] = double(marked);
}

} // namespace

BENCHMARK(MarkListOfClassFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(MarkListOfClass)->Unit(benchmark::kMillisecond);
BENCHMARK(ResultsOfGradeFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(ResultsOfGrade)->Unit(benchmark::kMillisecond);

// The documents measure their texts with the application's fonts.
int main(int argc, char** argv)
{
    return benchsupport::RunWidgetBenchmarks(argc, argv);
}
