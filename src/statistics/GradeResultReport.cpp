/*
 * Builds the grade exam-results report. It reads the school's mark bands and the grade's
 * numerically marked subjects with their tallied marks, turns each subject into a distribution,
 * and draws one labelled row pair per subject. PrintKetquaThiOfKhoi runs the read and the draw
 * inside the report frame, so an error thrown by either reaches the frame.
 */
#include "statistics/GradeResultReport.h"

#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "platform/print/VPDocument.h"
#include "platform/text/VietTextHelper.h"
#include "statistics/ReportFrame.h"
#include "statistics/StatisticsError.h"

using namespace Qt::StringLiterals;

namespace statistics {

GradeResults ReadGradeResults(const db::Connection& year, const QString& gradeCode)
{
    GradeResults results;
    results.bands = ReadMarkBands(year);
    // Each subject is counted with CountMarks's default pass mark.
    for (const SubjectMarks& s : ReadNumericSubjectMarks(year, ReadScope::Grade, gradeCode))
        results.subjects.push_back({s.subject, CountMarks(results.bands, s.marks)});
    return results;
}

void DrawGradeResults(VPDocument& doc, double W, const GradeResults& results)
{
    std::vector<BandTableRow> rows;
    for (const SubjectResults& s : results.subjects) {
        QString name = VietTextHelper::decode(s.subject.name, DataCharset).trimmed() + u"\r\n"_s;
        // The count is shown only when some mark has a value; 42 valued marks give "(Dự thi: 42)"
        // under the name.
        if (s.marks.marked > 0)
            name += u"(Dự thi: "_s + QString::number(s.marks.marked) + u')';
        // Rows point into `results`, which must outlive the DrawBandTable call.
        rows.push_back({name, &s.marks});
    }
    DrawBandTable(doc, W, results.bands, rows, false, true);
}

bool PrintKetquaThiOfKhoi(const QString& gradeCode, const QString& gradeName)
{
    return PrintStatisticsReport({.method = u"PrintKetquaThiOfKhoi"_s,
                                  .failureMessage = {},
                                  .title = u"Kết quả thi của "_s
                                      + VietTextHelper::decode(gradeName, DataCharset).trimmed() + u"\r\n\r\n"_s},
                                 [&](VPDocument& doc, double W) {
                                     // The temporary GradeResults lives to the end of this
                                     // statement, so the row pointers stay valid while drawing.
                                     DrawGradeResults(doc, W, ReadGradeResults(YearConnection, gradeCode));
                                 });
}

} // namespace statistics
