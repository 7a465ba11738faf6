#pragma once
// Opening the school-year data: the school-year database of a school year,
// its exam tables brought to the program's data version, the working exam
// and its settings loaded, and the operator's login.
#include <QString>

// Opens the school-year database of `year` (CurrentSchoolYear when the
// callers pass it; when empty, the year the sibling product last used) after
// the school database has been opened by ReOpenData. True when
// YearConnection is open, its exam tables are at DataVersion, the exam state
// is loaded and an operator logged in. Shows its own messages; a failure
// after the school-year database was opened closes the data through the
// data host (both connections closed, ExamDataStatus 0, caption reset).
bool MoDLNamHoc(QString& year);
