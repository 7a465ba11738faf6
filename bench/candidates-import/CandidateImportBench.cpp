// Importing 20,000 candidates from an .xls file (BIFF8 written by a
// spreadsheet library, committed compressed beside its generator) beside the
// floor: the least reading of the same file that gives every cell's value.
//
// Import: the file read into typed cells, the whole range copied into a
// mapping of name, birth date and gender with every row ticked, the check,
// and the rows to append made, names keyed in TCVN3.
// Window: the same through the windows, from the list's import command to
// its rows numbered: the file opened, the range copied into the mapping grid,
// the keys chosen, every row ticked, "Cập nhật" and the list's timer.
// Floor: the file read, its workbook stream taken from the container, the
// shared strings decoded and every cell's text or number put into a table of
// the sheet's size, without checks, dates or formats.
// OversizedSelection: the check of a selection of a whole sheet (65,536 rows
// of 256 columns) over 10,000 cells, which cuts it to the last row and column
// holding data.
#include "../support/BenchSchool.h"
#include "candidates/CandidateImport.h"
#include "candidates/CandidateWindows.h"
#include "candidates/frmImHSExcel.h"
#include "candidates/frmNHDSHS.h"
#include "platform/dialogs/ScriptedDialogProvider.h"
#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "platform/sheet/CompoundFile.h"
#include "platform/sheet/SheetReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>

#include <cstring>
#include <variant>

using namespace Qt::StringLiterals;

