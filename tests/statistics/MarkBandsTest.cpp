// Bands, their labels and membership, the counting of one subject's marks,
// the results and categories of candidates and a class's tally: pure
// functions, checked against hand-worked figures.
#include "common/SmallHelpers.h"
#include "statistics/CandidateResults.h"
#include "statistics/MarkBands.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace statistics;

namespace {

// Wraps a double as a present mark, so mark lists can mix real marks with std::nullopt rows that
// hold no value.
std::optional<double> m(double v)
{
    return v;
}

} // namespace

TEST(MarkBands, DefaultBandsLabelsAndMembership)
{
    // Labels follow each band's place: the top band is closed at both ends, the middle ones
    // include only their lower bound, the one above zero is open, and the last is exactly zero.
    const std::vector<MarkRange> bands = BandsFromBounds(DefaultBounds());
    ASSERT_EQ(bands.size(), 5u);
    const QStringList labels{u"8<=Điểm<=10"_s, u"6.5<=Điểm<8"_s, u"5<=Điểm<6.5"_s, u"0<Điểm<5"_s, u"Điểm=0"_s};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(bands[size_t(k)].label, labels[k]);

    // The first band holding the mark; -1 for none.
    const struct
    {
        double mark;
        int band;
    } cases[]
        = {{10, 0}, {8, 0}, {7.99, 1}, {6.5, 1}, {6.49, 2}, {5, 2}, {4.99, 3}, {0.25, 3}, {0, 4}, {10.5, -1}, {-1, -1}};
    // The search stops at the first band holding the mark: 8 lands in band 0 because its lower
    // bound is included, while 7.99 falls to band 1; 10.5 and -1 are in no band at all.
    for (const auto& c : cases) {
        int found = -1;
        for (size_t k = 0; k < bands.size() && found < 0; ++k)
            if (bands[k].contains(c.mark))
                found = int(k);
        EXPECT_EQ(found, c.band) << c.mark;
    }
}

TEST(MarkBands, CustomBoundsGiveTheirKindsByPosition)
{
    const struct
    {
        std::vector<double> bounds;
        std::vector<BandKind> kinds;
        QStringList labels;
    } cases[] = {
        {{}, {}, {}},
        {{7}, {BandKind::Exact}, {u"Điểm=7"_s}},
        {{10, 5}, {BandKind::Closed, BandKind::Exact}, {u"5<=Điểm<=10"_s, u"Điểm=5"_s}},
        {{9.5, 5, 0},
         {BandKind::Closed, BandKind::Open, BandKind::Exact},
         {u"5<=Điểm<=9.5"_s, u"0<Điểm<5"_s, u"Điểm=0"_s}},
    };
    // Each band's kind depends only on its position: one bound gives an exact band; two give
    // closed then exact; three give closed, open, exact. No bounds give no band.
    for (const auto& c : cases) {
        const std::vector<MarkRange> bands = BandsFromBounds(c.bounds);
        ASSERT_EQ(bands.size(), c.kinds.size());
        for (size_t k = 0; k < bands.size(); ++k) {
            EXPECT_EQ(bands[k].kind, c.kinds[k]) << k;
            EXPECT_EQ(bands[k].label, c.labels[qsizetype(k)]);
        }
    }
    // A mark of 5 with the bands 5..10 and =5 counts in the first only.
    const MarkDistribution d = CountMarks(BandsFromBounds({10, 5}), {m(5)});
    EXPECT_EQ(d.bands[0].count, 1);
    EXPECT_EQ(d.bands[1].count, 0);
}

