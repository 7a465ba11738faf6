// A window's own progress bar: what it shows of nested work, what it passes
// on to the progress installed before it, and the one way work is cancelled.
#include "common/ProgressBar.h"

#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

TEST(ProgressBarTest, FollowsTheOutermostPieceAndPassesEveryPieceOn)
{
    for (const bool hiddenWhenDone : {false, true}) {
        SCOPED_TRACE(hiddenWhenDone);
        SilentProgress outer;
        const ProgressScope installed(outer);
        QWidget window; // never shown: the bar's own visibility is what counts
        ProgressBar& bar = *new ProgressBar(&window);
        bar.hiddenWhenDone = hiddenWhenDone;
        bar.setVisible(false);
        std::vector<std::pair<qint64, qint64>> told;
        bool eventsRan = false;
        QTimer::singleShot(0, [&] { eventsRan = true; });
        {
            ProgressOnBar onBar(bar, u"Lấy danh sách"_s);
            onBar.onStep = [&](qint64 done, qint64 total) { told.emplace_back(done, total); };
            ASSERT_EQ(&CurrentProgress(), &onBar);
            {
                ProgressRun run(QString(), 4);
                EXPECT_EQ(outer.caption, u"Lấy danh sách"_s); // the window's caption for a piece without one
                EXPECT_TRUE(bar.isVisibleTo(&window));
                EXPECT_TRUE(bar.isRunning());
                EXPECT_EQ(bar.maximum(), 4);
                EXPECT_TRUE(run.step(1));
                {
                    // An inner piece reaches the outer progress only.
                    ProgressRun inner(u"Ghi"_s, 100);
                    EXPECT_TRUE(inner.step(50));
                    EXPECT_EQ(outer.caption, u"Ghi"_s);
                    EXPECT_EQ(outer.total, 100);
                    EXPECT_EQ(outer.done, 50);
                    EXPECT_EQ(bar.maximum(), 4);
                    EXPECT_EQ(bar.value(), 1);
                }
                EXPECT_TRUE(run.step(4));
                EXPECT_EQ(bar.value(), 4);
            }
            EXPECT_FALSE(bar.isRunning());
            EXPECT_EQ(bar.isHidden(), hiddenWhenDone);
            EXPECT_EQ(bar.value(), 4);
        }
        EXPECT_EQ(&CurrentProgress(), &outer);
        EXPECT_EQ(outer.starts, 2);
        EXPECT_EQ(outer.ends, 2);
        EXPECT_EQ(outer.steps, 3);
        EXPECT_EQ(told, (std::vector<std::pair<qint64, qint64>>{{1, 4}, {4, 4}}));
        EXPECT_FALSE(eventsRan); // the bar lets no events run
    }
}

namespace {

// The outer progress as the progress window is: it may let events run when a
// piece starts, and a window may be closed then.
class EventfulProgress : public SilentProgress
{
public:
    std::function<void()> whileStarting;
    void start(const QString& caption, qint64 total) override
    {
        SilentProgress::start(caption, total);
        if (whileStarting)
            whileStarting();
    }
};

} // namespace

TEST(ProgressBarTest, ACancelFromTheOuterProgressOrTheWindowStopsTheWholeRunOnly)
{
    enum class By { OuterProgress, WindowAtStep2, WindowWhileStarting };
    struct Case
    {
        const char* name;
        By by;
        qint64 firstRefused;
    };
    for (const Case c : {Case{"outer progress", By::OuterProgress, 2}, Case{"window", By::WindowAtStep2, 2},
                         Case{"window while starting", By::WindowWhileStarting, 1}}) {
        SCOPED_TRACE(c.name);
        EventfulProgress outer;
        outer.cancelAtStep = c.by == By::OuterProgress ? 2 : 0;
        const ProgressScope installed(outer);
        ProgressBar bar;
        bar.cancel(); // no work runs: asks nothing of the next run
        ProgressOnBar onBar(bar);
        if (c.by == By::WindowWhileStarting)
            outer.whileStarting = [&] { bar.cancel(); };
        {
            ProgressRun run(u"Chuyển điểm"_s, 3);
            outer.whileStarting = nullptr;
            for (qint64 done = 1; done < c.firstRefused; ++done)
                EXPECT_TRUE(run.step(done));
            if (c.by == By::WindowAtStep2)
                bar.cancel();
            EXPECT_FALSE(run.step(c.firstRefused));
            // Every later step of the run says so, in an inner piece too.
            ProgressRun inner(QString(), 2);
            EXPECT_FALSE(inner.step(1));
            EXPECT_FALSE(run.step(3));
        }
        // The next run begins uncancelled.
        outer.cancelAtStep = 0;
        ProgressRun again(u"Chuyển điểm"_s, 2);
        EXPECT_TRUE(again.step(1));
        EXPECT_TRUE(again.step(2));
    }
}

TEST(ProgressBarTest, AnUnknownTotalMovesToAndFroAndAHugeOneIsScaled)
{
    ProgressBar bar;
    ProgressOnBar onBar(bar);
    {
        ProgressRun run(QString(), 0);
        EXPECT_EQ(bar.minimum(), 0);
        EXPECT_EQ(bar.maximum(), 0);
        EXPECT_TRUE(run.step(7));
    }
    const qint64 huge = 3'000'000'000;
    ProgressRun run(QString(), huge);
    EXPECT_EQ(bar.maximum(), std::numeric_limits<int>::max());
    EXPECT_TRUE(run.step(huge / 2));
    EXPECT_NEAR(bar.value(), std::numeric_limits<int>::max() / 2, 2);
    EXPECT_TRUE(run.step(huge + 5)); // past the end: full
    EXPECT_EQ(bar.value(), bar.maximum());
}

// A total beyond the bar's range is scaled exactly, rounded down, up to the
// largest total there is.
TEST(ProgressBarTest, AHugeTotalIsScaledExactly)
{
    constexpr qint64 barMax = std::numeric_limits<int>::max();
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    const struct
    {
        qint64 total;
        qint64 done;
        int value;
    } cases[] = {
        {2 * barMax, 2 * barMax - 1, int(barMax - 1)}, // half a step short of full
        {2 * barMax, 2 * barMax - 2, int(barMax - 1)},
        {2 * barMax, 7, 3},
        {3 * barMax, barMax, int(barMax / 3)},
        {largest, largest, int(barMax)},
        {largest, largest - 1, int(barMax - 1)},
        {largest, largest / 2 + 1, int(barMax / 2)}, // 2^62 of 2^63 - 1: just over a half
        {largest, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        SCOPED_TRACE(c.done);
        ProgressBar bar;
        bar.setTotal(c.total);
        bar.setDone(c.done);
        EXPECT_EQ(bar.value(), c.value);
    }
}
