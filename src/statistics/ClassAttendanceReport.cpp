/*
 * Builds the per-class exam attendance report. ReadClassAttendance first checks the exam's
 * information row, which may end the read early with an outcome and no rows. It then attaches the
 * school database and reads the class's attending pupils joined with their exam-day records in one
 * ordered query. It groups the rows into pupils and records and sets an outcome.
 * DrawClassAttendance turns that data into a table where each pupil spans one row per record.
 * TinhtrangthiLop ties the two together: it shows a message for a failed read or a refused exam,
 * returns silently for the empty outcomes, and otherwise draws inside the statistics report frame.
 */
#include "statistics/ClassAttendanceReport.h"

#include "common/LegacyRuntime.h"
#include "common/Messages.h"
#include "common/ShownValues.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "platform/print/VPDocument.h"
#include "platform/text/VietTextHelper.h"
#include "statistics/ReportChoices.h"
#include "statistics/ReportFrame.h"
#include "statistics/StatisticsError.h"

using namespace Qt::StringLiterals;

namespace statistics {

namespace {

// Any other value, or a Null type, lets the report go on.
constexpr int EnteredCandidates = 1; // exmInfo.ExamDataType of an exam of entered candidates
constexpr int AttendanceCols = 8;

const QString Method = u"TinhtrangthiLop"_s;
const QString FailureMessage = u"Lỗi khi in thống kê tình trạng thi theo lớp <b><bo Đó&ng><nb><ix>"_s;

QString decoded(const QVariant& stored)
{
    // A Null column gives an empty string instead of being decoded.
    return stored.isNull() ? QString() : VietTextHelper::decode(stored.toString(), DataCharset);
}

} // namespace

ClassAttendanceData ReadClassAttendance(const db::Connection& year, const QString& schoolDbPath,
                                        const QString& className)
{
    ClassAttendanceData data;
    // The trimmed name is both the value bound in the query and the name shown in the title.
    data.className = className.trimmed();
    std::optional<QVariant> examType;
    // Only the first information row is read. If the table has no row, examType stays empty, which
    // keeps "no row" apart from a row whose type is Null.
    WithOperation(Method, [&] {
        db::Statement info(year, u"SELECT ExamDataType FROM exmInfo LIMIT 1"_s);
        if (info.step())
            examType = info.value(0);
    });
    if (!examType) {
        data.outcome = AttendanceOutcome::NoExamInfo;
        return data;
    }
    // A Null ExamDataType is not taken as the entered-candidates kind, so such an exam is still
    // reported.
    if (!examType->isNull() && examType->toInt() == EnteredCandidates) {
        data.outcome = AttendanceOutcome::NotSchoolPupils;
        return data;
    }
    // The attending pupils (those of the master list listed) and the records
    // of every attending pupil, read together: by name key and code, each
    // pupil's records by subject code. A record of a subject that the
    // subject list does not hold is left out.
    WithOperation(Method, [&] {
        db::Connection connection = year;
        // attachFile is called on a local Connection built from the const `year`. The alias it
        // returns names the school's schema in the query below.
        const QString school = connection.attachFile(schoolDbPath);
        db::Statement rows(connection,
                           u"SELECT A.Mahocsinh, A.Hoten, B.Mahocsinh IS NOT NULL, B.Ngaysinh, B.Gioitinh, "
                           u"M.Mamon IS NOT NULL, M.Tenmon, C.DaThi, C.KyLuat, C.Notes FROM main.mDSHocsinh AS A "
                           u"LEFT JOIN "_s
                               + school
                               + u".mDSHocsinh AS B ON B.Mahocsinh = A.Mahocsinh "
                                 u"LEFT JOIN exmChitietThi AS C ON C.MaHocSinh = A.Mahocsinh "
                                 u"LEFT JOIN mDSMonhoc AS M ON M.Mamon = C.MaMon "
                                 u"WHERE A.Tenlop = ? AND A.Khonghoc = 0 "
                                 u"ORDER BY A.HotenIndex, A.Mahocsinh, C.MaMon"_s);
        rows.bind(1, data.className);
        QString last;
        // `first` makes the first row start a pupil even when its code equals the empty `last`.
        bool first = true;
        while (rows.step()) {
            const QString pupil = rows.value(0).toString();
            // Rows come ordered by pupil, and a pupil with several records repeats his columns, so
            // only a change of code starts a new pupil.
            if (first || pupil != last) {
                first = false;
                last = pupil;
                // A pupil is kept only when his code is in the school's master list (the B join).
                // His records are still gathered, but drawing looks records up only through the
                // kept pupils.
                if (rows.value(2).toInt() != 0)
                    data.pupils.push_back({pupil.trimmed(), rows.value(1), rows.value(3), rows.value(4)});
            }
            // A record counts only when its subject joins to mDSMonhoc. A pupil with no record at
            // all yields Nulls here and adds nothing.
            if (rows.value(5).toInt() != 0)
                data.records.push_back({pupil.trimmed(), rows.value(6), rows.value(7), rows.value(8), rows.value(9)});
        }
    });
    if (data.pupils.empty()) {
        // With no pupil to print, the records are dropped as well, so NoPupil never carries
        // records.
        data.records.clear();
        data.outcome = AttendanceOutcome::NoPupil;
        return data;
    }
    // Example: three pupils and no joined subject row give NoRecord; one record anywhere gives
    // Ready.
    data.outcome = data.records.empty() ? AttendanceOutcome::NoRecord : AttendanceOutcome::Ready;
    return data;
}

QString AttendancePresentText(const QVariant& sat)
{
    // A Null value prints as absent ("Không"), the same as false.
    return !sat.isNull() && IsTrue(sat) ? u"Có"_s : u"Không"_s;
}

QString AttendanceDisciplineText(const QVariant& level)
{
    if (level.isNull())
        return {};
    // Only levels 1, 2 and 3 have a text. Any other level, including 0, prints empty.
    switch (level.toLongLong()) {
    case 1: return u"Bị nhắc nhở"_s;
    case 2: return u"Lập biên bản"_s;
    case 3: return u"Bị trừ điểm"_s;
    default: return {};
    }
}

// The body rows are counted before drawing, one header row plus max(1, k) for each pupil with k
// records. Example: two pupils with 3 and 0 records give 1 + 3 + 1 = 5 rows.
void DrawClassAttendance(VPDocument& doc, double W, const ClassAttendanceData& data, const FontSpec& dataFont)
{
    // Refused before anything of the body is drawn.
    const std::vector<double> widths = FitColumnsOrRefuse(W, AttendanceColumns());

    // The records of each pupil, by trimmed code without case.
    QHash<QString, std::vector<const AttendanceRecord*>> byPupil;
    for (const AttendanceRecord& r : data.records)
        byPupil[CodeKey(r.pupilCode)].push_back(&r);
    int rows = 1;
    for (const ClassPupil& p : data.pupils)
        rows += std::max<int>(1, int(byPupil.value(CodeKey(p.pupilCode)).size()));

    doc.setTextAlign(vp::AlignCenterMiddle);
    doc.Paragraph(u"\r"_s);
    doc.setFontSize(14);
    doc.setFontBold(true);
    doc.Paragraph(VietTextHelper::ToUpper(u"Thông tin về tình trạng thi lớp: "_s + decoded(data.className),
                                          VietTextHelper::Unicode));
    doc.setFontName(dataFont.name);
    // A size of 0 or less leaves the title's size 14 in force for the table.
    if (dataFont.size > 0)
        doc.setFontSize(dataFont.size);
    doc.setFontBold(false);
    doc.Paragraph(u"\r\r"_s);

    doc.setTableBorder(vp::BorderAll);
    StartReportTable(doc, rows, widths, false);
    doc.setTableCell(vp::RowIsHeader, 1, 0, QVariant(true));
    static const QString headers[AttendanceCols]
        = {u"STT"_s, u"Họ và tên"_s, u"Ngày sinh"_s, u"Giới tính"_s, u"Môn"_s, u"Có mặt"_s, u"Kỷ luật"_s, u"Ghi chú"_s};
    for (int c = 1; c <= AttendanceCols; ++c)
        doc.setTableCell(vp::CellText, 1, c, QVariant(headers[c - 1]));
    doc.setTableCell(vp::CellFontBold, 1, 1, 1, AttendanceCols, QVariant(true));

    int row = 2;
    int number = 0;
    for (const ClassPupil& p : data.pupils) {
        // A pupil with no record gets an empty list, so k is 0.
        const std::vector<const AttendanceRecord*> own = byPupil.value(CodeKey(p.pupilCode));
        const int k = int(own.size());
        doc.setTableCell(vp::CellText, row, 1, QVariant(QString::number(++number)));
        doc.setTableCell(vp::CellText, row, 2, QVariant(decoded(p.name)));
        doc.setTableCell(vp::CellText, row, 3, QVariant(ShownDate(p.birthDate)));
        doc.setTableCell(vp::CellText, row, 4, QVariant(ShownGender(p.gender, NoGender::ShownEmpty)));
        // The first four cells span the pupil's k rows. With k of 0 or 1 there is nothing to span.
        if (k > 1)
            doc.setTableCell(vp::RowSpan, row, 1, row, 4, QVariant(k));
        // With k = 0, the pupil's row is still taken but its subject, presence, discipline and
        // notes cells stay empty.
        for (int j = 0; j < k; ++j) {
            const AttendanceRecord& r = *own[size_t(j)];
            doc.setTableCell(vp::CellText, row + j, 5, QVariant(decoded(r.subjectName)));
            doc.setTableCell(vp::CellText, row + j, 6, QVariant(AttendancePresentText(r.sat)));
            doc.setTableCell(vp::CellText, row + j, 7, QVariant(AttendanceDisciplineText(r.discipline)));
            doc.setTableCell(vp::CellText, row + j, 8, QVariant(decoded(r.notes)));
        }
        // This must advance exactly as `rows` was counted above, or the cells would fall past the
        // end of the table.
        row += std::max(k, 1);
    }
    doc.setTableCell(vp::CellAlign, 1, 1, rows, AttendanceCols, QVariant(int(vp::AlignCenterMiddle)));
    // Name, subject, discipline and notes are left-aligned in the body rows only; a table with
    // only its header skips this.
    if (rows > 1)
        for (const int c : {2, 5, 7, 8})
            doc.setTableCell(vp::CellAlign, 2, c, rows, c, QVariant(int(vp::AlignLeftMiddle)));
    doc.setTableCell(vp::RowHeight, 0, 0, QVariant(230.0));
    doc.EndTable();
}

void TinhtrangthiLop(const QString& className)
{
    ClassAttendanceData data;
    try {
        // The read uses the program's open year connection and school database path.
        data = ReadClassAttendance(YearConnection, SchoolDbPath, className);
    } catch (...) {
        // The statistics reads hand on their failures as a StatisticsError,
        // which keeps no cause to name: the report's own message alone.
        CaptureError();
        // CaptureError comes before the message box.
        ShowMessage(ProductTitle(), FailureMessage);
        return;
    }
    switch (data.outcome) {
    case AttendanceOutcome::Ready: break;
    case AttendanceOutcome::NotSchoolPupils:
        ShowMessage(ProductTitle(), RefusalMessage(ChoiceRefusal::NotSchoolPupils));
        return;
    case AttendanceOutcome::NoExamInfo:
    case AttendanceOutcome::NoPupil:
    // These outcomes print nothing and show nothing, so the print window is left as it is.
    case AttendanceOutcome::NoRecord: return;
    }
    StatisticsReport report;
    report.method = Method;
    report.failureMessage = FailureMessage;
    // With no layout, the frame leaves the page set-up as the user had it.
    report.layout = std::nullopt;
    report.heading = ReportHeadingStyle::Standard;
    // `data` is captured by reference. This is sound because PrintStatisticsReport runs the
    // drawing before this function returns.
    PrintStatisticsReport(report, [&](VPDocument& doc, double W) { DrawClassAttendance(doc, W, data, DataFont); });
}

} // namespace statistics
