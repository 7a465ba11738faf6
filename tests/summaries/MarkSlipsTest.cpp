// The mark slips as laid out on a print document: the rows of a slip for
// each choice of items, a slip with more items than the table starts with,
// the slips per page worked out from the printable height, each slip's
// texts (dates, genders, marks in their own precision, letter grades,
// missing values); and the reading of rooms, candidates and marks with
// every value bound; stored texts decoded from the data character set.
#include "summaries/MarkSlips.h"

#include "MarkSlipsFixture.h"
#include "data/SchoolSettings.h"
#include "platform/print/VPDocument.h"
#include "platform/text/VietTextHelper.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace markslips;

namespace {

// All slips are drawn in this 11-point font, and the candidate's particulars show that size.
const FontSpec SlipFont{u"Times New Roman"_s, 11};

// The subject n has the label "Môn n" and the code "Mn"; letters marks it with letter grades.
SlipItem subject(int n, bool letters = false)
{
    return {ItemKind::Subject, u"Môn %1"_s.arg(n), u"M%1"_s.arg(n), letters};
}

std::vector<SlipItem> subjects(int count)
{
    std::vector<SlipItem> out;
    for (int n = 1; n <= count; ++n)
        out.push_back(subject(n));
    return out;
}

// Each label ends in a space, because the value follows it directly, as in "Tổng điểm 17.25"; with
// no value the label is shown alone.
const SlipItem Bonus{ItemKind::Bonus, u"Điểm cộng "_s};
const SlipItem Deduction{ItemKind::Deduction, u"Điểm trừ "_s};
const SlipItem Total{ItemKind::Total, u"Tổng điểm "_s};

// The fields are code, name, number, male, birth date, bonus 0.5, no deduction and total 17.25.
SlipCandidate candidate(const QString& code)
{
    return {code, QString(u"Lê Văn "_s + code), QString(u"A"_s + code), true, QDate(2010, 3, 4), 0.5, QVariant(),
            17.25};
}

std::vector<SlipCandidate> candidates(int count)
{
    std::vector<SlipCandidate> out;
    for (int i = 1; i <= count; ++i)
        out.push_back(candidate(QString::number(i)));
    return out;
}

// Paper size 9 is A4. The same margin goes to the top and the bottom, before StartDoc, so the page
// layout uses them.
void startA4(VPDocument& doc, double topBottomMargin = 1134)
{
    doc.setPaperSize(9); // A4
    doc.setMarginTop(topBottomMargin);
    doc.setMarginBottom(topBottomMargin);
    doc.StartDoc();
}

// Every call draws with the same heading (department, school, exam, school year), group "Khối 10"
// and room "7". With marks null, each subject shows its label alone.
SlipsDrawn layOut(VPDocument& doc, const std::vector<SlipCandidate>& cands, const std::vector<SlipItem>& items,
                  const RoomMarks* marks = nullptr, double margin = 1134)
{
    startA4(doc, margin);
    const SlipsDrawn drawn = DrawMarkSlips(doc,
                                           {{u"Hà Nam"_s, u"Trường THPT Lê Lợi"_s, u"Thi thử"_s, u"2026-2027"_s},
                                            u"Khối 10"_s,
                                            u"7"_s,
                                            cands,
                                            items,
                                            marks},
                                           SlipFont);
    doc.EndDoc();
    return drawn;
}

// Where each text of a slip landed: "row,col:text" for every cell holding
// one, from row 9 on (the item lines).
QStringList itemCells(const vp::TableOut& t)
{
    // Cells covered by a span are skipped, and a '+' after the column marks a cell that spans more
    // than one column.
    QStringList out;
    for (int r = 9; r <= t.rows; ++r)
        for (int c = 1; c <= t.cols; ++c) {
            const vp::TableCellOut& cell = t.cell(r, c);
            if (!cell.covered && !cell.text.isEmpty())
                out << u"%1,%2%3:%4"_s.arg(r).arg(c).arg(cell.colSpan > 1 ? u"+"_s : QString(), cell.text);
        }
    return out;
}

} // namespace

class MarkSlipsTest : public testsupport::MarkSlipsFixture
{
};

