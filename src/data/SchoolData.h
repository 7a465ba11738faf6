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
