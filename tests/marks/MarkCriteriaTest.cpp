// The mark criteria as the criteria dialog turns the user's entries into
// them: typed values read with a comma as the decimal point, empty values
// adding no condition (never read as 0), letter grades by their display
// texts and keys, and the key filter of the total's value box.
#include "marks/MarkCriteria.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace markcriteria;

// The cases expect ParseCriterionValue to trim the text and take only the leading number. A comma
// or a point is the decimal separator, and a second separator ends the number, so "1,2,3" gives
// 1.2. Trailing letters are dropped, so "12abc" gives 12. A text whose number has no digit, or
// does not start with one, gives nullopt. "0" still gives 0, which keeps a zero apart from an
// empty entry.
TEST(MarkCriteriaValue, LeadingNumberWithCommaOrPointAndNothingWithoutDigits)
{
    const std::pair<QString, std::optional<double>> cases[] = {
        {u"7,5"_s, 7.5},
        {u"7.5"_s, 7.5},
        {u" 15 "_s, 15},
        {u"8."_s, 8},
        {u".5"_s, 0.5},
        {u"12abc"_s, 12},
        {u"1.2.3"_s, 1.2},
        {u"1,2,3"_s, 1.2},
        {u"-2"_s, -2},
        {u"0"_s, 0},
        {u""_s, std::nullopt},
        {u"   "_s, std::nullopt},
        {u"abc"_s, std::nullopt},
        {u","_s, std::nullopt},
        {u"-"_s, std::nullopt},
        {u"a7"_s, std::nullopt},
    };
    // The typed text is streamed with each failure, so a failing case names its own input.
    for (const auto& [typed, value] : cases)
        EXPECT_EQ(ParseCriterionValue(typed), value) << qPrintable(typed);
}

// Each case is the box's current text plus one pressed key. Only the digits 0 to 9 are taken, and
// at most one separator of either kind: "7.5" refuses a comma and "7,5" refuses a point. Backspace
// passes even when a separator is present. The minus key is refused, so a total cannot be typed
// negative.
TEST(MarkCriteriaKeys, TotalValueBoxTakesDigitsAndOneSeparator)
{
    const struct
    {
        QString current;
        QChar key;
        bool accepted;
    } cases[] = {
        {u""_s, u'7', true},           {u"7"_s, u'.', true},    {u"7"_s, u',', true}, {u"7.5"_s, u',', false},
        {u"7,5"_s, u'.', false},       {u"7,5"_s, u'\b', true}, {u""_s, u'a', false}, {u""_s, u'-', false},
        {u""_s, QChar(0x0663), false}, // an Arabic-Indic digit is no digit of a mark
    };
    // The key is printed as its code so that control keys such as Backspace show in a failure.
    for (const auto& c : cases)
        EXPECT_EQ(AcceptsTotalValueKey(c.current, c.key), c.accepted)
            << qPrintable(c.current) << ' ' << int(c.key.unicode());
}

TEST(MarkCriteriaGrades, KeysAndDisplayTextsFindTheirGradeInOrderABCG)
{
    LetterGradeSet grades; // A "K" 7, B "D" 5, C "KD" 4, G "G" 9
    // Keys are matched regardless of case, so 'a' finds grade A.
    EXPECT_EQ(GradeOfKey(grades, u'a'), &grades.A);
    EXPECT_EQ(GradeOfKey(grades, u'G'), &grades.G);
    EXPECT_EQ(GradeOfKey(grades, u'x'), nullptr);
    // A display text is trimmed before matching but compared with case, so " KD " finds C and "k"
    // finds nothing.
    EXPECT_EQ(GradeOfDisplay(grades, u" KD "_s, 3), &grades.C);
    EXPECT_EQ(GradeOfDisplay(grades, u"k"_s, 3), nullptr);
    EXPECT_EQ(GradeOfDisplay(grades, u""_s, 3), nullptr);
    EXPECT_EQ(DisplayOfValue(grades, 9, 3), u"G"_s);
    // Only a grade's exact value gives a text: 8 lies between K's 7 and G's 9 and gives an empty
    // string.
    EXPECT_EQ(DisplayOfValue(grades, 8, 3), QString());
    grades.B.markValue = 7; // two grades of one value: the first in order A, B, C, G
    EXPECT_EQ(DisplayOfValue(grades, 7, 3), u"K"_s);
}

