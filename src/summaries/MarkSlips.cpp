/*
 * Prints the mark slips of one exam room. ReadSlipCandidates, ReadSlipSubjects and ReadRoomMarks
 * read a group's room from the year database. GroupItems turns the subjects into print items
 * followed by bonus, deduction and total, and PlaceItems fixes each item's cell once for the whole
 * run. DrawMarkSlips draws one borderless five-column table per candidate: drawParticulars fills
 * the heading and particulars, and ItemText fills each item's cell. The first slip's measured
 * height sets how many slips fit on a page. The message functions give the texts for the caller's
 * refusals.
 */
#include "summaries/MarkSlips.h"

#include "common/LegacyRuntime.h"
#include "common/ShownValues.h"
#include "data/CurrentExam.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/ValueOrder.h"
#include "platform/print/VPDocument.h"
#include "platform/text/VietTextHelper.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace markslips {

namespace {

// The first row of the item lines.
constexpr int FirstItemRow = 9;
constexpr int Columns = 5;
constexpr double HeadingFontSize = 10;
// The title's own font: a capitals font, so it prints in capitals.
const QString TitleFont = u".VnTimeH"_s;

// The codes as their NOCASE columns match them.
QString markKey(const QString& candidate, const QString& subject)
{
    return db::NoCaseKey(candidate) + u'\x1f' + db::NoCaseKey(subject);
}

QString decoded(const QVariant& value, int charset)
{
    return value.isNull() ? QString() : VietTextHelper::decode(value.toString(), charset);
}

// A stored number as the slip prints it; empty for Null.
QString numberText(const QVariant& value)
{
    if (value.isNull())
        return {};
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? MarkText(number) : value.toString();
}

void setText(VPDocument& doc, int row, int col, const QString& text)
{
    doc.setTableCell(vp::CellText, row, col, QVariant(text));
}

void span(VPDocument& doc, int row, int col, int columns)
{
    doc.setTableCell(vp::ColSpan, row, col, QVariant(columns));
}

} // namespace

// ---- Messages ----------------------------------------------------------------

QString LoadRefusalMessage(LoadRefusal refusal)
{
    switch (refusal) {
    case LoadRefusal::NoExamOpen:
        return u"<b>Chưa có dữ liệu kỳ thi nào được mở!<nb><br>Không thể thực hiện được chức năng này.<ix><bo Đóng>"_s;
    case LoadRefusal::NoGroup: return u"Chưa tồn tại nhóm thi<bo Thoát><ix>"_s;
    case LoadRefusal::None: break;
    }
    return {};
}

QString NoCandidateMessage()
{
    return u" Không tồn tại học sinh nào trong phòng.<bo Thoát><ix>"_s;
}

// Returns an empty string when both are ticked. Otherwise it names what is missing, checking the
// case where both are missing first.
QString TickRefusalMessage(bool candidateTicked, bool itemTicked)
{
    if (!candidateTicked && !itemTicked)
        return u" Bạn phải chọn học sinh hoặc giá trị để in.<bo Chấp nhận><ix>"_s;
    if (!candidateTicked)
        return u" Bạn phải chọn học sinh.<bo Chấp nhận><ix>"_s;
    if (!itemTicked)
        return u" Bạn phải chọn giá trị để in.<bo Chấp nhận><ix>"_s;
    return {};
}

// ---- Reading -------------------------------------------------------------------

std::vector<SlipGroup> ReadSlipGroups(const db::Connection& year)
{
    const QList<ExamGroupEntry> groups = ReadExamGroupList(year);
    return {groups.begin(), groups.end()};
}

std::vector<qint64> ReadSlipRooms(const db::Connection& year, const QString& groupCode)
{
    const QList<qint64> rooms = ReadExamGroupRooms(year, groupCode);
    return {rooms.begin(), rooms.end()};
}

