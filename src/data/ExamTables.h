#pragma once
// The eleven exam tables of the school-year database: creation from the
// templates of System.brx, data versions and the upgrade to version 2.
//
// Every operation that changes the tables runs in one transaction (a
// savepoint when the caller has one open): when it fails, the tables are as
// they were before it.
#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>

// The exam tables in creation order; the first nine are archived.
const QStringList& ExamTables();
const QStringList& ArchivedExamTables();
// The thirteen exmInfo columns that data version 2 added, in the order they are added.
const QStringList& ExamInfoVersion2Columns();

// Creates the listed tables (trimmed names; a name without a row of the table
// list is skipped) from their templates: columns with their kinds, sizes,
// defaults and counters, the primary key, and the cascading foreign keys of
// the foreign-key list, and the template's indexes. exmSYSVARS gets its five settings rows (on
// YearConnection the shared mirrors take their values once they are
// committed: InsertInitialExamSettings), exmUsers the school's operators
// (CopyOperatorsFromSchool from SchoolDbPath, their passwords KeptBySchool as
// between exams: no password is hashed here). False when a list cannot be
// read, a table exists already, a template or a referenced table is missing;
// then nothing is created.
bool CreateTablesFromTemplate(const QStringList& tables, const db::Connection& connection, int tableSetType = 2);
// Adds to an existing table the template columns it lacks, with their
// defaults and foreign keys. A missing template row shows the reinstall
// message; false then and on any error, with nothing added.
bool AddMissingColumns(const QString& table, const db::Connection& connection, int tableSetType = 2);

// The result of the exam-table mode when the version cannot be told: the
// catalog cannot be read, or the version text is Null or not one the program
// knows. Nothing may be dropped or upgraded on it.
inline constexpr int DataVersionUnknown = -1;

// System mode: the version of the system database at `path` (own connection),
// 0 when it cannot be read. Exam-table mode (both flags false): the version of
// the exam tables on `connection` when it is open, else on YearConnection:
// 0 when exmList is missing or lacks one of its four columns, 1 when exmInfo
// lacks VersionDB, otherwise the version text of exmInfo's first row (of the
// Version settings row when exmInfo is empty; 1 without that row), or
// DataVersionUnknown. Archive mode: the version of the archive open on
// `connection`, 1 when it cannot be told.
// Version texts: "1.0".."5.0" give 1..5, a text sorting after "5.0" gives 10.
int GetDataVersion(const QString& path, bool systemMode, bool archiveMode,
                   const db::Connection& connection = db::Connection());

// Deletes the listed tables that exist (tables that refer to others first),
// then the listed columns of the column table that exist.
bool DropTablesAndColumns(const db::Connection& connection, const QStringList& tables,
                          const QStringList& columns, const QString& columnTable);
// Names compared trimmed and without regard to case; false on any error.
bool TableExists(const QString& table, const db::Connection& connection);
bool ColumnExists(const QString& column, const QString& table, const db::Connection& connection);

// Brings the exam tables of an open school-year database to DataVersion, as
// opening the school-year data does: version 0 drops and re-creates the
// eleven tables, version 1 drops the two version-2 tables and columns and
// upgrades, all in one transaction. NewerData: the data is of a later version
// than the program (the caller refuses it). Failed: the version cannot be told
// or the upgrade failed; a message has been shown and the tables are as they
// were.
// Tables of the current version get the indexes of their templates that they
// lack (AddMissingExamIndexes); a failure there is reported like a failed
// upgrade.
enum class ExamTablesStatus { Ready, NewerData, Failed };
ExamTablesStatus PrepareExamTables(const db::Connection& yearConnection);

// Adds to the exam tables on `connection` the indexes of their templates that
// they lack (a table that does not exist is skipped), all in one transaction
// (a savepoint when the caller has one open). When none is missing nothing is
// written and no transaction is begun. Throws db::DbException.
void AddMissingExamIndexes(const db::Connection& connection);

// Adds to the school-year pupil list (mDSHocsinh, the sibling product's
// table) the index by class that the class and grade lookups of the reports
// use, unless some index of the table already starts with Tenlop: then
// nothing is written. The index only speeds the lookups up, so a failure (a
// read-only file, a locked database) leaves the data as it was and is not
// reported; false then, or when the table has no Tenlop column. Never throws.
bool AddPupilClassIndex(const db::Connection& connection);

// Copies the school's operators (mUsers of the school database at
// schoolDbPath) into exmUsers on the school-year connection, leaving out
// operators tied to a pupil or teacher who is not in this school year. Hashed:
// each stored password is decoded from the school's transformed form and kept
// as a libsodium hash (an empty password stays empty), as an exam keeps its
// operators. KeptBySchool, for working tables that hold no exam (between exams
// and in newly created tables): a password stays in the school's list and the
// copy holds PasswordKeptBySchool() in its place, so that only an operator who
// logs in pays for a hash (SchoolPasswordMatches). Throws db::DbException.
enum class CopiedPasswords { Hashed, KeptBySchool };
void CopyOperatorsFromSchool(const db::Connection& yearConnection, const QString& schoolDbPath,
                             CopiedPasswords passwords);

// Whether `typed` is the password that the school's user list (mUsers of the
// school database at SchoolDbPath) keeps for the operator of that stored name
// (compared without regard to case): the empty text when the list keeps none.
// False when the list holds no such operator. Throws db::DbException.
bool SchoolPasswordMatches(const QString& userName, const QString& typed);
