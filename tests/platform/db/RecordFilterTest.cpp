/*
 * Exercises RecordFilter::parse and matches, and also parseSort and compareForSort, against fixed
 * arrays of seven QVariant columns whose names the local resolve function turns into indexes. Each
 * filter check parses an expression with that resolver and calls matches() on a row array, or uses
 * expectError to check that parsing throws a given db::ErrorCode. The cases cover comparisons,
 * AND/OR grouping, Null and boolean literals, # dates, LIKE wildcards, text compared with numbers,
 * the nesting limit and very long flat runs of AND or OR.
 */
#include "DbTestSupport.h"

#include "platform/db/RecordFilter.h"

#include <limits>

using namespace dbtest;
using db::detail::RecordFilter;

namespace {

// Columns: 0 Mahocsinh, 1 Mamon, 2 Diem, 3 Ghichu, 4 Dathi, 5 Ngaysinh, 6 Hoten
int resolve(const QString& name)
{
    // Static, so the list is built once; its order fixes each column's index, and every row array
    // below is laid out in this same order.
    static const QStringList names{QStringLiteral("Mahocsinh"), QStringLiteral("Mamon"), QStringLiteral("Diem"),
                                   QStringLiteral("Ghichu"),    QStringLiteral("Dathi"), QStringLiteral("Ngaysinh"),
                                   QStringLiteral("Hoten")};
    // A linear search that ignores case, so "mahocsinh" resolves to 0 and "hoten" to 6; the parser
    // calls this for each column name it meets.
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    // -1 means the name is unknown; the "Nosuch" checks expect parse and parseSort to report that
    // as ItemNotFound.
    return -1;
}

// One table entry: a UTF-8 filter expression and whether it should match the fixed row.
struct Case
{
    const char* expression;
    bool expected;
};

} // namespace

