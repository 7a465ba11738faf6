// Backing an exam up to its archive file and importing it back, each beside
// its floor: the same work in plain SQL on the same connection.
//
// The exam: 5,000, 20,000 or 80,000 candidates (the benchmark's argument) in
// three groups, nine subjects each (nine exam-day records, marks and
// anonymisation codes per candidate), rooms of 24 with their paper bags. The
// backup writes a temporary file without a rollback journal and renames it
// into place; the import reads the archive's tables and columns, then empties
// and fills the working tables in one transaction.
#include "../support/ArchiveFloor.h"
#include "../support/SizedExam.h"
#include "data/ExamArchive.h"

#include <QFile>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

using benchsupport::SizedSchool;

// The working tables hold the exam of `candidates` candidates, and its
// archive is written.
bool useExam(int candidates)
{
    if (!benchsupport::OpenSizedExamSchool(TESSARIN_SYSTEM_DB_PATH))
        return false;
    benchsupport::SizedExamSchool& s = SizedSchool();
    if (s.candidates == candidates && YearConnection.scalar(u"SELECT count(*) FROM exmInfo"_s).toLongLong() == 1)
        return true;
    if (s.candidates != candidates)
        return benchsupport::MakeSizedExam(candidates, 4, s.archive, false);
    // emptied by an import benchmark: filled again from the archive
    return ImportExamFile(YearConnection, s.archive);
}

// Where the floor and the program write their copies.
QString copyPath(const QString& name)
{
    return SizedSchool().dir.filePath(name);
}

bool removeFile(const QString& path)
{
    QFile::remove(path);
    return true;
}

bool clearTables()
{
    return ClearExamTables(YearConnection);
}

void BackupFloor(benchmark::State& state)
{
    const QString path = copyPath(u"floor.exm"_s);
    benchsupport::RunSized(
        state, useExam, [&] { return removeFile(path); },
        [&] {
            benchsupport::CopyTablesOut(YearConnection, ArchivedExamTables(), path);
            return true;
        },
        "the copy failed");
}

void BackupExam(benchmark::State& state)
{
    const QString path = copyPath(u"backup.exm"_s);
    benchsupport::RunSized(
        state, useExam, [&] { return removeFile(path); }, [&] { return BackupExamData(YearConnection, path); },
        "the backup failed");
}

void ImportFloor(benchmark::State& state)
{
    benchsupport::RunSized(
        state, useExam, clearTables,
        [] {
            benchsupport::CopyTablesIn(YearConnection, ArchivedExamTables(), SizedSchool().archive);
            return true;
        },
        "the copy failed");
}

void ImportExam(benchmark::State& state)
{
    benchsupport::RunSized(
        state, useExam, clearTables, [] { return ImportExamFile(YearConnection, SizedSchool().archive); },
        "the import failed");
}

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunAtEverySize(argc, argv,
                                        {{"BackupFloor", BackupFloor},
                                         {"BackupExam", BackupExam},
                                         {"ImportFloor", ImportFloor},
                                         {"ImportExam", ImportExam}},
                                        2.0);
}
