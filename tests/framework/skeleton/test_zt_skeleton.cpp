/*
 * Drives a skeleton animation node and its data cache through a real scene, advancing it in fixed
 * frames and comparing poses, names, colors and logs. The fixture supplies the search path, the
 * running scene and a log sink, and it tears them down in a set order. Nodes made from files share
 * data held by the cache, so several tests turn on who still holds a reference and whether a frame
 * has passed since. The later tests cover slots, bones, bound nodes, touch areas and clones, with
 * expected values taken from one sample skeleton.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "backend/testing/Harness.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/image/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Scene.h"
#include "zt/ZTLayer.h"
#include "zt/ZTSkeletonAnimation.h"
#include "zt/ZTSkeletonData.h"
#include "zt/ZTSkeletonDataCache.h"

namespace {

using engine::skeleton::RegionAttachment;

const char* const kJson = "game/skeleton/chef_hat.json";
const char* const kAtlas = "game/skeleton/chef_hat.atlas";
// Length of one harness step in seconds; the frame counts below convert with it, so 15 steps are
// 0.25 s.
constexpr float kFrame = 1.0f / 60;

class ZTSkeletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::getInstance()->addSearchPath(std::string(CRUMBVALE_RESOURCES_DIR) + "/",
                                                        true);
        // The sink captures this fixture, so it must be removed before the fixture goes away;
        // TearDown does that last, which also keeps what teardown logs.
        engine::setLogSink(
            [this](engine::LogPriority priority, const std::string& tag, const std::string& text) {
                // Lines are stored as "tag: text", so a test can match the tag as well as the
                // message.
                logs.push_back(tag + ": " + text);
                if (priority >= engine::LogPriority::Warn) {
                    warnings.push_back(tag + ": " + text);
                }
            });
        scene = engine::Scene::create();
        harness.runScene(scene);
    }
    // Nodes go first, then one frame drops the autoreleased references, then the cache is emptied,
    // so one test's entries do not reach the next.
    void TearDown() override {
        scene->removeAllChildren();
        harness.step(1);
        ZTSkeletonDataCache::getInstance()->removeAllSkeletonData();
        // Members are destroyed in reverse order, so the log vectors die before the harness. A
        // sink still installed then would write into destroyed vectors.
        engine::setLogSink({});
    }

    // The failed check does not stop the test, so a null result still reaches the caller. Tests
    // that go on to step frames first give the node a parent.
    ZTSkeletonAnimation* hat() {
        ZTSkeletonAnimation* node = ZTSkeletonAnimation::createWithFile(kJson, kAtlas);
        EXPECT_NE(node, nullptr);
        return node;
    }
    // Matches any substring of a stored line; with asWarning it searches just the lines logged at
    // Warn or above.
    bool logged(const std::string& part, bool asWarning = false) const {
        for (const auto& line : asWarning ? warnings : logs) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    engine::testing::Harness harness;
    engine::Scene* scene = nullptr;
    std::vector<std::string> logs;
    std::vector<std::string> warnings;
};

// ---- cache ----

TEST_F(ZTSkeletonTest, TheCacheReadsEachSkeletonOnce) {
    auto* cache = ZTSkeletonDataCache::getInstance();
    ZTSkeletonData* first = cache->addSkeletonData(kJson, kAtlas);
    ASSERT_NE(first, nullptr);
    // The key is the skeleton path alone: another atlas path with the same JSON returns the entry
    // already there.
    EXPECT_EQ(cache->addSkeletonData(kJson, "game/skeleton/elsewhere.atlas"), first);
    EXPECT_EQ(cache->getSkeletonData(kJson), first);
    EXPECT_EQ(cache->getSkeletonDataCount(), 1u);
    cache->removeSkeletonData(kJson);
    EXPECT_EQ(cache->getSkeletonData(kJson), nullptr);
    // Removing a key that was never added must be harmless; there is nothing to compare
    // afterwards.
    cache->removeSkeletonData("never.json");
}

TEST_F(ZTSkeletonTest, UnusedDataIsDroppedAndDataInUseKept) {
    auto* cache = ZTSkeletonDataCache::getInstance();
    ZTSkeletonAnimation* node = hat();
    scene->addChild(node);
    // The same path text as kJson, so this finds the node's entry and does not make a second one.
    ASSERT_NE(cache->addSkeletonData("game/skeleton/chef_hat.json", kAtlas), nullptr);
    harness.step(1);  // autoreleased references are gone
    // A second entry under another key that nobody uses.
    ASSERT_NE(cache->addSkeletonData("./game/skeleton/chef_hat.json", kAtlas), nullptr);
    // Without this frame the autoreleased reference would still count as a use, and the second
    // entry would survive the cleanup.
    harness.step(1);
    cache->removeUnusedSkeletonData();
    EXPECT_NE(cache->getSkeletonData(kJson), nullptr);
    EXPECT_EQ(cache->getSkeletonData("./game/skeleton/chef_hat.json"), nullptr);
    // The data outlives the cache entry for as long as the node lives.
    cache->removeAllSkeletonData();
    node->playAnimation("wave", true);
    harness.step(10);
    EXPECT_EQ(node->getPlayingAnimationName(0), "wave");
}

TEST_F(ZTSkeletonTest, LookUpsFromOtherThreadsMeetTheMapOnlyUnderTheLock) {
    auto* cache = ZTSkeletonDataCache::getInstance();
    std::atomic<bool> stop{false};
    std::atomic<int> seen{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 2; ++i) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                // This key is never added, so the lookup gives null throughout and every pass goes
                // on to read the count as well.
                if (cache->getSkeletonData("elsewhere.json") == nullptr) {
                    // The writer keeps at most one entry, so a count above 1000 could come only
                    // from a damaged read; seen must stay 0.
                    seen.fetch_add(int(cache->getSkeletonDataCount() > 1000));
                }
            }
        });
    }
    for (int round = 0; round < 20; ++round) {
        ASSERT_NE(cache->addSkeletonData(kJson, kAtlas), nullptr);
        cache->removeUnusedSkeletonData();  // still autoreleased once: kept
        // The cleanup above leaves the entry in place, so it is removed by key, and the next round
        // has to read the files again.
        cache->removeSkeletonData(kJson);
    }
    // Both readers have to finish before the final checks, so that nothing else touches the cache
    // or the counter.
    stop.store(true);
    for (auto& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(seen.load(), 0);
    EXPECT_EQ(cache->getSkeletonDataCount(), 0u);
}

TEST_F(ZTSkeletonTest, FilesThatDoNotLoadAreLoggedAndGiveNoNode) {
    // The atlas is the missing file here, yet the logged line names the skeleton file.
    EXPECT_EQ(ZTSkeletonAnimation::createWithFile(kJson, "game/skeleton/none.atlas"), nullptr);
    EXPECT_TRUE(logged("ZTUtils: create spine atlas failed: game/skeleton/chef_hat.json"));
    // The process id keeps test processes running side by side from writing the same file.
    std::string broken =
        ::testing::TempDir() + "crumbvale_broken_skeleton_" + std::to_string(getpid()) + ".json";
    // The slot refers to a bone called ghost that the bone list lacks, so the JSON parses but the
    // skeleton cannot be built.
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(
        R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"ghost"}]})", broken));
    EXPECT_EQ(ZTSkeletonAnimation::createWithFile(broken, kAtlas), nullptr);
    // The hat would just be missing from the screen: each line is a warning naming the file.
    EXPECT_TRUE(logged("create spine read skeleton data file error: slot bone not found", true));
    EXPECT_TRUE(logged("create spine data failed: " + broken, true));
    EXPECT_TRUE(logged("create spine atlas failed: game/skeleton/chef_hat.json", true));
    // A failed read leaves no entry behind, so a later lookup does not find half-built data.
    EXPECT_EQ(ZTSkeletonDataCache::getInstance()->getSkeletonData(broken), nullptr);
    // The form with one argument takes a path without an extension and finds both the skeleton and
    // the atlas from it.
    EXPECT_EQ(ZTSkeletonAnimation::createWithFile("game/skeleton/none"), nullptr);
    ZTSkeletonAnimation* byName = ZTSkeletonAnimation::createWithFile("game/skeleton/chef_hat");
    ASSERT_NE(byName, nullptr);
    // The data belongs to the cache, not to the node, and this way of creating a node records no
    // file name.
    EXPECT_FALSE(byName->isOwnsSkeletonData());
    EXPECT_TRUE(byName->getSkeletonDataFile().empty());
}

// ---- playing ----

TEST_F(ZTSkeletonTest, PlayingRecordsNamesAndCompletion) {
    ZTSkeletonAnimation* node = hat();
    scene->addChild(node);
    // An unknown name starts nothing, and an empty track counts as completed and not looping.
    EXPECT_EQ(node->playAnimation("nothing", true), nullptr);
    EXPECT_TRUE(node->isSkeletonAniCompleted(0));
    EXPECT_FALSE(node->isAnimationLoop(0));
    ASSERT_NE(node->playAnimation("pop", false), nullptr);
    EXPECT_EQ(node->getAnimationName(0), "pop");
    EXPECT_EQ(node->getPlayingAnimationName(0), "pop");
    EXPECT_FALSE(node->isAnimationLoop(0));
    // Asking about a track that was never used answers false and does not reach past the tracks in
    // use.
    EXPECT_FALSE(node->isAnimationLoop(5));
    // Twenty frames are 0.333 s, before the end of pop; eleven more make 0.517 s, just past it.
    harness.step(20);
    EXPECT_FALSE(node->isSkeletonAniCompleted(0));
    harness.step(11);
    EXPECT_TRUE(node->isSkeletonAniCompleted(0));
    // The last argument is the track, so wave is recorded on track 1 apart from pop on track 0.
    node->playAnimation("wave", true, 1);
    EXPECT_TRUE(node->isAnimationLoop(1));
    EXPECT_EQ(node->getAnimationName(1), "wave");
    node->stopAllAnimation();
    // Stopping empties the name of what is playing.
    EXPECT_EQ(node->getPlayingAnimationName(1), "");
    EXPECT_EQ(node->getAnimationName(1), "wave");  // the record of what started stays
}

TEST_F(ZTSkeletonTest, ReversePlayRunsFromTheEndBackwards) {
    ZTSkeletonAnimation* node = hat();
    scene->addChild(node);
    auto* entry = node->playAnimationReverse("pop", false);
    ASSERT_NE(entry, nullptr);
    // Reverse play works through the node's time scale, which affects the whole node and not just
    // this entry.
    EXPECT_EQ(node->getTimeScale(), -1);
    EXPECT_NEAR(entry->time, 0.49f, 1e-4);
    // Fifteen frames take off 0.25 s: 0.49 - 0.25 = 0.24.
    harness.step(15);
    EXPECT_NEAR(entry->time, 0.24f, 1e-3);
    // Playing forward again turns the time scale back.
    node->playAnimation("wave", true);
    EXPECT_EQ(node->getTimeScale(), 1);
    EXPECT_EQ(node->playAnimationReverse("nothing", false), nullptr);
}

TEST_F(ZTSkeletonTest, PauseResumeSeekAndMixes) {
    ZTSkeletonAnimation* node = hat();
    scene->addChild(node);
    auto* entry = node->playAnimation("wave", true);
    node->pauseAllAnimation();
    harness.step(10);
    // Ten frames pass without moving the entry off its start.
    EXPECT_EQ(entry->time, 0);
    // The argument is the speed to resume at, so one frame advances the entry by two frame
    // lengths.
    node->resumeAllAnimation(2);
    harness.step(1);
    EXPECT_NEAR(entry->time, 2 * kFrame, 1e-5);
    // This pauses one entry, whereas the call above paused the node's playing as a whole; the time
    // must stay where it was.
    node->pauseAnimation(entry);
    harness.step(5);
    EXPECT_NEAR(entry->time, 2 * kFrame, 1e-5);
    node->resumeAnimation(entry, 1);
    // Seeking sets the time at once, with no frame needed in between.
    node->seekAnimation(entry, 0.75f);
    EXPECT_EQ(entry->time, 0.75f);
    const char* names[] = {"wave", "idle", "pop"};
    // Sets the mix for pairs of different names in both directions: pop to wave gets 0.2 although
    // wave comes first in the list. A name paired with itself keeps 0.
    node->setAnimationMix(names, 3, 0.2f);
    auto* data = node->getSkeletonData();
    engine::skeleton::AnimationStateData mixes(data);
    EXPECT_FLOAT_EQ(node->getState()->getData()->getMix(data->findAnimation("pop"),
                                                        data->findAnimation("wave")),
                    0.2f);
    EXPECT_FLOAT_EQ(
        node->getState()->getData()->getMix(data->findAnimation("pop"), data->findAnimation("pop")),
        0);
}

TEST_F(ZTSkeletonTest, EventTimesAreFoundByNameAndString) {
    ZTSkeletonAnimation* node = hat();
    // The result is the event's time in seconds within the animation, or -1 when nothing matches.
    // A string narrows the match, so "hello" finds the event at 0.5 and "bye" does not.
    EXPECT_FLOAT_EQ(node->getAnimationEventTime("wave", "wave"), 0.5f);
    EXPECT_FLOAT_EQ(node->getAnimationEventTime("wave", "wave", "hello"), 0.5f);
    EXPECT_FLOAT_EQ(node->getAnimationEventTime("wave", "wave", "bye"), -1);
    EXPECT_FLOAT_EQ(node->getAnimationEventTime("pop", "land", "down"), 0.5f);
    EXPECT_FLOAT_EQ(node->getAnimationEventTime("idle", "wave"), -1);  // never fired there
    EXPECT_FLOAT_EQ(node->getAnimationEventTime("nothing", "wave"), -1);
    EXPECT_FLOAT_EQ(node->getAnimationEventTime("wave", "wave", nullptr, 0), -1);
    EXPECT_NE(node->getEvent("land"), nullptr);
    EXPECT_EQ(node->getEvent("nope"), nullptr);
}

// ---- slots ----

TEST_F(ZTSkeletonTest, AReplacedSlotPictureShowsTheWholeTextureInTheOldPlace) {
    ZTSkeletonAnimation* node = hat();
    scene->addChild(node);
    auto* puff = node->findSlot("puff");
    auto* old = dynamic_cast<RegionAttachment*>(puff->attachment);
    ASSERT_NE(old, nullptr);
    // The slot gets a new attachment with the old one's position and size. The old one must stay
    // valid, as the comparisons below still read it.
    node->setSlotTexture("puff", "game/skeleton/chef_hat.png");
    auto* shown = dynamic_cast<RegionAttachment*>(puff->attachment);
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, old);
    EXPECT_EQ(shown->getName(), "ztattachment");
    EXPECT_EQ(shown->x, old->x);
    EXPECT_EQ(shown->y, old->y);
    EXPECT_EQ(shown->width, old->width);
    EXPECT_EQ(shown->height, old->height);
    // The whole 128 x 128 picture, corner to corner.
    EXPECT_FLOAT_EQ(shown->uvs[2], 0);
    // The coordinates are pairs of u and v per corner, so entries 2 and 3 are one corner at (0,
    // 0), while 4 and 7 are the far u and v.
    EXPECT_FLOAT_EQ(shown->uvs[3], 0);
    EXPECT_FLOAT_EQ(shown->uvs[4], 1);
    EXPECT_FLOAT_EQ(shown->uvs[7], 1);
    // Replacing again frees the first replacement (ASan would see a leak or a reuse).
    engine::Image image;
    std::vector<uint8_t> red(16 * 8 * 4, 255);
    ASSERT_TRUE(image.initWithRawData(red.data(), 16, 8));
    // The reference keeps the texture alive across the frames stepped below, whatever the slot
    // does with it.
    engine::RefPtr<engine::Texture2D> texture = engine::Texture2D::createWithImage(image);
    node->setSlotTexture("puff", texture, true);
    auto* flipped = dynamic_cast<RegionAttachment*>(puff->attachment);
    ASSERT_NE(flipped, nullptr);
    EXPECT_EQ(flipped->region->page->texture.get(), texture.get());
    // Entries 1 and 3 are the heights of the first two corners. Upright, the first lies below the
    // second; the flip swaps them.
    EXPECT_GT(flipped->offset[1], flipped->offset[3]);  // drawn upside down
    // A texture passed in directly must not leave an entry in the table of registered textures.
    EXPECT_EQ(ZTSkeletonAnimation::_getSlotAttachmentTexture("_slotTextureKey_"), nullptr);
    // Drawing two frames uses the replacement before it is cleared.
    harness.step(2);
    // Clearing empties the slot; it does not bring back the original picture.
    node->clearSlotTexture("puff");
    EXPECT_EQ(puff->attachment, nullptr);
    // Missing slots and pictures change nothing.
    node->setSlotTexture("nothing", "game/skeleton/chef_hat.png");
    // The slot exists but the picture does not, so the attachment it had must remain.
    node->setSlotTexture("band", "game/skeleton/missing.png");
    EXPECT_NE(node->findSlot("band")->attachment, nullptr);
}

TEST_F(ZTSkeletonTest, RegisteredTexturesAreFoundBeforeTheCache) {
    engine::Image image;
    std::vector<uint8_t> pixels(4 * 4 * 4, 200);
    ASSERT_TRUE(image.initWithRawData(pixels.data(), 4, 4));
    engine::RefPtr<engine::Texture2D> texture = engine::Texture2D::createWithImage(image);
    // The table is static and shared by all nodes, so the test removes what it adds.
    ZTSkeletonAnimation::_addSlotAttachmentTexture("made-up", texture);
    ZTSkeletonAnimation::_addSlotAttachmentTexture("made-up", nullptr);  // the first stays
    EXPECT_EQ(ZTSkeletonAnimation::_getSlotAttachmentTexture("made-up"), texture.get());
    ZTSkeletonAnimation* node = hat();
    // No such file is involved: the name can be resolved only through the table. The region then
    // takes the texture's own width of 4.
    node->setSlotTexture("puff", "made-up");
    auto* shown = dynamic_cast<RegionAttachment*>(node->findSlot("puff")->attachment);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->region->width, 4);
    ZTSkeletonAnimation::_removeSlotAttachmentTexture("made-up");
    EXPECT_EQ(ZTSkeletonAnimation::_getSlotAttachmentTexture("made-up"), nullptr);
    ZTSkeletonAnimation::_addSlotAttachmentTexture("a", texture);
    ZTSkeletonAnimation::_clearSlotAttachmentTexture();
    EXPECT_EQ(ZTSkeletonAnimation::_getSlotAttachmentTexture("a"), nullptr);
}

TEST_F(ZTSkeletonTest, PixelsAreWrittenIntoTheSlotsAtlasRegion) {
    ZTSkeletonAnimation* node = hat();
    auto* region = dynamic_cast<RegionAttachment*>(node->findSlot("puff")->attachment)->region;
    // The star and the puff share this page, so writing through one slot can be checked on the
    // page reached from the other.
    engine::Texture2D* page = region->page->texture.get();
    // The star region sits at (96, 0) with 32 x 32 pixels; write it through the badge slot.
    engine::Image image;
    std::vector<uint8_t> pixels(32 * 32 * 4, 0);
    // Four bytes per pixel: red becomes 9 and alpha 255, a mark that is easy to find in the page
    // afterwards.
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 9;
        pixels[i + 3] = 255;
    }
    ASSERT_TRUE(image.initWithRawData(pixels.data(), 32, 32));
    // An empty attachment name means the one the slot shows now, and badge shows none, so the
    // attachment has to be named.
    EXPECT_FALSE(node->setSlotAttachmentTexture("badge", "", &image));  // no attachment at all
    EXPECT_TRUE(node->setSlotAttachmentTexture("badge", "star", &image));
    const auto& data = page->getPixels();
    // Pixel (100, 5) lies inside the star region. On a page 128 wide its first byte is (5 * 128 +
    // 100) * 4 = 2960.
    size_t at = (size_t(5) * 128 + 100) * 4;
    EXPECT_EQ(data[at], 9);
    EXPECT_EQ(data[at + 3], 255);
    // A null image clears the region to transparent and still counts as success. The cast picks
    // the image overload over the one taking a file name.
    EXPECT_TRUE(
        node->setSlotAttachmentTexture("badge", "star", static_cast<engine::Image*>(nullptr)));
    EXPECT_EQ(page->getPixels()[at + 3], 0);
    // A picture of another size is refused rather than read past its end.
    engine::Image small;
    ASSERT_TRUE(small.initWithRawData(pixels.data(), 4, 4));
    EXPECT_FALSE(node->setSlotAttachmentTexture("puff", "", &small));
    EXPECT_FALSE(node->setSlotAttachmentTexture("nothing", "", &small));
    EXPECT_FALSE(node->setSlotAttachmentTexture("puff", "", std::string("game/none.png")));
    // The band is a mesh: its region can be written too.
    engine::Image band;
    // The image must match the region exactly, and the band's region is 80 x 32.
    std::vector<uint8_t> bandPixels(80 * 32 * 4, 1);
    ASSERT_TRUE(band.initWithRawData(bandPixels.data(), 80, 32));
    EXPECT_TRUE(node->setSlotAttachmentTexture("band", "", &band));
}

TEST_F(ZTSkeletonTest, SlotFadesReachTheirTargetAndStop) {
    ZTSkeletonAnimation* node = hat();
    scene->addChild(node);
    // A missing slot reads as fully opaque.
    EXPECT_EQ(node->getSlotOpacity("nothing"), 255);
    node->setSlotOpacity("puff", 128);
    EXPECT_EQ(node->getSlotOpacity("puff"), 128);
    node->setSlotOpacity("puff", 255);
    // Half a second is 30 frames: after 15 the opacity is about 127, after 30 it is 0.
    node->slotFadeOut("puff", 0.5f);
    harness.step(15);
    EXPECT_NEAR(node->getSlotOpacity("puff"), 127, 2);
    harness.step(15);
    EXPECT_EQ(node->getSlotOpacity("puff"), 0);
    harness.step(10);
    EXPECT_EQ(node->findSlot("puff")->color.a, 0);  // stays at exactly the target
    // A second fade on the same slot replaces the first.
    node->slotFadeTo("band", 1, 0);
    harness.step(30);
    // The first fade is halfway down when this starts. A quarter second is 15 frames, so after 16
    // the slot must be opaque, with no older fade pulling it down.
    node->slotFadeIn("band", 0.25f);
    harness.step(16);
    EXPECT_EQ(node->getSlotOpacity("band"), 255);
    // Nothing for missing slots, zero durations or a slot already there.
    node->slotFadeTo("nothing", 1, 0);
    // A duration of zero is ignored; it does not jump to the target, so the opacity stays 255.
    node->slotFadeTo("band", 0, 0);
    node->slotFadeTo("band", 1, 255);
    harness.step(10);
    EXPECT_EQ(node->getSlotOpacity("band"), 255);
    node->slotFadeOut("band", 1);
    // The fade is stopped before a frame has run, so the opacity has not moved yet.
    node->stopSlotFadeTo("band");
    harness.step(10);
    EXPECT_EQ(node->getSlotOpacity("band"), 255);
    node->slotFadeOut("band", 1);
    node->clearSlotFadeTo();
    harness.step(10);
    EXPECT_EQ(node->getSlotOpacity("band"), 255);
}

// ---- bones ----

TEST_F(ZTSkeletonTest, BoneAndSlotPositionsAreInTheNodesSpace) {
    ZTSkeletonAnimation* node = hat();
    node->setPosition(300, 400);
    scene->addChild(node);
    // One frame poses the skeleton before its bone positions are read.
    harness.step(1);
    auto near = [](const engine::Vec2& a, const engine::Vec2& b) {
        return a.fuzzyEquals(b, 1e-3f);
    };
    EXPECT_TRUE(near(node->getBonePosition("top"), engine::Vec2(0, 28)));
    EXPECT_TRUE(near(node->getSlotPosition("puff"), engine::Vec2(0, 28)));
    EXPECT_EQ(node->getBonePosition("nothing"), engine::Vec2());
    // The node is neither turned nor scaled, so the world position is its own position plus the
    // local one: (300, 400) + (0, 28).
    EXPECT_TRUE(near(node->getBoneWorldPosition("top"), engine::Vec2(300, 428)));
    EXPECT_TRUE(near(node->getSlotWorldPosition("puff"), engine::Vec2(300, 428)));
    // The puff hangs 26 above its bone: the bone is below the picture's middle.
    engine::Vec2 anchor = node->getSlotAnchorPoint("puff");
    EXPECT_NEAR(anchor.x, 0.5f, 1e-5);
    EXPECT_NEAR(anchor.y, 0.5f - 26.0f / 64, 1e-5);
    engine::Vec2 position;
    engine::Size size;
    float rotation = 0;
    ASSERT_TRUE(node->getSlotInfo("puff", &anchor, &position, &size, &rotation));
    EXPECT_TRUE(near(position, engine::Vec2(300, 428)));
    EXPECT_EQ(size, engine::Size(96, 64));
    // Node rotation counts clockwise, so a quarter turn counter-clockwise reads as -90.
    EXPECT_FLOAT_EQ(rotation, -90);
    EXPECT_FALSE(node->getSlotInfo("nothing", &anchor, &position, &size, &rotation));
}

TEST_F(ZTSkeletonTest, ABoundNodeFollowsItsBoneOnScreenInsideARotatedParent) {
    ZTLayer* holder = ZTLayer::create();
    holder->setRotation(30);
    holder->setPosition(200, 300);
    scene->addChild(holder);
    ZTSkeletonAnimation* node = hat();
    holder->addChild(node);
    engine::Node* follower = engine::Node::create();
    // The follower hangs from the scene, not from the turned holder, so its position and rotation
    // have to be converted between two different parents.
    scene->addChild(follower);
    EXPECT_FALSE(node->bindNodeToBone(follower, "nothing"));
    ASSERT_TRUE(node->bindNodeToBone(follower, "top", engine::Vec2(0, 0), true, 0, true, 1));
    node->playAnimation("wave", true);
    harness.step(16);  // the top bone is turned 15 degrees counter-clockwise
    engine::Vec2 bone = node->getBoneWorldPosition("top");
    // The two agree in the same frame, so the follower must be moved after the skeleton has been
    // posed; otherwise it would trail by a frame.
    EXPECT_NEAR(follower->getPositionX(), bone.x, 1e-3);
    EXPECT_NEAR(follower->getPositionY(), bone.y, 1e-3);
    float boneWorld = node->findBone("top")->getWorldRotation();
    // On screen: the bone's own turn (counter-clockwise, so negative) plus the parent's 30.
    EXPECT_NEAR(follower->getRotation(), -boneWorld + 30, 1e-3);
    EXPECT_NEAR(follower->getScaleX(), 1, 1e-4);
    node->removeBindNode(follower);
    engine::Vec2 left = follower->getPosition();
    harness.step(10);
    // After unbinding, the follower keeps its last place while the animation runs on.
    EXPECT_EQ(follower->getPosition(), left);
}

TEST_F(ZTSkeletonTest, ANodeBoundToASlotPictureSitsOnThePicture) {
    ZTSkeletonAnimation* node = hat();
    scene->addChild(node);
    engine::Node* follower = engine::Node::create();
    // As a child of the skeleton node, the follower is placed in the node's own space, without the
    // node's position added.
    node->addChild(follower);
    EXPECT_FALSE(node->bindNodeToSlotAttachment(follower, "band", true, false));  // a mesh
    EXPECT_FALSE(node->bindNodeToSlotAttachment(follower, "nothing", true, false));
    ASSERT_TRUE(node->bindNodeToSlotAttachment(follower, "puff", false, true));
    harness.step(1);
    // The bone is at 28 and the picture's middle 26 above it, so the follower sits at 54 and not
    // on the bone.
    EXPECT_NEAR(follower->getPositionY(), 28 + 26, 1e-3);
    // A node that left the scene is skipped, and one freed meanwhile is never reached.
    follower->removeFromParent();
    harness.step(2);
}

// ---- mixin ----

TEST_F(ZTSkeletonTest, TouchRectanglesComeFromTheSkeletonBounds) {
    ZTSkeletonAnimation* node = hat();
    node->setPosition(384, 600);
    // A negative scale mirrors the node, which must not turn widths negative.
    node->setScale(-2, 2);
    scene->addChild(node);
    harness.step(1);
    engine::Rect inNode = node->getContentRectInNode();
    // The rectangle in the node's space leaves the scale out: it spans -48 to 48. The scaled size
    // is 96 * 2 = 192.
    EXPECT_NEAR(inNode.getMinX(), -48, 1e-3);
    EXPECT_NEAR(inNode.size.width, 96, 1e-3);
    EXPECT_NEAR(inNode.getMaxY(), 86, 1e-3);
    EXPECT_NEAR(node->getContentScaleSize().width, 192, 1e-3);
    engine::Rect world = node->getContentRectInWorld();
    EXPECT_NEAR(world.getMidX(), 384, 1e-3);
    node->setTouchAbleSize(engine::Size(10, 20));
    EXPECT_TRUE(node->isCustomizeTouchRect());
    // Setting a touch size switches to a custom rectangle of that size placed at the origin.
    EXPECT_EQ(node->getCustomizeTouchRect(), engine::Rect(0, 0, 10, 20));
    node->setRotationSkewX(10);
    node->setRotationSkewY(0);
    EXPECT_GT(node->getBoundingBox().size.width, 0);
}

TEST_F(ZTSkeletonTest, TapsOnTheHatAreClicks) {
    ZTSkeletonAnimation* node = hat();
    node->setPosition(384, 600);
    scene->addChild(node);
    int clicks = 0;
    node->setOnClick([&](engine::Node*, ZTTouchEvent*) { ++clicks; });
    harness.step(1);
    // The first tap is 50 above the node's origin, inside the hat, whose top is at 86. The second
    // is 200 above and misses, so one click is counted.
    harness.tap(engine::Vec2(384, 650));
    harness.tap(engine::Vec2(384, 800));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ZTSkeletonTest, ClonesShareDataAndCopyTheLook) {
    ZTSkeletonAnimation* node = hat();
    // File names are set by hand here so that the clones have something to copy.
    node->setSkeletonDataFile(kJson);
    node->setAtlasFile(kAtlas);
    node->setOpacity(100);
    node->setPosition(10, 20);
    node->addChild(engine::Node::create());
    // The second flag carries the look: with true the copy has opacity 100, while with false the
    // bare clone below starts at 255. The file names are copied in both cases.
    auto* copy = dynamic_cast<ZTSkeletonAnimation*>(node->clone(false, true));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getSkeletonData(), node->getSkeletonData());
    EXPECT_EQ(copy->getSkeletonDataFile(), kJson);
    EXPECT_EQ(copy->getOpacity(), 100);
    ZTSkeletonAnimation* bare = copy->cloneWithSkeletonData(false, false);
    EXPECT_EQ(bare->getOpacity(), 255);
    EXPECT_EQ(bare->getChildrenCount(), 0u);
    EXPECT_EQ(bare->getAtlasFile(), kAtlas);
}

TEST_F(ZTSkeletonTest, AClonedNodeKeepsDataItDidNotReadItselfAlive) {
    std::string error;
    auto atlas = engine::skeleton::Atlas::createFromFile(kAtlas, &error);
    ASSERT_NE(atlas, nullptr);
    // Given an atlas object, the node reads the data itself and owns it, so no cache entry would
    // keep that data alive.
    engine::RefPtr<ZTSkeletonAnimation> own =
        ZTSkeletonAnimation::createWithFile(kJson, atlas.get(), 1);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->isOwnsSkeletonData());
    // The copy has no parent yet, so this reference has to carry it through the frame below.
    engine::RefPtr<engine::Node> copy = dynamic_cast<engine::Node*>(own->clone(false, false));
    ASSERT_NE(copy, nullptr);
    // The original is released before the frame, so whatever still uses its data depends on the
    // copy.
    own.reset();
    harness.step(1);
    auto* survivor = dynamic_cast<ZTSkeletonAnimation*>(copy.get());
    scene->addChild(survivor);
    survivor->playAnimation("wave", true);
    harness.step(10);  // the data the original read is still there (ASan watches)
    EXPECT_EQ(survivor->getPlayingAnimationName(0), "wave");
    // Left in the scene, the node would live until TearDown, after the local atlas is gone. Taken
    // out here, it goes with the copy reference, which is destroyed before the atlas.
    scene->removeChild(survivor);
}

}  // namespace