TEST_F(MarkSlipsTest, ItemsFillRowsThreeToARowThenTheTotalsRow)
{
    std::vector<SlipItem> fourAndTotals = subjects(4);
    fourAndTotals.insert(fourAndTotals.end(), {Bonus, Deduction, Total});
    std::vector<SlipItem> fiveAndTotals = subjects(5);
    fiveAndTotals.insert(fiveAndTotals.end(), {Bonus, Deduction, Total});
    std::vector<SlipItem> sixAndTotal = subjects(6);
    sixAndTotal.push_back(Total);
    struct Case
    {
        const char* name;
        std::vector<SlipItem> items;
        int rows;
        QStringList cells;
    };
    // Subjects fill rows from 9 on, three to a row, in columns 2, 3 (spanning) and 5. The totals
    // row follows them, and two more rows close the table. Four subjects: rows 9 and 10, totals in
    // 11, 13 rows. The total alone: totals in row 9, 11 rows. The totals take columns 2, 3 and 5
    // in the order present, so the deduction and total sit at 2 and 3.
    const Case cases[] = {
        {"the total alone", {Total}, 11, {u"9,2:Tổng điểm 17.25"_s}},
        {"four subjects and three totals",
         fourAndTotals,
         13,
         {u"9,2:Môn 1"_s, u"9,3+:Môn 2"_s, u"9,5:Môn 3"_s, u"10,2:Môn 4"_s, u"11,2:Điểm cộng 0.5"_s,
          u"11,3:Điểm trừ "_s, u"11,5:Tổng điểm 17.25"_s}},
        {"three subjects, no totals", subjects(3), 12, {u"9,2:Môn 1"_s, u"9,3+:Môn 2"_s, u"9,5:Môn 3"_s}},
        {"five subjects and three totals",
         fiveAndTotals,
         13,
         {u"9,2:Môn 1"_s, u"9,3+:Môn 2"_s, u"9,5:Môn 3"_s, u"10,2:Môn 4"_s, u"10,3+:Môn 5"_s, u"11,2:Điểm cộng 0.5"_s,
          u"11,3:Điểm trừ "_s, u"11,5:Tổng điểm 17.25"_s}},
        {"six subjects and the total",
         sixAndTotal,
         13,
         {u"9,2:Môn 1"_s, u"9,3+:Môn 2"_s, u"9,5:Môn 3"_s, u"10,2:Môn 4"_s, u"10,3+:Môn 5"_s, u"10,5:Môn 6"_s,
          u"11,2:Tổng điểm 17.25"_s}},
        {"the deduction and the total", {Deduction, Total}, 11, {u"9,2:Điểm trừ "_s, u"9,3:Tổng điểm 17.25"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VPDocument doc;
        layOut(doc, {candidate(u"1"_s)}, c.items);
        ASSERT_EQ(doc.tableCount(), 1);
        const vp::TableOut& t = doc.table(0);
        EXPECT_EQ(t.rows, c.rows);
        EXPECT_EQ(t.cols, 5);
        EXPECT_EQ(itemCells(t), c.cells);
        // The five column widths are fixed whatever the items; they sum to 9000.
        EXPECT_EQ(t.colWidths, (std::vector<double>{1300, 2200, 1300, 1300, 2900}));
        EXPECT_EQ(t.border, vp::BorderNone);
    }
}

TEST_F(MarkSlipsTest, ASlipWithMoreItemsThanTheTableHoldsGrowsIt)
{
    // 60 subjects take rows 9 to 28; the totals row 29; 31 rows in all,
    // beyond the 25 the table starts with.
    std::vector<SlipItem> items = subjects(60);
    items.insert(items.end(), {Bonus, Deduction, Total});
    VPDocument doc;
    layOut(doc, {candidate(u"1"_s)}, items);
    ASSERT_EQ(doc.tableCount(), 1);
    const vp::TableOut& t = doc.table(0);
    EXPECT_EQ(t.rows, 31);
    const QStringList cells = itemCells(t);
    // There are 60 subject cells and 3 total cells. None is empty, as even a total without a value
    // keeps its label.
    ASSERT_EQ(cells.size(), 63);
    // Index 59 is the 60th subject: 60 is 20 rows of three, so it ends row 28 in column 5.
    EXPECT_EQ(cells.at(59), u"28,5:Môn 60"_s);
    EXPECT_EQ(cells.at(62), u"29,5:Tổng điểm 17.25"_s);
}

TEST_F(MarkSlipsTest, SlipsPerPageComeFromThePrintableHeight)
{
    const std::vector<SlipItem> items = {subject(1), subject(2), Total};
    // The height of one slip as laid out.
    VPDocument one;
    layOut(one, {candidate(u"1"_s)}, items);
    // A slip's height is the gap between slips plus its row heights.
    double slip = SlipGap;
    for (double h : one.table(0).rowHeights)
        slip += h;

    // Margins that leave room for three and a half slips, while the whole
    // paper would hold four or more.
    VPDocument doc;
    doc.setPaperSize(9);
    // The printable height left is 3.5 slips, which gives three slips to a page, so seven slips
    // take pages of 3, 3 and 1.
    const double margin = (doc.PageHeight() - 3.5 * slip) / 2;
    // This guard shows the count must come from the printable height, not the whole page.
    ASSERT_GE(doc.PageHeight() / slip, 4.0);
    const SlipsDrawn drawn = layOut(doc, candidates(7), items, nullptr, margin);
    EXPECT_EQ(drawn.slips, 7);
    EXPECT_EQ(drawn.slipsPerPage, 3);
    ASSERT_EQ(doc.tableCount(), 7);
    std::vector<int> pages;
    for (int i = 0; i < doc.tableCount(); ++i) {
        // A slip never straddles two pages.
        EXPECT_EQ(doc.table(i).firstPage, doc.table(i).lastPage) << "slip " << i + 1 << " split over two pages";
        pages.push_back(doc.table(i).firstPage);
    }
    EXPECT_EQ(pages, (std::vector<int>{1, 1, 1, 2, 2, 2, 3}));
    EXPECT_EQ(doc.PageCount(), 3);

    // Margins taller than a slip's room: still one slip to a page, each on
    // a page of its own.
    VPDocument tall;
    tall.setPaperSize(9);
    // The printable height here is only half a slip; the count still stays at 1, and each slip
    // starts on the page after the last one.
    const SlipsDrawn squeezed = layOut(tall, candidates(3), items, nullptr, (tall.PageHeight() - slip / 2) / 2);
    EXPECT_EQ(squeezed.slipsPerPage, 1);
    EXPECT_EQ(tall.table(1).firstPage, tall.table(0).lastPage + 1);
    EXPECT_EQ(tall.table(2).firstPage, tall.table(1).lastPage + 1);

    // No candidate: nothing drawn, no count.
    VPDocument empty;
    // With no candidate the count is 0, not the minimum of 1.
    EXPECT_EQ(layOut(empty, {}, items).slipsPerPage, 0);
    EXPECT_EQ(empty.tableCount(), 0);
}

TEST_F(MarkSlipsTest, SlipsPerPageStayBetweenOneAndTheMost)
{
    struct Case
    {
        double printable, slip;
        int expected;
    };
    // The count is rounded down: 16838 / 5000 = 3.37 gives 3, and 14570 / 4857 = 2.9998 gives 2. A
    // zero or negative slip, or no printable height, gives 1, and huge ratios stop at
    // MaxSlipsPerPage.
    const Case cases[] = {
        {16838, 5000, 3},
        {14570, 4857, 2},
        {1000, 5000, 1},
        {16838, 0, 1},
        {16838, -5, 1},
        {0, 5000, 1},
        {1e12, 1, MaxSlipsPerPage},
        {1e300, 1e-300, MaxSlipsPerPage},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SlipsPerPage(c.printable, c.slip), c.expected) << c.printable << " / " << c.slip;
}

TEST_F(MarkSlipsTest, ASlipShowsTheHeadingTheCandidateAndEachMarkInItsOwnForm)
{
    LetterGrades = LetterGradeSet(); // G 9, A 7 "K", B 5 "D", C "KD"
    RoomMarks marks;
    marks.add(u"c1"_s, u"M1"_s, 7.3);
    marks.add(u"c1"_s, u"m2"_s, 6.25); // codes compared without case
    marks.add(u"C1"_s, u"M3"_s, 7);    // letter-marked: A's value
    marks.add(u"C1"_s, u"M4"_s, 5);    // letter-marked: B's value
    marks.add(u"C2"_s, u"M1"_s, 8);
    marks.add(u"C2"_s, u"M3"_s, 9.5);
    marks.add(u"C2"_s, u"M4"_s, 4.99);
    const std::vector<SlipItem> items
        = {subject(1), subject(2), subject(3, true), subject(4, true), Bonus, Deduction, Total};
    // A gender of 0 is shown as "Nữ"; the deduction 1 and the total 17.55 appear in the totals
    // row.
    SlipCandidate first{u"C1"_s, u"Nguyễn Thị Bình"_s, u"A001"_s, 0, QDate(2009, 12, 31), 0.5, 1, 17.55};
    // Nulls: no name, number, birth date, gender, bonus or total.
    SlipCandidate second{u"C2"_s, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), 0.25, QVariant()};
    // A gender of -1 is shown as "Nam"; the birth date given as text is still printed as
    // day/month/year.
    SlipCandidate third{u"C3"_s, u"Trần An"_s, u"A003"_s, -1, u"2010-01-02"_s, QVariant(), QVariant(), QVariant()};

    VPDocument doc;
    layOut(doc, {first, second, third}, items, &marks);
    ASSERT_EQ(doc.tableCount(), 3);
    const vp::TableOut& t = doc.table(0);
    const auto text = [](const vp::TableOut& table, int r, int c) { return table.cell(r, c).text; };
    EXPECT_EQ(text(t, 1, 1), u"SỞ GD&ĐT Hà Nam"_s);
    EXPECT_EQ(t.cell(1, 1).colSpan, 2);
    EXPECT_EQ(text(t, 1, 5), u"Kỳ thi: Thi thử"_s);
    EXPECT_EQ(text(t, 2, 1), u"Trường THPT Lê Lợi"_s);
    // Two spaces follow "Năm học:", as the expected text shows.
    EXPECT_EQ(text(t, 2, 5), u"Năm học:  2026-2027"_s);
    // The heading cells use 10 points, and the particulars use the slip font's 11.
    EXPECT_EQ(doc.fonts().spec(t.cell(1, 5).font).size, 10);
    // The title in the capitals font: printed in capitals, bold, 10 points.
    EXPECT_EQ(text(t, 3, 3), u"PHIẾU BÁO ĐIỂM"_s);
    EXPECT_EQ(t.cell(3, 3).colSpan, 3);
    EXPECT_TRUE(doc.fonts().spec(t.cell(3, 3).font).bold);
    EXPECT_EQ(doc.fonts().spec(t.cell(3, 3).font).size, 10);
    EXPECT_FALSE(doc.fonts().spec(t.cell(5, 2).font).bold);
    EXPECT_EQ(doc.fonts().spec(t.cell(5, 2).font).size, 11);
    EXPECT_EQ(t.cell(1, 1).align, vp::AlignCenterMiddle);
    EXPECT_EQ(t.cell(5, 2).align, vp::AlignLeftMiddle);

    // The candidate's particulars are in rows 5 to 8, in columns 2 and 4.
    const auto particulars = [&text](const vp::TableOut& table) {
        return QStringList{text(table, 5, 2), text(table, 5, 4), text(table, 6, 2), text(table, 6, 4),
                           text(table, 7, 2), text(table, 7, 4), text(table, 8, 2)};
    };
    EXPECT_EQ(particulars(t),
              (QStringList{u"Họ và tên: Nguyễn Thị Bình"_s, u"Số báo danh: A001"_s, u"Ngày sinh: 31/12/2009"_s,
                           u"Giới tính: Nữ"_s, u"Phòng thi số: 7"_s, u"Thuộc nhóm thi: Khối 10"_s,
                           u"Kết quả các môn thi như sau: "_s}));
    // The second candidate's Null name, number and birth date leave their labels alone, and a Null
    // gender is shown as "Nữ", as 0 is.
    EXPECT_EQ(particulars(doc.table(1)),
              (QStringList{u"Họ và tên: "_s, u"Số báo danh: "_s, u"Ngày sinh: "_s, u"Giới tính: Nữ"_s,
                           u"Phòng thi số: 7"_s, u"Thuộc nhóm thi: Khối 10"_s, u"Kết quả các môn thi như sau: "_s}));
    EXPECT_EQ(text(doc.table(2), 6, 2), u"Ngày sinh: 02/01/2010"_s);
    EXPECT_EQ(text(doc.table(2), 6, 4), u"Giới tính: Nam"_s);

    // A mark follows its label after a colon and two spaces. M3's 7 is A's value, so it shows "K";
    // M4's 5 is B's, so "D". M2 is found from the lower-case "m2" that was stored.
    EXPECT_EQ(itemCells(t),
              (QStringList{u"9,2:Môn 1:  7.3"_s, u"9,3+:Môn 2:  6.25"_s, u"9,5:Môn 3:  K"_s, u"10,2:Môn 4:  D"_s,
                           u"11,2:Điểm cộng 0.5"_s, u"11,3:Điểm trừ 1"_s, u"11,5:Tổng điểm 17.55"_s}));
    // No mark for subject 2: its name alone; G's and C's letters.
    EXPECT_EQ(itemCells(doc.table(1)),
              (QStringList{u"9,2:Môn 1:  8"_s, u"9,3+:Môn 2"_s, u"9,5:Môn 3:  G"_s, u"10,2:Môn 4:  KD"_s,
                           u"11,2:Điểm cộng "_s, u"11,3:Điểm trừ 0.25"_s, u"11,5:Tổng điểm "_s}));
}

TEST_F(MarkSlipsTest, MarksKeepTheirPrecision)
{
    const std::pair<double, const char16_t*> cases[]
        = {{8, u"8"}, {7.5, u"7.5"}, {6.25, u"6.25"}, {7.3, u"7.3"}, {0.1 + 0.2, u"0.3"}, {17.55, u"17.55"}, {0, u"0"}};
    for (const auto& [mark, text] : cases)
        EXPECT_EQ(MarkText(mark), QString::fromUtf16(text)) << mark;
}

// A room's marks are found as the store's NOCASE finds the codes: only A-Z
// without regard to case, so codes that differ in the case of a Vietnamese
// letter keep their own marks.
TEST(MarkSlipsMarks, CodesMatchAsTheirNoCaseColumnsMatch)
{
    RoomMarks marks;
    marks.add(u"đGA042IHD1D0"_s, u"S1"_s, 3);
    marks.add(u"ĐGA042IHD1D0"_s, u"S1"_s, 9);
    // Both entries are kept, because đ and Đ are not merged.
    EXPECT_EQ(marks.size(), 2);
    // The Latin letters and the subject code are given in lower case and still find the lower
    // code's mark.
    EXPECT_EQ(marks.find(u"đga042ihd1d0"_s, u"s1"_s), 3);
    EXPECT_EQ(marks.find(u"ĐGA042IHD1D0"_s, u"S1"_s), 9);
    // A known code with a subject it has no mark for gives no value.
    EXPECT_EQ(marks.find(u"ĐGA042IHD1D0"_s, u"S2"_s), std::nullopt);
}

TEST_F(MarkSlipsTest, ReadsRoomsCandidatesSubjectsAndMarksWithEveryValueBound)
{
    // A group code with a quote, rooms 0 and 12, a candidate without a room.
    addGroup(u"0'"_s, u"Khối 10"_s);
    addGroup(u"02"_s, u"Khối 11"_s);
    // Subject 1 is added with regulation 2, so it is marked with letters; subject 0 uses the
    // default 1.
    addSubject(u"0'"_s, 1, 2);
    addSubject(u"0'"_s, 0);
    addSubject(u"02"_s, 2);
    // The group code holds a quote, so it must be bound as a value for these reads to match it.
    addCandidate({.code = u"P2"_s, .group = u"0'"_s, .room = 12, .number = u"A002"_s});
    addCandidate({.code = u"P1"_s, .group = u"0'"_s, .room = 12, .name = QVariant(), .number = u"A001"_s});
    addCandidate({.code = u"P3"_s, .group = u"0'"_s, .room = 0, .number = QVariant()});
    addCandidate({.code = u"P4"_s, .group = u"0'"_s, .room = QVariant(), .number = u"A004"_s});
    addCandidate({.code = u"Q1"_s, .group = u"02"_s, .room = 12, .number = u"B001"_s});
    addMark(u"P1"_s, 0, 7.3);
    addMark(u"P2"_s, 1, 5);
    addMark(u"P2"_s, 0, QVariant()); // no mark stored
    addMark(u"P3"_s, 0, 9);          // another room
    addMark(u"Q1"_s, 0, 4);          // another group

    // Rooms come in ascending order, room 0 included; P4, who has no room, adds none.
    EXPECT_EQ(ReadSlipRooms(YearConnection, u"0'"_s), (std::vector<qint64>{0, 12}));
    // A group with no registrations gives no rooms.
    EXPECT_TRUE(ReadSlipRooms(YearConnection, u"03"_s).empty());

    // Neither candidate in room 12 has a seat, so they follow their numbers: A001 (P1) before A002
    // (P2).
    const std::vector<SlipCandidate> room = ReadSlipCandidates(YearConnection, u"0'"_s, 12);
    ASSERT_EQ(room.size(), 2u);
    EXPECT_EQ(room[0].code, u"P1"_s);
    // P1's Null name stays Null; it is not turned into an empty text.
    EXPECT_TRUE(room[0].name.isNull());
    EXPECT_EQ(room[1].code, u"P2"_s);
    EXPECT_EQ(ReadSlipCandidates(YearConnection, u"0'"_s, 0).size(), 1u);

    // The subjects follow the school's code order, subject 0 first, although subject 1 was added
    // first.
    const std::vector<SlipSubject> subjects = ReadSlipSubjects(YearConnection, u"0'"_s);
    ASSERT_EQ(subjects.size(), 2u);
    EXPECT_EQ(subjects[0].code, subjectCode(0));
    EXPECT_FALSE(subjects[0].letterMarked);
    EXPECT_EQ(subjects[1].code, subjectCode(1));
    EXPECT_TRUE(subjects[1].letterMarked);
    // The items are the two subjects followed by the bonus, deduction and total.
    const std::vector<SlipItem> items = GroupItems(subjects, DataCharset);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].label, subjectName(0));
    EXPECT_EQ(items[2].label, u"Điểm cộng "_s);
    EXPECT_EQ(items[3].label, u"Điểm trừ "_s);
    EXPECT_EQ(items[4].label, u"Tổng điểm "_s);

    const RoomMarks marks = ReadRoomMarks(YearConnection, u"0'"_s, 12);
    // Only room 12's stored marks of this group are read: P1's 7.3 and P2's 5. P2's Null mark,
    // P3's mark in room 0 and Q1's in group 02 are left out.
    EXPECT_EQ(marks.size(), 2);
    EXPECT_EQ(marks.find(u"P1"_s, subjectCode(0)), 7.3);
    // The code "p2" is found in lower case.
    EXPECT_EQ(marks.find(u"p2"_s, subjectCode(1)), 5.0);
    EXPECT_FALSE(marks.find(u"P2"_s, subjectCode(0)).has_value());
    EXPECT_FALSE(marks.find(u"P3"_s, subjectCode(0)).has_value());
}

