// The print document: measurements, paper, fonts, running text and tables as
// they are laid out into pages.
#include "platform/print/VPDocument.h"
#include "platform/print/VPMeasure.h"
#include "platform/print/VPPaper.h"
#include "platform/print/VPRtfWriter.h"
#include "platform/print/VPTextLayout.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <set>

using namespace Qt::StringLiterals;
using namespace vp;

namespace {

// One twip of slack for positions and sizes, since layout arithmetic in twips can leave fractions
// below a twip.
constexpr double kTol = 1.0;   // twips

// All text items of a page, in drawing order.
QStringList textsOf(const Page& page)
{
    // The list follows page.texts, so tests can check both whether a text is present and in what
    // order the texts were drawn.
    QStringList out;
    for (const TextItem& t : page.texts)
        out << t.text;
    return out;
}

// Scans pages 1 to PageCount in order and returns the first item whose text matches exactly, so a
// later repeat of the same text is never reached. *pageOut is written only on a hit, which is why
// callers set it to 0 first.
const TextItem* findText(const VPDocument& doc, const QString& text, int* pageOut = nullptr)
{
    for (int p = 1; p <= doc.PageCount(); ++p)
        for (const TextItem& t : doc.page(p).texts)
            if (t.text == text) {
                if (pageOut)
                    *pageOut = p;
                return &t;
            }
    return nullptr;
}

// A cell cut by a page break, or a repeated header, leaves one box per page. Counting the boxes on
// one page shows how many pieces landed there.
std::vector<CellBox> boxesOf(const Page& page, int row, int col)
{
    std::vector<CellBox> out;
    for (const CellBox& b : page.cells)
        if (b.row == row && b.col == col)
            out.push_back(b);
    return out;
}

// A4 portrait with the page set-up's usual margins of 2.5 cm.
void a4WithMargins(VPDocument& doc)
{
    // Per the VPPaper cases, code 9 is A4, 210 x 297 mm. With 2.5 cm margins the printable area is
    // 16 x 24.7 cm, about 9071 x 14003 twips, which is the basis of the page-break numbers below.
    doc.setPaperSize(9);
    doc.setOrientation(Portrait);
    doc.setMarginLeft(u"2.5cm"_s);
    doc.setMarginRight(u"2.5cm"_s);
    doc.setMarginTop(u"2.5cm"_s);
    doc.setMarginBottom(u"2.5cm"_s);
}

// A ruled table of `rows` rows (row 1 the column heads) and three columns.
void ruledTable(VPDocument& doc, int rows, bool repeatHeader, double rowHeight = 300)
{
    // Widths of 1000 + 4000 + 2000 make the table 7000 twips wide, inside the 9071 twips printable
    // on A4.
    doc.setTableBorder(BorderAll);
    doc.StartTable();
    doc.setTableCell(TableRows, rows);
    doc.setTableCell(TableCols, 3);
    // Column 1's width is passed as text and the others as numbers, so both forms are exercised.
    // Row 0 addresses every row.
    doc.setTableCell(ColWidth, 0, 1, u"1000"_s);
    doc.setTableCell(ColWidth, 0, 2, 4000);
    doc.setTableCell(ColWidth, 0, 3, 2000);
    // Row 0 and column 0 address the whole table, so every row asks for rowHeight. At the default
    // 300 twips, 50 rows need 15000 twips, more than one page holds.
    doc.setTableCell(RowHeight, 0, 0, rowHeight);
    // Only a row marked this way is repeated at the top of each page the table continues on.
    if (repeatHeader)
        doc.setTableCell(RowIsHeader, 1, 0, true);
    doc.setTableCell(CellText, 1, 1, u"STT"_s);
    doc.setTableCell(CellText, 1, 2, u"Họ và tên"_s);
    doc.setTableCell(CellText, 1, 3, u"Ngày sinh"_s);
    // Data rows count from 1 in column 1, so row r shows r - 1, while row 1 holds the heads.
    for (int r = 2; r <= rows; ++r) {
        doc.setTableCell(CellText, r, 1, QString::number(r - 1));
        doc.setTableCell(CellText, r, 2, u"Thí sinh %1"_s.arg(r - 1));
        doc.setTableCell(CellText, r, 3, u"01/01/2008"_s);
    }
    doc.EndTable();
}

} // namespace

// ---- measurements and paper -----------------------------------------------

