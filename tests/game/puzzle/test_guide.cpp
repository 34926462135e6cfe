#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Common.h"
#include "GuideLayer.h"
#include "MapHandle.h"
#include "PUtils.h"
#include "PuzzleLayer.h"
#include "PuzzlePlayHost.h"
#include "PuzzleSprite.h"
#include "PuzzleTestWorld.h"
#include "TiledGrid.h"
#include "TiledMap.h"
#include "backend/testing/GLHarness.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/drawables/LayerColor.h"
#include "engine/drawables/RenderTexture.h"
#include "engine/image/Image.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "zt/ZTSprite.h"
#include "zt/ZTUtils.h"

namespace {

using engine::Vec2;

constexpr float kWidth = 768;
constexpr float kHeight = 1363;
// Stage 1: the five-long upright bar goes to cell (3, 4) of a board with a gap there.
constexpr const char* kStagePiece = "Shape018";
const CellCoord kTarget(3, 4);
const Vec2 kTraySlot(384, 110);

// The layouts' scale (phones 1, the tablet's three quarters) and the screen's pixels.
struct GuideCase {
    float layoutScale;
    engine::Size frame;
};

void PrintTo(const GuideCase& c, std::ostream* os) {
    *os << "layout x" << c.layoutScale << " on " << c.frame.width << "x" << c.frame.height;
}

// The first tutorial stage as the game state sets it up: the board and a piece in the day
// layout (scaled as the layout is on the screen in question), the guide above them, wired to
// the piece's pick-up and move-back, on a screen that really draws.
class GuideWorld : public ::testing::TestWithParam<GuideCase> {
protected:
    // Only the spotlight's pixels need a screen that draws; the rest runs without GL.
    explicit GuideWorld(bool drawn = false) {
        if (drawn) {
            gl = std::make_unique<engine::testing::GLHarness>(options());
        } else {
            plain = std::make_unique<engine::testing::Harness>(options());
        }
    }

    engine::testing::Harness& harness() { return gl ? gl->harness() : *plain; }
    bool noScreen() const { return gl && !gl->hasGL(); }

    // Fitted as the game fits its screens.
    engine::testing::Harness::Options options() const {
        return {.frameSize = GetParam().frame,
                .designSize = {kWidth, kHeight},
                .policy = engine::ResolutionPolicy::NO_BORDER};
    }

    void SetUp() override {
        if (noScreen()) {
            GTEST_SKIP() << "no GL";
        }
        environment.setUp();
        engine::AudioEngine::setBackend(std::make_unique<engine::RecordingAudioBackend>());
        ZTUtils::resetSoundForTesting();
        PUtils::setGameTheme(GameTheme::Day);

        scene = engine::Scene::create();
        // A light wall, so the dimming shows everywhere.
        scene->addChild(
            engine::LayerColor::create(engine::Color4B(230, 220, 200, 255), kWidth, kHeight));
        host = TestPlayScene::create();
        scene->addChild(host);
        day = engine::Node::create();
        day->setContentSize(engine::Size(kWidth, kHeight));
        day->setIgnoreAnchorPointForPosition(false);
        day->setAnchorPoint(Vec2(0.5f, 0.5f));
        day->setPosition(kWidth / 2, kHeight / 2);
        day->setScale(layoutScale());
        host->addChild(day);

        map = TiledMap::create("game/tmx/game_day.tmx");
        ASSERT_NE(map, nullptr);
        map->setPosition(36, 400);
        day->addChild(map, 2000);
        grid = TiledGrid::create(map);
        ASSERT_NE(grid, nullptr);
        day->addChild(grid);
        MapHandle::getInstance()->initProperties(map, grid);
        MapHandle::getInstance()->setSaveDataHandler([](const std::vector<PuzzleSprite*>&) {});
        if (ZTSprite* cells = ZTSprite::create("game/icon_day/map.png")) {
            cells->setPosition(map->getPosition() + Vec2(map->getContentSize().width / 2,
                                                         map->getContentSize().height / 2));
            day->addChild(cells, 100);
        }

        piece = PuzzleLayer::create(kStagePiece, 1, "Level001", 1, 2, 4);
        ASSERT_NE(piece, nullptr);
        piece->setPosition(day->convertToNodeSpace(kTraySlot));
        piece->setMoveAble(true);
        piece->noClickMoveEffect();
        piece->setIsUsedNovice(true);
        day->addChild(piece, 5000);
        piece->saveCurrentProperties();

        guide = GuideLayer::create(piece, centreOf(kTarget));
        ASSERT_NE(guide, nullptr);
        guide->setPosition(kWidth / 2, kHeight / 2);
        day->addChild(guide, 999999);
        guide->resetRender();
        piece->setTouchAbleCallBack([this] { guide->onBlockLayerTouchAble(); });
        piece->setMoveBackCallBack([this] { guide->onBlockLayerMoveBack(); });

        harness().runScene(scene);
    }

