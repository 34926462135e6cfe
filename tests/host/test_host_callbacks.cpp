/*
 * Checks that host reports posted from one or more threads are queued and handed to the handler
 * during a harness step on the main thread. The fixture's handler appends each report to a vector,
 * and the tests compare that vector with what they posted. Handler and queue are reached through
 * free functions and outlive a single test, so the fixture resets both before and after each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "backend/testing/Harness.h"
#include "engine/scene/Director.h"
#include "host/HostCallbacks.h"

namespace {

using engine::testing::Harness;

Harness::Options schedulerOnly() {
    return {.drawFrames = false};
}

class HostCallbacksTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::clearHostCallbacks();
        host::setHostCallbackHandler([this](const host::HostCallback& report) {
            // The vector has no lock, so appending is sound only while delivery stays on the
            // thread that built the fixture and reads the results.
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            delivered.push_back(report);
        });
    }
    void TearDown() override {
        // The handler captures this, so it must be removed before the fixture is destroyed.
        host::setHostCallbackHandler(nullptr);
        host::clearHostCallbacks();
    }

    Harness harness{schedulerOnly()};
    std::thread::id mainThread = std::this_thread::get_id();
    std::vector<host::HostCallback> delivered;
};

TEST_F(HostCallbacksTest, ReportsArriveAtTheNextFrameInOrderNoneOverwritten) {
    // Two reports before a frame: the second must not replace the first.
    host::postHostCallback(1, "first", 7);
    host::postHostCallback(2, "second", 7);
    // Posting must not call the handler directly, even from the main thread.
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(host::pendingHostCallbacks(), 2u);

    harness.step();
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0].result, 1);
    EXPECT_EQ(delivered[0].text, "first");
    EXPECT_EQ(delivered[1].result, 2);
    EXPECT_EQ(delivered[1].text, "second");
    EXPECT_EQ(delivered[1].action, 7);
    EXPECT_EQ(host::pendingHostCallbacks(), 0u);

    harness.step(3);
    EXPECT_EQ(delivered.size(), 2u);  // each once
}

TEST_F(HostCallbacksTest, ReportsStillArriveWhileTheAnimationIsStopped) {
    // A full-screen advertisement stops the director; its "closed" report must still come in.
    host::setHostCallbackHandler([this](const host::HostCallback& report) {
        delivered.push_back(report);
        engine::Director::getInstance()->startAnimation();
    });
    engine::Director::getInstance()->stopAnimation();
    // This frame runs with the director already stopped and nothing queued, so the report is
    // posted into a standstill.
    harness.step();
    host::postHostCallback(0, "", 120);
    harness.step();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_TRUE(engine::Director::getInstance()->isAnimating());
}

// Run under ThreadSanitizer as well: eight host threads race each other and the main thread.
TEST_F(HostCallbacksTest, ThousandsFromEightThreadsAreEachDeliveredOnceInTheirThreadsOrder) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i) {
                host::postHostCallback(t, std::to_string(i), 1000 + t);
            }
        });
    }
    // Frames run while the threads post.
    for (int frame = 0; frame < 50; ++frame) {
        harness.step();
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // After the joins no post can still be under way, so one more frame must deliver whatever is
    // left of the 16000 reports.
    harness.step();

    ASSERT_EQ(delivered.size(), static_cast<size_t>(kThreads * kPerThread));
    // Holds the number expected next from each thread. A first report from thread 3 has result 3,
    // action 1003 and text "0", and raises next[3] to 1; a lost, repeated or reordered report
    // breaks the match.
    std::vector<int> next(kThreads, 0);
    for (const host::HostCallback& report : delivered) {
        // The range checks are fatal because result indexes next below.
        ASSERT_GE(report.result, 0);
        ASSERT_LT(report.result, kThreads);
        EXPECT_EQ(report.action, 1000 + report.result);
        EXPECT_EQ(report.text, std::to_string(next[report.result]));
        ++next[report.result];
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(next[t], kPerThread);
    }
}

TEST_F(HostCallbacksTest, WithoutHandlerReportsAreDroppedNotKept) {
    host::setHostCallbackHandler(nullptr);
    host::postHostCallback(1, "lost", 7);
    harness.step();
    EXPECT_EQ(host::pendingHostCallbacks(), 0u);
    // A handler set later must not receive the report from the earlier frame.
    host::setHostCallbackHandler([this](const host::HostCallback& r) { delivered.push_back(r); });
    harness.step();
    EXPECT_TRUE(delivered.empty());
}

}  // namespace
