// The mark list of a class and the exam results of a grade over the exam of
// the size given (see ../statistics-support), each beside the floor of the
// same figures in one SQL query.
//
// MarkListRead: the first class of grade 10 read, every candidate judged over
// his group's numeric subjects that the class sat (MarkList also lays the
// table out in the report frame). Its floor: one query of each candidate of
// the class with his own group's numeric subjects, exam-day records and
// marks, in the list's order, the client summing each candidate's weighted
// marks and noting which subjects were sat.
// GradeResultsRead: the band counts of every numeric subject of grade 10
// (GradeResults also lays the table out). Its floor: one GROUP BY query over
// the grade's candidates and their own groups' numeric subjects, counting
// the bands, passes and mark rows without a value of each subject that one
// of them sat (SubjectBandsFloorSql).
#include "../statistics-support/StatisticsExam.h"
#include "platform/print/VPDocument.h"
#include "statistics/ClassMarkListReport.h"
#include "statistics/GradeResultReport.h"
#include "statistics/ReportFrame.h"

#include <QHash>

using namespace Qt::StringLiterals;
using namespace statistics;
using namespace statisticsbench;

namespace {

ReportFrameData frame()
{
    return {{u"Hà Nam"_s, u"THPT"_s, u"HK1"_s, u"2026-2027"_s},
            {{u"Times New Roman"_s, 11}, u"Times New Roman"_s},
            {QDate(2026, 12, 15), u"Hiệu trưởng"_s, false}};
}

void MarkListFloor(benchmark::State& state)
{
    if (!Ready(state))
        return;
    for (auto _ : state) {
        db::Statement rows(YearConnection,
                           u"SELECT K.MaHocSinh, K.SBD, K.PhongThi, K.Hoten, K.Ngaysinh, PN.MaMon, PN.Coefficient, "
                           u"C.DaThi <> 0, "_s
                               + JudgedMarkSql
                               + u" FROM mDSHocsinh AS H JOIN exmDangKyThi AS K ON K.MaHocSinh = H.Mahocsinh "
                                 u"LEFT JOIN exmPhanNhomMon AS PN ON PN.MaNhom = K.MaNhom AND PN.RegulationType = 1 "
                                 u"LEFT JOIN exmChitietThi AS C ON C.MaMon = PN.MaMon AND C.MaHocSinh = K.MaHocSinh "
                                 u"LEFT JOIN exmDiem AS D ON D.MaHocSinh = K.MaHocSinh AND D.MaMon = PN.MaMon "
                                 u"WHERE H.Tenlop = ? ORDER BY K.PhongThi, K.SBDIndex, K.HotenIndex, K.MaHocSinh"_s);
        rows.bind(1, exam().className);
        QHash<QString, bool> sat;
        QString last;
        double total = 0;
        int candidates = 0;
        while (rows.step()) {
            const QString pupil = rows.value(0).toString();
            if (pupil != last) {
                last = pupil;
                ++candidates;
                total = 0;
            }
            const double mark = rows.value(8).toDouble();
            if (mark > 0)
                total += rows.value(6).toInt() * mark;
            if (rows.value(7).toBool())
                sat.insert(rows.value(5).toString(), true);
        }
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(candidates);
    }
}

void MarkListRead(benchmark::State& state)
{
    if (!Ready(state))
        return;
    size_t candidates = 0;
    for (auto _ : state)
        candidates = ReadClassMarkList(YearConnection, exam().className).rows.size();
    state.counters["candidates"] = double(candidates);
}

void MarkList(benchmark::State& state)
{
    if (!Ready(state))
        return;
    for (auto _ : state) {
        VPDocument doc;
        doc.setOrientation(vp::Landscape);
        DrawStatisticsReport(doc, frame(), u"Bảng điểm"_s, [&](VPDocument& d, double W) {
            DrawClassMarkList(d, W, ReadClassMarkList(YearConnection, exam().className));
        });
        benchmark::DoNotOptimize(doc.PageCount());
    }
}

void GradeResultsFloor(benchmark::State& state)
{
    if (!Ready(state))
        return;
    for (auto _ : state) {
        db::Statement rows(YearConnection, SubjectBandsFloorSql(GradePupilsSql(false), GradePupilsSql(true)));
        rows.bind(1, Grade);
        benchmark::DoNotOptimize(StepAll(rows));
    }
}

void GradeResultsRead(benchmark::State& state)
{
    if (!Ready(state))
        return;
    qint64 marked = 0;
    for (auto _ : state) {
        const GradeResults results = ReadGradeResults(YearConnection, Grade);
        marked = 0;
        for (const SubjectResults& s : results.subjects)
            marked += s.marks.marked;
    }
    state.counters["marks"] = double(marked);
}

void GradeResultsReport(benchmark::State& state)
{
    if (!Ready(state))
        return;
    for (auto _ : state) {
        VPDocument doc;
        doc.setOrientation(vp::Landscape);
        DrawStatisticsReport(doc, frame(), u"Kết quả thi"_s, [&](VPDocument& d, double W) {
            DrawGradeResults(d, W, ReadGradeResults(YearConnection, Grade));
        });
        benchmark::DoNotOptimize(doc.PageCount());
    }
}

} // namespace

int main(int argc, char** argv)
{
    return RunStatisticsBenchmarks({{"MarkListFloor", MarkListFloor},
                                    {"MarkListRead", MarkListRead},
                                    {"MarkList", MarkList},
                                    {"GradeResultsFloor", GradeResultsFloor},
                                    {"GradeResultsRead", GradeResultsRead},
                                    {"GradeResults", GradeResultsReport}},
                                   argc, argv);
}
