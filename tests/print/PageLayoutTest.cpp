// Applying the page set-up to a print control, a report's fixed layout, and
// the standard heading on the laid-out document.
#include "PrintFixture.h"

#include "platform/print/VPDocument.h"
#include "platform/print/VPMeasure.h"
#include "platform/text/VietTextHelper.h"
#include "print/PageLayout.h"
#include "print/ReportHeading.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Converts a measure text with vp::parseMeasure into the units that the control's margin getters
// return. A text the parser rejects fails the current test and gives 0.
double twips(const QString& measure)
{
    double t = 0;
    EXPECT_TRUE(vp::parseMeasure(measure, &t)) << measure.toStdString();
    return t;
}

// Every function under test reads or writes the global PageSetup record. Each test therefore
// starts from centimetres (unit 1), portrait (1), paper 9, 2.5 cm page margins and 1.25 cm header
// and footer margins.
void resetPageSetup()
{
    PageSetup = PageSetupRecord{};
    PageSetup.UnitMeasure = 1;
    PageSetup.Orientation = 1;
    PageSetup.PaperType = 9;
    PageSetup.LeftMargin = PageSetup.RightMargin = PageSetup.TopMargin = PageSetup.BottomMargin = 2.5f;
    PageSetup.HeaderMargin = PageSetup.FooterMargin = 1.25f;
}

class PageLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetPageSetup();
        DataFont = FontSpec{u"Times New Roman"_s, 11};
    }
};

} // namespace

TEST_F(PageLayoutTest, MarginTextsCarryTheUnit)
{
    // Units 1 to 4 spell cm, in, pt and mm, and 0 and 5 fall back to cm. Values print in their
    // shortest decimal form, so 2.5f gives 2.5 and 0.1f gives 0.1.
    const struct
    {
        float value;
        int unit;
        QString text;
    } cases[] = {{2.5f, 1, u"2.5cm"_s}, {72, 3, u"72pt"_s},  {1, 2, u"1in"_s},    {25, 4, u"25mm"_s},
                 {12.5f, 4, u"12.5mm"_s}, {2.5f, 0, u"2.5cm"_s}, {2.5f, 5, u"2.5cm"_s}, {0.1f, 1, u"0.1cm"_s},
                 {2.6f, 1, u"2.6cm"_s}};
    for (const auto& c : cases)
        EXPECT_EQ(MarginText(c.value, c.unit), c.text);
}

TEST_F(PageLayoutTest, PageSetupReachesTheControl)
{
    PageSetup.UnitMeasure = 4;
    PageSetup.LeftMargin = 30;
    PageSetup.RightMargin = 20;
    PageSetup.TopMargin = 15;
    PageSetup.BottomMargin = 10;
    PageSetup.HeaderMargin = 5;
    PageSetup.FooterMargin = 6;
    PageSetup.Orientation = 2;
    PageSetup.HeaderText = u"Kỳ thi học kỳ "_s;
    PageSetup.FooterText = u"Trang %d"_s;

    VPDocument doc;
    // Set beforehand to show that the apply step overwrites the table pens with 15 and 30.
    doc.setTablePen(1);
    // Paper 8 with the header choice on. The paper code reaches the control unchanged and
    // orientation 2 becomes landscape. The header and footer texts are copied as stored, trailing
    // blank included, and the header font takes DataFont's face.
    ApplyPageSetup(doc, 8, true);
    EXPECT_EQ(doc.PaperSize(), 8);
    EXPECT_EQ(doc.Orientation(), int(vp::Landscape));
    EXPECT_NEAR(doc.MarginLeft(), twips(u"30mm"_s), 0.01);
    EXPECT_NEAR(doc.MarginRight(), twips(u"20mm"_s), 0.01);
    EXPECT_NEAR(doc.MarginTop(), twips(u"15mm"_s), 0.01);
    EXPECT_NEAR(doc.MarginBottom(), twips(u"10mm"_s), 0.01);
    EXPECT_NEAR(doc.MarginHeader(), twips(u"5mm"_s), 0.01);
    EXPECT_NEAR(doc.MarginFooter(), twips(u"6mm"_s), 0.01);
    EXPECT_EQ(doc.Header(), u"Kỳ thi học kỳ "_s);
    EXPECT_EQ(doc.Footer(), u"Trang %d"_s);
    EXPECT_EQ(doc.HeaderFontName(), u"Times New Roman"_s);
    EXPECT_EQ(doc.HeaderFontSize(), 8);
    EXPECT_EQ(doc.TablePen(), 15);
    EXPECT_EQ(doc.TablePenLR(), 30);
    EXPECT_EQ(doc.TablePenTB(), 30);

    // Without the header choice the control's header and footer stay; with
    // no paper chosen its paper stays.
    PageSetup.HeaderText = u"Khác"_s;
    PageSetup.Orientation = 1;
    // Orientation is applied on every call, so the record's 1 turns the control back to portrait.
    // Paper 0 and no header choice leave the paper and the texts alone.
    ApplyPageSetup(doc, 0, false);
    EXPECT_EQ(doc.Header(), u"Kỳ thi học kỳ "_s);
    EXPECT_EQ(doc.PaperSize(), 8);
    EXPECT_EQ(doc.Orientation(), int(vp::Portrait));
}

