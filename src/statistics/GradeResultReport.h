#pragma once
// The exam results of a grade (report code 28): for each subject marked with
// numbers that candidates of the grade sat, how its marks fall into the
// school's mark bands and how many reach the pass mark.
//
// A mark counts only for a candidate whose own exam group marks the subject
// with numbers (a letter mark stored as a number counts nowhere); a mark row
// without a value is counted apart and takes part in no band. The subjects and
// their marks, tallied by value, come from one query over the grade's
// candidates.
//
//   GradeResults g = ReadGradeResults(YearConnection, u"K6"_s);   // throws StatisticsError
//   DrawGradeResults(doc, W, g);                                   // throws PageTooNarrow
//
// PrintKetquaThiOfKhoi draws the whole report into the print window through
// the statistics report frame.
#include "statistics/MarkBands.h"
#include "statistics/StatisticsQueries.h"

#include <QString>

#include <optional>
#include <vector>

class VPDocument;

namespace db {
class Connection;
}

namespace statistics {

struct SubjectResults
{
    ExamSubject subject;
    MarkDistribution marks;
};

struct GradeResults
{
    std::vector<MarkRange> bands;
    std::vector<SubjectResults> subjects; // by STTMon
};

// The school's bands, the grade's subjects marked with numbers and each
// subject's distribution.
GradeResults ReadGradeResults(const db::Connection& year, const QString& gradeCode);

// The table: a header row, then two rows a subject (counts, percentages).
void DrawGradeResults(VPDocument& doc, double W, const GradeResults& results);

// The whole report into the print window; false after a failure, whose
// messages it has shown.
bool PrintKetquaThiOfKhoi(const QString& gradeCode, const QString& gradeName);

} // namespace statistics
