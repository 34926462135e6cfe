// The theme panel on its own, placed in a scene the way the play scene places it, driven by real
// touches.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "../GameTestAudio.h"
#include "../GameTestEnvironment.h"
#include "Common.h"
#include "PUtils.h"
#include "PuzzleSprite.h"
#include "ThemeItem.h"
#include "ThemeLayer.h"
#include "backend/testing/Harness.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "zt/ZTScrollItem.h"
#include "zt/ZTSprite.h"
#include "zt/ZTUtils.h"
#include "zt/ZTVScrollLayer.h"

namespace {

using engine::Vec2;

// The panel's anchor is its top edge, so this y places the top 260 units under the bottom of the
// screen and the rest lower still.
constexpr float kHiddenY = -260;
// Above the button and sprites the tests add without an order, so the open panel covers them and
// gets the touch first.
constexpr int kPanelZOrder = 999999;
// Used both to place the button and to tap it, so the two cannot drift apart.
const Vec2 kThemeButton(384, 200);

class ThemePanel : public ::testing::Test {
protected:
    // The environment and audio come up before any game object is built. The counter is zeroed and
    // the listener added only after build(), so themeResets counts just what a test causes.
    void SetUp() override {
        environment.setUp();
        audio = startGameTestAudio();
        build();
        themeResets = 0;
        // The callback captures the fixture, so the listener is kept for TearDown to remove.
        resetListener =
            engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
                PuzzleSprite::kThemeResetEvent, [this](engine::EventCustom*) { ++themeResets; });
    }

    // Undoes SetUp from the end: the listener goes while the director still holds its dispatcher,
    // then the scene's harness, then the audio, and the environment last.
    void TearDown() override {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(resetListener);
        harness.reset();
        endGameTestAudio();
        environment.tearDown();
    }

    // The scene as the play scene builds it: the panel below the screen, its position saved, and
    // a stand-in for the pause dialog's theme button.
    void build() {
        scene = engine::Scene::create();
        panel = ThemeLayer::create();
        ASSERT_NE(panel, nullptr);
        panel->setPosition(harness.director()->getWinSize().width * 0.5f, kHiddenY);
        scene->addChild(panel, kPanelZOrder);
        // Must follow setPosition, since the place being saved is the one below the screen.
        panel->saveCurrentPosition();
        panel->hide();
        ZTSprite* button = ZTSprite::create("game/icon_day/btn_theme.png");
        ASSERT_NE(button, nullptr);
        button->setPosition(kThemeButton);
        button->setOnClick([this](engine::Node*, ZTTouchEvent*) { panel->show(); });
        scene->addChild(button);
        harness.runScene(scene);
    }

    // Rows count from the top: 0 is day, 1 is night, 2 has no theme. The list holds wrapper items,
    // so the row itself is the wrapper's content node, and the tests rely on it being a ThemeItem.
    ThemeItem* row(int index) const {
        return dynamic_cast<ThemeItem*>(panel->getItemScroll()->getItem(index)->getContentNode());
    }

    // World point at the centre of a row's picture, worked out from where the panel is now. Call
    // it after openPanel(); before that the point lies with the panel below the screen.
    Vec2 pictureOf(int index) const {
        ZTSprite* picture = row(index)->getPicture();
        const engine::Size size = picture->getContentSize();
        return picture->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    }

    // One second of frames lets the slide finish before the position is checked. A failed ASSERT
    // leaves only this helper, and the calling test carries on.
    void openPanel() {
        harness.tap(kThemeButton);
        harness.advance(1.0f);
        ASSERT_TRUE(panel->isAtShownPosition());
    }

    // Counts from the start of the test, since the recorded calls are not cleared in between.
    // rfind with position 0 is a prefix test, and each matching call adds 1.
    int buttonSounds() const {
        int count = 0;
        for (const std::string& call : audio->calls()) {
            count +=
                call.rfind("start ", 0) == 0 && call.find("sound/button.mp3") != std::string::npos;
        }
        return count;
    }

    // One flag per row from the top, so {false, true, false} means the marker is on night.
    std::vector<bool> markers() const {
        std::vector<bool> shown;
        for (int i = 0; i < ThemeItem::kItemCount; ++i) {
            shown.push_back(row(i)->getMarker()->isVisible());
        }
        return shown;
    }

    GameTestEnvironment environment;
    engine::testing::Harness harness;
    engine::RecordingAudioBackend* audio = nullptr;
    engine::Scene* scene = nullptr;
    ThemeLayer* panel = nullptr;
    engine::EventListenerCustom* resetListener = nullptr;
    int themeResets = 0;
};

