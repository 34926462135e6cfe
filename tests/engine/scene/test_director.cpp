/*
 * Checks how the director fits a design size onto a frame, drives timers and queued calls, and
 * moves scenes through their lifecycle. Every test builds its own Harness, which supplies the
 * director and advances frames by hand, so nothing depends on real time. Requests such as
 * replacing a scene or queueing a call take effect at the next step, and several tests look both
 * before and after it. The scene tests compare a log of lifecycle calls that their scenes write,
 * and that log has to be declared before the harness because tearing the harness down still writes
 * to it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/testing/HarnessTest.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/TransitionFade.h"

namespace engine {
namespace {

using testing::Harness;

// --- fit policies ---

struct FitCase {
    // Frame size in pixels; together with the policy it is the input of a case, and the fields
    // after the policy are the expected results.
    float frameWidth, frameHeight;
    ResolutionPolicy policy;
    float scaleX, scaleY;
    // Size in design points after the policy. The FIXED policies keep one side and round the other
    // up: 1920 / 1.40625 = 1365.33 becomes 1366 on the phone.
    Size winSize;
    // Where the whole design area lands, in frame pixels. The origin is negative when the area
    // overflows the frame: at scale 2 a height of 1363 becomes 2726, so y is (2048 - 2726) / 2 =
    // -339.
    Rect viewport;
    // The part of the design area that fits in the frame, in points: 2048 / 2 = 1024 of 1363 for
    // NO_BORDER on the tablet.
    Size visibleSize;
    // Lower left corner of that part: the 339 pixels cut off below are 339 / 2 = 169.5 points.
    Vec2 visibleOrigin;
};

// Names the policy in failure traces. Without a default label a compiler can warn about an
// unhandled new policy, while UNKNOWN and out-of-range values reach the final return.
const char* policyName(ResolutionPolicy p) {
    switch (p) {
        case ResolutionPolicy::EXACT_FIT:
            return "EXACT_FIT";
        case ResolutionPolicy::NO_BORDER:
            return "NO_BORDER";
        case ResolutionPolicy::SHOW_ALL:
            return "SHOW_ALL";
        case ResolutionPolicy::FIXED_HEIGHT:
            return "FIXED_HEIGHT";
        case ResolutionPolicy::FIXED_WIDTH:
            return "FIXED_WIDTH";
        case ResolutionPolicy::UNKNOWN:
            break;
    }
    return "UNKNOWN";
}

TEST(DirectorResolution, FitPoliciesOnPhoneAndTabletFrames) {
    // Design 768x1363 on a 16:9 phone and a 4:3 tablet.
    const FitCase cases[] = {
        {1080,
         1920,
         ResolutionPolicy::EXACT_FIT,
         1.40625f,
         1.40866f,
         {768, 1363},
         {0, 0, 1080, 1920},
         {768, 1363},
         {0, 0}},
        {1080,
         1920,
         ResolutionPolicy::NO_BORDER,
         1.40866f,
         1.40866f,
         {768, 1363},
         {-0.924f, 0, 1081.849f, 1920},
         {766.688f, 1363},
         {0.656f, 0}},
        {1080,
         1920,
         ResolutionPolicy::SHOW_ALL,
         1.40625f,
         1.40625f,
         {768, 1363},
         {0, 1.641f, 1080, 1916.719f},
         {768, 1363},
         {0, 0}},
        {1080,
         1920,
         ResolutionPolicy::FIXED_HEIGHT,
         1.40866f,
         1.40866f,
         {767, 1363},
         {-0.220f, 0, 1080.440f, 1920},
         {767, 1363},
         {0, 0}},
        {1080,
         1920,
         ResolutionPolicy::FIXED_WIDTH,
         1.40625f,
         1.40625f,
         {768, 1366},
         {0, -0.469f, 1080, 1920.938f},
         {768, 1366},
         {0, 0}},
        {1536,
         2048,
         ResolutionPolicy::EXACT_FIT,
         2,
         1.50257f,
         {768, 1363},
         {0, 0, 1536, 2048},
         {768, 1363},
         {0, 0}},
        {1536,
         2048,
         ResolutionPolicy::NO_BORDER,
         2,
         2,
         {768, 1363},
         {0, -339, 1536, 2726},
         {768, 1024},
         {0, 169.5f}},
        {1536,
         2048,
         ResolutionPolicy::SHOW_ALL,
         1.50257f,
         1.50257f,
         {768, 1363},
         {191.014f, 0, 1153.972f, 2048},
         {768, 1363},
         {0, 0}},
        {1536,
         2048,
         ResolutionPolicy::FIXED_HEIGHT,
         1.50257f,
         1.50257f,
         {1023, 1363},
         {-0.563f, 0, 1537.127f, 2048},
         {1023, 1363},
         {0, 0}},
        {1536,
         2048,
         ResolutionPolicy::FIXED_WIDTH,
         2,
         2,
         {768, 1024},
         {0, 0, 1536, 2048},
         {768, 1024},
         {0, 0}},
    };
    // The expected positions and sizes are rounded to three decimals, so the tolerance must be
    // wider than that rounding.
    constexpr float kTol = 2e-3f;
    for (const FitCase& c : cases) {
        // A new harness per case keeps one policy's settings from leaking into the next. The
        // design size is left to the harness.
        const Harness::Options options{.frameSize = Size(c.frameWidth, c.frameHeight),
                                       .policy = c.policy};
        Harness h(options);
        Director* d = h.director();
        SCOPED_TRACE(std::to_string(c.frameWidth) + "x" + std::to_string(c.frameHeight) + " " +
                     policyName(c.policy));
        EXPECT_NEAR(d->getScaleX(), c.scaleX, 1e-4f);
        EXPECT_NEAR(d->getScaleY(), c.scaleY, 1e-4f);
        // Compared exactly, since the policies here yield whole points.
        EXPECT_EQ(d->getWinSize(), c.winSize);
        const Rect vp = d->getViewportRect();
        EXPECT_NEAR(vp.origin.x, c.viewport.origin.x, kTol);
        EXPECT_NEAR(vp.origin.y, c.viewport.origin.y, kTol);
        EXPECT_NEAR(vp.size.width, c.viewport.size.width, kTol);
        EXPECT_NEAR(vp.size.height, c.viewport.size.height, kTol);
        EXPECT_NEAR(d->getVisibleSize().width, c.visibleSize.width, kTol);
        EXPECT_NEAR(d->getVisibleSize().height, c.visibleSize.height, kTol);
        EXPECT_NEAR(d->getVisibleOrigin().x, c.visibleOrigin.x, kTol);
        EXPECT_NEAR(d->getVisibleOrigin().y, c.visibleOrigin.y, kTol);
    }
}

TEST(DirectorResolution, WithoutDesignResolutionOnePointIsOnePixel) {
    Harness h;
    Director* d = h.director();
    // Clears the design resolution that the harness had set, so the frame size alone decides the
    // result.
    d->reset();
    d->setFrameSize(Size(1080, 2340));
    EXPECT_EQ(d->getVisibleSize(), Size(1080, 2340));
    EXPECT_EQ(d->getWinSize(), Size(1080, 2340));
    EXPECT_EQ(d->getVisibleOrigin(), Vec2::ZERO);
    // Setting it later applies at once, as the start-up code does.
    d->setDesignResolutionSize(768, 1663, ResolutionPolicy::NO_BORDER);
    // NO_BORDER takes the larger of 1080 / 768 = 1.40625 and 2340 / 1663 = 1.40710. Height
    // therefore fits exactly, and the visible width is 1080 / 1.40710 = 767.538.
    EXPECT_NEAR(d->getVisibleSize().height, 1663.0f, 1e-3f);
    EXPECT_NEAR(d->getVisibleSize().width, 767.538f, 1e-3f);
}

TEST(DirectorResolution, FramePixelsMapToWorldPointsAndBack) {
    const Harness::Options options{.frameSize = Size(1536, 2048),
                                   .policy = ResolutionPolicy::NO_BORDER};
    Harness h(options);
    Director* d = h.director();
    // Top-left pixel is the top-left of the visible rectangle; the centre is the centre.
    const Vec2 topLeft = d->convertFramePointToWorld(Vec2(0, 0));
    // Frame pixels count down from the top while world points count up. With scale 2 and a visible
    // origin of 169.5, the top edge lies at 169.5 + 2048 / 2 = 1193.5.
    EXPECT_NEAR(topLeft.x, 0, 1e-3f);
    EXPECT_NEAR(topLeft.y, 169.5f + 1024, 1e-3f);
    const Vec2 centre = d->convertFramePointToWorld(Vec2(768, 1024));
    // 768 / 2 = 384 across, and (2048 - 1024) / 2 + 169.5 = 681.5 up, which is half of the design
    // height 1363.
    EXPECT_NEAR(centre.x, 384, 1e-3f);
    EXPECT_NEAR(centre.y, 681.5f, 1e-3f);
    // World (100, 200) is pixel x 200 and y 2048 - (200 - 169.5) * 2 = 1987; converting that back
    // must give the same point.
    const Vec2 back = d->convertWorldToFramePoint(Vec2(100, 200));
    EXPECT_TRUE(d->convertFramePointToWorld(back).fuzzyEquals(Vec2(100, 200), 1e-3f));
}

// --- frame loop ---

TEST(Director, StoppedAnimationRunsNoTimersAndResumesWithoutAJump) {
    Harness h;
    h.runScene(Scene::create());
    std::vector<float> deltas;
    // Interval 0 asks for a call on every frame. The address of the vector serves as the timer's
    // target and "tick" as its key.
    h.director()->getScheduler()->schedule([&](float dt) { deltas.push_back(dt); }, &deltas, 0,
                                           false, "tick");
    h.step(2);
    ASSERT_EQ(deltas.size(), 1u);  // the first frame arms the timer
    // Remembered so the stopped steps can be shown to leave the frame count alone, not just the
    // timer.
    const uint32_t frames = h.director()->getTotalFrames();
    h.director()->stopAnimation();
    h.step(10);
    EXPECT_EQ(deltas.size(), 1u);
    EXPECT_EQ(h.director()->getTotalFrames(), frames);
    h.director()->startAnimation();
    h.step(1);
    ASSERT_EQ(deltas.size(), 2u);
    // The time spent stopped must not be paid out on resuming: a clock that had kept running would
    // add the ten skipped steps to this delta.
    EXPECT_FLOAT_EQ(deltas.back(), 1.0f / 60);
}

TEST(Director, MainThreadQueueRunsAtTheNextFrame) {
    Harness h;
    std::vector<int> order;
    h.director()->getScheduler()->runOnMainThread([&] { order.push_back(1); });
    h.director()->getScheduler()->runOnMainThread([&] { order.push_back(2); });
    EXPECT_TRUE(order.empty());
    h.step(1);
    // Both calls run within one frame, in the order they were queued.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(Director, PurgeCallsRegisteredHooksOnly) {
    Harness h;
    int textures = 0, frames = 0;
    const int a = h.director()->addPurgeHook([&] { ++textures; });
    const int b = h.director()->addPurgeHook([&] { ++frames; });
    h.director()->purgeCachedData();
    // The second hook goes between the two purges, so it counts one call where the first counts
    // two.
    h.director()->removePurgeHook(b);
    h.director()->purgeCachedData();
    // The hooks refer to local counters that die before the harness, so both are removed by the
    // end of the test.
    h.director()->removePurgeHook(a);
    EXPECT_EQ(textures, 2);
    EXPECT_EQ(frames, 1);
}

// --- scene flow ---

// Records its lifecycle calls into a shared log.
class LoggingScene : public Scene {
public:
    // The scene comes back autoreleased, so a caller that needs it beyond the pool's next clearing
    // must retain it or hand it to an owner. Name and log are set after init, and the log must be
    // non-null and outlive the scene, because the overrides write to it unchecked.
    static LoggingScene* create(const std::string& name, std::vector<std::string>* log) {
        auto* scene = new LoggingScene();
        scene->init();
        scene->name_ = name;
        scene->log_ = log;
        scene->autorelease();
        return scene;
    }
    // Like the other overrides, runs the base class first, so an entry means that the base step
    // has completed.
    void onEnter() override {
        Scene::onEnter();
        log_->push_back(name_ + ".enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        log_->push_back(name_ + ".enterFinished");
    }
    void onExitTransitionDidStart() override {
        Scene::onExitTransitionDidStart();
        log_->push_back(name_ + ".exitStarted");
    }
    void onExit() override {
        Scene::onExit();
        log_->push_back(name_ + ".exit");
    }
    void cleanup() override {
        Scene::cleanup();
        log_->push_back(name_ + ".cleanup");
    }

private:
    std::string name_;
    // Borrowed from the test and shared by its scenes, which is what puts their calls into one
    // sequence.
    std::vector<std::string>* log_ = nullptr;
};

using Log = std::vector<std::string>;

TEST(DirectorScenes, PlainReplaceExitsTheOldSceneBeforeEnteringTheNew) {
    Log log;  // outlives the harness, whose reset still logs
    Harness h;
    h.runScene(LoggingScene::create("A", &log));
    EXPECT_EQ(log, (Log{"A.enter", "A.enterFinished"}));
    log.clear();
    // Keeps A alive past its replacement, so that its running state can still be asked for.
    RefPtr<Scene> a = h.director()->getRunningScene();
    h.director()->replaceScene(LoggingScene::create("B", &log));
    EXPECT_TRUE(log.empty());  // nothing happens until the next frame
    h.step(1);
    // A goes through its whole exit, cleanup included, before B sees its first call.
    EXPECT_EQ(log, (Log{"A.exitStarted", "A.exit", "A.cleanup", "B.enter", "B.enterFinished"}));
    EXPECT_FALSE(a->isRunning());
    a.reset();
}

TEST(DirectorScenes, FadeEntersTheNewSceneAtTheStartAndFinishesItAtTheEnd) {
    Log log;  // outlives the harness, whose reset still logs
    Harness h;
    h.runScene(LoggingScene::create("A", &log));
    Scene* b = LoggingScene::create("B", &log);
    log.clear();
    h.director()->replaceScene(b, 1.0f, Color3B::WHITE);
    h.step(1);
    // The transition has begun: A is told that it is leaving but has not exited, and B has entered
    // but has not finished entering.
    EXPECT_EQ(log, (Log{"A.exitStarted", "B.enter"}));
    // While the fade runs, the transition itself is the running scene; the cast gives null if
    // something else is.
    auto* fade = dynamic_cast<TransitionFade*>(h.director()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    // Event dispatch is off for the length of the fade and must be back on once it ends.
    EXPECT_FALSE(h.director()->getEventDispatcher()->isEnabled());

    // About a quarter of the one-second fade. The overlay turns opaque over the first half, so its
    // opacity should be near 255 / 2, and a bound of 100 leaves room for frame steps.
    h.advance(0.25f);
    EXPECT_GT(fade->getOverlay()->getOpacity(), 100);  // darkening the old scene
    EXPECT_TRUE(fade->getOutScene()->isVisible());
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(fade->getOverlay()->getColor(), Color3B::WHITE);
    h.advance(0.5f);
    EXPECT_FALSE(fade->getOutScene()->isVisible());  // past half: the new scene shows
    EXPECT_TRUE(b->isVisible());
    // Switching which scene is visible at the halfway point makes no lifecycle calls.
    EXPECT_EQ(log.size(), 2u);

    // Brings the total to about 1.25 seconds, safely past the end of the fade.
    h.advance(0.5f);
    EXPECT_EQ(h.director()->getRunningScene(), b);
    // Unlike a plain replace, A's cleanup comes last, after B has finished entering.
    EXPECT_EQ(log, (Log{"A.exitStarted", "B.enter", "A.exit", "B.enterFinished", "A.cleanup"}));
    EXPECT_TRUE(h.director()->getEventDispatcher()->isEnabled());
    EXPECT_TRUE(b->isRunning());
}

TEST(DirectorScenes, EndTearsTheSceneDown) {
    Log log;  // outlives the harness, whose reset still logs
    Harness h;
    h.runScene(LoggingScene::create("A", &log));
    log.clear();
    // Like a replacement, ending is carried out by the next frame; A gets the same three exit
    // calls but no scene follows.
    h.director()->end();
    h.step(1);
    EXPECT_TRUE(h.director()->isEnded());
    EXPECT_EQ(h.director()->getRunningScene(), nullptr);
    EXPECT_EQ(log, (Log{"A.exitStarted", "A.exit", "A.cleanup"}));
}

TEST(DirectorScenes, ResetLeavesNothingBehindForTheNextTest) {
    Log log;
    {
        Harness h;
        h.runScene(LoggingScene::create("A", &log));
        auto* listener = EventListenerTouchOneByOne::create();
        // Returning true claims the touch, so a touch is still in progress when the harness goes
        // away.
        listener->onTouchBegan = [](Touch*, Event*) { return true; };
        h.director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);
        // The log's address is the timer's target. It stays valid after the inner block, so the
        // same target and key can be looked up later.
        h.director()->getScheduler()->schedule([](float) {}, &log, 1, false, "t");
        // Pressed and not released on purpose, leaving the dispatcher in the middle of a touch.
        h.touchDown(0, Vec2(10, 10));
    }
    // The first harness is gone here, so whatever this one finds of the earlier scene, timer or
    // listener would have leaked through the reset.
    Harness fresh;
    EXPECT_EQ(log.back(), "A.cleanup");
    EXPECT_EQ(fresh.director()->getRunningScene(), nullptr);
    EXPECT_FALSE(fresh.director()->getScheduler()->isScheduled("t", &log));
    EXPECT_FALSE(fresh.director()->getEventDispatcher()->hasEventListener(
        EventListenerTouchOneByOne::LISTENER_ID));
    // The frame counter starts over too, so tests that count frames do not depend on which test
    // ran before.
    EXPECT_EQ(fresh.director()->getTotalFrames(), 0u);
}

}  // namespace
}  // namespace engine
