// The desktop program's game screens and the framework nodes on its engine demo, stepped headless.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Common.h"
#include "DemoScene.h"
#include "DesktopOptions.h"
#include "GameDemos.h"
#include "MapHandle.h"
#include "P001.h"
#include "PUtils.h"
#include "PuzzleLayer.h"
#include "PuzzleSprite.h"
#include "backend/testing/GLHarness.h"
#include "config/ConfigLanguageSetting.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/data/BackgroundFileWriter.h"
#include "engine/data/FileUtils.h"
#include "engine/data/UserDefault.h"
#include "engine/image/Image.h"
#include "engine/scene/Director.h"
#include "zt/ZTButton.h"
#include "zt/ZTSprite.h"
#include "zt/ZTUtils.h"

namespace {

using engine::Vec2;
using engine::testing::Harness;

struct Parsed {
    bool ok;
    DesktopOptions options;
    std::string error;
};

// The pointers in the list are only needed during the call, as the results are kept in strings. A
// caller may therefore pass the c_str() of a local string.
Parsed parse(std::vector<const char*> args) {
    args.insert(args.begin(), "crumbvale");
    Parsed p;
    p.ok = parseDesktopOptions(int(args.size()), args.data(), &p.options, &p.error);
    return p;
}

TEST(GameDemoOptions, NamesTheDemoAndEachLayoutByNameOrFile) {
    EXPECT_EQ(parse({}).options.demo, "");  // the game itself
    EXPECT_EQ(parse({"--demo", "engine"}).options.demo, "engine");
    EXPECT_EQ(parse({"--demo", "board"}).options.demo, "board");
    // The bare name, the file name and the path under game/json/ all come out as the bare name, so
    // code that reads the option has one spelling to deal with.
    for (const std::string& name : desktopLayoutNames()) {
        SCOPED_TRACE(name);
        for (std::string text : {name, name + ".json", "game/json/" + name + ".json"}) {
            Parsed p = parse({"--layout", text.c_str()});
            ASSERT_TRUE(p.ok) << p.error;
            EXPECT_EQ(p.options.layout, name);
        }
    }
    struct Case {
        std::vector<const char*> args;
        const char* reason;
    };
    // The game itself has no demo name; it is what runs when --demo is left out, so "game" is
    // refused. A path through another folder is refused too, even when it ends like a layout file.
    for (const Case& c : std::vector<Case>{
             {{"--demo", "game"}, "--demo: expected engine or board: game"},
             {{"--demo"}, "--demo needs a value"},
             {{"--layout", "fonts"}, "--layout: not one of the six layouts: fonts"},
             {{"--layout", "../p001_day.json"},
              "--layout: not one of the six layouts: ../p001_day.json"},
             {{"--layout"}, "--layout needs a value"},
         }) {
        Parsed p = parse(c.args);
        EXPECT_FALSE(p.ok) << c.reason;
        EXPECT_EQ(p.error, c.reason);
    }
    // Every option is in the help text.
    for (const char* option :
         {"--headless", "--seconds", "--size", "--screenshot", "--demo", "--layout", "--help"}) {
        EXPECT_NE(std::string(desktopUsage()).find(option), std::string::npos) << option;
    }
}

// A world of its own: resources, a fresh settings folder, recorded audio, the phone's shape.
class GameDemoTest : public ::testing::Test {
protected:
    // The order matters. The old singletons are destroyed first, so that settings and paths from
    // an earlier test can't leak in. Then the new paths are set, the audio backend is replaced,
    // and the harness comes last, when everything a scene may use is in place.
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "crumbvale-desk-XXXXXX");
        // mkdtemp writes the real folder name over the X's in the string's own buffer, so the
        // string holds the created path afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        engine::UserDefault::destroyInstance();
        engine::FileUtils::destroyInstance();
        engine::FileUtils::getInstance()->setDefaultResourceRootPath(
            std::string(CRUMBVALE_RESOURCES_DIR) + "/");
        engine::FileUtils::getInstance()->setWritablePath(folder_);
        ConfigLanguageSetting::release();
        auto backend = std::make_unique<engine::RecordingAudioBackend>();
        // The plain pointer is taken before ownership moves to the audio engine. It is good until
        // the engine is ended in TearDown.
        audio = backend.get();
        engine::AudioEngine::setBackend(std::move(backend));
        ZTUtils::resetSoundForTesting();
        Common::sound->clearAllExcept(std::vector<std::string>{});
        world = std::make_unique<Harness>(phone());
    }
    void TearDown() override {
        // The world is null when a test has dropped it itself or when SetUp stopped early, since
        // TearDown runs in both cases. Otherwise the harness is reset and destroyed first, while
        // the singletons its scene may use still exist.
        if (world) {
            world->reset();
            world.reset();
        }
        // The map singleton outlives the test, so it is given nulls in place of what the finished
        // scene had set.
        MapHandle::getInstance()->initProperties(nullptr, nullptr);
        // Saves still on their way would land in the folder being removed.
        engine::BackgroundFileWriter::getInstance()->flush();
        Common::sound->clearAllExcept(std::vector<std::string>{});
        ZTUtils::resetSoundForTesting();
        engine::AudioEngine::end();
        ConfigLanguageSetting::release();
        engine::UserDefault::destroyInstance();
        engine::FileUtils::destroyInstance();
        // With an error code the removal reports a failure there instead of throwing out of
        // TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    static Harness::Options phone() {
        return {.frameSize = engine::Size(540, 960),
                .designSize = engine::Size(768, 1363),
                .policy = engine::ResolutionPolicy::NO_BORDER};
    }

    // A node's position is in its parent's space, so the parent does the conversion. The node must
    // have a parent.
    static Vec2 worldOf(engine::Node* node) {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }

    // Counts the recorded calls that begin with "start " and name the file. Callers end the name
    // with the dot, as in "sound/click.", which fits whatever extension the sound has but not a
    // longer name that begins the same way.
    int plays(const std::string& file) const {
        int n = 0;
        for (const std::string& call : audio->calls()) {
            n += call.rfind("start ", 0) == 0 && call.find(file) != std::string::npos;
        }
        return n;
    }

    Harness& harness() { return *world; }

    std::unique_ptr<Harness> world;
    engine::RecordingAudioBackend* audio = nullptr;
    std::string folder_;
};