// Digit runs compare as numbers, so "A9" sorts before "A10": the letters match, then the runs "9"
// and "10" have lengths 1 and 2.
int CompareNumbers(const QString& a, const QString& b)
{
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a.at(i)) && isDigit(b.at(j))) {
            // Runs of digits compare by value: leading zeros dropped, then
            // the longer run is the larger, then digit by digit.
            qsizetype i0 = i, j0 = j;
            while (i0 < a.size() && a.at(i0) == u'0')
                ++i0;
            while (j0 < b.size() && b.at(j0) == u'0')
                ++j0;
            qsizetype i1 = i0, j1 = j0;
            while (i1 < a.size() && isDigit(a.at(i1)))
                ++i1;
            while (j1 < b.size() && isDigit(b.at(j1)))
                ++j1;
            // Once leading zeros are stripped, a longer run is the larger number: "120" against
            // "99" gives 3 digits against 2, so the result is 1.
            if (i1 - i0 != j1 - j0)
                return i1 - i0 < j1 - j0 ? -1 : 1;
            if (const int c = QStringView(a).mid(i0, i1 - i0).compare(QStringView(b).mid(j0, j1 - j0)); c != 0)
                return c < 0 ? -1 : 1;
            i = i1;
            j = j1;
            continue;
        }
        // Characters outside digit runs compare by UTF-16 code unit, so the comparison is
        // case-sensitive.
        if (a.at(i) != b.at(j))
            return a.at(i) < b.at(j) ? -1 : 1;
        ++i;
        ++j;
    }
    // When one string runs out first it sorts first, so "A1" comes before "A1b".
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0; // "A01" before "A1"
}

std::vector<SlipCandidate> ReadSlipCandidates(const db::Connection& year, const QString& groupCode, qint64 room)
{
    // The sort keys sit beside each candidate only until the sort is done; only the candidates are
    // returned.
    struct Read
    {
        SlipCandidate candidate;
        qint64 seat;       // 0: none
        qint64 orderIndex; // 0: none
        QString number;
    };
    std::vector<Read> read;
    db::Statement s(year,
                    u"SELECT MaHocSinh, Hoten, SBD, Gioitinh, Ngaysinh, MarkAdd, MarkEx, MarkTotal, "
                    u"COALESCE(SttPhongThi, 0), COALESCE(SBDIndex, 0) "
                    u"FROM exmDangKyThi WHERE MaNhom = ? AND PhongThi = ?"_s);
    s.bind(1, groupCode);
    s.bind(2, room);
    // Null seats and indices are coalesced to 0, and max with 0 also turns negative values into 0,
    // so both count as having none.
    while (s.step())
        read.push_back({{s.value(0).toString(), s.value(1), s.value(2), s.value(3), s.value(4), s.value(5), s.value(6),
                         s.value(7)},
                        std::max<qint64>(s.value(8).toLongLong(), 0),
                        std::max<qint64>(s.value(9).toLongLong(), 0), s.value(2).toString()});
    // By seat, candidates without one after the seated; then by the
    // number's order index, then by the number itself in numeric order.
    const auto last = [](qint64 v) { return v > 0 ? v : std::numeric_limits<qint64>::max(); };
    // The last lambda maps 0 to the largest qint64, so seats 2, 0, 1 sort as 1, 2, 0. The final
    // tie on the candidate code gives std::sort, which is not stable, a repeatable order.
    std::sort(read.begin(), read.end(), [&](const Read& a, const Read& b) {
        if (a.seat != b.seat)
            return last(a.seat) < last(b.seat);
        if (a.orderIndex != b.orderIndex)
            return last(a.orderIndex) < last(b.orderIndex);
        if (const int c = CompareNumbers(a.number, b.number); c != 0)
            return c < 0;
        return a.candidate.code < b.candidate.code;
    });
    std::vector<SlipCandidate> out;
    out.reserve(read.size());
    for (Read& r : read)
        out.push_back(std::move(r.candidate));
    return out;
}

