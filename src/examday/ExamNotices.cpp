/*
 * Builds the exam notices: reads a group list, a group's subjects and its registrations from the
 * year connection, filters the registrations by room or by ticked candidate, and draws one notice
 * per chosen candidate. The read functions only return what they find; ChooseNotices works on the
 * list ReadNoticeCandidates returned and keeps its order. DrawNotices calls drawNotice once per
 * candidate and counts notices to break pages, two to a page. Every SQL value is bound, and stored
 * names and numbers are decoded from the data character set only when drawn.
 */
#include "examday/ExamNotices.h"

#include "common/ShownValues.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "platform/print/VPDocument.h"
#include "platform/text/VietTextHelper.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace examnotices {

namespace {

// The height given to the notice table's rows.
constexpr double TableRowHeight = 350;
// Trailing tabs keep the right-aligned date and signature lines away from the
// right margin, the signature title five tab widths further than the date.
constexpr int DateLineTabs = 41;
constexpr int SignatureTabs = 46;

// A Null value draws as an empty text; any other is decoded from the data character set.
QString decoded(const QVariant& value)
{
    return value.isNull() ? QString() : VietTextHelper::decode(value.toString(), DataCharset);
}

// A size of zero or less keeps the size already in force, so only the font name changes.
void useDataFont(VPDocument& doc, const FontSpec& font)
{
    doc.setFontName(font.name);
    if (font.size > 0)
        doc.setFontSize(font.size);
}

// Draws one notice at the current position: heading, upper-cased title in the heading's font,
// group line, a borderless 3 by 4 table of label and value cells, then the date and signature
// lines.
void drawNotice(VPDocument& doc, const NoticeCandidate& c, const QString& groupName, const QString& subjectName,
                const FontSpec& dataFont, const std::function<void()>& heading)
{
    if (heading)
        heading();
    // The printable width: the column widths below are tenths of it.
    const double W = doc.PageWidth() - doc.MarginLeft() - doc.MarginRight();
    doc.Text(u"\r\n"_s);
    doc.setTextAlign(vp::AlignCenterMiddle);
    doc.Text(VietTextHelper::ToUpper(u"Phiếu báo thi"_s, VietTextHelper::Unicode) + u"\r\n"_s);
    useDataFont(doc, dataFont);
    doc.Text(u"   ( Nhóm thi: "_s + groupName + u")\r\n\r\n"_s);

    useDataFont(doc, dataFont);
    // The table stands at the left margin whatever the text alignment or an
    // earlier report left; the placement in force is given back afterwards.
    const int placement = doc.TableAlign();
    doc.setTableAlign(vp::TableAtLeft);
    doc.StartTable();
    doc.setTableBorder(vp::BorderNone);
    doc.setTableCell(vp::TableRows, QVariant(3));
    doc.setTableCell(vp::TableCols, QVariant(4));
    doc.setTableCell(vp::ColAlign, QVariant(int(vp::AlignLeftMiddle)));
    doc.setTableCell(vp::RowHeight, 0, 0, QVariant(TableRowHeight));
    // The four columns take one, three, one and one tenths of the printable width, six tenths in
    // all; with W = 9000 they are 900, 2700, 900 and 900.
    const double widths[] = {W / 10, 3 * W / 10, W / 10, W / 10};
    for (int col = 1; col <= 4; ++col)
        doc.setTableCell(vp::ColWidth, 0, col, QVariant(widths[col - 1]));
    // The time cell is left as its colon only.
    const QString cells[3][4] = {
        {u"Họ và tên"_s, u": "_s + decoded(c.name), u"Phòng thi"_s, u": "_s + RoomText(c.room)},
        {u"Ngày sinh"_s, u": "_s + BirthDateText(c.birthDate), u"Môn thi"_s, u": "_s + subjectName},
        {u"Số báo danh"_s, u": "_s + decoded(c.number), u"Thời gian"_s, u": "_s},
    };
    // Table cells are addressed from 1, so the C++ arrays are read at index minus one.
    for (int row = 1; row <= 3; ++row)
        for (int col = 1; col <= 4; ++col)
            doc.setTableCell(vp::CellText, row, col, QVariant(cells[row - 1][col - 1]));
    doc.EndTable();
    doc.setTableAlign(placement);

    doc.Text(u"\r\n\r\n"_s);
    doc.setTextAlign(vp::AlignRightMiddle);
    doc.Text(u"Ngày     tháng       năm"_s + QString(DateLineTabs, u'\t') + u"\r\n"_s);
    doc.setFontBold(true);
    doc.Text(u"Hiệu Trưởng"_s + QString(SignatureTabs, u'\t'));
    doc.setFontBold(false);
    doc.Text(u"\r\n"_s);
}

} // namespace

// None and any value outside the enum give an empty message.
QString LoadRefusalMessage(LoadRefusal refusal)
{
    switch (refusal) {
    case LoadRefusal::NoExamOpen:
        return u"<b>Chưa có dữ liệu kỳ thi nào được mở!<nb><br>Không thể thực hiện được chức năng này.<ix><bo Đóng>"_s;
    case LoadRefusal::GroupsUnreadable: return u"Lỗi lấy danh sách nhóm thi! <bo &Đóng><ie>"_s;
    case LoadRefusal::NoGroup: return u"Chưa nhập danh sách nhóm thi! <bo &Đóng><ii>"_s;
    case LoadRefusal::None: break;
    }
    return {};
}

