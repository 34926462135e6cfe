#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/testing/Harness.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "qn/DateChangeTimer.h"

namespace {

using engine::testing::Harness;

constexpr long kDay = 86400;

long at(int hour, int minute, int second, int day = 0) {
    return 20000L * kDay + day * kDay + hour * 3600L + minute * 60L + second;
}

class RecordingDelegate : public DateChangeTimer::Delegate {
public:
    void sendSorvaneEventEnterBackground() override { calls.push_back("background"); }
    void sendSorvaneEventEnterForeground() override { calls.push_back("foreground"); }
    std::vector<std::string> calls;
};

Harness::Options quarterSecondFrames() {
    return {.frameInterval = 0.25f, .drawFrames = false};
}

class DateChangeTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        DateChangeTimer::destroyInstance();
        DateChangeTimer::setLocalClock([this] { return now; });
        timer = DateChangeTimer::getInstance(&delegate);
    }
    void TearDown() override {
        DateChangeTimer::destroyInstance();
        DateChangeTimer::setLocalClock(nullptr);
    }

    // One check per reading; the calls they made.
    std::vector<std::string> checks(const std::vector<long>& readings) {
        timer->scheduleDateChangeCheck();
        delegate.calls.clear();
        for (long reading : readings) {
            now = reading;
            timer->dateChangeCheck();
        }
        return delegate.calls;
    }

    Harness harness{quarterSecondFrames()};
    RecordingDelegate delegate;
    DateChangeTimer* timer = nullptr;
    long now = 0;
};

TEST_F(DateChangeTimerTest, TheSessionIsSplitAtMidnight) {
    using Calls = std::vector<std::string>;
    // Every second seen.
    EXPECT_EQ(
        checks({at(23, 59, 57), at(23, 59, 58), at(23, 59, 59), at(0, 0, 0, 1), at(0, 0, 1, 1)}),
        (Calls{"background", "foreground"}));
    // A late frame steps over 23:59:59, or over midnight: still both, in order.
    EXPECT_EQ(checks({at(23, 59, 58), at(0, 0, 0, 1)}), (Calls{"background", "foreground"}));
    EXPECT_EQ(checks({at(23, 59, 59), at(0, 0, 1, 1)}), (Calls{"background", "foreground"}));
    EXPECT_EQ(checks({at(23, 59, 57), at(0, 0, 2, 1)}), (Calls{"background", "foreground"}));
    // Two checks within one second report once.
    EXPECT_EQ(checks({at(23, 59, 59), at(23, 59, 59), at(0, 0, 0, 1), at(0, 0, 0, 1)}),
              (Calls{"background", "foreground"}));
    // The exact seconds count on the first reading too.
    EXPECT_EQ(checks({at(23, 59, 59)}), Calls{"background"});
    EXPECT_EQ(checks({at(0, 0, 0, 1)}), Calls{"foreground"});
    // Any other second, a big jump (the device slept, the clock was set) or a clock set back.
    EXPECT_EQ(checks({at(10, 0, 0), at(10, 0, 1), at(12, 30, 0)}), Calls{});
    EXPECT_EQ(checks({at(23, 0, 0), at(1, 0, 0, 1)}), Calls{});
    EXPECT_EQ(checks({at(0, 0, 5, 1), at(23, 59, 58)}), Calls{});
}

TEST_F(DateChangeTimerTest, ChecksEverySecondWithoutBeingInAScene) {
    engine::Scheduler* scheduler = harness.director()->getScheduler();
    now = at(23, 59, 58);
    timer->scheduleDateChangeCheck();
    timer->scheduleDateChangeCheck();  // replaces, does not add
    EXPECT_TRUE(scheduler->isScheduled(DateChangeTimer::kScheduleKey, timer));
    EXPECT_EQ(timer->getParent(), nullptr);
    for (int frame = 0; frame < 16; ++frame) {
        now = at(23, 59, 58) + frame / 4;  // the clock ticks with the frames
        harness.step();
    }
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"background", "foreground"}));
    // A second delegate replaces the first; the instance stays the same.
    RecordingDelegate other;
    EXPECT_EQ(DateChangeTimer::getInstance(&other), timer);
    EXPECT_EQ(DateChangeTimer::getInstance(nullptr), timer);
}

}  // namespace
