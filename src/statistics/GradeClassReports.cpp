#include "statistics/GradeClassReports.h"

#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "platform/print/VPDocument.h"
#include "platform/text/VietTextHelper.h"
#include "statistics/ReportFrame.h"
#include "statistics/StatisticsError.h"

#include <optional>
#include <string>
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

// A class of the grade's pass, by its name as stored and trimmed in SQL:
// the name, whether one of its candidates sat anything, and with the passes
// its marks and passes by subject of the list.
struct PassClass
{
    QString name; // trimmed
    bool sat = false;
    std::vector<std::pair<qint64, qint64>> passes;
};

// A numeric subject of a candidate's own group as the pass meets it.
struct PassRow
{
    int candidate = 0;
    int code = 0;           // among the codes met
    double coefficient = 0; // as a number
    double judged = Absent; // RecordedMark's value: the stored mark, SatWithoutMark or Absent
    double stored = 0;      // the stored mark, when `marked`
    bool weighed = false;   // the coefficient above 0
    bool realSum = false;   // a coefficient that is no integer: the divisor is summed as a decimal
    bool marked = false;    // a stored mark with a value
};

// A candidate's sums over the subjects of the list that his group weighs.
struct CandidateSums
{
    qint64 divisor = 0;
    double realDivisor = 0;
    bool realSum = false;
    double total = 0; // weighted marks above 0
    bool zeroOrAbsence = false;
    std::optional<double> lowest; // that is no absence
};

} // namespace

