/*
 * Builds the mark list of one class. ReadClassMarkList runs one ordered query over the class's
 * candidates and their group's numeric subjects, records and marks. It groups the rows into
 * candidates, each holding cells keyed by subject place. It also collects, in place order, the
 * subjects any candidate sat; these become the list's columns. Each candidate is then judged over
 * only those columns. DrawClassMarkList lays the result out as a table, and PrintDSDiemthiOfLop
 * reads the list before entering the report frame because the page layout depends on how many
 * subjects the read finds.
 */
#include "statistics/ClassMarkListReport.h"

#include "common/ShownValues.h"
#include "common/SmallHelpers.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "platform/print/VPDocument.h"
#include "platform/text/VietTextHelper.h"
#include "statistics/StatisticsError.h"
#include "statistics/StatisticsQueries.h"

#include <QDate>
#include <QDateTime>

#include <exception>
#include <map>

using namespace Qt::StringLiterals;

namespace statistics {

namespace {

QString trimmedText(const QVariant& stored)
{
    // Null gives an empty string; any other value is converted to text and trimmed.
    return stored.isNull() ? QString() : stored.toString().trimmed();
}

QString decodedText(const QVariant& stored)
{
    return stored.isNull() ? QString() : VietTextHelper::decode(stored.toString(), DataCharset).trimmed();
}

// A stored text may hold the date in any of the shapes a cell shows.
QString birthDateText(const QVariant& stored)
{
    // Null values and real date values go through ShownDate, while stored text goes through
    // ShownDateOfText.
    if (stored.isNull() || stored.typeId() == QMetaType::QDate || stored.typeId() == QMetaType::QDateTime)
        return ShownDate(stored);
    return ShownDateOfText(stored.toString()).trimmed();
}

// Mark columns start at column FixedLeft + 1, that is column 6.
constexpr int FixedLeft = 5; // STT, number, room, name, birth date

// A subject's place in the list: by STTMon, then by code as the subject
// list's codes compare (ASCII letters without case).
using SubjectPlace = std::pair<int, QString>;
// Only ASCII a–z are raised, so "ma1" becomes "MA1" and a letter such as 'đ' stays as it is.
QString caseFolded(const QString& code)
{
    QString out = code;
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return out;
}

} // namespace

ClassMarkList ReadClassMarkList(const db::Connection& year, const QString& className)
{
    ClassMarkList list;
    list.className = VietTextHelper::decode(className, DataCharset).trimmed();
    // The teacher is read before the marks, by the untrimmed class name as passed.
    list.teacher = VietTextHelper::decode(ReadHomeroomTeacher(year, className), DataCharset).trimmed();

    // One row per candidate of the class and numeric subject of his own group
    // (one without a subject for a group that has none), in the list's order.
    struct Cell
    {
        // The code exactly as stored, untrimmed. Only the copy kept in `sat` is trimmed.
        QString subject; // mDSMonhoc's code
        // The sort key: STTMon first, then the case-folded code.
        SubjectPlace place;
        // The group's coefficient and the mark RecordedMark gives for this record.
        JudgedMark mark;
    };
    struct Candidate
    {
        MarkListRow row;
        std::vector<Cell> cells;
    };
    std::vector<Candidate> candidates;
    // A subject gets its entry from the first sitter met, and a std::map keyed by place keeps the
    // entries in STTMon-then-code order.
    std::map<SubjectPlace, ExamSubject> sat; // the subjects a candidate sat, in place order
    WithOperation(u"GetResultMarkExam"_s, [&] {
        db::Statement rows(year,
                           u"SELECT K.MaHocSinh, K.SBD, K.PhongThi, K.Hoten, K.Ngaysinh, M.Mamon, M.Tenmon, M.STTMon, "
                           u"PN.Coefficient, C.DaThi <> 0, C.MaHocSinh IS NOT NULL, D.MarkValue FROM "_s + CandidateSubjectsSql(ReadScope::Class, false)
                               + u" LEFT JOIN mDSMonhoc AS M ON M.Mamon = PN.MaMon "
                                 u"ORDER BY K.PhongThi, K.SBDIndex, K.HotenIndex, K.MaHocSinh"_s);
        rows.bind(1, className.trimmed());
        QString last;
        while (rows.step()) {
            const QString pupil = rows.value(0).toString();
            // A candidate's rows share room, number and name, so they come together in this order.
            // `candidates.empty()` lets the first row open a candidate.
            if (candidates.empty() || pupil != last) {
                last = pupil;
                const QVariant number = rows.value(1);
                const QVariant room = rows.value(2);
                // The texts are filled here, while the judgement is left empty until the columns
                // are known.
                candidates.push_back({{number.isNull() ? QString() : number.toString().trimmed(),
                                       room.isNull() ? QString() : room.toString().trimmed(),
                                       decodedText(rows.value(3)),
                                       birthDateText(rows.value(4)),
                                       {}},
                                      {}});
            }
            const QVariant code = rows.value(5);
            if (code.isNull())
                continue; // no numeric subject, or one that mDSMonhoc does not hold
            const QString stored = code.toString();
            // A Null DaThi makes the comparison Null, and toInt gives 0, so the candidate counts
            // as not sitting.
            const bool sitter = rows.value(9).toInt() != 0;
            // The stored mark is passed as a function, so it is read only if RecordedMark calls
            // it.
            const double mark = RecordedMark(rows.value(10).toInt() != 0, sitter,
                                             [&] { return StoredMark(rows.value(11)); });
            Cell cell{stored, {rows.value(7).toInt(), caseFolded(stored)}, {rows.value(8).toInt(), mark}};
            // A subject becomes a column only when at least one candidate sat it. Cells of
            // subjects nobody sat are kept but match no column.
            if (sitter && !sat.count(cell.place))
                sat.emplace(cell.place,
                            ExamSubject{cell.subject.trimmed(), trimmedText(rows.value(6)), rows.value(7).toInt()});
            candidates.back().cells.push_back(std::move(cell));
        }
    });

    std::map<SubjectPlace, size_t> column; // place → column of the list
    // Columns are numbered in map order, so column i holds the i-th subject by place.
    for (const auto& [place, subject] : sat) {
        column.emplace(place, list.subjects.size());
        list.subjects.push_back(subject);
        // The caption is formatted on the stored name and then decoded, which is the same charset
        // on both steps.
        list.captions.append(
            VietTextHelper::decode(VietTextHelper::FormatCaption(subject.name, DataCharset), DataCharset).trimmed());
    }
    list.rows.reserve(candidates.size());
    for (Candidate& c : candidates) {
        // Judged over the columns that are numeric subjects of his group.
        std::vector<std::optional<JudgedMark>> columns(list.subjects.size());
        for (const Cell& cell : c.cells)
            if (const auto it = column.find(cell.place); it != column.end())
                columns[it->second] = cell.mark;
        c.row.judgement = JudgeColumns(columns);
        list.rows.push_back(std::move(c.row));
    }
    return list;
}

ReportPageLayout MarkListLayout(int subjects)
{
    if (subjects >= 4)
        return {1, 4, 2, 2, 2, 1.5f, 1.5f};
    return {0, 1.75f, 1, 1.5f, 1.5f, 1, 1};
}

QString MarkListMarkText(double mark)
{
    // Absent is matched exactly before the general negative check, so an absence prints a word
    // instead of an empty cell.
    if (mark == Absent)
        return u"Bỏ thi"_s;
    if (mark < 0) // sat without a mark, or not a subject of the candidate's group
        return {};
    return ShownMark(mark);
}

void DrawClassMarkList(VPDocument& doc, double W, const ClassMarkList& list)
{
    const int n = int(list.subjects.size());
    // The column widths are fitted before anything is drawn, so a page too narrow refuses the
    // report with nothing drawn.
    const std::vector<double> widths = FitColumnsOrRefuse(W, MarkListColumns(n));

    doc.setTextAlign(vp::AlignCenterMiddle);
    doc.setFontBold(false);
    doc.Text(u"(Giáo viên chủ nhiệm: "_s + list.teacher + u")\r\n\r\n"_s);

    const int cols = int(widths.size());
    // One header row, plus one row per candidate.
    const int rows = 1 + int(list.rows.size());
    StartReportTable(doc, rows, widths, true);
    doc.setTableCell(vp::RowHeight, 0, 0, QVariant(350.0));
    doc.setTableCell(vp::RowHeight, 1, 0, QVariant(400.0));
    doc.setTableCell(vp::RowIsHeader, 1, 0, QVariant(true));
    doc.setTableCell(vp::CellFontBold, 1, 1, 1, cols, QVariant(true));

    QStringList headers{u"STT"_s, u"Số báo danh"_s, u"Phòng"_s, u"Họ tên học sinh"_s, u"Ngày sinh"_s};
    // The captions follow the subject order, so caption i sits over mark column FixedLeft + 1 + i.
    headers += list.captions;
    headers += QStringList{u"Tổng"_s, u"T.Bình"_s, u"Đỗ loại"_s};
    for (int c = 1; c <= cols; ++c)
        doc.setTableCell(vp::CellText, 1, c, QVariant(headers.value(c - 1).trimmed()));

    int r = 1;
    for (const MarkListRow& row : list.rows) {
        ++r;
        // The serial number is the row minus the header, counting 1, 2, 3 and so on.
        doc.setTableCell(vp::CellText, r, 1, QVariant(QString::number(r - 1)));
        doc.setTableCell(vp::CellText, r, 2, QVariant(row.number));
        doc.setTableCell(vp::CellText, r, 3, QVariant(row.room));
        doc.setTableCell(vp::CellText, r, 4, QVariant(row.name));
        doc.setTableCell(vp::CellAlign, r, 4, QVariant(int(vp::AlignLeftMiddle)));
        doc.setTableCell(vp::CellText, r, 5, QVariant(row.birthDate));
        for (int j = 0; j < n; ++j) {
            // If a judgement holds fewer marks than there are subjects, the missing columns are
            // printed as NotJudged.
            const double mark = size_t(j) < row.judgement.marks.size() ? row.judgement.marks[size_t(j)] : NotJudged;
            doc.setTableCell(vp::CellText, r, FixedLeft + 1 + j, QVariant(MarkListMarkText(mark)));
        }
        const ExamResult& result = row.judgement.result;
        doc.setTableCell(vp::CellText, r, FixedLeft + n + 1, QVariant(ShownMark(result.total)));
        // The average always shows one decimal, so an average of 7 prints "7.0".
        doc.setTableCell(vp::CellText, r, FixedLeft + n + 2, QVariant(QString::number(result.average, 'f', 1)));
        doc.setTableCell(vp::CellText, r, FixedLeft + n + 3, QVariant(CategoryName(result.category)));
    }
    doc.EndTable();
}

bool PrintDSDiemthiOfLop(const QString& className)
{
    // Read before drawing: the page layout depends on the number of subjects.
    // A failed read is raised inside the frame, so that no report is left
    // behind and its messages are shown.
    ClassMarkList list;
    std::exception_ptr failed;
    try {
        // The hourglass lasts only for the read and goes when the try block ends.
        const HourglassCursor hourglass;
        list = ReadClassMarkList(YearConnection, className);
    } catch (...) {
        // The failure is held and not shown yet, so that the frame can report it.
        failed = std::current_exception();
    }
    StatisticsReport report{.method = u"PrintDSDiemthiOfLop"_s,
                            .failureMessage = {},
                            .layout = failed ? std::optional<ReportPageLayout>()
                                             : MarkListLayout(int(list.subjects.size())),
                            .title = u"Bảng điểm thi học sinh lớp "_s
                                     + VietTextHelper::decode(className, DataCharset).trimmed() + u"\r\n"_s};
    return PrintStatisticsReport(report, [&](VPDocument& doc, double W) {
        if (failed)
            std::rethrow_exception(failed);
        DrawClassMarkList(doc, W, list);
    });
}

} // namespace statistics
