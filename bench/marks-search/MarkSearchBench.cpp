// The search by marks over 20,000 candidates of three groups of nine
// subjects, every mark stored, beside the floor: the same crosstab made by
// one SQL query (a registration's marks summed per subject name with one
// CASE a subject, the names known beforehand), every row read.
//
// All: no condition, every candidate listed.
// Criteria: total at least 15 and "Toán" at least 5, as the criteria
// dialog states them.
// Window: the search window's Find, from the query to the filled grid.
#include "../support/BenchExam.h"
#include "../support/BenchSchool.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "marks/MarkSearch.h"
#include "marks/frmTimkiemHStheoDiem.h"
#include "platform/db/Connection.h"
#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "sample-school/SampleSchool.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// With nine subjects per candidate this means 180,000 mark rows, the count setUpSchool checks.
constexpr int Candidates = benchsupport::MediumExam; // 20,000

// Code and display name of each subject. The floor matches marks by name, and this order sets the
// order of its nine summed columns.
const std::pair<const char16_t*, const char16_t*> Subjects[] = {
    {u"TO", u"Toán"},    {u"VA", u"Ngữ văn"}, {u"AV", u"Tiếng Anh"},
    {u"LY", u"Vật lý"},  {u"HO", u"Hoá học"}, {u"SI", u"Sinh học"},
    {u"SU", u"Lịch sử"}, {u"DI", u"Địa lý"},  {u"GD", u"Giáo dục công dân"},
};

bool setUpSchool()
{
    // Static, so the exam is built once and shared by all five benchmarks.
    static benchsupport::BenchExamOnce exam;
    // INSERT OR REPLACE lets the subject rows be written over codes that may already exist. The
    // setup counts as successful only if every candidate has all nine marks.
    return benchsupport::OpenBenchExamOnce(exam, 1, Candidates, TESSARIN_SYSTEM_DB_PATH, [] {
        for (const auto& [code, name] : Subjects)
            YearConnection.execute(u"INSERT OR REPLACE INTO mDSMonhoc (Mamon, Tenmon) VALUES (?, ?)"_s,
                                   {QString::fromUtf16(code), QString::fromUtf16(name)});
        return YearConnection.scalar(u"SELECT count(*) FROM exmDiem"_s).toInt() == Candidates * 9;
    });
}

// States the criteria as the dialog does: total at least 15 and "Toán" at least 5.
marksearch::SearchRequest criteriaRequest()
{
    marksearch::SearchRequest r;
    r.criteria.total = markcriteria::TotalCondition{markcriteria::Comparison::GreaterOrEqual, 15};
    r.criteria.subjects = {{u"Toán"_s, markcriteria::Comparison::GreaterOrEqual, 5}};
    return r;
}

// The floor: one query making the crosstab, read row by row.
qint64 floorQuery(bool criteria)
{
    // Six fixed columns, followed by one column per subject added below: fifteen in all, as read
    // at the end.
    QString sql = u"SELECT k.MaHocSinh, k.Hoten, k.Ngaysinh, k.Gioitinh, k.SBD, k.MarkTotal"_s;
    db::Params params;
    for (const auto& [code, name] : Subjects) {
        // SUM over a subject with no stored mark yields NULL. The LEFT JOIN keeps such candidates
        // in the result.
        sql += u", SUM(CASE WHEN m.Tenmon = ? THEN d.MarkValue END)"_s;
        params << QString::fromUtf16(name);
    }
    // In SQLite, CROSS JOIN fixes exmDangKyThi as the outer table of that join.
    sql += u" FROM exmDangKyThi k CROSS JOIN exmDSnhom g ON g.MaNhom = k.MaNhom "
           u"JOIN exmPhanNhomMon p ON p.MaNhom = k.MaNhom JOIN mDSMonhoc m ON m.Mamon = p.MaMon "
           u"LEFT JOIN exmDiem d ON d.MaMon = p.MaMon AND d.MaHocSinh = k.MaHocSinh "_s;
    if (criteria) {
        // The total is a plain column, so it filters before grouping. The subject mark is an
        // aggregate and can only be tested in HAVING.
        sql += u"WHERE k.MarkTotal >= ? "_s;
        params << 15;
    }
    sql += u"GROUP BY k.MaHocSinh "_s;
    if (criteria) {
        sql += u"HAVING SUM(CASE WHEN m.Tenmon = ? THEN d.MarkValue END) >= ? "_s;
        // Parameters follow placeholder order: the nine names, then 15, then "Toán" and 5.
        params << u"Toán"_s << 5;
    }
    // MaHocSinh last gives rows with equal earlier keys a fixed order.
    sql += u"ORDER BY k.HotenIndex, k.Hoten, k.Ngaysinh, k.Gioitinh, k.SBD, k.MarkTotal, k.MaHocSinh"_s;
    db::Statement s(YearConnection, sql);
    s.bindAll(params);
    qint64 rows = 0;
    while (s.step()) {
        for (int c = 0; c < 6 + 9; ++c)
            benchmark::DoNotOptimize(s.value(c));
        ++rows;
    }
    return rows;
}

void run(benchmark::State& state, bool floor, bool criteria)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    // Holds the count from the last iteration; it is reported after the loop.
    qint64 rows = 0;
    for (auto _ : state) {
        if (floor) {
            rows = floorQuery(criteria);
        } else {
            const marksearch::SearchResult r = marksearch::RunSearch(
                YearConnection, criteria ? criteriaRequest() : marksearch::SearchRequest{}, DataCharset);
            rows = qint64(r.rows.size());
        }
    }
    state.counters["rows"] = double(rows);
}

void Floor_All(benchmark::State& state)
{
    run(state, true, false);
}
void Search_All(benchmark::State& state)
{
    run(state, false, false);
}
void Floor_Criteria(benchmark::State& state)
{
    run(state, true, true);
}
void Search_Criteria(benchmark::State& state)
{
    run(state, false, true);
}

void Window_All(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    // The window may come back unloaded; the benchmark then stops with an error rather than
    // triggering Find.
    auto* w = Forms::get<frmTimkiemHStheoDiem>();
    if (!w->isLoaded) {
        state.SkipWithError("the search window did not load");
        return;
    }
    // Each iteration runs the full Find, from the query through filling the grid.
    for (auto _ : state)
        w->tbrFind->trigger();
    state.counters["rows"] = double(w->vsfGridKetquaTimkiem->Rows() - 2);
    // Unloads the window and deletes it, so nothing remains for a later benchmark.
    Forms::unload(w);
    Forms::deleteUnloaded();
}

} // namespace

BENCHMARK(Floor_All)->Unit(benchmark::kMillisecond);
BENCHMARK(Search_All)->Unit(benchmark::kMillisecond);
BENCHMARK(Floor_Criteria)->Unit(benchmark::kMillisecond);
BENCHMARK(Search_Criteria)->Unit(benchmark::kMillisecond);
BENCHMARK(Window_All)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchsupport::RunWidgetBenchmarks(argc, argv);
}
