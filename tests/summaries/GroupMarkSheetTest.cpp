// The group mark sheet: every registration kept (a candidate entered by hand
// too), pages for the group's own room numbers or its classes, the row
// texts, the refusals, and the drawn document: one page per room or class,
// the chosen columns only, spread over the printable width.
#include "summaries/GroupMarkSheet.h"

#include "GroupMarkSheetFixture.h"
#include "platform/print/VPDocument.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace Qt::StringLiterals;
using namespace groupmarksheet;

namespace {

// Each test here starts from the fixture's school with fillSheet already run, so group 07 and the
// refusal groups 08 to 12 are stored before the test body reads them.
class GroupMarkSheetTest : public testsupport::GroupMarkSheetFixture
{
protected:
    void SetUp() override
    {
        GroupMarkSheetFixture::SetUp();
        // An ASSERT in the base SetUp leaves only that function, so this check stops fillSheet
        // from running on a school that failed to open.
        ASSERT_FALSE(HasFatalFailure());
        fillSheet();
    }

    // The registrations and marks come from the year connection, while the pupils' birth dates and
    // genders are in the school store, which is why the school's path is passed too.
    SheetData read(const QString& group) { return ReadSheet(YearConnection, SchoolDbPath, group); }

    // Page pupils are indexes into data.pupils; the pre-increment numbers the rows 1, 2, … in page
    // order, so the first text of each row is its place on the page, not its seat.
    static std::vector<QStringList> pageRows(const SheetData& data, const SheetPage& page, Layout layout)
    {
        std::vector<QStringList> rows;
        int place = 0;
        for (const int i : page.pupils)
            rows.push_back(RowTexts(data, data.pupils[size_t(i)], ++place, layout, 3));
        return rows;
    }
};

TEST_F(GroupMarkSheetTest, PagesByRoomAndByClassKeepEveryCandidate)
{
    const SheetData data = read(u"07"_s);
    EXPECT_EQ(CheckSheet(data), Refusal::None);
    // The subjects come ordered by code: S1 is first although the fixture adds S2 before it.
    ASSERT_EQ(data.subjects.size(), 2);
    EXPECT_EQ(data.subjects[0].code, u"S1"_s);

    // Rooms are ordered by number, 3, 7, 12; text order would have given 12, 3, 7.
    const std::vector<SheetPage> rooms = SheetPages(data, Layout::ByRoom, 3);
    ASSERT_EQ(rooms.size(), 3u);
    EXPECT_EQ(rooms[0].title, u"Phòng thi số : 3"_s);
    EXPECT_EQ(rooms[1].title, u"Phòng thi số : 7"_s);
    EXPECT_EQ(rooms[1].count, u"Số thí sinh : 2"_s);
    EXPECT_EQ(rooms[2].title, u"Phòng thi số : 12"_s);
    // Room 7 lists P2 (seat 1) before P1 (seat 2); P2 has no S2 mark, so that cell is empty.
    EXPECT_EQ(
        pageRows(data, rooms[1], Layout::ByRoom),
        (std::vector<QStringList>{
            {u"1"_s, u"0701"_s, u"Trần Thị Bình"_s, u"20/07/2010"_s, u"Nữ"_s, u"10Z1"_s, u"7"_s, u"6.25"_s, u""_s},
            {u"2"_s, u"0702"_s, u"Lê Văn An"_s, u"05/03/2010"_s, u"Nam"_s, u"10Z2"_s, u"7"_s, u"7.3"_s, u"8"_s},
        }));

    const std::vector<SheetPage> classes = SheetPages(data, Layout::ByClass, 3);
    ASSERT_EQ(classes.size(), 3u);
    EXPECT_EQ(classes[0].title, u"Tên lớp : 10Z1"_s);
    EXPECT_EQ(classes[0].count, u"Số học sinh : 2"_s);
    EXPECT_EQ(classes[1].title, u"Tên lớp : 10Z2"_s);
    // The third class page has an empty class name: it holds T1, who is in no pupil list.
    EXPECT_EQ(classes[2].title, u"Tên lớp : "_s);
    // By name within the class, numbered from 1; a Null mark is empty.
    EXPECT_EQ(
        pageRows(data, classes[0], Layout::ByClass),
        (std::vector<QStringList>{
            {u"1"_s, u"0701"_s, u"Trần Thị Bình"_s, u"20/07/2010"_s, u"Nữ"_s, u"10Z1"_s, u"7"_s, u"6.25"_s, u""_s},
            {u"2"_s, u"0301"_s, u"Nguyễn Văn Cường"_s, u"02/11/2009"_s, u"Nam"_s, u"10Z1"_s, u"3"_s, u"9"_s, u""_s},
        }));
    // The candidate entered by hand keeps his registration's data.
    EXPECT_EQ(pageRows(data, classes[2], Layout::ByClass),
              (std::vector<QStringList>{
                  {u"1"_s, u"1201"_s, u"Phạm Thu Dung"_s, u"31/12/2010"_s, u"Nữ"_s, u""_s, u"12"_s, u""_s, u"5.5"_s}}));

    // After the fixed columns come the subject codes in lower case, in subject order, and the
    // pupil code is last.
    EXPECT_EQ(ColumnKeys(data.subjects),
              (QStringList{u"sttphongthi"_s, u"sbd"_s, u"hoten"_s, u"ngaysinh"_s, u"gioitinh"_s, u"tenlop"_s,
                           u"phongthi"_s, u"s1"_s, u"s2"_s, u"mahocsinh"_s}));
}

// Two candidates whose codes differ only in the case of a Vietnamese letter
// keep their own marks, as the store's NOCASE holds them apart; the letters
// A-Z still match without regard to case.
TEST_F(GroupMarkSheetTest, CodesThatDifferInTheCaseOfAVietnameseLetterKeepTheirOwnMarks)
{
    // The two codes differ only in the first letter, đ against Đ.
    const QString lower = u"đGA042IHD1D0"_s, upper = u"ĐGA042IHD1D0"_s;
    register_(lower, u"07"_s, 3, 2, u"0302"_s, u"Thí sinh một"_s);
    register_(upper, u"07"_s, 3, 3, u"0303"_s, u"Thí sinh hai"_s);
    addMark(lower, u"S1"_s, 3);
    addMark(upper, u"S1"_s, 9);
    const SheetData data = read(u"07"_s);
    EXPECT_EQ(data.markOf(lower, u"S1"_s).toDouble(), 3);
    EXPECT_EQ(data.markOf(upper, u"S1"_s).toDouble(), 9);
    // Both the code's Latin letters and the subject code are given in lower case here and still
    // find the lower code's mark.
    EXPECT_EQ(data.markOf(u"đga042ihd1d0"_s, u"s1"_s).toDouble(), 3);
}

TEST_F(GroupMarkSheetTest, Refusals)
{
    // Group 08 has a candidate with no room and 09 one in room 0, and both give the same refusal;
    // 09 is refused although it has a mark. Group 10 has a candidate but no subject, 11 a subject
    // but no candidate, and 12 both but no mark.
    const struct
    {
        const char16_t* group;
        Refusal refusal;
        const char16_t* message;
    } cases[] = {
        {u"08", Refusal::UnassignedRooms,
         u"Bạn chưa thực hiện phân phòng thi cho nhóm này. Hãy kiểm tra lại!.<ix><bo Đóng>"},
        {u"09", Refusal::UnassignedRooms,
         u"Bạn chưa thực hiện phân phòng thi cho nhóm này. Hãy kiểm tra lại!.<ix><bo Đóng>"},
        {u"10", Refusal::NoSubjects, u"Bạn chưa quy định các môn thi cho nhóm này. Hãy kiểm tra lại!<ix><bo Đóng>"},
        {u"11", Refusal::NoCandidates,
         u"Không có học sinh nào đăng ký dự thi nhóm này. Hãy kiểm tra lại!<ix><bo Đóng>"},
        {u"12", Refusal::NoMarks, u"Bạn chưa nhập điểm cho học sinh của nhóm này. Hãy kiểm tra lại!<ix><bo Đóng>"},
    };
    for (const auto& c : cases) {
        // The trace names the group, so a failing case shows which one it was.
        SCOPED_TRACE(QString::fromUtf16(c.group).toStdString());
        EXPECT_EQ(CheckSheet(read(QString::fromUtf16(c.group))), c.refusal);
        EXPECT_EQ(RefusalMessage(c.refusal), QString::fromUtf16(c.message));
    }
}

TEST_F(GroupMarkSheetTest, DrawsOnePagePerRoomWithTheChosenColumnsOverThePrintableWidth)
{
    const SheetData data = read(u"07"_s);
    // The birth date and gender left out; the name twice as wide as a mark.
    const std::vector<PrintColumn> columns
        = {{ColSeat, 600},  {ColNumber, 1000},         {ColName, 1800},
           {ColClass, 900}, {FirstSubjectColumn, 900}, {FirstSubjectColumn + 1, 900}};
    VPDocument doc;
    int headings = 0;
    doc.StartDoc();
    // The callback runs once for each page, so three rooms give three calls.
    DrawSheet(doc, data, Layout::ByRoom, u"Khối 10"_s, columns, FontSpec{u"Arial"_s, 11}, 3, [&] { ++headings; });
    doc.EndDoc();

    EXPECT_EQ(doc.PageCount(), 3);
    EXPECT_EQ(headings, 3);
    ASSERT_EQ(doc.tableCount(), 3);
    const double printable = doc.PageWidth() - doc.MarginLeft() - doc.MarginRight();
    // One header row plus the room's candidates: room 3 has one, room 7 two and room 12 one.
    const std::vector<int> rows = {2, 3, 2};
    const std::vector<QString> titles = {u"Phòng thi số : 3"_s, u"Phòng thi số : 7"_s, u"Phòng thi số : 12"_s};
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(t);
        const vp::TableOut& table = doc.table(t);
        EXPECT_EQ(table.rows, rows[size_t(t)]);
        EXPECT_EQ(table.cols, 6);
        EXPECT_EQ(table.firstPage, t + 1);
        EXPECT_NEAR(std::accumulate(table.colWidths.begin(), table.colWidths.end(), 0.0), printable, 1e-6);
        // Column 2 is the name and column 4 the first subject; 1800 / 900 stays 2 after scaling.
        EXPECT_NEAR(table.colWidths[2] / table.colWidths[4], 2.0, 1e-9);
        EXPECT_TRUE(table.header[0]);
        QStringList header;
        // Table cells are numbered from 1, and row 1 is the header row.
        for (int c = 1; c <= table.cols; ++c)
            header << table.cell(1, c).text;
        EXPECT_EQ(header, (QStringList{u"STT"_s, u"Số báo danh"_s, u"Họ và tên"_s, u"Tên lớp"_s, u"Toán"_s, u"Văn"_s}));
        const vp::Page& page = doc.page(t + 1);
        QStringList lines;
        // Only texts outside any table are taken (table < 0): the sheet heading and the page
        // title.
        for (const vp::TextItem& item : page.texts)
            if (item.table < 0)
                lines << item.text;
        EXPECT_TRUE(lines.contains(u"BẢNG ĐIỂM NHÓM KHỐI 10"_s)) << lines.join(u'|').toStdString();
        EXPECT_TRUE(lines.contains(titles[size_t(t)])) << lines.join(u'|').toStdString();
    }
    // Table 1 is room 7; row 3 is its second candidate, P1, with the name in column 3 and S1 in
    // column 5.
    EXPECT_EQ(doc.table(1).cell(3, 3).text, u"Lê Văn An"_s);
    EXPECT_EQ(doc.table(1).cell(3, 5).text, u"7.3"_s);
    // The name is left aligned, while the candidate number is centred.
    EXPECT_EQ(doc.table(1).cell(3, 3).align, int(vp::AlignLeftMiddle));
    EXPECT_EQ(doc.table(1).cell(3, 2).align, int(vp::AlignCenterMiddle));

