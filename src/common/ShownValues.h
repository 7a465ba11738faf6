#pragma once
// How stored values are shown in the windows, printouts and exports: dates as
// dd/MM/yyyy, genders as "Nam"/"Nữ", marks to seven significant digits and
// letter-marked marks as their grade's text. One place, so that a list on
// screen and the printout made from it never disagree.
#include "platform/text/VietTextHelper.h"

#include <QString>
#include <QVariant>

// What a shown date becomes when the stored value is a text that is no date.
enum class NotADate {
    ShownAsStored, // the text as it is stored
    ShownEmpty,    // nothing
};

// A stored date as dd/MM/yyyy: a date or date-time value, or a text beginning
// with an ISO date (yyyy-MM-dd, blanks around it ignored). Empty for Null.
QString ShownDate(const QVariant& stored, NotADate other = NotADate::ShownAsStored);

// A date text as it may stand in a cell (dd/MM/yyyy, yyyy-MM-dd, dd-MM-yyyy,
// dd.MM.yyyy, the day and month with one digit too, or an ISO date-time) as
// dd/MM/yyyy; any other text is given back as it is.
QString ShownDateOfText(const QString& shown);

// What a shown gender becomes for Null.
enum class NoGender {
    ShownFemale, // "Nữ", as the old lists show it
    ShownEmpty,  // nothing
};

// "Nam" for a true gender, "Nữ" otherwise.
QString ShownGender(bool male);
QString ShownGender(const QVariant& stored, NoGender none = NoGender::ShownFemale);

// A room as the room lists show it: "Phòng thi số " and the room number
// without leading zeros.
QString ShownRoom(qint64 room);

// A mark to seven significant digits, what a mark kept in single precision
// holds (7.3 stays 7.3), negative zero shown as 0.
QString ShownMark(double mark);
// The same for a stored mark: empty for Null, a text that is no number as it
// is.
QString ShownMark(const QVariant& stored);
// A mark with every digit it holds (the shortest text that reads back as the
// same number), for the messages that name a refused mark: 10.0000001 is not
// shown as 10.
QString ExactMark(double mark);

// The grade a letter-marked mark reaches: G when the mark reaches G's value,
// else A, else B, else C. Grades is the school's grade set (A, B, C, G each
// with its markValue and display).
template<class Grades>
const auto& LetterGradeOf(double mark, const Grades& grades)
{
    if (mark >= grades.G.markValue)
        return grades.G;
    if (mark >= grades.A.markValue)
        return grades.A;
    if (mark >= grades.B.markValue)
        return grades.B;
    return grades.C;
}

// The shown text of that grade, decoded from the data character set.
template<class Grades>
QString ShownLetterGrade(double mark, const Grades& grades, int charset)
{
    return VietTextHelper::decode(LetterGradeOf(mark, grades).display, charset);
}
