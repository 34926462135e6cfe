/*
 * Drives a Scheduler by hand: time moves only through update(dt), so each test decides how long a
 * tick is. Within one update, functions posted from threads run first, then per-frame updates by
 * priority, then timers. A timer spends its first tick arming and starts to count on the next,
 * which is why many tests make one extra update. Targets are plain local ints used only for their
 * address. Callbacks write to locals by reference, and the tests compare the recorded order, tick
 * numbers or counts.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/scene/Scheduler.h"

namespace engine {
namespace {

// One call of a timer: the tick it happened in, counted from 1, and the delta it was given. The
// floats are compared exactly, so the intervals and ticks in the table must be sums of powers of
// two.
struct TimerRun {
    int tick;
    float delta;
    bool operator==(const TimerRun& o) const { return tick == o.tick && delta == o.delta; }
};

// Lets a failed comparison print readable runs.
std::ostream& operator<<(std::ostream& out, const TimerRun& r) {
    return out << "{tick " << r.tick << ", dt " << r.delta << "}";
}

// Ticks of dyadic length keep the float sums exact.
struct TimerCase {
    const char* what;
    float interval;
    // The number of runs after the first, so 2 means three runs and 0 means one.
    unsigned int repeat;
    float delay;
    float tick;
    int ticks;
    std::vector<TimerRun> runs;
};

TEST(Scheduler, TimerDelayIntervalRepeatAndCatchUp) {
    // In "delay then interval" tick 1 arms, ticks 2 to 5 add up to the delay of 1.0, and two more
    // ticks make the interval of 0.5, hence runs at 5 and 7. In "remainder carries over" tick 3
    // reaches 1.0, runs and keeps 0.25; tick 4 reaches 0.75 and runs again. The delta passed is
    // the delay or interval that elapsed; with neither set it is the tick itself.
    const TimerCase cases[] = {
        {"once: armed on the first tick, runs on the second", 0, 0, 0, 0.25f, 6, {{2, 0.25f}}},
        {"every tick", 0, kRepeatForever, 0, 0.25f, 4, {{2, 0.25f}, {3, 0.25f}, {4, 0.25f}}},
        {"repeat 2 = three runs", 0.5f, 2, 0, 0.25f, 12, {{3, 0.5f}, {5, 0.5f}, {7, 0.5f}}},
        {"delay then interval", 0.5f, 1, 1.0f, 0.25f, 12, {{5, 1.0f}, {7, 0.5f}}},
        {"once after a delay", 0, 0, 0.75f, 0.25f, 12, {{4, 0.75f}}},
        {"catch-up: once per elapsed interval",
         0.25f,
         kRepeatForever,
         0,
         1.0f,
         3,
         {{2, 0.25f},
          {2, 0.25f},
          {2, 0.25f},
          {2, 0.25f},
          {3, 0.25f},
          {3, 0.25f},
          {3, 0.25f},
          {3, 0.25f}}},
        {"catch-up stops at the repeat count",
         0.25f,
         2,
         0,
         1.0f,
         4,
         {{2, 0.25f}, {2, 0.25f}, {2, 0.25f}}},
        {"catch-up after a delay",
         0.25f,
         3,
         0.5f,
         1.0f,
         4,
         {{2, 0.5f}, {2, 0.25f}, {2, 0.25f}, {3, 0.25f}}},
        {"remainder carries over",
         0.75f,
         kRepeatForever,
         0,
         0.5f,
         6,
         {{3, 0.75f}, {4, 0.75f}, {6, 0.75f}}},
    };
    for (const TimerCase& c : cases) {
        Scheduler scheduler;
        int tick = 0;
        std::vector<TimerRun> runs;
        int target = 0;
        scheduler.schedule(
            [&](float dt) {
                // tick is captured by reference, so this records the update in progress and not
                // the value at scheduling time.
                runs.push_back({tick, dt});
            },
            &target, c.interval, c.repeat, c.delay, false, "t");
        for (tick = 1; tick <= c.ticks; ++tick) {
            scheduler.update(c.tick);
        }
        EXPECT_EQ(runs, c.runs) << c.what;
        // A timer with a limited number of runs must have removed itself by the last tick, while
        // an endless one must still be there.
        const bool finite = c.repeat != kRepeatForever;
        EXPECT_EQ(scheduler.isScheduled("t", &target), !finite) << c.what;
    }
}

// Lower priorities run first and equal ones in the order they were added. The timer is scheduled
// before all the updates and still comes last.
TEST(Scheduler, UpdatesRunByPriorityThenArrivalBeforeTimers) {
    Scheduler scheduler;
    std::vector<std::string> order;
    int a, b, c, d, e, timer;
    scheduler.schedule([&](float) { order.push_back("timer"); }, &timer, 0, false, "t");
    scheduler.scheduleUpdate(&a, 5, false, [&](float) { order.push_back("a+5"); });
    scheduler.scheduleUpdate(&b, 0, false, [&](float) { order.push_back("b0"); });
    scheduler.scheduleUpdate(&c, -3, false, [&](float) { order.push_back("c-3"); });
    scheduler.scheduleUpdate(&d, 0, false, [&](float) { order.push_back("d0"); });
    scheduler.scheduleUpdate(&e, -3, false, [&](float) { order.push_back("e-3"); });
    scheduler.update(0.1f);  // arms the timer
    // The first update only arms the timer, so its order is thrown away and the second one is
    // compared.
    order.clear();
    scheduler.update(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"c-3", "e-3", "b0", "d0", "a+5", "timer"}));
}

TEST(Scheduler, PausedTargetsKeepTheirTimeUntilResumed) {
    Scheduler scheduler;
    int target = 0, other = 0;
    std::vector<int> runs;
    int tick = 0;
    // Timer runs are logged as the positive tick number and updates as the negative one, so a
    // single list shows both kinds in order.
    scheduler.schedule([&](float) { runs.push_back(tick); }, &target, 0.5f, false, "t");
    scheduler.scheduleUpdate(&target, 0, false, [&](float) { runs.push_back(-tick); });
    scheduler.schedule([](float) {}, &other, 0.5f, false, "o");
    for (tick = 1; tick <= 2; ++tick) {
        scheduler.update(0.25f);  // arm; 0.25 elapsed
    }
    scheduler.pauseTarget(&target);
    EXPECT_TRUE(scheduler.isTargetPaused(&target));
    EXPECT_FALSE(scheduler.isTargetPaused(&other));
    // Goes on from the tick where the loop before stopped, so the numbers logged stay continuous
    // across the pause. Two seconds pass here, and none of them may count towards the timer.
    for (; tick <= 10; ++tick) {
        scheduler.update(0.25f);
    }
    scheduler.resumeTarget(&target);
    for (; tick <= 12; ++tick) {
        scheduler.update(0.25f);
    }
    // Updates at ticks 1-2 and 11-12; the timer had 0.25 s left and runs at tick 11.
    EXPECT_EQ(runs, (std::vector<int>{-1, -2, -11, 11, -12}));
}

TEST(Scheduler, PausingBeforeSchedulingHoldsWhatComesLater) {
    Scheduler scheduler;
    int target = 0;
    int runs = 0;
    // Pausing works on a target that has nothing scheduled yet and applies to the timer added
    // afterwards. The timer is not even armed in the meantime: after resuming, the first update
    // arms it and the second runs it.
    scheduler.pauseTarget(&target);
    scheduler.schedule([&](float) { ++runs; }, &target, 0, false, "t");
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    EXPECT_EQ(runs, 0);
    scheduler.resumeTarget(&target);
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    EXPECT_EQ(runs, 1);  // armed, then one run
}

TEST(Scheduler, UnschedulingFromInsideCallbacksIsSafe) {
    Scheduler scheduler;
    int self = 0, victim = 0, updater = 0, victimUpdate = 0, whole = 0;
    int selfRuns = 0, victimRuns = 0, victimUpdates = 0, wholeRuns = 0;
    // Unschedules itself on its first run: never runs again, even when catching up.
    scheduler.schedule(
        [&](float) {
            ++selfRuns;
            // A tick of 1.0 holds ten intervals of 0.1, so the catch-up has to notice the removal
            // after the first run instead of finishing the other nine.
            scheduler.unschedule("self", &self);
        },
        &self, 0.1f, false, "self");
    // Runs before the victim in the same tick and removes it.
    scheduler.schedule([&](float) { scheduler.unschedule("victim", &victim); }, &updater, 0, false,
                       "killer");
    // Scheduled after its killer and with the same interval, so it is next in line in the very
    // tick in which it is removed.
    scheduler.schedule([&](float) { ++victimRuns; }, &victim, 0, false, "victim");
    // An update removing a later update of the same tick.
    scheduler.scheduleUpdate(&updater, 0, false,
                             [&](float) { scheduler.unscheduleUpdate(&victimUpdate); });
    // Same priority as the updater but added later, so it is still due when the updater's callback
    // removes it.
    scheduler.scheduleUpdate(&victimUpdate, 0, false, [&](float) { ++victimUpdates; });
    // Removes everything of its own target, itself and an update included.
    scheduler.schedule(
        [&](float) {
            ++wholeRuns;
            scheduler.unscheduleAllForTarget(&whole);
        },
        &whole, 0, false, "whole");
    // Priority 5 belongs to an update, which runs ahead of the timers. It is still scheduled when
    // the timer clears the whole target.
    scheduler.scheduleUpdate(&whole, 5, false, [](float) {});

    scheduler.update(1.0f);  // arms timers
    scheduler.update(1.0f);
    scheduler.update(1.0f);
    EXPECT_EQ(selfRuns, 1);
    EXPECT_EQ(victimRuns, 0);
    EXPECT_EQ(victimUpdates, 0);
    EXPECT_EQ(wholeRuns, 1);
    EXPECT_FALSE(scheduler.isUpdateScheduled(&whole));
    EXPECT_FALSE(scheduler.isScheduled("victim", &victim));
}

TEST(Scheduler, ReschedulingAKeyReplacesTheTimerEvenFromItsOwnCallback) {
    Scheduler scheduler;
    int target = 0;
    std::vector<std::string> runs;
    scheduler.schedule(
        [&](float) {
            runs.push_back("old");
            // Same target and key, so this replaces the timer whose callback is running at that
            // moment. The new one has repeat 0 and removes itself after one run.
            scheduler.schedule([&](float) { runs.push_back("new"); }, &target, 0, 0, 0, false, "k");
        },
        &target, 0, kRepeatForever, 0, false, "k");
    // Tick 1 arms old, tick 2 runs and replaces it, tick 3 arms new, tick 4 runs it, and tick 5
    // shows that nothing is left.
    for (int i = 0; i < 5; ++i) {
        scheduler.update(0.1f);
    }
    // old runs once and is replaced; new is armed on the next tick and runs once.
    EXPECT_EQ(runs, (std::vector<std::string>{"old", "new"}));
    EXPECT_EQ(scheduler.getTimerCount(), 0u);
}

TEST(Scheduler, AdditionsDuringATickStartNextTick) {
    Scheduler scheduler;
    int a = 0, b = 0;
    int bRuns = 0;
    scheduler.scheduleUpdate(&a, 0, false, [&](float) {
        // Adds b once only. Its priority of -10 would put it ahead of a, but as it joins during
        // the tick it has to wait for the next one.
        if (!scheduler.isUpdateScheduled(&b)) {
            scheduler.scheduleUpdate(&b, -10, false, [&](float) { ++bRuns; });
        }
    });
    scheduler.update(0.1f);
    EXPECT_EQ(bRuns, 0);
    scheduler.update(0.1f);
    EXPECT_EQ(bRuns, 1);
}

// unscheduleAll removes game updates and timers but leaves updates at kPrioritySystem, so whatever
// relies on those keeps running afterwards.
TEST(Scheduler, UnscheduleAllKeepsSystemUpdates) {
    Scheduler scheduler;
    int system = 0, game = 0, timer = 0;
    int systemRuns = 0, gameRuns = 0;
    scheduler.scheduleUpdate(&system, kPrioritySystem, false, [&](float) { ++systemRuns; });
    scheduler.scheduleUpdate(&game, 0, false, [&](float) { ++gameRuns; });
    scheduler.schedule([](float) {}, &timer, 1, false, "t");
    scheduler.unscheduleAll();
    scheduler.update(0.1f);
    EXPECT_EQ(systemRuns, 1);
    EXPECT_EQ(gameRuns, 0);
    EXPECT_EQ(scheduler.getTimerCount(), 0u);
}

TEST(Scheduler, TimeScaleStretchesEveryDelta) {
    Scheduler scheduler;
    int target = 0;
    float seen = 0;
    scheduler.scheduleUpdate(&target, 0, false, [&](float dt) { seen = dt; });
    scheduler.setTimeScale(0.5f);
    // 0.5 s at a scale of 0.5 reaches the callback as 0.25 s.
    scheduler.update(0.5f);
    EXPECT_FLOAT_EQ(seen, 0.25f);
}

// TimerRun under ThreadSanitizer too: several threads post while the main thread updates.
TEST(SchedulerMainThread, FunctionsFromManyThreadsRunInPostingOrderPerThread) {
    Scheduler scheduler;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    std::vector<std::pair<int, int>> ran;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&scheduler, &ran, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // t and i are copied because both change or end before the function runs. ran is
                // touched only inside posted functions, which run on the updating thread, so it
                // needs no lock of its own.
                scheduler.runOnMainThread([&ran, t, i] { ran.emplace_back(t, i); });
            }
        });
    }
    // Updating meanwhile must be safe; whatever has arrived runs.
    for (int i = 0; i < 20; ++i) {
        // How much has arrived by each of these updates is left to chance, so nothing is checked
        // here.
        scheduler.update(0.01f);
    }
    for (auto& thread : threads) {
        // Joining first guarantees that every post is in the queue, so the one update that follows
        // must drain the rest and bring the total to 4 * 500 = 2000.
        thread.join();
    }
    scheduler.update(0.01f);
    ASSERT_EQ(ran.size(), static_cast<size_t>(kThreads * kPerThread));
    // The next number expected from each thread. Only the order within a thread is promised; posts
    // of different threads may interleave.
    std::vector<int> next(kThreads, 0);
    for (const auto& [t, i] : ran) {
        EXPECT_EQ(i, next[t]) << "thread " << t;
        // Continues from the number seen, so a single gap is reported once and not for every later
        // entry.
        next[t] = i + 1;
    }
}

TEST(SchedulerMainThread, QueuedWorkRunsBeforeUpdatesAndItsOwnPostsWaitATick) {
    Scheduler scheduler;
    int target = 0;
    std::vector<std::string> order;
    // Even an update at system priority comes after the posted work.
    scheduler.scheduleUpdate(&target, kPrioritySystem, false,
                             [&](float) { order.push_back("update"); });
    scheduler.runOnMainThread([&] {
        order.push_back("posted");
        // A function posted while the queue is being run waits for the next update. Otherwise one
        // that keeps posting itself would never let the tick end.
        scheduler.runOnMainThread([&] { order.push_back("posted later"); });
    });
    scheduler.update(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "update"}));
    scheduler.update(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "update", "posted later", "update"}));
}

}  // namespace
}  // namespace engine
