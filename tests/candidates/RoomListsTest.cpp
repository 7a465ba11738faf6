// The room lists as laid out on a print document: one room to a page with
// its heading lines, a ruled table whose columns share the printable width,
// the header row repeated where a room runs over a page, the stored seat in
// the first column; both column layouts; the group code reaching SQL bound.
#include "candidates/RoomLists.h"

#include "ChonNhomFixture.h"
#include "data/SchoolSettings.h"
#include "platform/print/VPDocument.h"
#include "platform/text/VietTextHelper.h"
#include "support/DocumentReading.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace roomlists;

using testsupport::ruledTables;
using testsupport::runningText;

namespace {

// A stand-in for the standard heading: a borderless two-cell table.
void heading(VPDocument& doc)
{
    testsupport::standInHeading(doc);
    doc.setFontName(u"Times New Roman"_s);
    doc.setFontSize(10);
}

} // namespace

class RoomListsTest : public testsupport::ChonNhomFixture
{
protected:
    // Lays the data out on a fresh document with the given paper and margins.
    void layOut(VPDocument& doc, const RoomListData& data, int paper = 9, const QString& margin = u"2cm"_s,
                int orientation = vp::Portrait)
    {
        doc.setPaperSize(paper);
        doc.setOrientation(orientation);
        doc.setMarginLeft(margin);
        doc.setMarginRight(margin);
        doc.StartDoc();
        DrawRoomLists(doc, data, u"Khối 9"_s, DataFont, [&doc] { heading(doc); });
        doc.EndDoc();
    }
};

