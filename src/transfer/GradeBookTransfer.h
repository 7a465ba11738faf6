#pragma once
// Transfer of exam marks into the school's grade book (mDiem of the
// school-year database): the marks of the chosen subjects of one exam group
// go into one column of one mark kind, one semester and one status, for the
// group's candidates who are pupils of the year list and still attend.
//
// A run is prepared first (PrepareTransfer: the marks read, filtered by the
// comparison, multiplied by the coefficient and turned into the values to
// write, the slots that already hold a mark counted), so that every refusal
// and the question before replacing marks come before anything is written;
// WriteTransfer then writes it in one transaction, prepared again there when
// the data has changed since, reporting to CurrentProgress() (a cancel or an
// error rolls it back whole). Codes reach
// SQL bound; errors reach the caller as db::DbException.
//
// The values written never exceed the mark kind's highest mark: a mark above
// it is written as the highest mark when the cap option is on, and refuses
// the run when it is off. The product of mark and coefficient is taken to six
// decimals before it is rounded, so that 6.1 × 1.25 is 7.625 and not the
// 7.62499… of binary arithmetic.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>

namespace db {
class Connection;
}

namespace gradebook {

// Typed text read as a decimal: digits with at most one point and at least
// one digit, blanks around it ignored; no sign, exponent or thousands
// separator ("7.05", ".5", "7." are read; "-1", "1e3", "1,5" are not).
std::optional<double> ParseDecimal(const QString& text);

enum class Reading {
    Value,     // a number within the range
    Blank,     // nothing typed
    Malformed, // not a decimal number
    OutOfRange,
};
struct NumberReading
{
    Reading reading = Reading::Blank;
    double value = 0;
};
// The coefficient: above 0 and at most MaxCoefficient.
inline constexpr double MaxCoefficient = 100;
NumberReading ReadCoefficient(const QString& text);
// The comparison's limit: 0 to 10.
NumberReading ReadLimit(const QString& text);

// The key filter of the coefficient and limit boxes: what a typed character
// does to the box's text.
enum class KeyAction {
    Accept,  // edits as usual
    Drop,    // ignored
    Replace, // the text becomes the typed digit, the caret after it
};
// `key` is the typed character; u'\b' for Backspace.
KeyAction FilterTypedKey(const QString& text, QChar key);

// A mark kind of the grade book (a row of rPLDiem).
struct MarkKind
{
    qint64 code = 0;      // Madiem
    QVariant name;        // Tendiem as stored
    int columns = 0;      // MaxNumber: columns per semester
    double maxValue = 10; // MaxValue: the highest mark
    int precision = 0;    // Thapphan: 0 whole, 1 halves, 2 quarters, other unrounded
};

// The mark x rounded to the kind's precision. A mark of the highest mark V or
// more gives V with the cap option, else x; a mark whose rounding would step
// above V gives V with the cap option, else x unrounded. Fractions on a cut
// point go up (6.5 whole gives 7, 7.25 in halves 7.5, 7.125 in quarters 7.25).
double RoundToMarkKind(double x, int precision, double maxValue, bool cap);

// The value written for the mark x (already multiplied by the coefficient),
// taken to six decimals first: rounded by the kind with the rounding option,
// else x itself. Never above the kind's highest mark: a mark above it gives
// the highest mark with the cap option and nothing (refused) without it.
std::optional<double> ValueToWrite(double x, const MarkKind& kind, bool rounding, bool cap);

enum class Comparison { None, Greater, GreaterOrEqual, Equal, LessOrEqual, Less };
bool Passes(double mark, Comparison comparison, double limit);

// The subjects of every group with their names (those of the school's
// subject list), ordered by group code then subject code.
struct GroupSubject
{
    QString group;
    QString subject;
    QVariant name; // tenmon as stored
};

// Whether the working exam holds any mark.
bool HasExamMarks(const db::Connection& connection);
// The subjects of every group, as above.
QList<GroupSubject> LoadGroupSubjects(const db::Connection& connection);
// The grade book's mark kinds by code.
QList<MarkKind> LoadMarkKinds(const db::Connection& connection);

struct TransferRequest
{
    QString group;
    QStringList subjects; // codes, in list order
    double coefficient = 1;
    MarkKind kind;
    int column = 1;   // 1 to kind.columns
    int semester = 1; // 1 or 2
    Comparison comparison = Comparison::None;
    double limit = 0;
    int status = 3; // mDiem.type
    bool rounding = true;
    bool cap = true;
};

struct PlannedMark
{
    QString pupil;
    QString subject;
    double value = 0;
    bool replaces = false; // the slot holds a mark already
};

} // namespace gradebook

// A plan's marks are moved, not copied, when their list grows.
Q_DECLARE_TYPEINFO(gradebook::PlannedMark, Q_RELOCATABLE_TYPE);

namespace gradebook {

enum class PlanOutcome {
    Ready,
    NoColumns,       // the kind has no column (MaxNumber 0), or the column is outside 1..MaxNumber
    NoMarks,         // no mark of the subjects for attending pupils of the group
    LimitAbove10,    // a limit above 10
    NoneMatchFilter, // the comparison leaves no mark
    OverMaximum,     // marks above the kind's highest mark, cap option off
};

struct TransferPlan
{
    PlanOutcome outcome = PlanOutcome::Ready;
    QList<PlannedMark> marks;
    qint64 replaced = 0;    // marks whose slot holds a mark already
    qint64 overMaximum = 0; // OverMaximum: how many
    // The database's state when the plan was read (data version, rows changed
    // by the connection); set by PrepareTransfer.
    std::optional<std::pair<qint64, qint64>> readAt{};
};

// Reads and works out a run without writing anything.
TransferPlan PrepareTransfer(const db::Connection& connection, const TransferRequest& request);

// Writes the run the plan was prepared for in one transaction (the write
// lock, so a second copy of the program waits or is refused as busy):
// prepared again inside it unless nothing was written to the file since
// `plan` was read, then every slot filled (a slot holding a mark emptied
// first) in the plan's order, one statement a pupil and one progress step a
// mark. The keys of the rows are checked once for the run (the mark kind and
// each subject in their lists) instead of row by row. False when the user
// cancelled (nothing written). Refused (db::DbException, nothing written)
// when the run no longer stands, would replace a slot that held no mark in
// `plan` (the plan the user was asked about), or names a kind or subject that
// is not listed.
bool WriteTransfer(const db::Connection& connection, const TransferRequest& request, const TransferPlan& plan);

} // namespace gradebook