// A condition is built only when every part of it is present: a checked box, a known operator and
// a value that reads. A numeric subject's value is read like ParseCriterionValue, with "8,25"
// giving 8.25. A letter-marked subject's value is a grade display, with "K" giving 7. A subject
// whose kind is 3 adds nothing, and the subject's name is trimmed.
TEST(MarkCriteriaAccept, EntriesGiveTheConditionsTheyCompletelyState)
{
    const CriteriaSubject math{u" Toán "_s, u"TO"_s, NumericMarks};
    const CriteriaSubject sport{u"Thể dục"_s, u"TD"_s, LetterMarks};
    const CriteriaSubject other{u"Nghề"_s, u"NG"_s, 3};
    const auto entry = [](const CriteriaSubject& s, bool checked, const QString& op, const QString& value) {
        return SubjectEntry{s, checked, op, value};
    };
    struct Case
    {
        const char* what;
        CriteriaEntries entries;
        std::optional<TotalCondition> total;
        QList<SubjectCondition> subjects;
    };
    // A CriteriaEntries is written in the order: total checked, total operator, total value,
    // subjects checked, rows.
    const Case cases[] = {
        {"nothing checked", {}, std::nullopt, {}},
        {"total", {true, u"      >="_s, u"15"_s}, TotalCondition{Comparison::GreaterOrEqual, 15}, {}},
        {"total with a comma", {true, u"<"_s, u" 7,5 "_s}, TotalCondition{Comparison::Less, 7.5}, {}},
        {"total with an empty value adds nothing", {true, u"="_s, u""_s}, std::nullopt, {}},
        {"total box unchecked", {false, u"="_s, u"15"_s}, std::nullopt, {}},
        {"subjects without the master box",
         {false, {}, {}, false, {entry(math, true, u"="_s, u"8"_s)}},
         std::nullopt,
         {}},
        {"subjects",
         {false,
          {},
          {},
          true,
          {entry(math, true, u">"_s, u"8,25"_s), entry(sport, true, u"="_s, u"K"_s),
           entry(other, true, u"="_s, u"5"_s)}},
         std::nullopt,
         {{u"Toán"_s, Comparison::Greater, 8.25}, {u"Thể dục"_s, Comparison::Equal, 7}}},
        {"unchecked rows, empty values, unknown grades and operators add nothing",
         {false,
          {},
          {},
          true,
          {entry(math, false, u"="_s, u"8"_s), entry(math, true, u"="_s, u" "_s), entry(sport, true, u"="_s, u"X"_s),
           entry(math, true, u""_s, u"8"_s)}},
         std::nullopt,
         {}},
        {"total and subjects",
         {true, u"<="_s, u"30"_s, true, {entry(sport, true, u"<"_s, u"G"_s)}},
         TotalCondition{Comparison::LessOrEqual, 30},
         {{u"Thể dục"_s, Comparison::Less, 9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The default grades give "K" 7 and "G" 9, the values the expected conditions hold.
        const MarkCriteria got = CriteriaFromEntries(c.entries, LetterGradeSet(), 3);
        // An ASSERT leaves the whole test, not just this case, but it keeps got.total-> below from
        // reading an empty optional.
        ASSERT_EQ(got.total.has_value(), c.total.has_value());
        if (c.total) {
            EXPECT_EQ(got.total->op, c.total->op);
            EXPECT_EQ(got.total->value, c.total->value);
        }
        // The sizes are asserted first, so the loop never indexes past the shorter list.
        ASSERT_EQ(got.subjects.size(), c.subjects.size());
        for (qsizetype i = 0; i < got.subjects.size(); ++i) {
            EXPECT_EQ(got.subjects[i].subject, c.subjects[i].subject);
            EXPECT_EQ(got.subjects[i].op, c.subjects[i].op);
            EXPECT_EQ(got.subjects[i].value, c.subjects[i].value);
        }
    }
}
