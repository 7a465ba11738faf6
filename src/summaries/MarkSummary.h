#pragma once
// The mark summary of one exam room of a group, or of the whole group: a
// table of every summarised candidate's marks with bonus, deduction and
// total, and six lines of exam-day statistics.
//
// LoadSummary reads the exam's rows (every value bound) and works out, in the
// order the window shows them, every text of the summary: the room, group
// and count lines, the grid's header, widths and cells, and the statistics
// lines. It stops at the first refusal (no subject, no candidate, no room
// count) and tells which; what it did not reach stays empty, so a window that
// shows the result shows only figures of this choice. A query that fails
// calls onQueryFailure inside its catch block (CaptureError() gives the
// error): the load stops there, except for the exam-day query, whose lines
// 0 to 3 then stay empty while lines 4 and 5 are still worked out.
//
// The statistics over S subjects and the exam-day rows of the summarised
// candidates: for each subject, n rows, s of them sat, d(k) sat with
// discipline level k; the sitter count A and the level counts Ck add up s and
// d(k), and the percentage sums Pa and Pk add s ÷ n × 100 and d(k) ÷ n × 100,
// the running sum rounded half to even after every subject (a subject
// without rows adds nothing but counts in S). Each line shows the average
// over S of a count and of a percentage sum, rounded half to even. The bonus
// and penalty lines count the candidates whose MarkAdd, MarkEx is above 0
// and show their share of all candidates unrounded (1 of 3: 33.3333333333333).
#include "data/ExamGroupList.h"
#include "data/SchoolSettings.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace marksummary {

enum class Scope { Room, Group };

using GroupEntry = ExamGroupEntry; // name as stored

struct Subject
{
    qint64 key = 0; // its exmPhanNhomMon row
    QString code;
    QString name;           // as stored
    int regulationType = 1; // 2: letter marks
};

struct Candidate
{
    qint64 key = 0; // its exmDangKyThi row
    QString pupil;
    QVariant number, name, birth, gender, markAdd, markEx, markTotal;
};

struct ExamDayRow
{
    qint64 subject = 0; // the key of the group's subject

    bool sat = false;
    int discipline = 0;
};

// ---- Reading (errors reach the caller as db::DbException) -----------------
// Every group, in the store's order.
std::vector<GroupEntry> ReadGroups(const db::Connection& year);
// The rooms of a group's candidates, Null rooms left out, ascending.
std::vector<qint64> ReadRooms(const db::Connection& year, const QString& groupCode);
// The group's subjects, in the store's order.
std::vector<Subject> ReadSubjects(const db::Connection& year, const QString& groupCode);
// The candidates of the room (or of the whole group when room is empty), by
// room, seat and store order.
std::vector<Candidate> ReadCandidates(const db::Connection& year, const QString& groupCode, std::optional<qint64> room);

// ---- Texts ---------------------------------------------------------------
// A stored number in its general decimal form (8, 7.5, 6.25), at the
// precision marks are kept with, so a mark once held in single precision
// shows 7.3, not 7.30000019.
QString MarkText(double value);
// A stored mark as the grid shows it: the letter grade for a letter-marked
// subject, else the number.
QString SubjectMarkText(double value, int regulationType, const LetterGradeSet& grades, int charset);
// Rounded to the nearest whole number, halves to the even one.
qint64 RoundHalfEven(double value);

