// The printed list of one room laid out on a print document: columns
// spread over the printable width in the grid's proportions, the header row
// repeated on every page, names left-aligned, title fonts by character set,
// the report's own heading.
#include "print/RoomCandidatePrint.h"

#include "data/SchoolSettings.h"
#include "platform/print/VPDocument.h"
#include "support/DocumentReading.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace roomprint;

namespace {

const std::vector<double> GridWidths = {800, 3000, 2000, 1440, 2200, 2200};
const QStringList Captions
    = {u"STT"_s, u"Họ và tên"_s, u"Ngày sinh"_s, u"Giới\ntính"_s, u"SBD"_s, u"Số thứ tự học sinh\ntrong phòng thi"_s};

RoomPrintList sampleList(int candidates)
{
    RoomPrintList list{GridWidths, Captions, {}, u"Khối 9"_s, 3, u"  "_s + QString::number(candidates) + u' '};
    for (int i = 1; i <= candidates; ++i)
        list.rows.push_back(QStringList{QString::number(i), u"Nguyễn Văn %1"_s.arg(i), u"02/01/2010"_s, u"Nam"_s,
                                        u"A%1"_s.arg(i, 3, 10, QChar(u'0')), QString::number(i)});
    return list;
}

// Lays the list out on an A4 page whose printable width is `printable`.
void layOut(VPDocument& doc, const RoomPrintList& list, double printable = 11640)
{
    testsupport::setPrintableWidth(doc, printable);
    doc.StartDoc();
    DrawRoomCandidateList(doc, list, FontSpec{u"Times New Roman"_s, 11},
                          {u"Hà Nội"_s, u"Trường THPT Hùng Vương"_s, u"Kiểm tra học kỳ I"_s, u"2026-2027"_s});
    doc.EndDoc();
}

} // namespace

TEST(RoomCandidatePrintLayout, ColumnsSpreadTheGridsProportionsOverThePrintableWidth)
{
    struct Case
    {
        std::vector<double> grid;
        double width;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {GridWidths, 11640, GridWidths},                                  // the grid's own widths
        {GridWidths, 5820, {400, 1500, 1000, 720, 1100, 1100}},           // half as wide
        {{0, 0, 0, 0, 0, 0}, 6000, {1000, 1000, 1000, 1000, 1000, 1000}}, // nothing to share by
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const std::vector<double> widths = ColumnWidths(c.grid, c.width);
        ASSERT_EQ(widths.size(), c.expected.size());
        for (size_t i = 0; i < widths.size(); ++i)
            EXPECT_NEAR(widths[i], c.expected[i], 1e-6) << i;
    }
}

TEST(RoomCandidatePrintLayout, ALongRoomRunsOverPagesWithItsHeaderRowRepeated)
{
    DataCharset = 3;
    VPDocument doc;
    layOut(doc, sampleList(60));
    ASSERT_GE(doc.PageCount(), 2);
    const vp::TableOut* t = testsupport::firstRuledTable(doc);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->rows, 61);
    ASSERT_EQ(t->cols, 6);
    EXPECT_EQ(t->firstPage, 1);
    EXPECT_EQ(t->lastPage, doc.PageCount());
    for (size_t i = 0; i < GridWidths.size(); ++i)
        EXPECT_NEAR(t->colWidths[i], GridWidths[i], 1e-6) << i;

    // Heading, title lines and room line on page 1 only (the room line's
    // tabs part its two halves); the count trimmed.
    EXPECT_EQ(testsupport::runningTextWithFonts(doc, 1),
              (QStringList{u"DANH SÁCH HỌC SINH THI@Times New Roman"_s, u"KHỐI 9@Times New Roman"_s,
                           u"Phòng thi số : 3@Times New Roman"_s, u"Số lượng thí sinh : 60@Times New Roman"_s}));
    EXPECT_TRUE(testsupport::runningTextWithFonts(doc, 2).isEmpty());

    // The header row: the captions in the table's own font, bold, centred,
    // repeated at the top of every further page.
    EXPECT_TRUE(t->header[0]);
    for (int c = 1; c <= 6; ++c) {
        const vp::TableCellOut& cell = t->cell(1, c);
        EXPECT_EQ(cell.text, Captions[c - 1]);
        EXPECT_EQ(cell.align, vp::AlignCenterMiddle);
        const vp::FontSpec& font = doc.fonts().spec(cell.font);
        EXPECT_EQ(font.name, HeaderFontName);
        EXPECT_EQ(font.size, 9);
        EXPECT_TRUE(font.bold);
    }
    for (int page = 2; page <= doc.PageCount(); ++page) {
        bool repeated = false;
        for (const vp::CellBox& box : doc.page(page).cells)
            if (box.row == 1 && box.repeated)
                repeated = true;
        EXPECT_TRUE(repeated) << page;
    }

    // Data rows: the texts as given, names left-aligned, the rest centred,
    // the data font at 9 points, regular; each row 1.7 times its natural
    // height (one line of 9 points here, all rows alike).
    EXPECT_EQ(t->cell(2, 2).text, u"Nguyễn Văn 1"_s);
    EXPECT_EQ(t->cell(61, 5).text, u"A060"_s);
    for (int c = 1; c <= 6; ++c)
        EXPECT_EQ(t->cell(2, c).align, c == 2 ? vp::AlignLeftMiddle : vp::AlignCenterMiddle) << c;
    const vp::FontSpec& data = doc.fonts().spec(t->cell(2, 2).font);
    EXPECT_EQ(data.name, u"Times New Roman"_s);
    EXPECT_EQ(data.size, 9);
    EXPECT_FALSE(data.bold);
    const double natural = doc.fonts().lineHeight(t->cell(2, 2).font);
    EXPECT_GT(t->rowHeights[1], 1.6 * natural);
    EXPECT_DOUBLE_EQ(t->rowHeights[1], t->rowHeights[60]);
}

