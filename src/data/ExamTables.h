#pragma once
// The eleven exam tables of the school-year database: creation from the
// templates of System.brx, data versions and the upgrade to version 2.
#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>

// The exam tables in creation order; the first nine are archived.
const QStringList& ExamTables();
const QStringList& ArchivedExamTables();

bool CreateTablesFromTemplate(const QStringList& tables, const db::Connection& connection, int tableSetType = 2);
bool AddMissingColumns(const QString& table, const db::Connection& connection, int tableSetType = 2);

// System mode: the version of the system database at `path` (own connection).
// Exam-table mode (both flags false): the version of the exam tables on
// YearConnection. Archive mode: the version of the archive open on `connection`.
int GetDataVersion(const QString& path, bool systemMode, bool archiveMode,
                   const db::Connection& connection = db::Connection());

bool UpgradeExamDataToV2(const db::Connection& connection);
bool DropTablesAndColumns(const db::Connection& connection, const QStringList& tables,
                          const QStringList& columns, const QString& columnTable);
bool TableExists(const QString& table, const db::Connection& connection);
bool ColumnExists(const QString& column, const QString& table, const db::Connection& connection);

// Copies the school's operators (mUsers of the school database at
// schoolDbPath) into exmUsers on the school-year connection, leaving out
// operators tied to a pupil or teacher who is not in this school year; each
// stored password is decoded from the school's transformed form and kept as a
// libsodium hash (an empty password stays empty). Throws db::DbException.
void CopyOperatorsFromSchool(const db::Connection& yearConnection, const QString& schoolDbPath);
