// Writing a list of 20,000 candidates under its heading to an .xls workbook,
// beside the floor: the same strings written to a CSV file.
//
// Xls: the heading's five cells with their fonts, the header row and one row of
// four texts per candidate set into the writer (told their number first, as the
// export does), and the workbook saved.
// Floor: the same strings joined into CSV lines, encoded as UTF-8 and written
// as durably as the workbook (a new file, flushed to disk, renamed over the
// old one).
#include "../support/DurableFloor.h"
#include "platform/sheet/SheetWriter.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int Candidates = 20000;

struct Heading
{
    int row;
    int column;
    QString text;
    sheet::SheetFont font;
};

struct List
{
    QTemporaryDir dir;
    std::vector<Heading> heading;
    std::vector<QStringList> rows; // the header row, then one per candidate
};

const List& list()
{
    static const List l = [] {
        List l;
        const QString face = u"Times New Roman"_s;
        l.heading = {
            {2, 1, u"Trường THPT Nguyễn Trãi"_s, {face, 12, true}},    {4, 1, u"2026-2027"_s, {face, 10, true}},
            {2, 4, u"Danh sách học sinh"_s, {face, 14, true}},         {4, 5, u"Nhóm 12A"_s, {face, 12, true}},
            {4, 9, u"Số học sinh đăng ký: 20000"_s, {face, 10, true}},
        };
        const QStringList family = {u"Nguyễn"_s, u"Trần"_s, u"Lê"_s, u"Phạm"_s, u"Hoàng"_s, u"Vũ"_s};
        const QStringList middle = {u"Văn"_s, u"Thị"_s, u"Đức"_s, u"Minh"_s, u"Thu"_s};
        const QStringList given = {u"An"_s, u"Bình"_s, u"Cường"_s, u"Dũng"_s, u"Hường"_s, u"Ngọc"_s, u"Tuấn"_s};
        l.rows.push_back({u"STT"_s, u"Họ và tên"_s, u"Ngày sinh"_s, u"Giới tính"_s});
        for (int i = 0; i < Candidates; ++i) {
            const QString name = family.at(i % family.size()) + u' ' + middle.at(i / 7 % middle.size()) + u' '
                + given.at(i / 3 % given.size()) + u' ' + QString::number(i / 210);
            const QString birth
                = u"%1/%2/2008"_s.arg(i % 28 + 1, 2, 10, QChar(u'0')).arg(i % 12 + 1, 2, 10, QChar(u'0'));
            l.rows.push_back({QString::number(i + 1), name, birth, i % 2 ? u"Nam"_s : u"Nữ"_s});
        }
        return l;
    }();
    return l;
}

void Floor(benchmark::State& state)
{
    const List& l = list();
    const QString path = l.dir.filePath(u"ds.csv"_s);
    for (auto _ : state) {
        QString text;
        for (const Heading& h : l.heading)
            text += h.text + u'\n';
        for (const QStringList& row : l.rows)
            text += row.join(u',') + u'\n';
        if (!benchsupport::WriteDurably(path, text.toUtf8())) {
            state.SkipWithError("the CSV file could not be written");
            return;
        }
    }
    state.counters["rows"] = double(l.rows.size());
}

void Xls(benchmark::State& state)
{
    const List& l = list();
    const QString path = l.dir.filePath(u"ds.xls"_s);
    for (auto _ : state) {
        sheet::SheetWriter writer;
        writer.reserve(qsizetype(2 * l.heading.size() + l.rows.size() * l.rows.front().size()));
        writer.setPageHeader(u"&A"_s);
        writer.setPageFooter(u"Page &P"_s);
        for (const Heading& h : l.heading) {
            writer.setText(h.row, h.column, h.text);
            writer.setFont(h.row, h.column, h.font);
        }
        for (size_t r = 0; r < l.rows.size(); ++r)
            for (qsizetype c = 0; c < l.rows[r].size(); ++c)
                writer.setText(int(6 + r), int(1 + c), l.rows[r].at(c));
        if (writer.save(path).kind != sheet::SheetWriteError::Kind::None) {
            state.SkipWithError("the workbook could not be written");
            return;
        }
    }
    state.counters["bytes"] = double(QFile(path).size());
}

// The machine is shared: with --benchmark_repetitions the fastest run is reported too.
double Fastest(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

} // namespace

BENCHMARK(Floor)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
BENCHMARK(Xls)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
BENCHMARK_MAIN();