// A subject is letter-marked only when RegulationType is 2; a Null or any other type is marked
// with numbers. Subjects come ordered by code.
std::vector<SlipSubject> ReadSlipSubjects(const db::Connection& year, const QString& groupCode)
{
    std::vector<SlipSubject> out;
    db::Statement s(year,
                    u"SELECT P.MaMon, M.Tenmon, P.RegulationType FROM mDSMonhoc AS M INNER JOIN exmPhanNhomMon AS P "
                    u"ON M.Mamon = P.MaMon WHERE P.MaNhom = ? ORDER BY P.MaMon"_s);
    s.bind(1, groupCode);
    while (s.step())
        out.push_back({s.value(0).toString(), s.value(1).toString(), !s.value(2).isNull() && s.value(2).toInt() == 2});
    return out;
}

// A repeated candidate–subject pair replaces the earlier mark.
void RoomMarks::add(const QString& candidate, const QString& subject, double mark)
{
    m_marks.insert(markKey(candidate, subject), mark);
}

std::optional<double> RoomMarks::find(const QString& candidate, const QString& subject) const
{
    const auto it = m_marks.constFind(markKey(candidate, subject));
    if (it == m_marks.constEnd())
        return std::nullopt;
    return *it;
}

// Null marks are filtered out, so an unmarked subject has no entry and its slip item shows only
// the label. The room is bound first here, matching the placeholder order.
RoomMarks ReadRoomMarks(const db::Connection& year, const QString& groupCode, qint64 room)
{
    RoomMarks marks;
    db::Statement s(year,
                    u"SELECT R.MaHocSinh, D.MaMon, D.MarkValue FROM exmDangKyThi AS R INNER JOIN exmDiem AS D "
                    u"ON R.MaHocSinh = D.MaHocSinh "
                    u"WHERE R.PhongThi = ? AND R.MaNhom = ? AND D.MarkValue IS NOT NULL"_s);
    s.bind(1, room);
    s.bind(2, groupCode);
    while (s.step())
        marks.add(s.value(0).toString(), s.value(1).toString(), s.value(2).toDouble());
    return marks;
}

// ---- Print items and texts ----------------------------------------------------

std::vector<SlipItem> GroupItems(const std::vector<SlipSubject>& subjects, int charset)
{
    // Subjects keep their read order, and the three fixed items always follow them; the extra 3
    // reserved are for those items.
    std::vector<SlipItem> items;
    items.reserve(subjects.size() + 3);
    for (const SlipSubject& subject : subjects)
        items.push_back(
            {ItemKind::Subject, VietTextHelper::decode(subject.name, charset), subject.code, subject.letterMarked});
    items.push_back({ItemKind::Bonus, u"Điểm cộng "_s});
    items.push_back({ItemKind::Deduction, u"Điểm trừ "_s});
    items.push_back({ItemKind::Total, u"Tổng điểm "_s});
    return items;
}

QString MarkText(double mark)
{
    // Fifteen significant digits: a stored 7.3 reads 7.3, a sum such as
    // 0.1 + 0.2 reads 0.3, and no mark is ever rounded to fewer decimals.
    return QString::number(mark, 'g', 15);
}

// A subject with a mark reads label, two spaces and the letter grade or number. Without a mark it
// reads only the label. The other kinds append numberText, which is empty for Null, so they then
// show the label alone.
QString ItemText(const SlipItem& item, const SlipCandidate& candidate, const RoomMarks& marks,
                 const LetterGradeSet& grades, int charset)
{
    switch (item.kind) {
    case ItemKind::Subject: {
        const std::optional<double> mark = marks.find(candidate.code, item.subjectCode);
        if (!mark)
            return item.label;
        return item.label + u":  "_s + (item.letterMarked ? ShownLetterGrade(*mark, grades, charset) : MarkText(*mark));
    }
    case ItemKind::Bonus: return item.label + numberText(candidate.markAdd);
    case ItemKind::Deduction: return item.label + numberText(candidate.markEx);
    case ItemKind::Total: return item.label + numberText(candidate.markTotal);
    }
    return item.label;
}

