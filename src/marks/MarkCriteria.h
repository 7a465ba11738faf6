#pragma once
// The mark criteria of the search by marks: a condition on the total and
// conditions on single subjects, as the criteria dialog (frmTieuchuanDiemthi)
// takes them from the user and the search (MarkSearch) applies them.
//
// The criteria are held as values, never as query text: the search binds
// every number and finds a subject's column by its name, so a subject name
// holding "]" or a quote works like any other.
//
// A typed value is read by ParseCriterionValue: its leading number, a comma
// counting as the decimal point. An empty value, or one that does not start
// with a number, is no value: the condition it belongs to is left out,
// never read as 0.
#include "data/SchoolSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace db {
class Connection;
}

namespace markcriteria {

enum class Comparison { Equal, Greater, GreaterOrEqual, Less, LessOrEqual };

// The operators in the order the lists offer them: "=", ">", ">=", "<", "<=".
const QStringList& ComparisonTexts();
// The operator of a text, trimmed of blanks; nothing for any other text.
std::optional<Comparison> ComparisonFromText(const QString& text);
QString ComparisonText(Comparison op);
bool Compare(double value, Comparison op, double bound);

// The number at the start of the trimmed text: optional sign, digits, one
// decimal point ("." or ","); reading stops at the first other character.
// Nothing when the text is empty or holds no digit before that character.
// "7,5" is 7.5, "8." is 8, ".5" is 0.5, "12abc" is 12; "", "  ", "abc", ","
// and "-" are nothing.
std::optional<double> ParseCriterionValue(const QString& typed);

struct TotalCondition
{
    Comparison op = Comparison::Equal;
    double value = 0;
};

struct SubjectCondition
{
    QString subject; // the subject's name as stored (data character set), trimmed
    Comparison op = Comparison::Equal;
    double value = 0;
};

struct MarkCriteria
{
    std::optional<TotalCondition> total{};
    QList<SubjectCondition> subjects{};

    bool isEmpty() const { return !total && subjects.isEmpty(); }
};

// The mark kinds of a subject (RegulationType).
inline constexpr int NumericMarks = 1;
inline constexpr int LetterMarks = 2;

// A subject row of the criteria dialog's grid.
struct CriteriaSubject
{
    QString name; // Tenmon as stored
    QString code; // MaMon
    int kind = 0; // RegulationType; 0 for Null
};

// The subjects of the group (its own subjects), or of all groups when no
// group is given (each distinct name, code and kind once), in the order of
// the group's subject codes (all groups: by name, code and kind). The code
// is bound.
QList<CriteriaSubject> LoadCriteriaSubjects(const db::Connection& connection, const std::optional<QString>& groupCode);

// The text of a subject's row (Unicode): the trimmed name, followed by
// " (Điểm xếp loại)" for a letter-marked subject.
QString SubjectRowText(const CriteriaSubject& subject, int charset);

// The letter grades in the order A, B, C, G.
QList<const LetterGrade*> GradesInOrder(const LetterGradeSet& grades);
// The grade whose input key is the typed character, in capitals or small
// letters (A, B, C, G checked in that order); nullptr when none.
const LetterGrade* GradeOfKey(const LetterGradeSet& grades, QChar key);
// The grade whose display text (decoded from `charset`) equals the trimmed
// shown text; nullptr when none.
const LetterGrade* GradeOfDisplay(const LetterGradeSet& grades, const QString& shown, int charset);
// The display text (Unicode) of the first grade whose mark value equals the
// value; empty when none.
QString DisplayOfValue(const LetterGradeSet& grades, double value, int charset);

// What the user left in the dialog when accepting it.
struct SubjectEntry
{
    CriteriaSubject subject;
    bool checked = false;
    QString op;    // the operator cell
    QString value; // the value cell (Unicode)
};

struct CriteriaEntries
{
    bool totalChecked = false;
    QString totalOp{};       // the operator list's text
    QString totalValue{};    // the value box's text
    bool subjectsOn = false; // the subjects' master box
    QList<SubjectEntry> subjects{};
};

// The criteria the entries stand for. The total condition needs its box, an
// operator and a value. A subject condition needs the master box, its own
// box, an operator and a value: for a numerically marked subject a number,
// for a letter-marked one a grade's display text (its mark value is
// compared); subjects of any other kind add nothing.
MarkCriteria CriteriaFromEntries(const CriteriaEntries& entries, const LetterGradeSet& grades, int charset);

// The value box of the total condition takes a digit, backspace, and a "."
// or "," only while the box holds neither.
bool AcceptsTotalValueKey(const QString& current, QChar key);

} // namespace markcriteria
