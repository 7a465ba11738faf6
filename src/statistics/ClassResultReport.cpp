/*
 * Builds a class's exam result table. ReadClassResult reads the school's mark bands and the
 * class's numeric subjects with their marks, and counts each subject's marks against the bands.
 * DrawClassResultTable gives each subject a first cell with its name and counts, then hands the
 * rows to DrawBandTable. PrintKetquaThiOfLop does the read inside the frame's drawing step.
 */
#include "statistics/ClassResultReport.h"

#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "platform/print/VPDocument.h"
#include "platform/text/VietTextHelper.h"
#include "statistics/ReportFrame.h"
#include "statistics/StatisticsError.h"

using namespace Qt::StringLiterals;

namespace statistics {

namespace {

QString decoded(const QString& stored)
{
    // This decodes without trimming; the callers trim themselves.
    return VietTextHelper::decode(stored, DataCharset);
}

} // namespace

ClassResultData ReadClassResult(const db::Connection& year, const QString& className)
{
    ClassResultData data;
    data.className = className.trimmed();
    data.bands = ReadMarkBands(year);
    // Subjects and counts are pushed in step, so counts[i] belongs to subjects[i].
    for (const SubjectMarks& s : ReadNumericSubjectMarks(year, ReadScope::Class, data.className)) {
        data.subjects.push_back(s.subject);
        data.counts.push_back(CountMarks(data.bands, s.marks));
    }
    return data;
}

QString ClassResultSubjectCell(const QString& name, const MarkDistribution& counts)
{
    QString text = name.trimmed() + u"\r\n"_s;
    // Example: 30 marked rows and 2 without a value give "Toán\r\n(Dự thi: 30)\r\n(Không có điểm:
    // 2)". The second line break appears only when the first part was written.
    if (counts.marked > 0)
        text += u"(Dự thi: "_s + QString::number(counts.marked) + u')';
    if (counts.withoutMark > 0)
        text += (counts.marked > 0 ? u"\r\n"_s : QString()) + u"(Không có điểm: "_s
            + QString::number(counts.withoutMark) + u')';
    return text;
}

void DrawClassResultTable(VPDocument& doc, double W, const ClassResultData& data)
{
    std::vector<BandTableRow> rows;
    for (size_t i = 0; i < data.subjects.size(); ++i)
        rows.push_back({ClassResultSubjectCell(decoded(data.subjects[i].name), data.counts.at(i)), &data.counts.at(i)});
    DrawBandTable(doc, W, data.bands, rows, true, false);
}

QString ClassResultTitle(const QString& className)
{
    return u"Kết quả thi của lớp "_s + decoded(className.trimmed()) + u"\r\n\r\n"_s;
}

bool PrintKetquaThiOfLop(const QString& className)
{
    StatisticsReport report;
    report.method = u"PrintKetquaThiOfLop"_s;
    report.title = ClassResultTitle(className);
    return PrintStatisticsReport(report, [&](VPDocument& doc, double W) {
        // The read happens inside the frame, so a failed read is reported by the frame and each
        // print reads the exam afresh.
        DrawClassResultTable(doc, W, ReadClassResult(YearConnection, className));
    });
}

} // namespace statistics
