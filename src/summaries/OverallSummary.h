#pragma once
// The overall mark summary of an exam group: its rooms as rows, its subjects
// as columns. A cell is the mean of the marks of the room's candidates who
// sat the subject; a room's total is the mean of its cells, a subject's
// total the mean of its cells over the rooms, the group's total the mean of
// the subject totals. A cell without a mark (nobody sat, or every mark is
// Null) is no cell: it is left empty and counts in no total.
//
// Only candidates with a room take part: a candidate without one (PhongThi
// Null) has no row to be shown in, so he counts in no total either. Only the
// group's own subjects count, so a room's total averages what its row shows.
// Room 0 is a room like any other.
//
// Reading (ReadSummaryRows: bound queries, the subjects each candidate sat
// and his marks read side by side in seat order and summed room by room) and
// working out (ComputeSummary) are separate, and
// the texts of the grid (SummaryGridTexts) are a third step, so that each is
// tested without a window. Everything is kept in double precision; a shown
// figure is RoundToDecimals(value, 2) in its shortest decimal form (8, 7.5,
// 6.67), a letter-marked subject's cells and total its letter grade.
#include "data/SchoolSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace overallsummary {

struct Subject
{
    QString code;
    QString name;           // as stored (data character set)
    int regulationType = 1; // 2: letter marks
};

// The marks of one room in one subject: their sum and how many there are
// (Null marks are not counted).
struct CellMarks
{
    qint64 room = 0;
    QString subject;
    double sum = 0;
    qint64 count = 0;
};

struct SummaryRows
{
    QList<Subject> subjects;      // by display order (STTMon), then code
    QList<qint64> rooms;          // the group's rooms, ascending (0 included)
    std::vector<CellMarks> cells; // candidates who sat, with a room
};

// The group's subjects, rooms and marks. The group code reaches SQL bound.
// Errors reach the caller as db::DbException.
SummaryRows ReadSummaryRows(const db::Connection& connection, const QString& groupCode);

struct Summary
{
    QList<Subject> subjects;
    QList<qint64> rooms;
    // cells[r][s]: the mean mark of room r in subject s, when there is one.
    std::vector<std::vector<std::optional<double>>> cells;
    std::vector<std::optional<double>> roomTotals;    // per room
    std::vector<std::optional<double>> subjectTotals; // per subject
    std::optional<double> groupTotal;
};

Summary ComputeSummary(const SummaryRows& rows);

// Why there is nothing to show, checked in this order.
enum class Refusal {
    None,
    NoMarks,    // no candidate with a room sat a subject of the group with a mark
    NoSubjects, // the group has no subject
};
Refusal CheckSummary(const SummaryRows& rows);
QString RefusalMessage(Refusal refusal);

// RoundToDecimals(value, 2) in its shortest decimal form: 8, 7.5, 6.67.
QString NumberText(double value);
// A figure of a subject: the letter grade of the unrounded value for a
// letter-marked subject, else NumberText.
QString FigureText(double value, const Subject& subject, const LetterGradeSet& grades, int charset);

// The texts of the summary's grid: the header row, one row per room and the
// totals row, every row of subjects + 3 cells.
struct SummaryGrid
{
    QStringList header;            // "STT", "Phòng thi", the subject names (decoded), "Tổng hợp"
    std::vector<QStringList> rows; // the rooms, then the totals row
};
SummaryGrid SummaryGridTexts(const Summary& summary, const LetterGradeSet& grades, int charset);

} // namespace overallsummary
