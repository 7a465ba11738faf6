#include "statistics/GradeClassReports.h"

#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "platform/print/VPDocument.h"
#include "platform/text/VietTextHelper.h"
#include "statistics/GradePass.h"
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

// A numeric subject of a candidate's own group as the grade's pass meets it.
struct PassRow
{
    int candidate = 0;
    int code = 0;         // among the codes met
    Weight weight;        // the group's coefficient as the store weighs it
    double mark = Absent; // RecordedMark's value
    double stored = 0;    // the stored mark, when `marked`
    bool marked = false;  // a stored mark with a value
};

// The stored marks that are not numbers: the first candidate in pass order
// with one, and the greatest of his as the store orders them (texts before
// blobs, each byte by byte). An empty text or blob is one too.
class MarksNotNumbers
{
public:
    void offer(int candidate, bool blob, QByteArrayView bytes)
    {
        if (m_candidate >= 0
            && (m_candidate != candidate || (blob != m_blob ? !blob : QByteArrayView(m_bytes) >= bytes)))
            return;
        m_candidate = candidate;
        m_blob = blob;
        m_bytes = bytes.toByteArray();
    }
    bool found() const { return m_candidate >= 0; }
    QString text() const { return QString::fromUtf8(m_bytes); }

private:
    int m_candidate = -1;
    bool m_blob = false;
    QByteArray m_bytes;
};

// What one pass over a grade's candidates gathers.
struct GradePass
{
    explicit GradePass(const db::Connection& year)
        : classes(year)
    {
    }
    PassClasses classes;
    std::vector<int> classOf;      // by candidate
    std::vector<StoredCode> codes; // the numeric subjects met, as stored
    std::vector<char> satBy;       // by code: a candidate of the grade sat it
    std::vector<PassRow> rows;
    MarksNotNumbers notNumbers;
};

// One pass over the grade's candidates in pupil-code order, each with his own
// group's numeric subjects, records and marks reached by key (one row without
// a subject for a group that has none); a candidate's rows follow each other.
// A candidate who sat none of them is asked whether he sat anything while his
// class has no candidate known to have sat.
void readGradePass(const db::Connection& year, const QString& gradeCode, GradePass& p)
{
    using Storage = db::Statement::Storage;
    db::Statement pass(year,
                       u"SELECT TRIM(H.Tenlop), K.MaHocSinh, PN.MaMon, PN.Coefficient, C.MaHocSinh IS NOT NULL, "
                       u"C.DaThi <> 0, D.MarkValue FROM "_s
                           + CandidateSubjectsSql(ReadScope::Grade, true));
    pass.bind(1, gradeCode.trimmed());
    StoredCode pupil;
    int cls = -1;
    bool pupilSat = false;
    while (pass.step()) {
        const Storage pupilKind = pass.storage(1);
        if (const QByteArrayView code = pass.bytes(1); p.classOf.empty() || !pupil.is(pupilKind, code)) {
            if (cls >= 0)
                p.classes.candidate(cls, pupil, pupilSat);
            pupil.read(pass, 1, pupilKind, code);
            pupilSat = false;
            cls = p.classes.meet(pass.bytes(0));
            p.classOf.push_back(cls);
        }
        const Storage subjectKind = pass.storage(2);
        if (subjectKind == Storage::Null)
            continue;
        const QByteArrayView subject = pass.bytes(2);
        size_t j = 0;
        while (j < p.codes.size() && !p.codes[j].is(subjectKind, subject))
            ++j;
        if (j == p.codes.size()) {
            p.codes.emplace_back().read(pass, 2, subjectKind, subject);
            p.satBy.push_back(0);
        }
        PassRow row;
        row.candidate = int(p.classOf.size()) - 1;
        row.code = int(j);
        row.weight = Weight::Stored(pass, 3);
        const bool recorded = pass.integer(4) != 0;
        const bool sat = recorded && pass.integer(5) != 0;
        const Storage mark = pass.storage(6);
        row.marked = mark != Storage::Null;
        row.stored = pass.real(6);
        if (mark == Storage::Text || mark == Storage::Blob)
            p.notNumbers.offer(row.candidate, mark == Storage::Blob, pass.bytes(6));
        row.mark = RecordedMark(recorded, sat,
                                [&] { return row.marked ? std::optional(row.stored) : std::optional<double>(); });
        if (sat) {
            p.satBy[j] = 1;
            pupilSat = true;
        }
        p.rows.push_back(row);
    }
    if (cls >= 0)
        p.classes.candidate(cls, pupil, pupilSat);
}

// Whether a code met names a subject of the school's list read as `kind`
// with those bytes, as the store compares them: a blob only the same bytes,
// any other value as a text without case (NOCASE).
bool namesSubject(const StoredCode& code, db::Statement::Storage kind, QByteArrayView bytes)
{
    const bool blob = kind == db::Statement::Storage::Blob;
    if (code.isBlob() || blob)
        return code.isBlob() && blob && code.bytes() == bytes;
    return CompareNoCase(code.bytes(), bytes) == 0;
}