    void TearDown() override {
        if (noScreen()) {
            return;
        }
        harness().reset();
        MapHandle::getInstance()->initProperties(nullptr, nullptr);
        MapHandle::getInstance()->setSaveDataHandler(nullptr);
        ZTUtils::resetSoundForTesting();
        engine::AudioEngine::end();
        environment.tearDown();
    }

    float layoutScale() const { return GetParam().layoutScale; }

    Vec2 centreOf(const CellCoord& cell) const {
        return MapHandle::getInstance()->getCenterWorldPosFromTileCoordinate(cell);
    }

    // The piece's middle, where a finger picks it up.
    Vec2 pieceMiddle() const {
        return piece->getPositionWorld() +
               Vec2(0, piece->getContentSize().height / 2 * piece->getScale() * layoutScale());
    }

    // The spotlight's dimness at a world point (0 clear .. 255 black), from the picture itself:
    // its middle is the screen's, at its own pixels per point.
    int pictureDimness(const Vec2& world) {
        engine::RenderTexture* rt = guide->getRenderTexture();
        std::unique_ptr<engine::Image> picture = rt->newImage();
        const float density = rt->getPixelsPerPoint();
        const int x =
            static_cast<int>((world.x - kWidth / 2) * density + rt->getPixelsWide() / 2.0f);
        const int y =
            static_cast<int>(rt->getPixelsHigh() / 2.0f - (world.y - kHeight / 2) * density);
        return picture->getPixel(x, y).a;
    }

    int brightness(const engine::Image& frame, const Vec2& world) const {
        const Vec2 pixel = engine::Director::getInstance()->convertWorldToFramePoint(world);
        const engine::Color4B c =
            frame.getPixel(static_cast<int>(pixel.x), static_cast<int>(pixel.y));
        return c.r + c.g + c.b;
    }

    bool loopRunning() const {
        return guide->getTouchCircle()->getActionByTag(GuideLayer::kNoviceActionTag) != nullptr;
    }

