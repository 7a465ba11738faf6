/*
 * Reads an exam group's registrations for the printed room lists, checks them and draws one run of
 * pages per room. ReadRoomLists fills RoomListData with three queries on the same bound group
 * code: the listed candidates sorted by room and seat, counts over all the group's registrations,
 * and the distinct nonzero rooms in ascending order. CheckRoomLists turns the counts into the
 * first refusal that applies. DrawRoomLists hands roomprint::DrawRoomPages one RoomPage per entry
 * of data.rooms, cutting the sorted candidates into each room's run. Widths and headers depend
 * only on the layout, so each row's cells follow ColumnHeaders' column order.
 */
#include "candidates/RoomLists.h"

#include "common/LegacyRuntime.h"
#include "common/ShownValues.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "platform/print/VPDocument.h"
#include "platform/text/VietTextHelper.h"
#include "print/RoomPageFrame.h"

#include <QDate>
#include <QDateTime>

using namespace Qt::StringLiterals;

namespace roomlists {

namespace {

// In twips, like every width of the table; ColumnWidths takes it off the printable width before
// sharing out the rest.
constexpr double SeatColumnWidth = 600;
constexpr double RowHeightTwips = 300;

QString decoded(const QVariant& value)
{
    // A Null value shows as an empty text; anything else is read as text and decoded from the data
    // character set.
    return value.isNull() ? QString() : VietTextHelper::decode(value.toString(), DataCharset);
}

} // namespace

RoomListLayout LayoutForDataType(int examDataType)
{
    // Only data type 1 gets the own-candidates layout; any other value, 0 included, gets the class
    // layout.
    return examDataType == 1 ? RoomListLayout::OwnCandidates : RoomListLayout::Classes;
}

RoomListData ReadRoomLists(const db::Connection& year, const QString& schoolDbPath, const QString& groupCode,
                           RoomListLayout layout)
{
    RoomListData data;
    data.layout = layout;
    db::Connection connection = year;

    QString sql;
    if (layout == RoomListLayout::OwnCandidates) {
        // The own-candidates query selects NULL for the class and birthplace so both queries give
        // the same eight columns, read by index below.
        sql = u"SELECT PhongThi, SttPhongThi, SBD, Hoten, NULL, Ngaysinh, Gioitinh, NULL FROM exmDangKyThi "
              u"WHERE MaNhom = ? ORDER BY PhongThi, SttPhongThi"_s;
    } else {
        // The attached name is spliced into the SQL text because a schema name cannot be bound;
        // the inner joins leave out a registration whose pupil is missing from either list, while
        // the counts below still include it.
        const QString school = connection.attachFile(schoolDbPath);
        sql = u"SELECT K.PhongThi, K.SttPhongThi, K.SBD, K.Hoten, H.Tenlop, K.Ngaysinh, K.Gioitinh, NS.Noisinh "
              u"FROM exmDangKyThi AS K INNER JOIN main.mDSHocsinh AS H ON H.Mahocsinh = K.Mahocsinh "
              u"INNER JOIN "_s
            + school
            + u".mDSHocsinh AS NS ON NS.Mahocsinh = K.Mahocsinh "
              u"WHERE K.MaNhom = ? ORDER BY K.PhongThi, K.SttPhongThi"_s;
    }
    db::Statement candidates(connection, sql);
    candidates.bind(1, groupCode);
    while (candidates.step()) {
        RoomListCandidate c;
        c.room = candidates.value(0);
        c.seat = candidates.value(1);
        c.number = candidates.value(2);
        c.name = candidates.value(3);
        c.className = candidates.value(4);
        c.birthDate = candidates.value(5);
        c.gender = candidates.value(6);
        c.birthplace = candidates.value(7);
        data.candidates.push_back(std::move(c));
    }

    // Counted over every registration of the group, so CheckRoomLists can refuse one that the
    // joins left out of the list; COALESCE gives 0 instead of Null for a group with no
    // registration.
    db::Statement counts(connection,
                         u"SELECT COUNT(*), "
                         u"COALESCE(SUM(CASE WHEN SBD IS NULL OR SBD = '' THEN 1 ELSE 0 END), 0), "
                         u"COALESCE(SUM(CASE WHEN PhongThi IS NULL OR PhongThi = 0 OR SttPhongThi IS NULL "
                         u"OR SttPhongThi = 0 THEN 1 ELSE 0 END), 0) "
                         u"FROM exmDangKyThi WHERE MaNhom = ?"_s);
    counts.bind(1, groupCode);
    if (counts.step()) {
        data.registrations = counts.value(0).toInt();
        data.withoutNumber = counts.value(1).toInt();
        data.withoutRoom = counts.value(2).toInt();
    }

    // Rooms come from the registrations, not from the listed candidates, so a room whose
    // candidates were all left out still gets a page with 0 candidates.
    db::Statement rooms(connection,
                        u"SELECT DISTINCT PhongThi FROM exmDangKyThi WHERE MaNhom = ? "
                        u"AND PhongThi IS NOT NULL AND PhongThi <> 0 ORDER BY PhongThi"_s);
    rooms.bind(1, groupCode);
    while (rooms.step())
        data.rooms.push_back(rooms.value(0).toLongLong());
    return data;
}

RoomListRefusal CheckRoomLists(const RoomListData& data)
{
    // Tested before the counts: in the class layout an empty list can come with registrations
    // whose pupils were all left out.
    if (data.candidates.empty())
        return RoomListRefusal::NoCandidate;
    if (data.withoutNumber > 0)
        return RoomListRefusal::MissingNumber;
    if (data.withoutRoom > 0)
        return RoomListRefusal::MissingRoom;
    return RoomListRefusal::None;
}

QString RefusalMessage(RoomListRefusal refusal)
{
    switch (refusal) {
    case RoomListRefusal::None: return {};
    case RoomListRefusal::NoCandidate: return u"Không có học sinh nào đăng ký dự thi nhóm này.<ix><bo Đóng>"_s;
    case RoomListRefusal::MissingNumber: return u"Tồn tại một số học sinh chưa được đánh số báo danh.<ix><bo Đóng>"_s;
    case RoomListRefusal::MissingRoom: return u"Tồn tại một số học sinh chưa được phân phòng thi.<ix><bo Đóng>"_s;
    }
    return {};
}

std::vector<double> ColumnWidths(RoomListLayout layout, double printableWidth)
{
    static const std::vector<double> classes = {1.3, 2.7, 0.6, 1.2, 1.1, 3.1};
    static const std::vector<double> own = {1.3, 3, 1.2, 1.1, 3.4};
    // Example: a printable width of 10600 gives a unit of 1000; each factor list adds up to 10, so
    // the columns add up to 600 + 10000 = 10600.
    const double unit = (printableWidth - SeatColumnWidth) / 10.0;
    std::vector<double> widths{SeatColumnWidth};
    for (const double factor : layout == RoomListLayout::Classes ? classes : own)
        widths.push_back(unit * factor);
    return widths;
}

std::vector<QString> ColumnHeaders(RoomListLayout layout)
{
    if (layout == RoomListLayout::Classes)
        return {u"STT"_s, u"Số báo danh"_s, u"Họ và tên"_s, u"Lớp"_s, u"Ngày sinh"_s, u"Giới tính"_s, u"Nơi sinh"_s};
    return {u"STT"_s, u"Số báo danh"_s, u"Họ và tên"_s, u"Ngày sinh"_s, u"Giới tính"_s, u"Nơi sinh"_s};
}

void DrawRoomLists(VPDocument& doc, const RoomListData& data, const QString& groupName, const FontSpec& dataFont,
                   const std::function<void()>& heading)
{
    const bool classes = data.layout == RoomListLayout::Classes;
    const std::vector<QString> headers = ColumnHeaders(data.layout);
    const QString title = VietTextHelper::ToUpper(u"danh sách thí sinh dự thi"_s, VietTextHelper::Unicode) + u' '
        + VietTextHelper::ToUpper(decoded(groupName), VietTextHelper::Unicode);

    // The candidates are in room order: each room's run starts where the
    // previous one ended.
    size_t next = 0;
    // `next` is shared by every call and only moves forward, so pages must be asked for with k =
    // 0, 1, … in order; candidates whose room is below the page's room (Null reads as 0) are
    // skipped, and the room's run ends at the first candidate of a higher room.
    roomprint::DrawRoomPages(doc, data.rooms.size(), [&](size_t k) {
        const qint64 room = data.rooms[k];
        while (next < data.candidates.size() && data.candidates[next].room.toLongLong() < room)
            ++next;
        const size_t first = next;
        while (next < data.candidates.size() && data.candidates[next].room.toLongLong() == room)
            ++next;
        const int n = int(next - first);

        roomprint::RoomPage page;
        page.heading = heading;
        page.titleTexts = {title};
        page.lineFont = {dataFont.name, dataFont.size, {}};
        // A blank line, the room number, the count and another blank line, each ended by CR LF,
        // above the table.
        page.lines = {u"\r\n"_s, u"Phòng thi số : "_s + QString::number(room) + u"\r\n"_s,
                      u"Số thí sinh : "_s + QString::number(n) + u"\r\n\r\n"_s};
        roomprint::RoomTable& table = page.table;
        table.headers = headers;
        table.widths = ColumnWidths(data.layout, doc.PageWidth() - doc.MarginLeft() - doc.MarginRight());
        table.rowCount = n;
        table.rowHeight = RowHeightTwips;
        table.leftColumns = {3};
        table.headerFont.bold = true;
        // `first` is captured by value and `data` by reference: table row r is candidate first +
        // r, and `data` must outlive the drawing.
        table.row = [&data, first, classes](int r) {
            const RoomListCandidate& cand = data.candidates[first + size_t(r)];
            // The seat is shown as stored, without decoding; the number and the name are decoded.
            std::vector<QString> cells{cand.seat.isNull() ? QString() : cand.seat.toString(), decoded(cand.number),
                                       decoded(cand.name)};
            if (classes)
                cells.push_back(decoded(cand.className));
            cells.push_back(ShownDate(cand.birthDate));
            cells.push_back(ShownGender(cand.gender));
            // The own-candidates layout ends with an empty birthplace cell, so both layouts give
            // as many cells as ColumnHeaders has headers, 7 and 6.
            cells.push_back(classes ? decoded(cand.birthplace) : QString());
            return cells;
        };
        return page;
    });
}

} // namespace roomlists