struct ExamDayTotals
{
    int subjects = 0;
    qint64 sitters = 0, sitterPercent = 0;
    std::array<qint64, 3> level{}, levelPercent{}; // discipline levels 1 to 3
};
ExamDayTotals TallyExamDay(const std::vector<Subject>& subjects, const std::vector<ExamDayRow>& rows);
// The same tally kept while the rows are read, one at a time.
class ExamDayCounter
{
public:
    explicit ExamDayCounter(const std::vector<Subject>& subjects);
    void add(const ExamDayRow& row);
    qint64 rows() const { return m_rows; }   // every row added
    ExamDayTotals totals() const;

private:
    struct Count
    {
        qint64 n = 0, s = 0;
        std::array<qint64, 3> d{};
    };
    std::vector<Subject> m_subjects;
    QHash<qint64, Count> m_counts;
    qint64 m_rows = 0;
};
// Lines 0 to 3 from the totals (none when there are no subjects).
std::array<QString, 4> ExamDayLines(const ExamDayTotals& totals, Scope scope);
// Lines 4 and 5.
std::array<QString, 2> BonusLines(const std::vector<Candidate>& candidates, Scope scope);
// The same from the counts of candidates with a bonus, with a penalty, and in all.
std::array<QString, 2> BonusLines(qint64 bonus, qint64 penalty, qint64 candidates, Scope scope);

// ---- The whole summary -----------------------------------------------------
enum class Stop {
    None,         // complete
    NoSubject,    // "Nhóm thi chưa được phân công môn thi!"
    NoCandidate,  // the room has none
    NoRoom,       // the group's room count is missing, Null or 0
    NoGroupPupil, // the group has none
    QueryFailed,  // reported through onQueryFailure
};
// The message shown for a refusal; empty for None and QueryFailed.
QString StopMessage(Stop stop);

// The grid's rows under its header, each `width()` texts wide, held in one
// row-major list. A long summary's rows are then one block that goes back
// whole when the figures are dropped, rather than a list a row whose freed
// memory stays caught between the texts the window keeps. Read as rows of
// QStringList (a row read so is a copy sharing the texts).
class SummaryRows
{
public:
    class const_iterator
    {
    public:
        using value_type = QStringList;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        const_iterator(const SummaryRows* rows, size_t row)
            : m_rows(rows),
              m_row(row)
        {
        }
        QStringList operator*() const { return (*m_rows)[m_row]; }
        const_iterator& operator++()
        {
            ++m_row;
            return *this;
        }
        const_iterator operator++(int)
        {
            const const_iterator was = *this;
            ++m_row;
            return was;
        }
        bool operator==(const const_iterator& other) const { return m_row == other.m_row; }

    private:
        const SummaryRows* m_rows = nullptr;
        size_t m_row = 0;
    };
    using iterator = const_iterator;
    using value_type = QStringList;

    SummaryRows() = default;
    explicit SummaryRows(qsizetype width)
        : m_width(std::max<qsizetype>(width, 0))
    {
    }

    qsizetype width() const { return m_width; }
    size_t size() const { return m_width ? m_cells.size() / size_t(m_width) : 0; }
    bool empty() const { return m_cells.empty(); }
    void reserve(size_t rows) { m_cells.reserve(rows * size_t(m_width)); }
    // A row of empty texts at the end; its index.
    size_t appendRow();
    QString& cell(size_t row, qsizetype col) { return m_cells[row * size_t(m_width) + size_t(col)]; }
    const QString& cell(size_t row, qsizetype col) const { return m_cells[row * size_t(m_width) + size_t(col)]; }

    QStringList operator[](size_t row) const;
    QStringList back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    friend bool operator==(const SummaryRows& rows, const std::vector<QStringList>& lists);

private:
    qsizetype m_width = 0;
    std::vector<QString> m_cells;
};

struct SummaryFigures
{
    QString roomLine;              // lblPhongthi
    QString groupLine;             // lblNhom
    QString countLine;             // lblSohs
    std::vector<int> columnWidths; // twips; empty until the subjects are read
    QStringList header;
    SummaryRows rows;
    std::array<QString, 6> statistics; // lblSoths(0) to (5); empty where not reached
    Stop stop = Stop::None;
};

// groupName is the group's name as shown (Unicode); room is ignored for the
// group scope.
SummaryFigures LoadSummary(const db::Connection& year, Scope scope, const QString& groupCode, const QString& groupName,
                           qint64 room, const std::function<void()>& onQueryFailure);

} // namespace marksummary
