// The printout of a mark summary: read from a summary grid as shown (texts,
// bold cells, widths), laid out as heading, mark table and statistics by
// kind, a grid wider than the page scaled to it, a long one running over
// pages under its repeated header row.
#include "summaries/MarkSummaryPrint.h"

#include "platform/grid/FlexGrid.h"
#include "platform/print/VPDocument.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace summaryprint;

namespace {

const SummaryHeading Heading{u"Trường THPT Đông Anh"_s, u"2026-2027"_s, u"Thi học kỳ I"_s};
const FontSpec Font{u"Times New Roman"_s, 11};

// Builds a summary as if it were read from a real grid. There is one fixed header row of bold
// "H<c>" cells above bodyRows rows of "r.c" text. Column 2 is 2500 wide and every other column is
// 1300. For example, content(Room, 5, 1) gives 2 rows and widths {1300, 1300, 2500, 1300, 1300}.
// The overall kind gets no count line and no statistics, and its name column is -1.
SummaryPrintContent content(SummaryKind kind, int columns, int bodyRows)
{
    grid::FlexGrid g;
    g.setCols(columns);
    g.setRows(bodyRows + 1);
    g.setFixedRows(1);
    for (int c = 0; c < columns; ++c) {
        g.setColWidth(c, c == 2 ? 2500 : 1300);
        g.setTextMatrix(0, c, u"H%1"_s.arg(c));
        g.setCellFontBold(0, c, true);
        for (int r = 1; r <= bodyRows; ++r)
            g.setTextMatrix(r, c, u"%1.%2"_s.arg(r).arg(c));
    }
    // Row bodyRows is the last body row, because row 0 holds the header.
    g.setCellFontBold(bodyRows, 1, true); // as the overall summary's last-row label
    SummaryPrintContent s = ReadSummaryGrid(g);
    s.kind = kind;
    s.title = u"Báo cáo"_s;
    s.roomLine = u"Phòng"_s;
    s.groupLine = u"Nhóm"_s;
    s.countLine = kind == SummaryKind::Overall ? QString() : u"Số lượng"_s;
    if (kind != SummaryKind::Overall)
        for (int i = 0; i < 6; ++i)
            s.statistics << u"Dòng %1"_s.arg(i);
    else
        s.nameColumn = -1;
    return s;
}

// All layouts share the same page: paper size 9, portrait, and 1134-twip margins on both sides.
// Drawing happens between StartDoc and EndDoc.
void layOut(VPDocument& doc, const SummaryPrintContent& s)
{
    doc.setPaperSize(9);
    doc.setOrientation(vp::Portrait);
    doc.setMarginLeft(1134.0);
    doc.setMarginRight(1134.0);
    doc.StartDoc();
    DrawMarkSummary(doc, s, Heading, Font);
    doc.EndDoc();
}

// The width left between the two margins; the scaled tables are measured against it.
double printable(const VPDocument& doc)
{
    return doc.PageWidth() - doc.MarginLeft() - doc.MarginRight();
}

} // namespace

TEST(MarkSummaryPrintRead, TheGridIsReadAsShown)
{
    const SummaryPrintContent s = content(SummaryKind::Room, 5, 1);
    EXPECT_EQ(s.columnWidths, (std::vector<double>{1300, 1300, 2500, 1300, 1300}));
    ASSERT_EQ(s.cells.size(), 2u);
    ASSERT_EQ(s.cells[0].size(), 5u);
    EXPECT_EQ(s.cells[0][3].text, u"H3"_s);
    EXPECT_TRUE(s.cells[0][3].bold);
    EXPECT_EQ(s.cells[1][0].text, u"1.0"_s);
    EXPECT_FALSE(s.cells[1][0].bold);
    EXPECT_TRUE(s.cells[1][1].bold);
}