// ---- Layout ----------------------------------------------------------------------

ItemPlacement PlaceItems(const std::vector<SlipItem>& items)
{
    ItemPlacement out;
    out.cells.resize(items.size());
    int row = FirstItemRow;
    int col = 2;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind != ItemKind::Subject)
            continue;
        out.cells[i] = {row, col, col == 3 ? 2 : 1};
        if (col == 2) {
            col = 3;
        } else if (col == 3) {
            col = 5;
        } else {
            col = 2;
            ++row;
        }
    }
    // A partly filled row is closed, so the fixed items always start a fresh row. In the 4-subject
    // case col is 3, so row becomes 11 and bonus, deduction and total land at (11,2), (11,3) and
    // (11,5).
    if (col != 2)
        ++row;
    col = 2;
    for (const ItemKind kind : {ItemKind::Bonus, ItemKind::Deduction, ItemKind::Total})
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].kind == kind) {
                out.cells[i] = {row, col, 1};
                col = col == 2 ? 3 : 5;
            }
    // The table runs two rows past the fixed items' row: 11 + 2 = 13, leaving rows 12 and 13
    // empty.
    out.rows = row + 2;
    return out;
}

int SlipsPerPage(double printableHeight, double slipHeight)
{
    // The negated comparisons also catch NaN, so a zero, negative or undefined height gives one
    // slip per page.
    if (!(slipHeight > 0) || !(printableHeight > 0))
        return 1;
    // Only whole slips count, so a printable height 4.35 times the slip height gives 4. The result
    // is then held between 1 and MaxSlipsPerPage.
    const double count = std::floor(printableHeight / slipHeight);
    return int(std::clamp(count, 1.0, double(MaxSlipsPerPage)));
}

SlipHeading CurrentSlipHeading()
{
    // The province, school and exam name are decoded from the data character set each time this is
    // called; the school year is used as it is.
    return {VietTextHelper::decode(ProvinceName, DataCharset), VietTextHelper::decode(SchoolName, DataCharset),
            VietTextHelper::decode(CurrentExam.ExamName, DataCharset), CurrentSchoolYear};
}

namespace {

// Rows 1 to 8: the heading, the title and the candidate's particulars.
void drawParticulars(VPDocument& doc, const SlipRun& run, const SlipCandidate& c)
{
    const SlipHeading& h = run.heading;
    span(doc, 1, 1, 2);
    setText(doc, 1, 1, VietTextHelper::ToUpper(u"Sở GD&ĐT"_s, VietTextHelper::Unicode) + u' ' + h.province);
    setText(doc, 1, 5, u"Kỳ thi: "_s + h.examName);
    span(doc, 2, 1, 2);
    setText(doc, 2, 1, h.school);
    setText(doc, 2, 5, u"Năm học:  "_s + h.schoolYear);
    for (int row = 1; row <= 2; ++row)
        for (int col : {1, 5})
            doc.setTableCell(vp::CellFontSize, row, col, QVariant(HeadingFontSize));

    span(doc, 3, 3, 3);
    setText(doc, 3, 3, u"Phiếu báo điểm"_s);
    doc.setTableCell(vp::CellFontName, 3, 3, QVariant(TitleFont));
    doc.setTableCell(vp::CellFontBold, 3, 3, QVariant(true));
    doc.setTableCell(vp::CellFontSize, 3, 3, QVariant(HeadingFontSize));

    for (int row = 5; row <= 7; ++row) {
        span(doc, row, 2, 2);
        span(doc, row, 4, 2);
    }
    setText(doc, 5, 2, u"Họ và tên: "_s + decoded(c.name, DataCharset));
    setText(doc, 5, 4, u"Số báo danh: "_s + decoded(c.number, DataCharset));
    setText(doc, 6, 2, u"Ngày sinh: "_s + ShownDate(c.birthDate));
    setText(doc, 6, 4, u"Giới tính: "_s + ShownGender(c.gender));
    setText(doc, 7, 2, u"Phòng thi số: "_s + run.roomText);
    setText(doc, 7, 4, u"Thuộc nhóm thi: "_s + run.groupName);
    span(doc, 8, 2, 3);
    setText(doc, 8, 2, u"Kết quả các môn thi như sau: "_s);
}

} // namespace

