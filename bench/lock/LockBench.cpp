// Backing up and locking an exam of 5,000, 20,000 or 80,000 candidates (the
// benchmark's argument) with nine subjects each (nine marks, exam-day records
// and anonymisation codes per candidate), each beside its floor: the same work
// in plain SQL on the same connection.
//
// Backup: the back-up command (archive written through a temporary file
// without a rollback journal, renamed into place, and read back: opened,
// checked, every table's columns and rows compared). Lock: the lock command
// (the backup command, then the nine working tables emptied with their keys
// suspended, the exam state stored and the keys checked, in one transaction);
// the exam is put back into the working tables between iterations, outside
// the timing.
#include "data/CurrentExam.h"
#include "data/ExamArchive.h"
#include "data/ExamTables.h"
#include "data/SchoolData.h"
#include "mainwin/ExamPeriods.h"
#include "platform/db/Connection.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "sample-school/SampleSchool.h"
#include "../support/ArchiveFloor.h"
#include "../support/BenchExam.h"
#include "../support/BenchSchool.h"

#include <QApplication>
#include <QDir>
#include <QFile>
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
    QString saved;        // the exam as it was made, to put it back after a lock
    qint64 rows = 0;
    int candidates = 0;   // of the exam in the working tables
    bool ok = false;
};

School& school()
{
    static School s;
    return s;
}

void loadExam()
{
    CurrentExam = ExamInfo();
    LoadCurrentExamInfo(YearConnection);
    ExamDataStatus = 1;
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
    QDir().mkpath(ExamArchiveFolder());
    s.saved = s.dir.filePath(u"saved.exm"_s);
    s.ok = true;
    return true;
}

bool putExamBack();

// The working tables hold the exam of `candidates` candidates, unlocked.
bool useExam(int candidates)
{
    if (!setUpSchool())
        return false;
    School& s = school();
    if (s.candidates == candidates)
        return ExamDataStatus == 1 || putExamBack();
    s.candidates = 0;
    benchsupport::EmptyBenchExam(YearConnection);
    benchsupport::FillBenchExam(YearConnection, 5, candidates);
    if (YearConnection.scalar(u"SELECT count(*) FROM exmDiem"_s).toLongLong() != 9LL * candidates)
        return false;
    loadExam();
    s.rows = rowsOfExam();
    QFile::remove(s.saved);
    if (!BackupExamData(YearConnection, s.saved))
        return false;
    s.candidates = candidates;
    return true;
}

// The floor of the backup command: the copy, then the read-back.
bool copyOutAndReadBack(const QString& path)
{
    benchsupport::CopyTablesOut(YearConnection, ArchivedExamTables(), path);
    return benchsupport::ReadBackMatches(YearConnection, ArchivedExamTables(), path);
}

// The floor of the lock: the backup command's floor, then in one transaction
// with the keys off the nine tables emptied, the exam state stored and the
// keys checked, as the lock does.
bool copyOutAndEmpty(const QString& path)
{
    if (!copyOutAndReadBack(path))
        return false;
    YearConnection.execute(u"PRAGMA foreign_keys = OFF"_s);
    {
        db::Transaction transaction(YearConnection);
        const QStringList& tables = ArchivedExamTables();
        for (auto it = tables.crbegin(); it != tables.crend(); ++it)
            YearConnection.execute(u"DELETE FROM "_s + *it);
        YearConnection.execute(u"UPDATE exmSYSVARS SET sDefault = '0' WHERE sVar = 'examDataStatus'"_s);
        for (const QString& table : tables) {
            if (YearConnection.scalar(u"SELECT count(*) FROM pragma_foreign_key_check(?)"_s, {table}).toLongLong())
                return false;
        }
        transaction.commit();
    }
    YearConnection.execute(u"PRAGMA foreign_keys = ON"_s);
    return true;
}

// Puts the exam back into the working tables after a lock.
bool putExamBack()
{
    if (!ImportExamFile(YearConnection, school().saved))
        return false;
    YearConnection.execute(u"UPDATE exmSYSVARS SET sDefault = '1' WHERE sVar = 'examDataStatus'"_s);
    loadExam();
    return true;
}

bool writeArchive(const QString& path)
{
    return BackupAndVerify(YearConnection, path);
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
        if (!copyOutAndReadBack(path)) {
            state.SkipWithError("the copy does not match");
            break;
        }
    }
    state.counters["rows"] = double(school().rows);
}

void Backup(benchmark::State& state)
{
    if (!useExam(int(state.range(0)))) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    const QString path = school().archive;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
        if (RunBackupCommand(writeArchive) != BackupOutcome::Written) {
            state.SkipWithError("the backup failed");
            break;
        }
    }
    state.counters["rows"] = double(school().rows);
}

void LockFloor(benchmark::State& state)
{
    if (!useExam(int(state.range(0)))) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    const QString path = school().dir.filePath(u"floor.exm"_s);
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        if (ExamDataStatus == 0 && !putExamBack()) {
            state.SkipWithError("the exam could not be put back");
            break;
        }
        state.ResumeTiming();
        if (!copyOutAndEmpty(path)) {
            state.SkipWithError("the copy does not match");
            break;
        }
        ExamDataStatus = 0;
    }
    state.counters["rows"] = double(school().rows);
}

void Lock(benchmark::State& state)
{
    if (!useExam(int(state.range(0)))) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    School& s = school();
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(s.archive);
        if (ExamDataStatus == 0 && !putExamBack()) {
            state.SkipWithError("the exam could not be put back");
            break;
        }
        s.messages->host().expectMessage(u"Lệnh Khóa sổ Kỳ thi"_s, 6);
        state.ResumeTiming();
        if (RunLockCommand(writeArchive) != LockOutcome::Locked) {
            state.SkipWithError("the lock failed");
            break;
        }
    }
    state.counters["rows"] = double(s.rows);
}

} // namespace

int main(int argc, char** argv)
{
    // The lock's question goes through the message host, which needs the GUI.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Size by size, each floor beside the program's path, so that the exam
    // is made once for each size.
    struct Entry
    {
        const char* name;
        void (*run)(benchmark::State&);
    };
    const Entry entries[] = {
        {"BackupFloor", BackupFloor},
        {"Backup", Backup},
        {"LockFloor", LockFloor},
        {"Lock", Lock},
    };
    for (const int candidates : {benchsupport::SmallExam, benchsupport::MediumExam, benchsupport::LargeExam}) {
        for (const Entry& e : entries) {
            benchmark::RegisterBenchmark(e.name, e.run)
                ->ArgName("candidates")
                ->Arg(candidates)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(3.0);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    school().messages.reset();
    CloseAllConnections();
    return 0;
}