namespace {

constexpr int Rows = 20000;
constexpr int Tcvn3 = 1;

struct Workbook
{
    QTemporaryDir dir;
    QString path;
    bool ok = false;
};

// The committed workbook, uncompressed once into a temporary file.
const Workbook& workbook()
{
    static Workbook w = [] {
        Workbook b;
        QFile packed(QString::fromUtf8(TESSARIN_BENCH_WORKBOOK));
        if (!b.dir.isValid() || !packed.open(QIODevice::ReadOnly))
            return b;
        const QByteArray bytes = qUncompress(packed.readAll());
        b.path = b.dir.filePath(u"candidates-20000.xls"_s);
        QFile out(b.path);
        b.ok = !bytes.isEmpty() && out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
        return b;
    }();
    return w;
}

// The first sheet's values, row by row, read as directly as the format allows.
QList<std::variant<std::monostate, QString, double>> floorCells(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::optional<QByteArray> stream = sheet::CompoundFile::stream(file.readAll(), u"Workbook"_s);
    if (!stream)
        return {};
    const char* const s = stream->constData();
    const auto u16 = [s](qsizetype at) { return qFromLittleEndian<quint16>(s + at); };
    const auto u32 = [s](qsizetype at) { return qFromLittleEndian<quint32>(s + at); };
    QStringList strings;
    QList<std::variant<std::monostate, QString, double>> cells;
    constexpr int Columns = 4;
    for (qsizetype at = 0; at + 4 <= stream->size();) {
        const quint16 id = u16(at);
        const qsizetype length = u16(at + 2);
        const qsizetype body = at + 4;
        at = body + length;
        if (id == 0x00FC) { // the shared strings, going on in CONTINUE records
            QList<std::pair<qsizetype, qsizetype>> parts{{body, at}};
            while (at + 4 <= stream->size() && u16(at) == 0x003C) {
                parts.append({at + 4, at + 4 + u16(at + 2)});
                at = parts.back().second;
            }
            qsizetype part = 0;
            qsizetype p = body + 8;
            for (quint32 i = 0, n = u32(body + 4); i < n; ++i) {
                if (p == parts[part].second)
                    p = parts[++part].first;
                qsizetype chars = u16(p);
                bool wide = s[p + 2] & 1;
                p += 3;
                QString text;
                while (chars > 0) {
                    if (p == parts[part].second) { // the characters go on behind an option byte
                        p = parts[++part].first;
                        wide = s[p++] & 1;
                    }
                    const qsizetype take = std::min(chars, (parts[part].second - p) / (wide ? 2 : 1));
                    text += wide ? QString::fromUtf16(reinterpret_cast<const char16_t*>(s + p), take)
                                 : QString::fromLatin1(s + p, take);
                    p += take * (wide ? 2 : 1);
                    chars -= take;
                }
                strings.append(text);
            }
        } else if (id == 0x0200) { // the sheet's size
            cells.resize(qsizetype(u32(body + 4)) * Columns);
        } else if (id == 0x00FD || id == 0x027E || id == 0x0203) {
            const qsizetype cell = qsizetype(u16(body)) * Columns + u16(body + 2);
            if (cell >= cells.size())
                continue;
            if (id == 0x00FD) {
                cells[cell] = strings.value(u32(body + 6));
            } else if (id == 0x0203) {
                double value = 0;
                std::memcpy(&value, s + body + 6, sizeof value);
                cells[cell] = value;
            } else {
                const quint32 rk = u32(body + 6);
                const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
                double value = 0;
                std::memcpy(&value, &bits, sizeof value);
                value = (rk & 2) ? double(qint32(rk) >> 2) : value;
                cells[cell] = (rk & 1) ? value / 100 : value;
            }
        }
    }
    return cells;
}

void Floor(benchmark::State& state)
{
    if (!workbook().ok) {
        state.SkipWithError("the workbook could not be unpacked");
        return;
    }
    for (auto _ : state) {
        const auto cells = floorCells(workbook().path);
        if (cells.size() != (Rows + 1) * 4) {
            state.SkipWithError("the workbook could not be read");
            return;
        }
        benchmark::DoNotOptimize(cells.constData());
    }
}

void Import(benchmark::State& state)
{
    if (!workbook().ok) {
        state.SkipWithError("the workbook could not be unpacked");
        return;
    }
    using candidateimport::ColumnKey;
    for (auto _ : state) {
        const sheet::SheetReadResult read = sheet::ReadSheetFile(workbook().path);
        candidateimport::Mapping m = candidateimport::CopyRange(read.sheet, QRect(0, 1, 4, Rows));
        m.keys = {ColumnKey::Name, ColumnKey::Birth, ColumnKey::Gender, ColumnKey::None};
        m.ticked.fill(true);
        const candidateimport::Ask noQuestion = [](const QString&) { return false; };
        if (!candidateimport::CheckMapping(m, noQuestion, 2026).ok) {
            state.SkipWithError("the mapping was refused");
            return;
        }
        const QList<candidateimport::NewCandidate> rows = candidateimport::RowsToAppend(m, 2026, Tcvn3);
        if (rows.size() != Rows) {
            state.SkipWithError("not every row was imported");
            return;
        }
        benchmark::DoNotOptimize(rows.constData());
    }
}

using School = benchsupport::RecordingBenchSchool;

// A school in TCVN3 with one exam group, its list window open.
School& school()
{
    static School s = [] {
        School s;
        SampleSchoolOptions options;
        options.pupils = 10;
        options.charset = Tcvn3;
        if (!benchsupport::OpenRecordingBenchSchool(s, options, true, TESSARIN_SYSTEM_DB))
            return s;
        YearConnection.execute(
            u"INSERT INTO exmDSnhom (MaNhom, TenNhom, GP, SLMonthi) VALUES ('01', 'Nhom', NULL, 1)"_s);
        RegisterCandidateWindows();
        if (!Forms::get<frmNHDSHS>()->blLoaded)
            s.error = u"the list window"_s;
        return s;
    }();
    return s;
}

void Window(benchmark::State& state)
{
    if (!workbook().ok || !school().error.isEmpty()) {
        state.SkipWithError("the workbook or the school could not be made");
        return;
    }
    dialogs::ScriptedDialogScope dialogs([&state](const QString&) { state.SkipWithError("unexpected dialog"); });
    frmNHDSHS* list = Forms::find<frmNHDSHS>();
    for (auto _ : state) {
        list->Toolbar1_ButtonClick(u"Import"_s);
        auto* w = Forms::find<frmImHSExcel>();
        if (!w) {
            state.SkipWithError("the import did not open");
            return;
        }
        dialogs.provider().expectOpen(workbook().path);
        w->cmdOpen_Click();
        w->F1Book1->selectRange(1, 0, Rows, 3);
        w->cmdDL_Click();
        for (int c = 1; c <= 3; ++c)
            w->vsfSelect_ChooseKey(c, c);
        w->vsfSelect_DblClick(0, 0);
        w->cmdOK_Click(0);
        list->Timer1_Timer();
        if (list->vsfDSHS->Rows() != Rows + 2) {
            state.SkipWithError("not every row reached the list");
            return;
        }
        state.PauseTiming();
        Forms::deleteUnloaded();
        list->vsfDSHS->setRows(1);
        list->AddNewRowLine();
        state.ResumeTiming();
    }
}

} // namespace

void OversizedSelection(benchmark::State& state)
{
    static const sheet::Sheet sheet = [] {
        sheet::Sheet s(u"S"_s, 65536, 256);
        for (int i = 0; i < 10000; ++i)
            s.setCell(i / 4 * 20, i % 4, sheet::SheetCell::fromInteger(i));
        return s;
    }();
    const QRect whole(0, 0, 256, 65536);
    for (auto _ : state) {
        const QRect copied = candidateimport::RangeToCopy(sheet, whole);
        if (copied != QRect(0, 0, 4, 49981))
            state.SkipWithError("cut otherwise than expected");
        benchmark::DoNotOptimize(copied);
    }
}

BENCHMARK(Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(Import)->Unit(benchmark::kMillisecond);
BENCHMARK(Window)->Unit(benchmark::kMillisecond);
BENCHMARK(OversizedSelection)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchsupport::RunWidgetBenchmarks(argc, argv);
}
