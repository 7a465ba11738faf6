#pragma once
// State the main window keeps for the other windows of the program, and the
// rule by which its caption follows the data state.
#include <QString>

// True only while the exam-information dialog shows an archived exam
// read-only; the main window clears it when it loads and before it opens the
// current exam's information.
inline bool ViewOtherExam = false;

// The value above back to its state at program start (tests).
inline void ResetMainWindowState()
{
    ViewOtherExam = false;
}

// The main window's caption:
//   no school-year data open        "Tessarin"
//   school-year data, no exam       "Tessarin [Truong2004.brx]"
//   an exam in the working tables   "Tessarin [Truong2004.brx][KT01:15/05/2005]"
// The year file is the part of the path after its last separator ('/' or '\').
QString MainWindowCaption(bool yearDataOpen, const QString& yearDbPath, bool examLoaded,
                          const QString& examCode, const QString& examDate);
// The caption for the program's current state (YearConnection, YearDbPath,
// ExamDataStatus, CurrentExam).
QString MainWindowCaption();
// The file name part of a path, extension included.
QString YearFileName(const QString& yearDbPath);
