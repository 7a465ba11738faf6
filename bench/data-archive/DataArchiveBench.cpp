// Backing an exam up to its archive file and importing it back, each beside
// its floor: the same work in plain SQL on the same connection.
//
// The exam: 5,000, 20,000 or 80,000 candidates (the benchmark's argument) in
// three groups, nine subjects each (nine exam-day records, marks and
// anonymisation codes per candidate), rooms of 24 with their paper bags. The
// backup writes a temporary file without a rollback journal and renames it
// into place; the import reads the archive's tables and columns, then empties
// and fills the working tables in one transaction.
#include "data/ExamArchive.h"
#include "data/ExamTables.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "sample-school/SampleSchool.h"
#include "../support/ArchiveFloor.h"
#include "../support/BenchExam.h"
#include "../support/BenchSchool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct School
{
    QTemporaryDir dir;
    std::unique_ptr<ScriptedMessageScope> messages;
    QString archive;
    qint64 rows = 0;
    int candidates = 0;   // of the exam in the working tables and its archive
    bool ok = false;
};

School& school()
{
    static School s;
    return s;
}

qint64 rowsOfExam()
{
    qint64 rows = 0;
    for (const QString& table : ArchivedExamTables())
        rows += YearConnection.scalar(u"SELECT count(*) FROM "_s + table).toLongLong();
    return rows;
}

// The school (as many pupils as the largest exam has candidates), opened as
// the working data.
bool setUpSchool()
{
    School& s = school();
    if (s.ok)
        return true;
    s.messages = std::make_unique<ScriptedMessageScope>(
        [](const QString& f) { std::fprintf(stderr, "unexpected message: %s\n", qPrintable(f)); });
    benchsupport::MakeProgramFolder(s.dir.path(), TESSARIN_SYSTEM_DB_PATH);
    SampleSchoolOptions options;
    options.dir = s.dir.filePath(u"data"_s);
    options.pupils = benchsupport::LargeExam;
    options.overwrite = true;
    if (!benchsupport::OpenBenchSchool(options, false).isEmpty())
        return false;
    s.archive = ExamArchivePath(u"KT01"_s);
    QDir().mkpath(QFileInfo(s.archive).absolutePath());
    s.ok = true;
    return true;
}

// The working tables hold the exam of `candidates` candidates, and its
// archive is written.
bool useExam(int candidates)
{
    if (!setUpSchool())
        return false;
    School& s = school();
    if (s.candidates == candidates && YearConnection.scalar(u"SELECT count(*) FROM exmInfo"_s).toLongLong() == 1)
        return true;
    if (s.candidates != candidates) {
        s.candidates = 0;
        benchsupport::EmptyBenchExam(YearConnection);
        benchsupport::FillBenchExam(YearConnection, 4, candidates);
        if (YearConnection.scalar(u"SELECT count(*) FROM exmDiem"_s).toLongLong() != 9LL * candidates)
            return false;
        QFile::remove(s.archive);
        if (!BackupExamData(YearConnection, s.archive))
            return false;
        s.rows = rowsOfExam();
        s.candidates = candidates;
        return true;
    }
    // emptied by an import benchmark: filled again from the archive
    return ImportExamFile(YearConnection, s.archive);
}

void BackupFloor(benchmark::State& state)
{
    if (!useExam(int(state.range(0)))) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    const QString path = school().dir.filePath(u"floor.exm"_s);
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
        benchsupport::CopyTablesOut(YearConnection, ArchivedExamTables(), path);
    }
    state.counters["rows"] = double(school().rows);
}

void BackupExam(benchmark::State& state)
{
    if (!useExam(int(state.range(0)))) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    const QString path = school().dir.filePath(u"backup.exm"_s);
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
        if (!BackupExamData(YearConnection, path)) {
            state.SkipWithError("the backup failed");
            break;
        }
    }
    state.counters["rows"] = double(school().rows);
}

void ImportFloor(benchmark::State& state)
{
    if (!useExam(int(state.range(0)))) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        ClearExamTables(YearConnection);
        state.ResumeTiming();
        benchsupport::CopyTablesIn(YearConnection, ArchivedExamTables(), school().archive);
    }
    state.counters["rows"] = double(school().rows);
}

void ImportExam(benchmark::State& state)
{
    if (!useExam(int(state.range(0)))) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        ClearExamTables(YearConnection);
        state.ResumeTiming();
        if (!ImportExamFile(YearConnection, school().archive)) {
            state.SkipWithError("the import failed");
            break;
        }
    }
    state.counters["rows"] = double(school().rows);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Size by size, each floor beside the program's path, so that the exam
    // is made once for each size.
    struct Entry
    {
        const char* name;
        void (*run)(benchmark::State&);
    };
    const Entry entries[] = {
        {"BackupFloor", BackupFloor},
        {"BackupExam", BackupExam},
        {"ImportFloor", ImportFloor},
        {"ImportExam", ImportExam},
    };
    for (const int candidates : {benchsupport::SmallExam, benchsupport::MediumExam, benchsupport::LargeExam}) {
        for (const Entry& e : entries) {
            benchmark::RegisterBenchmark(e.name, e.run)
                ->ArgName("candidates")
                ->Arg(candidates)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(2.0);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    school().messages.reset();
    CloseAllConnections();
    return 0;
}