SlipsDrawn DrawMarkSlips(VPDocument& doc, const SlipRun& run, const FontSpec& dataFont)
{
    SlipsDrawn drawn;
    // An empty run returns zero counts before the table alignment is read or changed.
    if (run.candidates.empty())
        return drawn;
    const RoomMarks none;
    // With no marks given, an empty RoomMarks stands in, so every subject item prints only its
    // label.
    const RoomMarks& marks = run.marks ? *run.marks : none;
    const ItemPlacement placement = PlaceItems(run.items);
    const double printableHeight = doc.PageHeight() - doc.MarginTop() - doc.MarginBottom();
    // The slips stand centred whatever placement an earlier report left;
    // it is given back afterwards.
    const int tableAlign = doc.TableAlign();
    doc.setTableAlign(vp::TableCentred);

    int perPage = 0; // measured on the first slip
    int onPage = 0;
    for (const SlipCandidate& c : run.candidates) {
        // Alignment, font and boldness are set again before each slip, so every slip starts from
        // the data font.
        doc.setTextAlign(vp::AlignCenterMiddle);
        doc.setFontName(dataFont.name);
        if (dataFont.size > 0)
            doc.setFontSize(dataFont.size);
        doc.setFontBold(false);
        // perPage stays 0 while the first slip is drawn, so no page break comes before it. After
        // that, a break comes each time perPage slips fill a page.
        if (perPage > 0 && onPage == perPage) {
            doc.NewPage();
            onPage = 0;
        }

        doc.StartTable();
        doc.setTableBorder(vp::BorderNone);
        // A slip with more item rows than the table starts with grows it.
        doc.setTableCell(vp::TableRows, QVariant(std::max(SlipStartRows, placement.rows)));
        doc.setTableCell(vp::TableCols, QVariant(Columns));
        for (int col = 1; col <= Columns; ++col)
            doc.setTableCell(vp::ColWidth, 0, col, QVariant(SlipColumnWidths[col - 1]));
        doc.setTableCell(vp::ColAlign, 0, 0, QVariant(int(vp::AlignLeftMiddle)));
        for (int col : {1, 5})
            doc.setTableCell(vp::ColAlign, 0, col, QVariant(int(vp::AlignCenterMiddle)));
        drawParticulars(doc, run, c);
        for (size_t i = 0; i < run.items.size(); ++i) {
            const ItemCell& cell = placement.cells[i];
            if (cell.span > 1)
                span(doc, cell.row, cell.col, cell.span);
            setText(doc, cell.row, cell.col, ItemText(run.items[i], c, marks, LetterGrades, DataCharset));
        }
        // After filling, the row count is set back to the placement's rows, so a table started
        // with SlipStartRows is cut down to the rows this slip uses.
        doc.setTableCell(vp::TableRows, QVariant(placement.rows));
        if (perPage == 0) {
            // Only the first slip is measured: the height the document reports for row 0 plus
            // SlipGap. Every later slip is taken to be that height, so perPage stays fixed for the
            // whole run.
            const double height = doc.TableCell(vp::RowHeight, 0).toDouble() + SlipGap;
            perPage = SlipsPerPage(printableHeight, height);
        }
        doc.EndTable();
        ++onPage;
        ++drawn.slips;
    }
    // The result carries the slip count and the measured slips per page. The caller's table
    // alignment is restored before returning.
    drawn.slipsPerPage = perPage;
    doc.setTableAlign(tableAlign);
    return drawn;
}

} // namespace markslips
