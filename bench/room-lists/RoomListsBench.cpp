// The room lists of a large group: 20,000 candidates in 800 rooms of 25,
// one room to a page (800 pages) under the standard heading, in the class
// layout (the registrations joined with the school-year and the school's
// pupil lists). The tables are filled with plain SQL. Measured: reading the
// group (the three queries), laying the pages out from what was read, and
// both together as the print window does on a redraw; beside the read, the
// floor of stepping through the same join without keeping anything.
// Goal: at least 500 pages a second for the layout.
#include "candidates/RoomLists.h"
#include "common/DataFont.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "platform/print/VPDocument.h"
#include "print/ReportHeading.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace roomlists;

namespace {

constexpr int kCandidates = 20000;
constexpr int kPerRoom = 25;

struct Data
{
    QTemporaryDir dir;
    db::Connection year;
    QString schoolPath;
};

Data* g_data = nullptr;

Data& data()
{
    if (!g_data)
        g_data = [] {
            auto* out = new Data;
            out->schoolPath = out->dir.filePath(u"School.brx"_s);
            db::Connection school = db::Connection::open(out->schoolPath, db::Connection::OpenMode::Create);
            school.executeScript(u"CREATE TABLE mDSHocsinh (Mahocsinh TEXT PRIMARY KEY COLLATE NOCASE, Hoten TEXT, "
                                 u"Ngaysinh DATE, Gioitinh BOOLEAN, Noisinh TEXT);"_s);
            out->year = db::Connection::open(out->dir.filePath(u"School2026.brx"_s), db::Connection::OpenMode::Create);
            out->year.executeScript(
                u"CREATE TABLE mDSHocsinh (Mahocsinh TEXT PRIMARY KEY COLLATE NOCASE, Hoten TEXT, Tenlop TEXT);"
                u"CREATE TABLE exmDangKyThi (MaHocSinh TEXT PRIMARY KEY COLLATE NOCASE, MaNhom TEXT COLLATE NOCASE, "
                u"Hoten TEXT, HotenIndex TEXT, Ngaysinh DATE, Gioitinh BOOLEAN DEFAULT 0, SBD TEXT, SBDIndex INTEGER, "
                u"PhongThi INTEGER, SttPhongThi INTEGER, MarkSum REAL, MarkAdd REAL, MarkEx REAL, MarkTotal REAL);"_s);
            const QStringList family = {u"Nguyễn"_s, u"Trần"_s, u"Lê"_s, u"Phạm"_s, u"Hoàng"_s, u"Vũ"_s, u"Đặng"_s};
            const QStringList given = {u"Văn Ánh"_s, u"Thị Bình"_s,   u"Minh Cường"_s, u"Thu Hương"_s,
                                       u"Đức Nam"_s, u"Ngọc Quỳnh"_s, u"Quang Sơn"_s,  u"Thảo Vy"_s};
            const QStringList places = {u"Hà Nội"_s, u"Hải Phòng"_s, u"Nam Định"_s, u"Thành phố Hồ Chí Minh"_s};
            {
                db::Transaction ts(school);
                db::Transaction ty(out->year);
                db::Statement master(school, u"INSERT INTO mDSHocsinh VALUES (?, ?, ?, ?, ?)"_s);
                db::Statement pupil(out->year, u"INSERT INTO mDSHocsinh VALUES (?, ?, ?)"_s);
                db::Statement reg(out->year,
                                  u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, Ngaysinh, Gioitinh, "
                                  u"SBD, SBDIndex, PhongThi, SttPhongThi) VALUES (?, '01', ?, ?, ?, ?, ?, ?, ?)"_s);
                for (int i = 0; i < kCandidates; ++i) {
                    const QString code = u"HS%1"_s.arg(i + 1, 6, 10, QChar(u'0'));
                    const QString name = family[i % family.size()] + u' ' + given[(i / 7) % given.size()];
                    const QString born
                        = u"2011-%1-%2"_s.arg(i % 12 + 1, 2, 10, QChar(u'0')).arg(i % 28 + 1, 2, 10, QChar(u'0'));
                    const int gender = i % 2 ? -1 : 0;
                    master.bindAll({code, name, born, gender, places[i % places.size()]});
                    master.execute();
                    master.reset();
                    pupil.bindAll({code, name, u"9A%1"_s.arg(i % 9 + 1)});
                    pupil.execute();
                    pupil.reset();
                    reg.bindAll({code, name, born, gender, u"A%1"_s.arg(i + 1, 5, 10, QChar(u'0')), i + 1,
                                 i / kPerRoom + 1, i % kPerRoom + 1});
                    reg.execute();
                    reg.reset();
                }
                ty.commit();
                ts.commit();
            }
            return out;
        }();
    return *g_data;
}

void prepareDocument(VPDocument& doc)
{
    doc.setPaperSize(9);
    doc.setMarginLeft(u"2cm"_s);
    doc.setMarginRight(u"2cm"_s);
    doc.setMarginTop(u"2cm"_s);
    doc.setMarginBottom(u"2cm"_s);
    doc.StartDoc();
}

int draw(VPDocument& doc, const RoomListData& rooms)
{
    prepareDocument(doc);
    DrawRoomLists(doc, rooms, u"Khối 9"_s, DataFont, [&doc] { DrawStandardHeading(doc); });
    doc.EndDoc();
    return doc.PageCount();
}

RoomListData read()
{
    return ReadRoomLists(data().year, data().schoolPath, u"01"_s, RoomListLayout::Classes);
}

void BM_ReadRoomLists(benchmark::State& state)
{
    data();
    for (auto _ : state) {
        RoomListData rooms = read();
        benchmark::DoNotOptimize(rooms.candidates.size());
    }
}
BENCHMARK(BM_ReadRoomLists)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The floor of the read: the same join stepped through, nothing kept.
void BM_ReadFloor(benchmark::State& state)
{
    db::Connection year = data().year;
    const QString alias = year.attachFile(data().schoolPath);
    for (auto _ : state) {
        db::Statement s(year,
                        u"SELECT K.PhongThi, K.SttPhongThi, K.SBD, K.Hoten, H.Tenlop, K.Ngaysinh, K.Gioitinh, "
                        u"NS.Noisinh FROM exmDangKyThi AS K INNER JOIN main.mDSHocsinh AS H ON H.Mahocsinh = "
                        u"K.Mahocsinh INNER JOIN "_s
                            + alias
                            + u".mDSHocsinh AS NS ON NS.Mahocsinh = K.Mahocsinh WHERE K.MaNhom = ? "
                              u"ORDER BY K.PhongThi, K.SttPhongThi"_s);
        s.bind(1, u"01"_s);
        int n = 0;
        while (s.step())
            ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ReadFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LayoutRoomLists(benchmark::State& state)
{
    const RoomListData rooms = read();
    int pages = 0;
    for (auto _ : state) {
        VPDocument doc;
        pages = draw(doc, rooms);
    }
    state.counters["pages"] = pages;
    state.counters["pages/s"]
        = benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
    if (pages != kCandidates / kPerRoom)
        state.SkipWithError("one page per room expected");
}
BENCHMARK(BM_LayoutRoomLists)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Reading and drawing again in the same document, as the print window does
// after a change of page set-up.
void BM_RedrawRoomLists(benchmark::State& state)
{
    data();
    VPDocument doc;
    int pages = 0;
    for (auto _ : state) {
        doc.KillDoc();
        pages = draw(doc, read());
    }
    state.counters["pages"] = pages;
    state.counters["pages/s"]
        = benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RedrawRoomLists)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    DataCharset = 3;
    // At 10 points a birth date fits its column on A4 with 2 cm margins (at
    // 11 it wraps onto a second line and each room takes two pages).
    DataFont = FontSpec{u"Times New Roman"_s, 10};
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_data) {
        g_data->year.close();
        delete g_data;
    }
    return 0;
}
