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
    for (const SubjectMarks& s : ReadNumericSubjectMarks(year, ReadScope::Grade, gradeCode))
        results.subjects.push_back({s.subject, CountMarks(results.bands, s.marks)});
    return results;
}

void DrawGradeResults(VPDocument& doc, double W, const GradeResults& results)
{
    const int b = int(results.bands.size());
    const std::vector<double> widths = FitColumnsOrRefuse(W, BandTableColumns(b));
    const int cols = b + 2;
    const int rows = 2 * int(results.subjects.size()) + 1;

    doc.StartTable();
    doc.setTableCell(vp::TableRows, QVariant(rows));
    doc.setTableCell(vp::TableCols, QVariant(cols));
    for (int c = 1; c <= cols; ++c)
        doc.setTableCell(vp::ColWidth, 0, c, QVariant(widths[size_t(c - 1)]));
    doc.setTableCell(vp::CellAlign, 1, 1, rows, cols, QVariant(int(vp::AlignCenterMiddle)));
    doc.setTableCell(vp::RowHeight, 0, 0, QVariant(350.0));
    doc.setTableCell(vp::RowHeight, 1, 0, QVariant(400.0));
    doc.setTableCell(vp::RowIsHeader, 1, 0, QVariant(true));
    doc.setTableCell(vp::CellFontBold, 1, 1, 1, cols, QVariant(true));
    doc.setTableCell(vp::CellFontBold, 1, 1, rows, 1, QVariant(true));
    doc.setTableCell(vp::CellFontBold, 1, cols, rows, cols, QVariant(true));

    doc.setTableCell(vp::CellText, 1, 1, QVariant(u"Môn"_s));
    for (int k = 0; k < b; ++k)
        doc.setTableCell(vp::CellText, 1, 2 + k, QVariant(results.bands[size_t(k)].label.trimmed()));
    doc.setTableCell(vp::CellText, 1, cols, QVariant(u"Trên TBình"_s));

    const auto countText = [](qint64 count) { return count > 0 ? QString::number(count) : QString(); };
    int r = 0;
    for (const SubjectResults& s : results.subjects) {
        r += 2;
        QString name = VietTextHelper::decode(s.subject.name, DataCharset).trimmed() + u"\r\n"_s;
        if (s.marks.marked > 0)
            name += u"(Dự thi: "_s + QString::number(s.marks.marked) + u')';
        doc.setTableCell(vp::CellText, r, 1, QVariant(name));
        doc.setTableCell(vp::RowSpan, r, 1, QVariant(2));
        for (int k = 0; k < b; ++k) {
            const BandCount count = size_t(k) < s.marks.bands.size() ? s.marks.bands[size_t(k)] : BandCount{};
            doc.setTableCell(vp::CellText, r, 2 + k, QVariant(countText(count.count)));
            doc.setTableCell(vp::CellText, r + 1, 2 + k, QVariant(count.percent));
        }
        doc.setTableCell(vp::CellText, r, cols, QVariant(countText(s.marks.pass.count)));
        doc.setTableCell(vp::CellText, r + 1, cols, QVariant(s.marks.pass.percent));
    }
    doc.EndTable();
}

bool PrintKetquaThiOfKhoi(const QString& gradeCode, const QString& gradeName)
{
    return PrintStatisticsReport({.method = u"PrintKetquaThiOfKhoi"_s,
                                  .failureMessage = {},
                                  .title = u"Kết quả thi của "_s
                                      + VietTextHelper::decode(gradeName, DataCharset).trimmed() + u"\r\n\r\n"_s},
                                 [&](VPDocument& doc, double W) {
                                     DrawGradeResults(doc, W, ReadGradeResults(YearConnection, gradeCode));
                                 });
}

} // namespace statistics
