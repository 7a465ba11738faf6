// The page set-up kept in the school settings: the readers with their checks
// and defaults, the writer, and the paper names.
#include "PrintFixture.h"

#include "platform/print/VPDocument.h"
#include "platform/text/VietTextHelper.h"
#include "print/PageSetup.h"

using namespace Qt::StringLiterals;
using printtest::PrintFixture;

namespace {

// Builds on the shared fixture, whose sample school holds the settings rows that the readers under
// test read and the writer writes.
class PageSetupTest : public PrintFixture
{
protected:
    // The six margin rows hold one value.
    void setAllMargins(const QVariant& value)
    {
        for (const QString& key : {u"LeftMargin"_s, u"RightMargin"_s, u"TopMargin"_s, u"BottomMargin"_s,
                                   u"HeaderMargin"_s, u"FooterMargin"_s})
            setSetting(key, value);
    }
};

} // namespace

TEST_F(PageSetupTest, MarginRowsAreCheckedAgainstThePageAndTheUnit)
{
    struct Case
    {
        int unit;
        QVariant stored;
        float margin;   // left, right, top, bottom
        float header;   // header and footer
    };
    // Each value goes to all six rows. A value that is zero, negative, non-numeric, Null or larger
    // than the page's 29.7 cm height falls back to the unit's defaults: 2.5 and 1.25 cm, 1 and 0.5
    // in, 72 and 36 pt, or 25 and 12.5 mm. Points round to whole numbers, half to even, so 2.75
    // gives 3 and 2.5 gives 2.
    const Case cases[] = {
        {1, u"2.75"_s, 2.75f, 2.75f},
        {1, u"0"_s, 2.5f, 1.25f},
        {1, u"-1"_s, 2.5f, 1.25f},
        {1, u"abc"_s, 2.5f, 1.25f},
        {1, QVariant(), 2.5f, 1.25f},             // Null
        {1, u"30"_s, 2.5f, 1.25f},                // above the A4 page's 29.7 cm
        {1, u"29.6"_s, 29.6f, 29.6f},
        {0, u"2.75"_s, 2.75f, 2.75f},             // unit 0 counts as centimetres
        {3, u"2.75"_s, 3.0f, 3.0f},               // points are whole numbers
        {3, u"2.5"_s, 2.0f, 2.0f},                // half to even
        {3, u"abc"_s, 72.0f, 36.0f},
        {2, u"abc"_s, 1.0f, 0.5f},
        {4, u"abc"_s, 25.0f, 12.5f},
        {4, u"25"_s, 25.0f, 25.0f},
    };
    // Its page height is the bound that every margin is checked against.
    VPDocument a4;   // A4 portrait
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << c.unit << " value " << c.stored.toString().toStdString());
        setAllMargins(c.stored);
        PageSetup.UnitMeasure = quint8(c.unit);
        // Reads the six rows in the unit the record holds, which is set just before; the unit row
        // itself is not read here.
        GetDefaultMargins(a4);
        EXPECT_FLOAT_EQ(PageSetup.LeftMargin, c.margin);
        EXPECT_FLOAT_EQ(PageSetup.RightMargin, c.margin);
        EXPECT_FLOAT_EQ(PageSetup.TopMargin, c.margin);
        EXPECT_FLOAT_EQ(PageSetup.BottomMargin, c.margin);
        EXPECT_FLOAT_EQ(PageSetup.HeaderMargin, c.header);
        EXPECT_FLOAT_EQ(PageSetup.FooterMargin, c.header);
    }

    // Missing rows give the defaults too.
    for (const QString& key : {u"LeftMargin"_s, u"HeaderMargin"_s})
        removeSetting(key);
    // In inches the removed rows fall back to 1 and 0.5, the same defaults that bad values give.
    PageSetup.UnitMeasure = 2;
    GetDefaultMargins(a4);
    EXPECT_FLOAT_EQ(PageSetup.LeftMargin, 1.0f);
    EXPECT_FLOAT_EQ(PageSetup.HeaderMargin, 0.5f);
}