// A room's candidates come by seat, those without a seat last; unseated
// ones by the number's order index, then by the number read with its digits
// as a number, never in text order (AB1, AB10, AB2).
TEST_F(MarkSlipsTest, CandidatesComeBySeatThenByTheirNumbersInNumericOrder)
{
    addGroup(u"01"_s, u"Khối 10"_s);
    // Every registration is in group 01, room 1, with a name of "X".
    const auto add = [](const QString& code, const QVariant& number, const QVariant& seat, const QVariant& index) {
        YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, PhongThi, Hoten, HotenIndex, SBD, "
                               u"SttPhongThi, SBDIndex) VALUES (?, '01', 1, 'X', 'X', ?, ?, ?)"_s,
                               {code, number, seat, index});
    };
    const auto order = [] {
        QStringList codes;
        for (const SlipCandidate& c : ReadSlipCandidates(YearConnection, u"01"_s, 1))
            codes << c.code;
        return codes;
    };
    // Numbers only: numeric order, whatever the text order.
    for (const char16_t* n : {u"AB1", u"AB10", u"AB2", u"AB9", u"AB100"})
        add(QString::fromUtf16(n), QString::fromUtf16(n), QVariant(), QVariant());
    add(u"P0"_s, QVariant(), QVariant(), QVariant());
    // P0 has no number and comes first, as an empty number ranks before any other.
    EXPECT_EQ(order(), (QStringList{u"P0"_s, u"AB1"_s, u"AB2"_s, u"AB9"_s, u"AB10"_s, u"AB100"_s}));

    // Order indexes before the numbers; seats before both.
    YearConnection.execute(u"UPDATE exmDangKyThi SET SBDIndex = 1 WHERE MaHocSinh = 'AB100'"_s);
    YearConnection.execute(u"UPDATE exmDangKyThi SET SttPhongThi = 0 WHERE MaHocSinh = 'AB1'"_s);
    YearConnection.execute(u"UPDATE exmDangKyThi SET SttPhongThi = 2 WHERE MaHocSinh = 'AB9'"_s);
    YearConnection.execute(u"UPDATE exmDangKyThi SET SttPhongThi = 1 WHERE MaHocSinh = 'AB10'"_s);
    // The seated candidates come first, by seat: AB10 (1), then AB9 (2). AB1's seat 0 ranks as no
    // seat. Among the unseated, AB100 with order index 1 leads, and then P0, AB1 and AB2 follow by
    // number.
    EXPECT_EQ(order(), (QStringList{u"AB10"_s, u"AB9"_s, u"AB100"_s, u"P0"_s, u"AB1"_s, u"AB2"_s}));

    const struct
    {
        const char16_t* a;
        const char16_t* b;
        int result;
    } pairs[] = {
        {u"AB2", u"AB10", -1},   {u"A9", u"A010", -1}, {u"A01", u"A1", -1}, {u"B1", u"A2", 1},
        {u"A1B2", u"A1B10", -1}, {u"", u"A", -1},      {u"12", u"12", 0},   {u"A", u"1", 1},
    };
    for (const auto& p : pairs) {
        const QString a = QString::fromUtf16(p.a), b = QString::fromUtf16(p.b);
        EXPECT_EQ(CompareNumbers(a, b), p.result) << a.toStdString() << " " << b.toStdString();
        // Swapping the pair must negate the result.
        EXPECT_EQ(CompareNumbers(b, a), -p.result) << b.toStdString() << " " << a.toStdString();
    }
}