    std::unique_ptr<engine::testing::GLHarness> gl;
    std::unique_ptr<engine::testing::Harness> plain;
    GameTestEnvironment environment;
    engine::Scene* scene = nullptr;
    TestPlayScene* host = nullptr;
    engine::Node* day = nullptr;
    TiledMap* map = nullptr;
    TiledGrid* grid = nullptr;
    PuzzleLayer* piece = nullptr;
    GuideLayer* guide = nullptr;
};

class GuideSpotlight : public GuideWorld {
protected:
    GuideSpotlight() : GuideWorld(true) {}
};

// Full-size layouts (phones) and the tablet's three quarters, on a screen of a pixel per point
// and on one of about 0.7 (a phone window at half size).
const auto kGuideCases =
    ::testing::Values(GuideCase{1.0f, {kWidth, kHeight}}, GuideCase{0.75f, {kWidth, kHeight}},
                      GuideCase{1.0f, {540, 960}}, GuideCase{0.75f, {540, 960}});
INSTANTIATE_TEST_SUITE_P(Screens, GuideWorld, kGuideCases);
INSTANTIATE_TEST_SUITE_P(Screens, GuideSpotlight, kGuideCases);

// The spotlight has as many pixels as the screen shows of it: the frame's pixels per point
// (never more than one, never under a quarter) over the part of the world on screen and a
// margin, at most its full cover; a new frame size brings a new picture.
TEST_P(GuideWorld, SpotlightPictureHasTheScreensDensityAndSize) {
    engine::Director* director = engine::Director::getInstance();
    struct Screen {
        engine::Size frame;
        engine::ResolutionPolicy policy;
        float density;
        int wide;
        int high;
    };
    using engine::ResolutionPolicy;
    // NO_BORDER on a 540 x 960 frame shows 766.7 x 1363 points at 0.7043 pixels a point.
    const std::vector<Screen> screens = {
        {GetParam().frame, ResolutionPolicy::NO_BORDER, 0, 0, 0},
        {{540, 960}, ResolutionPolicy::NO_BORDER, 960 / kHeight, 543, 963},
        {{1080, 1920}, ResolutionPolicy::NO_BORDER, 1.0f, 771, 1367},
        {{96, 170}, ResolutionPolicy::NO_BORDER, GuideLayer::kMinMaskPixelsPerPoint, 193, 341},
        {{kWidth, kHeight}, ResolutionPolicy::NO_BORDER, 1.0f, 772, 1367},
        // A wide screen shows more than the picture's most: the rest has no dimming to show.
        {{2000, kHeight}, ResolutionPolicy::FIXED_HEIGHT, 1.0f, GuideLayer::kRenderWidth, 1367},
    };
    const size_t children = guide->getChildrenCount();
    int firstWide = 0;
    for (const Screen& screen : screens) {
        SCOPED_TRACE(std::to_string(static_cast<int>(screen.frame.width)) + "x" +
                     std::to_string(static_cast<int>(screen.frame.height)));
        director->setDesignResolutionSize(kWidth, kHeight, screen.policy);
        director->setFrameSize(screen.frame);
        harness().step();
        engine::RenderTexture* rt = guide->getRenderTexture();
        ASSERT_NE(rt, nullptr);
        EXPECT_EQ(rt->getParent(), guide) << "one picture, shown by the guide";
        EXPECT_EQ(guide->getChildrenCount(), children) << "the old picture is gone";
        if (firstWide == 0) {
            firstWide = rt->getPixelsWide();
            continue;
        }
        EXPECT_NEAR(rt->getPixelsPerPoint(), screen.density, 0.0005f);
        EXPECT_EQ(rt->getPixelsWide(), screen.wide);
        EXPECT_EQ(rt->getPixelsHigh(), screen.high);
    }
    director->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::NO_BORDER);
    director->setFrameSize(GetParam().frame);
    harness().step();
    EXPECT_EQ(guide->getRenderTexture()->getPixelsWide(), firstWide)
        << "back on the first screen, the first size";
}

