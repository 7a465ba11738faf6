#pragma once
// The exam result of a class (report code 26): one pair of rows per subject
// marked with numbers that the class's candidates sat, counting the class's
// marks of the subject in each mark band and at the pass mark or above, with
// the percentages under the counts.
//
//   ClassResultData data = ReadClassResult(YearConnection, u"10A1"_s);   // throws StatisticsError
//   DrawClassResultTable(doc, W, data);                                  // throws PageTooNarrow
//   PrintKetquaThiOfLop(u"10A1"_s);   // the whole report into the print window
//
// A candidate's mark counts in a subject only when his own exam group marks
// that subject with numbers, so a subject that two groups set apart (numbers
// in one, letters in the other) counts only the first group's candidates; a
// subject appears once whatever coefficients the groups give it. Mark rows
// without a value are counted apart: in no band, no pass and no percentage,
// and named under the subject. The subjects and their marks, tallied by
// value, come from one query over the class's candidates.
#include "statistics/MarkBands.h"
#include "statistics/StatisticsQueries.h"

#include <QString>

#include <vector>

class VPDocument;

namespace statistics {

struct ClassResultData
{
    QString className; // trimmed, as stored
    std::vector<MarkRange> bands;
    std::vector<ExamSubject> subjects;    // numeric subjects the class sat, by display order
    std::vector<MarkDistribution> counts; // one per subject
};
// The bands from the school's band table, the class's subjects and their
// counts. Throws StatisticsError naming the read that failed.
ClassResultData ReadClassResult(const db::Connection& year, const QString& className);

// The first cell of a subject's rows: its name, a line break, "(Dự thi: N)"
// when N marks were counted and "(Không có điểm: k)" for k rows without a
// value. `name` decoded.
QString ClassResultSubjectCell(const QString& name, const MarkDistribution& counts);

// The body table: subject 1500 twips, the bands sharing W − 2900, Trên TBình
// 1400; a header row of 400 twips and two rows of 350 per subject, the
// subject's name spanning both. Throws PageTooNarrow when a band column would
// have no width.
void DrawClassResultTable(VPDocument& doc, double W, const ClassResultData& data);

// The title: "Kết quả thi của lớp " and the class name (stored), decoded.
QString ClassResultTitle(const QString& className);

// The report into the print window, read afresh from the exam; false after a
// failure, whose messages it has shown.
bool PrintKetquaThiOfLop(const QString& className);

} // namespace statistics
