// Laying out and exporting a long report: the room lists of 20,000
// candidates (the argument --size=N gives another number), 24 to a room, one room to a page under the standard heading,
// each a ruled table of seven columns with its header row marked for
// repetition. Goal: at least 500 pages a second for the layout.
#include "platform/print/VPDocument.h"
#include "platform/print/VPRtfWriter.h"

#include "../support/StepMemory.h"

#include <QGuiApplication>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <string>

using namespace Qt::StringLiterals;
using namespace vp;

namespace {

// Read by candidates() when it first builds its list, so main must set it from --size before any
// benchmark runs; after that first call a new value no longer changes the list, though
// buildRoomLists still reads it.
int kCandidates = 20000;
// Sets both the seat numbers and the room count: 20,000 candidates make 834 rooms, 833 of 24 and a
// last one of 8.
constexpr int kPerRoom = 24;

// One row of a room list, every field already in the text its cell shows, in column order.
struct Candidate
{
    QString seat, number, name, klass, born, gender, birthplace;
};

const std::vector<Candidate>& candidates()
{
    // Built once, on first use, from fixed word lists: the family name cycles every candidate, the
    // middle name every 8 and the given name every 56, so candidate 0 is Nguyễn Văn Ánh and a name
    // comes back every 784 candidates.
    static const std::vector<Candidate> list = [] {
        const QStringList family = {u"Nguyễn"_s, u"Trần"_s, u"Lê"_s, u"Phạm"_s, u"Hoàng"_s, u"Vũ"_s, u"Đặng"_s, u"Bùi"_s};
        const QStringList middle = {u"Văn"_s, u"Thị"_s, u"Minh"_s, u"Thu"_s, u"Đức"_s, u"Ngọc"_s, u"Quang"_s};
        const QStringList given = {u"Ánh"_s, u"Bình"_s, u"Cường"_s, u"Dũng"_s, u"Hương"_s, u"Lan"_s, u"Nam"_s,
                                   u"Phúc"_s, u"Quỳnh"_s, u"Sơn"_s, u"Thảo"_s, u"Tú"_s, u"Vy"_s, u"Yến"_s};
        const QStringList places = {u"Hà Nội"_s, u"Hải Phòng"_s, u"Nam Định"_s, u"Thành phố Hồ Chí Minh"_s,
                                    u"Đà Nẵng"_s, u"Thanh Hoá"_s};
        std::vector<Candidate> out;
        out.reserve(kCandidates);
        for (int i = 0; i < kCandidates; ++i) {
            Candidate c;
            // Restarts at 1 for each room, matching buildRoomLists' slices of kPerRoom: candidate
            // 25 gets seat 2 of the second room.
            c.seat = QString::number(i % kPerRoom + 1);
            // The index plus one, padded with zeros to five digits: candidate 0 becomes A00001.
            c.number = u"A%1"_s.arg(i + 1, 5, 10, QChar(u'0'));
            c.name = family[i % family.size()] + u' ' + middle[(i / 8) % middle.size()] + u' '
                     + given[(i / 56) % given.size()];
            c.klass = u"9A%1"_s.arg(i % 9 + 1);
            // Days stop at 28 so that every month gives a real date: candidate 13 is born on
            // 14/02/1994.
            c.born = u"%1/%2/1994"_s.arg(i % 28 + 1, 2, 10, QChar(u'0')).arg(i % 12 + 1, 2, 10, QChar(u'0'));
            c.gender = i % 2 ? u"Nam"_s : u"Nữ"_s;
            c.birthplace = places[i % places.size()];
            out.push_back(std::move(c));
        }
        return out;
    }();
    return list;
}

// A borderless two-by-two table: the first column holds the education office and the school, the
// second the exam and the school year. The font it sets is still in force when the caller writes
// the title after it.
void heading(VPDocument& doc, double W)
{
    doc.StartTable();
    doc.setFontName(u".VNTimeH"_s);
    doc.setFontSize(12);
    doc.setTableBorder(BorderNone);
    doc.setTableCell(TableRows, 2);
    doc.setTableCell(TableCols, 2);
    doc.setTableCell(CellAlign, 1, 1, 2, 2, AlignCenterMiddle);
    doc.setTableCell(ColWidth, 0, 0, W / 2);
    doc.setTableCell(CellText, 1, 1, u"Sở GD&ĐT Hà Nội"_s);
    doc.setTableCell(CellText, 2, 1, u"Trường THCS Thành Công"_s);
    doc.setFontSize(10);
    doc.setTableCell(CellText, 1, 2, u"Kỳ thi học kỳ I"_s);
    doc.setTableCell(CellText, 2, 2, u"Năm học: 2008-2009"_s);
    doc.EndTable();
}

void buildRoomLists(VPDocument& doc)
{
    doc.setPaperSize(9);
    doc.setMarginLeft(u"2.5cm"_s);
    doc.setMarginRight(u"2.5cm"_s);
    doc.setMarginTop(u"2.5cm"_s);
    doc.setMarginBottom(u"2.5cm"_s);
    doc.setTablePen(15);
    doc.setTablePenLR(30);
    doc.setTablePenTB(30);
    doc.StartDoc();
    // W is the text width. Column 1 takes a fixed 600 and the six factors add up to 10, so columns
    // 2 to 7 share exactly the rest of W.
    const double W = doc.PageWidth() - doc.MarginLeft() - doc.MarginRight();
    const double unit = (W - 600) / 10;
    const double factors[] = {1.3, 2.7, 0.6, 1.2, 1.1, 3.1};
    const QStringList heads = {u"STT"_s, u"Số báo danh"_s, u"Họ và tên"_s, u"Lớp"_s,
                               u"Ngày sinh"_s, u"Giới tính"_s, u"Nơi sinh"_s};
    const std::vector<Candidate>& all = candidates();
    // Rounds up so that a short last room still gets its page.
    const int rooms = (kCandidates + kPerRoom - 1) / kPerRoom;
    for (int room = 0; room < rooms; ++room) {
        heading(doc, W);
        doc.Text(u"\r\n"_s);
        doc.setTextAlign(AlignCenterMiddle);
        doc.Text(u"DANH SÁCH THÍ SINH DỰ THI KHỐI 9"_s);
        doc.setFontName(u"Times New Roman"_s);
        doc.setFontSize(10);
        doc.Text(u"\r\n"_s);
        doc.Text(u"Phòng thi số : %1\r\n"_s.arg(room + 1));
        const int first = room * kPerRoom;
        // Only the last room can hold fewer than kPerRoom candidates.
        const int n = std::min(kPerRoom, kCandidates - first);
        doc.Text(u"Số thí sinh : %1\r\n\r\n"_s.arg(n));

        doc.setTableBorder(BorderAll);
        doc.StartTable();
        // Row 1 is the header and rows 2 to n+1 the candidates, so candidate r of the room goes in
        // row r+2.
        doc.setTableCell(TableRows, n + 1);
        doc.setTableCell(TableCols, 7);
        doc.setTableCell(ColWidth, 0, 1, 600);
        for (int c = 2; c <= 7; ++c)
            doc.setTableCell(ColWidth, 0, c, unit * factors[c - 2]);
        doc.setTableCell(RowHeight, 0, 0, 300);
        // Only the header row is marked for repetition; the candidate rows are not.
        doc.setTableCell(RowIsHeader, 1, 0, true);
        // Centres every column; the name column is set back to the left cell by cell in the loop
        // below.
        doc.setTableCell(ColAlign, AlignCenterMiddle);
        doc.setTableCell(CellFontBold, 1, 0, true);
        for (int c = 1; c <= 7; ++c)
            doc.setTableCell(CellText, 1, c, heads[c - 1]);
        for (int r = 0; r < n; ++r) {
            const Candidate& cand = all[size_t(first + r)];
            const int row = r + 2;
            doc.setTableCell(CellText, row, 1, cand.seat);
            doc.setTableCell(CellText, row, 2, cand.number);
            doc.setTableCell(CellText, row, 3, cand.name);
            doc.setTableCell(CellAlign, row, 3, AlignLeftMiddle);
            doc.setTableCell(CellText, row, 4, cand.klass);
            doc.setTableCell(CellText, row, 5, cand.born);
            doc.setTableCell(CellText, row, 6, cand.gender);
            doc.setTableCell(CellText, row, 7, cand.birthplace);
        }
        doc.EndTable();
        // Breaks only between rooms, so no empty page follows the last one.
        if (room + 1 < rooms)
            doc.NewPage();
    }
    doc.EndDoc();
}

void BM_LayoutRoomLists(benchmark::State& state)
{
    // Builds the candidate list before timing starts, so no iteration pays for it.
    candidates();
    int pages = 0;
    const benchsupport::StepMemory memory;
    for (auto _ : state) {
        // A new document each iteration, so every pass measures a layout from scratch. The pages/s
        // counter is the page count times the iterations, turned into a rate over the elapsed
        // time.
        VPDocument doc;
        buildRoomLists(doc);
        pages = doc.PageCount();
        benchmark::DoNotOptimize(pages);
    }
    memory.report(state);
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LayoutRoomLists)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Drawing the same report again in the same control, as the print window
// does after a page set-up change: the fonts' measurements are cached.
void BM_RedrawRoomLists(benchmark::State& state)
{
    // The first build is untimed. Each rebuild lays out the same content, so its page count stands
    // for every iteration.
    VPDocument doc;
    buildRoomLists(doc);
    const int pages = doc.PageCount();
    for (auto _ : state) {
        doc.KillDoc();
        buildRoomLists(doc);
    }
    state.counters["pages/s"] = benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RedrawRoomLists)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_ExportRoomListsRtf(benchmark::State& state)
{
    // Laid out once and untimed, so only the RTF writing is measured. MB is the size of the last
    // export.
    VPDocument doc;
    buildRoomLists(doc);
    const int pages = doc.PageCount();
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray rtf = rtfText(doc);
        bytes = rtf.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["pages/s"] = benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_ExportRoomListsRtf)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    // Falls back to the offscreen platform when none is set, so the GUI application needed here
    // starts without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Removes --size=N and --size N from argv before the benchmark library parses it, moving the
    // other arguments down and keeping argv[0]. With --size=5000 the text after the
    // seven-character prefix gives 5000. A value that is not a number makes std::stoi throw.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--size=", 0) == 0)
            kCandidates = std::stoi(arg.substr(7));
        else if (arg == "--size" && i + 1 < argc)
            kCandidates = std::stoi(argv[++i]);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Any argument left that the library does not know ends the run with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
