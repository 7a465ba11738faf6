/*
 * Tests the Access-style SQL functions a connection provides: scalar functions on text, numbers,
 * dates and FORMAT, their range and Null rules, the clock functions, the aggregates the windows'
 * queries use, and how an exception thrown by a registered function becomes the statement's error.
 * Each test creates a fresh database file in its own temporary directory. Expressions are
 * evaluated as a one-column SELECT, and the result's type is checked as well as its value. An
 * expected failure must be a DbException with CommandError and, where one is given, the exact
 * Access message.
 */
#include "DbTestSupport.h"

#include "platform/db/AccessFunctions.h"

#include <QDate>

#include <new>
#include <sqlite3.h>
#include <stdexcept>

using namespace dbtest;
using db::Connection;

namespace {

class AccessFunctions : public ::testing::Test
{
protected:
    // Create mode gives every test a new, empty database file in its own directory.
    void SetUp() override { c = Connection::open(dir.file(QStringLiteral("f.brx")), Connection::OpenMode::Create); }

    // The expression becomes a one-value SELECT; scalar() gives the first column of the first row,
    // or throws the DbException that the tests inspect.
    QVariant eval(const QString& expression) { return c.scalar(QStringLiteral("SELECT ") + expression); }

    // `expression` fails with CommandError and the message `error`, or without `error`
    // gives `expected`, of its type.
    void expectOutcome(const char* expression, const char* error, const QVariant& expected)
    {
        SCOPED_TRACE(expression);
        // In the error branch a result of any kind is a failure. Only a DbException is caught, so
        // an exception of any other type escapes and fails the test.
        if (error) {
            try {
                const QVariant actual = eval(QString::fromUtf8(expression));
                ADD_FAILURE() << "no error, the result is " << actual.toString().toStdString();
            } catch (const db::DbException& e) {
                EXPECT_EQ(e.number(), db::ErrorCode::CommandError) << e.what();
                EXPECT_EQ(e.description(), QString::fromUtf8(error));
            }
            return;
        }
        QVariant actual;
        ASSERT_NO_THROW(actual = eval(QString::fromUtf8(expression)));
        // The type is compared before the value so that an integer result cannot pass for a real
        // one, or the reverse.
        EXPECT_EQ(actual.typeId(), expected.typeId()) << actual.toString().toStdString();
        EXPECT_EQ(actual, expected) << actual.toString().toStdString();
    }

    // Declared before the connection, so the connection is destroyed first and closes its file
    // before the directory is removed.
    testsupport::TempDir dir;
    Connection c;
};

// An invalid QVariant, the value that scalar() gives for an SQL Null.
const QVariant Null;
// A marker matched by value in the scalar cases: a case expecting exactly this text would be run
// as an expected failure.
const QVariant Fails(QStringLiteral("<fails with CommandError>"));

// These helpers fix the expected type: i gives qint64, d gives double and t gives a QString read
// as UTF-8.
QVariant i(qint64 v)
{
    return QVariant(v);
}

QVariant d(double v)
{
    return QVariant(v);
}

QVariant t(const char* v)
{
    return QVariant(QString::fromUtf8(v));
}

struct Case
{
    const char* expression;
    QVariant expected;
};

} // namespace

