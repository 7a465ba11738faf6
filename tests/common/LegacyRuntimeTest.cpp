/*
 * Checks the legacy conversions, IsTrue, TrimBlanks, SameName and IgnoreFailure. One table,
 * ConversionCases, drives the conversions twice: once through the C++ calls ToByte, ToInteger and
 * ToLong, and once through the query functions CBYTE, CINT and CLNG on a newly created database.
 * Each case must therefore come out the same on both paths. A failure is reduced to an Outcome
 * holding the DbException's number, so an expected error and an expected value are compared the
 * same way. The last-error state is shared between tests, so the IgnoreFailure test sets it and
 * clears it again.
 */
#include "common/LegacyRuntime.h"
#include "common/Messages.h"
#include "platform/db/Connection.h"

#include "support/TempDir.h"

#include <QDate>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// A conversion's outcome: a value, or the legacy error number.
struct Outcome
{
    // Zero means the conversion succeeded. When it is nonzero, value stays 0, so both fields can
    // be compared exactly.
    int error = 0;
    qint64 value = 0;
};
Outcome ok(qint64 value) { return {0, value}; }
// These are the numbers DbException::number() must report for overflow, type mismatch and invalid
// use of Null.
constexpr Outcome Overflow{6, 0};
constexpr Outcome Mismatch{13, 0};
constexpr Outcome NullUse{94, 0};

// Calls the conversion and widens its result to qint64 through ok. Only a DbException becomes an
// Outcome; any other exception escapes and fails the test.
template<typename F>
Outcome outcomeOf(F&& convert)
{
    try {
        return ok(convert());
    } catch (const db::DbException& e) {
        return {e.number(), 0};
    }
}

struct ConversionCase
{
    QVariant value;
    // Each converter has its own expected Outcome. For example, 256 fits ToInteger and ToLong but
    // overflows ToByte.
    Outcome byte, integer, whole;   // ToByte, ToInteger, ToLong
};

// Adding a row tests both the C++ calls and the query functions. Rounding happens before the range
// check. For example, -1.5 rounds to -2, which is below ToByte's lowest value of 0 and so
// overflows. Likewise 32767.5 rounds to 32768, one past ToInteger's highest value.
const ConversionCase ConversionCases[] = {
    // banker's rounding: halves go to the even neighbour
    {0.5, ok(0), ok(0), ok(0)},
    {1.5, ok(2), ok(2), ok(2)},
    {2.5, ok(2), ok(2), ok(2)},
    {-0.5, ok(0), ok(0), ok(0)},
    {-1.5, Overflow, ok(-2), ok(-2)},
    {254.5, ok(254), ok(254), ok(254)},
    {255.5, Overflow, ok(256), ok(256)},
    // the bounds of each range
    {255, ok(255), ok(255), ok(255)},
    {256, Overflow, ok(256), ok(256)},
    {-1, Overflow, ok(-1), ok(-1)},
    {32767, Overflow, ok(32767), ok(32767)},
    {32768, Overflow, Overflow, ok(32768)},
    {-32768, Overflow, ok(-32768), ok(-32768)},
    {32767.5, Overflow, Overflow, ok(32768)},
    {Q_INT64_C(2147483647), Overflow, Overflow, ok(2147483647)},
    {Q_INT64_C(2147483648), Overflow, Overflow, Overflow},
    // texts: numbers with blanks around them, Booleans, anything else
    {u"12"_s, ok(12), ok(12), ok(12)},
    {u" 12 "_s, ok(12), ok(12), ok(12)},
    {u"2.5"_s, ok(2), ok(2), ok(2)},
    {u"1e3"_s, Overflow, ok(1000), ok(1000)},
    {u"abc"_s, Mismatch, Mismatch, Mismatch},
    {u""_s, Mismatch, Mismatch, Mismatch},
    {u"12abc"_s, Mismatch, Mismatch, Mismatch},
    {u" true "_s, Overflow, ok(-1), ok(-1)},
    {u"False"_s, ok(0), ok(0), ok(0)},
    {true, Overflow, ok(-1), ok(-1)},
    {QDate(2024, 5, 1), Mismatch, Mismatch, Mismatch},
};

} // namespace

TEST(LegacyConversions, RoundHalvesToEvenAndRaiseTheLegacyErrors)
{
    for (const ConversionCase& c : ConversionCases) {
        // Names the value in any failure message. A QDate or a bool prints through
        // QVariant::toString.
        SCOPED_TRACE(c.value.toString().toStdString());
        const Outcome byte = outcomeOf([&] { return ToByte(c.value); });
        const Outcome integer = outcomeOf([&] { return ToInteger(c.value); });
        const Outcome whole = outcomeOf([&] { return ToLong(c.value); });
        EXPECT_EQ(byte.error, c.byte.error);
        EXPECT_EQ(byte.value, c.byte.value);
        EXPECT_EQ(integer.error, c.integer.error);
        EXPECT_EQ(integer.value, c.integer.value);
        EXPECT_EQ(whole.error, c.whole.error);
        EXPECT_EQ(whole.value, c.whole.value);
    }
}

TEST(LegacyConversions, NullIsAnInvalidUseOfNull)
{
    // The unary plus turns each captureless lambda into a plain function pointer. That gives all
    // three the same type, so they fit in one braced list. The qint64 cast gives them a shared
    // return type.
    for (const auto& convert : {+[](const QVariant& v) { return qint64(ToByte(v)); },
                                +[](const QVariant& v) { return qint64(ToInteger(v)); },
                                +[](const QVariant& v) { return qint64(ToLong(v)); }}) {
        try {
            convert(QVariant());
            // This line is reached only if the conversion returns instead of throwing.
            ADD_FAILURE() << "Null converted";
        } catch (const db::DbException& e) {
            EXPECT_EQ(e.number(), NullUse.error);
            EXPECT_EQ(e.description(), u"Invalid use of Null"_s);
        }
    }
}

