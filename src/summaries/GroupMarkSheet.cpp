/*
 * Builds an exam group's mark sheet. ReadSheet runs three bound queries on the year database (the
 * group's subjects, its registrations joined to both pupil lists, and its marks) into one
 * SheetData. CheckSheet then decides whether the sheet can be shown. SheetPages sorts pupil
 * indices and cuts them into pages. RowTexts and MarkText give the cell texts, and DrawSheet
 * prints each page as a table of the chosen columns. Pages hold indices into SheetData::pupils, so
 * the same, unchanged SheetData must be passed to SheetPages, RowTexts and DrawSheet.
 */
#include "summaries/GroupMarkSheet.h"

#include "common/ShownValues.h"
#include "platform/db/Connection.h"
#include "platform/db/ValueOrder.h"
#include "platform/print/VPDocument.h"
#include "platform/text/VietTextHelper.h"
#include "print/RoomCandidatePrint.h"

#include <QLocale>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace groupmarksheet {

namespace {

// A Null value becomes an empty string without being decoded. Any other value is decoded from the
// given data character set.
QString text(const QVariant& value, int charset)
{
    return value.isNull() ? QString() : VietTextHelper::decode(value.toString(), charset);
}

// Nulls after every value.
int compareVariants(const QVariant& a, const QVariant& b, bool asNumbers)
{
    if (a.isNull() || b.isNull())
        return int(a.isNull()) - int(b.isNull());
    if (asNumbers) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

} // namespace

// Both codes go through db::NoCaseKey, as ReadSheet stored them. An unknown pupil or subject gives
// an invalid QVariant, which MarkText shows as empty.
QVariant SheetData::markOf(const QString& pupilCode, const QString& subjectCode) const
{
    const auto pupil = marks.constFind(db::NoCaseKey(pupilCode));
    if (pupil == marks.cend())
        return {};
    return pupil->value(db::NoCaseKey(subjectCode));
}

SheetData ReadSheet(const db::Connection& year, const QString& schoolDbPath, const QString& groupCode)
{
    SheetData data;

    // Subjects are ordered by display order and then code. This order fixes the subject columns in
    // the headers, the column keys and every row.
    db::Statement subjects(year,
                           u"SELECT p.MaMon, m.Tenmon FROM exmPhanNhomMon AS p "
                           u"INNER JOIN mDSMonhoc AS m ON m.Mamon = p.MaMon "
                           u"WHERE p.MaNhom = ? ORDER BY m.STTMon, p.MaMon"_s);
    subjects.bind(1, groupCode);
    while (subjects.step())
        data.subjects.append({subjects.value(0).toString(), subjects.value(1).toString()});

    // Every registration: the pupil lists only add what they know, so a
    // candidate who is in neither keeps the data of his registration.
    db::Connection connection = year; // a shared handle: the same database
    // The school file is attached through a copy of the connection. The name it returns is spliced
    // into the SQL text, because a schema name cannot be a bound parameter.
    const QString school = connection.attachFile(schoolDbPath);
    // The left joins keep every registration. The name comes from the year list first and
    // otherwise from the registration. Birth date and gender come from the school list first and
    // otherwise from the registration. Class comes only from the year list, so it is Null for a
    // candidate who is not in that list.
    db::Statement pupils(year,
                         u"SELECT K.MaHocSinh, K.SBD, COALESCE(H.Hoten, K.Hoten), "
                         u"COALESCE(H.HotenIndex, K.HotenIndex), COALESCE(S.Ngaysinh, K.Ngaysinh), "
                         u"COALESCE(S.Gioitinh, K.Gioitinh), H.Tenlop, K.PhongThi, K.SttPhongThi "
                         u"FROM exmDangKyThi AS K "
                         u"LEFT JOIN main.mDSHocsinh AS H ON H.Mahocsinh = K.MaHocSinh "
                         u"LEFT JOIN "_s
                             + school
                             + u".mDSHocsinh AS S ON S.Mahocsinh = K.MaHocSinh "
                               u"WHERE K.MaNhom = ? ORDER BY K.PhongThi, K.SttPhongThi, K.SBD"_s);
    pupils.bind(1, groupCode);
    while (pupils.step()) {
        Pupil p;
        p.pupilCode = pupils.value(0).toString();
        p.number = pupils.value(1);
        p.name = pupils.value(2);
        p.nameIndex = pupils.value(3);
        p.born = pupils.value(4);
        p.gender = pupils.value(5);
        p.className = pupils.value(6);
        p.room = pupils.value(7);
        p.seat = pupils.value(8);
        data.pupils.push_back(std::move(p));
    }

    // One row per stored mark of any pupil registered in the group. Rows with a Null MarkValue
    // still count in markRows. A repeated pupil–subject pair overwrites the hash entry but is
    // counted twice.
    db::Statement marks(year,
                        u"SELECT d.MaHocSinh, d.MaMon, d.MarkValue FROM exmDiem AS d "
                        u"INNER JOIN exmDangKyThi AS k ON k.MaHocSinh = d.MaHocSinh WHERE k.MaNhom = ?"_s);
    marks.bind(1, groupCode);
    while (marks.step()) {
        data.marks[db::NoCaseKey(marks.value(0).toString())].insert(db::NoCaseKey(marks.value(1).toString()),
                                                                    marks.value(2));
        ++data.markRows;
    }
    return data;
}

// The room check runs first, so an unroomed group is reported that way even when it also lacks
// marks. With no pupils any_of is false, and an empty group then falls through to NoSubjects or
// NoCandidates.
Refusal CheckSheet(const SheetData& data)
{
    const bool unassigned = std::any_of(data.pupils.begin(), data.pupils.end(),
                                        [](const Pupil& p) { return p.room.isNull() || p.room.toLongLong() == 0; });
    if (unassigned)
        return Refusal::UnassignedRooms;
    if (data.subjects.isEmpty())
        return Refusal::NoSubjects;
    if (data.pupils.empty())
        return Refusal::NoCandidates;
    if (data.markRows == 0)
        return Refusal::NoMarks;
    return Refusal::None;
}

// Refusal::None has no message and gives an empty string.
QString RefusalMessage(Refusal refusal)
{
    switch (refusal) {
    case Refusal::UnassignedRooms:
        return u"Bạn chưa thực hiện phân phòng thi cho nhóm này. Hãy kiểm tra lại!.<ix><bo Đóng>"_s;
    case Refusal::NoSubjects: return u"Bạn chưa quy định các môn thi cho nhóm này. Hãy kiểm tra lại!<ix><bo Đóng>"_s;
    case Refusal::NoCandidates:
        return u"Không có học sinh nào đăng ký dự thi nhóm này. Hãy kiểm tra lại!<ix><bo Đóng>"_s;
    case Refusal::NoMarks: return u"Bạn chưa nhập điểm cho học sinh của nhóm này. Hãy kiểm tra lại!<ix><bo Đóng>"_s;
    case Refusal::None: break;
    }
    return {};
}

std::vector<SheetPage> SheetPages(const SheetData& data, Layout layout, int charset)
{
    // The pupils themselves are never moved: their indices are sorted, and pages refer back to
    // data.pupils. stable_sort keeps the query's room, seat and number order among equal keys.
    std::vector<int> order(data.pupils.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    const auto& pupils = data.pupils;
    if (layout == Layout::ByRoom) {
        std::stable_sort(order.begin(), order.end(), [&pupils](int a, int b) {
            const Pupil &x = pupils[size_t(a)], &y = pupils[size_t(b)];
            // By room, room and seat compare as numbers and the candidate number compares as text.
            if (const int c = compareVariants(x.room, y.room, true))
                return c < 0;
            if (const int c = compareVariants(x.seat, y.seat, true))
                return c < 0;
            return compareVariants(x.number, y.number, false) < 0;
        });
    } else {
        // By class, the class name, the name's sort key and the name all compare as
        // case-insensitive text. Null class names go last.
        std::stable_sort(order.begin(), order.end(), [&pupils](int a, int b) {
            const Pupil &x = pupils[size_t(a)], &y = pupils[size_t(b)];
            if (const int c = compareVariants(x.className, y.className, false))
                return c < 0;
            if (const int c = compareVariants(x.nameIndex, y.nameIndex, false))
                return c < 0;
            return compareVariants(x.name, y.name, false) < 0;
        });
    }

    std::vector<SheetPage> pages;
    // A new page starts whenever the group key differs from the first pupil of the current page.
    // Because sorting brings equal keys together, rooms 1, 1, 2 give pages [1, 1] and [2]. All
    // classless pupils share one page, since two Nulls compare equal.
    const auto sameGroup = [&](int a, int b) {
        const Pupil &x = pupils[size_t(a)], &y = pupils[size_t(b)];
        return layout == Layout::ByRoom ? compareVariants(x.room, y.room, true) == 0
                                        : compareVariants(x.className, y.className, false) == 0;
    };
    for (const int i : order) {
        if (pages.empty() || !sameGroup(pages.back().pupils.front(), i))
            pages.emplace_back();
        pages.back().pupils.push_back(i);
    }
    for (SheetPage& page : pages) {
        const Pupil& first = pupils[size_t(page.pupils.front())];
        const QString n = QString::number(page.pupils.size());
        if (layout == Layout::ByRoom) {
            // The room title prints the raw stored room value. The class title is decoded from the
            // data character set.
            page.title = u"Phòng thi số : "_s + (first.room.isNull() ? QString() : first.room.toString());
            page.count = u"Số thí sinh : "_s + n;
        } else {
            page.title = u"Tên lớp : "_s + text(first.className, charset);
            page.count = u"Số học sinh : "_s + n;
        }
    }
    return pages;
}

// Seven fixed headers, matching FirstSubjectColumn = 7, then one per subject. On screen the
// subject names are trimmed; PrintHeaders leaves them as decoded.
QStringList ScreenHeaders(const QList<Subject>& subjects, int charset)
{
    QStringList headers{u"STT"_s,        u"Số\nbáo danh"_s, u"Họ tên"_s,   u"Ngày sinh"_s,
                        u"Giới\ntính"_s, u"Tên\nlớp"_s,     u"Phòng thi"_s};
    for (const Subject& s : subjects)
        headers << VietTextHelper::decode(s.name, charset).trimmed();
    return headers;
}

QStringList PrintHeaders(const QList<Subject>& subjects, int charset)
{
    QStringList headers{u"STT"_s,       u"Số báo danh"_s, u"Họ và tên"_s, u"Ngày sinh"_s,
                        u"Giới tính"_s, u"Tên lớp"_s,     u"Phòng thi"_s};
    for (const Subject& s : subjects)
        headers << VietTextHelper::decode(s.name, charset);
    return headers;
}

// Seven fixed keys, then the lower-cased subject codes, then "mahocsinh". That makes one more
// entry than the headers, for the hidden pupil code.
QStringList ColumnKeys(const QList<Subject>& subjects)
{
    QStringList keys{u"sttphongthi"_s, u"sbd"_s, u"hoten"_s, u"ngaysinh"_s, u"gioitinh"_s, u"tenlop"_s, u"phongthi"_s};
    for (const Subject& s : subjects)
        keys << s.code.toLower();
    keys << u"mahocsinh"_s;
    return keys;
}

// An invalid value (a mark missing from the hash) or a Null gives an empty string. Text that is
// not a number is returned unchanged. Numbers use the shortest round-trip form, so 7.30 prints as
// "7.3" and 8.0 as "8".
QString MarkText(const QVariant& mark)
{
    if (mark.isNull() || !mark.isValid())
        return {};
    bool ok = false;
    const double value = mark.toDouble(&ok);
    if (!ok)
        return mark.toString();
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

// Cells are built in Column order, so a cell's index equals its Column value; subjects follow
// ColRoom in data.subjects order.
QStringList RowTexts(const SheetData& data, const Pupil& pupil, int place, Layout layout, int charset)
{
    QStringList cells;
    cells << (layout == Layout::ByRoom ? (pupil.seat.isNull() ? QString() : pupil.seat.toString())
                                       : QString::number(place));
    cells << text(pupil.number, charset);
    cells << text(pupil.name, charset);
    cells << ShownDate(pupil.born);
    cells << ShownGender(pupil.gender, NoGender::ShownEmpty);
    cells << text(pupil.className, charset);
    cells << (pupil.room.isNull() ? QString() : pupil.room.toString());
    for (const Subject& s : data.subjects)
        cells << MarkText(data.markOf(pupil.pupilCode, s.code));
    return cells;
}

// For each page: the caller's heading, the upper-cased group title, the data font, the title and
// count lines, then a table of k columns and n + 1 rows. Row 1 holds the headers and pupil r is in
// row r + 2. Printed column c shows grid column columns[c - 1].column, and an index past the texts
// gives an empty cell.
void DrawSheet(VPDocument& doc, const SheetData& data, Layout layout, const QString& groupName,
               const std::vector<PrintColumn>& columns, const FontSpec& dataFont, int charset,
               const std::function<void()>& heading)
{
    const QStringList headers = PrintHeaders(data.subjects, charset);
    std::vector<double> gridWidths;
    for (const PrintColumn& c : columns)
        gridWidths.push_back(c.width);
    const int k = int(columns.size());
    const std::vector<SheetPage> pages = SheetPages(data, layout, charset);
    for (size_t i = 0; i < pages.size(); ++i) {
        const SheetPage& page = pages[i];
        if (heading)
            heading();
        doc.Text(u"\r\n\r\n"_s);
        doc.setTextAlign(vp::AlignCenterMiddle);
        doc.Text(VietTextHelper::ToUpper(u"Bảng điểm nhóm "_s + groupName, VietTextHelper::Unicode) + u"\r\n"_s);
        doc.setFontName(dataFont.name);
        if (dataFont.size > 0)
            doc.setFontSize(dataFont.size);
        doc.setFontBold(false);
        doc.Text(u"\r\n"_s);
        doc.Text(page.title + u"\r\n"_s);
        doc.Text(page.count + u"\r\n\r\n\r\n"_s);

        // The printable width is recomputed on each page from the document's page width and
        // margins, and the column widths are fitted to it.
        const double W = doc.PageWidth() - doc.MarginLeft() - doc.MarginRight();
        const std::vector<double> widths = roomprint::ColumnWidths(gridWidths, W);
        const int n = int(page.pupils.size());
        doc.StartTable();
        doc.setTableBorder(vp::BorderAll);
        doc.setTableCell(vp::TableCols, QVariant(k));
        doc.setTableCell(vp::TableRows, QVariant(n + 1));
        doc.setTableCell(vp::CellAlign, 0, 0, QVariant(int(vp::AlignCenterMiddle)));
        for (int c = 1; c <= k; ++c) {
            const int column = columns[size_t(c - 1)].column;
            doc.setTableCell(vp::ColWidth, 0, c, QVariant(widths[size_t(c - 1)]));
            doc.setTableCell(vp::CellText, 1, c, QVariant(column < headers.size() ? headers.at(column) : QString()));
            doc.setTableCell(vp::CellFontBold, 1, c, QVariant(true));
        }
        doc.setTableCell(vp::RowIsHeader, 1, 0, QVariant(true));
        for (int r = 0; r < n; ++r) {
            const QStringList cells
                = RowTexts(data, data.pupils[size_t(page.pupils[size_t(r)])], r + 1, layout, charset);
            for (int c = 1; c <= k; ++c) {
                const int column = columns[size_t(c - 1)].column;
                doc.setTableCell(vp::CellText, r + 2, c,
                                 QVariant(column < cells.size() ? cells.at(column) : QString()));
                // Only the name column is turned left. Every other cell keeps the centred
                // alignment set on cell 0,0.
                if (column == ColName)
                    doc.setTableCell(vp::CellAlign, r + 2, c, QVariant(int(vp::AlignLeftMiddle)));
            }
        }
        doc.EndTable();
        // A new page is started only between two sheet pages, so the last page adds no blank page
        // after it.
        if (i + 1 < pages.size())
            doc.NewPage();
    }
}

} // namespace groupmarksheet