TEST_F(AccessFunctions, ScalarFunctions)
{
    // Worked rules the cases pin down: CINT and ROUND round halves to even, so 2.5 gives 2, 3.5
    // gives 4 and -2.5 gives -2. INT floors -2.5 to -3, while FIX cuts it to -2. WEEKDAY counts
    // Sunday as 1, so 2024-01-07 gives 1, or 7 with Monday first. DATESERIAL(2004, 3, 0) is the
    // day before 1 March, 2004-02-29. INSTR with compare 0 matches case exactly, so 'b' is not
    // found in 'ABC'; with 1 it is found at 2.
    const Case cases[] = {
        // case, Unicode-aware
        {"UCASE('nguyễn văn đức')", t("NGUYỄN VĂN ĐỨC")},
        {"LCASE('ĐẶNG THỊ ÁNH')", t("đặng thị ánh")},
        {"upper('ư ơ ă')", t("Ư Ơ Ă")},
        {"lower('ỨNG')", t("ứng")},
        {"UCASE(NULL)", Null},
        {"UCASE(12)", t("12")},
        {"ucase(trim('  version '))", t("VERSION")},
        // lengths and pieces
        {"LEN('Đức')", i(3)},
        {"LEN(NULL)", Null},
        {"LEN(123)", i(3)},
        {"LEFT$('Nguyễn', 3)", t("Ngu")},
        {"\"LEFT\"('abc', 5)", t("abc")},
        {"RIGHT$('U10003', 4)", t("0003")},
        {"\"RIGHT\"('abc', 0)", t("")},
        {"LEFT$(NULL, 2)", Null},
        {"LEFT$('a', -1)", Fails},
        {"MID('Nguyễn Văn', 8)", t("Văn")},
        {"MID$('abcdef', 2, 3)", t("bcd")},
        {"MID('abc', 5, 2)", t("")},
        {"MID('abc', 0)", Fails},
        {"INSTR('Nguyễn Văn', 'văn')", i(8)},
        {"INSTR(1, 'abcabc', 'c')", i(3)},
        {"INSTR(4, 'abcabc', 'c')", i(6)},
        {"INSTR(1, 'ABC', 'b', 0)", i(0)},
        {"INSTR(1, 'ABC', 'b', 1)", i(2)},
        {"INSTR('abc', '')", i(1)},
        {"INSTR(9, 'abc', 'a')", i(0)},
        {"INSTR(NULL, 'a')", Null},
        {"SPACE(3)", t("   ")},
        {"STRING(3, '*')", t("***")},
        {"STRING(2, 65)", t("AA")},
        {"STR(5)", t(" 5")},
        {"STR(-2.5)", t("-2.5")},
        {"STR('x')", Fails},
        // VAL reads the number at the start
        {"VAL('12abc')", i(12)},
        {"VAL(' 1 2 3')", i(123)},
        {"VAL('-2.5e1x')", d(-25)},
        {"VAL('3.75 điểm')", d(3.75)},
        {"VAL('abc')", i(0)},
        {"VAL('')", i(0)},
        {"VAL('&H10')", i(16)},
        {"VAL('1.2.3')", d(1.2)},
        {"VAL(NULL)", Null},
        {"VAL(7.5)", d(7.5)},
        // conversions with banker's rounding
        {"CINT(2.5)", i(2)},
        {"CINT(3.5)", i(4)},
        {"CINT(-2.5)", i(-2)},
        {"CINT(2.51)", i(3)},
        {"CINT('12.5')", i(12)},
        {"CINT(' 0003 ')", i(3)},
        {"CINT(32767.4)", i(32767)},
        {"CINT(40000)", Fails},
        {"CINT('abc')", Fails},
        {"CINT(NULL)", Null},
        {"CLNG(2147483647.4)", i(2147483647)},
        {"CLNG(3000000000)", Fails},
        {"CBYTE(254.5)", i(254)},
        {"CBYTE(255.5)", Fails},
        {"CBYTE(-1)", Fails},
        {"CDBL('2.25')", d(2.25)},
        {"CSNG(0.1)", d(0.1)},
        {"CBOOL(5)", i(-1)},
        {"CBOOL(0)", i(0)},
        {"CBOOL('True')", i(-1)},
        {"CSTR(0.1)", t("0.1")},
        {"CSTR(5)", t("5")},
        {"CSTR(2.5)", t("2.5")},
        {"CSTR(NULL)", Null},
        {"NZ(NULL, 0)", i(0)},
        {"NZ(NULL)", t("")},
        {"NZ(5, 0)", i(5)},
        {"\"ISNULL\"(NULL)", i(-1)},
        {"\"ISNULL\"('')", i(0)},
        {"ISNUMERIC('12.5')", i(-1)},
        {"ISNUMERIC('abc')", i(0)},
        {"ISNUMERIC(NULL)", i(0)},
        {"ISDATE('2004-02-29')", i(-1)},
        {"ISDATE('2003-02-29')", i(0)},
        {"IIF(-1, 'yes', 'no')", t("yes")},
        {"IIF(0, 'yes', 'no')", t("no")},
        // numbers
        {"INT(-2.5)", i(-3)},
        {"INT(2.7)", i(2)},
        {"INT(7)", i(7)},
        {"FIX(-2.5)", i(-2)},
        {"FIX('8.9')", i(8)},
        {"SGN(-3)", i(-1)},
        {"SGN(0)", i(0)},
        {"SGN(0.5)", i(1)},
        {"ROUND(2.5)", d(2)},
        {"ROUND(3.5)", d(4)},
        {"ROUND(-2.5)", d(-2)},
        {"ROUND(0.125, 2)", d(0.12)},
        {"ROUND(2.675, 2)", d(2.68)},
        {"ROUND(7.456, 1)", d(7.5)},
        {"ROUND(NULL, 1)", Null},
        // dates
        {"YEAR('2004-05-01')", i(2004)},
        {"MONTH('01/05/2004')", i(5)},
        {"DAY('2004-05-01 13:45:10')", i(1)},
        {"HOUR('2004-05-01 13:45:10')", i(13)},
        {"MINUTE('13:45:10')", i(45)},
        {"SECOND('2004-05-01 13:45:10')", i(10)},
        {"YEAR(NULL)", Null},
        {"YEAR('not a date')", Fails},
        {"WEEKDAY('2024-01-07')", i(1)},
        {"WEEKDAY('2024-01-07', 2)", i(7)},
        {"WEEKDAY('2024-01-08', 2)", i(1)},
        {"DATESERIAL(2004, 13, 1)", t("2005-01-01")},
        {"DATESERIAL(2004, 3, 0)", t("2004-02-29")},
        {"DATESERIAL(4, 1, 1)", t("2004-01-01")},
        {"DATEVALUE('13/11/2002')", t("2002-11-13")},
        {"DATEVALUE('05/13/2000')", t("2000-05-13")},
        {"DATEVALUE('2004-05-01 10:00:00')", t("2004-05-01")},
        {"CDATE('2004-05-01 8:05')", t("2004-05-01 08:05:00")},
        {"CDATE('14:30')", t("1899-12-30 14:30:00")},
        {"CDATE(38000)", t("2004-01-14")},
        {"CDATE(38000.5)", t("2004-01-14 12:00:00")},
        {"CDATE('31/02/2004')", Fails},
        {"DATEADD('m', 1, '2004-01-31')", t("2004-02-29")},
        {"DATEADD('d', 1, '2004-12-31')", t("2005-01-01")},
        {"DATEADD('yyyy', -1, '2004-02-29')", t("2003-02-28")},
        {"DATEADD('h', 2, '2004-01-01')", t("2004-01-01 02:00:00")},
        {"DATEADD('x', 2, '2004-01-01')", Fails},
        {"DATEDIFF('d', '2004-01-01', '2004-03-01')", i(60)},
        {"DATEDIFF('yyyy', '2004-12-31', '2005-01-01')", i(1)},
        {"DATEDIFF('m', '2004-01-31', '2004-02-01')", i(1)},
        {"DATEDIFF('n', '2004-01-01 10:59:59', '2004-01-01 11:00:00')", i(1)},
        {"DATEDIFF('ww', '2024-01-06', '2024-01-07')", i(1)},
        // FORMAT
        {"FORMAT(2.675, '0.00')", t("2.68")},
        {"FORMAT(1234.5, '#,##0.00')", t("1,234.50")},
        {"FORMAT(1234567, '#,##0')", t("1,234,567")},
        {"FORMAT(5, '00')", t("05")},
        {"FORMAT(0.5, '0%')", t("50%")},
        {"FORMAT(-3.14159, '0.0')", t("-3.1")},
        {"FORMAT(7, '0.##')", t("7.")},
        {"FORMAT(7.25, '0.##')", t("7.25")},
        {"FORMAT(0.25, '#.##')", t(".25")},
        {"FORMAT(-5, '0;(0)')", t("(5)")},
        {"FORMAT(0, '0.0;-0.0;\"zero\"')", t("zero")},
        {"FORMAT(8.5, '0.0 \"điểm\"')", t("8.5 điểm")},
        {"FORMAT(1234.567, 'Standard')", t("1,234.57")},
        {"FORMAT(3, 'Fixed')", t("3.00")},
        {"FORMAT(0.125, 'Percent')", t("12.50%")},
        {"FORMAT(-1, 'Yes/No')", t("Yes")},
        {"FORMAT(0, 'True/False')", t("False")},
        {"FORMAT('2004-05-01', 'dd/mm/yyyy')", t("01/05/2004")},
        {"FORMAT('2004-05-01', 'd/m/yy')", t("1/5/04")},
        {"FORMAT('2004-05-01 14:05:09', 'hh:mm:ss')", t("14:05:09")},
        {"FORMAT('2004-05-01 14:05:09', 'hh:nn AM/PM')", t("14:05 PM")},
        {"FORMAT('2004-05-01', 'Short Date')", t("01/05/2004")},
        {"FORMAT('2004-05-01', 'd mmmm yyyy')", t("1 May 2004")},
        {"FORMAT('2004-05-01 14:05:00', 'General Date')", t("01/05/2004 14:05:00")},
        {"FORMAT(0.1)", t("0.1")},
        {"FORMAT('text', '0.00')", t("text")},
        {"FORMAT(NULL, '0')", Null},
        // LIKE without regard to case, for every letter
        {"'NGUYỄN' LIKE '%ễn'", i(1)},
        {"'Đức' LIKE 'đ%'", i(1)},
        {"'Trần Văn Ánh' LIKE '% ánh'", i(1)},
        {"'abc' LIKE 'a_c'", i(1)},
        {"'abc' LIKE 'a_'", i(0)},
        {"'a%c' LIKE 'a\\%c' ESCAPE '\\'", i(1)},
        {"'abc' LIKE 'a\\%c' ESCAPE '\\'", i(0)},
        {"NULL LIKE 'a'", Null},
        {"'Toán' NOT LIKE '%văn%'", i(1)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.expression);
        const QString expression = QString::fromUtf8(k.expression);
        // Failure cases only need CommandError here; their messages are checked in the range and
        // Null tests.
        if (k.expected == Fails) {
            expectError(db::ErrorCode::CommandError, [&] { eval(expression); });
            continue;
        }
        QVariant actual;
        ASSERT_NO_THROW(actual = eval(expression));
        EXPECT_EQ(actual.typeId(), k.expected.typeId()) << actual.toString().toStdString();
        // Real results are compared within a few units in the last place, so ROUND(0.125, 2) and
        // CSNG(0.1) need not match bit for bit.
        if (k.expected.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(actual.toDouble(), k.expected.toDouble());
        else
            EXPECT_EQ(actual, k.expected) << actual.toString().toStdString();
    }
}

// Numbers out of the range an argument holds fail with Access's error, never
// with a number cut to fit ("1e999" is SQLite's infinity).
TEST_F(AccessFunctions, ArgumentsOutOfRangeRaiseAccessErrors)
{
    // Access's own messages, which e.description() must match exactly.
    const char* const overflow = "Overflow";
    const char* const invalidCall = "Invalid procedure call or argument";
    const char* const mismatch = "Type mismatch";
    const char* const noSpace = "Out of string space";
    struct RangeCase
    {
        const char* expression;
        const char* error;    // the message of the failure, or none
        QVariant expected;    // the result when there is none
    };
    // Each range rule is tried at its limits. DATESERIAL's arguments are Integers, so a day of
    // 32767 is accepted and gives 2093-09-16, while 32768 overflows. Day numbers run from -657434
    // (0100-01-01) to 2958465 (9999-12-31); one further day either way overflows. A result date
    // outside the years 100 to 9999 is an invalid call rather than an overflow, as DATEADD('d', 1,
    // '9999-12-31') shows.
    const RangeCase cases[] = {
        // DATESERIAL takes Integers; its date lies within the years 100 to 9999
        {"DATESERIAL(4294969300, 1, 1)", overflow, {}},
        {"DATESERIAL(2004, 40000, 1)", overflow, {}},
        {"DATESERIAL(2004, 1, 32768)", overflow, {}},
        {"DATESERIAL(1e300, 1, 1)", overflow, {}},
        {"DATESERIAL(1e999, 1, 1)", overflow, {}},
        {"DATESERIAL('nan', 1, 1)", mismatch, {}},
        {"DATESERIAL(10000, 1, 1)", invalidCall, {}},
        {"DATESERIAL(32767, 1, 1)", invalidCall, {}},
        {"DATESERIAL(9999, 12, 32)", invalidCall, {}},
        {"DATESERIAL(100, 1, 0)", invalidCall, {}},
        {"DATESERIAL(2004, -30000, 1)", invalidCall, {}},
        {"DATESERIAL(9999, 12, 31)", nullptr, t("9999-12-31")},
        {"DATESERIAL(100, 1, 1)", nullptr, t("0100-01-01")},
        {"DATESERIAL(2004, 1, 32767)", nullptr, t("2093-09-16")},
        // lengths, positions and counts are Longs
        {"LEFT$('abc', 3000000000)", overflow, {}},
        {"LEFT$('abc', 1e10)", overflow, {}},
        {"LEFT$('abc', 1e999)", overflow, {}},
        {"LEFT$('abc', 'nan')", mismatch, {}},
        {"LEFT$('abc', 2147483647)", nullptr, t("abc")},
        {"MID('abc', -9223372036854775808)", overflow, {}},
        {"MID('abc', 1, 9e18)", overflow, {}},
        {"INSTR(1e19, 'a', 'b')", overflow, {}},
        {"WEEKDAY('2024-01-07', 1e10)", overflow, {}},
        {"SPACE(2147483648)", overflow, {}},
        {"SPACE(2147483647)", noSpace, {}},
        {"STRING(1000000000, 'ệ')", noSpace, {}},
        {"ROUND(2.5, 1e10)", overflow, {}},
        {"ROUND(1e999)", overflow, {}},
        {"ROUND(1e300, 2)", nullptr, d(1e300)},
        // day numbers are dates from 100-01-01 to 9999-12-31
        {"CDATE(2958465)", nullptr, t("9999-12-31")},
        {"CDATE(-657434)", nullptr, t("0100-01-01")},
        {"CDATE(2958466)", overflow, {}},
        {"CDATE(-657435)", overflow, {}},
        {"CDATE(1e10)", overflow, {}},
        {"YEAR(-1e300)", overflow, {}},
        {"CDATE('0001-01-01')", mismatch, {}},
        {"CDATE('12:00:1e300')", mismatch, {}},
        {"FORMAT(1e10, 'dd/mm/yyyy')", overflow, {}},
        {"FORMAT(1e10, 'Short Date')", overflow, {}},
        {"DATEADD('d', 1, '9999-12-31')", invalidCall, {}},
        {"DATEADD('m', -24000, '2004-01-01')", invalidCall, {}},
        {"DATEADD('yyyy', 2147483647, '2004-01-01')", invalidCall, {}},
        {"DATEADD('h', 2147483647, '2004-01-01')", invalidCall, {}},
        {"DATEADD('q', 1e10, '2004-01-01')", overflow, {}},
        {"DATEADD('s', 2147483647, '2004-01-01')", nullptr, t("2072-01-19 03:14:07")},
        {"DATEADD('d', -3615899, '9999-12-31')", nullptr, t("0100-01-01")},
        // conversions
        {"VAL('&H100000000')", overflow, {}},
        {"VAL('&HFFFFFFFFFFFFFFFFFFFF')", overflow, {}},
        {"VAL('&HFFFFFFFF')", nullptr, i(-1)},
        {"VAL('9e999')", overflow, {}},
        {"VAL('99999999999999999999')", nullptr, d(1e20)},
        {"CCUR(1e20)", overflow, {}},
        {"CCUR(922337203685477)", nullptr, d(922337203685477.0)},
        {"CDBL('1e999')", mismatch, {}},
        {"CDBL('nan')", mismatch, {}},
        {"CINT('nan')", mismatch, {}},
        {"CLNG(1e999)", overflow, {}},
        {"CBOOL(1e999)", overflow, {}},
        {"STR(1e999)", overflow, {}},
        {"INT('1e999')", mismatch, {}},
        {"SGN('inf')", mismatch, {}},
        {"ISNUMERIC('nan')", nullptr, i(0)},
        {"ISNUMERIC('inf')", nullptr, i(0)},
        {"ISNUMERIC('1e999')", nullptr, i(0)},
        // FORMAT
        {"FORMAT(1e999, '0.00')", overflow, {}},
        {"FORMAT(1e307, '0%')", overflow, {}},
        {"LEN(FORMAT(1e300, '0'))", nullptr, i(301)},
    };
    // A case with a message must fail with it; a case without one must give its value and type.
    for (const RangeCase& k : cases)
        expectOutcome(k.expression, k.error, k.expected);
}

TEST_F(AccessFunctions, ClockFunctionsGiveLocalTime)
{
    // DATE() is compared with the local date, in the same yyyy-MM-dd form that the date functions
    // return.
    EXPECT_EQ(eval(QStringLiteral("DATE()")).toString(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // NOW() gives date and time as "yyyy-MM-dd hh:mm:ss", which is 19 characters long.
    EXPECT_EQ(eval(QStringLiteral("NOW()")).toString().size(), 19);
    EXPECT_TRUE(eval(QStringLiteral("NOW()")).toString().startsWith(QDate::currentDate().toString(QStringLiteral("yyyy"))));
    // date() with arguments is still SQLite's
    EXPECT_EQ(eval(QStringLiteral("date('2004-05-01', '+1 day')")), t("2004-05-02"));
}

TEST_F(AccessFunctions, AggregatesAndQueriesTheWindowsRun)
{
    c.executeScript(QStringLiteral(
        "CREATE TABLE exmUsers (UserID TEXT, UserName TEXT, UserLevel SMALLINT, Mark REAL);"
        "INSERT INTO exmUsers VALUES ('U10001', 'an', 1, 2), ('U10007', 'Bình', 1, 4), ('U20002', 'cúc', 2, 4),"
        "  ('U10003', NULL, 1, 4), (NULL, 'đào', 1, 5), ('U10004', 'e', 1, 5), ('U10005', 'g', 1, 7),"
        "  ('U10006', 'h', 1, 9);"));
    // Among level-1 rows, RIGHT$ takes the last four digits of each UserID and CINT makes them
    // numbers, so U10007 gives 7. The Null UserID gives Null, which Max passes over.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT Max(cint(RIGHT$(UserID,4))) FROM exmUsers WHERE UserLevel = ?"), {1}),
              i(7));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM exmUsers WHERE ucase(trim(UserName)) = ?"),
                       {QString::fromUtf8("BÌNH")}),
              i(1));
    // FIRST and LAST take the first and last row in the order the rows arrive, so the inner ORDER
    // BY decides which row is first.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT FIRST(UserName) FROM (SELECT * FROM exmUsers ORDER BY UserID)")),
              t("đào"));   // Null UserID sorts first
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT LAST(UserName) FROM exmUsers")), t("h"));
    // FIRST returns the first row's value even when that value is Null, and returns Null when
    // there are no rows at all.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT FIRST(UserName) FROM exmUsers WHERE UserID = 'U10003'")), Null);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT FIRST(UserName) FROM exmUsers WHERE 0")), Null);
    // Marks 2, 4, 4, 4, 5, 5, 7, 9 have a mean of 5 and squared deviations summing to 32. VARP is
    // therefore 32/8 = 4 and STDEVP is 2, while VAR is 32/7 ≈ 4.5714 and STDEV ≈ 2.1381.
    EXPECT_NEAR(c.scalar(QStringLiteral("SELECT STDEV(Mark) FROM exmUsers")).toDouble(), 2.138089935299395, 1e-12);
    EXPECT_NEAR(c.scalar(QStringLiteral("SELECT STDEVP(Mark) FROM exmUsers")).toDouble(), 2.0, 1e-12);
    EXPECT_NEAR(c.scalar(QStringLiteral("SELECT VAR(Mark) FROM exmUsers")).toDouble(), 4.571428571428571, 1e-12);
    EXPECT_NEAR(c.scalar(QStringLiteral("SELECT VARP(Mark) FROM exmUsers")).toDouble(), 4.0, 1e-12);
    // With a single row, the sample deviation has no divisor, so the result is Null.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT STDEV(Mark) FROM exmUsers WHERE UserLevel = 2")), Null);
    // FIRST also works per group, taking each level's first name in table order.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT group_concat(UserLevel || ':' || FIRST_NAME, ',') FROM "
                                      "(SELECT UserLevel, FIRST(UserName) AS FIRST_NAME FROM exmUsers "
                                      "GROUP BY UserLevel ORDER BY UserLevel)")),
              t("1:an,2:cúc"));
}

