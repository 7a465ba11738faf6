// The exam notices as laid out on a print document: two to a page with the
// run counting across rooms, each notice's texts, its table at the left
// margin whatever an earlier table left; the choice of ticked rooms or
// ticked candidates; the reading order with ties broken by candidate number
// and the group code reaching SQL bound.
#include "examday/ExamNotices.h"

#include "PhieuBaoThiFixture.h"
#include "platform/print/VPDocument.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace examnotices;

namespace {

// A stand-in for the standard heading: a borderless full-width table.
void heading(VPDocument& doc)
{
    // Half the printable width, so the two heading columns fill it exactly.
    const double half = (doc.PageWidth() - doc.MarginLeft() - doc.MarginRight()) / 2;
    doc.StartTable();
    doc.setTableBorder(vp::BorderNone);
    doc.setTableCell(vp::TableRows, QVariant(2));
    doc.setTableCell(vp::TableCols, QVariant(2));
    doc.setTableCell(vp::ColWidth, 0, 1, QVariant(half));
    doc.setTableCell(vp::ColWidth, 0, 2, QVariant(half));
    doc.setTableCell(vp::CellText, 1, 1, QVariant(u"SỞ GD&ĐT"_s));
    doc.setTableCell(vp::CellText, 1, 2, QVariant(u"Kỳ thi"_s));
    doc.EndTable();
    // The font is changed after the heading, so DrawNotices must set its own font for each notice.
    doc.setFontName(u"Times New Roman"_s);
    doc.setFontSize(10);
}

NoticeCandidate candidate(const QString& code, const QVariant& room, const QString& name = u"Lê Văn An"_s,
                          const QVariant& birth = QDate(2010, 3, 4))
{
    // The candidate number is "A" followed by the code, so the code doubles as the expected
    // number.
    return {code, room, name, QString(u"A"_s + code), birth};
}

// The notice tables (four columns) of the document.
std::vector<int> noticeTables(const VPDocument& doc)
{
    // The heading table has two columns, so counting four-column tables picks out only the
    // notices.
    std::vector<int> out;
    for (int i = 0; i < doc.tableCount(); ++i)
        if (doc.table(i).cols == 4)
            out.push_back(i);
    return out;
}

// Every running text of the document, joined by '|'.
QString runningText(const VPDocument& doc)
{
    QStringList out;
    for (int p = 1; p <= doc.PageCount(); ++p)
        for (const vp::TextItem& t : doc.page(p).texts)
            if (t.table < 0)
                out << t.text;
    return out.join(u'|');
}

void layOut(VPDocument& doc, const std::vector<NoticeCandidate>& notices)
{
    // Margins of 2 cm on all sides; the widths checked later are taken from these margins.
    doc.setPaperSize(9); // A4
    doc.setMarginLeft(u"2cm"_s);
    doc.setMarginRight(u"2cm"_s);
    doc.setMarginTop(u"2cm"_s);
    doc.setMarginBottom(u"2cm"_s);
    doc.StartDoc();
    DrawNotices(doc, notices, u"Khối 10"_s, u"Toán"_s, FontSpec{u"Times New Roman"_s, 11}, [&doc] { heading(doc); });
    doc.EndDoc();
}

} // namespace

class ExamNoticesTest : public testsupport::PhieuBaoThiFixture
{
};