TEST(RecordFilter, ExpressionForms)
{
    // Column 3 is a null QVariant, column 4 holds qint64(-1), which the Dathi = True cases treat
    // as true, and Diem is the double 7.5.
    const QVariant row[] = {QStringLiteral("A01"), QStringLiteral("TO"), 7.5, QVariant(), qint64(-1),
                            QStringLiteral("2004-05-01"), u8("Nguyễn Văn Đức")};
    // Worked example: "Mahocsinh = 'A02' OR Mamon = 'TO' AND Diem > 9" becomes false OR (true AND
    // 7.5 > 9), so false, while the bracketed form takes OR first and gives true. Null equals only
    // Null, so "Ghichu = ''" and "Ghichu > 'a'" are false. An empty expression matches the row.
    const Case cases[] = {
        {"Mahocsinh = 'A01'", true},
        {"mahocsinh = 'a01'", true},   // names and text without regard to case
        {"[Mahocsinh] = 'A01'", true},
        {"Mahocsinh <> 'A01'", false},
        {"Mahocsinh = 'A01' AND (Mamon = 'TO' OR Mamon <> 'VA')", true},
        {"Mahocsinh = 'A02' OR Mamon = 'TO' AND Diem > 9", false},   // AND binds first
        {"(Mahocsinh = 'A02' OR Mamon = 'TO') AND Diem > 5", true},
        {"Diem > 5", true},
        {"Diem >= 7.5", true},
        {"Diem < 7.5", false},
        {"Diem <= 7.5 and Diem > -1", true},
        {"Diem = '7.5'", true},
        {"Ghichu = Null", true},
        {"Ghichu <> Null", false},
        {"Ghichu IS NULL", true},
        {"Mamon IS NOT NULL", true},
        {"Ghichu = ''", false},
        {"Ghichu > 'a'", false},
        {"Dathi = True", true},
        {"Dathi <> False", true},
        {"Dathi = False", false},
        {"Ngaysinh = #2004-05-01#", true},
        {"Ngaysinh = #5/1/2004#", true},   // month first, as Access reads # dates
        {"Ngaysinh > #12/31/2003#", true},
        {"Ngaysinh < #2004-05-01#", false},
        {"Hoten LIKE 'Nguyễn*'", true},
        {"Hoten LIKE '%đức'", true},
        {"Hoten LIKE '*văn*'", true},
        {"Hoten LIKE 'Văn*'", false},
        {"Hoten NOT LIKE 'Trần*'", true},
        {"Hoten = 'NGUYỄN VĂN ĐỨC'", true},
        {"Mahocsinh = 'it''s'", false},
        {"", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.expression);
        // Each expression is parsed afresh. Because parse throws on bad input, a malformed entry
        // here would fail the test with an exception instead of through the EXPECT.
        const RecordFilter filter = RecordFilter::parse(QString::fromUtf8(k.expression), resolve);
        EXPECT_EQ(filter.matches(row), k.expected);
    }

    // A second row whose only value is the text it's. It checks that a doubled quote inside a
    // literal stands for one quote, and that both > and < against a null Diem are false.
    const QVariant quoted[] = {QStringLiteral("it's"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                               QVariant()};
    EXPECT_TRUE(RecordFilter::parse(QStringLiteral("Mahocsinh = 'it''s'"), resolve).matches(quoted));
    EXPECT_FALSE(RecordFilter::parse(QStringLiteral("Diem > 5"), resolve).matches(quoted));
    EXPECT_FALSE(RecordFilter::parse(QStringLiteral("Diem < 5"), resolve).matches(quoted));
}

TEST(RecordFilter, MalformedExpressionsAreRefused)
{
    // Each string breaks one rule: a missing right operand, a missing operator, an unclosed
    // parenthesis, quote or # date, an impossible date, an unknown keyword, a missing left
    // operand, and LIKE with a number as its pattern.
    for (const char* bad : {"Mahocsinh = ", "Mahocsinh 'A01'", "(Mahocsinh = 'A01'", "Mahocsinh = 'A01",
                            "Ngaysinh = #2004-13-45#", "Mahocsinh = 'A01' XOR Mamon = 'TO'", "= 'A01'",
                            "Ngaysinh = #2004-05-01", "Hoten LIKE 5"}) {
        SCOPED_TRACE(bad);
        expectError(db::ErrorCode::InvalidArgument, [&] { RecordFilter::parse(QString::fromUtf8(bad), resolve); });
    }
    // An unknown column gives a different error code from a syntax error.
    expectError(db::ErrorCode::ItemNotFound, [&] { RecordFilter::parse(QStringLiteral("Nosuch = 1"), resolve); });
}

TEST(RecordFilter, ValuesAndLiteralsOfDifferentKinds)
{
    // Mahocsinh holds the text of each case, Diem its number.
    struct Mixed
    {
        QVariant text;
        QVariant number;
        const char* expression;
        bool expected;
    };
    // The expectations show two rules. Text that reads wholly as a number, once spaces are
    // trimmed, compares as a number, so "10" > 9. Other text compares with the number's text form:
    // 1e20 becomes "1E+20", and "abc" sorts after it, so < is false. "nan" and "inf" stay text.
    const Mixed cases[] = {
        {u8("07"), QVariant(), "Mahocsinh = 7", true},         // text that reads as a number
        {u8(" 7.50 "), QVariant(), "Mahocsinh = 7.5", true},
        {u8("10"), QVariant(), "Mahocsinh > 9", true},          // as numbers, not as text
        {u8("abc"), QVariant(), "Mahocsinh > 5", true},         // other text against "5"
        {u8("abc"), QVariant(), "Mahocsinh = 5", false},
        {u8("abc"), QVariant(), "Mahocsinh < 1e20", false},     // "abc" against "1E+20"
        {u8("1E+20"), QVariant(), "Mahocsinh = 1e20", true},
        {u8("nan"), QVariant(), "Mahocsinh = 5", false},        // "nan" is text, equal to no number
        {u8("nan"), QVariant(), "Mahocsinh <> 5", true},
        {u8("inf"), QVariant(), "Mahocsinh > 5", true},         // as text: "inf" > "5"
        {u8("inf"), QVariant(), "Mahocsinh < 1e300", false},
        {QVariant(), 7.5, "Diem = '7.5'", true},
        {QVariant(), 7.5, "Diem = 'abc'", false},
        {QVariant(), 7.5, "Diem < 'abc'", true},                // "7.5" against "abc"
        {QVariant(), qint64(3), "Diem = 'nan'", false},
        {QVariant(), 1e300, "Diem LIKE '1E+300'", true},        // a large number's text
        {QVariant(), -9.5e18, "Diem LIKE '-9.5E+18'", true},
        {QVariant(), 1e300, "Diem > 1e299", true},
        {QVariant(), std::numeric_limits<double>::infinity(), "Diem > 1e308", true},
        {QVariant(), std::numeric_limits<double>::infinity(), "Diem <> 1e308", true},
        {QVariant(), -std::numeric_limits<double>::infinity(), "Diem < -1e308", true},
    };
    for (const Mixed& k : cases) {
        SCOPED_TRACE(k.expression);
        // Only the two columns a case uses carry values; all other columns stay null.
        const QVariant row[] = {k.text, QVariant(), k.number, QVariant(), QVariant(), QVariant(), QVariant()};
        EXPECT_EQ(RecordFilter::parse(QString::fromUtf8(k.expression), resolve).matches(row), k.expected);
    }
}

TEST(RecordFilter, NestingIsLimitedAndLongRunsAreFlat)
{
    const QVariant row[] = {QStringLiteral("A01"), QStringLiteral("TO"), 7.5, QVariant(), qint64(-1), QVariant(),
                            QVariant()};
    // Wraps the comparison in depth pairs of parentheses. 100 levels parse and 101 are refused, so
    // the limit lies between them.
    const auto nested = [](int depth) -> QString {
        return QString(depth, u'(') + QStringLiteral("Diem > 5") + QString(depth, u')');
    };
    EXPECT_TRUE(RecordFilter::parse(nested(100), resolve).matches(row));
    expectError(db::ErrorCode::InvalidArgument, [&] { RecordFilter::parse(nested(101), resolve); });
    // deep enough to overflow the stack of a recursive parser
    expectError(db::ErrorCode::InvalidArgument, [&] { RecordFilter::parse(QString(30000, u'('), resolve); });
    expectError(db::ErrorCode::InvalidArgument, [&] { RecordFilter::parse(nested(30000), resolve); });

    // a run of 200,000 comparisons: evaluated and freed without a frame for each
    QStringList terms(200000, QStringLiteral("Diem > 5"));
    const QString run = terms.join(QStringLiteral(" AND "));
    EXPECT_TRUE(RecordFilter::parse(run, resolve).matches(row));
    // Only the last term is now false. The AND run must therefore fail, while the OR run still
    // matches through its earlier true terms.
    terms.last() = QStringLiteral("Mamon = 'VA'");
    EXPECT_FALSE(RecordFilter::parse(terms.join(QStringLiteral(" AND ")), resolve).matches(row));
    EXPECT_TRUE(RecordFilter::parse(terms.join(QStringLiteral(" OR ")), resolve).matches(row));
}

TEST(RecordFilter, SortKeys)
{
    // Keys are separated by commas, names may be bracketed and written in any case, and DESC or
    // ASC may follow in any case; a key with no direction sorts ascending.
    const auto keys = db::detail::parseSort(QStringLiteral("Mamon, [Diem] DESC, hoten asc"), resolve);
    ASSERT_EQ(keys.size(), 3);
    EXPECT_EQ(keys[0].column, 1);
    EXPECT_FALSE(keys[0].descending);
    EXPECT_EQ(keys[1].column, 2);
    EXPECT_TRUE(keys[1].descending);
    EXPECT_EQ(keys[2].column, 6);
    EXPECT_FALSE(keys[2].descending);
    expectError(db::ErrorCode::ItemNotFound, [&] { db::detail::parseSort(QStringLiteral("Nosuch"), resolve); });
    // A trailing comma leaves an empty key, which is a syntax error rather than an unknown name.
    expectError(db::ErrorCode::InvalidArgument, [&] { db::detail::parseSort(QStringLiteral("Mamon,"), resolve); });

    using db::detail::compareForSort;
    // The order these checks pin down: null comes before numbers, an integer and a double compare
    // by value, numbers come before text even when the text is "1", and text compares without
    // regard to case, including letters with marks.
    EXPECT_LT(compareForSort(QVariant(), qint64(-5)), 0);
    EXPECT_LT(compareForSort(qint64(2), 2.5), 0);
    EXPECT_LT(compareForSort(qint64(10), QStringLiteral("1")), 0);
    EXPECT_EQ(compareForSort(u8("đức"), u8("ĐỨC")), 0);
    EXPECT_LT(compareForSort(QStringLiteral("apple"), QStringLiteral("Banana")), 0);
}
