// The database layer's statement of SQLite's value order and NOCASE, checked
// against SQLite itself on a table of values: every pair compared with < and
// = under both collations, and ORDER BY over all of them; values of other
// types compared as what the binding stores for them compares.
#include "platform/db/ValueOrder.h"

#include "DbTestSupport.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <QList>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using db::Collation;

namespace {

// Builds the QString from an explicit byte count so embedded NUL bytes survive; a plain C-string
// conversion would stop at the first NUL and turn "a\0b" into "a".
QString utf8(const char* bytes, qsizetype n)
{
    return QString::fromUtf8(QByteArrayView(bytes, n));
}

// The values are shared by both SQLite-checked tests: Null, integers, doubles, texts and blobs.
// Each value's position in the list is its row id in SortsAsOrderBySorts.
QList<QVariant> caseTable()
{
    // The values near 2^53 check that integers and doubles are compared exactly. 9007199254740993
    // converted to a double rounds to 9007199254740992.0, so a comparison made through doubles
    // would call the two equal.
    return {
        QVariant(),
        QVariant(qint64(0)),
        QVariant(qint64(1)),
        QVariant(qint64(-1)),
        QVariant(qint64(2)),
        QVariant(std::numeric_limits<qint64>::max()),
        QVariant(qint64(9007199254740993)), // above 2^53: no double holds it
        QVariant(1.0),
        QVariant(1.5),
        QVariant(-0.5),
        QVariant(9007199254740992.0),
        QVariant(1e300),
        QVariant(QString()),
        QVariant(QStringLiteral("1")),
        QVariant(QStringLiteral("10")),
        QVariant(QStringLiteral("a")),
        QVariant(QStringLiteral("A")),
        QVariant(QStringLiteral("b")),
        QVariant(QStringLiteral("B")),
        QVariant(QStringLiteral("ab")),
        QVariant(QStringLiteral("aB")),
        QVariant(QStringLiteral("Ab")),
        QVariant(QStringLiteral("Z")),
        QVariant(QStringLiteral("_")), // between 'Z' and 'a': folding to capitals would misplace it
        QVariant(QStringLiteral("[")),
        QVariant(utf8("a\0b", 3)),
        QVariant(utf8("a\0c", 3)), // NOCASE stops at the NUL: equal to "a\0b"
        QVariant(utf8("A\0c", 3)),
        QVariant(utf8("a\0", 2)),
        QVariant(utf8("a\0bc", 4)),
        QVariant(utf8("a\0\xC3\xA9", 4)), // "a\0é": as many bytes as "a\0bc"
        QVariant(utf8("\0", 1)),
        QVariant(QStringLiteral("é")),
        QVariant(QStringLiteral("É")),
        QVariant(QStringLiteral("đ")),
        QVariant(QStringLiteral("Đ")),
        QVariant(QStringLiteral("\uE000")),
        QVariant(QStringLiteral("😀")), // above U+E000 by code point, below it by UTF-16 unit
        QVariant(QByteArray()),
        QVariant(QByteArray("A")),
        QVariant(QByteArray("a")),
        QVariant(QByteArray("\0", 1)),
        QVariant(QByteArray("a\0b", 3)),
    };
}

// Maps each QVariant type used in the table to the matching SQLite storage class. Any other type,
// including an invalid QVariant, is bound as Null.
void bind(sqlite3_stmt* s, int index, const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong: sqlite3_bind_int64(s, index, v.toLongLong()); break;
    case QMetaType::Double: sqlite3_bind_double(s, index, v.toDouble()); break;
    case QMetaType::QString: {
        const QByteArray bytes = v.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because `bytes` is destroyed when this
        // case block ends.
        sqlite3_bind_text(s, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        // Passing "" keeps the pointer non-null for an empty array. With a null pointer,
        // sqlite3_bind_blob binds Null instead of a zero-length blob.
        sqlite3_bind_blob(s, index, bytes.isEmpty() ? "" : bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    default: sqlite3_bind_null(s, index);
    }
}

// Builds the label shown in SCOPED_TRACE. Blobs are printed as hex so NUL and other unprintable
// bytes stay readable; numbers and texts are printed through toString.
std::string shown(const QVariant& v)
{
    if (v.isNull())
        return "NULL";
    const std::string kind = v.typeId() == QMetaType::QByteArray ? "blob "
        : v.typeId() == QMetaType::QString                      ? "text "
                                                                 : "number ";
    return kind + (v.typeId() == QMetaType::QByteArray ? v.toByteArray().toHex() : v.toString().toUtf8()).toStdString();
}

// Reduces any comparison result to -1, 0 or 1, so the checks need only the sign from
// CompareValues. For example, 7 gives 1 - 0 = 1.
int signOf(int r)
{
    return (r > 0) - (r < 0);
}

// Each test gets a fresh in-memory database and reads SQLite's own answers through the raw C API.
// Those answers therefore do not depend on the database layer being tested.
class ValueOrderTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(sqlite3_open(":memory:", &m_db), SQLITE_OK); }
    void TearDown() override { sqlite3_close(m_db); }

    // Uses EXPECT rather than ASSERT because ASSERT cannot be used in a function that returns a
    // value. When preparing fails, sqlite3_prepare_v2 leaves s null.
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(m_db);
        return s;
    }