TEST_F(ExamNoticesTest, TwoNoticesToAPageCountingAcrossRooms)
{
    struct Case
    {
        const char* name;
        // Rooms are numbered from 1 in this order; each notice's code is its running count over
        // all rooms.
        std::vector<int> perRoom;      // notices of each room, drawn one room after another
        std::vector<int> pageOfNotice; // expected page of each notice
    };
    // A notice goes on page k/2 + 1 for its zero-based index k in the whole run; a room change
    // never starts a page, so rooms of 3, 1 and 2 fill pages 1, 1, 2, 2, 3, 3.
    const Case cases[] = {
        {"seven in one room", {7}, {1, 1, 2, 2, 3, 3, 4}},
        {"rooms of 3, 1 and 2", {3, 1, 2}, {1, 1, 2, 2, 3, 3}},
        {"rooms of 4 and 1", {4, 1}, {1, 1, 2, 2, 3}},
        {"one", {1}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<NoticeCandidate> notices;
        for (size_t r = 0; r < c.perRoom.size(); ++r)
            for (int i = 0; i < c.perRoom[r]; ++i)
                notices.push_back(candidate(QString::number(notices.size() + 1), int(r + 1)));
        VPDocument doc;
        layOut(doc, notices);
        const std::vector<int> tables = noticeTables(doc);
        ASSERT_EQ(tables.size(), c.pageOfNotice.size());
        std::vector<int> pages;
        for (int t : tables) {
            // A notice must fit on one page; firstPage differing from lastPage means its table was
            // split.
            EXPECT_EQ(doc.table(t).firstPage, doc.table(t).lastPage) << "a notice split over two pages";
            pages.push_back(doc.table(t).firstPage);
        }
        EXPECT_EQ(pages, c.pageOfNotice);
        EXPECT_EQ(doc.PageCount(), c.pageOfNotice.back());
    }

    // With no notices the document keeps its starting page and gets no table at all, not even the
    // heading.
    VPDocument empty;
    layOut(empty, {});
    EXPECT_EQ(empty.PageCount(), 1);
    EXPECT_EQ(empty.tableCount(), 0);
}

TEST_F(ExamNoticesTest, ANoticeShowsTheCandidateRoomSubjectAndEmptyTime)
{
    VPDocument doc;
    layOut(doc,
           {candidate(u"1"_s, 7, u"Nguyễn Thị Bình"_s, QDate(2009, 12, 31)),
            candidate(u"2"_s, 12, u"Trần An"_s, QVariant())});
    const std::vector<int> tables = noticeTables(doc);
    ASSERT_EQ(tables.size(), 2u);
    const auto cellTexts = [&doc](int t) {
        QStringList out;
        const vp::TableOut& table = doc.table(t);
        for (int r = 1; r <= table.rows; ++r)
            for (int c = 1; c <= table.cols; ++c)
                out << table.cell(r, c).text;
        return out;
    };
    // Texts are read row by row over four columns: three rows of label and value pairs, and each
    // value starts with ": ".
    EXPECT_EQ(cellTexts(tables[0]),
              (QStringList{u"Họ và tên"_s, u": Nguyễn Thị Bình"_s, u"Phòng thi"_s, u": 07"_s, u"Ngày sinh"_s,
                           u": 31/12/2009"_s, u"Môn thi"_s, u": Toán"_s, u"Số báo danh"_s, u": A1"_s, u"Thời gian"_s,
                           u": "_s}));
    const QStringList second = cellTexts(tables[1]);
    // Index 3 is row 1 column 4, the room; index 5 is row 2 column 2, the birth date; index 11 is
    // the empty time.
    EXPECT_EQ(second.at(3), u": 12"_s);
    EXPECT_EQ(second.at(5), u": "_s); // no birth date
    EXPECT_EQ(second.at(11), u": "_s);

    const QString text = runningText(doc);
    EXPECT_EQ(text.count(u"PHIẾU BÁO THI"_s), 2);
    EXPECT_EQ(text.count(u"( Nhóm thi: Khối 10)"_s), 2);
    EXPECT_EQ(text.count(u"Hiệu Trưởng"_s), 2);
    // Each notice adds its own title, group line, signature and date line, so each count equals
    // the number of notices.
    EXPECT_EQ(text.count(u"Ngày     tháng       năm"_s), 2);

    // The table spans six tenths of the printable width, borderless, rows
    // of 350 twips, every cell left-aligned.
    const vp::TableOut& t = doc.table(tables[0]);
    const double W = doc.PageWidth() - doc.MarginLeft() - doc.MarginRight();
    // Widths are allowed to differ by up to one twip, to absorb rounding of the column shares.
    EXPECT_NEAR(t.width(), 0.6 * W, 1.0);
    EXPECT_EQ(t.border, vp::BorderNone);
    for (double h : t.setHeights)
        EXPECT_EQ(h, 350.0);
}

TEST_F(ExamNoticesTest, TheTableStandsLeftWhateverTheLastTableUsed)
{
    VPDocument doc;
    doc.setPaperSize(9);
    doc.StartDoc();
    // An earlier report's right-aligned table, and right-aligned text.
    doc.setTableAlign(vp::TableAtRight);
    doc.setTextAlign(vp::AlignRightMiddle);
    doc.StartTable();
    doc.setTableCell(vp::TableRows, QVariant(1));
    doc.setTableCell(vp::TableCols, QVariant(1));
    doc.setTableCell(vp::ColWidth, 0, 1, QVariant(1000.0));
    doc.setTableCell(vp::ColAlign, QVariant(int(vp::AlignRightMiddle)));
    doc.setTableCell(vp::CellText, 1, 1, QVariant(u"x"_s));
    doc.EndTable();
    // This checks that the earlier table really stands to the right, so the next checks can show
    // the notices move it back.
    ASSERT_GT(doc.table(0).left, doc.MarginLeft());

    DrawNotices(doc, {candidate(u"1"_s, 1), candidate(u"2"_s, 1)}, u"Khối 10"_s, u"Toán"_s,
                FontSpec{u"Times New Roman"_s, 11}, [&doc] { heading(doc); });
    doc.EndDoc();
    const std::vector<int> tables = noticeTables(doc);
    ASSERT_EQ(tables.size(), 2u);
    for (int t : tables) {
        // Every notice table starts at the left margin, and its cells are left-aligned whatever
        // column alignment came before.
        EXPECT_DOUBLE_EQ(doc.table(t).left, doc.MarginLeft());
        for (const vp::TableCellOut& cell : doc.table(t).cells)
            EXPECT_EQ(cell.align, vp::AlignLeftMiddle);
    }
    // What the notices found is given back to the next report.
    EXPECT_EQ(doc.TableAlign(), vp::TableAtRight);
}

TEST_F(ExamNoticesTest, ChoosesTickedRoomsOrTickedCandidates)
{
    // Candidate g has no room, so no room choice picks it.
    const std::vector<NoticeCandidate> all = {
        candidate(u"a"_s, 1), candidate(u"b"_s, 1), candidate(u"c"_s, 1),          candidate(u"d"_s, 2),
        candidate(u"e"_s, 3), candidate(u"f"_s, 3), candidate(u"g"_s, QVariant()),
    };
    struct Case
    {
        const char* name;
        NoticeChoice choice;
        QStringList codes;
    };
    const Case cases[] = {
        {"rooms 1 and 3", {.perRoom = true, .rooms = {1, 3}}, {u"a"_s, u"b"_s, u"c"_s, u"e"_s, u"f"_s}},
        {"every room", {.perRoom = true, .rooms = {1, 2, 3}}, {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s}},
        {"an empty room", {.perRoom = true, .rooms = {4}}, {}},
        {"no room ticked", {.perRoom = true}, {}},
        {"ticked candidates of room 1, and one of room 2",
         {.perRoom = false, .room = 1, .codes = {u"c"_s, u"a"_s, u"d"_s}},
         {u"a"_s, u"c"_s}},
        {"none ticked", {.perRoom = false, .room = 3}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList got;
        for (const NoticeCandidate& n : ChooseNotices(all, c.choice))
            got << n.code;
        EXPECT_EQ(got, c.codes);
    }
    // Only candidates whose room equals the number are counted, so g with no room counts nowhere.
    EXPECT_EQ(CountInRoom(all, 1), 3);
    EXPECT_EQ(CountInRoom(all, 4), 0);
}

TEST_F(ExamNoticesTest, ReadsByRoomAndNameWithTiesByCandidateNumber)
{
    const QString group = u"0'1"_s; // reaches SQL bound
    addGroup(group, u"Khối 10"_s, 3);
    addGroup(u"02"_s, u"Khối 11"_s, QVariant());
    // Two candidates share each room and name, so their candidate numbers decide the order.
    addCandidate(u"p1"_s, group, u"Binh"_s, u"A005"_s, 2);
    addCandidate(u"p2"_s, group, u"An"_s, u"A009"_s, 1);
    addCandidate(u"p3"_s, group, u"Binh"_s, u"A002"_s, 2);
    addCandidate(u"p4"_s, group, u"An"_s, u"A003"_s, 1);
    // p5 is in another group and must not be read.
    addCandidate(u"p5"_s, u"02"_s, u"An"_s, u"A001"_s, 1);
    addSubject(group, 1);
    addSubject(group, 0);

    QStringList codes;
    for (const NoticeCandidate& c : ReadNoticeCandidates(YearConnection, group))
        codes << c.code;
    // Sorted by room, then name, then candidate number: p4 (room 1, A003), p2 (room 1, A009), p3
    // (room 2, A002), p1 (room 2, A005).
    EXPECT_EQ(codes, (QStringList{u"p4"_s, u"p2"_s, u"p3"_s, u"p1"_s}));

    const std::vector<NoticeGroup> groups = ReadNoticeGroups(YearConnection);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].code, group);
    EXPECT_EQ(groups[0].rooms, 3);
    EXPECT_EQ(groups[1].rooms, 0); // an empty room count reads as no room
    // The subjects come back in an order unlike the order they were added in, and group 02, which
    // has none, gives an empty list.
    EXPECT_EQ(ReadNoticeSubjects(YearConnection, group), (QStringList{subjectName(0), subjectName(1)}));
    EXPECT_TRUE(ReadNoticeSubjects(YearConnection, u"02"_s).isEmpty());
}

TEST_F(ExamNoticesTest, RoomAndDateTexts)
{
    EXPECT_EQ(RoomLabel(7), u"Phòng thi 07"_s);
    EXPECT_EQ(RoomLabel(10), u"Phòng thi 10"_s);
    EXPECT_EQ(RoomText(9), u"09"_s);
    EXPECT_EQ(RoomText(12), u"12"_s);
    // A Null room prints nothing, not "00".
    EXPECT_EQ(RoomText(QVariant()), QString());
    EXPECT_EQ(BirthDateText(QDate(2010, 1, 2)), u"02/01/2010"_s);
    // A birth date can arrive as a QDate or as ISO text; both print day/month/year, and Null
    // prints nothing.
    EXPECT_EQ(BirthDateText(u"2010-01-02"_s), u"02/01/2010"_s);
    EXPECT_EQ(BirthDateText(QVariant()), QString());
}