// A value converts alike in code and in a query (CBYTE, CINT, CLNG); only
// Null differs, which a query passes on as Null.
TEST(LegacyConversions, AgreeWithTheSqlFunctions)
{
    testsupport::TempDir dir;
    db::Connection c = db::Connection::open(dir.file(u"conversions.brx"_s), db::Connection::OpenMode::Create);
    // The error is matched on its description text, not its number. A query error that mentions
    // neither word keeps its own number, which then fails the comparison.
    const auto inQuery = [&c](const char* function, const QVariant& value) -> Outcome {
        try {
            // The value is bound as a parameter rather than spliced into the SQL, so texts such as
            // " true " reach the function unchanged.
            return ok(c.scalar(u"SELECT "_s + QString::fromLatin1(function) + u"(?)"_s, {value}).toLongLong());
        } catch (const db::DbException& e) {
            if (e.description().contains(u"Overflow"_s))
                return Overflow;
            if (e.description().contains(u"Type mismatch"_s))
                return Mismatch;
            return {e.number(), 0};
        }
    };
    for (const ConversionCase& c : ConversionCases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        for (const auto& [function, expected] :
             {std::pair{"CBYTE", c.byte}, std::pair{"CINT", c.integer}, std::pair{"CLNG", c.whole}}) {
            SCOPED_TRACE(function);
            const Outcome got = inQuery(function, c.value);
            EXPECT_EQ(got.error, expected.error);
            EXPECT_EQ(got.value, expected.value);
        }
    }
    // This is the one case where a query differs from code: Null comes back as Null instead of
    // raising error 94.
    EXPECT_TRUE(c.scalar(u"SELECT CINT(NULL)"_s).isNull());
}

TEST(LegacyRuntime, IsTrueReadsStoredBooleans)
{
    // Any nonzero number reads as true, 0.5 included. Texts are trimmed of blanks and read either
    // as True/False in any case or as numbers, so " 0 " is false.
    const struct
    {
        QVariant value;
        bool expected;
    } cases[] = {
        {QVariant(), false}, {-1, true},          {0, false},           {1, true},
        {0.5, true},         {true, true},        {false, false},       {u"True"_s, true},
        {u" true "_s, true}, {u"FALSE"_s, false}, {u"-1"_s, true},      {u" 0 "_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        EXPECT_EQ(IsTrue(c.value), c.expected);
    }
    // A text that is neither a Boolean nor a number, the empty text, or a date all raise 13, the
    // Mismatch number.
    for (const QVariant& refused : {QVariant(u"Yes"_s), QVariant(u""_s), QVariant(QDate(2024, 5, 1))}) {
        SCOPED_TRACE(refused.toString().toStdString());
        try {
            IsTrue(refused);
            ADD_FAILURE() << "read as a Boolean";
        } catch (const db::DbException& e) {
            EXPECT_EQ(e.number(), 13);
        }
    }
}

TEST(LegacyRuntime, NamesCompareTrimmedOfBlanksWithoutCase)
{
    // Only spaces are removed, and only at the two ends. The double space inside the text is kept.
    EXPECT_EQ(TrimBlanks(u"  Lê  Lợi  "_s), u"Lê  Lợi"_s);
    EXPECT_EQ(TrimBlanks(u"\tA \n"_s), u"\tA \n"_s);   // only blanks go
    // A text made only of blanks trims to a null QString.
    EXPECT_EQ(TrimBlanks(u"   "_s), QString());

    const struct
    {
        QString a, b;
        bool same;
    } cases[] = {
        {u" Admin "_s, u"ADMIN"_s, true},
        {u"đức"_s, u"  ĐỨC"_s, true},
        {u"exmSYSVARS"_s, u"exmsysvars"_s, true},
        {u"a b"_s, u"ab"_s, false},
        {u"Admin\t"_s, u"Admin"_s, false},
        {QString(), u"  "_s, true},
    };
    // Each pair is checked in both orders, so SameName must give the same answer whichever side is
    // trimmed or upper-case.
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(c.a + u'|' + c.b).toStdString());
        EXPECT_EQ(SameName(c.a, c.b), c.same);
        EXPECT_EQ(SameName(c.b, c.a), c.same);
    }
}

TEST(LegacyRuntime, IgnoreFailureSkipsAFailingStepOnly)
{
    // Sets a last error first, so the test can show that IgnoreFailure leaves it unchanged.
    SetLastError(ErrorInfo{7, u"before"_s, {}});
    int steps = 0;
    EXPECT_TRUE(IgnoreFailure([&] { ++steps; }));
    EXPECT_FALSE(IgnoreFailure([&] {
        ++steps;
        throw db::DbException(3021, u"No current record"_s);
    }));
    // A std::logic_error is swallowed and reported as false, just like a DbException.
    EXPECT_FALSE(IgnoreFailure([] { throw std::logic_error("window loaded again while it loads"); }));
    // Two steps means each increment ran exactly once, including the one in the step that then
    // threw.
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(LastError().number, 7);   // the error being handled is left alone
    // Clears the shared last-error state so later tests start from nothing.
    ClearLastError();
}