    sqlite3* m_db = nullptr;
};

TEST_F(ValueOrderTest, EveryPairComparesAsSqliteComparesIt)
{
    const QList<QVariant> values = caseTable();
    // One statement serves every pair. Columns 0 and 1 give the BINARY < and =, columns 2 and 3
    // the NOCASE ones; ?1 and ?2 are each bound once and used twice.
    sqlite3_stmt* s = prepare("SELECT ?1 < ?2, ?1 = ?2, ?1 < ?2 COLLATE NOCASE, ?1 = ?2 COLLATE NOCASE");
    // Every ordered pair is checked, including each value against itself.
    for (const QVariant& a : values) {
        for (const QVariant& b : values) {
            // In SQL, < and = against Null yield Null, so these pairs are checked against the rule
            // directly. For a Null and 1 the expected sign is 0 - 1 = -1; for two Nulls it is 0.
            if (a.isNull() || b.isNull()) {
                // Null is equal to Null and before every other value.
                EXPECT_EQ(signOf(db::CompareValues(a, b, Collation::Binary)), int(b.isNull()) - int(a.isNull()));
                continue; // SQL compares no Null with < or =
            }
            SCOPED_TRACE(shown(a) + " against " + shown(b));
            bind(s, 1, a);
            bind(s, 2, b);
            ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
            // Turns the 0/1 results of < and = into a sign. For "a" against "A" under NOCASE, <
            // gives 0 and = gives 1, so the sign is 0.
            const auto sqliteSign = [&](int less) {
                return sqlite3_column_int(s, less) ? -1 : sqlite3_column_int(s, less + 1) ? 0 : 1;
            };
            const int binary = sqliteSign(0);
            const int noCase = sqliteSign(2);
            // Resets the statement before the next pair is bound, because SQLite rejects binds on
            // a statement that has been stepped but not reset.
            sqlite3_reset(s);
            EXPECT_EQ(signOf(db::CompareValues(a, b, Collation::Binary)), binary);
            EXPECT_EQ(signOf(db::CompareValues(a, b, Collation::NoCase)), noCase);
            // For text pairs, every text entry point must agree with SQLite: QString, UTF-8, and
            // the NOCASE keys. Two keys are equal exactly when NOCASE calls the texts equal.
            if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
                const QString x = a.toString(), y = b.toString();
                EXPECT_EQ(signOf(db::CompareTexts(x, y, Collation::Binary)), binary);
                EXPECT_EQ(signOf(db::CompareTexts(x, y, Collation::NoCase)), noCase);
                EXPECT_EQ(signOf(db::CompareUtf8(x.toUtf8(), y.toUtf8(), Collation::Binary)), binary);
                EXPECT_EQ(signOf(db::CompareNoCase(x.toUtf8(), y.toUtf8())), noCase);
                EXPECT_EQ(db::NoCaseKey(x) == db::NoCaseKey(y), noCase == 0);
                EXPECT_EQ(db::NoCaseKeyUtf8(x.toUtf8()) == db::NoCaseKeyUtf8(y.toUtf8()), noCase == 0);
            }
        }
    }
    sqlite3_finalize(s);
}

