#pragma once
// The two reports of the classes of a grade, drawn from the grade chooser's
// choice (frmChonKhoithi):
//
// - pass rates (report 29, "Chất lượng thi của <khối>"): per class, how many
//   of its stored marks in each numerically marked subject reach the pass
//   mark (share of the class's marks in the subject) and how many of its
//   candidates passed the exam (Giỏi, Khá or Trung bình; share of its
//   candidates);
// - result categories (report 30, "Xếp loại chất lượng đỗ của <khối>"): per
//   class, its candidates in Giỏi, Khá, Trung bình, Đỗ and Không đạt.
//
// Each class takes two rows (counts, then percentages); two closing rows
// "Toàn khối" sum the classes, every grade percentage taken over the sum of
// the classes' candidates. A count not above 0 is an empty cell.
//
//   GradeClassFigures f = ReadGradeClassFigures(YearConnection, u"K6"_s, true);
//   DrawPassRateTable(doc, W, f);          // or DrawCategoryTable(doc, W, f)
//   PrintClassPassRates(chooser.choice()); // the whole report into the print window
//
// Candidates are judged over the subjects of their own exam group, each
// weighted by their group's coefficient as the store holds it
// (ResultAccumulator, Weight::Stored); a subject stands
// once in the list whatever coefficients the groups give it, and a class's
// marks in it are those of its candidates whose own group marks it with
// numbers (another group's letter marks count nowhere). A mark row without a
// value is no mark; any other stored value that is not a number (an empty
// text or blob included) fails the report. Codes meet as the store compares
// them, in the storage class they are stored in (GradePass). Any failed read
// fails the whole report (the frame then leaves no document); a page too
// narrow for the columns is refused.
#include "statistics/CandidateResults.h"
#include "statistics/MarkBands.h"
#include "statistics/ReportChoices.h"
#include "statistics/StatisticsQueries.h"

#include <QString>

#include <array>
#include <vector>

class VPDocument;

namespace db {
class Connection;
}

namespace statistics {

struct GradeClassRow
{
    QString className; // trimmed, as stored
    QString teacher;   // as stored, trimmed
    ClassResultCounts tally;
    // With the subjects' passes: one per subject of the figures, the pass
    // count and its share of the class's stored marks ("" without a mark).
    std::vector<BandCount> passes;
};

struct GradeClassFigures
{
    std::vector<ExamSubject> subjects;  // numerically marked subjects the grade's candidates sat
    std::vector<GradeClassRow> classes; // the grade's classes whose candidates sat, by name
};

// The figures of a grade: its subjects and classes, each class's teacher and
// category tally and, with `withPasses`, the pass count of each subject.
// Throws StatisticsError (a failed read, or a grade with no subject or no
// class that sat: "GetDSMonOfKhoiExam", "GetDSLopExam").
GradeClassFigures ReadGradeClassFigures(const db::Connection& year, const QString& gradeCode, bool withPasses);

// The grade rows: the sum of the classes' candidates and of each count above
// 0, each with its share of the candidates ("##0.00%"); a sum of 0 is left
// empty (count 0, no percentage).
struct GradeTotals
{
    qint64 candidates = 0;
    std::vector<BandCount> passes;       // one per subject
    std::array<BandCount, 5> categories; // TallyIndex order
};
GradeTotals SumGradeClasses(const GradeClassFigures& figures);

// The tables of the reports (the frame's border and fonts in force). Throw
// PageTooNarrow when the page leaves the shared columns no width.
void DrawPassRateTable(VPDocument& doc, double W, const GradeClassFigures& figures);
void DrawCategoryTable(VPDocument& doc, double W, const GradeClassFigures& figures);

// The reports of a confirmed grade, into the print window (portrait, fixed
// margins once per print window). False after a failure whose messages were
// shown.
bool PrintClassPassRates(const GradeChoice& choice);
bool PrintClassCategories(const GradeChoice& choice);

} // namespace statistics