TEST_F(MarkSlipsTest, StoredTextsAreDecodedFromTheDataCharacterSet)
{
    for (const int charset : {1, 2, 4}) {
        SCOPED_TRACE(charset);
        DataCharset = charset;
        // stored gives the text as it would be kept in the store under that character set.
        const auto stored = [charset](const QString& text) { return VietTextHelper::encode(text, charset); };
        // A's letter is stored encoded, so a mark of 7 on the letter-marked M2 must decode to
        // "Khá".
        LetterGrades.A.display = stored(u"Khá"_s);
        const std::vector<SlipItem> items
            = GroupItems({{u"M1"_s, stored(u"Ngữ văn"_s), false}, {u"M2"_s, stored(u"Thể dục"_s), true}}, charset);
        RoomMarks marks;
        marks.add(u"C1"_s, u"M2"_s, 7);
        SlipCandidate c = candidate(u"C1"_s);
        c.name = stored(u"Nguyễn Thị Bình"_s);
        c.number = stored(u"Đ01"_s);
        VPDocument doc;
        layOut(doc, {c}, items, &marks);
        ASSERT_EQ(doc.tableCount(), 1);
        const vp::TableOut& t = doc.table(0);
        EXPECT_EQ(t.cell(5, 2).text, u"Họ và tên: Nguyễn Thị Bình"_s);
        EXPECT_EQ(t.cell(5, 4).text, u"Số báo danh: Đ01"_s);
        EXPECT_EQ(t.cell(9, 2).text, u"Ngữ văn"_s);
        EXPECT_EQ(t.cell(9, 3).text, u"Thể dục:  Khá"_s);
        // The bonus of 0.5 comes from candidate(); the totals row follows the single row of two
        // subjects.
        EXPECT_EQ(t.cell(10, 2).text, u"Điểm cộng 0.5"_s);
    }
}