TEST(MarkBands, CountsPercentagesAndMarksWithoutValue)
{
    const std::vector<MarkRange> bands = BandsFromBounds(DefaultBounds());
    // 9, 8, 7, 4.99, 0 and two rows without a value: five marks counted.
    const MarkDistribution d = CountMarks(bands, {m(9), m(8), std::nullopt, m(7), m(4.99), m(0), std::nullopt});
    EXPECT_EQ(d.marked, 5);
    EXPECT_EQ(d.withoutMark, 2);
    const std::vector<qint64> counts{2, 1, 0, 1, 1};
    const QStringList percents{u"40.0%"_s, u"20.0%"_s, QString(), u"20.0%"_s, u"20.0%"_s};
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(d.bands[k].count, counts[k]) << k;
        EXPECT_EQ(d.bands[k].percent, percents[qsizetype(k)]) << k;
    }
    EXPECT_EQ(d.pass.count, 3);
    EXPECT_EQ(d.pass.percent, u"60.00%"_s);

    const struct
    {
        std::vector<std::optional<double>> marks;
        QString pass;
        QString firstBand;
    } passes[] = {
        {{}, QString(), QString()},              // no mark: nothing printed
        {{std::nullopt}, QString(), QString()},  // only a row without value
        {{m(9), m(10)}, u"100%"_s, u"100.0%"_s}, // every mark passes
        {{m(4), m(1)}, u"0.00%"_s, QString()},   // none passes
        {{m(8), m(8), m(1)}, u"66.67%"_s, u"66.7%"_s},
    };
    // The pass figure shows an empty text when nothing is marked, "100%" without decimals when all
    // pass, and "0.00%" when none pass. A band's figure keeps one decimal and is empty for a zero
    // count.
    for (const auto& c : passes) {
        const MarkDistribution p = CountMarks(bands, c.marks);
        EXPECT_EQ(p.pass.percent, c.pass);
        EXPECT_EQ(p.bands[0].percent, c.firstBand);
    }

    // Bands topping at 9: a 9.5 is in no band, yet counted and a pass.
    const MarkDistribution low = CountMarks(BandsFromBounds({9, 5, 0}), {m(9.5)});
    EXPECT_EQ(low.marked, 1);
    EXPECT_EQ(low.pass.count, 1);
    for (const BandCount& b : low.bands)
        EXPECT_EQ(b.count, 0);
}

TEST(MarkBands, LargeExamCountsBeyondSixteenBits)
{
    // 60000 marks do not fit in 16 bits; 40000/60000 is 66.67, printed to one decimal as 66.7%.
    std::vector<std::optional<double>> marks(40000, m(8.5));
    marks.insert(marks.end(), 20000, m(3));
    const MarkDistribution d = CountMarks(BandsFromBounds(DefaultBounds()), marks);
    EXPECT_EQ(d.marked, 60000);
    EXPECT_EQ(d.bands[0].count, 40000);
    EXPECT_EQ(d.bands[0].percent, u"66.7%"_s);
    EXPECT_EQ(d.pass.count, 40000);

    // TallyDo counts the 15000 who did not land in Không đạt: 15000/20000 gives 75.00%, and the
    // remaining 5000 give 25.00%.
    std::vector<ExamResult> results(20000);
    for (size_t i = 0; i < results.size(); ++i)
        results[i].category = i < 15000 ? Gioi : KhongDat;
    const ClassResultCounts t = TallyCategories(results);
    EXPECT_EQ(t.candidates, 20000);
    EXPECT_EQ(t.counts[TallyGioi].count, 15000);
    EXPECT_EQ(t.counts[TallyDo].count, 15000);
    EXPECT_EQ(t.counts[TallyDo].percent, u"75.00%"_s);
    EXPECT_EQ(t.counts[TallyKhongDat].percent, u"25.00%"_s);
}

