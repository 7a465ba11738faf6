// The totals of a group's rooms: coefficients, letter-marked subjects under
// both scoring types, candidates without a total (a subject sat without a
// mark, nothing to total) whose stale totals are cleared, totals rounded to
// two decimals before they are stored, the other group and the rooms not
// chosen left alone, a cancel writing nothing, and the percent read-out.
#include "marks/MarkTotals.h"

#include "MarkTotalsFixture.h"
#include "common/Progress.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QMap>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;
using namespace marktotals;

namespace {

class MarkTotalsTest : public testsupport::MarkTotalsFixture
{
protected:
    void SetUp() override
    {
        MarkTotalsFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        fillExam();
    }

    QMap<QString, QVariant> totals()
    {
        QMap<QString, QVariant> out;
        for (const QString& p : {u"HS01"_s, u"HS02"_s, u"HS03"_s, u"HS04"_s, u"HS05"_s, u"HS06"_s, u"HS07"_s, u"HS08"_s,
                                 u"HS09"_s, u"HS10"_s})
            out.insert(p, total(p));
        return out;
    }
};

TEST_F(MarkTotalsTest, TotalsOfTheChosenRoomsUnderEitherScoringType)
{
    const QVariant none;
    struct Case
    {
        int scoringType;
        qint64 missing;
        QMap<QString, QVariant> expected;
    };
    const Case cases[] = {
        // Only numeric subjects: the letter subject neither adds nor is missed.
        {0,
         2,
         {{u"HS01"_s, 21.25},
          {u"HS02"_s, 7.3},
          {u"HS03"_s, none},
          {u"HS04"_s, none},
          {u"HS05"_s, 23.75},
          {u"HS06"_s, none},
          {u"HS07"_s, 8.0},
          {u"HS08"_s, 77.0},
          {u"HS09"_s, 33.0},
          {u"HS10"_s, 0.3}}},
        // Letter subjects too, added unweighted at their grades' values.
        {1,
         3,
         {{u"HS01"_s, 30.25},
          {u"HS02"_s, 14.3},
          {u"HS03"_s, none},
          {u"HS04"_s, none},
          {u"HS05"_s, none},
          {u"HS06"_s, none},
          {u"HS07"_s, 8.0},
          {u"HS08"_s, 77.0},
          {u"HS09"_s, 33.0},
          {u"HS10"_s, 0.3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scoringType);
        const TotalsPlan plan = ComputeTotals(YearConnection, u"01"_s, {2, 1}, quint8(c.scoringType));
        EXPECT_EQ(plan.candidates.size(), 8);
        EXPECT_EQ(plan.count(Outcome::MissingMark), c.missing);
        EXPECT_EQ(plan.count(Outcome::NothingToTotal), 1); // HS06
        ASSERT_TRUE(StoreTotals(YearConnection, plan));
        const QMap<QString, QVariant> stored = totals();
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            const QVariant got = stored.value(it.key());
            if (it.value().isNull()) {
                EXPECT_TRUE(got.isNull()) << got.toString().toStdString();
            } else {
                // Exactly the double nearest the decimal total: 7.3, never
                // 7.30000019; 0.3, never 0.30000000000000004.
                EXPECT_EQ(got.toDouble(), it.value().toDouble());
                EXPECT_EQ(QString::number(got.toDouble(), 'g', 7), QString::number(it.value().toDouble()));
            }
        }
        // A second run over the same rooms writes the same values.
        ASSERT_TRUE(StoreTotals(YearConnection, ComputeTotals(YearConnection, u"01"_s, {1, 2}, quint8(c.scoringType))));
        EXPECT_EQ(totals(), stored);
    }
}

TEST_F(MarkTotalsTest, CancelWritesNothing)
{
    const QMap<QString, QVariant> before = totals();
    SilentProgress progress;
    progress.cancelAtStep = 5;
    const ProgressScope installed(progress);
    const TotalsPlan plan = ComputeTotals(YearConnection, u"01"_s, {1, 2}, 0);
    EXPECT_FALSE(StoreTotals(YearConnection, plan));
    EXPECT_EQ(progress.total, 8);
    EXPECT_EQ(progress.ends, progress.starts);
    EXPECT_EQ(totals(), before);
}

TEST_F(MarkTotalsTest, MarksSavedByASecondWriterAreTotalledOrRefuseTheRun)
{
    // A second copy of the program on the same data.
    db::Connection other = db::Connection::open(YearDbPath);
    const auto otherSaves = [&other](const QString& pupil, const QVariant& mark) {
        other.execute(u"UPDATE exmDiem SET MarkValue = ? WHERE MaHocSinh = ? AND MaMon = 'TO'"_s, {mark, pupil});
    };

    // A mark saved after the plan was read and before it is written is
    // totalled: the plan is read again under the write lock.
    const TotalsPlan plan = ComputeTotals(YearConnection, u"01"_s, {1, 2}, 0);
    otherSaves(u"HS01"_s, 8.5);
    ASSERT_TRUE(StoreTotals(YearConnection, plan));
    EXPECT_EQ(total(u"HS01"_s).toDouble(), 2 * 8.5 + 6.25);
    // So is one saved through this program's own connection.
    const TotalsPlan again = ComputeTotals(YearConnection, u"01"_s, {1, 2}, 0);
    addMark(u"HS01"_s, u"LY"_s, 1); // no subject of the group: nothing changes
    YearConnection.execute(u"UPDATE exmDiem SET MarkValue = 9 WHERE MaHocSinh = 'HS01' AND MaMon = 'TO'"_s);
    ASSERT_TRUE(StoreTotals(YearConnection, again));
    EXPECT_EQ(total(u"HS01"_s).toDouble(), 2 * 9 + 6.25);

    // A writer holding the lock is waited for, and its marks totalled.
    {
        db::Transaction holding(other);
        otherSaves(u"HS07"_s, 4.5);
        std::thread finish([&holding] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            holding.commit();
        });
        const bool stored = StoreTotals(YearConnection, ComputeTotals(YearConnection, u"01"_s, {1, 2}, 0));
        finish.join();
        ASSERT_TRUE(stored);
        EXPECT_EQ(total(u"HS07"_s).toDouble(), 9.0);
    }

    // One that holds it past the wait refuses the run as busy, writing nothing.
    YearConnection.execute(u"PRAGMA busy_timeout = 100"_s);
    {
        db::Transaction holding(other);
        otherSaves(u"HS07"_s, 5);
        try {
            StoreTotals(YearConnection, ComputeTotals(YearConnection, u"01"_s, {1, 2}, 0));
            ADD_FAILURE() << "totals written past a writer holding the lock";
        } catch (const db::DbException& e) {
            EXPECT_EQ(e.number(), db::ErrorCode::Busy);
        }
        EXPECT_FALSE(YearConnection.inTransaction());
    }
    YearConnection.execute(u"PRAGMA busy_timeout = 5000"_s);
    EXPECT_EQ(total(u"HS07"_s).toDouble(), 9.0);

    // A mark gone missing since the user was told of none refuses the run.
    const TotalsPlan complete = ComputeTotals(YearConnection, u"02"_s, {1}, 0);
    ASSERT_EQ(complete.count(Outcome::MissingMark), 0);
    otherSaves(u"HS08"_s, QVariant());
    EXPECT_THROW(StoreTotals(YearConnection, complete), db::DbException);
    EXPECT_EQ(total(u"HS08"_s).toDouble(), 77.0);
    // Told of some missing already, the user agreed to leave them out.
    const TotalsPlan missing = ComputeTotals(YearConnection, u"01"_s, {1, 2}, 0);
    ASSERT_GT(missing.count(Outcome::MissingMark), 0);
    otherSaves(u"HS10"_s, QVariant());
    ASSERT_TRUE(StoreTotals(YearConnection, missing));
    EXPECT_TRUE(total(u"HS10"_s).isNull());
    other.close();
}

TEST_F(MarkTotalsTest, RoomsWithoutCandidatesGiveAnEmptyPlan)
{
    for (const QList<qint64>& rooms : {QList<qint64>{}, QList<qint64>{9}}) {
        const TotalsPlan plan = ComputeTotals(YearConnection, u"01"_s, rooms, 1);
        EXPECT_TRUE(plan.candidates.isEmpty());
        EXPECT_TRUE(StoreTotals(YearConnection, plan));
    }
    // A group with rooms but no subjects: nothing to total, stale totals go.
    const TotalsPlan plan = ComputeTotals(YearConnection, u"02"_s, {1}, 0);
    ASSERT_EQ(plan.candidates.size(), 1);
    EXPECT_EQ(plan.candidates.at(0).result.outcome, Outcome::Total);
    YearConnection.execute(u"DELETE FROM exmPhanNhomMon WHERE MaNhom = '02'"_s);
    ASSERT_TRUE(StoreTotals(YearConnection, ComputeTotals(YearConnection, u"02"_s, {1}, 0)));
    EXPECT_TRUE(total(u"HS08"_s).isNull());
}

TEST_F(MarkTotalsTest, ReadsTheScoringTypeOfTheExamRow)
{
    EXPECT_EQ(ReadScoringType(YearConnection).state, ScoringType::Value);
    setScoringType(1);
    EXPECT_EQ(ReadScoringType(YearConnection).value, 1);
    setScoringType(QVariant());
    EXPECT_EQ(ReadScoringType(YearConnection).state, ScoringType::Null);
    YearConnection.execute(u"UPDATE exmInfo SET ExamCode = 'sys'"_s);
    EXPECT_EQ(ReadScoringType(YearConnection).state, ScoringType::NoRow);
}

TEST_F(MarkTotalsTest, ListsAGroupsRoomsAscending)
{
    addCandidate(u"HS11"_s, u"01"_s, QVariant(), 0);
    addCandidate(u"HS12"_s, u"01"_s, 0, 0);
    EXPECT_EQ(LoadGroupRooms(YearConnection, u"01"_s), (QList<qint64>{0, 1, 2, 3}));
    EXPECT_TRUE(LoadGroupRooms(YearConnection, u"03"_s).isEmpty());
    EXPECT_TRUE(LoadGroupRooms(YearConnection, u"0' OR '1'='1"_s).isEmpty());
}

TEST(MarkTotalsRounding, TwoDecimalsHalvesAwayFromZero)
{
    const struct
    {
        double value, rounded;
    } cases[] = {{21.25, 21.25}, {2 * 3.65, 7.3}, {double(7.3f), 7.3}, {0.1 * 2 + 0.1, 0.3}, {1.005, 1.01},
                 {2.675, 2.68},  {0.125, 0.13},   {8.334, 8.33},       {8.3349, 8.33},       {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundTotal(c.value), c.rounded) << c.value;
}

TEST(MarkTotalsReadout, PercentShownAfterEachTotal)
{
    const auto shown = [](qint64 candidates) {
        PercentReadout readout{.candidates = candidates};
        QStringList texts;
        for (qint64 done = 1; done <= std::max<qint64>(candidates, 1); ++done)
            texts << readout.advance(done);
        EXPECT_TRUE(readout.complete);
        return texts;
    };
    const QStringList thirty = shown(30);
    EXPECT_EQ(thirty.first(), u"3%"_s);
    EXPECT_EQ(thirty.at(28), u"87%"_s);
    EXPECT_EQ(thirty.last(), u"100%"_s);
    const QStringList many = shown(250); // one more percent every third total
    EXPECT_EQ(many.mid(0, 6), (QStringList{u"0%"_s, u"0%"_s, u"1%"_s, u"1%"_s, u"1%"_s, u"2%"_s}));
    EXPECT_EQ(many.at(248), u"83%"_s);
    EXPECT_EQ(many.last(), u"100%"_s);
    EXPECT_EQ(shown(0), QStringList{u"100%"_s}); // no candidate: no division
}

} // namespace
