#pragma once
// Loading the school's settings from sysVars of the school database.
#include <QString>
#include <functional>

// Writes the folder and file name of the opened school database into the
// DATAPATH and SCHOOLFILENAME rows (existing rows only; a path without "/"
// writes two empty texts). A failure shows the plain error message
// "Loi so: <n> - SetCurrentFilePath Procedure" with the description; the
// caller goes on either way.
void SetCurrentFilePath(const QString& schoolDbPath);

// Reads DataFont, DataCharset and LetterGrades, adds the missing letter-grade
// and display rows, rewrites SYSTEMPATH with the program folder and reads it
// back into AppPath, loads SchoolName and ProvinceName. Shows its own
// message and returns false when a query cannot be opened, the SYSTEMPATH row
// is missing or the school's row (with its province and district) is not
// found. Throws db::DbException for the errors its caller reports
// ("Global - ReOpenData"): a value that is not a number or lies outside
// 0..255, a Null font name, character set or school text, an empty key of a
// letter grade, a failed update or insert. Values read before a failure stay
// set; the missing rows are added together or not at all.
bool LoadSchoolSettings();

// The program folder written into SYSTEMPATH: AppPath as start-up set it,
// else the folder of the running program.
QString ProgramFolder();

// What LoadSchoolSettings does when the program-folder query cannot be
// opened: it asks the program to close and gets true when it is closing
// (then it returns false without a further message). By default the main
// window of the window registry is asked to close (its shut-down asks the
// user); an empty function restores the default.
void SetCloseProgramRequest(std::function<bool()> request);