// 8.349 must go up to 8.4 while 8.3489 stays at 8.3. Plain half-up rounding would give 8.3 for
// both, so the expected values set a different cutoff.
TEST(CandidateResults, AveragesRoundWithTheFiftyOneRule)
{
    const struct
    {
        double value;
        double rounded;
    } cases[] = {{8.375, 8.4}, {8.349, 8.4}, {8.3489, 8.3}, {8.34, 8.3}, {7.95, 8.0}, {2.6667, 2.7}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(RoundToDecimals(c.value, 1), c.rounded) << c.value;
}

TEST(CandidateResults, JudgementsOfHandWorkedCandidates)
{
    // Absent and SatWithoutMark enter the lists as marks. A weight-1 absence keeps its weight in
    // the divisor, so (9+9)/3 = 6.0. A weight-0 entry counts in neither sum.
    const double A = Absent, U = SatWithoutMark;
    const struct
    {
        const char* what;
        std::vector<JudgedMark> marks;
        double total;
        double average;
        int category;
    } cases[] = {
        {"9, 8, 7.5 weighted 2, 1, 1", {{2, 9}, {1, 8}, {1, 7.5}}, 33.5, 8.4, Gioi},
        {"6.5 below 7", {{2, 9}, {1, 8}, {1, 6.5}}, 32.5, 8.1, Kha},
        {"an absence keeps its weight", {{1, 9}, {1, 9}, {1, A}}, 18, 6.0, KhongDat},
        {"average 9 and an absence", {{1, 9}, {1, 9}, {1, 9}, {0, A}, {1, A}}, 27, 6.8, KhongDat},
        {"sat without mark, average 7", {{3, 9.5}, {1, U}}, 28.5, 7.1, TrungBinh},
        {"a zero", {{1, 10}, {1, 10}, {1, 0}}, 20, 6.7, KhongDat},
        {"coefficient 0 counts nowhere", {{1, 8.5}, {0, 0}, {0, A}}, 8.5, 8.5, Gioi},
        {"no record at all", {{1, A}, {2, A}}, 0, 0, KhongDat},
        {"nothing to judge", {}, 0, 0, KhongDat},
        {"Khá needs every mark 6", {{1, 9}, {1, 5.5}}, 14.5, 7.3, TrungBinh},
        {"Trung bình at 5", {{1, 5}, {1, 5}}, 10, 5.0, TrungBinh},
        {"4.95 rounds up to 5", {{1, 5}, {1, 4.9}}, 9.9, 5.0, TrungBinh},
        {"4.9 average", {{1, 5}, {1, 4.8}}, 9.8, 4.9, KhongDat},
    };
    // Worked case: 2·9 + 8 + 7.5 = 33.5, divided by the weight sum 4 gives 8.375, which rounds to
    // 8.4 (Giỏi). The same average with a 6.5 becomes Khá, and 9 with 5.5 (7.25 → 7.3) is only
    // Trung bình, so each mark also bounds the category.
    for (const auto& c : cases) {
        const ExamResult r = JudgeMarks(c.marks);
        EXPECT_DOUBLE_EQ(r.total, c.total) << c.what;
        EXPECT_DOUBLE_EQ(r.average, c.average) << c.what;
        EXPECT_EQ(r.category, c.category) << c.what;
    }
}

TEST(CandidateResults, CategoryNamesAndClassTally)
{
    EXPECT_EQ(CategoryName(Gioi), u"Giỏi"_s);
    EXPECT_EQ(CategoryName(Kha), u"Khá"_s);
    EXPECT_EQ(CategoryName(TrungBinh), u"Trung bình"_s);
    EXPECT_EQ(CategoryName(KhongDat), u"Không đạt"_s);
    EXPECT_EQ(CategoryName(4), QString());
    EXPECT_EQ(CategoryName(-1), QString());

    // 1 Giỏi, 1 Khá, 1 Không đạt of 3.
    std::vector<ExamResult> three(3);
    three[0].category = Gioi;
    three[1].category = Kha;
    three[2].category = KhongDat;
    // The fifth entry counts the two candidates not in Không đạt. Tally percents keep two decimals
    // and print 0.00% for an empty category.
    const ClassResultCounts t = TallyCategories(three);
    const std::vector<qint64> counts{1, 1, 0, 1, 2};
    const QStringList percents{u"33.33%"_s, u"33.33%"_s, u"0.00%"_s, u"33.33%"_s, u"66.67%"_s};
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(t.counts[k].count, counts[k]) << k;
        EXPECT_EQ(t.counts[k].percent, percents[qsizetype(k)]) << k;
    }

    // With no candidates, every count reads -1 and every percent is empty, so nothing is printed
    // rather than zeros.
    const ClassResultCounts none = TallyCategories({});
    EXPECT_EQ(none.candidates, 0);
    for (const BandCount& c : none.counts) {
        EXPECT_EQ(c.count, -1);
        EXPECT_TRUE(c.percent.isEmpty());
    }

    std::vector<ExamResult> full(2);
    full[0].category = Gioi;
    full[1].category = TrungBinh;
    // 2 of 2 prints 100.00%, keeping both decimals, unlike the pass figure of CountMarks, which
    // prints 100%.
    EXPECT_EQ(TallyCategories(full).counts[TallyDo].percent, u"100.00%"_s);
}
