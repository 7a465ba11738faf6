// Exporting a candidate list of 20,000 candidates to an .xls workbook, beside
// the floor: the same strings written to a CSV file.
//
// Export: the list's grid as the list window holds it (seven columns, three of
// them hidden, every 50th candidate deleted and so hidden, the new-entry row
// last): the workbook built under the heading from the grid's visible cells
// and saved. Floor: the same visible cells, read from the grid, and the
// heading joined into CSV lines, encoded as UTF-8 and written as durably as
// the workbook (a new file, flushed to disk, renamed over the old one).
// Cells: the visible cells' texts read from the grid alone, to tell the
// grid's share from the writer's.
#include "../support/BenchSchool.h"
#include "../support/DurableFloor.h"
#include "platform/grid/FlexGrid.h"
#include "transfer/CandidateListExport.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Candidates = 20000;

struct List
{
    QTemporaryDir dir;
    std::unique_ptr<grid::FlexGrid> grid;
    listexport::ExportHeading heading{u"Trường THPT Nguyễn Trãi"_s, u"2026-2027"_s, u"12A"_s,
                                      u"Số học sinh đăng ký: 20000"_s};
    FontSpec font{u"Times New Roman"_s, 12};
};

List& list()
{
    static List l = [] {
        List l;
        l.grid = std::make_unique<grid::FlexGrid>();
        grid::FlexGrid& g = *l.grid;
        g.setCols(7);
        g.setRows(Candidates + 2);
        const QStringList header = {u"STT"_s, u"Họ và tên"_s, u"Ngày sinh"_s, u"Giới tính"_s};
        for (int c = 0; c < header.size(); ++c)
            g.setTextMatrix(0, c, header[c]);
        for (int c = 4; c < 7; ++c)
            g.setColHidden(c, true);
        const QStringList family = {u"Nguyễn"_s, u"Trần"_s, u"Lê"_s, u"Phạm"_s, u"Hoàng"_s, u"Vũ"_s};
        const QStringList middle = {u"Văn"_s, u"Thị"_s, u"Đức"_s, u"Minh"_s, u"Thu"_s};
        const QStringList given = {u"An"_s, u"Bình"_s, u"Cường"_s, u"Dũng"_s, u"Hường"_s, u"Ngọc"_s, u"Tuấn"_s};
        for (int i = 0; i < Candidates; ++i) {
            const int r = i + 1;
            g.setTextMatrix(r, 0, QString::number(r));
            g.setTextMatrix(r, 1,
                            family.at(i % family.size()) + u' ' + middle.at(i / 7 % middle.size()) + u' '
                                + given.at(i / 3 % given.size()) + u' ' + QString::number(i / 210));
            g.setTextMatrix(r, 2,
                            u"%1/%2/2008"_s.arg(i % 28 + 1, 2, 10, QChar(u'0')).arg(i % 12 + 1, 2, 10, QChar(u'0')));
            g.setTextMatrix(r, 3, i % 2 ? u"Nam"_s : u"Nữ"_s);
            g.setTextMatrix(r, 4, u"HS"_s + QString::number(100000 + i));
            g.setTextMatrix(r, 5, u"k"_s + QString::number(i));
            if (i % 50 == 49)
                g.setRowHidden(r, true);
        }
        g.setTextMatrix(Candidates + 1, 0, u"-->"_s);
        g.setTextMatrix(Candidates + 1, 3, u"Nữ"_s);
        return l;
    }();
    return l;
}

void Floor(benchmark::State& state)
{
    List& l = list();
    const grid::FlexGrid& g = *l.grid;
    const int skipRow = g.Rows() - 1;
    const QString path = l.dir.filePath(u"ds.csv"_s);
    qsizetype rows = 0;
    for (auto _ : state) {
        QList<int> columns;
        for (int c = 0; c < g.Cols(); ++c)
            if (!g.ColHidden(c))
                columns << c;
        QString text;
        for (const QString& h : {l.heading.school, l.heading.year, u"Danh sách học sinh"_s,
                                 QString(u"Nhóm "_s + l.heading.group), l.heading.total})
            text += h + u'\n';
        rows = 0;
        for (int r = 0; r < g.Rows(); ++r) {
            if (r == skipRow || g.RowHidden(r))
                continue;
            for (int c : std::as_const(columns))
                text += g.TextDisplay(r, c) + u',';
            text.back() = u'\n';
            ++rows;
        }
        if (!benchsupport::WriteDurably(path, text.toUtf8())) {
            state.SkipWithError("the CSV file could not be written");
            return;
        }
    }
    state.counters["rows"] = double(rows);
}

void Export(benchmark::State& state)
{
    List& l = list();
    const QString path = l.dir.filePath(u"ds.xls"_s);
    qsizetype rows = 0;
    for (auto _ : state) {
        const int skipRow = l.grid->Rows() - 1;
        const qsizetype total = listexport::CellCount(*l.grid, skipRow);
        qsizetype progress = 0;
        const sheet::SheetWriter book = listexport::BuildExportSheet(l.heading, l.font, *l.grid, skipRow,
                                                                     [&](qsizetype done) { progress = done; });
        if (book.save(path).kind != sheet::SheetWriteError::Kind::None) {
            state.SkipWithError("the workbook could not be written");
            return;
        }
        benchmark::DoNotOptimize(progress);
        rows = total / 4; // four visible columns
    }
    state.counters["rows"] = double(rows);
    state.counters["bytes"] = double(QFile(path).size());
}

void Cells(benchmark::State& state)
{
    List& l = list();
    const grid::FlexGrid& g = *l.grid;
    for (auto _ : state) {
        for (int r = 0; r < g.Rows() - 1; ++r)
            if (!g.RowHidden(r))
                for (int c = 0; c < 4; ++c)
                    benchmark::DoNotOptimize(g.TextDisplay(r, c));
    }
}

// The machine is shared: with --benchmark_repetitions the fastest run is reported too.
double Fastest(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

} // namespace

BENCHMARK(Floor)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
BENCHMARK(Cells)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
BENCHMARK(Export)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

int main(int argc, char** argv)
{
    return benchsupport::RunWidgetBenchmarks(argc, argv, [] { list().grid.reset(); });
}
