// The mark-quality report of one subject in grade 10 over the exam of a
// 3,000-pupil school and over the 20,000-candidate exam (three groups of nine
// subjects, the sample school's classes of three grades), beside the floor of
// the same aggregate in one SQL query.
//
// SubjectQuality: the bands, the classes of the grade and the subject's
// marks of the candidates whose group marks it with numbers read, counted by
// class and laid out as the report's document (heading, table, closing
// block). Its floor: one GROUP BY query counting the five default bands and
// the passes by class over the same marks.
#include "../support/BenchExam.h"
#include "../support/BenchSchool.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "platform/print/VPDocument.h"
#include "sample-school/SampleSchool.h"
#include "statistics/ReportFrame.h"
#include "statistics/SubjectQualityReport.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;
using namespace statistics;

namespace {

const SubjectGradeChoice Choice{{u"TO"_s, u"Toán"_s}, {u"10"_s, u"Khối 10"_s}};

struct School
{
    QTemporaryDir dir;
    std::unique_ptr<ScriptedMessageScope> messages;
    bool programFolder = false;
    int pupils = 0; // of the school open now
};

// The sample school of `pupils` pupils, every one a candidate, opened as the
// working data (written when another size was open).
bool setUpSchool(int pupils)
{
    static School s;
    if (s.pupils == pupils)
        return true;
    s.pupils = 0;
    if (!s.programFolder) {
        s.messages = std::make_unique<ScriptedMessageScope>(
            [](const QString& f) { std::fprintf(stderr, "unexpected message: %s\n", qPrintable(f)); });
        if (benchsupport::MakeProgramFolder(s.dir.path(), TESSARIN_SYSTEM_DB_PATH).isEmpty())
            return false;
        s.programFolder = true;
    }
    SampleSchoolOptions options;
    options.dir = s.dir.filePath(u"data-"_s + QString::number(pupils));
    options.pupils = pupils;
    options.overwrite = true;
    if (!benchsupport::OpenBenchSchool(options, false).isEmpty())
        return false;
    benchsupport::FillBenchExam(YearConnection, 4, pupils);
    if (ReadNumericMarksOfGrade(YearConnection, Choice.subject.code, Choice.grade.code).empty())
        return false;
    s.pupils = pupils;
    return true;
}

void SubjectQualityFloor(benchmark::State& state)
{
    if (!setUpSchool(int(state.range(0)))) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    for (auto _ : state) {
        db::Statement rows(YearConnection,
                           u"SELECT H.Tenlop, COUNT(D.MarkValue), SUM(D.MarkValue >= 8), "
                           u"SUM(D.MarkValue >= 6.5 AND D.MarkValue < 8), SUM(D.MarkValue >= 5 AND D.MarkValue < 6.5), "
                           u"SUM(D.MarkValue > 0 AND D.MarkValue < 5), SUM(D.MarkValue = 0), SUM(D.MarkValue >= 5) "
                           u"FROM exmDiem AS D JOIN mDSHocsinh AS H ON H.Mahocsinh = D.MaHocSinh "
                           u"JOIN mPhanKhoiLop AS P ON P.TenLop = H.Tenlop AND P.MakhoiLop = ? "
                           u"JOIN exmDangKyThi AS K ON K.MaHocSinh = D.MaHocSinh "
                           u"JOIN exmPhanNhomMon AS N ON N.MaNhom = K.MaNhom AND N.MaMon = D.MaMon "
                           u"AND N.RegulationType = 1 "
                           u"WHERE D.MaMon = ? GROUP BY H.Tenlop"_s);
        rows.bind(1, Choice.grade.code);
        rows.bind(2, Choice.subject.code);
        int classes = 0;
        while (rows.step())
            ++classes;
        benchmark::DoNotOptimize(classes);
    }
}

void SubjectQuality(benchmark::State& state)
{
    if (!setUpSchool(int(state.range(0)))) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    const ReportFrameData frame{{u"Hà Nam"_s, u"THPT"_s, u"Thi"_s, u"2026-2027"_s},
                                {{u"Times New Roman"_s, 11}, u"Times New Roman"_s},
                                {QDate(2026, 12, 15), u"Hiệu trưởng"_s, false}};
    qint64 marked = 0;
    int classes = 0;
    for (auto _ : state) {
        VPDocument doc;
        doc.setOrientation(vp::Landscape);
        DrawStatisticsReport(doc, frame, SubjectQualityTitle(Choice), [&](VPDocument& d, double W) {
            const SubjectQualityTable table = ReadSubjectQuality(YearConnection, Choice);
            marked = table.total.marked;
            classes = int(table.classes.size());
            DrawSubjectQualityTable(d, W, table);
        });
        benchmark::DoNotOptimize(doc.PageCount());
    }
    state.counters["classes"] = classes;
    state.counters["marks"] = double(marked);
}

} // namespace

// Each size's pair together, so that each school is written once.
BENCHMARK(SubjectQualityFloor)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(SubjectQuality)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(SubjectQualityFloor)->Arg(benchsupport::MediumExam)->Unit(benchmark::kMillisecond);
BENCHMARK(SubjectQuality)->Arg(benchsupport::MediumExam)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchsupport::RunWidgetBenchmarks(argc, argv);
}
