#pragma once
// The working exam's settings that may change after it was created, as the
// exam-information dialog edits them, and their saving.
#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <QVariant>

struct ExamSettings
{
    QString name;            // as typed (Unicode); trimmed and encoded when saved; at most 50 characters
    QDate date;
    QString objective;       // blank is stored as Null; at most 255 characters
    int pupilsPerRoom = 25;  // SLHSPT
    QString prefix;          // candidate-number prefix; blank is stored as Null
    QVariant roundMark;      // 1, 2, 3, 10; Null or another value stays as it was stored
    QVariant decimalMark;
    QVariant scoringType;    // 0, 1; Null or another value stays as it was stored
    QVariant markInputType;  // 1, 2, 3
    quint8 keyPhach = 0;     // 0 no bags and codes, 1 with them
};

// The rounding choices of the rounding list, in list order.
struct ExamRoundingChoice
{
    const char16_t* text;
    quint8 roundMark;
    quint8 decimalMark;
};
inline constexpr ExamRoundingChoice ExamRoundingChoices[] = {
    {u"Đến phần nguyên", 1, 0},
    {u"Đến 0.5", 2, 1},
    {u"Đến 0.25", 3, 2},
    {u"Không làm tròn", 10, 1},
};
inline constexpr int NoRoundingChoice = 3;
// The list index of a stored RoundMark, -1 for Null or a value the list does not hold.
int RoundingChoiceOf(const QVariant& roundMark);

// Writes the settings of the exam `storedCode` in one transaction: its
// exmList row (date, name, notes), its exmInfo row (date, name, objective,
// prefix, rounding, mark input, pupils per room, scoring, anonymisation;
// nothing else) and the dataBackup row of exmSYSVARS ("True"/"False", added
// when missing). Texts are trimmed and encoded into the data character set.
// Throws db::DbException, also when the exam has no exmInfo row; nothing is
// written then.
void SaveExamSettings(const db::Connection& yearConnection, const QString& storedCode, const ExamSettings& settings,
                      bool backupOnLock, int charset);