TEST_F(PageSetupTest, AMarginIsCheckedAgainstThePageOfTheControlItIsReadFor)
{
    // 25 cm fits under the portrait height of 29.7 cm but not under the landscape height of 21 cm.
    // Only the landscape read therefore falls back to 2.5.
    setAllMargins(u"25"_s);
    PageSetup.UnitMeasure = 1;
    VPDocument portrait;
    VPDocument landscape;
    landscape.setOrientation(vp::Landscape);   // 21 cm high

    GetDefaultMargins(portrait);
    EXPECT_FLOAT_EQ(PageSetup.TopMargin, 25.0f);
    GetDefaultMargins(landscape);
    EXPECT_FLOAT_EQ(PageSetup.TopMargin, 2.5f);
}

TEST_F(PageSetupTest, UnitHeaderPaperAndOrientationRows)
{
    const struct
    {
        QVariant stored;
        int unit;
    } units[] = {{u"0"_s, 1}, {u"5"_s, 1}, {u"abc"_s, 1}, {u"2.5"_s, 2}, {u"3"_s, 3}, {u" 4 "_s, 4}};
    for (const auto& c : units) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        setSetting(u"UnitMeasure"_s, c.stored);
        EXPECT_EQ(GetDefaultUnitMeasure(), c.unit);
    }
    removeSetting(u"UnitMeasure"_s);
    EXPECT_EQ(GetDefaultUnitMeasure(), 1);
    setSetting(u" unitmeasure "_s, u"3"_s);   // keys match trimmed and case-blind
    EXPECT_EQ(GetDefaultUnitMeasure(), 3);

    const struct
    {
        QVariant stored;
        bool print;
    } headers[] = {{u" true "_s, true}, {u"TRUE"_s, true}, {u"Yes"_s, false}, {u"1"_s, false}, {QVariant(), false}};
    for (const auto& c : headers) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        setSetting(u"PrintHeader"_s, c.stored);
        EXPECT_EQ(GetDefaultPrintHeader(), c.print);
    }
    removeSetting(u"PrintHeader"_s);
    EXPECT_TRUE(GetDefaultPrintHeader());

    const struct
    {
        QString paper;
        int paperType;
        QString orientation;
        int orient;
    } papers[] = {{u"68"_s, 68, u"2"_s, 2},  {u"69"_s, 9, u"3"_s, 1},  {u"0"_s, 9, u"0"_s, 1},
                  {u"-3"_s, 9, u"1"_s, 1},  {u"8.4"_s, 8, u"1.6"_s, 2}, {u"x"_s, 9, u"x"_s, 1}};
    for (const auto& c : papers) {
        SCOPED_TRACE(c.paper.toStdString());
        setSetting(u"PaperType"_s, c.paper);
        setSetting(u"Orientation"_s, c.orientation);
        GetDefaultPaperSetup();
        EXPECT_EQ(PageSetup.PaperType, c.paperType);
        EXPECT_EQ(PageSetup.Orientation, c.orient);
    }

    setSetting(u"PrintName"_s, u" Máy in phòng 2 "_s);
    GetDefaultPaperSetup();
    EXPECT_EQ(PageSetup.PrintName, u" Máy in phòng 2 "_s);   // exactly as stored
    setSetting(u"PrintName"_s, QVariant());
    GetDefaultPaperSetup();
    // A Null printer row clears the record's printer name.
    EXPECT_EQ(PageSetup.PrintName, QString());
}