// A Null value gives Null whichever value argument it stands in; a Null count
// or position is an error, a Null option its default.
TEST_F(AccessFunctions, NullArgumentsGiveNullOrTheirRule)
{
    // Null has two rules here: a Null count or position fails with this message, while a Null
    // text, number or date argument gives Null.
    const char* const invalidNull = "Invalid use of Null";
    struct NullCase
    {
        const char* expression;
        const char* error; // the message of the failure, or none
        QVariant expected; // the result when there is none
    };
    const NullCase cases[] = {
        // text
        {"LCASE(NULL)", nullptr, Null},
        {"RIGHT$(NULL, 1)", nullptr, Null},
        {"MID(NULL, 1)", nullptr, Null},
        {"MID$(NULL, 1, 1)", nullptr, Null},
        {"INSTR('abc', NULL)", nullptr, Null},
        {"INSTR(1, NULL, 'b')", nullptr, Null},
        {"INSTR(1, 'abc', NULL, 0)", nullptr, Null},
        {"SPACE(NULL)", nullptr, Null},
        {"STRING(NULL, 'a')", nullptr, Null},
        {"STRING(2, NULL)", nullptr, Null},
        {"STR(NULL)", nullptr, Null},
        {"'a' LIKE NULL", nullptr, Null},
        {"'a' LIKE 'a' ESCAPE NULL", nullptr, Null},
        {"LEFT$('abc', NULL)", invalidNull, {}},
        {"MID('abc', NULL)", invalidNull, {}},
        {"MID('abc', 1, NULL)", invalidNull, {}},
        {"INSTR(NULL, 'abc', 'b')", invalidNull, {}},
        {"INSTR(1, 'aBc', 'b', NULL)", nullptr, i(2)},
        // numbers and conversions
        {"CLNG(NULL)", nullptr, Null},
        {"CBYTE(NULL)", nullptr, Null},
        {"CDBL(NULL)", nullptr, Null},
        {"CSNG(NULL)", nullptr, Null},
        {"CCUR(NULL)", nullptr, Null},
        {"CBOOL(NULL)", nullptr, Null},
        {"CDATE(NULL)", nullptr, Null},
        {"DATEVALUE(NULL)", nullptr, Null},
        {"INT(NULL)", nullptr, Null},
        {"FIX(NULL)", nullptr, Null},
        {"SGN(NULL)", nullptr, Null},
        {"ROUND(NULL)", nullptr, Null},
        {"ROUND(2.5, NULL)", nullptr, Null},
        {"\"ISNULL\"(NULL)", nullptr, i(-1)},
        {"ISDATE(NULL)", nullptr, i(0)},
        // dates
        {"SECOND(NULL)", nullptr, Null},
        {"WEEKDAY(NULL, 2)", nullptr, Null},
        {"WEEKDAY('2004-05-01', NULL)", nullptr, i(7)},
        {"DATESERIAL(NULL, 1, 1)", nullptr, Null},
        {"DATESERIAL(2004, NULL, 1)", nullptr, Null},
        {"DATESERIAL(2004, 1, NULL)", nullptr, Null},
        {"DATEADD(NULL, 1, '2004-01-01')", nullptr, Null},
        {"DATEADD('d', NULL, '2004-01-01')", nullptr, Null},
        {"DATEADD('d', 1, NULL)", nullptr, Null},
        {"DATEDIFF(NULL, '2004-01-01', '2004-01-02')", nullptr, Null},
        {"DATEDIFF('d', NULL, '2004-01-02')", nullptr, Null},
        {"DATEDIFF('d', '2004-01-01', NULL)", nullptr, Null},
        {"FORMAT(NULL)", nullptr, Null},
        {"FORMAT(5, NULL)", nullptr, t("5")},
    };
    // Each case either fails with its message or gives its value, of the value's own type.
    for (const NullCase& k : cases)
        expectOutcome(k.expression, k.error, k.expected);
}

