// The mark-quality report of mathematics in grade 10 over the exam of the
// size given (see ../statistics-support), beside the floor of the same
// figures.
//
// SubjectQualityRead: the bands, the classes of the grade that sat and the
// subject's marks of the candidates whose own group marks it with numbers,
// counted by class (SubjectQuality also lays the report out: heading, table,
// closing block). Its floor: one pass on the SQLite C API over the grade's
// candidates in pupil-code order, each with his mark of the subject where his
// own group marks it with numbers, counting the bands (the sample school's:
// 10;8;6.5;5;0), passes and mark rows without a value by class as the rows go
// by, a candidate's records looked up only while his class has no candidate
// known to have sat; checked once against the program's figures.
#include "../statistics-support/GradeFloor.h"
#include "../statistics-support/StatisticsExam.h"
#include "platform/print/VPDocument.h"
#include "statistics/ReportFrame.h"
#include "statistics/SubjectQualityReport.h"

using namespace Qt::StringLiterals;
using namespace statistics;
using namespace statisticsbench;

namespace {

const SubjectGradeChoice Choice{{Subject, u"Toán"_s}, {Grade, u"Khối 10"_s}};

struct FloorMarks
{
    std::string name; // trimmed
    bool sat = false; // a candidate of the class sat something
    qint64 marked = 0, withoutMark = 0, pass = 0;
    std::array<qint64, 5> bands{}; // 8<=m<=10, 6.5<=m<8, 5<=m<6.5, 0<m<5, m=0
};

// The classes of the grade that sat, by name, with their counts.
std::vector<FloorMarks> readFloor(sqlite3* db, const std::string& grade, const std::string& subject)
{
    using namespace gradefloor;
    sqlite3_stmt* pass = prepare(db,
                                 u"SELECT TRIM(H.Tenlop), K.MaHocSinh, D.MaHocSinh IS NOT NULL, D.MarkValue FROM "_s
                                     + GradePupilsSql(true)
                                     + u" CROSS JOIN exmDangKyThi AS K ON K.MaHocSinh = H.Mahocsinh "
                                       u"LEFT JOIN exmPhanNhomMon AS N ON N.MaNhom = K.MaNhom AND N.MaMon = ?2 "
                                       u"AND N.RegulationType = 1 "
                                       u"LEFT JOIN exmDiem AS D ON N.MaMon IS NOT NULL AND D.MaHocSinh = K.MaHocSinh "
                                       u"AND D.MaMon = ?2"_s);
    sqlite3_stmt* satAny = prepare(db, u"SELECT 1 FROM exmChitietThi WHERE MaHocSinh = ?1 AND DaThi <> 0 LIMIT 1"_s);
    sqlite3_bind_text(pass, 1, grade.data(), int(grade.size()), SQLITE_STATIC);
    sqlite3_bind_text(pass, 2, subject.data(), int(subject.size()), SQLITE_STATIC);
    std::vector<FloorMarks> classes;
    std::unordered_map<std::string, size_t> index;
    std::string className;
    FloorMarks* c = nullptr;
    while (sqlite3_step(pass) == SQLITE_ROW) {
        const std::string_view name = text(pass, 0);
        if (!c || name != className) {
            className.assign(name);
            const auto [it, added] = index.try_emplace(className, classes.size());
            if (added)
                classes.push_back({className});
            c = &classes[it->second];
        }
        if (!c->sat) {
            const std::string_view pupil = text(pass, 1);
            sqlite3_reset(satAny);
            sqlite3_bind_text(satAny, 1, pupil.data(), int(pupil.size()), SQLITE_TRANSIENT);
            c->sat = sqlite3_step(satAny) == SQLITE_ROW;
        }
        if (sqlite3_column_int(pass, 2) == 0)
            continue;
        if (sqlite3_column_type(pass, 3) == SQLITE_NULL) {
            ++c->withoutMark;
            continue;
        }
        const double m = sqlite3_column_double(pass, 3);
        ++c->marked;
        c->pass += m >= 5;
        const int band = m >= 8 && m <= 10 ? 0
            : m >= 6.5 && m < 8            ? 1
            : m >= 5 && m < 6.5            ? 2
            : m > 0 && m < 5               ? 3
            : m == 0                       ? 4
                                           : -1;
        if (band >= 0)
            ++c->bands[size_t(band)];
    }
    sqlite3_finalize(pass);
    sqlite3_finalize(satAny);
    std::erase_if(classes, [](const FloorMarks& c) { return !c.sat; });
    std::sort(classes.begin(), classes.end(), [](const FloorMarks& a, const FloorMarks& b) { return a.name < b.name; });
    return classes;
}

bool sameFigures(const std::vector<FloorMarks>& floor, const SubjectQualityTable& program)
{
    if (floor.size() != program.classes.size() || program.bands.size() != 5)
        return false;
    for (size_t i = 0; i < floor.size(); ++i) {
        const FloorMarks& f = floor[i];
        const MarkDistribution& p = program.classes[i].marks;
        if (QString::fromStdString(f.name) != program.classes[i].className || f.marked != p.marked
            || f.withoutMark != p.withoutMark || f.pass != std::max<qint64>(p.pass.count, 0) || p.bands.size() != 5)
            return false;
        for (size_t k = 0; k < 5; ++k)
            if (f.bands[k] != std::max<qint64>(p.bands[k].count, 0))
                return false;
    }
    return true;
}

void SubjectQualityFloor(benchmark::State& state)
{
    if (!Ready(state))
        return;
    sqlite3* db = YearConnection.handle();
    const std::string grade = Choice.grade.code.toStdString(), subject = Choice.subject.code.toStdString();
    if (!sameFigures(readFloor(db, grade, subject), ReadSubjectQuality(YearConnection, Choice))) {
        state.SkipWithError("the floor's figures are not the program's");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(readFloor(db, grade, subject));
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