TEST(RoomListColumns, WidthsShareThePrintableWidthByTheirFactors)
{
    struct Case
    {
        RoomListLayout layout;
        double width;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {RoomListLayout::Classes, 10600, {600, 1300, 2700, 600, 1200, 1100, 3100}},
        {RoomListLayout::OwnCandidates, 10600, {600, 1300, 3000, 1200, 1100, 3400}},
        {RoomListLayout::Classes, 15000, {600, 1872, 3888, 864, 1728, 1584, 4464}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const std::vector<double> widths = ColumnWidths(c.layout, c.width);
        ASSERT_EQ(widths.size(), c.expected.size());
        double sum = 0;
        for (size_t i = 0; i < widths.size(); ++i) {
            EXPECT_NEAR(widths[i], c.expected[i], 1e-6) << i;
            sum += widths[i];
        }
        EXPECT_NEAR(sum, c.width, 1e-6);
        EXPECT_EQ(ColumnHeaders(c.layout).size(), c.expected.size());
    }
}

TEST_F(RoomListsTest, EachRoomStartsAPageAndALongRoomRepeatsItsHeaderRow)
{
    addGroup(u"01"_s, u"Khối 9"_s);
    // Room 1 holds 45 candidates (more than a page), room 2 five; seats of
    // room 1 start at 3, so the first column must not be a running count.
    for (int i = 0; i < 45; ++i)
        registerPupil(pupils().at(i), u"01"_s, u"A%1"_s.arg(i + 1), 1, i + 3);
    for (int i = 45; i < 50; ++i)
        registerPupil(pupils().at(i), u"01"_s, u"A%1"_s.arg(i + 1), 2, i - 44);

    const RoomListData data = ReadRoomLists(YearConnection, SchoolDbPath, u"01"_s, RoomListLayout::Classes);
    ASSERT_EQ(CheckRoomLists(data), RoomListRefusal::None);
    ASSERT_EQ(data.rooms, (std::vector<qint64>{1, 2}));
    VPDocument doc;
    layOut(doc, data);

    const std::vector<int> tables = ruledTables(doc);
    ASSERT_EQ(tables.size(), 2u);
    const vp::TableOut& first = doc.table(tables[0]);
    const vp::TableOut& second = doc.table(tables[1]);
    // Room 1 runs over two pages; room 2 starts a page of its own.
    EXPECT_EQ(first.firstPage, 1);
    EXPECT_EQ(first.lastPage, 2);
    EXPECT_EQ(second.firstPage, 3);
    EXPECT_EQ(doc.PageCount(), 3);

    // The heading lines stand on each room's first page only.
    EXPECT_EQ(runningText(doc, 1), u"DANH SÁCH THÍ SINH DỰ THI KHỐI 9|Phòng thi số : 1|Số thí sinh : 45"_s);
    EXPECT_EQ(runningText(doc, 2), QString());
    EXPECT_EQ(runningText(doc, 3), u"DANH SÁCH THÍ SINH DỰ THI KHỐI 9|Phòng thi số : 2|Số thí sinh : 5"_s);

    // The header row is repeated at the top of the continuation page.
    bool repeated = false;
    for (const vp::CellBox& box : doc.page(2).cells)
        if (box.table == tables[0] && box.row == 1 && box.repeated)
            repeated = true;
    EXPECT_TRUE(repeated);
    EXPECT_TRUE(first.header[0]);

    // Columns, header texts, row heights and cell contents.
    ASSERT_EQ(first.cols, 7);
    ASSERT_EQ(first.rows, 46);
    ASSERT_EQ(second.rows, 6);
    const double W = doc.PageWidth() - doc.MarginLeft() - doc.MarginRight();
    EXPECT_NEAR(first.width(), W, 0.5);
    EXPECT_DOUBLE_EQ(first.colWidths[0], 600);
    EXPECT_NEAR(first.colWidths[2], (W - 600) / 10 * 2.7, 1e-6);
    const QStringList heads
        = {u"STT"_s, u"Số báo danh"_s, u"Họ và tên"_s, u"Lớp"_s, u"Ngày sinh"_s, u"Giới tính"_s, u"Nơi sinh"_s};
    for (int c = 1; c <= 7; ++c) {
        EXPECT_EQ(first.cell(1, c).text, heads[c - 1]);
        EXPECT_EQ(first.cell(1, c).align, vp::AlignCenterMiddle);
    }
    for (int r = 1; r <= first.rows; ++r)
        EXPECT_GE(first.rowHeights[size_t(r - 1)], 300);
    EXPECT_EQ(first.cell(2, 1).text, u"3"_s);
    EXPECT_EQ(first.cell(46, 1).text, u"47"_s);
    EXPECT_EQ(first.cell(2, 2).text, u"A1"_s);
    EXPECT_EQ(first.cell(2, 3).align, vp::AlignLeftMiddle);
    EXPECT_EQ(first.cell(2, 2).align, vp::AlignCenterMiddle);
    EXPECT_EQ(second.cell(2, 1).text, u"1"_s);

    // The row of the first candidate of room 1 holds what is stored.
    const RoomListCandidate& c = data.candidates.front();
    EXPECT_EQ(first.cell(2, 3).text, c.name.toString());
    EXPECT_EQ(first.cell(2, 4).text, c.className.toString());
    EXPECT_EQ(first.cell(2, 5).text,
              QDate::fromString(c.birthDate.toString().left(10), u"yyyy-MM-dd"_s).toString(u"dd/MM/yyyy"_s));
    EXPECT_EQ(first.cell(2, 6).text, c.gender.toLongLong() != 0 ? u"Nam"_s : u"Nữ"_s);
    EXPECT_EQ(first.cell(2, 7).text, c.birthplace.toString());
    EXPECT_FALSE(first.cell(2, 7).text.isEmpty());
}

TEST_F(RoomListsTest, ColumnWidthsFollowThePageWidth)
{
    addGroup(u"01"_s, u"Khối 9"_s);
    registerSeated(u"01"_s, 0, 4, 4);
    const RoomListData data = ReadRoomLists(YearConnection, SchoolDbPath, u"01"_s, RoomListLayout::Classes);
    struct Case
    {
        int paper;
        QString margin;
        int orientation;
    };
    for (const Case& c : {Case{9, u"2cm"_s, vp::Portrait}, Case{9, u"1in"_s, vp::Landscape}, Case{8, u"3cm"_s, 0}}) {
        SCOPED_TRACE(c.paper * 10 + c.orientation);
        VPDocument doc;
        layOut(doc, data, c.paper, c.margin, c.orientation);
        const vp::TableOut& t = doc.table(ruledTables(doc).front());
        const double W = doc.PageWidth() - doc.MarginLeft() - doc.MarginRight();
        const std::vector<double> expected = ColumnWidths(RoomListLayout::Classes, W);
        ASSERT_EQ(t.colWidths.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(t.colWidths[i], expected[i], 1e-6);
        EXPECT_NEAR(t.width(), W, 0.5);
    }
}

TEST_F(RoomListsTest, OwnCandidatesHaveSixColumnsAndNoBirthplace)
{
    setDataType(1);
    addGroup(u"01"_s, u"Thí sinh tự do"_s);
    YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, Ngaysinh, Gioitinh, SBD, PhongThi, "
                           u"SttPhongThi) VALUES ('X1', '01', 'Lê Văn An', NULL, -1, 'TD01', 1, 1), "
                           u"('X2', '01', 'Trần Thị Bình', '2010-03-09', 0, 'TD02', 1, 2)"_s);
    const RoomListData data = ReadRoomLists(YearConnection, SchoolDbPath, u"01"_s, LayoutForDataType(1));
    ASSERT_EQ(CheckRoomLists(data), RoomListRefusal::None);
    VPDocument doc;
    layOut(doc, data);
    const vp::TableOut& t = doc.table(ruledTables(doc).front());
    ASSERT_EQ(t.cols, 6);
    EXPECT_EQ(t.cell(1, 6).text, u"Nơi sinh"_s);
    EXPECT_NEAR(t.colWidths[2], (doc.PageWidth() - doc.MarginLeft() - doc.MarginRight() - 600) / 10 * 3, 1e-6);
    const QStringList row2 = {t.cell(2, 1).text, t.cell(2, 2).text, t.cell(2, 3).text,
                              t.cell(2, 4).text, t.cell(2, 5).text, t.cell(2, 6).text};
    EXPECT_EQ(row2, (QStringList{u"1"_s, u"TD01"_s, u"Lê Văn An"_s, QString(), u"Nam"_s, QString()}));
    EXPECT_EQ(t.cell(3, 4).text, u"09/03/2010"_s);
    EXPECT_EQ(t.cell(3, 5).text, u"Nữ"_s);
    EXPECT_EQ(doc.PageCount(), 1);
}

TEST_F(RoomListsTest, GroupCodeAndRoomsReachSqlBound)
{
    // A code holding a quote reads its own rows and nothing else; room
    // numbers beyond a byte keep their order.
    addGroup(u"0'"_s, u"Nhóm"_s);
    addGroup(u"02"_s, u"Khác"_s);
    registerPupil(pupils().at(0), u"0'"_s, u"A1"_s, 300, 1);
    registerPupil(pupils().at(1), u"0'"_s, u"A2"_s, 12, 1);
    registerPupil(pupils().at(2), u"02"_s, u"B1"_s, 1, 1);
    const RoomListData data = ReadRoomLists(YearConnection, SchoolDbPath, u"0'"_s, RoomListLayout::Classes);
    EXPECT_EQ(data.registrations, 2);
    EXPECT_EQ(data.rooms, (std::vector<qint64>{12, 300}));
    ASSERT_EQ(data.candidates.size(), 2u);
    EXPECT_EQ(data.candidates[0].number.toString(), u"A2"_s);
    VPDocument doc;
    layOut(doc, data);
    EXPECT_EQ(doc.PageCount(), 2);
    EXPECT_TRUE(runningText(doc, 2).contains(u"Phòng thi số : 300"_s));
}

TEST_F(RoomListsTest, UnlistedPupilsLeaveTheirRoomPageEmptyButStillCount)
{
    // A registration whose pupil is missing from the school-year list is not
    // listed; its room keeps its page with the count 0. Missing a number, it
    // still refuses the lists.
    addGroup(u"01"_s, u"Khối 9"_s);
    registerSeated(u"01"_s, 0, 3, 3);
    registerPupil(pupils().at(3), u"01"_s, u"A4"_s, 2, 1);
    YearConnection.execute(u"UPDATE exmDangKyThi SET MaHocSinh = 'GONE' WHERE SBD = 'A4'"_s);
    RoomListData data = ReadRoomLists(YearConnection, SchoolDbPath, u"01"_s, RoomListLayout::Classes);
    ASSERT_EQ(CheckRoomLists(data), RoomListRefusal::None);
    VPDocument doc;
    layOut(doc, data);
    ASSERT_EQ(doc.PageCount(), 2);
    EXPECT_TRUE(runningText(doc, 2).endsWith(u"Số thí sinh : 0"_s));
    EXPECT_EQ(doc.table(ruledTables(doc).back()).rows, 1);

    YearConnection.execute(u"UPDATE exmDangKyThi SET SBD = NULL WHERE MaHocSinh = 'GONE'"_s);
    data = ReadRoomLists(YearConnection, SchoolDbPath, u"01"_s, RoomListLayout::Classes);
    EXPECT_EQ(CheckRoomLists(data), RoomListRefusal::MissingNumber);
}

TEST_F(RoomListsTest, StoredTextsInALegacyCharacterSetPrintDecoded)
{
    // TCVN3 data: the group name (upper-cased in the title), names and
    // candidate numbers print as Unicode.
    DataCharset = VietTextHelper::TCVN3;
    setDataType(1);
    const QString group = VietTextHelper::encode(u"Khối chín"_s, DataCharset);
    addGroup(u"01"_s, group);
    YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, Gioitinh, SBD, PhongThi, "
                           u"SttPhongThi) VALUES ('X1', '01', ?, 0, 'TD01', 1, 1)"_s,
                           {VietTextHelper::encode(u"Đặng Thị Hường"_s, DataCharset)});
    const RoomListData data = ReadRoomLists(YearConnection, SchoolDbPath, u"01"_s, RoomListLayout::OwnCandidates);
    VPDocument doc;
    doc.StartDoc();
    DrawRoomLists(doc, data, group, DataFont, [&doc] { heading(doc); });
    doc.EndDoc();
    EXPECT_TRUE(runningText(doc, 1).startsWith(u"DANH SÁCH THÍ SINH DỰ THI KHỐI CHÍN|"_s))
        << runningText(doc, 1).toStdString();
    EXPECT_EQ(doc.table(ruledTables(doc).front()).cell(2, 3).text, u"Đặng Thị Hường"_s);
}
