#pragma once
// Exam archive files <DataDir>/Exam<YYYY>/<ExamCode>.exm: backup of the
// working exam, import of an archive into the working tables, emptying them.
//
// An archive is an SQLite file holding the nine archived exam tables with the
// columns of the working tables and all their rows, without keys or defaults.
// Each operation runs in one transaction on the school-year connection (which
// must not have one open: the archive is attached to it): a failure leaves the
// working tables, and any archive already at the path, as they were.
#include "platform/db/Connection.h"

#include <QString>

// <DataDir>/Exam<first year of CurrentSchoolYear>/<examCode>.exm. Characters
// that would leave the folder ('/', '\\', NUL) and '%' are written as %XX, so
// that every exam code names its own file inside the folder.
QString ExamArchivePath(const QString& examCode);
// The archive's lock marker: the path with its last three characters replaced by "ldb".
QString ExamArchiveLockPath(const QString& archivePath);

// Writes the archive at `path` (its folder must exist) through a temporary
// file in that folder, flushed and renamed into place at the end. An archive already at
// the path is replaced only when no running program holds it open (a live
// lock marker). Shows the backup-failed message and returns false on failure.
// Long work (common/Progress.h), one step a table: cancelled, it fails and
// leaves any archive at the path as it was.
bool BackupExamData(const db::Connection& yearConnection, const QString& path);
// What the backup's progress says while it runs.
QString BackupProgressCaption();
// Empties the nine archived working tables and fills them from the archive,
// and records in exmSYSVARS that an exam is loaded (examDataStatus 1, which
// ExamDataStatus follows when it is committed on YearConnection), in one
// transaction. Columns of the
// archive are matched by name against the working tables. Before anything is
// written, each table read must be a table (not a view) holding every column
// of its working table (a version-1 archive lacks the version-2 columns of
// exmInfo); otherwise the import is refused with a message naming the table
// or column. A file without exmInfo, an archive column the working table
// lacks, a damaged file or rows the keys refuse fail the import with its
// message; nothing changes. Passwords of operators that an archive holds in
// the reversible form are stored as hashes.
bool ImportExamFile(const db::Connection& yearConnection, const QString& path);
// Removes what a backup of an archive (<code>.exm) killed before its end left
// in the exam folder: its temporary archive (<code>.exm.XXXXXX.tmp), its
// journal and its lock marker (<code>.exm.XXXXXX.ldb), unless a running
// program holds them (a backup in progress). Nothing else in the folder is
// touched, no temporary file of another name. Called when the school-year data
// is opened; a backup removes those of its own archive's name.
void RemoveBackupLeftovers(const QString& folder);
// Empties the nine archived working tables (newest first), all or nothing.
bool ClearExamTables(const db::Connection& yearConnection);
