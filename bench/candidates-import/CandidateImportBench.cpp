// Importing 20,000 candidates from an .xls file (BIFF8 written by a
// spreadsheet library, committed compressed beside its generator) beside the
// floor: reading the same file with FreeXL alone, every cell fetched.
//
// Import: the file read into typed cells, the whole range copied into a
// mapping of name, birth date and gender with every row ticked, the check,
// and the rows to append made, names keyed in TCVN3.
// Floor: freexl_open, the first sheet selected, every cell's value fetched.
#include "candidates/CandidateImport.h"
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
        if (freexl_open(path.constData(), &handle) != FREEXL_OK || freexl_select_active_worksheet(handle, 0) != FREEXL_OK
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
        if (!candidateimport::CheckMapping(m, [](const QString&) { return false; }, 2026).ok) {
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

} // namespace

BENCHMARK(Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(Import)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
