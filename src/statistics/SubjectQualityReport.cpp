#include "statistics/SubjectQualityReport.h"

#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "platform/print/VPDocument.h"
#include "platform/text/VietTextHelper.h"
#include "statistics/ReportFrame.h"
#include "statistics/StatisticsError.h"
#include "statistics/StatisticsQueries.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace statistics {

namespace {

const QString Method = u"PrintBcaoCluongDiemMon"_s;

QString classKey(const QString& name)
{
    return name.trimmed().toCaseFolded();
}

QString countText(qint64 count)
{
    return count > 0 ? QString::number(count) : QString();
}

} // namespace

GradeSubjectMarks ReadGradeSubjectMarks(const db::Connection& year, const QString& subjectCode,
                                        const QString& gradeCode)
{
    struct Row
    {
        QString className;
        QVariant mark;
        qint64 count = 0;
    };
    std::vector<Row> rows;
    GradeSubjectMarks marks;
    WithOperation(u"GetQualityMarkExam"_s, [&] {
        // From the grade's classes to their pupils and registrations: whether
        // a candidate sat anything (his records found by his code), and his
        // mark of the subject where his own group marks it with numbers.
        db::Statement st(year,
                         u"SELECT TRIM(H.Tenlop) AS T, MAX("_s + SatAnySql(u"K.MaHocSinh"_s)
                             + u"), D.MarkValue, COUNT(D.MaHocSinh) FROM "_s + ScopePupilsSql(ReadScope::Grade, true)
                             + u" CROSS JOIN exmDangKyThi AS K ON K.MaHocSinh = H.Mahocsinh "
                               u"LEFT JOIN exmPhanNhomMon AS N ON N.MaNhom = K.MaNhom AND N.MaMon = ?2 "
                               u"AND N.RegulationType = 1 "
                               u"LEFT JOIN exmDiem AS D ON N.MaMon IS NOT NULL AND D.MaHocSinh = K.MaHocSinh "
                               u"AND D.MaMon = ?2 "
                               u"WHERE EXISTS (SELECT 1 FROM mDSKhoilop WHERE Makhoilop = ?1) "
                               u"GROUP BY T, D.MarkValue ORDER BY T"_s);
        st.bind(1, gradeCode.trimmed());
        st.bind(2, subjectCode.trimmed());
        while (st.step()) {
            const QString name = st.value(0).toString().trimmed();
            if (st.value(1).toInt() != 0 && (marks.classes.isEmpty() || marks.classes.last() != name))
                marks.classes.append(name);
            if (const qint64 count = st.value(3).toLongLong(); count > 0)
                rows.push_back({name, st.value(2), count});
        }
    });
    if (marks.classes.isEmpty())
        throw StatisticsError(u"GetDSLopExam"_s, u"No class of the grade has a candidate who sat"_s);
    WithOperation(u"GetQualityMarkExam"_s, [&] {
        marks.marks.reserve(rows.size());
        for (const Row& r : rows)
            marks.marks.push_back({r.className, {StoredMark(r.mark), r.count}});
    });
    return marks;
}

namespace {

const QString& classOf(const QualityMark& m)
{
    return m.className;
}
const QString& classOf(const QualityMarkTally& m)
{
    return m.className;
}
void gather(std::vector<std::optional<double>>& marks, const QualityMark& m)
{
    marks.push_back(m.mark);
}
void gather(std::vector<MarkTally>& marks, const QualityMarkTally& m)
{
    marks.push_back(m.marks);
}

// The marks of each listed class gathered in one pass, counted, and summed
// for the grade.
template<typename Mark, typename Gathered>
SubjectQualityTable countByClass(const std::vector<MarkRange>& bands, const QStringList& classes,
                                 const std::vector<Mark>& marks)
{
    QHash<QString, qsizetype> rowOf;
    for (qsizetype i = 0; i < classes.size(); ++i)
        rowOf.insert(classKey(classes[i]), i);
    std::vector<Gathered> byClass(size_t(classes.size()));
    for (const Mark& m : marks)
        if (const auto it = rowOf.constFind(classKey(classOf(m))); it != rowOf.cend())
            gather(byClass[size_t(*it)], m);

    SubjectQualityTable table;
    table.bands = bands;
    table.total.bands.resize(bands.size());
    for (qsizetype i = 0; i < classes.size(); ++i) {
        SubjectQualityRow row{classes[i].trimmed(), CountMarks(bands, byClass[size_t(i)])};
        table.total.marked += row.marks.marked;
        table.total.withoutMark += row.marks.withoutMark;
        for (size_t k = 0; k < bands.size(); ++k)
            table.total.bands[k].count += row.marks.bands[k].count;
        table.total.pass.count += row.marks.pass.count;
        table.classes.push_back(std::move(row));
    }
    for (BandCount& b : table.total.bands)
        b.percent = PercentText(b.count, table.total.marked, 1);
    table.total.pass.percent = PercentText(table.total.pass.count, table.total.marked, 2);
    return table;
}

} // namespace

SubjectQualityTable CountSubjectQuality(const std::vector<MarkRange>& bands, const QStringList& classes,
                                        const std::vector<QualityMark>& marks)
{
    return countByClass<QualityMark, std::vector<std::optional<double>>>(bands, classes, marks);
}

