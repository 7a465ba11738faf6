// Backing an exam up to its archive file and importing it back, beside the
// floor of copying the same rows with plain SQL on an attached file.
//
// The school: 3,000 pupils; the exam: every pupil a candidate in one of three
// groups, nine subjects each (27,000 exam-day records, marks and
// anonymisation codes), rooms of 24 with their paper bags.
#include "data/ExamArchive.h"
#include "data/ExamTables.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "sample-school/SampleSchool.h"
#include "../support/BenchExam.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Pupils = 3000;

struct School
{
    QTemporaryDir dir;
    std::unique_ptr<ScriptedMessageScope> messages;
    QString archive;
    bool ok = false;
};

School& school()
{
    static School s;
    return s;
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
    options.pupils = Pupils;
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
    benchsupport::FillBenchExam(YearConnection, 4, Pupils);
    QDir().mkpath(DataDir + u"/Exam2026"_s);
    s.archive = ExamArchivePath(u"KT01"_s);
    s.ok = true;
    return true;
}

qint64 rowsOfExam()
{
    qint64 rows = 0;
    for (const QString& table : ArchivedExamTables())
        rows += YearConnection.scalar(u"SELECT count(*) FROM "_s + table).toLongLong();
    return rows;
}

// The floor of the backup: the same nine tables copied into a new attached
// file with CREATE TABLE … AS SELECT, in one transaction.
void copyOut(const QString& path)
{
    QFile(path).open(QIODevice::WriteOnly);
    const QString alias = YearConnection.attachFile(path);
    {
        db::Transaction transaction(YearConnection);
        for (const QString& table : ArchivedExamTables())
            YearConnection.execute(u"CREATE TABLE "_s + alias + u'.' + table + u" AS SELECT * FROM main."_s + table);
        transaction.commit();
    }
    YearConnection.detach(alias);
}

// The floor of the import: INSERT … SELECT from the attached archive into the
// emptied working tables, in one transaction.
void copyIn(const QString& path)
{
    const QString alias = YearConnection.attachFile(path);
    {
        db::Transaction transaction(YearConnection);
        for (const QString& table : ArchivedExamTables())
            YearConnection.execute(u"INSERT INTO main."_s + table + u" SELECT * FROM "_s + alias + u'.' + table);
        transaction.commit();
    }
    YearConnection.detach(alias);
}

void BackupExam(benchmark::State& state)
{
    if (!setUp()) {
        state.SkipWithError("the sample school could not be made");
        return;
    }
    const QString path = school().archive;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
        if (!BackupExamData(YearConnection, path)) {
            state.SkipWithError("the backup failed");
            break;
        }
    }
    state.counters["rows"] = double(rowsOfExam());
}

void BackupFloor(benchmark::State& state)
{
    if (!setUp()) {
        state.SkipWithError("the sample school could not be made");
        return;
    }
    const QString path = school().dir.filePath(u"floor.exm"_s);
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
        copyOut(path);
    }
}

void ImportExam(benchmark::State& state)
{
    if (!setUp()) {
        state.SkipWithError("the sample school could not be made");
        return;
    }
    const QString path = school().archive;
    if (!QFile::exists(path) && !BackupExamData(YearConnection, path)) {
        state.SkipWithError("the backup failed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        ClearExamTables(YearConnection);
        state.ResumeTiming();
        if (!ImportExamFile(YearConnection, path)) {
            state.SkipWithError("the import failed");
            break;
        }
    }
    state.counters["rows"] = double(rowsOfExam());
}

void ImportFloor(benchmark::State& state)
{
    if (!setUp()) {
        state.SkipWithError("the sample school could not be made");
        return;
    }
    const QString path = school().archive;
    if (!QFile::exists(path) && !BackupExamData(YearConnection, path)) {
        state.SkipWithError("the backup failed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        ClearExamTables(YearConnection);
        state.ResumeTiming();
        copyIn(path);
    }
}

} // namespace

BENCHMARK(BackupFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BackupExam)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ImportFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ImportExam)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    school().messages.reset();
    YearConnection.close();
    SystemConnection.close();
    return 0;
}