GradeClassFigures ReadGradeClassFigures(const db::Connection& year, const QString& gradeCode, bool withPasses)
{
    using Kind = db::Statement::Storage;
    std::vector<PassClass> classesMet;
    std::unordered_map<std::string, int> classIndex; // by the name's bytes
    std::vector<int> classOf;                        // by candidate
    std::vector<QByteArray> codes;                   // the numeric subjects met, as stored
    std::vector<char> satBy;                         // by code: a candidate of the grade sat it
    std::vector<PassRow> rows;
    std::vector<int> column; // by code: its subject of the list, -1 for none
    GradeClassFigures f;
    QString badMark;
    WithOperation(u"GetResultMarkExam"_s, [&] {
        // One pass over the grade's candidates in pupil-code order, each with
        // his own group's numeric subjects, records and marks reached by key
        // (one row without a subject for a group that has none); a
        // candidate's rows follow each other.
        db::Statement pass(year,
                           u"SELECT TRIM(H.Tenlop), K.MaHocSinh, PN.MaMon, PN.Coefficient, C.MaHocSinh IS NOT NULL, "
                           u"C.DaThi <> 0, D.MarkValue FROM "_s
                               + CandidateSubjectsSql(ReadScope::Grade, true));
        // Whether a candidate sat a subject that his group does not mark
        // with numbers: asked only while his class has no candidate known to
        // have sat.
        db::Statement satAny(year, u"SELECT "_s + SatAnySql(u"?1"_s));
        pass.bind(1, gradeCode.trimmed());
        std::string pupil, className; // the candidate's code and class as stored
        int cls = -1;
        bool pupilSat = false;
        int badCandidate = -1; // the first with a stored mark that is no number
        bool badIsBlob = false;
        QByteArray badBytes;
        const auto endCandidate = [&] {
            if (cls < 0 || pupilSat || classesMet[size_t(cls)].sat)
                return;
            satAny.reset();
            satAny.bind(1, QString::fromUtf8(pupil));
            classesMet[size_t(cls)].sat = satAny.step() && satAny.integer(0) != 0;
        };
        while (pass.step()) {
            if (const QByteArrayView code = pass.bytes(1); classOf.empty() || code != QByteArrayView(pupil)) {
                endCandidate();
                pupil.assign(code.data(), size_t(code.size()));
                pupilSat = false;
                const QByteArrayView name = pass.bytes(0);
                if (cls < 0 || name != QByteArrayView(className)) {
                    className.assign(name.data(), size_t(name.size()));
                    const auto [it, added] = classIndex.try_emplace(className, int(classesMet.size()));
                    if (added)
                        classesMet.push_back({QString::fromUtf8(name).trimmed(), false, {}});
                    cls = it->second;
                }
                classOf.push_back(cls);
            }
            if (pass.storage(2) == Kind::Null)
                continue;
            const QByteArrayView subject = pass.bytes(2);
            size_t j = 0;
            while (j < codes.size() && QByteArrayView(codes[j]) != subject)
                ++j;
            if (j == codes.size()) {
                codes.emplace_back(subject.toByteArray());
                satBy.push_back(0);
            }
            PassRow row;
            row.candidate = int(classOf.size()) - 1;
            row.code = int(j);
            // As SQL weighs it: Null weighs nothing, a text more than any
            // number (its value a number's prefix, summed as a decimal).
            const Kind coefficient = pass.storage(3);
            row.coefficient = pass.real(3);
            row.weighed = coefficient == Kind::Text || coefficient == Kind::Blob
                || (coefficient != Kind::Null && row.coefficient > 0);
            row.realSum = coefficient != Kind::Integer;
            const bool recorded = pass.integer(4) != 0;
            const bool sat = recorded && pass.integer(5) != 0;
            const Kind mark = pass.storage(6);
            row.marked = mark != Kind::Null;
            row.stored = pass.real(6);
            row.judged = !recorded ? Absent : row.marked ? row.stored : sat ? SatWithoutMark : Absent;
            if (mark == Kind::Text || mark == Kind::Blob) {
                // The greatest of the first such candidate's, texts before
                // blobs, each byte by byte.
                const bool blob = mark == Kind::Blob;
                const QByteArrayView bytes = pass.bytes(6);
                if (badCandidate < 0
                    || (badCandidate == row.candidate
                        && (blob != badIsBlob ? blob : QByteArrayView(badBytes) < bytes))) {
                    badCandidate = row.candidate;
                    badIsBlob = blob;
                    badBytes = bytes.toByteArray();
                }
            }
            if (sat) {
                satBy[j] = 1;
                pupilSat = true;
                classesMet[size_t(cls)].sat = true;
            }
            rows.push_back(row);
        }
        endCandidate();
        if (badCandidate >= 0)
            badMark = QString::fromUtf8(badBytes);

        // The subjects of the list: those sat that the school's list names,
        // by place and code; each code met takes the column of the subject
        // it names (codes compare as the store compares them).
        column.assign(codes.size(), -1);
        QStringList sat;
        for (size_t j = 0; j < codes.size(); ++j)
            if (satBy[j])
                sat.append(QString::fromUtf8(codes[j]));
        if (sat.isEmpty())
            return;
        QString places = u"?"_s;
        for (qsizetype i = 1; i < sat.size(); ++i)
            places += u", ?"_s;
        db::Statement listed(year,
                             u"SELECT Mamon, Tenmon, STTMon FROM mDSMonhoc WHERE Mamon IN ("_s + places
                                 + u") ORDER BY STTMon, Mamon"_s);
        for (qsizetype i = 0; i < sat.size(); ++i)
            listed.bind(int(i) + 1, sat[i]);
        while (listed.step()) {
            const QByteArrayView code = listed.bytes(0);
            for (size_t j = 0; j < codes.size(); ++j)
                if (CompareNoCase(codes[j], code) == 0)
                    column[j] = int(f.subjects.size());
            f.subjects.push_back(
                {QString::fromUtf8(code).trimmed(), listed.value(1).toString().trimmed(), listed.value(2).toInt()});
        }
    });

    if (f.subjects.empty())
        throw StatisticsError(u"GetDSMonOfKhoiExam"_s, u"no subject marked with numbers was sat in the grade"_s);
    QStringList classes;
    for (const PassClass& c : classesMet)
        if (c.sat)
            classes.append(c.name);
    classes.sort();
    classes.removeDuplicates();
    if (classes.isEmpty())
        throw StatisticsError(u"GetDSLopExam"_s, u"no class of the grade has a candidate who sat"_s);
    if (!badMark.isNull())
        throw StatisticsError(u"GetResultMarkExam"_s, u"A stored mark is not a number: "_s + badMark);

    // Each candidate judged over the subjects of the list that his group
    // weighs (as JudgeMarks: the coefficients summed, the weighted marks
    // above 0, the lowest mark that is no absence); the passes counted by
    // class and subject of the list, whatever the coefficient.
    std::vector<CandidateSums> sums(classOf.size());
    if (withPasses)
        for (PassClass& c : classesMet)
            c.passes.assign(f.subjects.size(), {0, 0});
    for (const PassRow& row : rows) {
        const int col = column[size_t(row.code)];
        if (col < 0)
            continue;
        if (withPasses && row.marked) {
            auto& p = classesMet[size_t(classOf[size_t(row.candidate)])].passes[size_t(col)];
            ++p.first;
            p.second += row.stored >= PassMark;
        }
        if (!row.weighed)
            continue;
        CandidateSums& s = sums[size_t(row.candidate)];
        s.realSum = s.realSum || row.realSum;
        s.realDivisor += row.coefficient;
        if (!row.realSum)
            s.divisor += qint64(row.coefficient);
        if (row.judged > 0)
            s.total += row.coefficient * row.judged;
        if (row.judged == Absent || row.judged == 0)
            s.zeroOrAbsence = true;
        if (row.judged != Absent && (!s.lowest || row.judged < *s.lowest))
            s.lowest = row.judged;
    }

    // A class row takes every candidate whose class name is its own, trimmed
    // and without case, and the passes of those candidates.
    const auto key = [](const QString& name) { return name.trimmed().toCaseFolded(); };
    std::unordered_map<QString, std::vector<ExamResult>> results;
    for (size_t i = 0; i < sums.size(); ++i) {
        const CandidateSums& s = sums[i];
        ExamResult r;
        r.total = s.total;
        r.average = JudgedAverage(r.total, s.realSum ? QVariant(s.realDivisor).toLongLong() : s.divisor);
        r.category = ClassifyFigures(r.average, s.lowest, s.zeroOrAbsence);
        results[key(classesMet[size_t(classOf[i])].name)].push_back(r);
    }
    std::unordered_map<QString, std::vector<std::pair<qint64, qint64>>> passCounts;
    for (const PassClass& c : classesMet) {
        if (!withPasses)
            break;
        auto& counts = passCounts[key(c.name)];
        counts.resize(f.subjects.size());
        for (size_t i = 0; i < c.passes.size(); ++i) {
            counts[i].first += c.passes[i].first;
            counts[i].second += c.passes[i].second;
        }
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
