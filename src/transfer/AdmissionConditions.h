#pragma once
// The admission conditions of the start-of-year transfer, as the conditions
// dialog (frmDKChuyen) edits them: a minimum mark total and, per subject of
// the group, a minimum mark, typed as a number for a numerically marked
// subject and chosen as a letter grade for a letter-marked one (its mark
// value is the minimum). They live in the transfer dialog's options, never in
// the database.
//
// Values are read strictly (StartOfYearNumbers): a minimum from 0 to 10, a
// total from 0 to 999.99. A letter-marked subject takes only a grade's display
// text. A held minimum shown again is never shown lower than it is, so saving
// the conditions unchanged keeps every minimum.
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace admission {

inline constexpr int NumericMarks = 1;
inline constexpr int LetterMarks = 2;

struct ConditionSubject
{
    QString code;            // MaMon
    QString name;            // Tenmon as stored (data character set)
    int kind = NumericMarks; // RegulationType
};

// The subjects of the group, in subject order; with scoring type 0 only the
// numerically marked ones. The group code is bound.
QList<ConditionSubject> LoadConditionSubjects(const db::Connection& year, const QString& group, int scoringType);

// The letter grades in the order the dialog offers them: G, A, B, C.
QList<const LetterGrade*> GradesForConditions(const LetterGradeSet& grades);
// Their display texts (Unicode), in that order.
QStringList GradeTexts(const LetterGradeSet& grades, int charset);

// A row of the conditions grid.
struct ConditionRow
{
    ConditionSubject subject;
    bool ticked = false;
    QString minimum{}; // as shown (Unicode): a number, or a grade's display text
};

// The row a subject shows for the minimum held in the options (a number's
// text, or empty for none): unticked without a minimum; otherwise ticked,
// with the number, or for a letter-marked subject the display text of the
// grade of the least value not below the minimum. The grade cell stays empty,
// to be chosen again, when every grade is below the minimum, and when the
// minimum is below every grade (no grade stands for it: showing the lowest
// would raise it on the next save).
ConditionRow PrefillRow(const ConditionSubject& subject, const QString& heldMinimum, const LetterGradeSet& grades,
                        int charset);

struct ConditionsEntries
{
    QString total{};
    QList<ConditionRow> rows{};
};

struct Conditions
{
    double total = 0;
    QHash<QString, double> minimums{}; // by subject code (upper case): the ticked rows
};

// The conditions the entries stand for, or the message (mark-up) of the
// first entry refused: the total (missing, not a number, out of range), then
// each ticked row from the top (missing, not a number or a grade of its
// kind, out of range).
struct ConditionsCheck
{
    std::optional<Conditions> conditions{};
    QString message{};
};
ConditionsCheck ValidateConditions(const ConditionsEntries& entries, const LetterGradeSet& grades, int charset);

// The minimums the options hold afterwards, one per option's subject code:
// the condition's value as text, or empty for a subject without one.
QStringList MinimumsForOptions(const QStringList& optionCodes, const Conditions& conditions);

// The minimum the transfer applies to a subject. Once conditions have been
// set it is the held minimum; before, only a ticked, numerically marked
// subject carries one (its held minimum, 5 when the row was made).
std::optional<double> EffectiveMinimum(const QString& heldMinimum, int kind, bool ticked, bool conditionsSet);

// The minimum-total box as it is left: a blank text stays as it is;
// otherwise every comma becomes a point, and a text that is then no number
// (read as the check of the conditions reads it) carries the message that
// keeps the user in the box.
struct TotalBoxLeft
{
    QString text{};
    QString message{}; // empty: the box may be left
};
TotalBoxLeft LeaveTotalBox(const QString& text);

// Whether the minimum-total box takes a typed character: digits, and a point
// (or comma) only after a digit and only once.
bool AcceptsTotalKey(const QString& current, QChar key);

} // namespace admission
