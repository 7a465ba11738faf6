#include "statistics/GradeResultReport.h"

#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "platform/print/VPDocument.h"
#include "platform/text/VietTextHelper.h"
#include "statistics/ReportFrame.h"
#include "statistics/StatisticsError.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace statistics {

std::map<QString, std::vector<std::optional<double>>> ReadGradeNumericMarks(const db::Connection& year,
                                                                            const QString& gradeCode)
{
    std::map<QString, std::vector<std::optional<double>>> marks;
    WithOperation(u"GetQualityMarkExam"_s, [&] {
        db::Statement rows(year,
                           u"SELECT D.MaMon, D.MarkValue FROM exmDiem AS D "
                           u"INNER JOIN exmDangKyThi AS K ON K.MaHocSinh = D.MaHocSinh "
                           u"INNER JOIN mDSHocsinh AS H ON H.Mahocsinh = K.MaHocSinh "
                           u"INNER JOIN exmPhanNhomMon AS PN ON PN.MaNhom = K.MaNhom AND PN.MaMon = D.MaMon "
                           u"WHERE PN.RegulationType = 1 AND EXISTS (SELECT 1 FROM mPhanKhoiLop AS P "
                           u"WHERE P.TenLop = H.Tenlop AND P.MakhoiLop = ?)"_s);
        rows.bind(1, gradeCode.trimmed());
        QHash<QString, QString> keys;
        while (rows.step()) {
            const QString subject = rows.value(0).toString();
            auto key = keys.constFind(subject);
            if (key == keys.constEnd())
                key = keys.insert(subject, CodeKey(subject));
            const QVariant value = rows.value(1);
            std::optional<double> mark;
            if (!value.isNull()) {
                bool ok = false;
                mark = value.toDouble(&ok);
                if (!ok)
                    throw StatisticsError(QString(), u"A stored mark is not a number: "_s + value.toString());
            }
            marks[*key].push_back(mark);
        }
    });
    return marks;
}

GradeResults ReadGradeResults(const db::Connection& year, const QString& gradeCode)
{
    GradeResults results;
    results.bands = ReadMarkBands(year);
    const std::vector<ExamSubject> subjects = ReadSubjectsOfGrade(year, gradeCode, 1);
    const auto marks = ReadGradeNumericMarks(year, gradeCode);
    static const std::vector<std::optional<double>> none;
    for (const ExamSubject& s : subjects) {
        const auto it = marks.find(CodeKey(s.code));
        results.subjects.push_back({s, CountMarks(results.bands, it == marks.end() ? none : it->second)});
    }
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
