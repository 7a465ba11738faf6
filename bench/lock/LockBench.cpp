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
// the timing. Both free the emptied tables' pages without overwriting them
// with zeros first.
#include "../support/ArchiveFloor.h"
#include "../support/SizedExam.h"
#include "mainwin/ExamPeriods.h"

#include <QFile>
#include <QScopeGuard>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

using benchsupport::SizedSchool;

// The exam as it was made, to put it back after a lock.
QString savedExam()
{
    return SizedSchool().dir.filePath(u"saved.exm"_s);
}

bool putExamBack();

// The working tables hold the exam of `candidates` candidates, unlocked.
bool useExam(int candidates)
{
    if (!benchsupport::OpenSizedExamSchool(TESSARIN_SYSTEM_DB_PATH))
        return false;
    if (SizedSchool().candidates == candidates)
        return ExamDataStatus == 1 || putExamBack();
    return benchsupport::MakeSizedExam(candidates, 5, savedExam(), true);
}

// The floor of the backup command: the copy, then the read-back.
bool copyOutAndReadBack(const QString& path)
{
    benchsupport::CopyTablesOut(YearConnection, ArchivedExamTables(), path);
    return benchsupport::ReadBackMatches(YearConnection, ArchivedExamTables(), path);
}

// The floor of the lock: the backup command's floor, then in one transaction
// with the keys off the nine tables emptied, the exam state stored and the
// keys checked, as the lock does. The freed pages are not overwritten with
// zeros (the rows are in the archive just read back).
bool copyOutAndEmpty(const QString& path)
{
    if (!copyOutAndReadBack(path))
        return false;
    YearConnection.execute(u"PRAGMA foreign_keys = OFF"_s);
    const qint64 secureDelete = YearConnection.scalar(u"PRAGMA secure_delete"_s).toLongLong();
    YearConnection.execute(u"PRAGMA secure_delete = OFF"_s);
    const auto restore
        = qScopeGuard([&] { YearConnection.execute(u"PRAGMA secure_delete = "_s + QString::number(secureDelete)); });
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
    if (!ImportExamFile(YearConnection, savedExam()))
        return false;
    YearConnection.execute(u"UPDATE exmSYSVARS SET sDefault = '1' WHERE sVar = 'examDataStatus'"_s);
    benchsupport::LoadBenchExamState();
    return true;
}

bool writeArchive(const QString& path)
{
    return BackupAndVerify(YearConnection, path);
}

// Before an iteration: the file removed and the exam unlocked.
bool ready(const QString& path)
{
    QFile::remove(path);
    return ExamDataStatus == 1 || putExamBack();
}

void BackupFloor(benchmark::State& state)
{
    const QString path = SizedSchool().dir.filePath(u"floor.exm"_s);
    benchsupport::RunSized(
        state, useExam, [&] { return ready(path); }, [&] { return copyOutAndReadBack(path); },
        "the copy does not match");
}

void Backup(benchmark::State& state)
{
    benchsupport::RunSized(
        state, useExam, [] { return ready(SizedSchool().archive); },
        [] { return RunBackupCommand(writeArchive) == BackupOutcome::Written; }, "the backup failed");
}

void LockFloor(benchmark::State& state)
{
    const QString path = SizedSchool().dir.filePath(u"floor.exm"_s);
    benchsupport::RunSized(
        state, useExam, [&] { return ready(path); },
        [&] {
            if (!copyOutAndEmpty(path))
                return false;
            ExamDataStatus = 0;
            return true;
        },
        "the copy does not match");
}

void Lock(benchmark::State& state)
{
    benchsupport::RunSized(
        state, useExam,
        [] {
            SizedSchool().messages->host().expectMessage(u"Lệnh Khóa sổ Kỳ thi"_s, 6);
            return ready(SizedSchool().archive);
        },
        [] { return RunLockCommand(writeArchive) == LockOutcome::Locked; }, "the lock failed");
}

} // namespace

// The lock's question goes through the message host, which needs the GUI.
int main(int argc, char** argv)
{
    return benchsupport::RunAtEverySize(
        argc, argv, {{"BackupFloor", BackupFloor}, {"Backup", Backup}, {"LockFloor", LockFloor}, {"Lock", Lock}}, 3.0);
}
