#include "statistics/GradeClassReports.h"

#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "platform/print/VPDocument.h"
#include "platform/text/VietTextHelper.h"
#include "statistics/ReportFrame.h"
#include "statistics/StatisticsError.h"

#include <unordered_map>

using namespace Qt::StringLiterals;

namespace statistics {

namespace {

QString decoded(const QString& stored)
{
    return VietTextHelper::decode(stored, DataCharset).trimmed();
}

QString countText(qint64 count)
{
    return count > 0 ? QString::number(count) : QString();
}

// A grade total with its share of the grade's candidates; nothing when the
// total is 0.
BandCount gradeShare(qint64 total, qint64 candidates)
{
    if (total <= 0)
        return {};
    return {total, candidates > 0 ? PercentText(total, candidates, 2) : QString()};
}

// What the two tables share: the sizes, widths, alignment and header row,
// the class cells spanning their two rows, the "Toàn khối" rows and the
// emphasis. `headers` are the columns after "Lớp", "Chủ nhiệm", "Tổng số".
struct ClassTable
{
    int rows = 0;
    int cols = 0;
};

ClassTable startClassTable(VPDocument& doc, const std::vector<double>& widths, const QStringList& headers, int classes)
{
    const ClassTable t{2 * classes + 3, int(widths.size())};
    doc.setTableBorder(vp::BorderAll);
    doc.StartTable();
    doc.setTableCell(vp::TableRows, QVariant(t.rows));
    doc.setTableCell(vp::TableCols, QVariant(t.cols));
    for (int c = 1; c <= t.cols; ++c)
        doc.setTableCell(vp::ColWidth, 0, c, QVariant(widths[size_t(c - 1)]));
    doc.setTableCell(vp::CellAlign, 1, 1, t.rows, t.cols, QVariant(int(vp::AlignCenterMiddle)));
    // The header row repeats on every page the table runs over.
    doc.setTableCell(vp::RowIsHeader, 1, 0, QVariant(true));
    doc.setTableCell(vp::RowHeight, 1, 0, QVariant(400.0));
    doc.setTableCell(vp::CellFontBold, 1, 1, 1, t.cols, QVariant(true));
    doc.setTableCell(vp::RowHeight, 2, 0, t.rows, 0, QVariant(350.0));
    const QStringList texts = QStringList{u"Lớp"_s, u"Chủ nhiệm"_s, u"Tổng số"_s} + headers;
    for (int c = 1; c <= t.cols && c <= int(texts.size()); ++c)
        doc.setTableCell(vp::CellText, 1, c, QVariant(texts[c - 1].trimmed()));
    return t;
}

void classCells(VPDocument& doc, int row, const GradeClassRow& cls)
{
    doc.setTableCell(vp::CellText, row, 1, QVariant(decoded(cls.className)));
    doc.setTableCell(vp::CellText, row, 2, QVariant(decoded(cls.teacher)));
    doc.setTableCell(vp::CellText, row, 3, QVariant(QString::number(std::max<qint64>(cls.tally.candidates, 0))));
    for (int c = 1; c <= 3; ++c)
        doc.setTableCell(vp::RowSpan, row, c, QVariant(2));
}

void figureCells(VPDocument& doc, int row, int col, const BandCount& figure)
{
    doc.setTableCell(vp::CellText, row, col, QVariant(countText(figure.count)));
    doc.setTableCell(vp::CellText, row + 1, col, QVariant(figure.percent));
}

void gradeCells(VPDocument& doc, const ClassTable& t, qint64 candidates)
{
    const int R = t.rows - 1;
    doc.setTableCell(vp::CellText, R, 1, QVariant(u"Toàn khối"_s));
    doc.setTableCell(vp::ColSpan, R, 1, QVariant(2));
    doc.setTableCell(vp::RowSpan, R, 1, QVariant(2));
    doc.setTableCell(vp::CellText, R, 3, QVariant(QString::number(candidates)));
    doc.setTableCell(vp::RowSpan, R, 3, QVariant(2));
}

// Column 1, the bold columns and the grade rows in bold; the teachers of the
// class rows left-aligned.
void emphasis(VPDocument& doc, const ClassTable& t, int firstBoldColumn)
{
    doc.setTableCell(vp::CellFontBold, 1, 1, t.rows, 1, QVariant(true));
    doc.setTableCell(vp::CellFontBold, 1, firstBoldColumn, t.rows, t.cols, QVariant(true));
    doc.setTableCell(vp::CellFontBold, t.rows - 1, 1, t.rows, t.cols, QVariant(true));
    if (t.rows > 3)
        doc.setTableCell(vp::CellAlign, 2, 2, t.rows - 2, 2, QVariant(int(vp::AlignLeftMiddle)));
}

// The stored marks of a class in one subject column (a row without a value
// is kept, as no mark).
using MarksByClass = std::unordered_map<QString, std::vector<std::optional<double>>>;

// Every stored mark of the grade's pupils in one query, sorted by subject
// column and class. A mark counts only where the candidate's own exam group
// marks the subject with numbers: a letter mark of another group stands in
// no pass count.
std::vector<MarksByClass> readNumericMarks(const db::Connection& year, const QString& gradeCode,
                                           const std::vector<ExamSubject>& subjects,
                                           const std::vector<ExamCandidate>& all, const GroupSubjects& groups)
{
    std::unordered_map<QString, size_t> column;
    for (size_t i = 0; i < subjects.size(); ++i)
        column.emplace(CodeKey(subjects[i].code), i);
    std::unordered_map<QString, const ExamCandidate*> candidates;
    for (const ExamCandidate& c : all)
        candidates.emplace(CodeKey(c.pupilCode), &c);

    std::vector<MarksByClass> marks(subjects.size());
    WithOperation(u"GetQualityMarkExam"_s, [&] {
        db::Statement rows(year,
                           u"SELECT D.MaHocSinh, D.MaMon, D.MarkValue FROM exmDiem AS D "
                           u"WHERE D.MaHocSinh IN (SELECT H.Mahocsinh FROM mDSHocsinh AS H "
                           u"INNER JOIN mPhanKhoiLop AS P ON P.TenLop = H.Tenlop WHERE P.MakhoiLop = ?)"_s);
        rows.bind(1, gradeCode.trimmed());
        while (rows.step()) {
            const auto candidate = candidates.find(CodeKey(rows.value(0).toString()));
            const QString subject = CodeKey(rows.value(1).toString());
            const auto col = column.find(subject);
            if (candidate == candidates.end() || col == column.end())
                continue;
            const auto group = groups.find(CodeKey(candidate->second->groupCode));
            if (group == groups.end())
                continue;
            const auto setting = group->second.find(subject);
            if (setting == group->second.end() || setting->second.regulationType != 1)
                continue;
            std::optional<double> mark;
            if (const QVariant v = rows.value(2); !v.isNull()) {
                bool ok = false;
                mark = v.toDouble(&ok);
                if (!ok)
                    throw StatisticsError(QString(), u"A stored mark is not a number: "_s + v.toString());
            }
            marks[col->second][candidate->second->className.trimmed().toCaseFolded()].push_back(mark);
        }
    });
    return marks;
}

} // namespace

GradeClassFigures ReadGradeClassFigures(const db::Connection& year, const QString& gradeCode, bool withPasses)
{
    GradeClassFigures f;
    f.subjects = ReadSubjectsOfGrade(year, gradeCode, 1);
    if (f.subjects.empty())
        throw StatisticsError(u"GetDSMonOfKhoiExam"_s, u"no subject marked with numbers was sat in the grade"_s);
    const QStringList classes = ReadClassesOfGrade(year, gradeCode);
    if (classes.isEmpty())
        throw StatisticsError(u"GetDSLopExam"_s, u"no class of the grade has a candidate who sat"_s);

    const std::vector<ExamCandidate> all = ReadExamCandidates(year);
    const GroupSubjects groups = ReadGroupSubjects(year);
    const ExamRecords records = ReadExamRecordsOfGrade(year, gradeCode);

    const std::vector<MarksByClass> marks
        = withPasses ? readNumericMarks(year, gradeCode, f.subjects, all, groups) : std::vector<MarksByClass>{};

    f.classes.reserve(size_t(classes.size()));
    for (const QString& name : classes) {
        GradeClassRow& row = f.classes.emplace_back();
        row.className = name.trimmed();
        ClassTally tally = TallyClass(year, row.className, all, f.subjects, groups, records);
        row.teacher = tally.teacher.trimmed();
        row.tally = std::move(tally.counts);
        const QString key = row.className.toCaseFolded();
        for (const MarksByClass& byClass : marks) {
            const auto it = byClass.find(key);
            row.passes.push_back(
                CountMarks({}, it == byClass.end() ? std::vector<std::optional<double>>{} : it->second).pass);
        }
    }
    return f;
}

GradeTotals SumGradeClasses(const GradeClassFigures& figures)
{
    std::vector<qint64> passes(figures.subjects.size(), 0);
    std::array<qint64, 5> categories{};
    GradeTotals t;
    for (const GradeClassRow& cls : figures.classes) {
        t.candidates += std::max<qint64>(cls.tally.candidates, 0);
        for (size_t i = 0; i < passes.size() && i < cls.passes.size(); ++i)
            passes[i] += std::max<qint64>(cls.passes[i].count, 0);
        for (size_t k = 0; k < categories.size(); ++k)
            categories[k] += std::max<qint64>(cls.tally.counts[k].count, 0);
    }
    for (const qint64 p : passes)
        t.passes.push_back(gradeShare(p, t.candidates));
    for (size_t k = 0; k < categories.size(); ++k)
        t.categories[k] = gradeShare(categories[k], t.candidates);
    return t;
}

void DrawPassRateTable(VPDocument& doc, double W, const GradeClassFigures& figures)
{
    const int n = int(figures.subjects.size());
    const std::vector<double> widths = FitColumnsOrRefuse(W, PassRateColumns(n));
    QStringList headers;
    for (const ExamSubject& s : figures.subjects)
        headers << decoded(s.name);
    headers << u"Đỗ"_s;
    const ClassTable t = startClassTable(doc, widths, headers, int(figures.classes.size()));

    int row = 2;
    for (const GradeClassRow& cls : figures.classes) {
        classCells(doc, row, cls);
        for (int i = 0; i < n && i < int(cls.passes.size()); ++i)
            figureCells(doc, row, i + 4, cls.passes[size_t(i)]);
        figureCells(doc, row, n + 4, cls.tally.counts[TallyDo]);
        row += 2;
    }
    const GradeTotals totals = SumGradeClasses(figures);
    gradeCells(doc, t, totals.candidates);
    for (int i = 0; i < n; ++i)
        figureCells(doc, t.rows - 1, i + 4, totals.passes[size_t(i)]);
    figureCells(doc, t.rows - 1, n + 4, totals.categories[TallyDo]);
    emphasis(doc, t, n + 4);
    doc.EndTable();
}

void DrawCategoryTable(VPDocument& doc, double W, const GradeClassFigures& figures)
{
    const std::vector<double> widths = FitColumnsOrRefuse(W, CategoryColumns());
    // Columns 4 to 8 and the tally each shows.
    static constexpr TallyIndex order[] = {TallyGioi, TallyKha, TallyTrungBinh, TallyDo, TallyKhongDat};
    const ClassTable t = startClassTable(doc, widths, {u"Giỏi"_s, u"Khá"_s, u"Trung bình"_s, u"Đỗ"_s, u"Không đạt"_s},
                                         int(figures.classes.size()));
    int row = 2;
    for (const GradeClassRow& cls : figures.classes) {
        classCells(doc, row, cls);
        for (int c = 0; c < 5; ++c)
            figureCells(doc, row, c + 4, cls.tally.counts[order[c]]);
        row += 2;
    }
    const GradeTotals totals = SumGradeClasses(figures);
    gradeCells(doc, t, totals.candidates);
    for (int c = 0; c < 5; ++c)
        figureCells(doc, t.rows - 1, c + 4, totals.categories[order[c]]);
    emphasis(doc, t, 7);
    doc.EndTable();
}

bool PrintClassPassRates(const GradeChoice& choice)
{
    if (!choice.isSet())
        return false;
    const QString grade = choice.grade.code;
    return PrintStatisticsReport({.method = u"PrintChatluongThiOfKhoi"_s,
                                  .failureMessage = QString(),
                                  .layout = ReportPageLayout{0, 3, 1.5f, 2, 2, 1.5f, 1.5f},
                                  .title = u"Chất lượng thi của "_s + decoded(choice.grade.name) + u"\r\n\r\n"_s},
                                 [grade](VPDocument& doc, double W) {
                                     DrawPassRateTable(doc, W, ReadGradeClassFigures(YearConnection, grade, true));
                                 });
}

bool PrintClassCategories(const GradeChoice& choice)
{
    if (!choice.isSet())
        return false;
    const QString grade = choice.grade.code;
    return PrintStatisticsReport(
        {.method = u"PrintChatluongKqDoKhoi"_s,
         .failureMessage = QString(),
         .layout = ReportPageLayout{0, 3.5f, 2, 2, 2, 1.5f, 1.5f},
         .title = u"Xếp loại chất lượng đỗ của "_s + decoded(choice.grade.name) + u"\r\n\r\n"_s},
        [grade](VPDocument& doc, double W) {
            DrawCategoryTable(doc, W, ReadGradeClassFigures(YearConnection, grade, false));
        });
}

} // namespace statistics