TEST_F(PageSetupTest, AReaderThatCannotReadShowsItsMessageAndGivesItsDefaults)
{
    // With the connection closed each reader fails and shows one message, the margin reader once
    // for all six rows. The unit, header, margin and paper readers then give their defaults.
    SchoolConnection.close();
    PageSetup.PrintName = u"HP"_s;
    PageSetup.UnitMeasure = 2;
    messages->expectMessage(u"Lỗi trong khi lấy dữ liệu đơn vị đo mặc định!<bo Đồng ý><ia>"_s)
        .expectMessage(u"Lỗi trong khi lấy dữ liệu tiêu đề mặc định!<bo Đồng ý><ia>"_s)
        .expectMessage(u"Lỗi trong khi lấy dữ liệu căn lề mặc định!<bo Đồng ý><ia>"_s)
        .expectMessage(u"Lỗi trong khi lấy dữ liệu máy in mặc định!<bo Đồng ý><ie>"_s);

    // The unit reader returns 1, but the record still holds 2, and the margin defaults follow the
    // record's unit.
    EXPECT_EQ(GetDefaultUnitMeasure(), 1);
    EXPECT_TRUE(GetDefaultPrintHeader());
    VPDocument a4;
    GetDefaultMargins(a4);
    GetDefaultPaperSetup();

    EXPECT_FLOAT_EQ(PageSetup.LeftMargin, 1.0f);      // the inch defaults of the unit in force
    EXPECT_FLOAT_EQ(PageSetup.FooterMargin, 0.5f);
    EXPECT_EQ(PageSetup.PaperType, 9);
    EXPECT_EQ(PageSetup.Orientation, 1);
    EXPECT_EQ(PageSetup.PrintName, u"HP"_s);          // keeps its value
    EXPECT_EQ(messages->last().title, u"Tessarin"_s);
}

TEST_F(PageSetupTest, SavedSettingsReadBackWithTheirStoredTexts)
{
    PageSetup.UnitMeasure = 1;
    PageSetup.PrintName = u"Tessarin PDF"_s;
    pagesetup::Choice choice;
    // The margin boxes run left, right, top, bottom, header, footer. Boxes are trimmed before
    // parsing, and an empty box or a lone point gives the unit's default.
    choice.margins = {u"2.75"_s, u"2"_s, u" 1.5 "_s, u""_s, u"."_s, u"1.3"_s};
    choice.printHeader = false;
    choice.headerText = u"Trường 'Lê Lợi'"_s;
    choice.footerText = u"Trang %d"_s;
    choice.portrait = false;
    choice.paperCode = 11;
    // The record changes at once. Portrait false records 2, the paper code becomes PaperType, and
    // the header and footer texts each gain one trailing blank.
    SavePrintSettings(choice);

    // The record, at once; an empty box or a lone point gives the default.
    EXPECT_FLOAT_EQ(PageSetup.LeftMargin, 2.75f);
    EXPECT_FLOAT_EQ(PageSetup.TopMargin, 1.5f);
    EXPECT_FLOAT_EQ(PageSetup.BottomMargin, 2.5f);
    EXPECT_FLOAT_EQ(PageSetup.HeaderMargin, 1.25f);
    EXPECT_FALSE(PageSetup.PrintHeader);
    EXPECT_EQ(PageSetup.HeaderText, u"Trường 'Lê Lợi' "_s);
    EXPECT_EQ(PageSetup.Orientation, 2);
    EXPECT_EQ(PageSetup.PaperType, 11);

    // The rows, as texts with a point and no trailing zeros.
    EXPECT_EQ(setting(u"LeftMargin"_s).toString(), u"2.75"_s);
    EXPECT_EQ(setting(u"RightMargin"_s).toString(), u"2"_s);
    EXPECT_EQ(setting(u"BottomMargin"_s).toString(), u"2.5"_s);
    EXPECT_EQ(setting(u"FooterMargin"_s).toString(), u"1.3"_s);
    EXPECT_EQ(setting(u"Orientation"_s).toString(), u"2"_s);
    EXPECT_EQ(setting(u"PaperType"_s).toString(), u"11"_s);
    EXPECT_EQ(setting(u"HeaderText"_s).toString(), u"Trường 'Lê Lợi' "_s);   // quotes intact
    EXPECT_EQ(setting(u"PrintName"_s).toString(), u"Tessarin PDF"_s);
    EXPECT_EQ(setting(u"PrintHeader"_s).toString(), u"True"_s);              // never written
    EXPECT_EQ(setting(u"UnitMeasure"_s).toString(), u"1"_s);

    // Read back by the readers.
    PageSetup = PageSetupRecord{};
    PageSetup.UnitMeasure = GetDefaultUnitMeasure();
    VPDocument a4;
    GetDefaultMargins(a4);
    GetDefaultPaperSetup();
    EXPECT_FLOAT_EQ(PageSetup.LeftMargin, 2.75f);
    EXPECT_FLOAT_EQ(PageSetup.RightMargin, 2.0f);
    EXPECT_FLOAT_EQ(PageSetup.FooterMargin, 1.3f);
    EXPECT_EQ(PageSetup.Orientation, 2);
    EXPECT_EQ(PageSetup.PaperType, 11);
    EXPECT_EQ(PageSetup.PrintName, u"Tessarin PDF"_s);
    EXPECT_EQ(PageSetup.HeaderText, QString());   // header texts are not read back
}

