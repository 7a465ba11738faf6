#include "statistics/ClassMarkListReport.h"

#include "common/SmallHelpers.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "examday/ExamDayRecordsPrint.h"
#include "marks/MarkSearch.h"
#include "platform/print/VPDocument.h"
#include "platform/text/VietTextHelper.h"
#include "statistics/StatisticsQueries.h"

#include <QDate>
#include <QDateTime>

#include <exception>

using namespace Qt::StringLiterals;

namespace statistics {

namespace {

QString decodedText(const QVariant& stored)
{
    return stored.isNull() ? QString() : VietTextHelper::decode(stored.toString(), DataCharset).trimmed();
}

QString birthDateText(const QVariant& stored)
{
    if (stored.isNull())
        return {};
    if (stored.typeId() == QMetaType::QDate)
        return stored.toDate().toString(u"dd/MM/yyyy"_s);
    if (stored.typeId() == QMetaType::QDateTime)
        return stored.toDateTime().date().toString(u"dd/MM/yyyy"_s);
    return examdayprint::PrintedBirthDate(stored.toString()).trimmed();
}

// As marks are shown elsewhere: up to seven significant digits, so that a
// mark kept in single precision (7.3) and a sum of such marks print as typed.
QString plainNumber(double value)
{
    return marksearch::MarkText(QVariant(value));
}

constexpr int FixedLeft = 5; // STT, number, room, name, birth date

} // namespace

ClassMarkList ReadClassMarkList(const db::Connection& year, const QString& className)
{
    ClassMarkList list;
    list.className = VietTextHelper::decode(className, DataCharset).trimmed();
    list.teacher = VietTextHelper::decode(ReadHomeroomTeacher(year, className), DataCharset).trimmed();
    list.subjects = ReadSubjectsOfClass(year, className, 1);
    for (const ExamSubject& s : list.subjects)
        list.captions.append(
            VietTextHelper::decode(VietTextHelper::FormatCaption(s.name, DataCharset), DataCharset).trimmed());
    const std::vector<ExamCandidate> candidates = CandidatesOfClass(ReadExamCandidates(year), className);
    const GroupSubjects groups = ReadGroupSubjects(year);
    const ExamRecords records = ReadExamRecordsOfClass(year, className);
    list.rows.reserve(candidates.size());
    for (const ExamCandidate& c : candidates)
        list.rows.push_back({c.number.isNull() ? QString() : c.number.toString().trimmed(),
                             c.room.isNull() ? QString() : c.room.toString().trimmed(), decodedText(c.name),
                             birthDateText(c.birthDate), JudgeCandidate(c, list.subjects, groups, records)});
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
    if (mark == Absent)
        return u"Bỏ thi"_s;
    if (mark < 0) // sat without a mark, or not a subject of the candidate's group
        return {};
    return plainNumber(mark);
}

void DrawClassMarkList(VPDocument& doc, double W, const ClassMarkList& list)
{
    const int n = int(list.subjects.size());
    const std::vector<double> widths = FitColumnsOrRefuse(W, MarkListColumns(n));

    doc.setTextAlign(vp::AlignCenterMiddle);
    doc.setFontBold(false);
    doc.Text(u"(Giáo viên chủ nhiệm: "_s + list.teacher + u")\r\n\r\n"_s);

    const int cols = int(widths.size());
    const int rows = 1 + int(list.rows.size());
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

    QStringList headers{u"STT"_s, u"Số báo danh"_s, u"Phòng"_s, u"Họ tên học sinh"_s, u"Ngày sinh"_s};
    headers += list.captions;
    headers += QStringList{u"Tổng"_s, u"T.Bình"_s, u"Đỗ loại"_s};
    for (int c = 1; c <= cols; ++c)
        doc.setTableCell(vp::CellText, 1, c, QVariant(headers.value(c - 1).trimmed()));

    int r = 1;
    for (const MarkListRow& row : list.rows) {
        ++r;
        doc.setTableCell(vp::CellText, r, 1, QVariant(QString::number(r - 1)));
        doc.setTableCell(vp::CellText, r, 2, QVariant(row.number));
        doc.setTableCell(vp::CellText, r, 3, QVariant(row.room));
        doc.setTableCell(vp::CellText, r, 4, QVariant(row.name));
        doc.setTableCell(vp::CellAlign, r, 4, QVariant(int(vp::AlignLeftMiddle)));
        doc.setTableCell(vp::CellText, r, 5, QVariant(row.birthDate));
        for (int j = 0; j < n; ++j) {
            const double mark = size_t(j) < row.judgement.marks.size() ? row.judgement.marks[size_t(j)] : NotJudged;
            doc.setTableCell(vp::CellText, r, FixedLeft + 1 + j, QVariant(MarkListMarkText(mark)));
        }
        const ExamResult& result = row.judgement.result;
        doc.setTableCell(vp::CellText, r, FixedLeft + n + 1, QVariant(plainNumber(result.total)));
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
        const HourglassCursor hourglass;
        list = ReadClassMarkList(YearConnection, className);
    } catch (...) {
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
