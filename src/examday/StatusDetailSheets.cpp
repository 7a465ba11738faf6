/*
 * Prints the status detail sheets of an exam group, blank or filled with a subject's exam-day
 * details, one room to a page. ReadStatusSheets loads the group's candidates in room and seat
 * order together with its distinct room numbers; CheckStatusSheets refuses the data before any
 * print window opens; DrawStatusDetailSheets walks the candidate list once, room by room, to fill
 * each page's table. PrintStatusDetailSheets links these steps and remembers the last choice in a
 * shared static record, so the print window can redraw under either report code while that record
 * is available.
 */
#include "examday/StatusDetailSheets.h"

#include "common/LegacyRuntime.h"
#include "common/Messages.h"
#include "common/RecordsetHelpers.h"
#include "common/SmallHelpers.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/forms/Forms.h"
#include "platform/print/VPDocument.h"
#include "platform/text/VietTextHelper.h"
#include "print/PrintRun.h"
#include "print/ReportRegistry.h"
#include "print/RoomPageFrame.h"
#include "print/frmPrint.h"

#include <QPointer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// A Null value draws as an empty text; any other is decoded from the data character set.
QString decoded(const QVariant& value)
{
    return value.isNull() ? QString() : VietTextHelper::decode(value.toString(), DataCharset);
}

// Null gives an empty text; any other value is shown as its string, not decoded.
QString plain(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

// A registration's own name wins over the pupil list's only where the pupil
// list has none: candidates entered by hand are in no pupil list.
const QString BlankQuery = u"SELECT K.PhongThi, K.SttPhongThi, K.SBD, COALESCE(H.Hoten, K.Hoten) "
                           u"FROM exmDangKyThi AS K LEFT JOIN mDSHocsinh AS H ON H.Mahocsinh = K.MaHocSinh "
                           u"WHERE K.MaNhom = ? ORDER BY K.PhongThi, K.SttPhongThi, K.SBD, K.MaHocSinh"_s;
// The INNER JOIN keeps only candidates that have a detail row for the subject, so a candidate
// without one is missing from the filled sheets. The subject placeholder comes first in the text,
// before the group's.
const QString FilledQuery = u"SELECT K.PhongThi, K.SttPhongThi, K.SBD, COALESCE(H.Hoten, K.Hoten), "
                            u"C.DaThi, C.SoToThi, C.KyLuat, C.Notes "
                            u"FROM exmDangKyThi AS K LEFT JOIN mDSHocsinh AS H ON H.Mahocsinh = K.MaHocSinh "
                            u"INNER JOIN exmChitietThi AS C ON C.MaHocSinh = K.MaHocSinh AND C.MaMon = ? "
                            u"WHERE K.MaNhom = ? ORDER BY K.PhongThi, K.SttPhongThi, K.SBD, K.MaHocSinh"_s;

// A Null candidate number and an empty one both count as missing.
bool missingNumber(const StatusSheetCandidate& c)
{
    return c.number.isNull() || c.number.toString().isEmpty();
}

// A Null or zero room, or a Null or zero seat, counts as unassigned.
bool missingRoom(const StatusSheetCandidate& c)
{
    const auto none = [](const QVariant& v) { return v.isNull() || v.toLongLong() == 0; };
    return none(c.room) || none(c.seat);
}

// What the print window draws again under codes 2 and 3.
struct LastSheets
{
    // The choice is kept as a function so that a redraw reads the chooser's current selection
    // again.
    std::function<StatusSheetChoice()> choice;
    QPointer<QWidget> chooser;
    bool hadChooser = false;

    // Available once a choice is remembered, and, if a chooser was given, only while that widget
    // still exists and is loaded; QPointer turns null when the widget is destroyed.
    bool available() const { return bool(choice) && (!hadChooser || (chooser && Forms::isLoaded(chooser))); }
};

LastSheets& last()
{
    // One record for the whole process, shared by both report codes.
    static LastSheets sheets;
    return sheets;
}

} // namespace

