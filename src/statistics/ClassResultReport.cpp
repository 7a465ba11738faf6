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

ClassSubjectMarks ReadClassSubjectMarks(const db::Connection& year, const QString& className)
{
    ClassSubjectMarks marks;
    WithOperation(u"GetQualityMarkExam"_s, [&] {
        // A mark counts only where the candidate's own group marks the
        // subject with numbers.
        db::Statement rows(year,
                           u"SELECT D.MaMon, D.MarkValue FROM exmDiem AS D "
                           u"INNER JOIN mDSHocsinh AS H ON H.Mahocsinh = D.MaHocSinh "
                           u"INNER JOIN exmDangKyThi AS K ON K.MaHocSinh = D.MaHocSinh "
                           u"INNER JOIN exmPhanNhomMon AS PN ON PN.MaNhom = K.MaNhom AND PN.MaMon = D.MaMon "
                           u"WHERE H.Tenlop = ? AND PN.RegulationType = 1"_s);
        rows.bind(1, className.trimmed());
        QHash<QString, QString> keys;
        while (rows.step()) {
            const QString subject = rows.value(0).toString();
            auto key = keys.constFind(subject);
            if (key == keys.constEnd())
                key = keys.insert(subject, CodeKey(subject));
            const QVariant v = rows.value(1);
            std::optional<double> mark;
            if (!v.isNull()) {
                bool ok = false;
                mark = v.toDouble(&ok);
                if (!ok)
                    throw StatisticsError(u"GetQualityMarkExam"_s, u"A stored mark is not a number: "_s + v.toString());
            }
            marks[*key].push_back(mark);
        }
    });
    return marks;
}

ClassResultData ReadClassResult(const db::Connection& year, const QString& className)
{
    ClassResultData data;
    data.className = className.trimmed();
    data.bands = ReadMarkBands(year);
    data.subjects = ReadSubjectsOfClass(year, data.className, 1);
    const ClassSubjectMarks marks = ReadClassSubjectMarks(year, data.className);
    data.counts.reserve(data.subjects.size());
    for (const ExamSubject& s : data.subjects)
        data.counts.push_back(CountMarks(data.bands, marks.value(CodeKey(s.code))));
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
