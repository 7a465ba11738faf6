#pragma once
// The candidates' mark slips: one small table per candidate with the
// school's heading, the candidate's particulars and one line per chosen
// subject (its mark, or its letter grade), followed by the chosen bonus,
// deduction and total, several slips to a page.
//
// Reading, choosing and drawing are separate steps, so the mark-slip
// dialog (frmChonphieudiem) runs them as
//
//   std::vector<SlipGroup> groups = ReadSlipGroups(YearConnection);
//   std::vector<qint64> rooms = ReadSlipRooms(YearConnection, group.code);
//   std::vector<SlipCandidate> room = ReadSlipCandidates(YearConnection, group.code, rooms[0]);
//   std::vector<SlipItem> items = GroupItems(ReadSlipSubjects(YearConnection, group.code));
//   RoomMarks marks = ReadRoomMarks(YearConnection, group.code, rooms[0]);
//   printrun::Print(run, [&](frmPrint& p) {   // print/PrintRun.h
//       DrawMarkSlips(*p.VP, {heading, groupName, roomText, tickedCandidates, tickedItems, &marks}, DataFont);
//   });
//
// and a test draws on a VPDocument without any window. Every value reaches
// SQL bound; errors of the readers reach the caller as db::DbException.
#include "common/DataFont.h"
#include "data/ExamGroupList.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

class VPDocument;
struct LetterGradeSet;

namespace db {
class Connection;
}

namespace markslips {

// ---- Messages ------------------------------------------------------------
enum class LoadRefusal {
    None,
    NoExamOpen, // the school-year data is not open
    NoGroup,    // the exam has no group
};
// Its message (mark-up, "" for None).
QString LoadRefusalMessage(LoadRefusal refusal);
// The chosen group has no room holding a candidate.
QString NoCandidateMessage();
// What the print button says when the ticks leave nothing to print:
// "" when a candidate and an item are ticked.
QString TickRefusalMessage(bool candidateTicked, bool itemTicked);

// ---- Reading ---------------------------------------------------------------
using SlipGroup = ExamGroupEntry; // name as stored
// Every group, by code.
std::vector<SlipGroup> ReadSlipGroups(const db::Connection& year);

// The rooms of the group's registrations, ascending; no room left out.
std::vector<qint64> ReadSlipRooms(const db::Connection& year, const QString& groupCode);

// One registration as stored.
struct SlipCandidate
{
    QString code{};       // MaHocSinh
    QVariant name{};      // Hoten
    QVariant number{};    // SBD
    QVariant gender{};    // Gioitinh: true for male
    QVariant birthDate{}; // Ngaysinh
    QVariant markAdd{};   // bonus
    QVariant markEx{};    // deduction
    QVariant markTotal{};
};
// The candidates of the group's room by seat (those without a seat after the
// others), then by the candidate number's order index (SBDIndex), then by the
// candidate number in numeric order (AB2 before AB10), ties by pupil code.
std::vector<SlipCandidate> ReadSlipCandidates(const db::Connection& year, const QString& groupCode, qint64 room);

// Candidate numbers compared with their runs of digits read as numbers
// (AB2 before AB10, A9 before A010); -1, 0 or 1.
int CompareNumbers(const QString& a, const QString& b);

struct SlipSubject
{
    QString code{};
    QString name{};            // as stored
    bool letterMarked = false; // RegulationType 2
};
// The group's subjects, by subject code.
std::vector<SlipSubject> ReadSlipSubjects(const db::Connection& year, const QString& groupCode);

// Every stored mark of the candidates of one room of a group, looked up by
// candidate and subject (codes compared without case).
class RoomMarks
{
public:
    void add(const QString& candidate, const QString& subject, double mark);
    std::optional<double> find(const QString& candidate, const QString& subject) const;
    int size() const { return int(m_marks.size()); }

private:
    QHash<QString, double> m_marks;
};
RoomMarks ReadRoomMarks(const db::Connection& year, const QString& groupCode, qint64 room);

// ---- Print items ---------------------------------------------------------------
enum class ItemKind { Subject, Bonus, Deduction, Total };
struct SlipItem
{
    ItemKind kind = ItemKind::Subject;
    QString label{};       // as listed and printed
    QString subjectCode{}; // Subject only
    bool letterMarked = false;
};
// The print items of a group: one per subject in order (its name decoded
// from `charset`), then "Điểm cộng ", "Điểm trừ " and "Tổng điểm ".
std::vector<SlipItem> GroupItems(const std::vector<SlipSubject>& subjects, int charset);

// ---- Texts ----------------------------------------------------------------------
// A stored mark in the general decimal form: 8, 7.5, 6.25, 7.3.
QString MarkText(double mark);
// The text of an item on a candidate's slip: a subject as "<label>:  <mark>"
// (a letter-marked one with its letter grade) or its label alone without a
// mark; bonus, deduction and total as the label followed by the value.
QString ItemText(const SlipItem& item, const SlipCandidate& candidate, const RoomMarks& marks,
                 const LetterGradeSet& grades, int charset);

// ---- Layout ---------------------------------------------------------------------
// The table of one slip: five columns of these widths (twips).
inline constexpr double SlipColumnWidths[5] = {1300, 2200, 1300, 1300, 2900};
// Rows the table starts with; a slip that needs more grows it.
inline constexpr int SlipStartRows = 25;
// Room left below each slip when counting slips to a page (twips).
inline constexpr double SlipGap = 50;
// The most slips a page holds.
inline constexpr int MaxSlipsPerPage = 255;

// The cell of an item: its row, first column and the columns it spans.
struct ItemCell
{
    int row = 0;
    int col = 0;
    int span = 1;
};
struct ItemPlacement
{
    std::vector<ItemCell> cells; // one per item, in the order given
    int rows = 0;                // the table's rows, the two empty ones included
};
// Subjects three to a row from row 9 (column 2, columns 3-4, column 5);
// bonus, deduction and total on the next row in columns 2, 3 and 5, in
// that order, without gaps.
ItemPlacement PlaceItems(const std::vector<SlipItem>& items);

// How many slips of that height a page of that printable height holds:
// at least one, at most MaxSlipsPerPage.
int SlipsPerPage(double printableHeight, double slipHeight);

// The heading of every slip, as shown.
struct SlipHeading
{
    QString province{};
    QString school{};
    QString examName{};
    QString schoolYear{};
};
// The heading from the school's settings and the working exam, decoded.
SlipHeading CurrentSlipHeading();

struct SlipRun
{
    SlipHeading heading{};
    QString groupName{}; // as shown
    QString roomText{};
    std::vector<SlipCandidate> candidates{}; // the ticked ones, in list order
    std::vector<SlipItem> items{};           // the ticked ones, in list order
    const RoomMarks* marks = nullptr;
};
struct SlipsDrawn
{
    int slips = 0;
    int slipsPerPage = 0; // 0 when nothing was drawn
};
// Draws one slip per candidate into the started document. The slips per
// page are worked out from the first slip's height against the printable
// height; a new page starts before the first slip that would exceed them.
// The candidates' stored texts are decoded from DataCharset, letter grades
// read from LetterGrades. Nothing is drawn for no candidate.
SlipsDrawn DrawMarkSlips(VPDocument& doc, const SlipRun& run, const FontSpec& dataFont);

} // namespace markslips