TEST_F(PageLayoutTest, AFixedReportLayoutAppliesOncePerPrintWindow)
{
    VPDocument doc;
    ApplyPageSetup(doc, 9, false);
    const double top = doc.MarginTop();

    bool pending = false;
    // With the flag false the call changes neither the control nor the record.
    SetReportPageLayout(pending, doc, 1, 1.5f, 1.5f, 1.0f, 1.0f);
    EXPECT_EQ(doc.Orientation(), int(vp::Portrait));           // nothing while not pending
    EXPECT_FLOAT_EQ(PageSetup.LeftMargin, 2.5f);

    pending = true;
    // After the orientation come the left, right, top, bottom and header margins in centimetres,
    // with the footer left off. The call clears the flag, and orientation 1 gives landscape and
    // records 2. Each given margin reaches both the control and the record, while -1 or an omitted
    // margin keeps the current value (top 2.5, footer 1.25).
    SetReportPageLayout(pending, doc, 1, 1.5f, 2.0f, -1, 1.0f, 0.8f);
    EXPECT_FALSE(pending);
    EXPECT_EQ(doc.Orientation(), int(vp::Landscape));
    EXPECT_NEAR(doc.MarginLeft(), twips(u"1.5cm"_s), 0.01);
    EXPECT_NEAR(doc.MarginRight(), twips(u"2cm"_s), 0.01);
    EXPECT_NEAR(doc.MarginBottom(), twips(u"1cm"_s), 0.01);
    EXPECT_NEAR(doc.MarginHeader(), twips(u"0.8cm"_s), 0.01);
    EXPECT_EQ(doc.MarginTop(), top);                              // -1 leaves it
    EXPECT_NEAR(doc.MarginFooter(), twips(u"1.25cm"_s), 0.01);
    EXPECT_FLOAT_EQ(PageSetup.LeftMargin, 1.5f);
    EXPECT_FLOAT_EQ(PageSetup.RightMargin, 2.0f);
    EXPECT_FLOAT_EQ(PageSetup.TopMargin, 2.5f);
    EXPECT_FLOAT_EQ(PageSetup.BottomMargin, 1.0f);
    EXPECT_FLOAT_EQ(PageSetup.HeaderMargin, 0.8f);
    EXPECT_FLOAT_EQ(PageSetup.FooterMargin, 1.25f);
    EXPECT_EQ(PageSetup.Orientation, 2);

    // A second call: the flag is now clear, nothing changes.
    SetReportPageLayout(pending, doc, 0, 3.0f, 3.0f, 3.0f, 3.0f);
    EXPECT_EQ(doc.Orientation(), int(vp::Landscape));
    EXPECT_FLOAT_EQ(PageSetup.LeftMargin, 1.5f);
}

TEST_F(PageLayoutTest, AFixedLayoutIsRecordedInThePageSetupUnit)
{
    // The same 2 cm left and 1.5 cm top are recorded in the unit in force. Centimetres stay as
    // given and millimetres are times ten. Inches are scaled by 567/1440, so 2 cm is 0.7875 in.
    // Points round to whole numbers, so 56.7 becomes 57 and 42.5 becomes 43.
    const struct
    {
        int unit;
        float left;     // 2 cm in the unit
        float top;      // 1.5 cm in the unit
    } cases[] = {{1, 2.0f, 1.5f}, {4, 20.0f, 15.0f}, {2, 2.0f * 567 / 1440, 1.5f * 567 / 1440}, {3, 57.0f, 43.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        PageSetup.UnitMeasure = quint8(c.unit);
        VPDocument doc;
        bool pending = true;
        // Orientation 0 records portrait, 1, and the margin arguments stay in centimetres whatever
        // unit the record uses.
        SetReportPageLayout(pending, doc, 0, 2.0f, 2.0f, 1.5f);
        EXPECT_NEAR(PageSetup.LeftMargin, c.left, 1e-4);
        EXPECT_NEAR(PageSetup.TopMargin, c.top, 1e-4);
        EXPECT_EQ(PageSetup.Orientation, 1);
        // Applied again from the record, the page keeps the same margins.
        ApplyPageSetup(doc, 0, false);
        // Rounding to whole points moves the 2 cm margin by about a third of a point, hence the
        // wider tolerance for unit 3.
        EXPECT_NEAR(doc.MarginLeft(), twips(u"2cm"_s), c.unit == 3 ? 12.0 : 1.0);
    }
}

TEST_F(PageLayoutTest, HeadingFontFollowsTheCharacterSet)
{
    DataFont.name = u"VNI-Times"_s;
    // Charsets 1 and 4 map to fixed capitals faces whatever the data face is. Charsets 2 and 3
    // keep the data face, and an unlisted charset gives an empty name.
    EXPECT_EQ(HeadingFontName(1), u".VNTimeH"_s);
    EXPECT_EQ(HeadingFontName(2), u"VNI-Times"_s);
    EXPECT_EQ(HeadingFontName(3), u"VNI-Times"_s);
    EXPECT_EQ(HeadingFontName(4), u"SVNtimes new roman H"_s);
    EXPECT_EQ(HeadingFontName(7), QString());
}

namespace {

class HeadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetPageSetup();
        DataFont = FontSpec{u"Times New Roman"_s, 11};
        CurrentSchoolYear = u"2026-2027"_s;
    }
    void TearDown() override
    {
        ResetSchoolSettingsState();
        ResetCurrentExamState();
    }

    // Stores the names as the school data holds them, in the charset.
    void storeNames(int charset, const QString& province)
    {
        DataCharset = charset;
        // The names are stored encoded, as the school data holds them, so the heading must decode
        // them by DataCharset to print the Unicode texts expected below.
        ProvinceName = VietTextHelper::encode(province, charset);
        SchoolName = VietTextHelper::encode(u"Trường THPT Lê Lợi"_s, charset);
        CurrentExam.ExamName = VietTextHelper::encode(u"Kiểm tra học kỳ I"_s, charset);
    }

    // Draws only the heading on the page set-up shown and returns its one table. The reference
    // points into doc, so doc must outlive it.
    const vp::TableOut& drawHeading(VPDocument& doc)
    {
        ApplyPageSetup(doc, 9, false);   // A4 portrait, 2.5 cm margins
        doc.StartDoc();
        DrawStandardHeading(doc);
        doc.EndDoc();
        EXPECT_EQ(doc.tableCount(), 1);
        return doc.table(0);
    }
};

} // namespace

