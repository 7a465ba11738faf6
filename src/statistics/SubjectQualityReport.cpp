/*
 * Builds and draws the mark-quality table of one subject in one grade. ReadGradeSubjectMarks makes
 * one pass over the grade's candidates and tallies each class's marks by value.
 * CountSubjectQuality matches those tallies to the listed classes and turns them into band counts
 * plus a grade total. DrawSubjectQualityTable lays the table out in the print document.
 * PrintBcaoCluongDiemMon runs the reads and the drawing inside the report frame.
 */
#include "statistics/SubjectQualityReport.h"

#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "platform/print/VPDocument.h"
#include "platform/text/VietTextHelper.h"
#include "statistics/GradePass.h"
#include "statistics/ReportFrame.h"
#include "statistics/StatisticsError.h"
#include "statistics/StatisticsQueries.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace statistics {

namespace {

// The operation named by this report's own errors, such as the draw of an empty table or an unset
// choice; the reads carry their own operation names.
const QString Method = u"PrintBcaoCluongDiemMon"_s;

// Marks reach their listed class by this key, so class names that differ only in surrounding
// spaces or case share a row.
QString classKey(const QString& name)
{
    return name.trimmed().toCaseFolded();
}

// A count of zero prints as an empty cell rather than "0".
QString countText(qint64 count)
{
    return count > 0 ? QString::number(count) : QString();
}

} // namespace

GradeSubjectMarks ReadGradeSubjectMarks(const db::Connection& year, const QString& subjectCode,
                                        const QString& gradeCode)
{
    using Kind = db::Statement::Storage;
    // Of each class of the pass (PassClasses): its mark rows without a value,
    // its marks, and any stored mark that is not a number (as read).
    struct ClassMarks
    {
        qint64 withoutMark = 0;
        std::vector<double> marks;
        // Stored marks of other storage (text or blob), kept as read until they are ordered and
        // passed through StoredMark below.
        std::vector<QVariant> others;
    };
    PassClasses classes(year);
    std::vector<ClassMarks> byClass;
    WithOperation(u"GetQualityMarkExam"_s, [&] {
        // One pass over the grade's candidates in pupil-code order, each with
        // his mark of the subject where his own group marks it with numbers
        // (a mark row, Null or not, or none).
        db::Statement pass(year,
                           u"SELECT TRIM(H.Tenlop), K.MaHocSinh, D.MaHocSinh IS NOT NULL, D.MarkValue FROM "_s
                               + ScopePupilsSql(ReadScope::Grade, true)
                               + u" CROSS JOIN exmDangKyThi AS K ON K.MaHocSinh = H.Mahocsinh "
                                 u"LEFT JOIN exmPhanNhomMon AS N ON N.MaNhom = K.MaNhom AND N.MaMon = ?2 "
                                 u"AND N.RegulationType = 1 "
                                 u"LEFT JOIN exmDiem AS D ON N.MaMon IS NOT NULL AND D.MaHocSinh = K.MaHocSinh "
                                 u"AND D.MaMon = ?2 "
                                 u"WHERE EXISTS (SELECT 1 FROM mDSKhoilop WHERE Makhoilop = ?1)"_s);
        // The EXISTS makes an unknown grade code return no rows at all, so that case ends in the
        // no-class failure below.
        pass.bind(1, gradeCode.trimmed());
        pass.bind(2, subjectCode.trimmed());
        StoredCode pupil;
        while (pass.step()) {
            // A class met for the first time takes the next index, so byClass grows by one in step
            // with it and stays indexed by class.
            const int cls = classes.meet(pass.bytes(0));
            if (size_t(cls) == byClass.size())
                byClass.emplace_back();
            // The pupil code is read and handed to PassClasses only while the class is not yet
            // counted as sat; later candidates of that class skip the read.
            if (!classes.sat(cls)) {
                pupil.read(pass, 1);
                classes.candidate(cls, pupil, false);
            }
            // Column 2 is 0 when no mark row joined, either because the candidate's group does not
            // mark the subject with numbers (D joins only when N matched) or because he has no
            // mark row; such a candidate adds no mark.
            if (pass.integer(2) == 0)
                continue;
            ClassMarks& c = byClass[size_t(cls)];
            // A Null value counts as a mark row without a value; integers and reals become
            // numbers; text and blobs are kept for the ordering below.
            switch (pass.storage(3)) {
            case Kind::Null: ++c.withoutMark; break;
            case Kind::Integer:
            case Kind::Float: c.marks.push_back(pass.real(3)); break;
            default: c.others.push_back(pass.value(3));
            }
        }
    });

    // By name (byte by byte), each class's marks by value: the rows without
    // a value first, then the numbers, the texts (as the store orders them)
    // and the blobs.
    GradeSubjectMarks marks;
    marks.classes = classes.satNames();
    // Only classes that PassClasses counts as sat are listed; tallies of other classes met in the
    // pass are still built below and later dropped by CountSubjectQuality, which keeps only listed
    // classes.
    if (marks.classes.isEmpty())
        throw StatisticsError(u"GetDSLopExam"_s, u"No class of the grade has a candidate who sat"_s);
    std::vector<int> order(classes.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // Class names compare as stored bytes, so this is byte order, not the case-blind order of the
    // store.
    std::sort(order.begin(), order.end(), [&](int a, int b) { return classes.name(a) < classes.name(b); });
    WithOperation(u"GetQualityMarkExam"_s, [&] {
        for (const int cls : order) {
            ClassMarks& c = byClass[size_t(cls)];
            const QString name = QString::fromUtf8(classes.name(cls)).trimmed();
            // All Null rows of the class become one tally with no mark, placed ahead of the
            // numbers.
            if (c.withoutMark > 0)
                marks.marks.push_back({name, {std::nullopt, c.withoutMark}});
            std::sort(c.marks.begin(), c.marks.end());
            // Equal values after the sort form one tally: marks 7, 5, 7 sort to 5, 7, 7 and become
            // (5, 1) then (7, 2).
            for (size_t i = 0; i < c.marks.size();) {
                size_t n = i + 1;
                while (n < c.marks.size() && c.marks[n] == c.marks[i])
                    ++n;
                marks.marks.push_back({name, {c.marks[i], qint64(n - i)}});
                i = n;
            }
            // Non-blobs sort before blobs; texts compare as the store's NOCASE columns do, blobs
            // bytewise, and stable_sort keeps the read order of equal values.
            std::stable_sort(c.others.begin(), c.others.end(), [](const QVariant& a, const QVariant& b) {
                const bool aBlob = a.typeId() == QMetaType::QByteArray, bBlob = b.typeId() == QMetaType::QByteArray;
                if (aBlob != bBlob)
                    return bBlob;
                return aBlob ? a.toByteArray() < b.toByteArray()
                             : CompareNoCase(a.toString().toUtf8(), b.toString().toUtf8()) < 0;
            });
            // Each such value goes through StoredMark, which throws for a value that is no number;
            // the throw takes GetQualityMarkExam from the surrounding WithOperation.
            for (const QVariant& other : c.others)
                marks.marks.push_back({name, {StoredMark(other), 1}});
        }
    });
    return marks;
}

namespace {

// These overloads let countByClass take either single marks or value tallies: each kind yields its
// class name and is gathered into the list that CountMarks counts.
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
    // Each listed class's key points at its row; when two names share a key, insert keeps the
    // later row, so the earlier one gets no marks.
    QHash<QString, qsizetype> rowOf;
    for (qsizetype i = 0; i < classes.size(); ++i)
        rowOf.insert(classKey(classes[i]), i);
    std::vector<Gathered> byClass(size_t(classes.size()));
    // A mark whose class is not in the list is dropped.
    for (const Mark& m : marks)
        if (const auto it = rowOf.constFind(classKey(classOf(m))); it != rowOf.cend())
            gather(byClass[size_t(*it)], m);

    SubjectQualityTable table;
    table.bands = bands;
    // The total's bands are sized first so that the loop can add each class's band counts by
    // index.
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
    // The total's shares come from the summed counts, not from the class shares: one decimal for
    // the bands, two for the pass share.
    for (BandCount& b : table.total.bands)
        b.percent = PercentText(b.count, table.total.marked, 1);
    table.total.pass.percent = PercentText(table.total.pass.count, table.total.marked, 2);
    return table;
}

} // namespace