// The spotlight is a real picture with holes: dark away from the piece and the target line,
// clear over them, and it lands on the screen where the holes were cut.
TEST_P(GuideSpotlight, CutsClearHolesAtThePieceAndTheTargetLine) {
    harness().step();
    const engine::Rect shown = engine::Director::getInstance()->getVisibleRect();
    const float frameScale = engine::Director::getInstance()->getScaleX();
    struct Spot {
        const char* name;
        Vec2 world;
        bool clear;
    };
    const std::vector<Spot> spots = {
        {"piece middle", pieceMiddle(), true},
        {"target cell", centreOf(kTarget), true},
        {"top of the target line", centreOf(CellCoord(3, 2)), true},
        {"bottom of the target line", centreOf(CellCoord(3, 6)), true},
        {"board corner", centreOf(CellCoord(0, 0)), false},
        {"beside the target", centreOf(CellCoord(5, 4)), false},
        {"below the line", centreOf(CellCoord(3, 7)) - Vec2(0, 30), false},
        {"tray corner", Vec2(60, 60), false},
        {"screen's bottom-left pixel", shown.origin + Vec2(0.5f, 0.5f) / frameScale, false},
        {"screen's top-right pixel",
         shown.origin + Vec2(shown.size.width, shown.size.height) - Vec2(0.5f, 0.5f) / frameScale,
         false},
    };
    for (const Spot& spot : spots) {
        SCOPED_TRACE(spot.name);
        if (spot.clear) {
            EXPECT_LT(pictureDimness(spot.world), 10);
        } else {
            EXPECT_NEAR(pictureDimness(spot.world), GuideLayer::kDarkOpacity, 2);
        }
    }

    // On the screen: the guide dims what is dark in its picture and nothing else.
    guide->setVisible(false);
    std::unique_ptr<engine::Image> plain = gl->grabFrame();
    guide->setVisible(true);
    std::unique_ptr<engine::Image> dimmed = gl->grabFrame();
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(dimmed, nullptr);
    for (const Spot& spot : spots) {
        SCOPED_TRACE(spot.name);
        const float ratio = static_cast<float>(brightness(*dimmed, spot.world)) /
                            static_cast<float>(std::max(1, brightness(*plain, spot.world)));
        if (spot.clear) {
            EXPECT_GT(ratio, 0.95f);
        } else {
            EXPECT_NEAR(ratio, 1.0f - GuideLayer::kDarkOpacity / 255.0f, 0.05f);
        }
    }
}

// A touch anywhere but the piece is swallowed: nothing under the guide hears it. A touch on the
// piece picks it up and hides the finger; a refused drop sends it back and the finger shows the
// move again.
TEST_P(GuideWorld, OnlyThePieceTakesTouchesAndARefusedDropRestartsTheFinger) {
    int boardTaps = 0;
    ZTSprite* under = ZTSprite::create("game/icon_day/map.png");
    ASSERT_NE(under, nullptr);
    under->setPosition(day->convertToNodeSpace(centreOf(CellCoord(3, 3))));
    under->setClickAble(true);
    under->setOnClick([&](engine::Node*, ZTTouchEvent*) { ++boardTaps; });
    day->addChild(under, 3000);
    guide->playNoviceAction();
    harness().step();
    ASSERT_TRUE(loopRunning());
    EXPECT_TRUE(guide->getFinger()->isVisible());

    for (const Vec2& point : {centreOf(CellCoord(1, 1)), centreOf(kTarget), Vec2(700, 80)}) {
        harness().tap(point);
    }
    EXPECT_EQ(boardTaps, 0);
    EXPECT_FLOAT_EQ(piece->getScale(), piece->getSavedScale());
    guide->setVisible(false);
    harness().tap(centreOf(CellCoord(1, 1)));
    EXPECT_EQ(boardTaps, 1) << "the tap target works without the guide";
    guide->setVisible(true);

    harness().touchDown(0, pieceMiddle());
    harness().step();
    EXPECT_FLOAT_EQ(piece->getScale(), MapHandle::getInstance()->getMapScale())
        << "the piece is picked up";
    EXPECT_FALSE(guide->getFinger()->isVisible());
    EXPECT_FALSE(guide->getTouchCircle()->isVisible());
    harness().touchMove(0, Vec2(384, 1300));
    harness().step();
    EXPECT_FALSE(guide->getFinger()->isVisible());

    // Stopping the loop by hand shows that the move-back starts it again.
    guide->getTouchCircle()->stopActionByTag(GuideLayer::kNoviceActionTag);
    harness().touchUp(0, Vec2(384, 1300));
    harness().advance(PuzzleLayer::kReturnTime + 0.1f);
    EXPECT_EQ(host->noviceReports, 0);
    EXPECT_TRUE(loopRunning());
    EXPECT_TRUE(guide->getFinger()->isVisible());
    EXPECT_TRUE(guide->getTouchCircle()->isVisible());
    EXPECT_EQ(piece->getPosition(), piece->getSavedPosition());
}

