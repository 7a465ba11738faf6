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
    return VietTextHelper::decode(stored, DataCharset);
}

QString countText(qint64 count)
{
    return count > 0 ? QString::number(count) : QString();
}

} // namespace

ClassResultData ReadClassResult(const db::Connection& year, const QString& className)
{
    ClassResultData data;
    data.className = className.trimmed();
    data.bands = ReadMarkBands(year);
    for (const SubjectMarks& s : ReadNumericSubjectMarks(year, ReadScope::Class, data.className)) {
        data.subjects.push_back(s.subject);
        data.counts.push_back(CountMarks(data.bands, s.marks));
    }
    return data;
}

QString ClassResultSubjectCell(const QString& name, const MarkDistribution& counts)
{
    QString text = name.trimmed() + u"\r\n"_s;
    if (counts.marked > 0)
        text += u"(Dự thi: "_s + QString::number(counts.marked) + u')';
    if (counts.withoutMark > 0)
        text += (counts.marked > 0 ? u"\r\n"_s : QString()) + u"(Không có điểm: "_s
            + QString::number(counts.withoutMark) + u')';
    return text;
}

void DrawClassResultTable(VPDocument& doc, double W, const ClassResultData& data)
{
    const int nb = int(data.bands.size());
    const std::vector<double> widths = FitColumnsOrRefuse(W, BandTableColumns(nb));
    const int cols = nb + 2;
    const int rows = 1 + 2 * int(data.subjects.size());

    doc.setTableBorder(vp::BorderAll);
    doc.StartTable();
    doc.setTableCell(vp::TableRows, QVariant(rows));
    doc.setTableCell(vp::TableCols, QVariant(cols));
    for (int c = 1; c <= cols; ++c)
        doc.setTableCell(vp::ColWidth, 0, c, QVariant(widths[size_t(c - 1)]));
    doc.setTableCell(vp::CellAlign, 1, 1, rows, cols, QVariant(int(vp::AlignCenterMiddle)));
    doc.setTableCell(vp::RowHeight, 0, 0, QVariant(350.0));
    doc.setTableCell(vp::RowHeight, 1, 0, QVariant(400.0));
    doc.setTableCell(vp::CellFontBold, 1, 1, 1, cols, QVariant(true));
    doc.setTableCell(vp::CellFontBold, 1, 1, rows, 1, QVariant(true));
    doc.setTableCell(vp::CellFontBold, 1, cols, rows, cols, QVariant(true));

    doc.setTableCell(vp::CellText, 1, 1, QVariant(u"Môn"_s));
    for (int k = 0; k < nb; ++k)
        doc.setTableCell(vp::CellText, 1, 2 + k, QVariant(data.bands[size_t(k)].label.trimmed()));
    doc.setTableCell(vp::CellText, 1, cols, QVariant(u"Trên TBình"_s));

    for (size_t i = 0; i < data.subjects.size(); ++i) {
        const MarkDistribution& d = data.counts.at(i);
        const int r = 2 + 2 * int(i);
        doc.setTableCell(vp::CellText, r, 1, QVariant(ClassResultSubjectCell(decoded(data.subjects[i].name), d)));
        doc.setTableCell(vp::RowSpan, r, 1, QVariant(2));
        for (int k = 0; k < nb && size_t(k) < d.bands.size(); ++k) {
            doc.setTableCell(vp::CellText, r, 2 + k, QVariant(countText(d.bands[size_t(k)].count)));
            doc.setTableCell(vp::CellText, r + 1, 2 + k, QVariant(d.bands[size_t(k)].percent));
        }
        doc.setTableCell(vp::CellText, r, cols, QVariant(countText(d.pass.count)));
        doc.setTableCell(vp::CellText, r + 1, cols, QVariant(d.pass.percent));
    }
    doc.EndTable();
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
        DrawClassResultTable(doc, W, ReadClassResult(YearConnection, className));
    });
}

} // namespace statistics