TEST_F(ValueOrderTest, SortsAsOrderBySorts)
{
    const QList<QVariant> values = caseTable();
    // Column v has no declared type, so each value is stored as it was bound. Its row id i is its
    // index in values.
    ASSERT_EQ(sqlite3_exec(m_db, "CREATE TABLE t (i INTEGER PRIMARY KEY, v)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* add = prepare("INSERT INTO t (i, v) VALUES (?, ?)");
    for (qsizetype i = 0; i < values.size(); ++i) {
        sqlite3_bind_int64(add, 1, i);
        bind(add, 2, values.at(i));
        ASSERT_EQ(sqlite3_step(add), SQLITE_DONE);
        sqlite3_reset(add);
    }
    sqlite3_finalize(add);
    // ORDER BY ..., i breaks ties by list index, which is the order stable_sort keeps over the
    // indices 0..n-1. Values that compare equal, such as 1 and 1.0, or "a" and "A" under NOCASE,
    // must therefore come out in the same order on both sides.
    for (const Collation collation : {Collation::Binary, Collation::NoCase}) {
        sqlite3_stmt* read = prepare(collation == Collation::Binary ? "SELECT i FROM t ORDER BY v, i"
                                                                    : "SELECT i FROM t ORDER BY v COLLATE NOCASE, i");
        std::vector<qsizetype> sqliteOrder;
        while (sqlite3_step(read) == SQLITE_ROW)
            sqliteOrder.push_back(sqlite3_column_int64(read, 0));
        sqlite3_finalize(read);
        // Starts as the identity order 0..n-1 and is then sorted with CompareValues.
        std::vector<qsizetype> ours(size_t(values.size()));
        for (qsizetype i = 0; i < values.size(); ++i)
            ours[size_t(i)] = i;
        std::stable_sort(ours.begin(), ours.end(), [&](qsizetype x, qsizetype y) {
            return db::CompareValues(values.at(x), values.at(y), collation) < 0;
        });
        EXPECT_EQ(ours, sqliteOrder) << (collation == Collation::Binary ? "BINARY" : "NOCASE");
    }
}

TEST_F(ValueOrderTest, NoCaseFoldsOnlyAsciiLetters)
{
    // The named quirks, spelled out beside the table.
    EXPECT_EQ(db::CompareNoCase("ABC", "abc"), 0);
    EXPECT_GT(db::CompareNoCase("Z", "_"), 0); // read as 'z', after '_' (as capitals it would come before)
    EXPECT_NE(db::CompareTexts(u"Đ", u"đ", Collation::NoCase), 0);
    // Case folding stops at the NUL and both texts have 3 bytes, so the differing 'x' and 'y'
    // after the NUL are never compared.
    EXPECT_EQ(db::CompareNoCase(QByteArrayView("a\0x", 3), QByteArrayView("A\0y", 3)), 0);
    // The parts before the NUL match, so the tie is broken by byte length: 3 bytes come before 4.
    EXPECT_LT(db::CompareNoCase(QByteArrayView("a\0x", 3), QByteArrayView("a\0xy", 4)), 0);
    // BINARY compares past the NUL, so 'y' after it beats 'x'.
    EXPECT_GT(db::CompareUtf8(QByteArrayView("a\0y", 3), QByteArrayView("a\0x", 3), Collation::Binary), 0);
    // Only the ASCII letters are raised to capitals; '-' and the digits stay as they are.
    EXPECT_EQ(db::NoCaseKey(QStringLiteral("ma-01")), QStringLiteral("MA-01"));
    // 1 equals 1.0, and an integer beyond a double's reach stays apart.
    EXPECT_EQ(db::CompareValues(qint64(1), 1.0, Collation::Binary), 0);
    EXPECT_GT(db::CompareValues(qint64(9007199254740993), 9007199254740992.0, Collation::Binary), 0);
    // NaN counts as Null, matching the stored Null for the NaN float in the binding test below.
    EXPECT_EQ(db::CompareValues(std::numeric_limits<double>::quiet_NaN(), QVariant(), Collation::Binary), 0);
}

// Values of the types the binding turns into another form (Booleans, dates
// and times, unsigned and narrow whole numbers, a Null of a type) compare as
// what it stores for them: each is bound into a table through the database
// layer, and SQLite compares the stored values pair by pair.
TEST(ValueOrderBinding, ValuesOfEveryTypeCompareAsTheirStoredFormsCompare)
{
    const QDate date(2024, 2, 29);
    // Each entry's position is its row id. The checks at the end read rows 1, 11, 16, 19 and 27 by
    // index, so inserting or moving entries shifts them.
    const QList<QVariant> values = {
        QVariant(),
        QVariant(true),  // stored -1
        QVariant(false), // stored 0
        QVariant(qint64(-1)),
        QVariant(qint64(1)),
        QVariant(int(-1)),
        QVariant(uint(7)),
        QVariant::fromValue(short(-3)),
        QVariant(std::numeric_limits<qint64>::max()),
        QVariant(quint64(std::numeric_limits<qint64>::max())),
        QVariant(quint64(std::numeric_limits<qint64>::max()) + 1), // 2^63: a decimal, as SQLite reads it
        QVariant(std::numeric_limits<quint64>::max()),             // not -1
        QVariant(9223372036854775808.0),
        QVariant(1.5f),
        QVariant(std::numeric_limits<float>::quiet_NaN()), // stored Null
        QVariant(date),
        QVariant(QDateTime(date, QTime(13, 5, 9, 250))), // the milliseconds are not stored
        QVariant(QDateTime(date, QTime(13, 5, 9))),
        QVariant(QDateTime(date, QTime(0, 0))),
        QVariant(QTime(13, 5, 9)), // on day zero
        QVariant(QTime(0, 0)),
        QVariant(QStringLiteral("2024-02-29")),
        QVariant(QStringLiteral("2024-02-29 13:05:09")),
        QVariant(QStringLiteral("2024-02-29T13:05:09")),
        QVariant(QStringLiteral("1899-12-30 13:05:09")),
        QVariant(QStringLiteral("13:05:09")),
        QVariant(QStringLiteral("true")),
        QVariant(QMetaType::fromType<int>()),     // a Null of a type: its default, 0
        QVariant(QMetaType::fromType<QString>()), // the empty text
        QVariant(QStringLiteral("")),
        QVariant(QChar(u'A')),
        QVariant(QStringLiteral("a")),
        QVariant(QByteArray("a")),
        QVariant::fromValue(nullptr),
    };
    // Binds through the database layer rather than raw SQLite, so the stored values are the forms
    // that layer produces.
    testsupport::TempDir dir;
    db::Connection c = db::Connection::open(dir.file(QStringLiteral("v.db")), db::Connection::OpenMode::Create);
    c.execute(QStringLiteral("CREATE TABLE t (i INTEGER PRIMARY KEY, v)")); // no affinity: stored as bound
    {
        // All inserts are committed together at once.commit().
        db::Transaction once(c);
        db::Statement add(c, QStringLiteral("INSERT INTO t (i, v) VALUES (?, ?)"));
        for (qsizetype i = 0; i < values.size(); ++i) {
            // Binds the row id and the value, then resets so the same statement takes the next
            // row.
            add.bindAll({qint64(i), values.at(i)});
            add.execute();
            add.reset();
        }
        once.commit();
    }
    // Joining t with itself gives every ordered pair, including each row against itself. The IS
    // NULL columns report which stored values are Null, because which inputs end up stored as Null
    // is up to the binding (the NaN float, for one).
    db::Statement pairs(c,
                        QStringLiteral("SELECT x.i, y.i, x.v IS NULL, y.v IS NULL, x.v < y.v, x.v = y.v, "
                                       "x.v < y.v COLLATE NOCASE, x.v = y.v COLLATE NOCASE FROM t x, t y"));
    int compared = 0;
    while (pairs.step()) {
        // Columns 0 and 1 are row ids, which are indices into values.
        const QVariant& a = values.at(pairs.value(0).toLongLong());
        const QVariant& b = values.at(pairs.value(1).toLongLong());
        // typeName() can be null for an invalid QVariant, so "invalid" is printed in its place.
        SCOPED_TRACE(std::string(a.typeName() ? a.typeName() : "invalid") + " " + a.toString().toStdString()
                     + " against " + (b.typeName() ? b.typeName() : "invalid") + " " + b.toString().toStdString());
        const bool nullA = pairs.value(2).toLongLong() != 0, nullB = pairs.value(3).toLongLong() != 0;
        // Nullness is read from the stored value, but CompareValues is given the original
        // QVariant. It must therefore treat those inputs as Null as well.
        if (nullA || nullB) {
            EXPECT_EQ(signOf(db::CompareValues(a, b, Collation::Binary)), int(nullB) - int(nullA));
            continue;
        }
        const auto sqliteSign = [&](int less) {
            return pairs.value(less).toLongLong() ? -1 : pairs.value(less + 1).toLongLong() ? 0 : 1;
        };
        // Columns 4 and 5 give the BINARY result, columns 6 and 7 the NOCASE one.
        EXPECT_EQ(signOf(db::CompareValues(a, b, Collation::Binary)), sqliteSign(4));
        EXPECT_EQ(signOf(db::CompareValues(a, b, Collation::NoCase)), sqliteSign(6));
        ++compared;
    }
    // Guards against the loop passing without comparing anything, as it would if the join returned
    // no rows.
    EXPECT_GT(compared, 0);
    // The forms named above, as stored.
    const auto stored
        = [&](qsizetype i) { return c.scalar(QStringLiteral("SELECT v FROM t WHERE i = ?"), {qint64(i)}); };
    // true is stored as the integer -1.
    EXPECT_EQ(stored(1), QVariant(qint64(-1)));
    // The largest quint64 is stored as a double, not wrapped to -1.
    EXPECT_EQ(stored(11), QVariant(18446744073709551615.0));
    // The value stored for the date-time with milliseconds is this text: the milliseconds are
    // dropped and a space separates date and time.
    EXPECT_EQ(stored(16), QVariant(QStringLiteral("2024-02-29 13:05:09")));
    // A QTime is stored as text with the day-zero date in front.
    EXPECT_EQ(stored(19), QVariant(QStringLiteral("1899-12-30 13:05:09")));
    // The typed Null int is stored as its default, 0.
    EXPECT_EQ(stored(27), QVariant(qint64(0)));
}

} // namespace
