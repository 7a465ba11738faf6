/*
 * Checks how stored values are turned into the text shown in cells: dates as day/month/year,
 * genders, marks to seven significant digits, and letter grades chosen by thresholds. Each
 * function accepts typed values, text and nulls, and the tables fix the result for each kind. Text
 * that cannot be read as the expected kind is generally shown as it stands, or empty where an
 * option asks for that.
 */
#include "common/ShownValues.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ShownValues, DatesAsDayMonthYear)
{
    struct Case
    {
        QVariant stored;
        NotADate other;
        QString expected;
    };
    // A QDateTime loses its time; ISO text may carry a leading space and a time; an impossible
    // date or other text is kept or emptied as NotADate says; a null of any type shows empty.
    const QList<Case> cases = {
        {QVariant(QDate(2009, 3, 7)), NotADate::ShownAsStored, u"07/03/2009"_s},
        {QVariant(QDateTime(QDate(2009, 12, 31), QTime(23, 59))), NotADate::ShownAsStored, u"31/12/2009"_s},
        {QVariant(u"2009-03-07"_s), NotADate::ShownAsStored, u"07/03/2009"_s},
        {QVariant(u" 2009-03-07 00:00:00"_s), NotADate::ShownAsStored, u"07/03/2009"_s},
        {QVariant(u"2009-02-30"_s), NotADate::ShownAsStored, u"2009-02-30"_s},
        {QVariant(u"chưa rõ"_s), NotADate::ShownAsStored, u"chưa rõ"_s},
        {QVariant(u"chưa rõ"_s), NotADate::ShownEmpty, QString()},
        {QVariant(QMetaType::fromType<QString>()), NotADate::ShownAsStored, QString()},
        {QVariant(), NotADate::ShownAsStored, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownDate(c.stored, c.other), c.expected) << c.stored.toString().toStdString();
}

TEST(ShownValues, DateTextsAsTheyStandInCells)
{
    struct Case
    {
        QString shown;
        QString expected;
    };
    // Slashes, dashes and dots all part the numbers, single digits are padded and spaces trimmed;
    // an impossible date and text that is no date are left exactly as given, trailing space
    // included.
    const QList<Case> cases = {
        {u"07/03/2009"_s, u"07/03/2009"_s},   {u"7/3/2009"_s, u"07/03/2009"_s},
        {u"2009-03-07"_s, u"07/03/2009"_s},   {u"07-03-2009"_s, u"07/03/2009"_s},
        {u"7.3.2009"_s, u"07/03/2009"_s},     {u"2009-03-07T08:30:00"_s, u"07/03/2009"_s},
        {u" 07/03/2009 "_s, u"07/03/2009"_s}, {u"31/02/2009"_s, u"31/02/2009"_s},
        {u"không rõ "_s, u"không rõ "_s},     {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownDateOfText(c.shown), c.expected) << c.shown.toStdString();
}

TEST(ShownValues, Genders)
{
    struct Case
    {
        QVariant stored;
        NoGender none;
        QString expected;
    };
    // Any nonzero value, a bool true or the text "1" shows u"Nam"; zero shows u"Nữ". An invalid
    // QVariant gives u"Nữ" in these cases, while a typed null follows NoGender.
    const QList<Case> cases = {
        {QVariant(1), NoGender::ShownFemale, u"Nam"_s},
        {QVariant(-1), NoGender::ShownEmpty, u"Nam"_s},
        {QVariant(true), NoGender::ShownFemale, u"Nam"_s},
        {QVariant(0), NoGender::ShownEmpty, u"Nữ"_s},
        {QVariant(u"1"_s), NoGender::ShownFemale, u"Nam"_s},
        {QVariant(), NoGender::ShownFemale, u"Nữ"_s},
        {QVariant(QMetaType::fromType<qlonglong>()), NoGender::ShownFemale, u"Nữ"_s},
        {QVariant(QMetaType::fromType<qlonglong>()), NoGender::ShownEmpty, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownGender(c.stored, c.none), c.expected) << c.stored.toString().toStdString();
}

TEST(ShownValues, MarksToSevenSignificantDigits)
{
    struct Case
    {
        QVariant stored;
        QString expected;
    };
    // A float widened to double would print 7.3000001907...; seven significant digits give 7.3.
    // Negative zero shows 0, 1234567.89 rounds to 1234568, text passes through and nulls show
    // empty.
    const QList<Case> cases = {
        {QVariant(double(7.3f)), u"7.3"_s}, // a single-precision mark as typed
        {QVariant(8.25), u"8.25"_s},
        {QVariant(10.0), u"10"_s},
        {QVariant(-0.0), u"0"_s},
        {QVariant(1234567.89), u"1234568"_s},
        {QVariant(u"6.5"_s), u"6.5"_s},
        {QVariant(u"vắng"_s), u"vắng"_s},
        {QVariant(QMetaType::fromType<double>()), QString()},
        {QVariant(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownMark(c.stored), c.expected) << c.stored.toString().toStdString();
}

TEST(ShownValues, LetterGradesByThreshold)
{
    struct Grade
    {
        QString display;
        int markValue;
    };
    struct Grades
    {
        Grade A, B, C, G;
    };
    // G needs 9, A needs 7, B needs 5, and anything lower is C, so 8.99 is A and 4.5 is C.
    const Grades grades{{u"Khá"_s, 7}, {u"Đạt"_s, 5}, {u"Chưa đạt"_s, 4}, {u"Giỏi"_s, 9}};
    struct Case
    {
        double mark;
        QString expected;
    };
    const QList<Case> cases = {
        {10, u"Giỏi"_s}, {9, u"Giỏi"_s},       {8.99, u"Khá"_s},   {7, u"Khá"_s},
        {5, u"Đạt"_s},   {4.5, u"Chưa đạt"_s}, {4, u"Chưa đạt"_s}, {0, u"Chưa đạt"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownLetterGrade(c.mark, grades, 3), c.expected) << c.mark;
}
