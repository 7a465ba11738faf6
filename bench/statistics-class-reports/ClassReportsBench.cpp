// The two class reports over the exam of the size given (see
// ../statistics-support), for the first class of grade 10, each beside the
// floor of the same figures in one SQL query.
//
// ClassResultRead: the bands, the class's numeric subjects that it sat and
// their band counts read (ClassResult also lays the table out on a
// document). Its floor: one GROUP BY query over the class's candidates and
// their own groups' numeric subjects, counting the bands, passes and mark
// rows without a value of each subject that one of them sat
// (SubjectBandsFloorSql).
// ClassAttendanceRead: the exam's kind, the attending pupils with the
// school's master list and their exam-day records read (ClassAttendance also
// lays them out). Its floor: one query joining the pupils, the master list
// and the records of the class.
#include "../statistics-support/StatisticsExam.h"
#include "platform/print/VPDocument.h"
#include "statistics/ClassAttendanceReport.h"
#include "statistics/ClassResultReport.h"
#include "statistics/ReportFrame.h"

using namespace Qt::StringLiterals;
using namespace statistics;
using namespace statisticsbench;

namespace {

void ClassResultFloor(benchmark::State& state)
{
    if (!Ready(state))
        return;
    for (auto _ : state) {
        db::Statement rows(YearConnection, SubjectBandsFloorSql(ClassPupilsSql, ClassPupilsSql));
        rows.bind(1, exam().className);
        benchmark::DoNotOptimize(StepAll(rows));
    }
}

void ClassResultRead(benchmark::State& state)
{
    if (!Ready(state))
        return;
    qint64 marked = 0;
    for (auto _ : state) {
        const ClassResultData data = ReadClassResult(YearConnection, exam().className);
        marked = 0;
        for (const MarkDistribution& d : data.counts)
            marked += d.marked;
    }
    state.counters["candidates"] = exam().classSize;
    state.counters["marks"] = double(marked);
}

void ClassResult(benchmark::State& state)
{
    if (!Ready(state))
        return;
    for (auto _ : state) {
        const ClassResultData data = ReadClassResult(YearConnection, exam().className);
        VPDocument doc;
        doc.setOrientation(vp::Landscape);
        doc.StartDoc();
        DrawClassResultTable(doc, doc.PageWidth() - doc.MarginLeft() - doc.MarginRight(), data);
        doc.EndDoc();
        benchmark::DoNotOptimize(doc.PageCount());
    }
}

void ClassAttendanceFloor(benchmark::State& state)
{
    if (!Ready(state))
        return;
    db::Connection connection = YearConnection;
    const QString master = connection.attachFile(SchoolDbPath);
    for (auto _ : state) {
        db::Statement rows(
            connection,
            u"SELECT A.Mahocsinh, A.Hoten, B.Ngaysinh, B.Gioitinh, M.Tenmon, C.DaThi, C.KyLuat, C.Notes "
            u"FROM main.mDSHocsinh AS A JOIN "_s
                + master
                + u".mDSHocsinh AS B ON B.Mahocsinh = A.Mahocsinh "
                  u"LEFT JOIN exmChitietThi AS C ON C.MaHocSinh = A.Mahocsinh "
                  u"LEFT JOIN mDSMonhoc AS M ON M.Mamon = C.MaMon "
                  u"WHERE A.Tenlop = ? AND A.Khonghoc = 0 ORDER BY A.HotenIndex, A.Mahocsinh, C.MaMon"_s);
        rows.bind(1, exam().className);
        benchmark::DoNotOptimize(StepAll(rows));
    }
}

void ClassAttendanceRead(benchmark::State& state)
{
    if (!Ready(state))
        return;
    size_t records = 0;
    for (auto _ : state) {
        const ClassAttendanceData data = ReadClassAttendance(YearConnection, SchoolDbPath, exam().className);
        if (data.outcome != AttendanceOutcome::Ready) {
            state.SkipWithError("the class has nothing to report");
            return;
        }
        records = data.records.size();
    }
    state.counters["records"] = double(records);
}

void ClassAttendance(benchmark::State& state)
{
    if (!Ready(state))
        return;
    for (auto _ : state) {
        const ClassAttendanceData data = ReadClassAttendance(YearConnection, SchoolDbPath, exam().className);
        if (data.outcome != AttendanceOutcome::Ready) {
            state.SkipWithError("the class has nothing to report");
            return;
        }
        VPDocument doc;
        doc.StartDoc();
        DrawClassAttendance(doc, doc.PageWidth() - doc.MarginLeft() - doc.MarginRight(), data,
                            {u"Times New Roman"_s, 11});
        doc.EndDoc();
        benchmark::DoNotOptimize(doc.PageCount());
    }
}

} // namespace

int main(int argc, char** argv)
{
    return RunStatisticsBenchmarks({{"ClassResultFloor", ClassResultFloor},
                                    {"ClassResultRead", ClassResultRead},
                                    {"ClassResult", ClassResult},
                                    {"ClassAttendanceFloor", ClassAttendanceFloor},
                                    {"ClassAttendanceRead", ClassAttendanceRead},
                                    {"ClassAttendance", ClassAttendance}},
                                   argc, argv);
}
