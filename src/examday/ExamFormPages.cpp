/*
 * Builds the printed exam forms for the chosen rooms. ReadExamForms picks the rooms from the
 * choice, reads each one through ReadRoomRows with the form's extra columns, and sorts rooms into
 * drawn, empty and failed. RowTexts turns a row into printed cells, and DrawExamForms lays out one
 * page per drawn room. FormLayout ties each form to its headers, relative widths and left-aligned
 * column, so headers, widths and RowTexts' cell order must stay in step. The blank and filled
 * summaries share one layout and one query; only RowTexts tells them apart.
 */
#include "examday/ExamFormPages.h"

#include "common/ShownValues.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/print/VPDocument.h"
#include "platform/text/VietTextHelper.h"
#include "print/RoomPageFrame.h"

#include <QDate>
#include <QDateTime>

using namespace Qt::StringLiterals;

namespace examforms {

namespace {

constexpr double DataRowHeight = 350;

QString decoded(const QVariant& value)
{
    // Null stays empty instead of going through the character-set decoder.
    return value.isNull() ? QString() : VietTextHelper::decode(value.toString(), DataCharset);
}

QString plain(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

bool isTrue(const QVariant& value)
{
    // Any nonzero number counts, so the -1 the save stores for "sat" reads as true.
    return !value.isNull() && value.toLongLong() != 0;
}

QString presentText(const QVariant& value)
{
    // A Null DaThi, as for a candidate without a record, prints blank, unlike a stored 0, which
    // prints "Không".
    if (value.isNull())
        return {};
    return isTrue(value) ? u"Có"_s : u"Không"_s;
}

// The discipline levels that print a text; level 0 and unknown values print
// nothing.
QString disciplineText(const QVariant& value)
{
    if (value.isNull())
        return {};
    bool ok = false;
    const qlonglong level = value.toLongLong(&ok);
    if (!ok)
        return {};
    switch (level) {
    case 1: return u"Bị nhắc nhở"_s;
    case 2: return u"Lập biên bản"_s;
    case 3: return u"Bị trừ điểm"_s;
    default: return {};
    }
}

// A stored mark as it is: 7.5, 10, 6.25; never rounded or padded.
QString markNumberText(double mark)
{
    // Fifteen significant digits stay within double precision, so a stored 6.3 prints as 6.3
    // rather than with a long tail of 9s.
    return QString::number(mark, 'g', 15);
}

struct FormLayout
{
    // The sum of columnUnits; each column gets its share of the printable width. For example, the
    // tracking sheet has 1+3+2+2+1+1+1+3 = 14 units.
    int units;
    double headerHeight;
    std::vector<int> columnUnits;
    std::vector<QString> headers;
    int nameColumn; // 1-based: the left-aligned column
};

const FormLayout& layoutOf(ExamForm form)
{
    static const FormLayout tracking{14,
                                     350,
                                     {1, 3, 2, 2, 1, 1, 1, 3},
                                     {u"STT"_s, u"Họ và tên"_s, u"Số báo danh"_s, u"Ngày sinh"_s, u"Giới tính"_s,
                                      u"Chữ ký"_s, u"Số tờ thi"_s, u"Kỷ luật"_s},
                                     2};
    static const FormLayout summary{16,
                                    500,
                                    {1, 3, 2, 2, 1, 1, 1, 3, 2},
                                    {u"STT"_s, u"Họ và tên"_s, u"Số báo danh"_s, u"Ngày sinh"_s, u"Giới tính"_s,
                                     u"Có mặt"_s, u"Số tờ thi"_s, u"Kỷ luật"_s, u"Ghi chú"_s},
                                    2};
    static const FormLayout marks{
        10,
        500,
        {1, 2, 3, 2, 1, 1},
        {u"STT"_s, u"Số báo danh"_s, u"Họ và tên"_s, u"Ngày sinh"_s, u"Giới tính"_s, u"Điểm số"_s},
        3};
    switch (form) {
    case ExamForm::TrackingSheet: return tracking;
    case ExamForm::BlankSummary:
    case ExamForm::FilledSummary: return summary;
    case ExamForm::RoomMarkSheet: return marks;
    }
    // Reached only for a value outside the enumerators, which falls back to the tracking layout.
    return tracking;
}

} // namespace

std::optional<ExamForm> FormForReportCode(ReportCode code)
{
    switch (code) {
    case ReportCode::TrackingSheet: return ExamForm::TrackingSheet;
    // The blank summary has a form here, although DialogCaption gives it the default caption.
    case ReportCode::BlankStatusSummary: return ExamForm::BlankSummary;
    case ReportCode::FilledStatusSummary: return ExamForm::FilledSummary;
    case ReportCode::RoomMarkSheet: return ExamForm::RoomMarkSheet;
    default: return std::nullopt;
    }
}

QString DialogCaption(ReportCode code)
{
    switch (code) {
    case ReportCode::TrackingSheet: return u"In mau theo doi tinh trang thi"_s;
    case ReportCode::FilledStatusSummary: return u"Tong hop tinh trang thi"_s;
    case ReportCode::RoomMarkSheet: return u"Bang diem theo phong"_s;
    default: return u"In mau Bang theo doi tinh trang thi"_s;
    }
}

QString RoomLabel(int room)
{
    // Rooms below 10 get one leading zero: 3 gives "Phòng thi 03" and 12 gives "Phòng thi 12".
    return (room < 10 ? u"Phòng thi 0"_s : u"Phòng thi "_s) + QString::number(room);
}

QString RoomNumberText(qint64 room)
{
    // Unlike RoomLabel, only rooms 1..9 get the zero, so 0 prints "0" and 10 prints "10".
    return (room >= 1 && room <= 9 ? u"0"_s : QString()) + QString::number(room);
}

bool AnyRoomChosen(const QString& roomChoice, int roomCount)
{
    // roomChoice holds one character per room, with '1' for a chosen room. Rooms past the string's
    // end or past roomCount are not chosen. For example, "0100" is true with roomCount 3 and false
    // with roomCount 1.
    for (int r = 1; r <= roomCount && r <= roomChoice.size(); ++r)
        if (roomChoice.at(r - 1) == u'1')
            return true;
    return false;
}

std::vector<int> RoomsToPrint(const ExamFormChoice& choice)
{
    std::vector<int> rooms;
    // allRooms takes every room from 1 to roomCount whatever roomChoice holds. Otherwise the
    // per-character rule of AnyRoomChosen applies, in ascending order.
    for (int r = 1; r <= choice.roomCount; ++r)
        if (choice.allRooms || (r <= choice.roomChoice.size() && choice.roomChoice.at(r - 1) == u'1'))
            rooms.push_back(r);
    return rooms;
}

std::vector<ExamFormRow> ReadRoomRows(const db::Connection& year, ExamForm form, const QString& groupCode, qint64 room,
                                      const QString& subjectCode)
{
    // Equal seats are ordered by number and then pupil code, so rows come out in the same order
    // every time.
    static const QString order = u" ORDER BY f1.SttPhongThi, f1.SBD, f1.MaHocSinh"_s;
    QString sql;
    switch (form) {
    case ExamForm::TrackingSheet:
        sql = u"SELECT f1.SttPhongThi, f1.SBD, f1.Hoten, f1.Ngaysinh, f1.Gioitinh "
              u"FROM exmDangKyThi AS f1 WHERE f1.MaNhom = ?2 AND f1.PhongThi = ?3"_s;
        break;
    case ExamForm::BlankSummary:
    case ExamForm::FilledSummary:
        sql = u"SELECT f1.SttPhongThi, f1.SBD, f1.Hoten, f1.Ngaysinh, f1.Gioitinh, "
              u"f2.DaThi, f2.KyLuat, f2.SoToThi, f2.Notes "
              u"FROM exmDangKyThi AS f1 LEFT JOIN exmChitietThi AS f2 "
              u"ON f2.MaHocSinh = f1.MaHocSinh AND f2.MaMon = ?1 "
              u"WHERE f1.MaNhom = ?2 AND f1.PhongThi = ?3"_s;
        break;
    case ExamForm::RoomMarkSheet:
        sql = u"SELECT f1.SttPhongThi, f1.SBD, f1.Hoten, f1.Ngaysinh, f1.Gioitinh, f2.MarkValue "
              u"FROM exmDangKyThi AS f1 LEFT JOIN exmDiem AS f2 "
              u"ON f2.MaHocSinh = f1.MaHocSinh AND f2.MaMon = ?1 "
              u"WHERE f1.MaNhom = ?2 AND f1.PhongThi = ?3"_s;
        break;
    }
    db::Statement query(year, sql + order);
    // The tracking query has no ?1, so the subject is bound only for the joined forms. The left
    // joins keep candidates without a record or mark, whose extra columns arrive Null.
    if (form != ExamForm::TrackingSheet)
        query.bind(1, subjectCode);
    query.bind(2, groupCode);
    query.bind(3, room);
    std::vector<ExamFormRow> rows;
    while (query.step()) {
        ExamFormRow row;
        row.seat = query.value(0);
        row.number = query.value(1);
        row.name = query.value(2);
        row.birthDate = query.value(3);
        row.gender = query.value(4);
        if (form == ExamForm::BlankSummary || form == ExamForm::FilledSummary) {
            row.present = query.value(5);
            row.discipline = query.value(6);
            row.sheets = query.value(7);
            row.notes = query.value(8);
        } else if (form == ExamForm::RoomMarkSheet) {
            row.mark = query.value(5);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

bool IsLetterMarked(const db::Connection& year, const QString& groupCode, const QString& subjectCode)
{
    db::Statement query(year, u"SELECT RegulationType FROM exmPhanNhomMon WHERE MaNhom = ? AND MaMon = ?"_s);
    query.bind(1, groupCode);
    query.bind(2, subjectCode);
    // True only when a group-subject row exists and its RegulationType is 2. A missing row or a
    // Null type gives false.
    return query.step() && !query.value(0).isNull() && query.value(0).toLongLong() == 2;
}

ExamFormRead ReadExamForms(const db::Connection& year, ExamForm form, const ExamFormChoice& choice,
                           const std::function<void()>& onRoomFailure)
{
    ExamFormRead read;
    read.data.form = form;
    read.data.groupName = choice.groupName;
    read.data.subjectName = choice.subjectName;
    if (form == ExamForm::RoomMarkSheet)
        read.data.letterMarked = IsLetterMarked(year, choice.groupCode, choice.subjectCode);
    for (const int room : RoomsToPrint(choice)) {
        // A database error skips only this room: the room goes to failedRooms, onRoomFailure runs
        // once per failed room, and the later rooms are still read.
        try {
            ExamFormRoom r{room, ReadRoomRows(year, form, choice.groupCode, room, choice.subjectCode)};
            if (r.rows.empty())
                read.emptyRooms.push_back(room);
            else
                read.data.rooms.push_back(std::move(r));
        } catch (const db::DbException&) {
            read.failedRooms.push_back(room);
            if (onRoomFailure)
                onRoomFailure();
        }
    }
    return read;
}

std::vector<QString> ColumnHeaders(ExamForm form)
{
    return layoutOf(form).headers;
}

std::vector<double> ColumnWidths(ExamForm form, double printableWidth)
{
    const FormLayout& layout = layoutOf(form);
    // For example, with a printable width of 9800 the summary's unit is 9800 / 16 = 612.5, and its
    // three-unit name column is 1837.5 wide.
    const double unit = printableWidth / layout.units;
    std::vector<double> widths;
    for (const int units : layout.columnUnits)
        widths.push_back(unit * units);
    return widths;
}

std::vector<QString> RowTexts(const ExamFormData& data, const ExamFormRow& row)
{
    const QString seat = plain(row.seat);
    const QString number = decoded(row.number);
    const QString name = decoded(row.name);
    const QString born = ShownDate(row.birthDate);
    const QString gender = ShownGender(row.gender);
    // Cells follow the layout's headers. The mark sheet puts the number before the name and the
    // other forms put the name first. The tracking sheet's last three cells and the blank
    // summary's last four always print empty.
    switch (data.form) {
    case ExamForm::TrackingSheet: return {seat, name, number, born, gender, {}, {}, {}};
    case ExamForm::BlankSummary: return {seat, name, number, born, gender, {}, {}, {}, {}};
    case ExamForm::FilledSummary:
        return {seat,
                name,
                number,
                born,
                gender,
                presentText(row.present),
                plain(row.sheets),
                disciplineText(row.discipline),
                decoded(row.notes)};
    case ExamForm::RoomMarkSheet: {
        QString mark;
        // A Null mark, as for a candidate with no exmDiem row, prints blank. Letter-marked
        // subjects show a grade from LetterGrades, and the rest show the number.
        if (!row.mark.isNull()) {
            const double value = row.mark.toDouble();
            mark = data.letterMarked ? ShownLetterGrade(value, LetterGrades, DataCharset) : markNumberText(value);
        }
        return {seat, number, name, born, gender, mark};
    }
    }
    return {};
}

void DrawExamForms(VPDocument& doc, const ExamFormData& data, const FontSpec& dataFont,
                   const std::function<void()>& heading)
{
    const FormLayout& layout = layoutOf(data.form);
    const bool markSheet = data.form == ExamForm::RoomMarkSheet;
    // The title is built once for all pages, with both the form's title and the group name in
    // capitals.
    const QString title = VietTextHelper::ToUpper(markSheet ? u"Bảng Điểm thi"_s : u"danh sách thí sinh dự thi"_s,
                                                  VietTextHelper::Unicode)
        + u' ' + VietTextHelper::ToUpper(data.groupName, VietTextHelper::Unicode);
    const QString tab(1, u'\t');

    // Only rooms that draw a page are here: a page break stands between two
    // drawn rooms and nowhere else.
    roomprint::DrawRoomPages(doc, data.rooms.size(), [&](size_t k) {
        const ExamFormRoom& room = data.rooms[k];
        const int n = int(room.rows.size());

        roomprint::RoomPage page;
        page.heading = heading;
        page.titleTexts = {title, u"\r\n"_s};
        page.lineFont = {dataFont.name, dataFont.size, {}};
        const QString roomText = u"Phòng thi số : "_s + RoomNumberText(room.room);
        const QString count = u"Số thí sinh : "_s + QString::number(n);
        // The mark sheet puts the count on the room line and gives the subject its own line. The
        // other forms put the subject beside the room, and the count with an unfilled time field
        // on the second line.
        if (markSheet)
            page.lines
                = {roomText + tab.repeated(6) + count + u"\r\n"_s, u"Môn thi : "_s + data.subjectName + u"\r\n\r\n"_s};
        else
            page.lines = {roomText + tab.repeated(6) + u"Môn thi : "_s + data.subjectName + u"\r\n"_s,
                          tab.repeated(4) + count + tab.repeated(6) + u"Thời gian : "_s + tab.repeated(17)
                              + u"\r\n\r\n\r\n\r\n"_s};
        roomprint::RoomTable& table = page.table;
        table.headers = layout.headers;
        // The printable width is the page width less both margins, so the columns together span
        // exactly from margin to margin.
        table.widths = ColumnWidths(data.form, doc.PageWidth() - doc.MarginLeft() - doc.MarginRight());
        table.rowCount = n;
        table.rowHeight = DataRowHeight;
        table.headerHeight = layout.headerHeight;
        table.leftColumns = {layout.nameColumn};
        // This refers to an entry of data.rooms, which lives for the whole DrawExamForms call.
        table.row = [&data, &room](int i) { return RowTexts(data, room.rows[size_t(i)]); };
        return page;
    });
}

} // namespace examforms
