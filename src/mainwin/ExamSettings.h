#pragma once
// An exam's settings as the two exam dialogs hold them: the new-exam dialog
// hands them to CheckNewExam() and CreateExam() (ExamCreation.h), the
// exam-information dialog to SaveExamSettings() (ExamInformation.h).
//
// Texts are as typed (Unicode); the logic trims them, checks them and writes
// them in the school's data character set. The rounding, decimals and
// scoring settings can be not set: the exam-information dialog leaves them so
// when it reads a stored Null rounding or decimals, or a value that is no
// byte, until a control sets them. Saving keeps what is stored for a setting
// that is not set; creation stores Null.
#include <QDate>
#include <QString>
#include <QVariant>

#include <iterator>
#include <optional>

struct ExamSettings
{
    QString code;                            // given at creation only; at most 8 characters, see IsValidExamCode
    QString name;                            // at most 50 characters
    QDate date;
    QString objective;                       // at most 255 characters; blank is stored as Null
    quint8 examDataType = 0;                 // given at creation only: 0 pupils of the school, 1 candidates
                                             // entered for the exam
    QString prefix;                          // candidate-number prefix, up to 3 letters or digits; blank is Null
    int pupilsPerRoom = 25;                  // SLHSPT; saved only (a new exam takes the table's default)
    std::optional<quint8> roundMark = 3;     // 1, 2, 3 or 10
    std::optional<quint8> decimalMark = 2;   // 0..9
    std::optional<quint8> scoringType = 0;   // 0 marked subjects, 1 graded ones too; saved only
    quint8 markInputType = 1;                // 1 by candidate number, 2 by name, 3 by anonymisation code
    quint8 keyPhach = 0;                     // 1 paper bags and anonymisation codes
};

inline constexpr int ExamCodeMaxLength = 8;
inline constexpr int ExamObjectiveMaxLength = 255;

// A byte setting as a database value: Null when it is not set.
inline QVariant SettingValue(std::optional<quint8> value)
{
    return value ? QVariant(int(*value)) : QVariant();
}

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

// The list index of a RoundMark, -1 when it is not set or the list does not hold it.
constexpr int RoundingChoiceOf(std::optional<quint8> roundMark)
{
    if (!roundMark)
        return -1;
    for (int i = 0; i < int(std::size(ExamRoundingChoices)); ++i)
        if (ExamRoundingChoices[i].roundMark == *roundMark)
            return i;
    return -1;
}
