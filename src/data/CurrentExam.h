#pragma once
// The working exam: the in-memory copy of its exmInfo row and the mirrors of
// the exam-state settings rows of exmSYSVARS (loaded and kept in step by
// data/SettingsRows.h). Owned by the loader of the school-year data; the exam
// dialogs update their own fields.
#include "platform/db/Connection.h"

#include <QString>

struct ExamInfo
{
    QString ExamCode;
    QString ExamName;
    QString ExamDate;              // "dd/MM/yyyy"
    quint8 ExamStatus = 0;         // stage 1..5
    quint8 ScoringType = 0;
    quint8 ExamDataType = 0;       // 0 pupils of the school, 1 candidates entered for the exam
    quint8 MarkInputType = 1;      // 1 by candidate number, 2 by name, 3 by anonymisation code
    quint8 KeyPhach = 0;
    quint8 KeyPhachType = 0;
    quint8 KeyPhachStatus = 0;
    quint8 KeyPhachNumber = 1;
    QString KeyPhachPassword1;     // the anonymisation key's hash, held whole; any other form in 14 characters
    QString KeyPhachPassword2;
    QString KeyPhachPassword3;
    QString KeyPhachPassword4;
    QString KeyPhachPassword5;
    QString KeyPhachFileName;
    quint8 PhachType = 1;
};

inline ExamInfo CurrentExam;
inline QString DataVersionText;      // exmInfo.VersionDB / exmSYSVARS Version, "2.0"

// Mirrors of exmSYSVARS (data/SettingsRows.h).
inline quint8 ExamDataStatus = 0;    // 0 no exam in the working tables, 1 an exam is loaded
inline QString CurrentUser;
inline quint8 CurrentUserLevel = 0;  // 0 administrator, 1 data entry, 2 user
inline bool DataBackupOnLock = true;

inline QString CurrentPasswordEncoded;   // set by the login
inline constexpr int DataVersion = 2;    // the exam-data version this program handles

// The working exam, its mirrors and the operator back to their state at
// program start (tests).
inline void ResetCurrentExamState()
{
    CurrentExam = ExamInfo();
    DataVersionText.clear();
    ExamDataStatus = 0;
    CurrentUser.clear();
    CurrentUserLevel = 0;
    DataBackupOnLock = true;
    CurrentPasswordEncoded.clear();
}

// Loads CurrentExam, field by field, from the first exmInfo row (on the
// connection) whose ExamCode is neither "sys" nor empty; Null columns take
// their defaults, and a Null VersionDB or Nienkhoa is written back ("2.0",
// CurrentSchoolYear). False without a message when there is no such row
// (CurrentExam unchanged); false with the read-error message when the table
// cannot be read or a value does not convert (the fields loaded before the
// failing one keep their new values).
bool LoadCurrentExamInfo(const db::Connection& connection);
