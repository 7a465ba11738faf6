#pragma once
// The mark-quality report of one subject in one grade (report code 25): one
// row per class of the grade with a candidate who sat, then the grade's total,
// each with the number of marks, the count and share of every mark band and
// the count and share of marks at the pass mark or above ("Trên TBình").
//
// Only a candidate whose own exam group marks the subject with numbers is
// counted: a letter mark stored by a group that marks the subject with
// letters is no mark of the table. A mark row without a value is counted
// apart (a note under the table), never in a band or a share. Counts are
// 64-bit. The classes and their marks, tallied by value, come from one pass
// over the grade's candidates.
//
//   reports::registerRedraw<frmChonMonthi>(ReportCode::SubjectQuality,
//       [](frmChonMonthi& f) { statistics::PrintBcaoCluongDiemMon(f.choice()); });
#include "statistics/MarkBands.h"
#include "statistics/ReportChoices.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class VPDocument;

namespace db {
class Connection;
}

namespace statistics {

// A stored mark of the subject with its pupil's class (trimmed).
struct QualityMark
{
    QString className;
    std::optional<double> mark;
};
// The marks of one value in a class (trimmed).
struct QualityMarkTally
{
    QString className;
    MarkTally marks;
};
// The classes of the grade with a candidate who sat (ReadClassesOfGrade) and
// the subject's marks of the grade's candidates whose own group marks it with
// numbers, by class and value, read in one pass. No class fails
// ("GetDSLopExam"); a failed read or a mark that is no number fails
// ("GetQualityMarkExam").
struct GradeSubjectMarks
{
    QStringList classes;
    std::vector<QualityMarkTally> marks;
};
GradeSubjectMarks ReadGradeSubjectMarks(const db::Connection& year, const QString& subjectCode,
                                        const QString& gradeCode);

struct SubjectQualityRow
{
    QString className; // trimmed, as stored
    MarkDistribution marks;
};
struct SubjectQualityTable
{
    std::vector<MarkRange> bands;
    std::vector<SubjectQualityRow> classes; // in the order given
    // The grade: the sums of the class rows, every share of the sum of marks
    // ("0.0%" for an empty band, "100.00%" when every mark passes), no share
    // when the grade has no mark.
    MarkDistribution total;
};
// Counts the marks of each class (class names compare trimmed, without case).
SubjectQualityTable CountSubjectQuality(const std::vector<MarkRange>& bands, const QStringList& classes,
                                        const std::vector<QualityMark>& marks);
SubjectQualityTable CountSubjectQuality(const std::vector<MarkRange>& bands, const QStringList& classes,
                                        const std::vector<QualityMarkTally>& marks);

// Bands, classes of the grade and their marks, read for the choice. No class
// of the grade fails (StatisticsError).
SubjectQualityTable ReadSubjectQuality(const db::Connection& year, const SubjectGradeChoice& choice);

// "Chất lượng môn Toán Khối 6", decoded, with its two line breaks.
QString SubjectQualityTitle(const SubjectGradeChoice& choice);
// The table, columns fitted to W (PageTooNarrow when they do not fit), and
// the note of the marks without a value.
void DrawSubjectQualityTable(VPDocument& doc, double W, const SubjectQualityTable& table);
// "Không tính 3 bài thi chưa có điểm."
QString MarksWithoutValueNote(qint64 count);

// The report into the print window; False after a failure, whose messages it
// has shown.
bool PrintBcaoCluongDiemMon(const SubjectGradeChoice& choice);

} // namespace statistics
