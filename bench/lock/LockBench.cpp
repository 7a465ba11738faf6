// Backing up and locking an exam of 20,000 candidates with nine subjects
// each (180,000 marks, as many exam-day records and anonymisation codes),
// beside the floor of copying the same rows into an attached file with plain
// INSERT … SELECT in one transaction.
//
// Backup: the back-up command (archive written and read back). Lock: the
// lock command (backup, read-back, the nine working tables emptied and the
// exam state stored); the exam is put back into the working tables between
// iterations, outside the timing.
#include "data/CurrentExam.h"
#include "data/ExamArchive.h"
#include "data/ExamTables.h"
#include "data/SchoolData.h"
#include "mainwin/ExamPeriods.h"
#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "sample-school/SampleSchool.h"
#include "../support/BenchExam.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Candidates = 20000;

struct School
{
    QTemporaryDir dir;
    std::unique_ptr<ScriptedMessageScope> messages;
    QString archive;
    QString saved;   // the exam as it was made, to put it back after a lock
    qint64 rows = 0;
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

bool setUp()
{
    School& s = school();
    if (s.ok)
        return true;
    s.messages = std::make_unique<ScriptedMessageScope>(
        [](const QString& f) { std::fprintf(stderr, "unexpected message: %s\n", qPrintable(f)); });
    SampleSchoolOptions options;
    options.dir = s.dir.filePath(u"data"_s);
    options.pupils = Candidates;
    options.overwrite = true;
    const SampleSchoolResult result = writeSampleSchool(options);
    if (!result.ok)
        return false;
    const QString system = s.dir.filePath(u"System.brx"_s);
    QFile::copy(QString::fromUtf8(TESSARIN_SYSTEM_DB_PATH), system);
    QFile::setPermissions(system, QFile::ReadOwner | QFile::WriteOwner);
    SystemConnection = db::Connection::open(system);
    DataDir = options.dir;
    SchoolDbPath = result.schoolDbPath;
    YearDbPath = result.yearDbPath;
    CurrentSchoolYear = result.schoolYear;
    YearConnection = db::Connection::open(YearDbPath);
    if (PrepareExamTables(YearConnection) != ExamTablesStatus::Ready)
        return false;
    benchsupport::FillBenchExam(YearConnection, 5, Candidates);
    if (YearConnection.scalar(u"SELECT count(*) FROM exmDiem"_s).toLongLong() != 9LL * Candidates)
        return false;
    loadExam();
    s.archive = ExamArchivePath(u"KT01"_s);
    QDir().mkpath(ExamArchiveFolder());
    s.rows = rowsOfExam();
    s.saved = s.dir.filePath(u"saved.exm"_s);
    if (!BackupExamData(YearConnection, s.saved))
        return false;
    s.ok = true;
    return true;
}


// The floor: the nine tables made in a new attached file with their columns
// and filled with INSERT … SELECT, in one transaction.
void copyOut(const QString& path)
{
    QFile(path).open(QIODevice::WriteOnly);
    const QString alias = YearConnection.attachFile(path);
    {
        const db::Catalog catalog(YearConnection);
        db::Transaction transaction(YearConnection);
        for (const QString& table : ArchivedExamTables()) {
            QStringList columns;
            for (const db::ColumnDef& c : catalog.table(table).columns)
                columns << db::Catalog::quoteIdentifier(c.name) + u' ' + c.declaredType();
            YearConnection.execute(u"CREATE TABLE "_s + alias + u'.' + table + u" ("_s + columns.join(u", "_s)
                                   + u')');
            YearConnection.execute(u"INSERT INTO "_s + alias + u'.' + table + u" SELECT * FROM main."_s + table);
        }
        transaction.commit();
    }
    YearConnection.detach(alias);
}

// The floor of the lock: the copy, then the nine tables emptied with plain
// DELETE (foreign keys off, so that each table is dropped whole) and the exam
// state stored, in one transaction.
void copyOutAndEmpty(const QString& path)
{
    copyOut(path);
    YearConnection.execute(u"PRAGMA foreign_keys = OFF"_s);
    {
        db::Transaction transaction(YearConnection);
        const QStringList& tables = ArchivedExamTables();
        for (auto it = tables.crbegin(); it != tables.crend(); ++it)
            YearConnection.execute(u"DELETE FROM "_s + *it);
        YearConnection.execute(u"UPDATE exmSYSVARS SET sDefault = '0' WHERE sVar = 'examDataStatus'"_s);
        transaction.commit();
    }
    YearConnection.execute(u"PRAGMA foreign_keys = ON"_s);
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

void CopyFloor(benchmark::State& state)
{
    if (!setUp()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    const QString path = school().dir.filePath(u"floor.exm"_s);
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
        copyOut(path);
    }
    state.counters["rows"] = double(school().rows);
}

void Backup(benchmark::State& state)
{
    if (!setUp()) {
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
    if (!setUp()) {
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
        copyOutAndEmpty(path);
        ExamDataStatus = 0;
    }
    state.counters["rows"] = double(school().rows);
}

void Lock(benchmark::State& state)
{
    if (!setUp()) {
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

BENCHMARK(CopyFloor)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(Backup)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(LockFloor)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(Lock)->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char** argv)
{
    // The lock's question goes through the message host, which needs the GUI.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    school().messages.reset();
    YearConnection.close();
    SystemConnection.close();
    return 0;
}