// One round of the finger (3.6 s): press, the glow lights, the circle (and the finger on it)
// goes to the target, the glow goes out, lift, and back to the piece; then again.
TEST_P(GuideWorld, FingerLoopShowsTheDragToTheTargetAndBack) {
    const Vec2 home = guide->getTouchCircle()->getPositionWorld();
    EXPECT_LT(home.distance(pieceMiddle()), 0.5f);
    guide->playNoviceAction();
    auto circleAt = [&] { return guide->getTouchCircle()->getPositionWorld(); };
    auto fingerOffset = [&] {
        return guide->getFinger()->getPosition() - guide->getTouchCircle()->getPosition();
    };
    auto glow = [&] { return static_cast<int>(guide->getTargetGlow()->getOpacity()); };
    harness().advance(0.45f);  // pressing
    EXPECT_GT(guide->getTouchCircle()->getScale(), 0.3f);
    EXPECT_EQ(glow(), 0);
    EXPECT_LT(circleAt().distance(home), 0.5f);
    harness().advance(0.55f);  // 1.0 s: lit, on the way
    EXPECT_EQ(glow(), 255);
    EXPECT_GT(circleAt().distance(home), 10.0f);
    EXPECT_GT(circleAt().distance(centreOf(kTarget)), 10.0f);
    harness().advance(0.55f);  // 1.55 s: at the target, the finger on the circle
    EXPECT_LT(circleAt().distance(centreOf(kTarget)), 0.5f);
    EXPECT_LT(fingerOffset().distance(Vec2(GuideLayer::kFingerOffsetX, GuideLayer::kFingerOffsetY)),
              0.5f);
    harness().advance(0.25f);  // 1.8 s: the glow has gone out
    EXPECT_EQ(glow(), 0);
    harness().advance(1.2f);  // 3.0 s: lifted, still over the target
    EXPECT_LT(guide->getTouchCircle()->getScale(), 0.05f);
    EXPECT_NEAR(guide->getFinger()->getScale(), 0.8f, 0.01f);
    EXPECT_LT(circleAt().distance(centreOf(kTarget)), 0.5f);
    harness().advance(0.65f);  // 3.65 s: back home, and the next round begins
    EXPECT_LT(circleAt().distance(home), 0.5f);
    EXPECT_TRUE(loopRunning());
    harness().advance(0.65f);
    EXPECT_GT(glow(), 0);
}

// After a theme switch the holes follow the theme: 3 points low by day, 5 points high at night
// while stage 1 is not done.
TEST_P(GuideWorld, ThemeResetMovesThePieceHole) {
    const Vec2 foot = piece->getPositionWorld();
    auto holeFoot = [&] { return guide->getPieceHole()->getPositionWorld(); };
    EXPECT_LT(holeFoot().distance(foot - Vec2(0, GuideLayer::kDayHoleDrop)), 0.01f);
    PUtils::setGameTheme(GameTheme::Night);
    harness().postCustomEvent(GuideLayer::kThemeResetEvent);
    EXPECT_LT(holeFoot().distance(foot + Vec2(0, GuideLayer::kNightHoleRise)), 0.01f);
    PUtils::setNoviceCompleted(1);
    harness().postCustomEvent(GuideLayer::kThemeResetEvent);
    EXPECT_LT(holeFoot().distance(foot), 0.01f);
    EXPECT_FLOAT_EQ(guide->getTargetHole()->getRotation(), 0.0f)
        << "the target keeps the turn it was made with";
}

}  // namespace