TEST_F(ThemePanel, AFreshInstallIsAtNightWithTheMarkerOnTheNightRow) {
    EXPECT_EQ(PUtils::getGameTheme(), static_cast<int>(GameTheme::Night));
    EXPECT_EQ(markers(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(row(2)->getItemTheme(), ThemeItem::kNoTheme);
}

TEST_F(ThemePanel, IsLaidOutUnderItsTitle) {
    const float height = panel->getContentSize().height;
    EXPECT_EQ(panel->getAnchorPoint(), Vec2(0.5f, 1));
    EXPECT_TRUE(panel->isAtHiddenPosition());
    // With the anchor at the top, the box's upper edge is the panel's y, -260.
    EXPECT_LT(panel->getBoundingBox().getMaxY(), 0) << "hidden entirely below the screen";

    openPanel();
    // 384 is half of the 768 width, matching the 0.5 anchor.
    EXPECT_EQ(panel->getPosition(), Vec2(384, 1363)) << "its top at the top of the screen";
    const float titleHeight = panel->getTitle()->getContentSize().height;
    ZTVScrollLayer* list = panel->getItemScroll();
    EXPECT_EQ(list->getPosition(), Vec2(0, 0)) << "the first page lifts the list under the title";
    EXPECT_EQ(list->getScrollRect(), engine::Rect(0, 0, 768, height - titleHeight));
    ASSERT_EQ(list->getItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Rows stand one under the other from the bottom of the title down.
        const Vec2 corner = row(i)->convertToWorldSpace(Vec2(0, ThemeItem::kHeight));
        // Node y grows upwards, so (0, kHeight) is a row's top left corner. The tops lie 0, 375
        // and 750 below the title.
        EXPECT_FLOAT_EQ(panel->convertToNodeSpace(corner).y,
                        height - titleHeight - 375.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(corner.x, 0);
        EXPECT_EQ(row(i)->getMarker()->getAnchorPoint(), Vec2(0, 1));
    }
    const Vec2 back = panel->getBackButton()->convertToWorldSpace(Vec2::ZERO);
    EXPECT_FLOAT_EQ(back.x, 50);
}

TEST_F(ThemePanel, TwoQuickTapsOnTheThemeButtonOpenThePanelOnce) {
    harness.tap(kThemeButton);
    // Three frames put the second tap in the middle of the slide.
    harness.step(3);
    harness.tap(kThemeButton);
    harness.advance(1.0f);
    EXPECT_TRUE(panel->isAtShownPosition());

    // Back slides it down, and a second tap while it slides does not bring it back.
    const Vec2 back = panel->getBackButton()->convertToWorldSpace(Vec2(48, 48));
    harness.tap(back);
    harness.step(3);
    harness.tap(kThemeButton);
    harness.advance(1.0f);
    EXPECT_TRUE(panel->isAtHiddenPosition());
    // The one sound is Back's; this theme button only calls show().
    EXPECT_EQ(buttonSounds(), 1);
}

// Row 1 is night, the look of a fresh install. The tap still sounds and closes the panel, but no
// reset event goes out and the change count stays 0.
TEST_F(ThemePanel, PickingTheLookInUseOnlyHidesThePanel) {
    openPanel();
    harness.tap(pictureOf(1));
    harness.advance(1.0f);
    EXPECT_TRUE(panel->isAtHiddenPosition());
    EXPECT_EQ(buttonSounds(), 1);
    EXPECT_EQ(themeResets, 0);
    EXPECT_EQ(PUtils::getThemeChangeTime(), 0);
    EXPECT_EQ(PUtils::getGameTheme(), static_cast<int>(GameTheme::Night));
}

TEST_F(ThemePanel, TheThirdRowDoesNothingNotEvenASound) {
    openPanel();
    harness.tap(pictureOf(2));
    harness.advance(1.0f);
    EXPECT_TRUE(panel->isAtShownPosition());
    EXPECT_EQ(buttonSounds(), 0);
    EXPECT_EQ(themeResets, 0);
    EXPECT_EQ(PUtils::getGameTheme(), static_cast<int>(GameTheme::Night));
}

TEST_F(ThemePanel, NightToDayAndBackCountsTwoChangesAndMovesTheMarker) {
    openPanel();
    harness.tap(pictureOf(0));
    harness.advance(1.0f);
    EXPECT_EQ(PUtils::getGameTheme(), static_cast<int>(GameTheme::Day));
    EXPECT_EQ(markers(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(themeResets, 1);
    EXPECT_TRUE(panel->isAtHiddenPosition());

    // The first pick closed the panel, so it has to be opened again before row 1 can be tapped.
    openPanel();
    harness.tap(pictureOf(1));
    harness.advance(1.0f);
    EXPECT_EQ(PUtils::getGameTheme(), static_cast<int>(GameTheme::Night));
    EXPECT_EQ(markers(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(themeResets, 2);
    // Despite its name this is a number of changes, not a time.
    EXPECT_EQ(PUtils::getThemeChangeTime(), 2);
    EXPECT_EQ(buttonSounds(), 2);
}

// Both sprites share one counter, so zero proves that neither the title nor the bare part of the
// list lets a tap through. The panel must also stay open, as neither spot is a control.
TEST_F(ThemePanel, TapsOnTheOpenPanelDoNotReachTheSceneBeneath) {
    int beneath = 0;
    ZTSprite* pause = ZTSprite::create("game/icon_day/btn_pause.png");
    ASSERT_NE(pause, nullptr);
    // Where the play scene's pause button sits: under the panel's title once it is open.
    pause->setPosition(700, 1300);
    pause->setOnClick([&beneath](engine::Node*, ZTTouchEvent*) { ++beneath; });
    scene->addChild(pause);
    ZTSprite* piece = ZTSprite::create("game/icon_day/s01.png");
    // Beside the rows' pictures, over the list.
    piece->setPosition(20, 600);
    piece->setOnClick([&beneath](engine::Node*, ZTTouchEvent*) { ++beneath; });
    scene->addChild(piece);
    harness.step();

    openPanel();
    harness.tap(Vec2(700, 1300));
    harness.tap(Vec2(20, 600));
    harness.step(2);
    EXPECT_EQ(beneath, 0);
    EXPECT_TRUE(panel->isAtShownPosition());
}

// The panel already has a list when created, so without replacing the old one two more calls would
// leave three.
TEST_F(ThemePanel, RebuildingTheListKeepsOneListOfThreeRows) {
    panel->initScroll();
    panel->initScroll();
    int lists = 0;
    for (engine::Node* child : panel->getChildren()) {
        lists += dynamic_cast<ZTVScrollLayer*>(child) != nullptr;
    }
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(panel->getItemScroll()->getItemCount(), 3);
    harness.step();
    EXPECT_EQ(panel->getItemScroll()->getPosition(), Vec2(0, 0));
}

struct Screen {
    engine::Size size;
    float panelHeight;
    const char* title;
};

// Found by GoogleTest through the type's namespace, so a failing case is named by its size, such
// as 768x1024.
void PrintTo(const Screen& screen, std::ostream* os) {
    *os << screen.size.width << "x" << screen.size.height;
}

// Separate from ThemePanel because each case needs a harness of its own screen size.
class ThemePanelScreens : public ::testing::TestWithParam<Screen> {};

// A tall screen (16:9 or taller) takes the tall panel and the title with room for a notch.
TEST_P(ThemePanelScreens, ThePanelFitsTheScreen) {
    const Screen& screen = GetParam();
    GameTestEnvironment environment;
    environment.setUp();
    {
        // The inner block destroys the harness before the environment is torn down.
        engine::testing::Harness harness({.frameSize = screen.size, .designSize = screen.size});
        ThemeLayer* layer = ThemeLayer::create();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getContentSize(), engine::Size(768, screen.panelHeight));
        // Its file: the panel's pictures load when it slides in.
        const std::string& title = layer->getTitle()->getSpriteFileName();
        // Compares the file name without its folder. With no slash, npos + 1 wraps to 0 and the
        // whole name is kept.
        EXPECT_EQ(title.substr(title.rfind('/') + 1), screen.title);
        EXPECT_EQ(layer->getItemScroll()->getScrollRect().size.height,
                  screen.panelHeight - layer->getTitle()->getContentSize().height);
    }
    environment.tearDown();
}

// Height over width is about 1.33, 1.77 and 2.17. The middle case already takes the tall panel,
// which is then higher than its screen: 1663 against 1363.
INSTANTIATE_TEST_SUITE_P(
    Screens, ThemePanelScreens,
    ::testing::Values(Screen{.size = {768, 1024}, .panelHeight = 1363, .title = "title.png"},
                      Screen{.size = {768, 1363}, .panelHeight = 1663, .title = "title_x.png"},
                      Screen{.size = {768, 1663}, .panelHeight = 1663, .title = "title_x.png"}));

}  // namespace