// A function that throws, registered as the Access functions are: the
// exception ends where SQLite called the function, as the statement's error
// (out of memory as out of memory), and the connection goes on working.
TEST_F(AccessFunctions, AnExceptionEndsAsTheStatementsError)
{
    // Each entry gives a name, an argument count and a function that throws; the function never
    // sets a result.
    static const db::detail::ScalarFunction throwing[] = {
        {"THROWS_NOMEM", 1, [](sqlite3_context*, int, sqlite3_value**) { throw std::bad_alloc(); }, 1},
        {"THROWS", 1, [](sqlite3_context*, int, sqlite3_value**) { throw std::runtime_error("broken here"); }, 1},
        {"THROWS_OTHER", 0, [](sqlite3_context*, int, sqlite3_value**) { throw 42; }, 0},
    };
    // Registration goes through the same function as the Access functions, with text passed as
    // UTF-8.
    ASSERT_EQ(db::detail::registerScalarFunctions(c.handle(), throwing, SQLITE_UTF8), SQLITE_OK);
    c.executeScript(QStringLiteral("CREATE TABLE t (v); INSERT INTO t VALUES (NULL), (1), (2);"));

    // A bad_alloc becomes a DbException whose cause is out of memory, not a command error.
    try {
        eval(QStringLiteral("THROWS_NOMEM(1)"));
        ADD_FAILURE() << "no error";
    } catch (const db::DbException& e) {
        EXPECT_EQ(e.cause(), db::Cause::OutOfMemory) << e.what();
    }
    // A std::exception's what() becomes the description; a thrown value of any other type gives
    // "Unknown error".
    expectOutcome("THROWS(1)", "broken here", {});
    expectOutcome("THROWS_OTHER()", "Unknown error", {});
    // Not called for the Null it does not judge; the first row it is called
    // for fails the statement.
    expectOutcome("THROWS(NULL)", nullptr, Null);
    // Over the rows Null, 1 and 2, the Null row is not passed to the function, but the row with 1
    // throws and fails the whole statement.
    expectError(db::ErrorCode::CommandError, [&] { c.scalar(QStringLiteral("SELECT count(THROWS(v)) FROM t")); });
    // The connection still runs statements after the failures, and the Access functions registered
    // before still give their results.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM t WHERE v IS NOT NULL")), i(2));
    EXPECT_EQ(eval(QStringLiteral("UCASE('đức')")), t("ĐỨC"));
}
