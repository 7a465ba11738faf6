#include "statistics/GradeClassReports.h"

#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "platform/print/VPDocument.h"
#include "platform/text/VietTextHelper.h"
#include "statistics/ReportFrame.h"
#include "statistics/StatisticsError.h"

#include <map>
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
    StartReportTable(doc, t.rows, widths, true);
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

// The grade's figures in one query, from the grade's classes to their pupils
// and registrations and from each candidate to his own group's numeric
// subjects, records and marks by their keys (R, computed once):
// - kind 0, the subjects of the list (S): numeric subjects that a candidate
//   of the grade sat, with their place by STTMon and code;
// - kind 1, each candidate: his class, whether he sat anything, the sums of
//   his judgement over the subjects of the list that his group weighs
//   (coefficients, weighted marks above 0), whether one of those marks is 0
//   or an absence, the lowest that is no absence, and a stored mark that is
//   no number;
// - kind 2 (with the passes), each class and subject of the list: the marks
//   with a value and those at the pass mark or above.
// A mark counts as JudgeCandidate takes it (RecordedMarkSql).
QString gradeFiguresSql(bool withPasses)
{
    QString sql = u"WITH R AS MATERIALIZED (SELECT TRIM(H.Tenlop) AS cls, K.MaHocSinh AS pupil, PN.MaMon AS subj, "
                  u"PN.Coefficient AS coef, D.MarkValue AS mv, "_s
        + RecordedMarkSql() + u" AS v FROM "_s + CandidateSubjectsSql(ReadScope::Grade, true)
        + u"), S AS MATERIALIZED (SELECT M.Mamon AS subj, M.Tenmon AS name, M.STTMon AS ord FROM mDSMonhoc AS M "
          u"WHERE "_s
        + SubjectSatSql(ReadScope::Grade, u"1"_s)
        + u") SELECT 0, subj, name, ord, DENSE_RANK() OVER (ORDER BY ord, subj), NULL, NULL, NULL FROM S "
          u"UNION ALL SELECT 1, cls, "_s
        + SatAnySql(u"pupil"_s)
        + u", SUM(CASE WHEN w THEN coef ELSE 0 END), "
          u"SUM(CASE WHEN w AND v > 0 THEN coef * v ELSE 0 END), MAX(CASE WHEN w AND (v = -2 OR v = 0) THEN 1 "
          u"ELSE 0 END), MIN(CASE WHEN w AND v <> -2 THEN v END), "
          u"MAX(CASE WHEN typeof(mv) IN ('text', 'blob') THEN mv END) "
          u"FROM (SELECT *, coef > 0 AND subj IN (SELECT subj FROM S) AS w FROM R) GROUP BY pupil"_s;
    if (withPasses)
        sql += u" UNION ALL SELECT 2, cls, subj, COUNT(mv), SUM(mv >= ?2), NULL, NULL, NULL FROM R "
               u"WHERE subj IN (SELECT subj FROM S) GROUP BY cls, subj"_s;
    return sql;
}

} // namespace

GradeClassFigures ReadGradeClassFigures(const db::Connection& year, const QString& gradeCode, bool withPasses)
{
    struct Judged
    {
        QString className;
        ExamResult result;
    };
    struct Passes
    {
        QString className, subject;
        qint64 marked = 0, passes = 0;
    };
    std::map<int, ExamSubject> subjects; // by place
    std::vector<Judged> judged;
    std::vector<Passes> passes;
    QStringList classes;
    QString badMark;
    WithOperation(u"GetResultMarkExam"_s, [&] {
        db::Statement rows(year, gradeFiguresSql(withPasses));
        rows.bind(1, gradeCode.trimmed());
        if (withPasses)
            rows.bind(2, PassMark);
        while (rows.step()) {
            switch (rows.value(0).toInt()) {
            case 0:
                subjects.emplace(rows.value(4).toInt(),
                                 ExamSubject{rows.value(1).toString().trimmed(), rows.value(2).toString().trimmed(),
                                             rows.value(3).toInt()});
                break;
            case 1: {
                const QString name = rows.value(1).toString().trimmed();
                if (rows.value(2).toInt() != 0)
                    classes.append(name);
                ExamResult r;
                r.total = rows.value(4).toDouble();
                r.average = JudgedAverage(r.total, rows.value(3).toLongLong());
                const QVariant lowest = rows.value(6);
                r.category
                    = ClassifyFigures(r.average, lowest.isNull() ? std::nullopt : std::optional(lowest.toDouble()),
                                      rows.value(5).toInt() != 0);
                judged.push_back({name, r});
                if (const QVariant bad = rows.value(7); !bad.isNull() && badMark.isNull())
                    badMark = bad.toString();
                break;
            }
            default:
                passes.push_back({rows.value(1).toString().trimmed(), CodeKey(rows.value(2).toString()),
                                  rows.value(3).toLongLong(), rows.value(4).toLongLong()});
            }
        }
    });

    GradeClassFigures f;
    for (auto& [place, subject] : subjects)
        f.subjects.push_back(std::move(subject));
    if (f.subjects.empty())
        throw StatisticsError(u"GetDSMonOfKhoiExam"_s, u"no subject marked with numbers was sat in the grade"_s);
    classes.sort();
    classes.removeDuplicates();
    if (classes.isEmpty())
        throw StatisticsError(u"GetDSLopExam"_s, u"no class of the grade has a candidate who sat"_s);
    if (!badMark.isNull())
        throw StatisticsError(u"GetResultMarkExam"_s, u"A stored mark is not a number: "_s + badMark);

    // A class row takes every candidate whose class name is its own, trimmed
    // and without case, and the passes of those candidates.
    const auto key = [](const QString& name) { return name.trimmed().toCaseFolded(); };
    std::unordered_map<QString, std::vector<ExamResult>> results;
    for (const Judged& j : judged)
        results[key(j.className)].push_back(j.result);
    std::unordered_map<QString, size_t> column;
    for (size_t i = 0; i < f.subjects.size(); ++i)
        column.emplace(CodeKey(f.subjects[i].code), i);
    std::unordered_map<QString, std::vector<std::pair<qint64, qint64>>> passCounts;
    for (const Passes& p : passes) {
        const auto col = column.find(p.subject);
        if (col == column.end())
            continue;
        auto& counts = passCounts[key(p.className)];
        counts.resize(f.subjects.size());
        counts[col->second].first += p.marked;
        counts[col->second].second += p.passes;
    }

    HomeroomTeachers teachers(year);
    f.classes.reserve(size_t(classes.size()));
    for (const QString& name : classes) {
        GradeClassRow& row = f.classes.emplace_back();
        row.className = name;
        row.teacher = teachers.of(name).trimmed();
        const auto it = results.find(key(name));
        row.tally = TallyCategories(it == results.end() ? std::vector<ExamResult>{} : it->second);
        if (!withPasses)
            continue;
        const auto counts = passCounts.find(key(name));
        for (size_t i = 0; i < f.subjects.size(); ++i) {
            const std::pair<qint64, qint64> c
                = counts == passCounts.end() ? std::pair<qint64, qint64>{} : counts->second[i];
            row.passes.push_back(PassShare(c.second, c.first));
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
