// The texture cache: loads now or on its worker with the answer on the main thread, the
// premultiplied switch per load, and dropping what nobody uses.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "backend/testing/Harness.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/drawables/Sprite.h"
#include "engine/image/Image.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::Harness;

// Fixture giving each test a fresh harness, a scratch directory with two small pictures, and a
// record of what gets logged. The log sink captures the fixture itself, so TearDown has to detach
// it before the members go away.
class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's files.
        dir = fs::path(::testing::TempDir()) / ("texture_cache_" + std::to_string(getpid()));
        fs::create_directories(dir);
        // 2 x 1: a half-transparent red texel, then an opaque blue one.
        Image picture(2, 1);
        picture.setPixel(0, 0, Color4B(255, 0, 0, 128));
        picture.setPixel(1, 0, Color4B(0, 0, 255, 255));
        ASSERT_TRUE(picture.saveToFile((dir / "tile.png").string()));
        ASSERT_TRUE(Image(4, 4, Color4B(0, 255, 0, 255)).saveToFile((dir / "other.png").string()));
        // Lets the tests ask for plain names such as "tile.png", which then also serve as the
        // cache keys they look up.
        FileUtils::getInstance()->addSearchPath(dir.string());
        setLogSink([this](LogPriority priority, const std::string& tag, const std::string& text) {
            if (priority >= LogPriority::Warn) {
                warnings.push_back(tag + ": " + text);
            }
        });
    }

    // The order matters: pending callbacks go first, then the worker finishes, then its results
    // are handed over, and after that the cache is emptied. The directory goes last, when no load
    // can still be reading from it.
    void TearDown() override {
        // Callbacks still waiting may refer to locals of the test body, which are gone by now, so
        // they must be dropped before the step below could call them.
        cache().unbindAllImageAsync();
        cache().waitForAsyncLoads();
        harness.step();
        cache().removeAllTextures();
        AutoreleasePool::getInstance().clear();
        // The sink holds a pointer to this fixture, which is destroyed right after TearDown.
        setLogSink(nullptr);
        // Drops the instance whose search path points into the directory about to be deleted.
        FileUtils::destroyInstance();
        fs::remove_all(dir);
    }

    static TextureCache& cache() { return TextureCache::getInstance(); }

    // Lets the worker finish, then one frame hands its results over.
    void finishAsyncLoads() {
        cache().waitForAsyncLoads();
        harness.step();
    }

    // Built before SetUp and destroyed after TearDown, so both can use the engine and step frames.
    Harness harness;
    fs::path dir;
    std::vector<std::string> warnings;
};

