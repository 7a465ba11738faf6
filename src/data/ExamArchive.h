#pragma once
// Exam archive files <DataDir>/Exam<YYYY>/<ExamCode>.exm: backup of the
// working exam, import of an archive into the working tables, emptying them.
#include "platform/db/Connection.h"

#include <QString>

// <DataDir>/Exam<first year of CurrentSchoolYear>/<examCode>.exm
QString ExamArchivePath(const QString& examCode);
// The archive's lock marker: the path with its last three characters replaced by "ldb".
QString ExamArchiveLockPath(const QString& archivePath);

bool BackupExamData(const db::Connection& yearConnection, const QString& path);
bool ImportExamFile(const db::Connection& yearConnection, const QString& path);
bool ClearExamTables(const db::Connection& yearConnection);