TEST_F(PageSetupTest, SavingAgainKeepsTheTextsAndAnEmptyPrinterNameLeavesItsRow)
{
    // A printer row already present must survive a save whose record has an empty printer name.
    setSetting(u"PrintName"_s, u"Canon"_s);
    removeSetting(u"HeaderText"_s);
    setSetting(u"HEADERTEXT "_s, QString());   // updated whatever the case and blanks of its key
    PageSetup.PrintName.clear();
    pagesetup::Choice choice;
    choice.headerText = u"Trang"_s;
    SavePrintSettings(choice);
    EXPECT_EQ(PageSetup.HeaderText, u"Trang "_s);
    // Saving the already padded text three more times adds no further blank, so the trailing blank
    // appears only once.
    for (int i = 0; i < 3; ++i) {
        choice.headerText = PageSetup.HeaderText;   // accepted again without editing
        SavePrintSettings(choice);
    }
    EXPECT_EQ(PageSetup.HeaderText, u"Trang "_s);
    EXPECT_EQ(setting(u"HEADERTEXT "_s).toString(), u"Trang "_s);
    EXPECT_EQ(setting(u"PrintName"_s).toString(), u"Canon"_s);
}

TEST_F(PageSetupTest, TextsAreStoredInTheDataCharacterSet)
{
    DataCharset = 2;   // VNI
    pagesetup::Choice choice;
    choice.footerText = u"Trường"_s;
    SavePrintSettings(choice);
    // The row holds the text encoded in DataCharset, while the record keeps the Unicode text with
    // its blank.
    EXPECT_EQ(PageSetup.FooterText, u"Trường "_s);
    EXPECT_EQ(setting(u"FooterText"_s).toString(), VietTextHelper::encode(u"Trường "_s, 2));
}

TEST_F(PageSetupTest, EachSaveStepStandsAlone)
{
    SchoolConnection.close();   // every statement fails, quietly
    pagesetup::Choice choice;
    choice.margins = {u"3"_s, u"3"_s, u"3"_s, u"3"_s, u"1"_s, u"1"_s};
    choice.paperCode = 8;
    // The record still takes the new margins and paper when every write to the settings fails.
    SavePrintSettings(choice);
    EXPECT_FLOAT_EQ(PageSetup.LeftMargin, 3.0f);
    EXPECT_EQ(PageSetup.PaperType, 8);
}

TEST(PaperNamesTest, EveryCodeHasItsPublishedName)
{
    // The list is indexed by paper code, so 69 entries cover codes 0 to 68. Codes 0, 48 and 49
    // have empty names, and every other code has one.
    const QStringList names = pagesetup::PaperNames();
    ASSERT_EQ(names.size(), 69);
    const struct
    {
        int code;
        QString name;
    } rows[] = {{0, QString()},
                {1, u"Letter 8 1/2 x 11 in"_s},
                {5, u"Legal 8 1/2 x 14 in"_s},
                {8, u"A3 297 x 420 mm"_s},
                {9, u"A4 210 x 297 mm"_s},
                {11, u"A5 148 x 210 mm"_s},
                {13, u"B5 (JIS) 182 x 257 mm"_s},
                {27, u"Envelope DL 110 x 220mm"_s},
                {29, u"Envelope C3  324 x 458 mm"_s},
                {48, QString()},
                {49, QString()},
                {55, u"A4 Transverse 210 x 297 mm"_s},
                {68, u"A3 Extra Transverse 322 x 445 mm"_s}};
    for (const auto& r : rows)
        EXPECT_EQ(names.at(r.code), r.name) << r.code;
    for (int code = 1; code <= 68; ++code) {
        if (code != 48 && code != 49) {
            EXPECT_FALSE(names.at(code).isEmpty()) << code;
        }
    }
}
