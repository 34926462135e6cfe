/*
 * Plays the hat's animations by feeding update() chosen time steps and then reads bones, slots and
 * listener calls. SetUp parses fresh data and builds one SkeletonAnimation on it for each test, so
 * poses and tracks never carry over. Most tests need no scene; only the drawing test puts the node
 * into one and lets the harness run the frames. Expected values come from counting frames at 60 a
 * second against the times of the keys.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkeletonFixture.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/SkeletonAnimation.h"

namespace engine::skeleton {
namespace {

class SkeletonAnimationTest : public testing::SkeletonTest {
protected:
    void SetUp() override {
        SkeletonTest::SetUp();
        data = readHat();
        ASSERT_NE(data, nullptr);
        hat = SkeletonAnimation::createWithData(data.get());
        ASSERT_NE(hat, nullptr);
    }
    // The node was created from a raw pointer to data, so the test gives up its reference before
    // data is destroyed.
    void TearDown() override { hat.reset(); }

    // Steps in single frames by default, as a game would. A larger dt makes one update jump over
    // several keys.
    void frames(int count, float dt = kFrame) {
        for (int i = 0; i < count; ++i) {
            hat->update(dt);
        }
    }
    // The bone's local rotation in degrees, not its world rotation. The bone must exist, as the
    // lookup is not checked for null.
    float rotationOf(const char* bone) const { return hat->findBone(bone)->rotation; }

    std::unique_ptr<SkeletonData> data;
    RefPtr<SkeletonAnimation> hat;
};

TEST_F(SkeletonAnimationTest, KeysArePlayedFrameExactlyOnSimulatedTime) {
    ASSERT_NE(hat->setAnimation(0, "wave", true), nullptr);
    // Keys are offsets from the setup pose, where the top is at -90 and the body at 90. The top
    // has reached its key of 15, giving -75.
    frames(15);  // 0.25 s: the top at its first key, the body halfway to its 5 degrees
    EXPECT_NEAR(rotationOf("top"), -90 + 15, 1e-3);
    EXPECT_NEAR(rotationOf("body"), 90 + 2.5f, 1e-3);
    frames(15);  // 0.5 s: halfway between 15 and -15 on an ease-in-out curve
    EXPECT_NEAR(rotationOf("top"), -90, 1e-2);
    EXPECT_NEAR(rotationOf("body"), 95, 1e-3);
    frames(30);  // a whole loop: back to the setup pose
    EXPECT_NEAR(rotationOf("top"), -90, 1e-3);
    // World transforms follow the pose: the top bone sits 28 up the body.
    hat->setToSetupPose();
    hat->updateWorldTransform();
    EXPECT_NEAR(hat->findBone("top")->worldY, 28, 1e-4);
    EXPECT_NEAR(hat->findBone("top")->getWorldRotation(), 0, 1e-3);
}

TEST_F(SkeletonAnimationTest, EventsAndCompletionsArriveOncePerLoop) {
    std::vector<std::string> calls;
    hat->setEventListener([&](TrackEntry*, const Event* e) {
        calls.push_back(e->data->name + ":" + std::to_string(e->intValue) + ":" + e->stringValue);
    });
    hat->setCompleteListener(
        [&](TrackEntry*, int loops) { calls.push_back("complete " + std::to_string(loops)); });
    hat->setStartListener(
        [&](TrackEntry* e) { calls.push_back("start " + e->animation->getName()); });
    // Started after the listeners are set, because the start call happens inside setAnimation and
    // would be missed otherwise.
    hat->setAnimation(0, "wave", true);
    // With a loop of one second the event at 0.5 s is met at 0.5, 1.5 and 2.5, and the loop ends
    // at 1 and 2. That gives three events and two completions.
    frames(150);  // 2.5 s
    std::vector<std::string> expected = {"start wave",   "wave:1:hello", "complete 1",
                                         "wave:1:hello", "complete 2",   "wave:1:hello"};
    EXPECT_EQ(calls, expected);
}

TEST_F(SkeletonAnimationTest, AKeyOverridesTheEventDefaults) {
    std::string seen;
    hat->setEventListener([&](TrackEntry*, const Event* e) { seen = e->stringValue; });
    hat->setAnimation(0, "pop", false);
    frames(40);
    EXPECT_EQ(seen, "down");
}

TEST_F(SkeletonAnimationTest, ABigStepFiresEveryEventOfTheLoopOnce) {
    int waves = 0;
    hat->setEventListener([&](TrackEntry*, const Event*) { ++waves; });
    hat->setAnimation(0, "wave", true);
    // Stops short of the event at 0.5 s, so that the big step below is the one that crosses it.
    frames(1, 0.4f);
    frames(1, 3.0f);      // 0.4 -> 3.4 passes 0.5, 1.5, 2.5
    EXPECT_EQ(waves, 1);  // a step of more than a loop fires each event once, not per loop
}

TEST_F(SkeletonAnimationTest, AttachmentKeysSwitchOnlyWhenCrossed) {
    Slot* puff = hat->findSlot("puff");
    hat->setAnimation(0, "pop", false);
    frames(1);
    EXPECT_EQ(puff->attachment->getName(), "puff");
    frames(15);  // 0.266 s
    EXPECT_EQ(puff->attachment->getName(), "puff_small");
    EXPECT_NEAR(hat->findBone("top")->y, 10, 1e-4);  // stepped: held until the next key
    // Something set by code stays until the next key.
    puff->attachment = nullptr;
    // Now at 21 frames, or 0.35 s, with no attachment key since the last one. A timeline that set
    // its value on every frame would have undone the null.
    frames(5);
    EXPECT_EQ(puff->attachment, nullptr);
    frames(10);  // past 0.5 s
    ASSERT_NE(puff->attachment, nullptr);
    EXPECT_EQ(puff->attachment->getName(), "puff");
}

TEST_F(SkeletonAnimationTest, DrawOrderKeysReorderTheSlots) {
    // Joins the slot names in drawing order, so one string comparison covers the whole order.
    auto names = [this] {
        std::string order;
        for (Slot* slot : hat->getSkeleton()->getDrawOrder()) {
            order += slot->data->name + " ";
        }
        return order;
    };
    EXPECT_EQ(names(), "puff band badge ");
    hat->setAnimation(0, "tuck", false);
    frames(1);
    EXPECT_EQ(names(), "badge puff band ");
    // 31 frames are about 0.52 s, past the key that restores the setup order.
    frames(30);
    EXPECT_EQ(names(), "puff band badge ");
}

TEST_F(SkeletonAnimationTest, ColourAndScaleKeysTween) {
    hat->setAnimation(0, "idle", true);
    frames(30);
    EXPECT_NEAR(hat->findBone("top")->scaleX, 1.05f, 1e-4);
    Slot* puff = hat->findSlot("puff");
    // Half a second in, red is midway between 255 and 224. Slot colours run from 0 to 1, hence the
    // division by 255.
    EXPECT_NEAR(puff->color.r, (255 + 224) / 2.0f / 255, 1e-3);
    EXPECT_NEAR(puff->color.b, 1, 1e-4);
}

TEST_F(SkeletonAnimationTest, MixingCrossFadesFromTheOldPose) {
    ASSERT_TRUE(hat->setMix("wave", "pop", 0.5f));
    // A mix needs both animations to exist; an unknown name is refused with false.
    EXPECT_FALSE(hat->setMix("wave", "nothing", 0.5f));
    std::vector<std::string> calls;
    hat->setStartListener(
        [&](TrackEntry* e) { calls.push_back("start " + e->animation->getName()); });
    hat->setEndListener([&](TrackEntry* e) { calls.push_back("end " + e->animation->getName()); });
    // The same wave alone, to know the old pose at each moment of the mix.
    RefPtr<SkeletonAnimation> wave = SkeletonAnimation::createWithData(data.get());
    wave->setAnimation(0, "wave", true);
    hat->setAnimation(0, "wave", true);
    frames(15);
    // One step of 15 frames gives the same pose as 15 single ones, since the pose depends only on
    // the track's time.
    wave->update(15 * kFrame);
    hat->setAnimation(0, "pop", false);
    // The old animation ends, for the listeners, as soon as the new one is set, although its pose
    // is still being mixed out.
    EXPECT_EQ(calls, (std::vector<std::string>{"start wave", "end wave", "start pop"}));
    // 6 frames are 0.1 s of the 0.5 s mix, a weight of 0.2. The old animation keeps playing
    // meanwhile, so the twin has to be moved on as well.
    frames(6);  // a fifth of the mix
    wave->update(6 * kFrame);
    float old = wave->findBone("top")->rotation;
    // Pop keys no rotation, so the top eases from the wave's pose back to its setup rotation.
    EXPECT_NEAR(rotationOf("top"), old + (-90 - old) * 0.2f, 1e-3);
    // Pop's own key (y 4 at 0.1 s) mixes in from the wave's pose, which leaves y at 0.
    EXPECT_NEAR(hat->findBone("top")->y, 4 * 0.2f, 1e-4);
    // 36 frames since the switch are 0.6 s, longer than the mix, so the old entry must have been
    // let go.
    frames(30);  // mix over: pop alone
    EXPECT_NEAR(rotationOf("top"), -90, 1e-3);
    EXPECT_EQ(hat->getCurrent(0)->previous, nullptr);
}

TEST_F(SkeletonAnimationTest, QueuedAnimationsFollowAndTracksLayer) {
    hat->setAnimation(0, "wave", false);
    ASSERT_NE(hat->addAnimation(0, "idle", true, 0), nullptr);
    EXPECT_EQ(hat->addAnimation(0, "missing", true, 0), nullptr);
    frames(30);
    EXPECT_EQ(hat->getCurrent(0)->animation->getName(), "wave");
    // 61 frames in all, just past the one second of wave. With a delay of 0 the queued animation
    // takes over when the current one ends.
    frames(31);
    EXPECT_EQ(hat->getCurrent(0)->animation->getName(), "idle");
    // A higher track is applied over the lower one.
    hat->setAnimation(1, "wave", true);
    frames(15);
    EXPECT_NEAR(rotationOf("top"), -75, 1e-3);
    hat->clearTrack(1);
    EXPECT_EQ(hat->getCurrent(1), nullptr);
    // Track numbers that are negative or far too large are refused with null.
    EXPECT_EQ(hat->setAnimation(-1, "wave", true), nullptr);
    EXPECT_EQ(hat->setAnimation(100000, "wave", true), nullptr);
}

TEST_F(SkeletonAnimationTest, NegativeTimeScalePlaysBackwards) {
    TrackEntry* entry = hat->setAnimation(0, "wave", false);
    frames(45);
    hat->setTimeScale(-1);
    // 0.75 s minus 0.5 s leaves 0.25 s, where the top is at its first key again, -90 + 15.
    frames(30);  // back to 0.25 s
    EXPECT_NEAR(entry->time, 0.25f, 1e-4);
    EXPECT_NEAR(rotationOf("top"), -75, 1e-3);
    frames(60);  // held at the start, never before it
    EXPECT_NEAR(rotationOf("top"), -90, 1e-3);
}

TEST_F(SkeletonAnimationTest, ListenersMayClearTheTrackTheyAreCalledFor) {
    int ends = 0;
    hat->setEndListener([&](TrackEntry*) { ++ends; });
    // Clears every track from inside the call made for one of them, so the update in progress must
    // cope with its own entry going away.
    hat->setEventListener([&](TrackEntry*, const Event*) { hat->clearTracks(); });
    TrackEntry* entry = hat->setAnimation(0, "wave", true);
    int completes = 0;
    hat->setTrackCompleteListener(entry, [&](TrackEntry*, int) { ++completes; });
    // 40 frames reach the event at 0.5 s but not the loop's end at 1 s. The end listener must be
    // called once by the clearing, and the completion never.
    frames(40);
    EXPECT_EQ(hat->getCurrent(0), nullptr);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(completes, 0);
}

TEST_F(SkeletonAnimationTest, BoundsCoverEveryShownAttachment) {
    Rect bounds = hat->getSkeletonBounds();
    EXPECT_NEAR(bounds.getMinX(), -48, 1e-3);
    EXPECT_NEAR(bounds.getMaxX(), 48, 1e-3);
    EXPECT_NEAR(bounds.getMinY(), 0, 1e-3);
    EXPECT_NEAR(bounds.getMaxY(), 28 + 26 + 32, 1e-3);
    hat->setPosition(100, 200);
    hat->setScale(2);
    // The skeleton's bounds are in its own space; the bounding box adds the node's position and
    // scale. The left edge becomes 100 - 2 * 48 = 4 and the height 2 * 86 = 172.
    Rect box = hat->getBoundingBox();
    EXPECT_NEAR(box.getMinX(), 100 - 96, 1e-3);
    EXPECT_NEAR(box.size.height, 2 * 86, 1e-3);
}

TEST_F(SkeletonAnimationTest, DrawsEverySlotOfOnePageInOneBatch) {
    Scene* scene = Scene::create();
    scene->addChild(hat);
    harness.runScene(scene);
    hat->setAnimation(0, "wave", true);
    harness.step(3);
    const RenderStats& stats = harness.director()->getRenderer()->getStats();
    // All three slots share one atlas page, so they must merge into a single draw command.
    EXPECT_EQ(stats.commands, 1u);
    // Neither full transparency nor a swapped attachment may change the count: the hat is still
    // submitted as one command.
    hat->setOpacity(0);
    hat->setAttachment("badge", "star");
    harness.step(1);
    EXPECT_EQ(harness.director()->getRenderer()->getStats().commands, 1u);
}

TEST_F(SkeletonAnimationTest, FilesThatDoNotLoadGiveNoNode) {
    EXPECT_EQ(SkeletonAnimation::createWithJsonFile("game/skeleton/none.json", kAtlas), nullptr);
    EXPECT_EQ(SkeletonAnimation::createWithJsonFile(kJson, "game/skeleton/none.atlas"), nullptr);
    // The cast selects the overload that takes an Atlas instead of a path.
    EXPECT_EQ(SkeletonAnimation::createWithJsonFile(kJson, static_cast<Atlas*>(nullptr)), nullptr);
    // Built from file paths, so the test holds neither the atlas nor the data and the attachment
    // has to come from what the node loaded itself.
    RefPtr<SkeletonAnimation> owned = SkeletonAnimation::createWithJsonFile(kJson, kAtlas);
    ASSERT_NE(owned, nullptr);
    EXPECT_NE(owned->findSlot("puff")->attachment, nullptr);
}

}  // namespace
}  // namespace engine::skeleton