// The subjects of the list: those sat that the school's list names, by place
// and code, each code bound as stored. Returns the column of each code met:
// its subject of the list, -1 for none.
std::vector<int> listSubjects(const db::Connection& year, const GradePass& p, std::vector<ExamSubject>& subjects)
{
    std::vector<int> column(p.codes.size(), -1);
    std::vector<size_t> sat;
    for (size_t j = 0; j < p.codes.size(); ++j)
        if (p.satBy[j])
            sat.push_back(j);
    if (sat.empty())
        return column;
    QString places = u"?"_s;
    for (size_t i = 1; i < sat.size(); ++i)
        places += u", ?"_s;
    db::Statement listed(year,
                         u"SELECT Mamon, Tenmon, STTMon FROM mDSMonhoc WHERE Mamon IN ("_s + places
                             + u") ORDER BY STTMon, Mamon"_s);
    for (size_t i = 0; i < sat.size(); ++i)
        p.codes[sat[i]].bind(listed, int(i) + 1);
    while (listed.step()) {
        const db::Statement::Storage kind = listed.storage(0);
        const QByteArrayView code = listed.bytes(0);
        for (size_t j = 0; j < p.codes.size(); ++j)
            if (namesSubject(p.codes[j], kind, code))
                column[j] = int(subjects.size());
        subjects.push_back(
            {QString::fromUtf8(code).trimmed(), listed.value(1).toString().trimmed(), listed.value(2).toInt()});
    }
    return column;
}

// Each candidate judged over the subjects of the list that his group weighs.
std::vector<ExamResult> judgeCandidates(const GradePass& p, const std::vector<int>& column)
{
    std::vector<ResultAccumulator> judges(p.classOf.size());
    for (const PassRow& row : p.rows)
        if (column[size_t(row.code)] >= 0)
            judges[size_t(row.candidate)].add(row.weight, row.mark);
    std::vector<ExamResult> results;
    results.reserve(judges.size());
    for (const ResultAccumulator& j : judges)
        results.push_back(j.result());
    return results;
}

// By class of the pass and subject of the list, whatever the coefficient:
// the stored marks with a value and those at the pass mark or above.
using MarksAndPasses = std::vector<std::pair<qint64, qint64>>;
std::vector<MarksAndPasses> countPasses(const GradePass& p, const std::vector<int>& column, size_t subjects)
{
    std::vector<MarksAndPasses> counts(p.classes.size(), MarksAndPasses(subjects, {0, 0}));
    for (const PassRow& row : p.rows) {
        const int col = column[size_t(row.code)];
        if (col < 0 || !row.marked)
            continue;
        auto& c = counts[size_t(p.classOf[size_t(row.candidate)])][size_t(col)];
        ++c.first;
        c.second += row.stored >= PassMark;
    }
    return counts;
}

// The rows of the classes that sat, by name: a class row takes every
// candidate whose class name is its own, trimmed and without case, and the
// passes of those candidates; its teacher.
void classRows(const db::Connection& year, const GradePass& p, const std::vector<ExamResult>& results,
               const std::vector<MarksAndPasses>* passes, const QStringList& classes, GradeClassFigures& f)
{
    const auto key = [](const QString& name) { return name.trimmed().toCaseFolded(); };
    std::vector<QString> keys; // by class of the pass
    for (size_t c = 0; c < p.classes.size(); ++c)
        keys.push_back(key(QString::fromUtf8(p.classes.name(int(c)))));
    std::unordered_map<QString, std::vector<ExamResult>> byClass;
    for (size_t i = 0; i < results.size(); ++i)
        byClass[keys[size_t(p.classOf[i])]].push_back(results[i]);
    std::unordered_map<QString, MarksAndPasses> passesByClass;
    for (size_t c = 0; passes && c < p.classes.size(); ++c) {
        auto& sum = passesByClass[keys[c]];
        sum.resize(f.subjects.size());
        for (size_t i = 0; i < sum.size(); ++i) {
            sum[i].first += (*passes)[c][i].first;
            sum[i].second += (*passes)[c][i].second;
        }
    }

    HomeroomTeachers teachers(year);
    f.classes.reserve(size_t(classes.size()));
    for (const QString& name : classes) {
        GradeClassRow& row = f.classes.emplace_back();
        row.className = name;
        row.teacher = teachers.of(name).trimmed();
        const auto it = byClass.find(key(name));
        row.tally = TallyCategories(it == byClass.end() ? std::vector<ExamResult>{} : it->second);
        if (!passes)
            continue;
        const auto counts = passesByClass.find(key(name));
        for (size_t i = 0; i < f.subjects.size(); ++i) {
            const std::pair<qint64, qint64> c
                = counts == passesByClass.end() ? std::pair<qint64, qint64>{} : counts->second[i];
            row.passes.push_back(PassShare(c.second, c.first));
        }
    }
}

} // namespace

GradeClassFigures ReadGradeClassFigures(const db::Connection& year, const QString& gradeCode, bool withPasses)
{
    GradePass pass(year);
    GradeClassFigures f;
    std::vector<int> column;
    WithOperation(u"GetResultMarkExam"_s, [&] {
        readGradePass(year, gradeCode, pass);
        column = listSubjects(year, pass, f.subjects);
    });

    if (f.subjects.empty())
        throw StatisticsError(u"GetDSMonOfKhoiExam"_s, u"no subject marked with numbers was sat in the grade"_s);
    QStringList classes = pass.classes.satNames();
    classes.sort();
    classes.removeDuplicates();
    if (classes.isEmpty())
        throw StatisticsError(u"GetDSLopExam"_s, u"no class of the grade has a candidate who sat"_s);
    if (pass.notNumbers.found())
        throw StatisticsError(u"GetResultMarkExam"_s, u"A stored mark is not a number: "_s + pass.notNumbers.text());

    const std::vector<ExamResult> results = judgeCandidates(pass, column);
    const std::vector<MarksAndPasses> passes
        = withPasses ? countPasses(pass, column, f.subjects.size()) : std::vector<MarksAndPasses>{};
    classRows(year, pass, results, withPasses ? &passes : nullptr, classes, f);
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
