#include <gtest/gtest.h>

#include <vector>

#include "backend/testing/Harness.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "zt/ZTUtils.h"
#include "zt/ZTUtilsTimer.h"

namespace {

using engine::testing::Harness;

// Quarter-second frames keep the arithmetic exact.
Harness::Options quarterSecondFrames() {
    return {.frameInterval = 0.25f, .drawFrames = false};
}

class ZTUtilsTimerTest : public ::testing::Test {
protected:
    void SetUp() override { ZTUtilsTimer::destroyInstance(); }
    void TearDown() override { ZTUtilsTimer::destroyInstance(); }

    bool isScheduled(const std::string& key) const {
        return harness.director()->getScheduler()->isScheduled(key, ZTUtilsTimer::getInstance());
    }

    Harness harness{quarterSecondFrames()};
};

TEST_F(ZTUtilsTimerTest, DelayedCallsRunOnceAtTheirFrameUnderNumberedKeys) {
    std::vector<int> firstRuns, secondRuns;
    int frame = 0;
    const std::string first =
        ZTUtilsTimer::getInstance()->delayExecute(0.5f, [&](float) { firstRuns.push_back(frame); });
    ZTUtils::delayExecute(0, [&](float) { secondRuns.push_back(frame); });
    EXPECT_EQ(first, "_utilsTimer1");
    EXPECT_TRUE(isScheduled("_utilsTimer1"));
    EXPECT_TRUE(isScheduled("_utilsTimer2"));

    for (frame = 1; frame <= 8; ++frame) {
        harness.step();
    }
    // The first frame arms the timers; then one waits two quarter seconds, the other none.
    EXPECT_EQ(firstRuns, std::vector<int>{3});
    EXPECT_EQ(secondRuns, std::vector<int>{2});
    EXPECT_FALSE(isScheduled("_utilsTimer1"));
    EXPECT_FALSE(isScheduled("_utilsTimer2"));

    // The count goes on; a fresh shared timer starts again from 1.
    EXPECT_EQ(ZTUtilsTimer::getInstance()->delayExecute(1, [](float) {}), "_utilsTimer3");
    ZTUtilsTimer::destroyInstance();
    EXPECT_EQ(ZTUtilsTimer::getInstance()->delayExecute(1, [](float) {}), "_utilsTimer1");
    // Nothing to run: nothing scheduled, no number used.
    EXPECT_EQ(ZTUtilsTimer::getInstance()->delayExecute(1, nullptr), "");
    EXPECT_EQ(ZTUtilsTimer::getInstance()->delayExecute(1, [](float) {}), "_utilsTimer2");
}

TEST_F(ZTUtilsTimerTest, DestroyedTimerRunsNothingMore) {
    int runs = 0;
    ZTUtils::delayExecute(0.25f, [&](float) { ++runs; });
    ZTUtilsTimer::destroyInstance();
    harness.step(4);
    EXPECT_EQ(runs, 0);
}

TEST_F(ZTUtilsTimerTest, StartRunsTheWorkOnceAtTheNextFrame) {
    int runs = 0;
    int latest = 0;
    ZTUtilsTimer* timer = ZTUtilsTimer::getInstance();
    timer->start([&] {
        ++runs;
        latest = 1;
    });
    // Started again before it ran: the newer work replaces the older.
    timer->start([&] {
        ++runs;
        latest = 2;
    });
    EXPECT_EQ(runs, 0);
    harness.step(4);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(latest, 2);

    // Work that starts the timer again runs again a frame later.
    int chained = 0;
    timer->start([&] {
        ++chained;
        if (chained == 1) {
            timer->start([&] { ++chained; });
        }
    });
    harness.step(6);
    EXPECT_EQ(chained, 2);
}

// Frame pixels for design points: scale * value + where the design area starts in the frame.
TEST(ZTUtilsResolution, DesignToRuntimeFollowsTheViewport) {
    struct Case {
        engine::ResolutionPolicy policy;
        float scale;
        float originX, originY;  // of the viewport, in frame pixels
    };
    // A 1536 x 2000 frame for the 768 x 1363 design: wider than the design's shape.
    const float byHeight = 2000.0f / 1363;
    const Case cases[] = {
        // Fits by height; bars left and right.
        {engine::ResolutionPolicy::SHOW_ALL, byHeight, (1536 - 768 * byHeight) / 2, 0},
        // Covers by width; top and bottom cut off.
        {engine::ResolutionPolicy::NO_BORDER, 2, 0, (2000 - 1363 * 2.0f) / 2},
    };
    for (const Case& c : cases) {
        const Harness::Options options{.frameSize = engine::Size(1536, 2000),
                                       .designSize = engine::Size(768, 1363),
                                       .policy = c.policy,
                                       .drawFrames = false};
        Harness harness(options);
        SCOPED_TRACE(static_cast<int>(c.policy));

        EXPECT_NEAR(ZTUtils::design2RuntimeX(100), c.scale * 100 + c.originX, 0.01);
        EXPECT_NEAR(ZTUtils::design2RuntimeX(100, 2), c.scale * 100 + 2 * c.originX, 0.01);
        EXPECT_NEAR(ZTUtils::design2RuntimeX(100, 1), c.scale * 100, 0.01);
        EXPECT_NEAR(ZTUtils::design2RuntimeY(0), c.originY, 0.01);
        EXPECT_NEAR(ZTUtils::design2RuntimeY(1363), c.scale * 1363 + c.originY, 0.01);
        EXPECT_NEAR(ZTUtils::design2RuntimeY(50, 1), c.scale * 50, 0.01);
        EXPECT_NEAR(ZTUtils::design2RuntimeW(768), c.scale * 768, 0.01);
        EXPECT_NEAR(ZTUtils::design2RuntimeH(10), c.scale * 10, 0.01);
        EXPECT_NEAR(ZTUtils::runtime2DesignW(ZTUtils::design2RuntimeW(123)), 123, 0.001);
        EXPECT_NEAR(ZTUtils::runtime2DesignH(ZTUtils::design2RuntimeH(45)), 45, 0.001);
    }
}

}  // namespace
