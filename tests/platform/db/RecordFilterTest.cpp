#include "DbTestSupport.h"

#include "platform/db/RecordFilter.h"

using namespace dbtest;
using db::detail::RecordFilter;

namespace {

// Columns: 0 Mahocsinh, 1 Mamon, 2 Diem, 3 Ghichu, 4 Dathi, 5 Ngaysinh, 6 Hoten
int resolve(const QString& name)
{
    static const QStringList names{QStringLiteral("Mahocsinh"), QStringLiteral("Mamon"), QStringLiteral("Diem"),
                                   QStringLiteral("Ghichu"),    QStringLiteral("Dathi"), QStringLiteral("Ngaysinh"),
                                   QStringLiteral("Hoten")};
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

struct Case
{
    const char* expression;
    bool expected;
};

} // namespace

TEST(RecordFilter, ExpressionForms)
{
    const QVariant row[] = {QStringLiteral("A01"), QStringLiteral("TO"), 7.5, QVariant(), qint64(-1),
                            QStringLiteral("2004-05-01"), u8("Nguyễn Văn Đức")};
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
        const RecordFilter filter = RecordFilter::parse(QString::fromUtf8(k.expression), resolve);
        EXPECT_EQ(filter.matches(row), k.expected);
    }

    const QVariant quoted[] = {QStringLiteral("it's"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                               QVariant()};
    EXPECT_TRUE(RecordFilter::parse(QStringLiteral("Mahocsinh = 'it''s'"), resolve).matches(quoted));
    EXPECT_FALSE(RecordFilter::parse(QStringLiteral("Diem > 5"), resolve).matches(quoted));
    EXPECT_FALSE(RecordFilter::parse(QStringLiteral("Diem < 5"), resolve).matches(quoted));
}

TEST(RecordFilter, MalformedExpressionsAreRefused)
{
    for (const char* bad : {"Mahocsinh = ", "Mahocsinh 'A01'", "(Mahocsinh = 'A01'", "Mahocsinh = 'A01",
                            "Ngaysinh = #2004-13-45#", "Mahocsinh = 'A01' XOR Mamon = 'TO'", "= 'A01'",
                            "Ngaysinh = #2004-05-01", "Hoten LIKE 5"}) {
        SCOPED_TRACE(bad);
        expectError(db::ErrorCode::InvalidArgument, [&] { RecordFilter::parse(QString::fromUtf8(bad), resolve); });
    }
    expectError(db::ErrorCode::ItemNotFound, [&] { RecordFilter::parse(QStringLiteral("Nosuch = 1"), resolve); });
}

TEST(RecordFilter, SortKeys)
{
    const auto keys = db::detail::parseSort(QStringLiteral("Mamon, [Diem] DESC, hoten asc"), resolve);
    ASSERT_EQ(keys.size(), 3);
    EXPECT_EQ(keys[0].column, 1);
    EXPECT_FALSE(keys[0].descending);
    EXPECT_EQ(keys[1].column, 2);
    EXPECT_TRUE(keys[1].descending);
    EXPECT_EQ(keys[2].column, 6);
    EXPECT_FALSE(keys[2].descending);
    expectError(db::ErrorCode::ItemNotFound, [&] { db::detail::parseSort(QStringLiteral("Nosuch"), resolve); });
    expectError(db::ErrorCode::InvalidArgument, [&] { db::detail::parseSort(QStringLiteral("Mamon,"), resolve); });

    using db::detail::compareForSort;
    EXPECT_LT(compareForSort(QVariant(), qint64(-5)), 0);
    EXPECT_LT(compareForSort(qint64(2), 2.5), 0);
    EXPECT_LT(compareForSort(qint64(10), QStringLiteral("1")), 0);
    EXPECT_EQ(compareForSort(u8("đức"), u8("ĐỨC")), 0);
    EXPECT_LT(compareForSort(QStringLiteral("apple"), QStringLiteral("Banana")), 0);
}