TEST(RoomCandidatePrintLayout, TitleFontFollowsTheCharsetWhileTheHeaderRowKeepsItsFont)
{
    struct Case
    {
        int charset;
        QString title;
    };
    const int saved = DataCharset;
    const FontSpec savedFont = DataFont;
    DataFont = FontSpec{u"Arial"_s, 10};
    const Case cases[] = {{1, u".VNTimeH"_s}, {2, u"Arial"_s}, {3, u"Arial"_s}, {4, u"SVNtimes new roman H"_s}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset);
        DataCharset = c.charset;
        VPDocument doc;
        layOut(doc, sampleList(2));
        const QStringList lines = testsupport::runningTextWithFonts(doc, 1);
        ASSERT_EQ(lines.size(), 4);
        EXPECT_TRUE(lines[0].endsWith(u'@' + c.title)) << qPrintable(lines[0]);
        EXPECT_TRUE(lines[1].endsWith(u'@' + c.title)) << qPrintable(lines[1]);
        EXPECT_TRUE(lines[2].endsWith(u"@Times New Roman"_s));
        EXPECT_EQ(doc.fonts().spec(testsupport::firstRuledTable(doc)->cell(1, 1).font).name, HeaderFontName);
    }
    DataCharset = saved;
    DataFont = savedFont;
}
// The report's own heading: a borderless two-by-two table over half widths in
// the data font at 12 points, the exam's name bold.
TEST(RoomCandidatePrintLayout, TheHeadingIsTheReportsOwnTable)
{
    VPDocument doc;
    layOut(doc, sampleList(3));
    const vp::TableOut* heading = nullptr;
    for (int i = 0; i < doc.tableCount(); ++i)
        if (doc.table(i).border == vp::BorderNone)
            heading = &doc.table(i);
    ASSERT_NE(heading, nullptr);
    ASSERT_EQ(heading->rows, 2);
    ASSERT_EQ(heading->cols, 2);
    EXPECT_NEAR(heading->colWidths[0], 11640 / 2.0, 1e-6);
    const QString texts[2][2]
        = {{u"Sở GD & ĐT Hà Nội"_s, u"Kiểm tra học kỳ I"_s}, {u"Trường THPT Hùng Vương"_s, u"Năm học : 2026-2027"_s}};
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 2; ++c) {
            SCOPED_TRACE(r * 10 + c);
            const vp::TableCellOut& cell = heading->cell(r, c);
            EXPECT_EQ(cell.text, texts[r - 1][c - 1]);
            const vp::FontSpec& font = doc.fonts().spec(cell.font);
            EXPECT_EQ(font.name, u"Times New Roman"_s);
            EXPECT_EQ(font.size, 12);
            EXPECT_EQ(font.bold, r == 1 && c == 2);
        }
}