// Each single mark counts once; the tally overload below does the same count from marks already
// grouped by value.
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
    // The bands are read first; ReadGradeSubjectMarks then throws when no class of the grade has a
    // candidate who sat.
    const std::vector<MarkRange> bands = ReadMarkBands(year);
    const GradeSubjectMarks marks = ReadGradeSubjectMarks(year, choice.subject.code, choice.grade.code);
    return CountSubjectQuality(bands, marks.classes, marks.marks);
}

QString SubjectQualityTitle(const SubjectGradeChoice& choice)
{
    // The names are stored in the data character set and are decoded before they join the title.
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
    // An empty table throws before any table is started in the document.
    if (nb == 0 || nc == 0)
        throw StatisticsError(Method, u"No band or no class to draw"_s);
    const std::vector<double> widths = FitColumnsOrRefuse(W, SubjectQualityColumns(nb));
    // The columns are class, candidates, a count and a share per band, then the pass count and
    // share; with 3 bands that makes 10 columns: bands in 3 to 8, pass in 9 and 10.
    const int cols = 2 * nb + 4;
    // One header row, one row per class, then the total row.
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

    // Writes one row in the header's column layout: band k's count goes in column 3 + 2k and its
    // share beside it.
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
    // The pass count and share of the class rows are bold; the total row was made bold just above.
    doc.setTableCell(vp::CellFontBold, 2, passCol, rows - 1, cols, QVariant(true));
    doc.EndTable();

    // The note appears only when some mark rows had no value; those rows are in no band and no
    // share.
    if (table.total.withoutMark > 0) {
        doc.setTextAlign(vp::AlignLeftMiddle);
        doc.Text(u"\r\n"_s + MarksWithoutValueNote(table.total.withoutMark));
    }
}

bool PrintBcaoCluongDiemMon(const SubjectGradeChoice& choice)
{
    // The title is built from the choice before the draw runs.
    return PrintStatisticsReport({.method = Method, .failureMessage = {}, .title = SubjectQualityTitle(choice)},
                                 [&](VPDocument& doc, double W) {
                                     // An unset choice is refused inside the draw, so it fails as
                                     // a StatisticsError under Method by the same path as a failed
                                     // read.
                                     if (!choice.isSet())
                                         throw StatisticsError(Method, u"No subject and grade chosen"_s);
                                     const SubjectQualityTable table = ReadSubjectQuality(YearConnection, choice);
                                     DrawSubjectQualityTable(doc, W, table);
                                 });
}

} // namespace statistics
