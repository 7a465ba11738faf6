// Text rules of the grid: display formats, edit masks, drop-down list texts
// and the number reading behind sorting.
#include "platform/grid/CellFormat.h"
#include "platform/grid/FlexGridTypes.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace grid;

namespace {

struct FormatCase
{
    // The cell text as stored, the display format applied to it, and the text expected on screen.
    const char16_t* text;
    const char16_t* format;
    const char16_t* shown;
};

TEST(CellFormatTest, DisplayFormatsReformatOnlyTextsTheyCanRead)
{
    // A text is reformatted only when it reads as a time, date or number; otherwise it comes back
    // unchanged. For example, "7,5" reads as 7.5 and shows as "7.50"; "0.375" under "##0.0%"
    // becomes 37.5%; "8" under "0.##" drops its empty decimals.
    const FormatCase cases[] = {
        {u"9:05", u"hh:mm", u"09:05"},
        {u"13:30", u"hh:mm", u"13:30"},
        {u"  :  ", u"hh:mm", u"  :  "},          // an untouched time mask stays as typed
        {u"25:99", u"hh:mm", u"25:99"},          // not a time
        {u"2024-05-07", u"dd/MM/yyyy", u"07/05/2024"},
        {u"7.5", u"0.00", u"7.50"},
        {u"7,5", u"0.00", u"7.50"},
        {u"1234.5", u"#,##0.0", u"1,234.5"},
        {u"0.375", u"##0.0%", u"37.5%"},
        {u"8", u"0.##", u"8"},
        {u"abc", u"0.00", u"abc"},
        {u"", u"0.00", u""},
        {u"anything", u"", u"anything"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString() + " / " + QString::fromUtf16(c.format).toStdString());
        EXPECT_EQ(formatCellText(QString::fromUtf16(c.text), QString::fromUtf16(c.format)),
                  QString::fromUtf16(c.shown));
    }
}

struct MaskCase
{
    const char16_t* mask;
    const char16_t* typed;     // characters typed into an empty editor
    const char16_t* cellText;  // what the cell receives
};

TEST(CellFormatTest, MasksAcceptTheirCharactersAndKeepBlanksAndLiterals)
{
    const MaskCase cases[] = {
        {u"##/##/####", u"", u"  /  /    "},
        {u"##/##/####", u"07052024", u"07/05/2024"},
        {u"##/##/####", u"0705", u"07/05/    "},
        {u"99/99/9999", u"1a2", u"12/  /    "},   // letters are refused
        {u"##:##", u"0930", u"09:30"},
        {u"999", u"45", u"45"},                   // no literals: no trailing blanks
        {u"999", u"", u""},
        {u"9", u"75", u"7"},                      // one position only
        {u"99", u"x", u""},
        {u">\?\?-99", u"ab12", u"AB-12"},
        {u"\\A99", u"12", u"A12"},                // an escaped mask letter is a literal
    };
    for (const MaskCase& c : cases) {
        const QString mask = QString::fromUtf16(c.mask);
        SCOPED_TRACE(mask.toStdString() + " typed " + QString::fromUtf16(c.typed).toStdString());
        QLineEdit editor;
        // The grid's mask syntax is converted before Qt sees it. Text is then cleared and the
        // cursor is put at 0 so typing fills from the first position.
        editor.setInputMask(toQtInputMask(mask));
        editor.setText(QString());
        editor.setCursorPosition(0);
        for (QChar ch : QString::fromUtf16(c.typed))
            editor.insert(QString(ch));
        // The display text becomes the cell text. Unfilled positions stay blank when the mask has
        // literals; "999" with "45" gives "45", with no trailing blank.
        EXPECT_EQ(maskedEditorText(editor.displayText(), mask), QString::fromUtf16(c.cellText));
        EXPECT_TRUE(editor.hasAcceptableInput()) << "a half-filled mask must still commit";
    }
}

TEST(CellFormatTest, MaskedEditorShowsAStoredTextInItsPositions)
{
    QLineEdit editor;
    editor.setInputMask(toQtInputMask(u"##/##/####"_s));
    editor.setText(u"31/12/2023"_s);
    EXPECT_EQ(maskedEditorText(editor.displayText(), u"##/##/####"_s), u"31/12/2023"_s);
}

TEST(CellFormatTest, ComboListsSplitItemsDataAndTheTypingMark)
{
    // Items are split on '|'.
    const ComboList plain = parseComboList(u"Điểm kiểu số|Điểm xếp loại"_s);
    EXPECT_FALSE(plain.editable);
    ASSERT_EQ(plain.items.size(), 2);
    EXPECT_EQ(plain.items[1].text, u"Điểm xếp loại"_s);
    EXPECT_EQ(plain.indexOf(u"Điểm xếp loại"_s), 1);
    EXPECT_EQ(plain.indexOf(u"other"_s), -1);

    // A leading blank entry stays an item, so this list has four.
    const ComboList blankFirst = parseComboList(u" |Họ và tên|Ngày sinh|Giới tính"_s);
    ASSERT_EQ(blankFirst.items.size(), 4);
    EXPECT_EQ(blankFirst.items[0].text, u" "_s);

    // "#1;Nam" carries data "1" and shows "Nam".
    const ComboList withData = parseComboList(u"#1;Nam|#0;Nữ"_s);
    ASSERT_EQ(withData.items.size(), 2);
    EXPECT_EQ(withData.items[1].text, u"Nữ"_s);
    EXPECT_EQ(withData.items[1].data, u"0"_s);

    // A leading '|' marks the list as typable and adds no item, so "|=|>|>=" gives three.
    const ComboList typing = parseComboList(u"|=|>|>="_s);
    EXPECT_TRUE(typing.editable);
    EXPECT_EQ(typing.items.size(), 3);

    EXPECT_TRUE(parseComboList(QString()).isEmpty());
}

TEST(CellFormatTest, NumbersAreReadWholeOrFromTheStart)
{
    // whole is what readNumber returns for the full trimmed text; leading is what leadingNumber
    // reads from the start, e.g. "12a" gives 12 and "1.2.3" gives 1.2.
    struct Case { const char16_t* text; bool whole; double value; double leading; };
    const Case cases[] = {
        {u"12", true, 12, 12},
        {u" 7.25 ", true, 7.25, 7.25},
        {u"7,5", true, 7.5, 7.5},
        {u"-3", true, -3, -3},
        {u"12a", false, 0, 12},
        {u"abc", false, 0, 0},
        {u"", false, 0, 0},
        {u"1.2.3", false, 0, 1.2},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        // The value is seeded with -99 and checked only when the whole text reads as a number.
        double value = -99;
        EXPECT_EQ(readNumber(text, &value), c.whole);
        if (c.whole) {
            EXPECT_DOUBLE_EQ(value, c.value);
        }
        EXPECT_DOUBLE_EQ(leadingNumber(text), c.leading);
    }
}

TEST(CellFormatTest, ColoursFromBlueGreenRedNumbers)
{
    // The low byte is red and the high byte blue, so 0x800000 gives blue 128 and 0x0000FF gives
    // pure red.
    EXPECT_EQ(colorFromBgr(0x800000), QColor(0, 0, 128));     // dark blue
    EXPECT_EQ(colorFromBgr(0xC0FFC0), QColor(192, 255, 192)); // light green
    EXPECT_EQ(colorFromBgr(0x0000FF), QColor(255, 0, 0));
    // These figures fit 15 twips per pixel with rounding: 550/15 = 36.7 rounds to 37, and 40 × 15
    // = 600.
    EXPECT_EQ(twipsToPixels(550), 37);
    EXPECT_EQ(twipsToPixels(0), 0);
    EXPECT_EQ(pixelsToTwips(40), 600);
}

} // namespace