SubjectQualityTable CountSubjectQuality(const std::vector<MarkRange>& bands, const QStringList& classes,
                                        const std::vector<QualityMarkTally>& marks)
{
    return countByClass<QualityMarkTally, std::vector<MarkTally>>(bands, classes, marks);
}

SubjectQualityTable ReadSubjectQuality(const db::Connection& year, const SubjectGradeChoice& choice)
{
    const std::vector<MarkRange> bands = ReadMarkBands(year);
    const GradeSubjectMarks marks = ReadGradeSubjectMarks(year, choice.subject.code, choice.grade.code);
    return CountSubjectQuality(bands, marks.classes, marks.marks);
}

QString SubjectQualityTitle(const SubjectGradeChoice& choice)
{
    return u"Chất lượng môn "_s + VietTextHelper::decode(choice.subject.name, DataCharset).trimmed() + u' '
        + VietTextHelper::decode(choice.grade.name, DataCharset).trimmed() + u"\r\n\r\n"_s;
}

QString MarksWithoutValueNote(qint64 count)
{
    return u"Không tính "_s + QString::number(count) + u" bài thi chưa có điểm."_s;
}

void DrawSubjectQualityTable(VPDocument& doc, double W, const SubjectQualityTable& table)
{
    const int nb = int(table.bands.size());
    const int nc = int(table.classes.size());
    if (nb == 0 || nc == 0)
        throw StatisticsError(Method, u"No band or no class to draw"_s);
    const std::vector<double> widths = FitColumnsOrRefuse(W, SubjectQualityColumns(nb));
    const int cols = 2 * nb + 4;
    const int rows = nc + 2;
    const int passCol = cols - 1;

    doc.setTableBorder(vp::BorderAll);
    StartReportTable(doc, rows, widths, true);

    // The header, repeated on every page of a long table.
    doc.setTableCell(vp::CellText, 1, 1, QVariant(u"Lớp"_s));
    doc.setTableCell(vp::CellText, 1, 2, QVariant(u"Dự thi"_s));
    for (int k = 0; k < nb; ++k) {
        doc.setTableCell(vp::CellText, 1, 3 + 2 * k, QVariant(table.bands[size_t(k)].label.trimmed()));
        doc.setTableCell(vp::ColSpan, 1, 3 + 2 * k, QVariant(2));
    }
    doc.setTableCell(vp::CellText, 1, passCol, QVariant(u"Trên TBình"_s));
    doc.setTableCell(vp::ColSpan, 1, passCol, QVariant(2));
    doc.setTableCell(vp::CellFontBold, 1, 0, QVariant(true));
    doc.setTableCell(vp::RowHeight, 1, 0, QVariant(400.0));
    doc.setTableCell(vp::RowIsHeader, 1, 0, QVariant(true));

    auto writeRow = [&](int r, const QString& first, const MarkDistribution& d) {
        doc.setTableCell(vp::CellText, r, 1, QVariant(first));
        doc.setTableCell(vp::CellText, r, 2, QVariant(countText(d.marked)));
        for (int k = 0; k < nb; ++k) {
            doc.setTableCell(vp::CellText, r, 3 + 2 * k, QVariant(countText(d.bands[size_t(k)].count)));
            doc.setTableCell(vp::CellText, r, 4 + 2 * k, QVariant(d.bands[size_t(k)].percent));
        }
        doc.setTableCell(vp::CellText, r, passCol, QVariant(countText(d.pass.count)));
        doc.setTableCell(vp::CellText, r, cols, QVariant(d.pass.percent));
    };
    for (int i = 0; i < nc; ++i) {
        const SubjectQualityRow& row = table.classes[size_t(i)];
        doc.setTableCell(vp::RowHeight, i + 2, 0, QVariant(350.0));
        writeRow(i + 2, VietTextHelper::decode(row.className, DataCharset).trimmed(), row.marks);
    }
    doc.setTableCell(vp::RowHeight, rows, 0, QVariant(400.0));
    writeRow(rows, u"Tổng"_s, table.total);
    doc.setTableCell(vp::CellFontBold, rows, 0, QVariant(true));
    doc.setTableCell(vp::CellFontBold, 2, passCol, rows - 1, cols, QVariant(true));
    doc.EndTable();

    if (table.total.withoutMark > 0) {
        doc.setTextAlign(vp::AlignLeftMiddle);
        doc.Text(u"\r\n"_s + MarksWithoutValueNote(table.total.withoutMark));
    }
}

bool PrintBcaoCluongDiemMon(const SubjectGradeChoice& choice)
{
    return PrintStatisticsReport({.method = Method, .failureMessage = {}, .title = SubjectQualityTitle(choice)},
                                 [&](VPDocument& doc, double W) {
                                     if (!choice.isSet())
                                         throw StatisticsError(Method, u"No subject and grade chosen"_s);
                                     const SubjectQualityTable table = ReadSubjectQuality(YearConnection, choice);
                                     DrawSubjectQualityTable(doc, W, table);
                                 });
}

} // namespace statistics