TEST(VPMeasure, ReadsEveryUnitAndRefusesOtherTexts)
{
    // 1 in = 72 pt = 1440 twips and 1 cm = 1440 / 2.54 ≈ 566.93 twips, so 2.5 cm ≈ 1417.32; per mm
    // it is 144 / 2.54. A bare number counts as twips. Spaces and letter case around the unit, and
    // a comma as decimal point, are all accepted. An unknown unit, or a unit without a number, is
    // refused.
    struct Case { const char16_t* text; bool ok; double twips; };
    const Case cases[] = {
        {u"2.5cm", true, 2.5 * 1440 / 2.54},
        {u"1in", true, 1440},
        {u"72pt", true, 1440},
        {u"25mm", true, 25 * 144 / 2.54},
        {u"1440", true, 1440},
        {u"567tw", true, 567},
        {u" 1.25 CM ", true, 1.25 * 1440 / 2.54},
        {u"2,5cm", true, 2.5 * 1440 / 2.54},
        {u"0.5in", true, 720},
        {u"", false, 0},
        {u"cm", false, 0},
        {u"abc", false, 0},
        {u"2.5 km", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        // t starts at -1 and is checked only when the text is accepted, so a refused text may
        // leave it as it likes.
        double t = -1;
        EXPECT_EQ(parseMeasure(QString::fromUtf16(c.text), &t), c.ok);
        if (c.ok) {
            EXPECT_NEAR(t, c.twips, 0.01);
        }
    }
}

TEST(VPMeasure, MarginTextsReachTheDocumentAndBadTextsLeaveItAlone)
{
    VPDocument doc;
    // Each setter reads its text by the same rules as parseMeasure and reports whether it was
    // accepted. The getters return twips: 25 mm and 2.5 cm both give 1417.32, and 1.25 cm gives
    // 708.66.
    EXPECT_TRUE(doc.setMarginLeft(u"1in"_s));
    EXPECT_TRUE(doc.setMarginRight(u"25mm"_s));
    EXPECT_TRUE(doc.setMarginTop(u"72pt"_s));
    EXPECT_TRUE(doc.setMarginBottom(u"2.5cm"_s));
    EXPECT_TRUE(doc.setMarginHeader(u"1.25cm"_s));
    EXPECT_TRUE(doc.setMarginFooter(u"720"_s));
    EXPECT_NEAR(doc.MarginLeft(), 1440, 0.01);
    EXPECT_NEAR(doc.MarginRight(), 1417.32, 0.01);
    EXPECT_NEAR(doc.MarginTop(), 1440, 0.01);
    EXPECT_NEAR(doc.MarginBottom(), 1417.32, 0.01);
    EXPECT_NEAR(doc.MarginHeader(), 708.66, 0.01);
    EXPECT_NEAR(doc.MarginFooter(), 720, 0.01);

    // A refused text returns false and keeps the earlier margin, 1440 from "1in".
    EXPECT_FALSE(doc.setMarginLeft(u"wide"_s));
    EXPECT_NEAR(doc.MarginLeft(), 1440, 0.01);
    // The numeric overload clamps a negative margin to zero.
    doc.setMarginLeft(-50.0);
    EXPECT_EQ(doc.MarginLeft(), 0.0);
}

TEST(VPPaper, CodesGiveTheirNamesAndSizes)
{
    // Each case pairs a code with its exact name and its size in millimetres. Sizes are compared
    // in twips through TwipsPerMm, within one twip.
    struct Case { int code; const char16_t* name; double wMm; double hMm; };
    const Case cases[] = {
        {1, u"Letter 8 1/2 x 11 in", 215.9, 279.4},
        {5, u"Legal 8 1/2 x 14 in", 215.9, 355.6},
        {8, u"A3 297 x 420 mm", 297, 420},
        {9, u"A4 210 x 297 mm", 210, 297},
        {11, u"A5 148 x 210 mm", 148, 210},
        {13, u"B5 (JIS) 182 x 257 mm", 182, 257},
        {27, u"Envelope DL 110 x 220mm", 110, 220},
        {29, u"Envelope C3  324 x 458 mm", 324, 458},
        {55, u"A4 Transverse 210 x 297 mm", 210, 297},
        {68, u"A3 Extra Transverse 322 x 445 mm", 322, 445},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_TRUE(isPaperCode(c.code));
        EXPECT_EQ(paperName(c.code), QString::fromUtf16(c.name));
        EXPECT_NEAR(paperSize(c.code).width(), c.wMm * TwipsPerMm, 1.0);
        EXPECT_NEAR(paperSize(c.code).height(), c.hMm * TwipsPerMm, 1.0);
    }
    // 0, 69 and -3 lie outside 1..68, while 48 and 49 lie inside it with no paper. All five are
    // refused and have empty names.
    for (int code : {0, 48, 49, 69, -3}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(isPaperCode(code));
        EXPECT_TRUE(paperName(code).isEmpty());
    }
    // Counting names over 1..68 proves that 48 and 49 are the only gaps: 68 codes minus 2 gives
    // 66.
    int named = 0;
    for (int code = 1; code <= 68; ++code)
        named += paperName(code).isEmpty() ? 0 : 1;
    EXPECT_EQ(named, 66);
}

TEST(VPPaper, PageSizeFollowsPaperAndOrientation)
{
    VPDocument doc;
    // A new document starts on code 9: 210 mm ≈ 11905.5 twips wide and 297 mm ≈ 16837.8 twips
    // high.
    EXPECT_EQ(doc.PaperSize(), 9);
    EXPECT_NEAR(doc.PageWidth(), 11905.5, kTol);
    EXPECT_NEAR(doc.PageHeight(), 16837.8, kTol);

    // Letter is 8 1/2 x 11 in, 12240 x 15840 twips. Landscape then swaps width and height.
    EXPECT_TRUE(doc.setPaperSize(1));
    EXPECT_NEAR(doc.PageWidth(), 12240, kTol);
    EXPECT_NEAR(doc.PageHeight(), 15840, kTol);

    doc.setOrientation(Landscape);
    EXPECT_NEAR(doc.PageWidth(), 15840, kTol);
    EXPECT_NEAR(doc.PageHeight(), 12240, kTol);

    // Unknown codes return false and the paper stays Letter.
    EXPECT_FALSE(doc.setPaperSize(48));
    EXPECT_FALSE(doc.setPaperSize(69));
    EXPECT_EQ(doc.PaperSize(), 1);

    // Pages keep the size they were made with.
    doc.StartDoc();
    // A page keeps its size when the orientation changes later. Page 1, made in landscape, stays
    // 15840 wide; page 2, made after the switch, is portrait and 12240 wide.
    doc.setOrientation(Portrait);
    doc.NewPage();
    EXPECT_NEAR(doc.page(1).size.width(), 15840, kTol);
    EXPECT_NEAR(doc.page(2).size.width(), 12240, kTol);
}

// ---- fonts ------------------------------------------------------------------

TEST(VPFonts, LegacyNamesMapToUnicodeFaces)
{
    // A trailing H on the name gives capitals, whatever the case of the prefix. Any name the table
    // does not know falls back to Liberation Serif without capitals.
    struct Case { const char16_t* name; const char16_t* family; bool capitals; };
    const Case cases[] = {
        {u".VnTime", u"Liberation Serif", false},
        {u".VnTimeH", u"Liberation Serif", true},
        {u".VNTimeH", u"Liberation Serif", true},
        {u".vnTimeH", u"Liberation Serif", true},
        {u".VnArial", u"Liberation Sans", false},
        {u".VnArialH", u"Liberation Sans", true},
        {u"VNI-Times", u"Liberation Serif", false},
        {u"SVNtimes new roman H", u"Liberation Serif", true},
        {u"Times New Roman", u"Liberation Serif", false},
        {u"Arial", u"Liberation Sans", false},
        {u"Courier New", u"Liberation Mono", false},
        {u"No Such Face", u"Liberation Serif", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        const FaceMapping m = mapFontName(QString::fromUtf16(c.name));
        EXPECT_EQ(m.family, QString::fromUtf16(c.family));
        EXPECT_EQ(m.capitals, c.capitals);
    }
}

TEST(VPFonts, CapitalsFacePrintsCapitalsInTextAndCells)
{
    VPDocument doc;
    doc.StartDoc();
    // The capitals face applies both to running text and to cells set under it. Cell (1,2) gets
    // its own face through CellFontName, which drops the capitals for that cell only.
    doc.setFontName(u".VnTimeH"_s);
    doc.Paragraph(u"danh sách thí sinh dự thi"_s);
    doc.StartTable();
    doc.setTableCell(TableRows, 1);
    doc.setTableCell(TableCols, 2);
    doc.setTableCell(CellText, 1, 1, u"phiếu báo điểm"_s);
    doc.setTableCell(CellFontName, 1, 2, u"Times New Roman"_s);
    doc.setTableCell(CellText, 1, 2, u"năm học"_s);
    doc.EndTable();
    doc.EndDoc();

    EXPECT_TRUE(findText(doc, u"DANH SÁCH THÍ SINH DỰ THI"_s));
    EXPECT_TRUE(findText(doc, u"PHIẾU BÁO ĐIỂM"_s));
    EXPECT_TRUE(findText(doc, u"năm học"_s));
    // Font sizes are measured in twips: 12 pt lines are about 240 twips and up.
    const FontTable& fonts = doc.fonts();
    const TextItem* t = findText(doc, u"PHIẾU BÁO ĐIỂM"_s);
    ASSERT_TRUE(t);
    EXPECT_GT(fonts.lineHeight(t->font), 240);
    EXPECT_LT(fonts.lineHeight(t->font), 330);
}

// ---- running text -------------------------------------------------------------

TEST(VPText, LinesEndAtBreaksAndFollowTheAlignment)
{
    VPDocument doc;
    a4WithMargins(doc);
    doc.StartDoc();
    // W is the printable width: 11905.5 - 2 x 1417.32 ≈ 9071 twips.
    const double W = doc.PageWidth() - doc.MarginLeft() - doc.MarginRight();
    doc.setTextAlign(AlignCenterMiddle);
    // Calls to Text join into one open line, and nothing is placed until a line break arrives,
    // which is why page 1 still has no texts at this point.
    doc.Text(u"Phòng thi số : "_s);
    doc.Text(u"07"_s);
    EXPECT_TRUE(doc.page(1).texts.empty());   // the line is still open
    // "\r\n", a lone "\r", a lone "\n" and the end of a Paragraph each close a line. Each line is
    // placed by the alignment in force when it closes: centred, then left, then right.
    doc.Text(u"\r\n"_s);
    doc.setTextAlign(AlignLeftMiddle);
    doc.Text(u"trái\r"_s);
    doc.setTextAlign(AlignRightMiddle);
    doc.Paragraph(u"phải"_s);
    doc.Paragraph(QString());           // an empty line
    doc.Text(u"cuối\n"_s);

    const TextItem* centred = findText(doc, u"Phòng thi số : 07"_s);
    ASSERT_TRUE(centred);
    // Centred means equal slack on both sides, so the offset from the left margin is (W - width) /
    // 2.
    EXPECT_NEAR(centred->pos.x() - doc.MarginLeft(), (W - centred->width) / 2, kTol);
    const TextItem* left = findText(doc, u"trái"_s);
    const TextItem* right = findText(doc, u"phải"_s);
    const TextItem* last = findText(doc, u"cuối"_s);
    ASSERT_TRUE(left && right && last);
    EXPECT_NEAR(left->pos.x(), doc.MarginLeft(), kTol);
    EXPECT_NEAR(right->pos.x() + right->width, doc.MarginLeft() + W, kTol);
    // line is the advance from one line to the next. The empty Paragraph adds one more advance, so
    // "cuối" lies two advances below "phải".
    const double line = right->pos.y() - left->pos.y();
    EXPECT_GT(line, 200);
    EXPECT_NEAR(last->pos.y() - right->pos.y(), 2 * line, kTol);   // one empty line between
}

TEST(VPText, LongParagraphWrapsWithinTheMarginsAndFlowsOntoNewPages)
{
    VPDocument doc;
    a4WithMargins(doc);
    doc.StartDoc();
    QString words;
    // 2000 repeats of "kết quả " are far more than one page holds, which forces both wraps and
    // page breaks.
    for (int i = 0; i < 2000; ++i)
        words += u"kết quả "_s;
    doc.Paragraph(words);
    doc.EndDoc();

    ASSERT_GE(doc.PageCount(), 2);
    const double right = doc.PageWidth() - doc.MarginRight();
    const double bottom = doc.PageHeight() - doc.MarginBottom();
    int lines = 0;
    for (int p = 1; p <= doc.PageCount(); ++p)
        for (const TextItem& t : doc.page(p).texts) {
            ++lines;
            // Each wrapped line must end inside the right margin and start above the bottom
            // margin. It must also not begin with the space at which it was broken.
            EXPECT_LE(t.pos.x() + t.width, right + kTol);
            EXPECT_LE(t.pos.y(), bottom);
            EXPECT_FALSE(t.text.startsWith(u' '));
        }
    EXPECT_GT(lines, 40);
}

TEST(VPText, TrailingTabsKeepRightAlignedTextAwayFromTheMargin)
{
    VPDocument doc;
    a4WithMargins(doc);
    doc.StartDoc();
    doc.setTextAlign(AlignRightMiddle);
    // Tabs trailing right-aligned text hold room at the right: with 41 tabs the line ends at least
    // 40 tab widths short of the margin. The title, with 46 tabs, therefore ends about five tab
    // widths further left.
    doc.Text(u"Ngày     tháng       năm"_s + QString(41, u'\t') + u"\r\n"_s);
    doc.Text(u"Hiệu Trưởng"_s + QString(46, u'\t'));
    doc.EndDoc();
    const TextItem* date = findText(doc, u"Ngày     tháng       năm"_s);
    const TextItem* title = findText(doc, u"Hiệu Trưởng"_s);
    ASSERT_TRUE(date && title);
    const double right = doc.PageWidth() - doc.MarginRight();
    const double dateEnd = date->pos.x() + date->width;
    const double titleEnd = title->pos.x() + title->width;
    EXPECT_LE(dateEnd, right - 40 * doc.TabWidth() + kTol);
    EXPECT_GT(date->pos.x(), doc.MarginLeft());
    EXPECT_GT(dateEnd - titleEnd, 4 * doc.TabWidth() - kTol);   // five tab widths further in
}

TEST(VPText, HeaderAndFooterPutInPageNumberAndCount)
{
    VPDocument doc;
    // In headers and footers, %d is the page number, %t the page count and %% a literal percent
    // sign. Page 2 reads 3 pages although page 3 was made later, so %t gives the final count.
    doc.setHeader(u"Tessarin||Trang %d/%t"_s);
    doc.StartDoc();
    doc.NewPage();
    // A footer set once page 1 exists leaves page 1 without one and applies to the pages made from
    // then on.
    doc.setFooter(u"100%% - trang %d"_s);
    doc.NewPage();
    doc.EndDoc();
    EXPECT_EQ(doc.pageHeader(2), u"Tessarin||Trang 2/3"_s);
    EXPECT_EQ(doc.pageFooter(1), QString());
    EXPECT_EQ(doc.pageFooter(2), u"100% - trang 2"_s);
    EXPECT_EQ(doc.pageFooter(3), u"100% - trang 3"_s);
}

// ---- the document's life ---------------------------------------------------------

TEST(VPDocumentLife, PagesCountWhileTheDocumentIsBuiltAndKillEmptiesIt)
{
    VPDocument doc;
    // There are no pages before StartDoc; StartDoc opens page 1.
    EXPECT_EQ(doc.PageCount(), 0);
    doc.StartDoc();
    EXPECT_EQ(doc.PageCount(), 1);
    for (int room = 1; room <= 3; ++room) {
        if (room > 1)
            doc.NewPage();
        doc.Paragraph(u"Phòng thi số : %1"_s.arg(room));
        // Each room starts a fresh page. Its heading and 50 rows of 300 twips (15000 against about
        // 14003 printable) take two pages, so after room n the count is 2n and the heading sits on
        // page 2n - 1.
        ruledTable(doc, 50, true);
        EXPECT_EQ(doc.PageCount(), 2 * room);   // 50 rows of 300 twips need two pages
        int page = 0;
        EXPECT_TRUE(findText(doc, u"Phòng thi số : %1"_s.arg(room), &page));
        EXPECT_EQ(page, 2 * room - 1);
    }
    EXPECT_TRUE(doc.IsDocOpen());
    EXPECT_TRUE(doc.EndDoc());
    EXPECT_EQ(doc.PageCount(), 6);

    // KillDoc discards both the pages and the content flow. Writing after it opens a new document
    // by itself.
    doc.KillDoc();
    EXPECT_EQ(doc.PageCount(), 0);
    EXPECT_TRUE(doc.flow().empty());
    doc.Text(u"x\n"_s);          // writing starts a new document
    EXPECT_EQ(doc.PageCount(), 1);
}

// ---- tables -------------------------------------------------------------------

TEST(VPTable, HeadingOnA4WithMarginsOf25cmHasTwoColumnsOf8cm)
{
    VPDocument doc;
    a4WithMargins(doc);
    doc.StartDoc();
    // The font set after StartTable still governs the cells whose text follows. Each cell keeps
    // the font in force at the moment its text was set.
    doc.StartTable();
    doc.setFontName(u".VNTimeH"_s);
    doc.setFontSize(12);
    doc.setTableBorder(BorderNone);
    doc.setTableCell(TableRows, 2);
    doc.setTableCell(TableCols, 2);
    doc.setTableCell(CellAlign, 1, 1, 2, 2, AlignCenterMiddle);
    // (11905.5 - 2 x 1417.32) / 2 ≈ 4535.4 twips, which is exactly 8 cm. Column 2 therefore starts
    // 2.5 + 8 = 10.5 cm from the page edge.
    const double half = (doc.PageWidth() - doc.MarginLeft() - doc.MarginRight()) / 2;
    doc.setTableCell(ColWidth, 1, 1, half);
    doc.setTableCell(ColWidth, 1, 2, half);
    doc.setTableCell(CellText, 1, 1, u"Sở GD&ĐT Hà Nội"_s);
    doc.setTableCell(CellText, 2, 1, u"Trường THCS Thành Công"_s);
    doc.setFontSize(10);
    doc.setTableCell(CellText, 1, 2, u"Kỳ thi học kỳ I"_s);
    doc.setTableCell(CellText, 2, 2, u"Năm học: 2008-2009"_s);
    doc.EndTable();
    doc.EndDoc();

    ASSERT_EQ(doc.tableCount(), 1);
    const TableOut& t = doc.table(0);
    EXPECT_NEAR(t.colWidths[0], 8 * TwipsPerCm, kTol);
    EXPECT_NEAR(t.colWidths[1], 8 * TwipsPerCm, kTol);
    const Page& page = doc.page(1);
    // BorderNone puts no lines on the page, but the cell boxes are still recorded.
    EXPECT_TRUE(page.lines.empty());   // border 0 draws no line
    const auto b11 = boxesOf(page, 1, 1);
    const auto b22 = boxesOf(page, 2, 2);
    ASSERT_EQ(b11.size(), 1u);
    ASSERT_EQ(b22.size(), 1u);
    EXPECT_NEAR(b11[0].rect.left(), 2.5 * TwipsPerCm, kTol);
    EXPECT_NEAR(b22[0].rect.left(), 10.5 * TwipsPerCm, kTol);
    EXPECT_NEAR(b22[0].rect.width(), 8 * TwipsPerCm, kTol);

    // Each cell keeps the size in force when its text was set; the capitals
    // face prints the left column in capitals.
    const TextItem* left = findText(doc, u"SỞ GD&ĐT HÀ NỘI"_s);
    const TextItem* right = findText(doc, u"KỲ THI HỌC KỲ I"_s);
    ASSERT_TRUE(left && right);
    EXPECT_EQ(doc.fonts().spec(left->font).size, 12.0);
    EXPECT_EQ(doc.fonts().spec(right->font).size, 10.0);
    // Centring inside a cell: the text's midpoint equals the midpoint of the cell's box.
    EXPECT_NEAR(left->pos.x() + left->width / 2, b11[0].rect.center().x(), kTol);
    // The document font stays as the heading left it.
    EXPECT_EQ(doc.FontSize(), 10.0);
}

TEST(VPTable, LongTableBreaksAcrossPagesRepeatingItsHeaderRow)
{
    VPDocument doc;
    a4WithMargins(doc);
    doc.StartDoc();
    doc.Paragraph(u"Danh sách"_s);
    // 101 rows of 300 twips make 30300 twips against about 14003 per page, so the table spans at
    // least three pages.
    ruledTable(doc, 101, true);
    doc.EndDoc();

    ASSERT_GE(doc.PageCount(), 3);
    const double top = doc.MarginTop();
    const double bottom = doc.PageHeight() - doc.MarginBottom();
    std::multiset<int> rowsPlaced;
    for (int p = 1; p <= doc.PageCount(); ++p) {
        const Page& page = doc.page(p);
        double first = 1e9;
        int firstRow = 0;
        // Every box must end above the bottom margin. Counting only non-repeated boxes of column 1
        // records each row once, leaving out the header copies.
        for (const CellBox& b : page.cells) {
            EXPECT_LE(b.rect.bottom(), bottom + kTol);
            if (b.col == 1 && !b.repeated)
                rowsPlaced.insert(b.row);
            // The topmost box on a page shows which row starts it. With repeated heads that is row
            // 1 on every page, and on each continuation page it sits at the top margin.
            if (b.rect.top() < first) {
                first = b.rect.top();
                firstRow = b.row;
            }
        }
        EXPECT_EQ(firstRow, 1) << "page " << p;   // every page starts with the column heads
        if (p > 1) {
            EXPECT_NEAR(first, top, kTol);
            const auto heads = boxesOf(page, 1, 2);
            ASSERT_EQ(heads.size(), 1u);
            EXPECT_TRUE(heads[0].repeated);
        }
        EXPECT_TRUE(textsOf(page).contains(u"Họ và tên"_s));
    }
    // Each of rows 1 to 101 is placed exactly once, so no row is lost or doubled at a page break.
    for (int r = 1; r <= 101; ++r)
        EXPECT_EQ(rowsPlaced.count(r), 1u) << "row " << r;
    EXPECT_EQ(doc.table(0).firstPage, 1);
    EXPECT_EQ(doc.table(0).lastPage, doc.PageCount());
}

TEST(VPTable, APageReadWhileTheDocumentGrowsShowsWhatFollowsInDrawingOrder)
{
    VPDocument doc;
    a4WithMargins(doc);
    doc.StartDoc();
    doc.Paragraph(u"trước"_s);
    ruledTable(doc, 4, true);
    // This count is taken before "sau" is written, while page 1 is still being filled. The later
    // checks show the table's texts were already there and the paragraph only appended after them.
    const size_t textsWithTable = doc.page(1).texts.size();   // read while the page is still being filled
    doc.Paragraph(u"sau"_s);
    doc.EndDoc();

    const Page& page = doc.page(1);
    const QStringList texts = textsOf(page);
    ASSERT_EQ(size_t(texts.size()), textsWithTable + 1);
    EXPECT_EQ(texts.front(), u"trước"_s);
    EXPECT_EQ(texts.at(1), u"STT"_s);
    EXPECT_EQ(texts.back(), u"sau"_s);

    // What is drawn is what is read.
    const PageItemLists drawn = page.items();
    ASSERT_EQ(drawn.texts.size(), page.texts.size());
    for (size_t i = 0; i < drawn.texts.size(); ++i)
        EXPECT_EQ(drawn.texts[i].text, page.texts[i].text);
    EXPECT_EQ(drawn.lines.size(), page.lines.size());
    EXPECT_EQ(drawn.cells.size(), page.cells.size());
    EXPECT_EQ(drawn.fills.size(), page.fills.size());
}

TEST(VPTable, HeaderRowIsNotRepeatedUnlessMarked)
{
    VPDocument doc;
    a4WithMargins(doc);
    doc.StartDoc();
    ruledTable(doc, 101, false);
    doc.EndDoc();
    ASSERT_GE(doc.PageCount(), 2);
    // Without RowIsHeader, the heads print only once, at the start of the table.
    EXPECT_FALSE(textsOf(doc.page(2)).contains(u"Họ và tên"_s));
}

TEST(VPTable, HeaderRowDoesNotStayAloneAtThePageFoot)
{
    VPDocument doc;
    a4WithMargins(doc);
    doc.StartDoc();
    // Only 450 twips remain, enough for the 300-twip header row but not for a data row after it.
    // The whole table therefore moves to page 2, leaving no cells on page 1.
    doc.setCurrentY(doc.PageHeight() - doc.MarginBottom() - 450);   // room for one row only
    ruledTable(doc, 5, true);
    doc.EndDoc();
    ASSERT_EQ(doc.PageCount(), 2);
    EXPECT_TRUE(doc.page(1).cells.empty());
    EXPECT_EQ(doc.table(0).firstPage, 2);
}

TEST(VPTable, SpansJoinCellsAndRemoveTheLinesInside)
{
    VPDocument doc;
    a4WithMargins(doc);
    doc.StartDoc();
    doc.setTableBorder(BorderAll);
    doc.StartTable();
    doc.setTableCell(TableCols, 5);
    doc.setTableCell(TableRows, 4);
    // 1300 + 2200 make the two-column span of row 1 3500 twips wide; 1300 + 1300 + 2900 make the
    // three-column span of row 2 5500.
    const double widths[] = {1300, 2200, 1300, 1300, 2900};
    for (int c = 1; c <= 5; ++c)
        doc.setTableCell(ColWidth, 0, c, widths[c - 1]);
    doc.setTableCell(RowHeight, 0, 0, 400);
    doc.setTableCell(ColSpan, 1, 1, 2);
    doc.setTableCell(CellText, 1, 1, u"Sở GD&ĐT Hà Nội"_s);
    // Text set into a cell covered by a span is kept out of the drawn page.
    doc.setTableCell(CellText, 1, 2, u"hidden"_s);            // covered: not printed
    doc.setTableCell(ColSpan, 2, 3, 3);
    doc.setTableCell(CellText, 2, 3, u"Phiếu báo điểm"_s);
    // This range form names rows 2..2 and columns 1..2 with a span of 3. Cells (2,1) and (2,2)
    // thus reach row 4 at 3 x 400 = 1200 twips, and (3,2) is reported as covered.
    doc.setTableCell(RowSpan, 2, 1, 2, 2, 3);                   // two cells, each over rows 2 to 4
    doc.setTableCell(CellText, 2, 1, u"1"_s);
    doc.EndTable();
    doc.EndDoc();

    const Page& page = doc.page(1);
    const auto a = boxesOf(page, 1, 1);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_NEAR(a[0].rect.width(), 3500, kTol);
    EXPECT_TRUE(boxesOf(page, 1, 2).empty());
    EXPECT_FALSE(textsOf(page).contains(u"hidden"_s));
    const auto b = boxesOf(page, 2, 3);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NEAR(b[0].rect.width(), 5500, kTol);
    const auto v = boxesOf(page, 2, 1);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_NEAR(v[0].rect.height(), 1200, kTol);
    EXPECT_TRUE(boxesOf(page, 3, 1).empty());
    EXPECT_EQ(doc.table(0).cell(3, 2).covered, true);

    // No horizontal line crosses the row-spanning cells of column 1 inside them.
    const double x0 = v[0].rect.left();
    const double x1 = v[0].rect.right();
    // Only horizontal lines are checked. A line crosses the spanned cell if it lies strictly
    // between the cell's top and bottom and overlaps its x range by more than the tolerance.
    for (const LineItem& l : page.lines) {
        if (l.line.y1() != l.line.y2())
            continue;
        const double y = l.line.y1();
        const bool inside = y > v[0].rect.top() + kTol && y < v[0].rect.bottom() - kTol;
        const bool overlaps = std::min(l.line.x1(), l.line.x2()) < x1 - kTol && std::max(l.line.x1(), l.line.x2()) > x0 + kTol;
        EXPECT_FALSE(inside && overlaps) << "line at y " << y;
    }
}

TEST(VPTable, RowsJoinedByASpanMoveToTheNextPageTogether)
{
    VPDocument doc;
    a4WithMargins(doc);
    doc.StartDoc();
    // 700 twips remain, so rows 1 and 2 would fit. But row 2's span joins rows 2 to 4, 900 twips
    // in all, so those rows move to page 2 together.
    doc.setCurrentY(doc.PageHeight() - doc.MarginBottom() - 700);   // room for two rows
    doc.StartTable();
    doc.setTableCell(TableRows, 4);
    doc.setTableCell(TableCols, 2);
    doc.setTableCell(RowHeight, 0, 0, 300);
    doc.setTableCell(CellText, 1, 1, u"a"_s);
    doc.setTableCell(RowSpan, 2, 1, 3);
    doc.setTableCell(CellText, 2, 1, u"joined"_s);
    doc.EndTable();
    doc.EndDoc();
    int page = 0;
    ASSERT_TRUE(findText(doc, u"joined"_s, &page));
    EXPECT_EQ(page, 2);
    EXPECT_EQ(boxesOf(doc.page(2), 4, 2).size(), 1u);
}

TEST(VPTable, RowSpanTallerThanAPageContinuesInABoxOfItsOwn)
{
    VPDocument doc;
    a4WithMargins(doc);
    doc.StartDoc();
    doc.setTableBorder(BorderAll);
    doc.StartTable();
    doc.setTableCell(TableRows, 80);
    doc.setTableCell(TableCols, 2);
    doc.setTableCell(RowHeight, 0, 0, 300);
    // One cell spans all 80 rows of 300 twips, 24000 twips, more than a page holds. It is split
    // into one box per page, each starting at the top margin, and the two heights add up to 24000.
    doc.setTableCell(RowSpan, 1, 1, 80);
    doc.setTableCell(CellText, 1, 1, u"Toán"_s);
    for (int r = 1; r <= 80; ++r)
        doc.setTableCell(CellText, r, 2, QString::number(r));
    doc.EndTable();
    doc.EndDoc();

    ASSERT_EQ(doc.PageCount(), 2);
    const auto first = boxesOf(doc.page(1), 1, 1);
    const auto rest = boxesOf(doc.page(2), 1, 1);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_NEAR(first[0].rect.top(), doc.MarginTop(), kTol);
    EXPECT_NEAR(rest[0].rect.top(), doc.MarginTop(), kTol);
    EXPECT_NEAR(first[0].rect.height() + rest[0].rect.height(), 80 * 300, kTol);
    int page = 0;
    EXPECT_TRUE(findText(doc, u"Toán"_s, &page));
    // The spanning cell's text is drawn only in its first part.
    EXPECT_EQ(page, 1);   // the text stands in the first part only
    EXPECT_TRUE(findText(doc, u"80"_s, &page));
    EXPECT_EQ(page, 2);
}

TEST(VPTable, BorderCodesDrawBoxRowsAndColumns)
{
    struct Case { int border; int lines; };
    // a 2 x 2 table: 4 outer sides, 1 line between the rows, 1 between the columns,
    // drawn per cell edge (2 edges for each inner line, 2 for each outer side)
    const Case cases[] = {{BorderNone, 0}, {BorderBox, 8}, {BorderBox | BorderRows, 10},
                          {BorderBox | BorderColumns, 10}, {BorderAll, 12}, {BorderRows, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.border);
        VPDocument doc;
        doc.StartDoc();
        doc.setTableBorder(c.border);
        doc.StartTable();
        doc.setTableCell(TableRows, 2);
        doc.setTableCell(TableCols, 2);
        doc.EndTable();
        // The lines are counted right after EndTable, while the document is still open; they are
        // already on page 1.
        EXPECT_EQ(int(doc.page(1).lines.size()), c.lines);
    }
}

TEST(VPTable, PenWidthsGoToInnerAndOuterLines)
{
    VPDocument doc;
    doc.StartDoc();
    // setTablePen sets the inner lines, setTablePenLR the outer left and right sides, and
    // setTablePenTB the outer top and bottom. Verticals therefore carry 15 or 30, and horizontals
    // 15 or 45.
    doc.setTablePen(15);
    doc.setTablePenLR(30);
    doc.setTablePenTB(45);
    doc.StartTable();
    doc.setTableCell(TableRows, 2);
    doc.setTableCell(TableCols, 2);
    doc.EndTable();
    std::set<double> vertical, horizontal;
    for (const LineItem& l : doc.page(1).lines)
        (l.line.x1() == l.line.x2() ? vertical : horizontal).insert(l.pen);
    EXPECT_EQ(vertical, (std::set<double>{15, 30}));
    EXPECT_EQ(horizontal, (std::set<double>{15, 45}));
}

TEST(VPTable, CellEdgesOverrideTheTableBorder)
{
    VPDocument doc;
    doc.StartDoc();
    doc.setTableBorder(BorderNone);
    doc.StartTable();
    doc.setTableCell(TableRows, 2);
    doc.setTableCell(TableCols, 2);
    // Column 0 addresses every cell of row 2, so each of its two cells gets a top edge. That gives
    // two horizontal lines in spite of BorderNone.
    doc.setTableCell(CellEdges, 2, 0, EdgeTop);   // a rule above row 2
    doc.EndTable();
    const auto& lines = doc.page(1).lines;
    ASSERT_EQ(lines.size(), 2u);
    for (const LineItem& l : lines)
        EXPECT_EQ(l.line.y1(), l.line.y2());
}

TEST(VPTable, RowHeightsAreFixedOrGrowWithWrappedTextAndCanBeRead)
{
    VPDocument doc;
    doc.StartDoc();
    doc.setFontSize(12);
    doc.StartTable();
    doc.setTableCell(TableRows, 3);
    doc.setTableCell(TableCols, 2);
    doc.setTableCell(ColWidth, 0, 1, 1500);
    doc.setTableCell(ColWidth, 0, 2, 3000);
    doc.setTableCell(CellText, 1, 1, u"Toán"_s);
    doc.setTableCell(CellText, 2, 1, u"Một dòng chữ dài phải xuống dòng trong ô hẹp"_s);
    doc.setTableCell(CellText, 3, 1, u"Ngữ văn\r\n(Dự thi: 25)"_s);
    // Read while the table is open, RowHeight gives the height the text needs so far. Row 0 gives
    // the sum over all rows.
    const double one = doc.TableCell(RowHeight, 1).toDouble();
    const double wrapped = doc.TableCell(RowHeight, 2).toDouble();
    const double twoLines = doc.TableCell(RowHeight, 3).toDouble();
    EXPECT_GT(one, 240);
    // A one-line row is one line height plus 2 x CellPadY. Two lines therefore need 2 x (one - 2 x
    // CellPadY) + 2 x CellPadY = 2 x one - 2 x CellPadY, and the wrapped text needs more than
    // that.
    EXPECT_GT(wrapped, 2 * one - 2 * VPDocument::CellPadY);
    EXPECT_NEAR(twoLines, 2 * one - 2 * VPDocument::CellPadY, kTol);
    EXPECT_NEAR(doc.TableCell(RowHeight, 0).toDouble(), one + wrapped + twoLines, kTol);

    // A height set below what the text needs does not cut it; above, it stands.
    doc.setTableCell(RowHeight, 1, 0, 1.7 * one);
    doc.setTableCell(RowHeight, 2, 0, 100);
    doc.EndTable();
    const TableOut& t = doc.table(0);
    EXPECT_NEAR(t.rowHeights[0], 1.7 * one, kTol);
    EXPECT_NEAR(t.rowHeights[1], wrapped, kTol);
    // Every drawn line, wrapped ones included, fits within the 1500-twip column less the padding
    // on both sides.
    for (const TextItem& item : doc.page(1).texts)
        EXPECT_LE(item.width, 1500 - 2 * VPDocument::CellPadX + kTol) << item.text.toStdString();
}

TEST(VPTable, SettingsSetLastWinWhateverTheirRange)
{
    VPDocument doc;
    doc.StartDoc();
    doc.setFontName(u"Times New Roman"_s);
    doc.setFontSize(12);
    doc.StartTable();
    doc.setTableCell(TableCols, 3);
    doc.setTableCell(TableRows, 2);
    // Settings apply in the order given, whatever range each names. The one-value ColAlign sets
    // every column, column 3 then goes left, and cell (1,3) is centred again. Likewise, row 1 bold
    // followed by column 1 not bold leaves (1,1) plain and (1,2) bold.
    doc.setTableCell(ColAlign, AlignCenterMiddle);          // every column centred
    doc.setTableCell(ColAlign, 0, 3, AlignLeftMiddle);        // then column 3 to the left
    doc.setTableCell(CellAlign, 1, 3, AlignCenterMiddle);     // but its head centred again
    doc.setTableCell(CellFontBold, 1, 0, true);               // row 1 bold
    doc.setTableCell(CellFontBold, 0, 1, false);              // column 1 not bold, set later
    doc.setTableCell(CellFontSize, 2, 2, 9);
    doc.setTableCell(CellFontName, 2, 2, u".VnTime"_s);
    // An empty font name is ignored, so (2,3) still reads the document's Times New Roman.
    doc.setTableCell(CellFontName, 2, 3, QString());          // an empty name changes nothing
    doc.setTableCell(CellTextColor, 2, 2, 0x0000FF);          // 0xBBGGRR: red
    doc.setTableCell(CellBackColor, 1, 0, QColor(Qt::lightGray));

    EXPECT_EQ(doc.TableCell(CellAlign, 1, 1).toInt(), AlignCenterMiddle);
    EXPECT_EQ(doc.TableCell(CellAlign, 2, 3).toInt(), AlignLeftMiddle);
    EXPECT_EQ(doc.TableCell(CellAlign, 1, 3).toInt(), AlignCenterMiddle);
    EXPECT_FALSE(doc.TableCell(CellFontBold, 1, 1).toBool());
    EXPECT_TRUE(doc.TableCell(CellFontBold, 1, 2).toBool());
    EXPECT_EQ(doc.TableCell(CellFontSize, 2, 2).toDouble(), 9.0);
    EXPECT_EQ(doc.TableCell(CellFontName, 2, 2).toString(), u".VnTime"_s);
    EXPECT_EQ(doc.TableCell(CellFontName, 2, 3).toString(), u"Times New Roman"_s);
    EXPECT_EQ(doc.TableCell(CellTextColor, 2, 2).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(doc.TableCell(CellBackColor, 1, 2).value<QColor>(), QColor(Qt::lightGray));
    // A cell with no background returns an invalid QVariant.
    EXPECT_FALSE(doc.TableCell(CellBackColor, 2, 2).isValid());
    doc.EndTable();
    // Row 1's grey background fills its three cells, one fill each.
    EXPECT_EQ(doc.page(1).fills.size(), 3u);
    // the same answers from the table as laid out
    EXPECT_EQ(doc.TableCell(CellAlign, 2, 3).toInt(), AlignLeftMiddle);
    EXPECT_TRUE(doc.TableCell(CellFontBold, 1, 2).toBool());
}

TEST(VPTable, AddressingRowsPastTheEndGrowsTheTableAndRowCountCutsIt)
{
    VPDocument doc;
    doc.StartDoc();
    doc.StartTable();
    doc.setTableCell(TableCols, 5);
    doc.setTableCell(TableRows, 25);
    // Writing to row 30 grows the table from 25 rows to 30.
    doc.setTableCell(CellText, 30, 2, u"Toán:  8"_s);
    EXPECT_EQ(doc.TableCell(TableRows).toInt(), 30);
    doc.setTableCell(CellText, 9, 2, u"Văn:  7.5"_s);
    doc.setTableCell(TableRows, 11);
    // A five-column table has no column 9, so the text is dropped, yet the row count still grows
    // to 99.
    doc.setTableCell(CellText, 99, 9, u"ignored"_s);   // no column 9
    EXPECT_EQ(doc.TableCell(TableRows).toInt(), 99);
    // Cutting back to 11 rows drops row 30's text and keeps row 9's.
    doc.setTableCell(TableRows, 11);
    doc.EndTable();
    EXPECT_EQ(doc.table(0).rows, 11);
    EXPECT_TRUE(findText(doc, u"Văn:  7.5"_s));
    EXPECT_FALSE(findText(doc, u"Toán:  8"_s));
}

TEST(VPTable, TablePlacementFollowsTheTextAlignmentOrTableAlign)
{
    struct Case { int textAlign; int tableAlign; double expectedLeft; };
    // printable width 9071 (A4, 2.5 cm margins), table 5000 wide
    const double margin = 2.5 * TwipsPerCm;
    // slack ≈ 11905.5 - 2834.6 - 5000 ≈ 4071 twips. Centring thus puts the table's left edge near
    // 1417 + 2035 = 3452, and right alignment near 5488.
    const double slack = 11905.5 - 2 * margin - 5000;
    const Case cases[] = {
        {AlignLeftMiddle, TableFollowsText, margin},
        {AlignCenterMiddle, TableFollowsText, margin + slack / 2},
        {AlignRightMiddle, TableFollowsText, margin + slack},
        {AlignCenterMiddle, TableAtLeft, margin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textAlign * 10 + c.tableAlign);
        VPDocument doc;
        a4WithMargins(doc);
        doc.StartDoc();
        doc.setTextAlign(c.textAlign);
        // TableFollowsText places the table by the text alignment. TableAtLeft keeps it at the
        // left margin even under centred text.
        doc.setTableAlign(c.tableAlign);
        doc.StartTable();
        doc.setTableCell(TableRows, 1);
        doc.setTableCell(TableCols, 2);
        // Row 0, column 0 sets both columns to 2500 twips, 5000 in all.
        doc.setTableCell(ColWidth, 0, 0, 2500);
        doc.EndTable();
        EXPECT_NEAR(doc.table(0).left, c.expectedLeft, kTol);
    }
}

TEST(VPTable, UnsetColumnsShareThePrintableWidth)
{
    VPDocument doc;
    a4WithMargins(doc);
    doc.StartDoc();
    doc.StartTable();
    doc.setTableCell(TableCols, 3);
    doc.setTableCell(TableRows, 1);
    // 9071 - 1071 = 8000 twips remain, shared equally by the two unset columns: 4000 each.
    doc.setTableCell(ColWidth, 0, 1, 1071);
    doc.EndTable();
    const TableOut& t = doc.table(0);
    EXPECT_NEAR(t.colWidths[1], 4000, kTol);
    EXPECT_NEAR(t.colWidths[2], 4000, kTol);
}

// ---- a cell's text is never broken inside a word ----------------------------

namespace {

// One cell of the given inner width holding `text` in Times New Roman 12,
// its row asked 300 twips high; the table laid out.
struct FittedCell
{
    VPDocument doc;
    // Only the texts drawn for column 1, in page order, one item per drawn line.
    std::vector<TextItem> items;
    double rowHeight = 0;
    double fontSize = 0;   // of the text as drawn

    FittedCell(const QString& text, double innerWidth)
    {
        doc.StartDoc();
        doc.setFontName(u"Times New Roman"_s);
        doc.setFontSize(12);
        doc.StartTable();
        doc.setTableCell(TableRows, 1);
        doc.setTableCell(TableCols, 2);
        // The column width adds the padding on both sides, so the text gets exactly innerWidth.
        doc.setTableCell(ColWidth, 0, 1, innerWidth + 2 * VPDocument::CellPadX);
        doc.setTableCell(ColWidth, 0, 2, 2000);
        doc.setTableCell(RowHeight, 0, 0, 300);
        doc.setTableCell(ColAlign, AlignCenterMiddle);
        doc.setTableCell(CellText, 1, 1, text);
        doc.setTableCell(CellText, 1, 2, u"x"_s);
        doc.EndTable();
        for (const TextItem& t : doc.page(1).texts)
            if (t.col == 1)
                items.push_back(t);
        rowHeight = doc.table(0).rowHeights[0];
        // fontSize stays 0 when column 1 drew nothing.
        if (!items.empty())
            fontSize = doc.fonts().spec(items.front().font).size;
    }
};

double widthAt12(const QString& text)
{
    VPDocument doc;
    // Interns Times New Roman 12 in a fresh document's font table and measures there. This gives
    // the reference widths that the cases scale.
    const int font = doc.fonts().intern(FontSpec{u"Times New Roman"_s, 12});
    return doc.fonts().width(font, text);
}

} // namespace

TEST(VPTableFit, ATextJudgedToFitWithoutMeasuringFitsWhenMeasured)
{
    // Around the measured width of each text, in every face and style a
    // report can name: surelyFits never says yes where the text is wider.
    const QString texts[] = {u"Nguyễn Thị Thanh Hương"_s, u"AVAVAV TyTy"_s, u"12/05/2010"_s, u"10.0"_s,
                             u"Trần Văn Ấn, Lê Ỷ"_s, u"W.A.V.E. \"Ừ\" (ÂY)"_s, u"ffi fl"_s, u"Đ"_s};
    VPDocument doc;
    FontTable& fonts = doc.fonts();
    int yes = 0;
    for (const QString& face : {u"Times New Roman"_s, u"Arial"_s, u"Courier New"_s, u".VnTime"_s})
        for (const int style : {0, 1, 2, 3}) {
            // Size 6, with the two flags taken from the low two bits of style, so each face is
            // tried in all four combinations.
            const int font = fonts.intern(FontSpec{face, 6, bool(style & 1), bool(style & 2)});
            for (const QString& text : texts) {
                const double width = fonts.width(font, text);
                // Sweeps the room from 80% to 140% of the measured width, in steps of 1% of it.
                // Any yes from surelyFits must hold for the measured width, within LayoutEps.
                for (double avail = width * 0.8; avail <= width * 1.4; avail += width / 100) {
                    if (!fonts.surelyFits(font, text, avail))
                        continue;
                    ++yes;
                    EXPECT_LE(width, avail + LayoutEps) << qPrintable(face) << " " << style << " " << qPrintable(text);
                }
            }
        }
    EXPECT_GT(yes, 0);   // the judgement does say yes, well inside the cell
}

TEST(VPTableFit, AWordWiderThanItsCellShrinksTheTextInsteadOfBreakingIt)
{
    enum Expect { Same, Smaller, Floor };
    struct Case
    {
        QString text;
        double innerWidth;   // twips
        Expect size;
        int lines;
    };
    // Cell widths are set relative to each word's width at 12 pt, so the cases hold whatever the
    // face's metrics are.
    const double date = widthAt12(u"03/06/2010"_s);
    const double klass = widthAt12(u"10A3"_s);
    const double ngay = widthAt12(u"Ngày"_s);
    const double sinh = widthAt12(u"sinh"_s);
    const double danh = widthAt12(u"danh"_s);
    const Case cases[] = {
        // a date or a class a little too wide: one line, a smaller size
        {u"03/06/2010"_s, date * 0.85, Smaller, 1},
        {u"10A3"_s, klass * 0.8, Smaller, 1},
        // two words that each fit: they wrap between them, the size stays
        {u"Ngày sinh"_s, std::max(ngay, sinh) + 20, Same, 2},
        // a word too wide among others: smaller, still broken between words only
        {u"Số báo danh"_s, danh * 0.9, Smaller, 3},
        // a very narrow cell: the floor, the word whole past its edges
        {u"03/06/2010"_s, date * 0.2, Floor, 1},
        // what fits stays as it is
        {u"03/06/2010"_s, date + 5, Same, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " in " + std::to_string(int(c.innerWidth)));
        FittedCell cell(c.text, c.innerWidth);
        // There is one TextItem per line, so the item count is the line count.
        ASSERT_EQ(int(cell.items.size()), c.lines);
        // no word broken: the lines hold the text's words, whole and in order
        QStringList drawn;
        for (const TextItem& t : cell.items)
            drawn << t.text;
        // Joining the lines with single spaces must give back the text exactly: breaks fall only
        // between words, and no word is cut.
        EXPECT_EQ(drawn.join(u' '), c.text);
        switch (c.size) {
        case Same: EXPECT_EQ(cell.fontSize, 12.0); break;
        case Smaller:
            EXPECT_LT(cell.fontSize, 12.0);
            EXPECT_GT(cell.fontSize, MinFittedFontSize);
            for (const TextItem& t : cell.items)
                EXPECT_LE(t.width, c.innerWidth + kTol) << t.text.toStdString();
            break;
        // At the floor, the size stops at MinFittedFontSize and the word stays whole, even past
        // the cell's edges.
        case Floor: EXPECT_EQ(cell.fontSize, MinFittedFontSize); break;
        }
        // one line keeps the row at its asked height, the text centred in the cell
        if (c.lines == 1) {
            // A single line leaves the row at the asked 300 twips. Its midpoint lies at the
            // table's left + CellPadX + innerWidth / 2.
            EXPECT_NEAR(cell.rowHeight, 300, kTol);
            const TextItem& t = cell.items.front();
            EXPECT_NEAR(t.pos.x() + t.width / 2, VPDocument::CellPadX + c.innerWidth / 2 + cell.doc.table(0).left,
                        kTol);
        } else {
            EXPECT_GT(cell.rowHeight, 300);
        }
    }
}

TEST(VPTableFit, TheFittedSizeReachesTheRowHeightTheRtfAndTheOpenTablesReading)
{
    // Three dates in a column too narrow for them, one above the other: the
    // row is as high as three lines of the smaller size, read the same before
    // and after the table ends, and the RTF carries that size.
    const double date = widthAt12(u"03/06/2010"_s);
    VPDocument doc;
    doc.StartDoc();
    doc.setFontName(u"Times New Roman"_s);
    doc.setFontSize(12);
    doc.StartTable();
    doc.setTableCell(TableRows, 1);
    doc.setTableCell(TableCols, 1);
    // Half a date's width at 12 pt forces a smaller size for all three lines.
    doc.setTableCell(ColWidth, 0, 1, date * 0.5 + 2 * VPDocument::CellPadX);
    doc.setTableCell(CellText, 1, 1, u"03/06/2010\r\n04/06/2010\r\n05/06/2010"_s);
    // Read while the table is still open, this height must already reflect the fitted size.
    const double open = doc.TableCell(RowHeight, 1).toDouble();
    doc.EndTable();
    const TableOut& t = doc.table(0);
    ASSERT_EQ(doc.page(1).texts.size(), 3u);
    const int fitted = doc.page(1).texts.front().font;
    const double size = doc.fonts().spec(fitted).size;
    EXPECT_LT(size, 7.0);
    // The row is three lines of the fitted font plus the padding above and below.
    EXPECT_NEAR(t.rowHeights[0], 3 * doc.fonts().lineHeight(fitted) + 2 * VPDocument::CellPadY, kTol);
    EXPECT_NEAR(open, t.rowHeights[0], kTol);
    // The cell's setting still reads 12: fitting changes the drawn size, not the stored one.
    EXPECT_EQ(doc.TableCell(CellFontSize, 1, 1).toDouble(), 12.0);   // the setting as asked
    const QByteArray rtf = rtfText(doc);
    // RTF font sizes are in half-points, so \fs carries the size x 2, rounded. The lookahead keeps
    // a shorter number from matching the front of a longer one, such as \fs1 inside \fs12.
    const QString fs = u"\\\\fs%1(?![0-9])"_s.arg(std::llround(size * 2.0));
    EXPECT_TRUE(QString::fromLatin1(rtf).contains(QRegularExpression(fs))) << fs.toStdString();
}

TEST(VPTable, TextsGivenAsOneListAreSetAsCellTextSetsThemOneByOne)
{
    // Each case fills a table of three columns, once through setTableTexts
    // and once cell by cell; the laid-out tables must be the same.
    const QStringList list{u"a"_s, u"Họ và tên"_s, u"7.5"_s, u"b"_s, {}, u"8"_s, u"c"_s};
    struct Case
    {
        const char* name;
        int rows;
        int textsUsed;   // how many of `list`
        bool textBefore; // a bold red text in row 1 before the list
        int colsAfter;   // the column count set after the list; 0: unchanged
    };
    const Case cases[] = {
        {"the table exactly", 2, 6, false, 0},    {"fewer texts than cells", 3, 4, false, 0},
        {"more texts than rows", 1, 7, false, 0}, {"after a text in another font and colour", 2, 6, true, 0},
        {"then fewer columns", 3, 7, false, 2},   {"then more columns, two fonts", 3, 7, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto layOut = [&](bool asList) {
            auto doc = std::make_unique<VPDocument>();
            doc->StartDoc();
            doc->StartTable();
            doc->setTableCell(TableCols, 3);
            doc->setTableCell(TableRows, c.rows);
            if (c.textBefore) {
                doc->setFontBold(true);
                doc->setTextColor(Qt::red);
                // The bold red text is written before the list, and bold and colour are switched
                // back off at once. The cell must keep that font and colour either way.
                doc->setTableCell(CellText, c.rows, 2, u"đậm"_s);
                doc->setFontBold(false);
                doc->setTextColor(Qt::black);
            }
            if (asList) {
                // The list fills cells row by row from (1,1), the same cells the loop below
                // reaches at row i / 3 + 1 and column i % 3 + 1. Seven texts reach row 3, column
                // 1.
                doc->setTableTexts(std::vector<QString>(list.begin(), list.begin() + c.textsUsed));
            } else {
                for (int i = 0; i < c.textsUsed; ++i)
                    doc->setTableCell(CellText, i / 3 + 1, i % 3 + 1, list[i]);
            }
            doc->setFontSize(14); // cells without a text take the font at the end
            // Changing the column count after the texts checks that both ways handle dropped or
            // added columns alike.
            if (c.colsAfter)
                doc->setTableCell(TableCols, c.colsAfter);
            doc->EndTable();
            return doc;
        };
        const auto byList = layOut(true);
        const auto byCell = layOut(false);
        const TableOut& a = byList->table(0);
        const TableOut& b = byCell->table(0);
        ASSERT_EQ(a.rows, b.rows);
        ASSERT_EQ(a.cols, b.cols);
        // Row heights must match, as must each cell's text, boldness, size and colour.
        EXPECT_EQ(a.rowHeights, b.rowHeights);
        for (int r = 1; r <= a.rows; ++r)
            for (int col = 1; col <= a.cols; ++col) {
                SCOPED_TRACE(r * 10 + col);
                const TableCellOut x = a.cell(r, col), y = b.cell(r, col);
                EXPECT_EQ(x.text, y.text);
                EXPECT_EQ(byList->fonts().spec(x.font).bold, byCell->fonts().spec(y.font).bold);
                EXPECT_EQ(byList->fonts().spec(x.font).size, byCell->fonts().spec(y.font).size);
                EXPECT_EQ(x.color, y.color);
                if (x.text == u"đậm"_s) { // kept its own font and colour beside the others
                    EXPECT_TRUE(byList->fonts().spec(x.font).bold);
                    EXPECT_EQ(x.color, QColor(Qt::red).rgba());
                }
            }
    }
}