TEST_F(GameDemoTest, EngineDemoButtonSquashesWhileHeldAndClicksOnRelease) {
    harness().runScene(DemoScene::create());
    auto* button = dynamic_cast<ZTButton*>(harness().findAnywhere(kDemoButtonName));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getClickAniType(), ZTButton::CLICK_ANI_SQUASH);
    // Read before the touch, since the button's scale at rest need not be 1.
    const float rest = button->getScaleY();
    const Vec2 at = worldOf(button);
    harness().touchDown(0, at);
    harness().advance(0.3f);
    EXPECT_TRUE(button->isPressed());
    EXPECT_NE(button->getScaleY(), rest) << "squashed while held";
    // Holding makes no sound yet; the one play counted below must come from the release.
    EXPECT_EQ(plays("sound/click."), 0);
    harness().touchUp(0, at);
    harness().advance(1.0f);
    EXPECT_EQ(plays("sound/click."), 1) << "Common:click on the click";
    EXPECT_FLOAT_EQ(button->getScaleY(), rest) << "back to rest";
}

TEST_F(GameDemoTest, EngineDemoTileFollowsTheFingerAndSettlesWhereLetGo) {
    harness().runScene(DemoScene::create());
    auto* tile = dynamic_cast<ZTSprite*>(harness().findAnywhere(kDemoDragTileName));
    ASSERT_NE(tile, nullptr);
    const Vec2 from = worldOf(tile);
    const Vec2 to = from + Vec2(-120, 150);
    harness().touchDown(0, from);
    harness().step();
    // The drag goes through a halfway point with a frame after each event, so the tile is seen in
    // motion before it is let go.
    harness().touchMove(0, (from + to) / 2);
    harness().step();
    EXPECT_GT(tile->getScale(), 1.0f) << "lifted while moving";
    harness().touchMove(0, to);
    harness().step();
    harness().touchUp(0, to);
    // Half a second lets the tile settle. Its place may be off by less than a unit, but the lift
    // must be undone completely.
    harness().advance(0.5f);
    EXPECT_NEAR(worldOf(tile).x, to.x, 1.0f);
    EXPECT_NEAR(worldOf(tile).y, to.y, 1.0f);
    EXPECT_FLOAT_EQ(tile->getScale(), 1.0f);
    EXPECT_EQ(plays("sound/put."), 1);
}

