// The two class reports over the 20,000-candidate exam (three groups of nine
// subjects, the sample school's classes), each read and laid out on a
// document as the print window gets it, beside the floor of the same
// aggregate in one SQL query.
//
// ClassResult: the bands, the class's subjects and the marks of every
// subject read, counted and laid out for the largest class. Its floor: one
// GROUP BY query counting the five default bands and the passes by subject
// for the class.
// ClassAttendance: the attending pupils with the school's master list and
// their exam-day records read and laid out. Its floor: one query joining the
// pupils, the master list and the records of the class.
#include "../support/BenchExam.h"
#include "../support/BenchSchool.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "platform/print/VPDocument.h"
#include "sample-school/SampleSchool.h"
#include "statistics/ClassAttendanceReport.h"
#include "statistics/ClassResultReport.h"
#include "statistics/ReportFrame.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;
using namespace statistics;

namespace {

constexpr int Candidates = benchsupport::MediumExam; // 20,000

struct School
{
    QTemporaryDir dir;
    std::unique_ptr<ScriptedMessageScope> messages;
    QString className; // the class with the most candidates
    int size = 0;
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
    db::Statement biggest(YearConnection,
                          u"SELECT H.Tenlop, COUNT(*) AS n FROM exmDangKyThi AS K "
                          u"JOIN mDSHocsinh AS H ON H.Mahocsinh = K.MaHocSinh GROUP BY H.Tenlop "
                          u"ORDER BY n DESC LIMIT 1"_s);
    if (!biggest.step())
        return false;
    s.className = biggest.value(0).toString().trimmed();
    s.size = biggest.value(1).toInt();
    s.ok = true;
    return s.ok;
}

void ClassResultFloor(benchmark::State& state)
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
                           u"FROM exmDiem AS D JOIN mDSHocsinh AS H ON H.Mahocsinh = D.MaHocSinh "
                           u"JOIN exmDangKyThi AS K ON K.MaHocSinh = D.MaHocSinh "
                           u"JOIN exmPhanNhomMon AS PN ON PN.MaNhom = K.MaNhom AND PN.MaMon = D.MaMon "
                           u"WHERE H.Tenlop = ? AND PN.RegulationType = 1 GROUP BY D.MaMon"_s);
        rows.bind(1, school().className);
        int subjects = 0;
        while (rows.step())
            ++subjects;
        benchmark::DoNotOptimize(subjects);
    }
}

void ClassResult(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    qint64 marked = 0;
    int subjects = 0;
    for (auto _ : state) {
        const ClassResultData data = ReadClassResult(YearConnection, school().className);
        VPDocument doc;
        doc.setOrientation(vp::Landscape);
        doc.StartDoc();
        DrawClassResultTable(doc, doc.PageWidth() - doc.MarginLeft() - doc.MarginRight(), data);
        doc.EndDoc();
        marked = 0;
        for (const MarkDistribution& d : data.counts)
            marked += d.marked;
        subjects = int(data.subjects.size());
    }
    state.counters["candidates"] = school().size;
    state.counters["subjects"] = subjects;
    state.counters["marks"] = double(marked);
}

void ClassAttendanceFloor(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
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
        rows.bind(1, school().className);
        int count = 0;
        while (rows.step())
            ++count;
        benchmark::DoNotOptimize(count);
    }
}

void ClassAttendance(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        const ClassAttendanceData data = ReadClassAttendance(YearConnection, SchoolDbPath, school().className);
        if (data.outcome != AttendanceOutcome::Ready) {
            state.SkipWithError("the class has nothing to report");
            return;
        }
        VPDocument doc;
        doc.StartDoc();
        DrawClassAttendance(doc, doc.PageWidth() - doc.MarginLeft() - doc.MarginRight(), data,
                            {u"Times New Roman"_s, 11});
        doc.EndDoc();
        rows = doc.table(0).rows;
    }
    state.counters["rows"] = rows;
}

} // namespace

BENCHMARK(ClassResultFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(ClassResult)->Unit(benchmark::kMillisecond);
BENCHMARK(ClassAttendanceFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(ClassAttendance)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchsupport::RunWidgetBenchmarks(argc, argv);
}
