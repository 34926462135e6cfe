/*
 * Draws the play scene for six pairs of screen size and look, then checks where its layout and
 * tray pieces end up. Each parameter first fixes the frame and design size of the GL harness;
 * SetUp then installs a recording host that answers with the device name, marks the tutorial as
 * done, sets the scale globals and builds the scene with three chosen pieces. The tests compare
 * rectangles in world coordinates, and one also reads pixels of the drawn frame. Without GL they
 * are skipped.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../../framework/bridge/RecordingHost.h"
#include "../GameTestEnvironment.h"
#include "Common.h"
#include "MapHandle.h"
#include "P001.h"
#include "PBase.h"
#include "PUtils.h"
#include "PuzzleLayer.h"
#include "PuzzleSprite.h"
#include "backend/testing/GLHarness.h"
#include "config/ZTLayerJsonEx.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/image/Image.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "host/HostCodes.h"
#include "sorvane/SorvaneHelper.h"
#include "zt/ZTSprite.h"
#include "zt/ZTUtils.h"

namespace {

using engine::Rect;

struct ScreenShape {
    const char* name;
    float width;
    float height;
    const char* device;  // what the host calls the device
    GameTheme look;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ScreenShape; failures then name the screen instead of dumping bytes.
void PrintTo(const ScreenShape& s, std::ostream* os) {
    *os << s.name << (s.look == GameTheme::Day ? " day" : " night");
}

// The three screens the game is drawn for, in both looks.
const ScreenShape kShapes[] = {
    {"phone 1080x1920", 1080, 1920, "Android", GameTheme::Day},
    {"phone 1080x1920", 1080, 1920, "Android", GameTheme::Night},
    {"notched 1080x2340", 1080, 2340, "Android", GameTheme::Day},
    {"notched 1080x2340", 1080, 2340, "Android", GameTheme::Night},
    {"tablet 1536x2048", 1536, 2048, "iPad", GameTheme::Day},
    {"tablet 1536x2048", 1536, 2048, "iPad", GameTheme::Night},
};

// Height over width above which a screen gets the taller design: 1920/1080 is about 1.778 and just
// passes, 2340/1080 is about 2.167, while 2048/1536 is about 1.333 and gets 1363.
constexpr float kTallRatio = 1.7747f;

engine::testing::Harness::Options screenOptions(const ScreenShape& shape) {
    const bool tall = shape.height / shape.width > kTallRatio;
    return {.frameSize = {shape.width, shape.height},
            .designSize = {768, tall ? 1663.0f : 1363.0f},
            .policy = engine::ResolutionPolicy::NO_BORDER};
}

// A bounding box is in the parent's coordinates, so the parent's transform is applied; the node's
// own would count its position twice. The node must have a parent.
Rect worldRect(engine::Node* node) {
    return node->getParent()->getNodeToWorldTransform().transformRect(node->getBoundingBox());
}

// The play scene in normal play on a real screen shape, its tray holding the five-long bars
// (lying in the outer slots, standing in the middle one), drawn for real.
class ScreenShapes : public ::testing::TestWithParam<ScreenShape> {
protected:
    ScreenShapes() : gl(screenOptions(GetParam())) {}

    void SetUp() override {
        // Skipping here keeps the test body from running, but GoogleTest still calls TearDown,
        // which repeats this check because nothing below has been set up.
        if (!gl.hasGL()) {
            GTEST_SKIP() << "no GL";
        }
        environment.setUp();
        engine::AudioEngine::setBackend(std::make_unique<engine::RecordingAudioBackend>());
        ZTUtils::resetSoundForTesting();
        host = RecordingHost::install();
        host->answers[host::code::kDeviceType] = GetParam().device;
        ZTUtils::resetBridgeForTesting();
        ZTUtils::resetForTesting();
        ZTUtils::start();
        SorvaneHelper::configure({});
        // With a stage left open the scene would begin in the tutorial instead of normal play.
        for (int stage = 1; stage <= 3; ++stage) {
            PUtils::setNoviceCompleted(stage);
        }
        PUtils::setGameTheme(GetParam().look);
        // The launch's scale globals for this screen.
        const engine::Size design = engine::Director::getInstance()->getDesignResolutionSize();
        // Set before the scene is created, because its layout takes its scale from
        // TO_SCALE_HEIGHT.
        TO_SCALE_WIDTH = Common::getVisibleSize().width / design.width;
        TO_SCALE_HEIGHT = Common::getVisibleSize().height / design.height;
        if (Common::isIPhoneXOrHeigherDevice()) {
            TO_SCALE_HEIGHT *= 1.1f;
        }

        scene = engine::Scene::create();
        play = P001::createSceneNode(nullptr);
        ASSERT_NE(play, nullptr);
        scene->addChild(play);
        const char* tray[] = {"Shape017", "Shape018", "Shape017"};
        for (int slot = 1; slot <= 3; ++slot) {
            // Slots count from 1 and the array from 0: slot 2 gives "Shape018,1,Level001,1,2".
            play->initPuzzleLayerFromPList(
                std::string(tray[slot - 1]) + ",1,Level001,1," + std::to_string(slot), slot, slot);
        }
        gl.harness().runScene(scene);
        gl.harness().advance(0.5f);
    }

    void TearDown() override {
        if (!gl.hasGL()) {
            return;
        }
        // The scene goes first, while the host and the globals it was built with are still there.
        gl.harness().reset();
        // These globals outlive the fixture, so they go back to 1 for the tests that follow.
        TO_SCALE_WIDTH = TO_SCALE_HEIGHT = 1.0f;
        MapHandle::getInstance()->initProperties(nullptr, nullptr);
        ZTUtils::resetSoundForTesting();
        engine::AudioEngine::end();
        host::setHost(nullptr);
        ZTUtils::resetBridgeForTesting();
        ZTUtils::resetForTesting();
        environment.tearDown();
    }

    ZTLayerJsonEx* shownLayout() const {
        return GetParam().look == GameTheme::Day ? play->getLayerJsonDay()
                                                 : play->getLayerJsonNight();
    }

    engine::testing::GLHarness gl;
    GameTestEnvironment environment;
    std::shared_ptr<RecordingHost::Log> host;
    engine::Scene* scene = nullptr;
    P001* play = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Screens, ScreenShapes, ::testing::ValuesIn(kShapes));

// The furniture reaches both sides of the screen, and by day the awning and the counter reach
// its top and bottom (on a notched phone the background carries them on past the bars).
TEST_P(ScreenShapes, TheBarsAndTheCounterReachTheEdgesOfTheScreen) {
    const Rect visible = Common::getVisibleRect();
    for (const char* name : {"bg1", "bg2"}) {
        SCOPED_TRACE(name);
        const Rect r = worldRect(shownLayout()->getSubSprite(name));
        EXPECT_LE(r.getMinX(), visible.getMinX() + 0.5f);
        EXPECT_GE(r.getMaxX(), visible.getMaxX() - 0.5f);
    }
    std::unique_ptr<engine::Image> frame = gl.grabFrame();
    ASSERT_NE(frame, nullptr);
    if (const char* shots = std::getenv("CRUMBVALE_SCENE_SHOTS")) {
        std::string name = std::string(GetParam().name) +
                           (GetParam().look == GameTheme::Day ? "_day" : "_night") + ".png";
        // The file name drops the word before the first space: "phone 1080x1920_day.png" is saved
        // as "1080x1920_day.png".
        frame->saveToFile(std::string(shots) + "/" + name.substr(name.find(' ') + 1), true);
    }
    if (GetParam().look != GameTheme::Day) {
        return;
    }
    const int w = frame->getWidth();
    const int h = frame->getHeight();
    // Near the left edge, a third across and near the right edge: 2, 360 and 1077 on a frame 1080
    // wide.
    for (int x : {2, w / 3, w - 3}) {
        SCOPED_TRACE(x);
        // Rows count from the top here, so y is 1 for the awning and h - 2 for the counter.
        const engine::Color4B top = frame->getPixel(x, 1);
        const engine::Color4B bottom = frame->getPixel(x, h - 2);
        EXPECT_TRUE(top.r > 150 && top.g < 120 && top.b < 100)
            << "awning red at the top, not the wall: " << int(top.r) << "," << int(top.g) << ","
            << int(top.b);
        EXPECT_TRUE(bottom.r > bottom.g && bottom.g > bottom.b && bottom.r < 200)
            << "counter wood at the bottom, not the wall: " << int(bottom.r) << "," << int(bottom.g)
            << "," << int(bottom.b);
    }
}

// Every piece of the tray, the five-long bars too, stands inside the tray and below the board.
TEST_P(ScreenShapes, TheTrayHoldsItsTallestAndWidestPieces) {
    const Rect tray = worldRect(shownLayout()->getSubSprite("bg3"));
    const Rect board = worldRect(play->getMapBackground());
    // Checked first, since an empty tray would pass the loop below without a single comparison.
    ASSERT_EQ(play->getPuzzleVector().size(), 3u);
    for (PuzzleLayer* piece : play->getPuzzleVector()) {
        SCOPED_TRACE(piece->getShapeKey() + " in slot " + std::to_string(piece->getLayerIndex()));
        const Rect blocks = piece->getContentRectInWorld();
        EXPECT_GE(blocks.getMinX(), tray.getMinX());
        EXPECT_LE(blocks.getMaxX(), tray.getMaxX());
        EXPECT_GE(blocks.getMinY(), tray.getMinY());
        EXPECT_LE(blocks.getMaxY(), tray.getMaxY());
        // World y grows upwards, so the top of the piece has to stay under the bottom edge of the
        // board.
        EXPECT_LE(blocks.getMaxY(), board.getMinY());
    }
}

}  // namespace
