// The judging of a candidate shared by every report: the mark his records
// give a subject, and the weight of a coefficient as the store holds it (the
// pass over a grade weighs the stored value as SQL would: a Null, a decimal,
// a text or a blob), with the rounding of a decimal divisor.
#include "platform/db/Connection.h"
#include "statistics/CandidateResults.h"

#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <limits>

using namespace Qt::StringLiterals;
using namespace statistics;

TEST(ResultAccumulator, RecordedMarkLooksAtTheRecordOnlyWithoutAMark)
{
    const struct
    {
        bool recorded, sat;
        std::optional<double> mark;
        double expected;
    } cases[] = {
        {false, false, 7, Absent}, // no record: the stored mark is not even asked
        {true, false, 7, 7},       // a mark is used even when the record says he did not sit
        {true, true, 0, 0},           {true, true, std::nullopt, SatWithoutMark},
        {true, false, std::nullopt, Absent},
    };
    for (const auto& c : cases) {
        bool asked = false;
        const double mark = RecordedMark(c.recorded, c.sat, [&] {
            asked = true;
            return c.mark;
        });
        EXPECT_EQ(mark, c.expected) << c.recorded << c.sat;
        EXPECT_EQ(asked, c.recorded);
    }
}

TEST(ResultAccumulator, StoredCoefficientsWeighAsSqlWeighsThem)
{
    QTemporaryDir dir;
    db::Connection c = db::Connection::open(dir.filePath(u"w.db"_s), db::Connection::OpenMode::Create);
    c.execute(u"CREATE TABLE W (Coefficient)"_s); // no affinity: every value stays as given
    const struct
    {
        const char* stored; // an SQL literal
        double value;
        bool counts, decimal;
    } cases[] = {
        {"NULL", 0, false, false}, {"2", 2, true, false},   {"0", 0, false, false},   {"-1", -1, false, false},
        {"1.5", 1.5, true, true},  {"0.0", 0, false, true}, {"'3ab'", 3, true, true}, {"'x'", 0, true, true},
        {"x''", 0, true, true},    {"x'32'", 2, true, true},
    };
    for (const auto& k : cases) {
        db::Statement row(c, u"SELECT "_s + QString::fromLatin1(k.stored));
        ASSERT_TRUE(row.step());
        const Weight w = Weight::Stored(row, 0);
        EXPECT_EQ(w.value, k.value) << k.stored;
        EXPECT_EQ(w.counts, k.counts) << k.stored;
        if (w.counts) {
            EXPECT_EQ(w.decimal, k.decimal) << k.stored;
        }
    }

    // A decimal sum of coefficients is made a whole divisor as SQLite itself
    // makes a decimal whole: its own round() (the program's connections
    // replace ROUND with the banker's), then CAST, which holds a number beyond
    // the whole numbers at their ends; a NaN is bound as Null.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    sqlite3_stmt* cast = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT CAST(round(?1) AS INTEGER)", -1, &cast, nullptr), SQLITE_OK);
    const double infinity = std::numeric_limits<double>::infinity();
    for (const double sum :
         {0.5, 1.5, 2.5, 2.4999, 3.7, -0.5, -1.5, 0.49999999999999994, 4503599627370495.5, 4503599627370497.0,
          9007199254740993.0, 9223372036854774784.0, 9223372036854775808.0, -9223372036854775808.0, 1e300, -1e300,
          infinity, -infinity, std::numeric_limits<double>::quiet_NaN()}) {
        sqlite3_bind_double(cast, 1, sum);
        ASSERT_EQ(sqlite3_step(cast), SQLITE_ROW);
        EXPECT_EQ(WholeDivisor(sum), sqlite3_column_int64(cast, 0)) << sum;
        sqlite3_reset(cast);
    }
    sqlite3_finalize(cast);

    const auto judged = [](std::initializer_list<std::pair<Weight, double>> subjects) {
        ResultAccumulator a;
        for (const auto& [w, mark] : subjects)
            a.add(w, mark);
        return a.result();
    };
    const Weight decimal15{1.5, true, true}, whole1 = Weight::Whole(1), text{0, true, true};
    // 1.5 + 1 = 2.5 → 3: (13.5 + 6) / 3 = 6.5, every mark at least 6: Khá.
    const ExamResult r = judged({{decimal15, 9}, {whole1, 6}});
    EXPECT_DOUBLE_EQ(r.total, 19.5);
    EXPECT_DOUBLE_EQ(r.average, 6.5);
    EXPECT_EQ(r.category, Kha);
    // Whole coefficients alone keep a whole divisor: 19 / 2.
    EXPECT_DOUBLE_EQ(judged({{Weight::Whole(1), 9}, {whole1, 10}}).average, 9.5);
    // A text coefficient adds nothing, but its subject counts: an absence in
    // it fails the candidate, a mark below 6 keeps him from Khá.
    EXPECT_EQ(judged({{whole1, 9}, {text, Absent}}).category, KhongDat);
    const ExamResult low = judged({{whole1, 9}, {text, 5}});
    EXPECT_DOUBLE_EQ(low.average, 9);
    EXPECT_EQ(low.category, TrungBinh);
    // A subject that does not count is nowhere, whatever its mark.
    EXPECT_EQ(judged({{whole1, 9}, {Weight::Whole(0), Absent}, {Weight{}, 0}}).category, Gioi);

    // Coefficients beyond the whole numbers weigh as the SQL over the stored
    // values weighs them, SUM(coefficient × mark) ÷ CAST(round(SUM(coefficient)) AS INTEGER):
    // the text '1e300' makes the divisor 9223372036854775807.
    const auto stored = [&](const char* literal) {
        db::Statement row(c, u"SELECT "_s + QString::fromLatin1(literal));
        EXPECT_TRUE(row.step());
        return Weight::Stored(row, 0);
    };
    const ExamResult huge = judged({{stored("'1e300'"), 8}, {whole1, 9}});
    sqlite3_stmt* average = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw,
                                 "SELECT SUM(c * m) / CAST(round(SUM(c)) AS INTEGER) FROM "
                                 "(SELECT '1e300' AS c, 8 AS m UNION ALL SELECT 1, 9)",
                                 -1, &average, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(average), SQLITE_ROW);
    EXPECT_DOUBLE_EQ(huge.average, sqlite3_column_double(average, 0));
    sqlite3_finalize(average);
    sqlite3_close(raw);
    EXPECT_EQ(huge.category, Gioi); // every mark at least 7
    // Whole coefficients whose sum passes the largest whole number: held there.
    const Weight largest = stored("9223372036854775807");
    EXPECT_EQ(largest.whole, std::numeric_limits<qint64>::max());
    EXPECT_DOUBLE_EQ(judged({{largest, 8}, {largest, 8}}).average, 16);
}
