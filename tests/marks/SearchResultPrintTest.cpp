// The printed search result laid out on a print document: the title in the
// title font, and the result grid copied into one ruled table over the
// printable width in the grid's proportions, its caption row twice its
// natural height, the names left-aligned.
#include "marks/SearchResultPrint.h"

#include "platform/grid/FlexGrid.h"
#include "platform/print/VPDocument.h"
#include "support/DocumentReading.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace searchprint;

namespace {

// The widths of a result with two subjects.
const std::vector<int> Widths = {550, 2750, 1300, 1000, 1550, 900, 900, 1300};
const QStringList Captions
    = {u"STT"_s, u"Họ và tên"_s, u"Ngày sinh"_s, u"Giới tính"_s, u"Số báo danh"_s, u"Toán"_s, u"Văn"_s, u"Tổng điểm"_s};

// A grid laid out as the search window lays it out.
SearchPrintList listOf(int candidates)
{
    grid::FlexGrid g;
    const int cols = int(Widths.size());
    g.setCols(cols);
    g.setRows(candidates + 2);
    g.setFixedRows(2);
    g.setFixedCols(1);
    for (int c = 0; c < cols; ++c) {
        g.setColWidth(c, Widths[size_t(c)]);
        g.setTextMatrix(0, c, c == 5 || c == 6 ? u"MÔN"_s : Captions.at(c));
        g.setTextMatrix(1, c, Captions.at(c));
    }
    for (int r = 2; r < candidates + 2; ++r) {
        const QStringList cells = {QString::number(r - 1),
                                   u"Nguyễn Văn An %1"_s.arg(r - 1),
                                   u"06/05/2010"_s,
                                   u"Nam"_s,
                                   u"A%1"_s.arg(r - 1),
                                   u"7.3"_s,
                                   u"8.25"_s,
                                   u"15.55"_s};
        for (int c = 0; c < cols; ++c)
            g.setTextMatrix(r, c, cells.at(c));
    }
    return ReadSearchGrid(g);
}

} // namespace

TEST(SearchResultPrintLayout, TheGridBecomesOneTableOverThePrintableWidth)
{
    for (const double printable : {11640.0, 9000.0}) {
        SCOPED_TRACE(printable);
        VPDocument doc;
        doc.setPaperSize(9);
        const double margin = (doc.PageWidth() - printable) / 2;
        doc.setMarginLeft(margin);
        doc.setMarginRight(margin);
        doc.StartDoc();
        DrawSearchResult(doc, listOf(3), FontSpec{u"Times New Roman"_s, 11}, u".VNTimeH"_s,
                         {u"Hà Nội"_s, u"Trường THPT Đông Anh"_s, u"Thi học kỳ I"_s, u"2026-2027"_s});
        doc.EndDoc();

        const QStringList running = testsupport::runningTextWithFonts(doc, 1);
        EXPECT_EQ(running, QStringList{u"DANH SÁCH HỌC SINH TÌM ĐƯỢC@.VNTimeH"_s});

        const vp::TableOut* t = testsupport::firstRuledTable(doc);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->rows, 4); // the caption row and three candidates; the "MÔN" row is not printed
        ASSERT_EQ(t->cols, 8);
        EXPECT_NEAR(t->width(), printable, 0.5);
        for (int c = 0; c < 8; ++c)
            EXPECT_NEAR(t->colWidths[size_t(c)], printable * Widths[size_t(c)] / 10250.0, 1e-6) << c;
        for (int c = 1; c <= 8; ++c) {
            EXPECT_EQ(t->cell(1, c).text, Captions.at(c - 1));
            EXPECT_EQ(t->cell(2, c).align, c == 2 ? vp::AlignLeftMiddle : vp::AlignCenterMiddle) << c;
        }
        EXPECT_EQ(t->cell(3, 2).text, u"Nguyễn Văn An 2"_s);
        EXPECT_EQ(t->cell(4, 8).text, u"15.55"_s);
        EXPECT_GT(t->setHeights[0], 0);
        EXPECT_GT(t->rowHeights[0], 1.5 * t->rowHeights[1] / 1.7);
    }
}