// The play scene on a phone's screen, scaled as the game scales it: after the tutorial the
// first tray is dealt, and a piece carried onto the board lands on the cells' centres and scores.
TEST_F(GameDemoTest, BoardSceneIsThePlaySceneWhosePiecesCanBePlayed) {
    // The tutorial stages are marked as done before the scene is created, so that it deals an
    // ordinary tray.
    for (int stage = 1; stage <= 3; ++stage) {
        PUtils::setNoviceCompleted(stage);
    }
    DesktopOptions options;
    options.demo = "board";
    std::string error;
    engine::Scene* scene = createDesktopScene(options, &error);
    ASSERT_NE(scene, nullptr) << error;
    harness().runScene(scene);
    harness().advance(1.5f);
    auto* play = dynamic_cast<P001*>(harness().findAnywhere(kBoardName));
    ASSERT_NE(play, nullptr);
    ASSERT_EQ(play->getPuzzleVector().size(), 3u);

    PuzzleLayer* piece = play->getPuzzleVector().front();
    // The cell at which the piece can be put down. The blocks' own coordinates are offsets from
    // it, so adding the two gives the board cell of each block.
    const CellCoord anchor = piece->getIsPutIntoScenePosition();
    ASSERT_NE(anchor, puzzle::noCell());
    ASSERT_FALSE(piece->getBlocks().empty());
    // A copy of the list, because the piece leaves the tray when it lands and the blocks are still
    // checked after that.
    const std::vector<PuzzleSprite*> blocks = piece->getBlocks();
    // Pick the piece up, then carry its blocks over the free cells.
    Vec2 finger = play->getPointFromIndex(piece->getLayerIndex()) + Vec2(0, 20);
    harness().touchDown(0, finger);
    harness().step();
    finger += Vec2(0, 40);
    harness().touchMove(0, finger);
    harness().step();
    PuzzleSprite* block = blocks.front();
    // The first block is enough to aim with, as the others keep their places beside it. The
    // distance is measured while the piece is held, so any shift or scale of a carried piece is
    // already in it. With the block at (100, 200) and its cell at (160, 500), the finger has to
    // move by (60, 300).
    const Vec2 target = MapHandle::getInstance()->getCenterWorldPosFromTileCoordinate(
        anchor + block->getTileCoordinate());
    const Vec2 drop = finger + (target - worldOf(block));
    // Covers the way in six equal moves, one a frame. The float divisor keeps the fraction from
    // being cut to 0, and the last pass ends on the drop point.
    for (int i = 1; i <= 6; ++i) {
        harness().touchMove(0, finger + (drop - finger) * (i / 6.0f));
        harness().step();
    }
    harness().touchUp(0, drop);
    harness().step(4);
    for (PuzzleSprite* landed : blocks) {
        // After landing, a block's coordinate is its board cell, so the anchor is no longer added.
        const Vec2 centre = MapHandle::getInstance()->getCenterWorldPosFromTileCoordinate(
            landed->getTileCoordinate());
        EXPECT_NEAR(worldOf(landed).x, centre.x, 0.01);
        EXPECT_NEAR(worldOf(landed).y, centre.y, 0.01);
    }
    harness().advance(1.0f);
    // The score is at least one point per block. A larger one is accepted, so the test doesn't
    // depend on bonus rules.
    EXPECT_GE(play->getGameScoreNum(), static_cast<int>(blocks.size()));
    EXPECT_EQ(play->getPuzzleVector().size(), 2u);
}

// Each layout loads headless and draws a picture whose middle is covered, not the clear colour.
TEST_F(GameDemoTest, EveryLayoutDrawsHeadless) {
    world->reset();
    world.reset();  // the GL harness drives the director instead
    engine::testing::GLHarness gl(phone());
    if (!gl.hasGL()) {
        GTEST_SKIP() << "no GL context on this machine";
    }
    // One GL harness serves all the layouts, and running the next scene takes the place of the one
    // before.
    for (const std::string& name : desktopLayoutNames()) {
        SCOPED_TRACE(name);
        DesktopOptions options;
        options.layout = name;
        std::string error;
        engine::Scene* scene = createDesktopScene(options, &error);
        ASSERT_NE(scene, nullptr) << error;
        gl.harness().runScene(scene);
        gl.harness().advance(1.0f);
        std::unique_ptr<engine::Image> frame = gl.grabFrame();
        ASSERT_NE(frame, nullptr);
        // The three channels of the centre pixel must add up to more than 60, an average above 20
        // each, so a nearly black middle fails.
        engine::Color4B middle = frame->getPixel(frame->getWidth() / 2, frame->getHeight() / 2);
        EXPECT_GT(middle.r + middle.g + middle.b, 60);
    }
}

}  // namespace
