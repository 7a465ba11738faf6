#pragma once
// The rules of creating a new exam in the open school-year data, apart from
// the dialog that asks for it.
//
// CheckNewExam() decides whether the exam may be created and writes nothing.
// CreateExam() then writes everything in one transaction: when the working
// tables hold no exam they are emptied and the school's operators copied in,
// then the exam's rows go into exmList and exmInfo and exmSYSVARS records
// that an exam is loaded. A failure leaves the database as it was.
//
// The exam is given as ExamSettings (ExamSettings.h); creation writes its
// code, name, date, objective, data type, prefix, rounding, mark input and
// anonymisation, and leaves the other columns to the table's defaults.
#include "mainwin/ExamSettings.h"
#include "platform/db/Connection.h"

#include <QString>

enum class ExamCreationCheck {
    Ok,
    ExamInTables,    // the working tables hold an exam already
    MissingCode,
    BadCode,         // the code holds a character that cannot name its archive file
    ExistingCode,    // exmList holds the code (without regard to case)
    MissingName,
};

// The code names the exam's archive file <code>.exm: it may hold letters,
// digits, blanks and the characters '-', '_' and '.', not begin with '.', and
// have at most 8 characters. The code is taken trimmed.
bool IsValidExamCode(const QString& code);

// The exam code held in the working tables (exmInfo), empty when they hold
// none. Rows whose code is 'sys' or empty are no exam.
QString ExamInWorkingTables(const db::Connection& yearConnection);

// Whether the exam may be created; `heldExam` receives the code of the exam
// already in the working tables (ExamInTables). Reads only; throws
// db::DbException when the tables cannot be read.
ExamCreationCheck CheckNewExam(const db::Connection& yearConnection, const ExamSettings& exam, int charset,
                               QString* heldExam = nullptr);

// The refusal message of a check result (empty for Ok).
QString ExamCreationMessage(ExamCreationCheck check, const QString& heldExam = QString());

// Writes the new exam in one transaction (see above). Checks again and
// throws db::DbException (NotAllowed) when CheckNewExam() refuses the exam;
// throws the database's error when a write fails; nothing is written then.
void CreateExam(const db::Connection& yearConnection, const QString& schoolDbPath, const QString& schoolYear,
                const QString& dataVersionText, const ExamSettings& exam, int charset);