StatusSheetData ReadStatusSheets(const db::Connection& year, const StatusSheetChoice& choice, bool filled)
{
    StatusSheetData data;
    data.filled = filled;
    db::Connection connection = year;
    db::Statement candidates(connection, filled ? FilledQuery : BlankQuery);
    // The bind order follows the placeholders: the filled query asks for the subject before the
    // group, the blank one for the group only.
    if (filled) {
        candidates.bind(1, choice.subjectCode);
        candidates.bind(2, choice.groupCode);
    } else {
        candidates.bind(1, choice.groupCode);
    }
    while (candidates.step()) {
        StatusSheetCandidate c;
        c.room = candidates.value(0);
        c.seat = candidates.value(1);
        c.number = candidates.value(2);
        c.name = candidates.value(3);
        if (filled) {
            c.attended = candidates.value(4);
            c.sheets = candidates.value(5);
            c.level = candidates.value(6);
            c.notes = candidates.value(7);
        }
        data.candidates.push_back(std::move(c));
    }

    // Room 0 and rooms without a number get no page, even though their candidates are in the list.
    db::Statement rooms(connection,
                        u"SELECT DISTINCT PhongThi FROM exmDangKyThi WHERE MaNhom = ? "
                        u"AND PhongThi IS NOT NULL AND PhongThi <> 0 ORDER BY PhongThi"_s);
    rooms.bind(1, choice.groupCode);
    while (rooms.step())
        data.rooms.push_back(rooms.value(0).toLongLong());
    return data;
}

// Refusals are checked in a fixed order: no candidate first; then, for blank sheets only, a
// missing number anywhere before a missing room anywhere. Filled sheets are never refused for
// numbers or rooms.
StatusSheetRefusal CheckStatusSheets(const StatusSheetData& data)
{
    if (data.candidates.empty())
        return StatusSheetRefusal::NoCandidate;
    if (data.filled)
        return StatusSheetRefusal::None;
    for (const StatusSheetCandidate& c : data.candidates)
        if (missingNumber(c))
            return StatusSheetRefusal::MissingNumber;
    for (const StatusSheetCandidate& c : data.candidates)
        if (missingRoom(c))
            return StatusSheetRefusal::MissingRoom;
    return StatusSheetRefusal::None;
}

QString StatusSheetRefusalMessage(StatusSheetRefusal refusal, bool filled)
{
    switch (refusal) {
    case StatusSheetRefusal::None: return {};
    case StatusSheetRefusal::NoCandidate:
        return filled ? u"Chưa có thông tin chi tiết về Nhóm-Môn này.<ix><bo Đóng>"_s
                      : u"Không có học sinh nào đăng ký dự thi tại nhóm này.<ix><bo Đóng>"_s;
    case StatusSheetRefusal::MissingNumber:
        return u"Tồn tại một số học sinh chưa được đánh số báo danh.<ix><bo Đóng>"_s;
    case StatusSheetRefusal::MissingRoom: return u"Tồn tại một số học sinh chưa được phân phòng thi.<ix><bo Đóng>"_s;
    }
    return {};
}

std::vector<QString> StatusSheetHeaders(bool filled)
{
    if (filled)
        return {u"STT"_s, u"Số báo danh"_s, u"Họ và tên"_s, u"Có mặt"_s, u"Số tờ"_s, u"Kỷ luật"_s, u"Ghi chú"_s};
    return {u"STT"_s,   u"Số báo danh"_s, u"Họ và tên"_s, u"Có mặt"_s,
            u"Số tờ"_s, u"Kỷ luật"_s,     u"Chũ ký"_s,    u"Ghi chú"_s};
}

// Each list has one width per header of the same form, seven for filled and eight for blank
// sheets.
std::vector<double> StatusSheetWidths(bool filled, double W)
{
    if (filled)
        return {0.7 * W / 14, 2 * W / 13, 3.6 * W / 13, W / 13, 0.7 * W / 14, 2 * W / 13, 3 * W / 13};
    return {0.7 * W / 14, 2 * W / 14, 3.6 * W / 14, W / 14, 0.7 * W / 14, 2 * W / 14, W / 14, 3 * W / 14};
}

QString StatusSheetLevelText(const QVariant& level)
{
    if (level.isNull())
        return {};
    // Levels 1 to 3 have a text; every other level, and Null, shows empty.
    switch (level.toLongLong()) {
    case 1: return u"Bị nhắc nhở"_s;
    case 2: return u"Lập biên bản"_s;
    case 3: return u"Bị trừ điểm"_s;
    default: return {};
    }
}

