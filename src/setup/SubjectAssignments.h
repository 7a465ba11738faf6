#pragma once
// The subjects and timetable of the exam groups (exmPhanNhomMon), without
// widgets: the groups and exam subjects a window lists, a group's stored
// assignments as grid rows, the checks of typed dates and times, the clash
// check and the save of one group's rows in one transaction.
//
// A row is held as the texts its grid row shows (tick, date "dd/MM/yyyy",
// start "hh:mm", duration, mark kind, coefficient), one row per exam subject
// in the subjects' order.
#include "platform/db/Connection.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace subjects {

// The mark kinds as the grid shows them; stored as RegulationType 1 and 2.
QString NumericMarkText(); // "Điểm kiểu số"
QString LetterMarkText();  // "Điểm xếp loại"

struct ExamGroup
{
    QString code;         // MaNhom, trimmed
    QString name;         // TenNhom as stored
    int subjectCount = 0; // SLMonthi: how many subjects the group sits
};

struct ExamSubject
{
    QString code; // Mamon, trimmed
    QString name; // Tenmon as stored
};

struct AssignmentRow
{
    bool ticked = false;
    QString date;        // "dd/MM/yyyy" or empty
    QString time;        // "hh:mm" or empty
    QString duration;    // minutes
    QString markKind;    // NumericMarkText() or LetterMarkText()
    QString coefficient; // one digit; empty for letter marks

    bool operator==(const AssignmentRow&) const = default;
};

// Every group of exmDSnhom in code order; every exam subject (SubjectType 0)
// of mDSMonhoc in its order. Throw db::DbException.
QList<ExamGroup> LoadGroups(const db::Connection& connection);
QList<ExamSubject> LoadExamSubjects(const db::Connection& connection);

// The stored assignments of the group as rows for the subjects, all read
// before any is returned (a failure gives nothing, never part of a group):
// a subject with a row of the group (codes compared trimmed, without case)
// is ticked and shows its values; the others are unticked and empty.
// Throws db::DbException.
QList<AssignmentRow> LoadAssignments(const db::Connection& connection, const QString& groupCode,
                                     const QList<ExamSubject>& subjects);

// A freshly ticked row: numeric marks, coefficient 1, nothing else.
AssignmentRow TickedRow();

// ---- Typed dates and times.

// A date typed day first ("dd/MM/yyyy", blanks around the parts ignored);
// none when it is not a calendar date (31/02/2006).
std::optional<QDate> ReadDate(const QString& text);
// A time of day "hh:mm" (one or two digits of hours); none when unreadable.
std::optional<QTime> ReadTime(const QString& text);
// The start time cell after an edit: the empty mask "  :  " becomes empty; a
// readable time from 01:00 to 05:59 is taken as the afternoon, 12 hours
// later ("03:15" -> "15:15"); anything else stays as typed.
QString AfternoonRule(const QString& typed);
// The date cell after an edit: the empty mask "  /  /    " becomes empty.
QString NormaliseDateCell(const QString& typed);

// What a row's date and start time make together.
struct ExamDateTime
{
    enum class Status { Empty, Valid, InvalidDate, InvalidTime, TimeWithoutDate };
    Status status = Status::Empty;
    QDateTime value; // when Valid; a date without a time is at 00:00
};
ExamDateTime ComposeDateTime(const QString& dateText, const QString& timeText);

// The stored NgayGioThi as the cells show it ("dd/MM/yyyy", "hh:mm"); both
// empty for Null. A time stored on the day zero (30/12/1899) shows no date.
struct DateTimeCells
{
    QString date;
    QString time;
};
DateTimeCells CellsFromStored(const QVariant& stored);

// ---- Checks before a save.

// The first ticked row, in row order and date before time, whose cells
// cannot be stored: a date that is no date, a time that is no time, or a
// time without a date (reported on its date cell). Row indexes count from 0.
struct RowProblem
{
    enum class Kind { Date, Time };
    int row = -1;
    Kind kind = Kind::Date;
};
std::optional<RowProblem> FirstInvalidRow(const QList<AssignmentRow>& rows);

// Whether two ticked rows overlap: same calendar day, and one's start lies
// within the other's start and end (start + duration minutes, both ends
// counting). Rows without a date or a time never clash. The duration is the
// number formed by the leading digits of its text, 0 when none.
bool RowsClash(const AssignmentRow& a, const AssignmentRow& b);
// True when no two ticked rows clash.
bool OverlappedHour(const QList<AssignmentRow>& rows);

// ---- Writing.

// Whether the group's subject has marks entered, or exam-day records, for
// candidates of the group. Throw db::DbException.
bool SubjectHasMarks(const db::Connection& connection, const QString& groupCode, const QString& subjectCode);
bool SubjectHasExamRecords(const db::Connection& connection, const QString& groupCode, const QString& subjectCode);

// Writes the rows into the group in one transaction: a ticked row is added
// or updated, an unticked row's stored row is deleted; stored rows of
// subjects not listed stay. Rows are checked first: a row FirstInvalidRow
// reports makes the save throw before anything is written (number 13). Any
// failure leaves the table as it was. Throws db::DbException.
void SaveAssignments(const db::Connection& connection, const QString& groupCode, const QList<ExamSubject>& subjects,
                     const QList<AssignmentRow>& rows);

} // namespace subjects