TEST_F(TextureCacheTest, BackgroundLoadsAnswerOnTheMainThreadWithTheCachedTexture) {
    std::vector<Texture2D*> answers;
    std::vector<std::thread::id> threads;
    // Notes the calling thread beside each texture, so that the test can tell where the answer ran
    // as well as what it was.
    auto record = [&](Texture2D* texture) {
        answers.push_back(texture);
        threads.push_back(std::this_thread::get_id());
    };
    cache().addImageAsync("tile.png", record);
    cache().addImageAsync("tile.png", record);  // joins the load on its way
    // The worker is done after this, yet nothing has been delivered, which separates finishing a
    // load from answering it.
    cache().waitForAsyncLoads();
    EXPECT_TRUE(answers.empty()) << "answers wait for the main thread's frame";

    harness.step();
    // Stops here on a wrong count, because the checks below index into both vectors.
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_NE(answers[0], nullptr);
    EXPECT_EQ(answers[0], answers[1]);
    EXPECT_EQ(threads[0], std::this_thread::get_id());
    EXPECT_EQ(answers[0]->getPixelsWide(), 2);
    EXPECT_TRUE(answers[0]->hasPremultipliedAlpha());
    // A blocking load with the premultiplied switch on finds the same entry, so the asynchronous
    // load without a switch was premultiplied too.
    EXPECT_EQ(cache().addImage("tile.png", true), answers[0]);

    // Cached now: the answer comes at once.
    Texture2D* again = nullptr;
    // No frame is stepped between this call and the check, so the callback must have run inside
    // addImageAsync.
    cache().addImageAsync("tile.png", [&](Texture2D* t) { again = t; });
    EXPECT_EQ(again, answers[0]);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(TextureCacheTest, AMissingOrBrokenFileAnswersNullWithALogLine) {
    // The temporary stream closes at the end of this statement, so the text is on disk before any
    // load opens the file.
    std::ofstream((dir / "broken.png").string()) << "not a picture";
    // Counts the captured warnings that mention the file; each matching line adds one, however
    // often the name occurs in it.
    auto named = [this](const std::string& file) {
        int lines = 0;
        for (const std::string& line : warnings) {
            lines += line.find(file) != std::string::npos;
        }
        return lines;
    };
    // A non-null marker that is not dereferenced: finding null later proves the callback ran with
    // null, whereas a null start would also pass if it had not run.
    Texture2D* missing = reinterpret_cast<Texture2D*>(1);
    Texture2D* broken = reinterpret_cast<Texture2D*>(1);
    cache().addImageAsync("missing.png", [&](Texture2D* t) { missing = t; });
    cache().addImageAsync("broken.png", [&](Texture2D* t) { broken = t; });
    finishAsyncLoads();
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(broken, nullptr);
    EXPECT_EQ(named("missing.png"), 1) << ::testing::PrintToString(warnings);
    EXPECT_EQ(named("broken.png"), 1) << ::testing::PrintToString(warnings);
    // A failed load leaves no entry behind under its name.
    EXPECT_EQ(cache().getTextureForKey("broken.png"), nullptr);

    // Forgets the lines of the asynchronous loads, so the counts of one below belong to the
    // blocking loads alone.
    warnings.clear();
    EXPECT_EQ(cache().addImage("missing.png"), nullptr);
    EXPECT_EQ(cache().addImage("broken.png"), nullptr);
    EXPECT_EQ(named("missing.png"), 1) << ::testing::PrintToString(warnings);
    EXPECT_EQ(named("broken.png"), 1) << ::testing::PrintToString(warnings);
    EXPECT_EQ(cache().getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, AnUnboundLoadStillCachesButCallsNobody) {
    bool called = false;
    cache().addImageAsync("tile.png", [&](Texture2D*) { called = true; });
    // Unbinding takes away the callback but not the load, so the texture still reaches the cache.
    cache().unbindImageAsync("tile.png");
    finishAsyncLoads();
    EXPECT_FALSE(called);
    EXPECT_NE(cache().getTextureForKey("tile.png"), nullptr);
}

TEST_F(TextureCacheTest, PremultipliedAndStraightLoadsAreTwoEntries) {
    Texture2D* premultiplied = cache().addImage("tile.png", true);
    // Same file, other switch: the switch has to be part of the lookup, or this would return the
    // premultiplied texture.
    Texture2D* straight = cache().addImage("tile.png", false);
    ASSERT_NE(premultiplied, nullptr);
    ASSERT_NE(straight, nullptr);
    EXPECT_NE(premultiplied, straight);
    EXPECT_TRUE(premultiplied->hasPremultipliedAlpha());
    EXPECT_FALSE(straight->hasPremultipliedAlpha());
    // The half-transparent red texel: colour scaled by alpha in one, kept in the other.
    EXPECT_NEAR(premultiplied->getPixels()[0], 128, 1);
    // Bytes 0 and 3 are red and alpha of the first texel. Premultiplied red is 255 * 128 / 255 =
    // 128, with one step allowed for rounding; alpha is 128 in both textures.
    EXPECT_EQ(straight->getPixels()[0], 255);
    EXPECT_EQ(premultiplied->getPixels()[3], 128);
    EXPECT_EQ(straight->getPixels()[3], 128);
    EXPECT_EQ(cache().getTextureCount(), 2u);
}

TEST_F(TextureCacheTest, RemovingUnusedKeepsWhatSomeoneHolds) {
    // The RefPtr is the outside reference that makes this texture count as used.
    RefPtr<Texture2D> held(cache().addImage("tile.png"));
    cache().addImage("other.png");
    // Empties the pool so that a reference still waiting there cannot pass for a user of
    // other.png.
    AutoreleasePool::getInstance().clear();
    ASSERT_EQ(cache().getTextureCount(), 2u);

    cache().removeUnusedTextures();
    EXPECT_EQ(cache().getTextureCount(), 1u);
    EXPECT_EQ(cache().getTextureForKey("tile.png"), held.get());
    EXPECT_EQ(cache().getTextureForKey("other.png"), nullptr);
}

// The game purges after every clear: what is on screen stays, what nothing uses goes, and
// sprite frames do not keep an unused sheet's texture alive.
TEST_F(TextureCacheTest, ThePurgeOfTheDirectorDropsWhatNothingUses) {
    Scene* scene = Scene::create();
    harness.runScene(scene);
    Sprite* shown = Sprite::create("tile.png");
    ASSERT_NE(shown, nullptr);
    scene->addChild(shown);
    Texture2D* sheet = cache().addImage("other.png");
    // The frame refers to the sheet while nothing on screen uses either, so a single purge has to
    // let go of both.
    SpriteFrameCache::getInstance().addSpriteFrame(
        SpriteFrame::createWithTexture(sheet, Rect(0, 0, 2, 2)), "unused_frame");
    harness.step();
    ASSERT_EQ(cache().getTextureCount(), 2u);

    harness.director()->purgeCachedData();
    EXPECT_FALSE(SpriteFrameCache::getInstance().hasSpriteFrame("unused_frame"));
    EXPECT_EQ(cache().getTextureCount(), 1u);
    EXPECT_EQ(cache().getTextureForKey("tile.png"), shown->getTexture());
    harness.step();  // the shown sprite still draws
}

// Many loads at once, some dropped on the way: every bound one is answered exactly once, on
// this thread (run under ThreadSanitizer too).
TEST_F(TextureCacheTest, ManyLoadsInFlightAnswerOnceEach) {
    constexpr int kFiles = 12;
    for (int i = 0; i < kFiles; ++i) {
        // Widths run from 8 to 19, one per file, so a callback can tell whether it got the right
        // picture. The red value peaks at 11 * 20 = 220 and fits in a byte.
        ASSERT_TRUE(Image(8 + i, 8, Color4B(uint8_t(i * 20), 0, 0, 255))
                        .saveToFile((dir / ("f" + std::to_string(i) + ".png")).string()));
    }
    std::vector<int> answered(kFiles, 0);
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < kFiles; ++i) {
            std::string name = "f" + std::to_string(i) + ".png";
            // The index is captured by value because the callback may run after the loop has moved
            // on; the counters outlive the last step below.
            cache().addImageAsync(name, [&answered, i](Texture2D* t) {
                EXPECT_NE(t, nullptr);
                EXPECT_EQ(t->getPixelsWide(), 8 + i);
                ++answered[i];
            });
            // Picks files 3, 7 and 11. If the texture was already cached, the answer has been
            // given by now and unbinding cannot take it back.
            if (i % 4 == 3) {
                cache().unbindImageAsync(name);
            }
        }
        harness.step();  // some answers may already be here
    }
    finishAsyncLoads();
    for (int i = 0; i < kFiles; ++i) {
        SCOPED_TRACE(i);
        // A file unbound in round one may be cached before later rounds ask again.
        if (i % 4 == 3) {
            // Round one gives no answer, since the callback is unbound before any frame runs. Each
            // later round adds one if the texture is cached by then, so the total lies between 0
            // and 2.
            EXPECT_LE(answered[i], 2);
        } else {
            // One answer per request over three rounds, whether it came at once or through a later
            // frame.
            EXPECT_EQ(answered[i], 3);
        }
    }
}

}  // namespace
}  // namespace engine
