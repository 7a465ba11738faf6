// Typed texts read as marks, the rounding to halves and quarters, the texts
// shown for stored marks (numeric and letter-marked) and the values cells
// store.
#include "marks/MarkInput.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace markinput;

namespace {

// ReadTypedMark reads a typed text with a point as the number itself. Texts with only digits, or
// with a comma, take an implied point: "725" gives 7.25, "05" gives 0.5, and "10" and "1,00" both
// give ten. An empty text or a lone comma reads as 0, not as nothing.
TEST(MarkInputTest, TypedTextsReadAsMarks)
{
    const struct
    {
        QString text;
        double mark;
    } cases[] = {
        {u"7.5"_s, 7.5}, {u"7.25"_s, 7.25}, // a stored mark as shown
        {u"05"_s, 0.5},  {u"0,5"_s, 0.5},   {u"0,75"_s, 0.75}, {u"0"_s, 0},   {u"75"_s, 7.5},
        {u"7,5"_s, 7.5}, {u"725"_s, 7.25},  {u"7,25"_s, 7.25}, {u"10"_s, 10}, {u"1,00"_s, 10},
        {u"99"_s, 9.9},  {u"7"_s, 7},       {u"999"_s, 9.99},  {u""_s, 0},    {u","_s, 0},
    };
    for (const auto& c : cases) {
        const std::optional<double> read = ReadTypedMark(c.text);
        // The result is asserted present before it is read with *read.
        ASSERT_TRUE(read.has_value()) << c.text.toStdString();
        EXPECT_DOUBLE_EQ(*read, c.mark) << c.text.toStdString();
    }
}

// What cannot be a mark is refused at once, before any arithmetic: hundreds
// of digits read as infinity, which no division brings down to 10.
TEST(MarkInputTest, TextsThatCannotBeMarksAreRefused)
{
    // It holds exactly MaxTypedDigits nines, the longest digit run accepted. One more digit is
    // refused, while this run reads as 9.99999999999999.
    const QString fifteen(MaxTypedDigits, u'9');
    const struct
    {
        QString text;
        std::optional<double> mark;
    } cases[] = {
        {QString(400, u'9'), std::nullopt},
        {u"1"_s + QString(399, u'0'), std::nullopt},
        {u"0"_s + QString(399, u'5'), std::nullopt},
        {u"1,"_s + QString(308, u'0'), std::nullopt},
        {fifteen + u'9', std::nullopt},
        {fifteen, 9.99999999999999},
        {u"1"_s + QString(MaxTypedDigits - 1, u'0'), 10},
        {u"11.5"_s, std::nullopt}, // a decimal point: the number itself, 0 to 10
        {u"-1.5"_s, std::nullopt},
        {u"1e300."_s, std::nullopt},
        {u"7.5x"_s, std::nullopt},
        {u"10.0"_s, 10},
    };
    for (const auto& c : cases) {
        const std::optional<double> read = ReadTypedMark(c.text);
        // Only the length and the first 20 characters are printed, which keeps the 400-digit
        // inputs short in a failure.
        EXPECT_EQ(read.has_value(), c.mark.has_value()) << c.text.size() << ' ' << c.text.left(20).toStdString();
        if (read && c.mark) {
            // EXPECT_NEAR is used because fifteen digits cannot all survive in a double.
            EXPECT_NEAR(*read, *c.mark, 1e-12) << c.text.toStdString();
        }
    }
}

// Both functions round to the nearest step with ties going up. For halves, 7.25 gives "7,5" and
// 7.75 gives "8". For quarters, 7.12 gives "7" and 7.13 gives "7,25", either side of the midpoint
// 7.125. The text uses a comma and no trailing zeros.
TEST(MarkInputTest, RoundingToHalvesAndQuarters)
{
    const struct
    {
        double mark;
        QString half;
        QString quarter;
    } cases[] = {
        {7.0, u"7"_s, u"7"_s},       {7.1, u"7"_s, u"7"_s},        {7.12, u"7"_s, u"7"_s},
        {7.13, u"7"_s, u"7,25"_s},   {7.2, u"7"_s, u"7,25"_s},     {7.24, u"7"_s, u"7,25"_s},
        {7.25, u"7,5"_s, u"7,25"_s}, {7.3, u"7,5"_s, u"7,25"_s},   {7.37, u"7,5"_s, u"7,25"_s},
        {7.38, u"7,5"_s, u"7,5"_s},  {7.5, u"7,5"_s, u"7,5"_s},    {7.62, u"7,5"_s, u"7,5"_s},
        {7.63, u"7,5"_s, u"7,75"_s}, {7.74, u"7,5"_s, u"7,75"_s},  {7.75, u"8"_s, u"7,75"_s},
        {7.87, u"8"_s, u"7,75"_s},   {7.88, u"8"_s, u"8"_s},       {9.8, u"10"_s, u"9,75"_s},
        {9.99, u"10"_s, u"10"_s},    {0.5, u"0,5"_s, u"0,5"_s},    {0.75, u"1"_s, u"0,75"_s},
        {10, u"10"_s, u"10"_s},      {0.125, u"0"_s, u"0,25"_s},   {0.875, u"1"_s, u"1"_s},
        {0.375, u"0,5"_s, u"0,5"_s}, {0.625, u"0,5"_s, u"0,75"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundToHalfText(c.mark), c.half) << c.mark;
        EXPECT_EQ(RoundToQuarterText(c.mark), c.quarter) << c.mark;
    }
}

TEST(MarkInputTest, StoredMarksKeepTheirPrecisionAndLettersFollowTheGrades)
{
    const LetterGradeSet grades;
    EXPECT_EQ(StoredMarkText(7.5, true, grades), u"7.5"_s);
    EXPECT_EQ(StoredMarkText(7.25, true, grades), u"7.25"_s);
    EXPECT_EQ(StoredMarkText(10, true, grades), u"10"_s);
    // The float nearest 7.3 is not the double 7.3, yet it is expected to show as "7.3" rather than
    // its long double digits.
    EXPECT_EQ(StoredMarkText(double(7.3f), true, grades), u"7.3"_s) << "a mark stored in single precision";
    EXPECT_EQ(StoredMarkText(0, true, grades), u"0"_s);
    // G 9, A 7, B 5, C below.
    const struct
    {
        double mark;
        QString shown;
    } letters[] = {{9, u"G"_s}, {10, u"G"_s}, {8, u"K"_s}, {7, u"K"_s}, {5, u"D"_s}, {4.5, u"KD"_s}, {0, u"KD"_s}};
    for (const auto& l : letters)
        EXPECT_EQ(StoredMarkText(l.mark, false, grades), l.shown) << l.mark;
}

// ValueOfCell reads numeric text with a comma as the point and rounds to two places, so "7,335"
// gives 7.34. Here "1,00" gives 1, unlike ReadTypedMark, which reads it as 10. Letter cells match
// display texts: once A shows "Khá", "K" is no grade's text and reads as Unreadable.
TEST(MarkInputTest, ValuesCellsStore)
{
    LetterGradeSet grades;
    grades.A.display = u"Khá"_s;
    grades.A.markValue = 8;
    const struct
    {
        QString text;
        bool numeric;
        CellValue::Kind kind;
        double mark;
    } cases[] = {
        {u"7,5"_s, true, CellValue::Mark, 7.5},    {u"7.25"_s, true, CellValue::Mark, 7.25},
        {u"10"_s, true, CellValue::Mark, 10},      {u"1,00"_s, true, CellValue::Mark, 1},
        {u"75"_s, true, CellValue::Mark, 7.5},     {u"7,335"_s, true, CellValue::Mark, 7.34},
        {u"7,3"_s, true, CellValue::Mark, 7.3},    {u""_s, true, CellValue::Empty, 0},
        {u"x"_s, true, CellValue::Unreadable, 0},  {u"Khá"_s, false, CellValue::Mark, 8},
        {u"G"_s, false, CellValue::Mark, 9},       {u"KD"_s, false, CellValue::Mark, 4},
        {u"K"_s, false, CellValue::Unreadable, 0}, {u""_s, false, CellValue::Empty, 0},
    };
    for (const auto& c : cases) {
        const CellValue v = ValueOfCell(c.text, c.numeric, grades);
        EXPECT_EQ(v.kind, c.kind) << c.text.toStdString();
        // The mark is checked only for Mark cells; Empty and Unreadable cells make no claim about
        // it.
        if (c.kind == CellValue::Mark) {
            EXPECT_DOUBLE_EQ(v.mark, c.mark) << c.text.toStdString();
        }
    }
    // A stored 7.3 is exactly the double nearest 7.3, never 7.30000019.
    EXPECT_EQ(ValueOfCell(u"7,3"_s, true, grades).mark, 7.3);
}

TEST(MarkInputTest, LetterKeysInCapitalsOrSmallInGradeOrder)
{
    LetterGradeSet grades;
    // Keys here come before the grades, in the reverse argument order to the criteria version.
    // They match either case, and a key that belongs to no grade, such as a digit, gives nullptr.
    EXPECT_EQ(GradeOfKey('A', grades), &grades.A);
    EXPECT_EQ(GradeOfKey('a', grades), &grades.A);
    EXPECT_EQ(GradeOfKey('g', grades), &grades.G);
    EXPECT_EQ(GradeOfKey('x', grades), nullptr);
    EXPECT_EQ(GradeOfKey('1', grades), nullptr);
    grades.G.inputKey = u"A"_s; // a key given twice goes to the first grade
    EXPECT_EQ(GradeOfKey('a', grades), &grades.A);
}

} // namespace