TEST_F(HeadingTest, TwoColumnsOfHalfThePrintableWidthWithTheSchoolAndTheExam)
{
    storeNames(2, u"Hà Tĩnh"_s);   // VNI: stored bytes differ from what is printed
    VPDocument doc;
    const vp::TableOut& t = drawHeading(doc);

    ASSERT_EQ(t.rows, 2);
    ASSERT_EQ(t.cols, 2);
    // A4 is 21 cm wide. Less two 2.5 cm margins that leaves 16 cm, halved into two 8 cm columns.
    const double eightCm = twips(u"8cm"_s);
    EXPECT_NEAR(t.colWidths[0], eightCm, 1.0);
    EXPECT_NEAR(t.colWidths[1], eightCm, 1.0);
    EXPECT_EQ(t.border, 0);

    // Cells are addressed row then column, counting from 1. The left column holds the province
    // label with the province, then the school. The right column holds the exam, then the year
    // after its label.
    EXPECT_EQ(t.cell(1, 1).text, u"SỞ GD&ĐT Hà Tĩnh"_s);
    EXPECT_EQ(t.cell(2, 1).text, u"Trường THPT Lê Lợi"_s);
    EXPECT_EQ(t.cell(1, 2).text, u"Kiểm tra học kỳ I"_s);
    EXPECT_EQ(t.cell(2, 2).text, u"NĂM HỌC: 2026-2027"_s);
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 2; ++c)
            EXPECT_EQ(t.cell(r, c).align, int(vp::AlignCenterMiddle));

    // The left column at 12 points, the right one at 10, in the data font;
    // the control stays at 10 points afterwards.
    EXPECT_EQ(doc.fonts().spec(t.cell(1, 1).font).size, 12);
    EXPECT_EQ(doc.fonts().spec(t.cell(2, 1).font).size, 12);
    EXPECT_EQ(doc.fonts().spec(t.cell(1, 2).font).size, 10);
    EXPECT_EQ(doc.fonts().spec(t.cell(2, 2).font).name, u"Times New Roman"_s);
    EXPECT_EQ(doc.FontSize(), 10);
    EXPECT_EQ(doc.TableBorder(), 0);
}

TEST_F(HeadingTest, CapitalsFaceOfTheLegacyCharacterSetsAndAnEmptyProvince)
{
    storeNames(1, QString());   // TCVN3
    VPDocument doc;
    const vp::TableOut& t = drawHeading(doc);
    EXPECT_EQ(doc.fonts().spec(t.cell(1, 1).font).name, u".VNTimeH"_s);
    EXPECT_EQ(t.cell(1, 1).text, u"SỞ GD&ĐT "_s);   // the label and one blank
    // The capitals face prints every cell in capitals.
    EXPECT_EQ(t.cell(2, 1).text, u"TRƯỜNG THPT LÊ LỢI"_s);
}

TEST_F(HeadingTest, ColumnsFollowTheMarginsInForce)
{
    storeNames(3, u"Nghệ An"_s);
    VPDocument doc;
    ApplyPageSetup(doc, 9, false);
    bool pending = true;
    // 29.7 cm less two 1.5 cm margins is 26.7 cm, and half of that is 13.35 cm. The heading
    // therefore follows the control's margins after the fixed layout, not the stored 2.5 cm.
    SetReportPageLayout(pending, doc, 1, 1.5f, 1.5f);   // A4 landscape: 29.7 cm wide
    doc.StartDoc();
    DrawStandardHeading(doc);
    doc.EndDoc();
    EXPECT_NEAR(doc.table(0).colWidths[0], twips(u"13.35cm"_s), 1.0);
}