TEST(MarkSummaryPrintLayout, HeadingMarkTableAndStatisticsByKind)
{
    struct Case
    {
        SummaryKind kind;
        QString second, third, fourth;
        int tables;
        int nameAlign; // alignment of printed column 3
    };
    const Case cases[] = {
        {SummaryKind::Room, u"Phòng"_s, u"Nhóm"_s, u"Số lượng"_s, 3, vp::AlignLeftMiddle},
        {SummaryKind::Group, u"Nhóm"_s, u"Phòng"_s, u"Số lượng"_s, 3, vp::AlignLeftMiddle},
        {SummaryKind::Overall, u"Nhóm"_s, {}, {}, 2, vp::AlignCenterMiddle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        VPDocument doc;
        layOut(doc, content(c.kind, 5, 1));
        ASSERT_EQ(doc.tableCount(), c.tables);
        const vp::TableOut& heading = doc.table(0);
        ASSERT_EQ(heading.rows, 5);
        ASSERT_EQ(heading.cols, 3);
        EXPECT_EQ(heading.border, vp::BorderNone);
        const QString expected[5][3] = {
            {Heading.school, {}, u"Báo cáo"_s},
            {u"Năm học : 2026-2027"_s, {}, c.second},
            {u"Kỳ thi : Thi học kỳ I"_s, {}, c.third},
            {{}, {}, c.fourth},
            {},
        };
        for (int r = 1; r <= 5; ++r)
            for (int col = 1; col <= 3; ++col)
                EXPECT_EQ(heading.cell(r, col).text, expected[r - 1][col - 1]) << r << ',' << col;
        // The heading prints at size 10 even though the data font is 11.
        EXPECT_EQ(doc.fonts().spec(heading.cell(1, 1).font).size, 10);

        // The mark table: the grid's 2 rows and 5 columns at its widths.
        const vp::TableOut& marks = doc.table(1);
        EXPECT_EQ(marks.border, vp::BorderAll);
        ASSERT_EQ(marks.rows, 2);
        ASSERT_EQ(marks.cols, 5);
        EXPECT_EQ(marks.colWidths, (std::vector<double>{1300, 1300, 2500, 1300, 1300}));
        // Flagging row 0 as a header lets it repeat on each page when the table runs long.
        EXPECT_TRUE(marks.header[0]);
        for (int col = 1; col <= 5; ++col) {
            EXPECT_EQ(marks.cell(1, col).text, u"H%1"_s.arg(col - 1));
            EXPECT_TRUE(doc.fonts().spec(marks.cell(1, col).font).bold);
            EXPECT_EQ(marks.cell(2, col).text, u"1.%1"_s.arg(col - 1));
            EXPECT_EQ(doc.fonts().spec(marks.cell(2, col).font).bold, col == 2) << col;
            EXPECT_EQ(marks.cell(2, col).align, col == 3 ? c.nameAlign : int(vp::AlignCenterMiddle)) << col;
        }
        if (c.tables == 3) {
            const vp::TableOut& stats = doc.table(2);
            ASSERT_EQ(stats.rows, 4);
            ASSERT_EQ(stats.cols, 3);
            EXPECT_EQ(stats.border, vp::BorderNone);
            for (int j = 1; j <= 3; ++j) {
                EXPECT_EQ(stats.cell(j, 1).text, u"Dòng %1"_s.arg(j - 1));
                EXPECT_EQ(stats.cell(j, 3).text, u"Dòng %1"_s.arg(j + 2));
                EXPECT_TRUE(stats.cell(j, 2).text.isEmpty());
            }
            EXPECT_TRUE(stats.cell(4, 1).text.isEmpty());
        }
    }
}

// The total width is 20 × 1300 + 2500 = 28500 twips, far more than the printable width. The table
// must shrink to that width while keeping each column's share, so 2500 : 1300 still holds. The
// font shrinks with it, but never below size 6.
TEST(MarkSummaryPrintLayout, WideGridsAreScaledToThePageAndLongOnesRunOverPages)
{
    // 20 columns of 1300 and one of 2500: far wider than A4 portrait.
    VPDocument wide;
    layOut(wide, content(SummaryKind::Group, 21, 3));
    const vp::TableOut& marks = wide.table(1);
    EXPECT_NEAR(marks.width(), printable(wide), 0.5);
    EXPECT_NEAR(marks.colWidths[2] / marks.colWidths[0], 2500.0 / 1300.0, 1e-9);
    EXPECT_GE(marks.left, wide.MarginLeft() - 0.5);
    EXPECT_LT(wide.fonts().spec(marks.cell(2, 1).font).size, Font.size);
    EXPECT_GE(wide.fonts().spec(marks.cell(2, 1).font).size, 6);
    // The heading's 12,000 twips fit as well.
    EXPECT_LE(wide.table(0).width(), printable(wide) + 0.5);

    // 150 candidates: several pages, the header row repeated, and every row
    // printed once.
    VPDocument longDoc;
    // 151 rows means 150 body rows plus the header, which is enough to run past two pages.
    layOut(longDoc, content(SummaryKind::Room, 11, 150));
    EXPECT_GT(longDoc.PageCount(), 2);
    const vp::TableOut& t = longDoc.table(1);
    EXPECT_EQ(t.rows, 151);
    EXPECT_EQ(t.firstPage, 1);
    EXPECT_GT(t.lastPage, 2);
    int repeated = 0;
    for (int page = 2; page <= t.lastPage; ++page)
        for (const vp::CellBox& box : longDoc.page(page).cells)
            if (box.table == 1 && box.repeated && box.col == 1)
                ++repeated;
    // Only column 1 of each repeated header is counted, so each page after the first adds exactly
    // one.
    EXPECT_EQ(repeated, t.lastPage - 1);
}