void DrawStatusDetailSheets(VPDocument& doc, const StatusSheetData& data, const StatusSheetChoice& choice,
                            const FontSpec& dataFont, const std::function<void()>& heading)
{
    const bool filled = data.filled;
    const std::vector<QString> headers = StatusSheetHeaders(filled);
    const QString title = VietTextHelper::ToUpper(u"Chi tiết tình trạng thi"_s, VietTextHelper::Unicode) + u' '
        + VietTextHelper::ToUpper(decoded(choice.groupName), VietTextHelper::Unicode);
    // The columns left-aligned in their data rows (from 1).
    const std::vector<int> leftColumns = filled ? std::vector<int>{3, 6, 7} : std::vector<int>{3};

    // One cursor shared by all pages: each page starts where the previous one stopped, so the list
    // is walked once in all.
    size_t next = 0; // the candidates are in room order
    roomprint::DrawRoomPages(doc, data.rooms.size(), [&](size_t k) {
        const qint64 room = data.rooms[k];
        // Candidates below this room are passed over, among them Null rooms, which read as 0, when
        // the rooms are positive; candidates are compared as numbers, like the room list.
        while (next < data.candidates.size() && data.candidates[next].room.toLongLong() < room)
            ++next;
        const size_t first = next;
        while (next < data.candidates.size() && data.candidates[next].room.toLongLong() == room)
            ++next;

        roomprint::RoomPage page;
        page.heading = heading;
        page.titleTexts = {title};
        page.lineFont = {dataFont.name, dataFont.size, {}};
        page.lines = {u"\r\n"_s, u"Môn thi: "_s + decoded(choice.subjectName) + u"\r\n"_s,
                      u"Phòng thi số : "_s + QString::number(room) + u"\r\n\r\n\r\n"_s};
        roomprint::RoomTable& table = page.table;
        table.headers = headers;
        table.widths = StatusSheetWidths(filled, doc.PageWidth() - doc.MarginLeft() - doc.MarginRight());
        // The page's table takes the candidates between first and next, those of this room only.
        table.rowCount = int(next - first);
        table.leftColumns = leftColumns;
        // The blank sheets print the seat, the number and the name only.
        table.row = [&data, first, filled](int r) {
            const StatusSheetCandidate& cand = data.candidates[first + size_t(r)];
            std::vector<QString> cells{plain(cand.seat), decoded(cand.number), decoded(cand.name)};
            if (filled)
                cells.insert(cells.end(),
                             {IsTrue(cand.attended) ? u"Có"_s : u"Không"_s, plain(cand.sheets),
                              StatusSheetLevelText(cand.level), decoded(cand.notes)});
            return cells;
        };
        return page;
    });
}

bool PrintStatusDetailSheets(QWidget* chooser, std::function<StatusSheetChoice()> choice, bool includeData)
{
    // The outer try covers the choice function itself, so an error it throws is shown under the
    // PrintDetail error number.
    HourglassCursor busy;
    try {
        const StatusSheetChoice chosen = choice ? choice() : StatusSheetChoice{};
        // The choice is remembered before the read, so it stays remembered even when the read
        // fails or the data is refused.
        LastSheets& remembered = last();
        remembered.choice = std::move(choice);
        remembered.chooser = chooser;
        remembered.hadChooser = chooser != nullptr;

        StatusSheetData data;
        try {
            // A read error is reported as a batch-open failure and nothing is printed.
            data = ReadStatusSheets(YearConnection, chosen, includeData);
        } catch (const db::DbException&) {
            ReportBatchOpenFailure(CaptureError(), true);
            return false;
        }
        // Every refusal comes before the print window is touched.
        const StatusSheetRefusal refusal = CheckStatusSheets(data);
        if (refusal != StatusSheetRefusal::None) {
            ShowMessage(ProductTitle(), StatusSheetRefusalMessage(refusal, includeData));
            return false;
        }

        // The chooser is hidden only once the data is accepted, so it stays open after any
        // refusal.
        if (chooser)
            chooser->hide();
        return printrun::Print(
            {printrun::Readout::Tight, printrun::ErrorNumberFailure(chooser, u"PrintDetail"_s)},
            [&](frmPrint& p) { DrawStatusDetailSheets(*p.VP, data, chosen, DataFont, [&p] { p.PrintHeaderText(); }); });
    } catch (...) {
        ShowErrorNumber(CaptureError(), chooser, u"PrintDetail"_s);
        return false;
    }
}

// Wraps a fixed choice in a function, so a redraw prints that same choice again.
bool PrintStatusDetailSheets(const StatusSheetChoice& choice, bool includeData, QWidget* chooser)
{
    return PrintStatusDetailSheets(
        chooser, [choice] { return choice; }, includeData);
}

void RegisterStatusSheetRedraws()
{
    // Each report code redraws with its own blank or filled setting, but both use the one
    // remembered choice.
    for (const bool filled : {false, true}) {
        reports::registerRedraw(
            filled ? ReportCode::FilledStatusDetailSheets : ReportCode::StatusDetailSheets,
            [] { return last().available(); },
            [filled] {
                // Checked again at run time, as the chooser may have closed since availability was
                // asked.
                if (!last().available())
                    return;
                // Works on a copy, since the call below overwrites the remembered record it reads
                // from.
                const LastSheets sheets = last();
                PrintStatusDetailSheets(sheets.chooser, sheets.choice, filled);
            });
    }
}