QString NoSubjectMessage()
{
    return u"Chưa nhập danh sách môn thi! <bo &Đóng><ii>"_s;
}

QString CandidatesUnreadableMessage()
{
    return u"Lỗi lấy danh sách đăng ký thi ! <bo Đ&óng><ie>"_s;
}

std::vector<NoticeGroup> ReadNoticeGroups(const db::Connection& year)
{
    std::vector<NoticeGroup> groups;
    db::Statement s(year, u"SELECT MaNhom, TenNhom, SLPhongthi FROM exmDSnhom ORDER BY MaNhom"_s);
    while (s.step()) {
        const QVariant rooms = s.value(2);
        // A Null room count and a negative one are both stored as 0 rooms.
        groups.push_back(
            {s.value(0).toString(), s.value(1).toString(), rooms.isNull() ? 0 : std::max(0, rooms.toInt())});
    }
    return groups;
}

QStringList ReadNoticeSubjects(const db::Connection& year, const QString& groupCode)
{
    QStringList names;
    db::Statement s(year,
                    u"SELECT M.TenMon FROM mDSMonhoc AS M INNER JOIN exmPhanNhomMon AS P "
                    u"ON M.Mamon = P.MaMon WHERE P.MaNhom = ? ORDER BY P.MaMon"_s);
    // The group code fills the only placeholder; subjects come in subject-code order.
    s.bind(1, groupCode);
    while (s.step())
        names << s.value(0).toString();
    return names;
}

std::vector<NoticeCandidate> ReadNoticeCandidates(const db::Connection& year, const QString& groupCode)
{
    std::vector<NoticeCandidate> out;
    db::Statement s(year,
                    u"SELECT MaHocSinh, PhongThi, Hoten, SBD, Ngaysinh FROM exmDangKyThi WHERE MaNhom = ? "
                    u"ORDER BY PhongThi, HotenIndex, SBD, MaHocSinh"_s);
    s.bind(1, groupCode);
    while (s.step())
        out.push_back({s.value(0).toString(), s.value(1), s.value(2), s.value(3), s.value(4)});
    return out;
}

namespace {
bool inRoom(const NoticeCandidate& c, int room)
{
    // A candidate without a room never matches, not even room 0.
    return !c.room.isNull() && c.room.toLongLong() == room;
}
} // namespace

int CountInRoom(const std::vector<NoticeCandidate>& candidates, int room)
{
    return int(std::count_if(candidates.begin(), candidates.end(),
                             [room](const NoticeCandidate& c) { return inRoom(c, room); }));
}

std::vector<NoticeCandidate> CandidatesOfRoom(const std::vector<NoticeCandidate>& candidates, int room)
{
    std::vector<NoticeCandidate> out;
    for (const NoticeCandidate& c : candidates)
        if (inRoom(c, room))
            out.push_back(c);
    return out;
}

// Per room, the output follows the order of choice.rooms, so a room listed twice prints twice. Per
// candidate, choice.rooms is ignored and a candidate must be both in choice.room and among the
// ticked codes.
std::vector<NoticeCandidate> ChooseNotices(const std::vector<NoticeCandidate>& candidates, const NoticeChoice& choice)
{
    std::vector<NoticeCandidate> out;
    if (choice.perRoom) {
        for (int room : choice.rooms)
            for (const NoticeCandidate& c : candidates)
                if (inRoom(c, room))
                    out.push_back(c);
        return out;
    }
    for (const NoticeCandidate& c : candidates)
        if (inRoom(c, choice.room) && choice.codes.contains(c.code))
            out.push_back(c);
    return out;
}

QString RoomLabel(int room)
{
    // Rooms below 10 get a leading zero: 7 gives "Phòng thi 07", 12 gives "Phòng thi 12".
    return (room < 10 ? u"Phòng thi 0"_s : u"Phòng thi "_s) + QString::number(room);
}

QString RoomText(const QVariant& room)
{
    if (room.isNull())
        return {};
    const qint64 n = room.toLongLong();
    // Only 0 to 9 are zero-padded: 7 gives "07", 12 gives "12", -3 stays "-3".
    return (n >= 0 && n < 10 ? u"0"_s : QString()) + QString::number(n);
}

QString BirthDateText(const QVariant& value)
{
    return ShownDate(value);
}

void DrawNotices(VPDocument& doc, const std::vector<NoticeCandidate>& candidates, const QString& groupName,
                 const QString& subjectName, const FontSpec& dataFont, const std::function<void()>& heading)
{
    // Two notices to a page, the first followed by two empty lines; the
    // count runs across rooms, so a room's first notice shares the page of
    // the last room's last one.
    int onPage = 0;
    // With three candidates, the first two share page one; before the third, onPage is 2, so a new
    // page starts and the count restarts at 0.
    for (const NoticeCandidate& c : candidates) {
        if (onPage == NoticesPerPage) {
            doc.NewPage();
            onPage = 0;
        }
        drawNotice(doc, c, groupName, subjectName, dataFont, heading);
        // Only the first notice on a page is followed by the two empty lines that part it from the
        // second.
        if (++onPage == 1)
            doc.Text(u"\r\n\r\n"_s);
    }
}

} // namespace examnotices
