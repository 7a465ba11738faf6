#pragma once
// The working exam's settings that may change after it was created, as the
// exam-information dialog edits them, and their saving.
#include "mainwin/ExamSettings.h"
#include "platform/db/Connection.h"

#include <QString>

// Writes the settings of the exam `storedCode` in one transaction: its
// exmList row (date, name, notes), its exmInfo row (date, name, objective,
// prefix, rounding, mark input, pupils per room, scoring, anonymisation;
// nothing else) and the dataBackup row of exmSYSVARS ("True"/"False", added
// when missing). A rounding, decimals or scoring setting that is not set
// keeps its stored value. Texts are trimmed and encoded into the data
// character set.
// Throws db::DbException, also when the exam has no exmInfo row; nothing is
// written then.
void SaveExamSettings(const db::Connection& yearConnection, const QString& storedCode, const ExamSettings& settings,
                      bool backupOnLock, int charset);
