#pragma once
// The three database connections of the program and the paths of the school
// data. Owned by the module that finds and opens the school data; everything
// else reads them.
#include "platform/db/Connection.h"

#include <QString>

inline QString AppPath;             // program folder (System.brx lies here)
inline QString DataDir;             // folder of the school databases, parent of the Exam<YYYY> folders
inline QString SchoolDbPath;        // <DataDir>/<Name>.brx
inline QString YearDbPath;          // <DataDir>/<Name><YYYY>.brx
inline QString CurrentSchoolYear;   // "YYYY-YYYY" of the open school-year data
inline qint32 RegistrySource = 0;   // where start-up found the last data: 0 nowhere, 1 own key, 2 sibling key

inline db::Connection SystemConnection;   // System.brx, for the whole run
inline db::Connection SchoolConnection;   // school database
inline db::Connection YearConnection;     // school-year database with the exam tables

// Closes the three connections and empties the paths: the state at program
// start (tests).
inline void ResetSchoolDataState()
{
    for (db::Connection* connection : {&YearConnection, &SchoolConnection, &SystemConnection}) {
        connection->close();
        *connection = db::Connection();
    }
    AppPath.clear();
    DataDir.clear();
    SchoolDbPath.clear();
    YearDbPath.clear();
    CurrentSchoolYear.clear();
    RegistrySource = 0;
}

#include <functional>

// Keys of the settings store (the registry stand-in).
inline const QString OwnRegistryKey = QStringLiteral("Software/Kalvoro/Tessarin");
inline const QString SiblingRegistryKey = QStringLiteral("Software/Kalvoro/Brevant");

// Opens the database file on the connection (replacing what it held). True
// when open; on any failure the connection is left as a fresh, unopened
// object and the result is false, without a message.
bool OpenJetConnection(const QString& path, db::Connection& connection);

// Compacts a database that will not open, through the copy <path>.bak that
// then replaces it once it is whole (db::compactInto); the original stays as
// it was when the copy fails. A missing file and a failed compaction are
// reported (false), the failure's reason beneath the message. A file damaged
// beyond a whole copy gives true without a message: the caller's second
// opening fails and says the data is damaged. When a lock marker lies beside
// the file, every failure gives true without a message (the caller simply
// tries to open again): a stale marker is removed, a live one is never
// touched and the file is then not compacted under its user.
bool CompactDatabase(const QString& path);

// Finds the last working data in the settings store: the program's own key
// (LastWorkingDB names the school-year file) or, when that key is absent,
// the sibling product's key (LastWorkingDB names the school file; the year
// comes from GetLastOpenState). Sets RegistrySource and, on success,
// DataDir, SchoolDbPath, YearDbPath and CurrentSchoolYear. A missing or
// empty value or a missing file gives false without a message.
bool MoDLTruoc();

// The school year the sibling product last used with the school database
// at SchoolDbPath ("Nienkhoa" under SiblingRegistryKey/<base name>).
bool GetLastOpenState(QString& year);

// File name of SchoolDbPath without folder and extension.
QString GetSchoolFileBaseName();

// Writes LastWorkingDir = folder and LastWorkingDB = YearDbPath into the
// program's own key.
void SaveLastWorkingDir(const QString& folder);

// Opens the school database at SchoolDbPath on SchoolConnection (compacting
// it once when it will not open), checks its format version (at least 5.0,
// compared as a number) and only then records the choice in the settings
// store and the school's settings and loads the school settings. Shows its
// own messages.
bool ReOpenData();

// The trimmed VERSION setting of the school database, empty when it is
// missing, Null or blank or cannot be read.
QString GetSchoolVersion();

// The data part of closing the school data: ExamDataStatus to 0 and the
// school-year connection closed when it is open, then the school
// connection. Paths, CurrentExam and the operator are kept.
void CloseDataConnections();
// Closes the school-year, school and system connections, as the program
// ends: none is left to the destruction of the globals after main().
void CloseAllConnections();

// Naming rule between the two data files and the school year.
// <folder>/<base name><first year of schoolYear>.brx ("/" added unless the
// folder ends with one).
QString SchoolYearFilePath(const QString& folder, const QString& baseName, const QString& schoolYear);
// From a school-year file <Dir>/<Name><YYYY>.brx: YearDbPath = the path,
// DataDir = <Dir>, SchoolDbPath = <Dir>/<Name>.brx, CurrentSchoolYear =
// "YYYY-(YYYY+1)". Throws db::DbException 13 (nothing changed) when the four
// characters before the last four are not a year number.
void SetPathsFromYearFile(const QString& yearPath);
// The folder part of a path: the text before its last "/", the whole text
// when there is none.
QString FolderOfPath(const QString& path);

// How OpenJetConnection opens a file (db::Connection::open by default).
// Tests stand in an engine that refuses certain files; empty restores the
// default.
using ConnectionOpener = std::function<db::Connection(const QString& path)>;
void SetConnectionOpener(ConnectionOpener opener);
