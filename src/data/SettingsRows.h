#pragma once
// The settings rows (sVar, sEditable, sDefault): exmSYSVARS of the school-year
// database, which holds the state of the working exam, and sysVars of the
// school database, which holds the school's settings. Every read and write of
// one row goes through here.
//
// A key matches a stored key as SameName (common/LegacyRuntime.h) compares
// names: blanks at the ends of either are ignored and case is not regarded;
// the SQL is UCASE(TRIM(sVar)) = UCASE(TRIM(?)) with the key bound.
//
// Five exmSYSVARS rows are mirrored by globals of data/CurrentExam.h:
// examDataStatus (ExamDataStatus), CurrentUser, CurrentUserLevel, dataBackup
// (DataBackupOnLock) and Version (DataVersionText). A write of one of them on
// YearConnection sets its mirror once the write is committed
// (db::Connection::whenCommitted), so a write that is rolled back leaves the
// mirror as it was. The sysVars rows are mirrored by their loaders
// (SchoolSettingsLoader, print/PageSetup), which set their values themselves.
#include "platform/db/Connection.h"

#include <QString>
#include <QVariant>

#include <optional>

enum class SettingsTable
{
    Exam,     // exmSYSVARS
    School,   // sysVars
};

// The sDefault of the first row whose key matches (Null when it is Null);
// nothing when no row matches. Throws db::DbException when the table cannot
// be read.
std::optional<QVariant> ReadSetting(const db::Connection& connection, SettingsTable table, const QString& key);

// Sets sDefault of the rows whose key matches and returns how many there
// were; a missing row is not added. Throws db::DbException (a value that does
// not convert for its mirror is refused before anything is written).
int UpdateSetting(const db::Connection& connection, SettingsTable table, const QString& key, const QVariant& value);

// UpdateSetting, and when no row matches, inserts one (key as given,
// sEditable -1 or 0, the value). Throws db::DbException.
void WriteSetting(const db::Connection& connection, SettingsTable table, const QString& key, const QVariant& value,
                  bool editable = true);

// Part of creating exmSYSVARS: inserts the five mirrored rows with their first
// values (examDataStatus "0", CurrentUser "Admin", CurrentUserLevel "0",
// dataBackup "True", Version "2.0"; only dataBackup editable). Their mirrors
// take these values once the rows are committed. Throws db::DbException.
void InsertInitialExamSettings(const db::Connection& connection);

// Loads the five mirrors from exmSYSVARS on YearConnection, reading the table
// once; a missing row is inserted with its first value (editable) and its
// mirror keeps its value; a Null value gives the first value. False when the
// table cannot be read (the recordset helper's message shows the error) or a
// value does not convert (no message; the keys after it are not processed).
bool LoadExamSysVars();