    // A grid far wider than the paper is scaled to it.
    std::vector<PrintColumn> wide;
    // Every column from 0 through the second subject column is 6000 wide, far more than the paper
    // holds.
    for (int c = 0; c < FirstSubjectColumn + 2; ++c)
        wide.push_back({c, 6000});
    VPDocument big;
    big.StartDoc();
    // An empty callback is accepted, and no heading is counted.
    DrawSheet(big, data, Layout::ByClass, u"Khối 10"_s, wide, FontSpec{u"Arial"_s, 11}, 3, {});
    big.EndDoc();
    EXPECT_EQ(big.PageCount(), 3);
    // The scaled table fits within the printable width, up to rounding.
    EXPECT_LE(big.table(0).width(), printable + 1e-6);
}

// A mark prints without trailing zeros (8.0 gives "8"), and a Null mark prints as an empty text.
TEST(GroupMarkSheetTexts, MarksInTheirShortestForm)
{
    const struct
    {
        QVariant mark;
        const char16_t* text;
    } cases[] = {{QVariant(7.3), u"7.3"},
                 {QVariant(8.0), u"8"},
                 {QVariant(6.25), u"6.25"},
                 {QVariant(), u""},
                 {QVariant(100.0), u"100"}};
    for (const auto& c : cases)
        EXPECT_EQ(MarkText(c.mark), QString::fromUtf16(c.text));
}

} // namespace
