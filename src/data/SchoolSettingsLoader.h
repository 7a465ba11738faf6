#pragma once
// Loading the school's settings from sysVars of the school database.
#include <QString>

// Writes the folder and file name of the opened school database into the
// DATAPATH and SCHOOLFILENAME rows.
void SetCurrentFilePath(const QString& schoolDbPath);
// Reads DataFont, DataCharset and LetterGrades, adds the missing rows,
// rewrites SYSTEMPATH and reads it back into AppPath, loads SchoolName and
// ProvinceName. Shows its own message and returns false on failure.
bool LoadSchoolSettings();
