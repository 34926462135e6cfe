/*
 * Checks that an animation action puts the right sprite frame on a sprite at each moment, that
 * stopping and reversing it work as set, and that animations load from a plist file into the
 * cache. The fixture cuts four frames out of one texture and starts the sprite on the fourth,
 * which no test animation uses, so the sprite's own picture can be told from an animated one. The
 * action is driven by hand with startWithTarget and step, and the result is read back from the
 * sprite as a frame index. The cache test writes a file to a temporary directory and clears its
 * names from both shared caches at the end.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/data/FileUtils.h"
#include "engine/drawables/Animate.h"
#include "engine/drawables/Animation.h"
#include "engine/drawables/AnimationCache.h"
#include "engine/drawables/Sprite.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"

using namespace engine;

namespace {

class AnimateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Four bytes a pixel, all 255. The frames look alike and differ only in their rectangles,
        // at x = 0, 10, 20 and 30.
        std::vector<uint8_t> pixels(40 * 10 * 4, 255);
        texture_ = Texture2D::createWithData(pixels.data(), 40, 10, true);
        for (int i = 0; i < 4; ++i) {
            frames_.emplace_back(
                SpriteFrame::createWithTexture(texture_, Rect(10.0f * i, 0, 10, 10)));
        }
        sprite_ = Sprite::createWithSpriteFrame(frames_[3]);  // its own picture
    }
    void TearDown() override {
        // The fixture's own references go first, so that clearing the pool last can release
        // whatever only the pool still holds.
        sprite_.reset();
        frames_.clear();
        texture_.reset();
        AutoreleasePool::getInstance().clear();
    }

    // Frames 0, 1, 2 shown for 1, 2 and 1 units of 0.1 s.
    Animation* threeFrames(unsigned int loops) {
        Animation* animation = Animation::create(
            {AnimationFrame::create(frames_[0], 1), AnimationFrame::create(frames_[1], 2),
             AnimationFrame::create(frames_[2], 1)},
            0.1f, loops);
        return animation;
    }

    // Asks the sprite about each frame in turn; -1 means it shows none of the four, so an
    // unexpected picture fails the comparison.
    int shownFrame() const {
        for (size_t i = 0; i < frames_.size(); ++i) {
            if (sprite_->isFrameDisplayed(frames_[i]))
                return static_cast<int>(i);
        }
        return -1;
    }

    RefPtr<Texture2D> texture_;
    std::vector<RefPtr<SpriteFrame>> frames_;
    RefPtr<Sprite> sprite_;
};

}  // namespace

TEST_F(AnimateTest, FramesGoUpAtTheirShareOfEachLoop) {
    Animation* animation = threeFrames(2);
    // 1 + 2 + 1 = 4 units, so one loop takes 0.4 s; the action spans both loops, 0.8 s.
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 4);
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.4f);
    RefPtr<Animate> animate = Animate::create(animation);
    ASSERT_TRUE(animate);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.8f);

    animate->startWithTarget(sprite_);
    // (time since start, frame expected): frame 1 holds from 0.1 to 0.3 s, the loop restarts at 0.4
    const std::pair<float, int> timeline[] = {{0.0f, 0},  {0.05f, 0}, {0.15f, 1}, {0.25f, 1},
                                              {0.35f, 2}, {0.45f, 0}, {0.55f, 1}, {0.8f, 2}};
    float now = 0;
    bool first = true;
    for (const auto& [time, frame] : timeline) {
        // step takes the time since the last call, so the absolute times become differences: 0.25
        // - 0.15 = 0.1 s for the fourth entry.
        animate->step(first ? 0.0f : time - now);
        first = false;
        now = time;
        EXPECT_EQ(shownFrame(), frame) << "at " << time;
        EXPECT_EQ(animate->getCurrentFrameIndex(), frame);
    }
    // At 0.8 s both loops are over: the last frame stays up instead of wrapping round to frame 0.
    EXPECT_TRUE(animate->isDone());
}

TEST_F(AnimateTest, RestoresTheOriginalFrameWhenAskedAndReversePlaysBackwards) {
    Animation* animation = threeFrames(1);
    animation->setRestoreOriginalFrame(true);
    RefPtr<Animate> animate = Animate::create(animation);
    animate->startWithTarget(sprite_);
    animate->step(0);
    animate->step(0.2f);
    EXPECT_EQ(shownFrame(), 1);
    // Stopped midway through frame 1; the sprite must get back frame 3, the one it had before the
    // start.
    animate->stop();
    EXPECT_EQ(shownFrame(), 3);

    // Played backwards the order is 2, 1, 0, so frame 2 holds until 0.1 s and 0.15 s falls within
    // frame 1.
    RefPtr<Animate> backwards = Animate::create(threeFrames(1))->reverse();
    backwards->startWithTarget(sprite_);
    backwards->step(0);
    EXPECT_EQ(shownFrame(), 2);
    backwards->step(0.15f);
    EXPECT_EQ(shownFrame(), 1);

    // An action with nothing to show is refused, whether the animation is null or merely has no
    // frames.
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    EXPECT_EQ(Animate::create(Animation::create()), nullptr);
}

TEST_F(AnimateTest, CacheReadsAnimationFiles) {
    SpriteFrameCache::getInstance().addSpriteFrame(frames_[0], "anim_test_a.png");
    SpriteFrameCache::getInstance().addSpriteFrame(frames_[1], "anim_test_b.png");
    auto frameEntry = [](const char* name, float units) {
        ValueMap m;
        m["spriteframe"] = Value(name);
        m["delayUnits"] = Value(units);
        return Value(m);
    };
    ValueMap blink;
    blink["delayPerUnit"] = Value(0.2f);
    blink["loops"] = Value(3);
    blink["restoreOriginalFrame"] = Value(true);
    // missing.png is not registered, so its entry is dropped and the others stay: 1 + 2 = 3 units
    // of 0.2 s give the 0.6 s checked below.
    blink["frames"] =
        Value(ValueVector{frameEntry("anim_test_a.png", 1), frameEntry("missing.png", 1),
                          frameEntry("anim_test_b.png", 2)});
    ValueMap empty;
    empty["frames"] = Value(ValueVector{frameEntry("missing.png", 1)});
    ValueMap animations;
    animations["blink"] = Value(blink);
    animations["empty"] = Value(empty);
    ValueMap root;
    root["animations"] = Value(animations);

    // mkdtemp writes the unique name over the XXXXXX, so this has to be a writable array.
    char dir[] = "/tmp/animXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/animations.plist";
    ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(root, file));

    AnimationCache& cache = AnimationCache::getInstance();
    EXPECT_FALSE(cache.addAnimationsWithFile(std::string(dir) + "/absent.plist"));
    ASSERT_TRUE(cache.addAnimationsWithFile(file));
    FileUtils::getInstance()->removeDirectory(dir);
    Animation* loaded = cache.getAnimation("blink");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getFrames().size(), 2u);
    EXPECT_FLOAT_EQ(loaded->getDuration(), 0.6f);
    EXPECT_EQ(loaded->getLoops(), 3u);
    EXPECT_TRUE(loaded->getRestoreOriginalFrame());
    EXPECT_EQ(cache.getAnimation("empty"), nullptr);
    // Both caches outlive the test, so what it added is taken out again.
    cache.removeAnimation("blink");
    EXPECT_EQ(cache.getAnimation("blink"), nullptr);
    SpriteFrameCache::getInstance().removeSpriteFrameByName("anim_test_a.png");
    SpriteFrameCache::getInstance().removeSpriteFrameByName("anim_test_b.png");
}
