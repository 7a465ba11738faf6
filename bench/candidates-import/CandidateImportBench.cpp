// Importing 20,000 candidates from an .xls file (BIFF8 written by a
// spreadsheet library, committed compressed beside its generator) beside the
// floor: reading the same file with FreeXL alone, every cell fetched.
//
// Import: the file read into typed cells, the whole range copied into a
// mapping of name, birth date and gender with every row ticked, the check,
// and the rows to append made, names keyed in TCVN3.
// Window: the same through the windows, from the list's import command to
// its rows numbered: the file opened, the range copied into the mapping grid,
// the keys chosen, every row ticked, "Cập nhật" and the list's timer.
// Floor: freexl_open, the first sheet selected, every cell's value fetched.
#include "../support/BenchSchool.h"
#include "candidates/CandidateImport.h"
#include "candidates/CandidateWindows.h"
#include "candidates/frmImHSExcel.h"
#include "candidates/frmNHDSHS.h"
#include "platform/dialogs/ScriptedDialogProvider.h"
#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "platform/sheet/SheetReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <freexl.h>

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

void Floor(benchmark::State& state)
{
    if (!workbook().ok) {
        state.SkipWithError("the workbook could not be unpacked");
        return;
    }
    const QByteArray path = QFile::encodeName(workbook().path);
    for (auto _ : state) {
        const void* handle = nullptr;
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_open(path.constData(), &handle) != FREEXL_OK
            || freexl_select_active_worksheet(handle, 0) != FREEXL_OK
            || freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK || rows != Rows + 1) {
            freexl_close(handle);
            state.SkipWithError("FreeXL could not read the workbook");
            return;
        }
        FreeXL_CellValue value;
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned short c = 0; c < columns; ++c) {
                freexl_get_cell_value(handle, r, c, &value);
                benchmark::DoNotOptimize(value);
            }
        freexl_close(handle);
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

BENCHMARK(Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(Import)->Unit(benchmark::kMillisecond);
BENCHMARK(Window)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchsupport::RunWidgetBenchmarks(argc, argv);
}
