// The theme panel on the real play scene: real taps on its rows switch the look, and everything
// the scene draws follows the look in use.

#include <string>
#include <vector>

#include "PlayTestWorld.h"
#include "SettingDialog.h"
#include "ThemeItem.h"
#include "ThemeLayer.h"
#include "engine/data/UserDefault.h"
#include "engine/drawables/Sprite.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "zt/ZTButton.h"
#include "zt/ZTScrollItem.h"
#include "zt/ZTSprite.h"
#include "zt/ZTVScrollLayer.h"

namespace {

using engine::Vec2;

// The slashes on both sides make the search match a whole folder name. The folder a texture was
// loaded from tells which look it belongs to.
const char* const kDayFolder = "/icon_day/";
const char* const kNightFolder = "/icon_night/";

// Pictures from `folder` that a visible node (with all its ancestors) shows.
void collect(engine::Node* node, const char* folder, std::vector<std::string>* out) {
    // A hidden node hides its whole subtree, so the walk stops here and nothing below it counts as
    // shown.
    if (!node->isVisible()) {
        return;
    }
    if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) {
        const engine::Texture2D* texture = sprite->getTexture();
        if (texture != nullptr && texture->getPath().find(folder) != std::string::npos) {
            // Cut to start at "game/", so failures print a path such as
            // game/icon_day/atlas_play.png without the machine's own folders. A picture drawn from
            // an atlas is listed under the path of the atlas.
            out->push_back(texture->getPath().substr(texture->getPath().find("game/")));
        }
    }
    for (engine::Node* child : node->getChildren()) {
        collect(child, folder, out);
    }
}

// Starts the scene after the tutorial in the night look and goes to the theme panel as a player
// does: pause button, theme button, then a tap on a row. Two things tell whether a switch worked:
// the reset events counted by the listener, and a walk over the visible nodes for pictures from
// the other look's folder.
class PlayThemes : public PlayWorld {
protected:
    void SetUp() override {
        PlayWorld::SetUp();
        completeTutorial();
        PUtils::setGameTheme(GameTheme::Night);
        resetListener =
            engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
                PuzzleSprite::kThemeResetEvent, [this](engine::EventCustom*) { ++themeResets; });
    }
    void TearDown() override {
        // The listener's callback holds `this`, so it is removed while the fixture still exists,
        // and before the base class takes the world down.
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(resetListener);
        PlayWorld::TearDown();
    }

    ThemeLayer* panel() const { return play->getGameThemeLayer(); }

    Vec2 pictureOf(int index) const {
        // Rows count from 0: day, night, and a third one that can't be picked.
        auto* row =
            dynamic_cast<ThemeItem*>(panel()->getItemScroll()->getItem(index)->getContentNode());
        const engine::Size size = row->getPicture()->getContentSize();
        // The middle of the picture, turned from its own coordinates into the world coordinates
        // that a tap takes.
        return row->getPicture()->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    }

    // The pause button of the layout in view.
    engine::Vec2 pauseButton() const {
        // Both layouts have a pause button, and the day layout stays visible at night too, so the
        // saved look decides which button to tap.
        const bool dayLook = PUtils::getGameTheme() == static_cast<int>(GameTheme::Day);
        ZTLayerJsonEx* layout = dayLook ? day() : play->getLayerJsonNight();
        return layout->getSubButton("pause")->getPositionWorld();
    }

    SettingDialog* pauseDialog() const {
        // Searched anew at each call, as the dialog comes and goes; nullptr means that none is
        // open, which the tests also use to check that it closed.
        for (engine::Node* child : play->getChildren()) {
            if (auto* dialog = dynamic_cast<SettingDialog*>(child)) {
                return dialog;
            }
        }
        return nullptr;
    }

    // Where the open pause dialog's theme button is.
    engine::Vec2 themeButton() const {
        // The dialog must be open here, as the result is used without a check; callers assert
        // pauseDialog() first.
        SettingDialog* dialog = pauseDialog();
        return dialog->getLayerJson()
            ->getSubButton(SettingDialog::kThemeElement)
            ->getPositionWorld();
    }

    // Pause, then the theme button: the player's way to the panel.
    void openPanel() {
        harness.tap(pauseButton());
        harness.advance(0.5f);
        // A failed ASSERT leaves this helper but not the test that called it; such macros also
        // need a function that returns void.
        ASSERT_NE(pauseDialog(), nullptr);
        harness.tap(themeButton());
        // Longer than the panel's slide of 0.5 s, so it has come to rest when its position is
        // checked.
        harness.advance(0.7f);
        ASSERT_TRUE(panel()->isAtShownPosition());
        ASSERT_EQ(pauseDialog(), nullptr) << "the pause dialog closed";
    }

    void pick(int index) {
        openPanel();
        harness.tap(pictureOf(index));
        // Time for the panel to slide out again after the pick.
        harness.advance(0.6f);
    }

    // Pictures of the other look that the scene shows now (a node and all its ancestors
    // visible), by file.
    std::vector<std::string> picturesOfTheOtherLook() const {
        const bool day = PUtils::getGameTheme() == static_cast<int>(GameTheme::Day);
        std::vector<std::string> wrong;
        // The search starts at the scene, so dialogs and the panel are covered along with the
        // board and the tray.
        collect(scene, day ? kNightFolder : kDayFolder, &wrong);
        return wrong;
    }

    void expectTrayInItsSlots() const {
        for (PuzzleLayer* piece : play->getPuzzleVector()) {
            SCOPED_TRACE(piece->getLayerIndex());
            const Vec2 slot = play->getPointFromIndex(piece->getLayerIndex());
            EXPECT_NEAR(piece->getPositionWorld().x, slot.x, 0.01);
            EXPECT_NEAR(piece->getPositionWorld().y, slot.y, 0.01);
            // Both positions are in the coordinates of the piece's parent, while the slot above is
            // in world coordinates. If a switch moved the piece but not its saved position, the
            // next refused drop would send it to the old place.
            EXPECT_EQ(piece->getSavedPosition(), piece->getPosition())
                << "a refused drop comes here";
        }
    }

    engine::EventListenerCustom* resetListener = nullptr;
    // Starts at 0 in each test, because the framework builds a new fixture object for each one.
    int themeResets = 0;
};

TEST_F(PlayThemes, NightToDayAndBackCountsTwoAndEveryPictureFollowsTheLook) {
    start([&] {
        setBoard({"1.......", "23......", "4.5.6..."});
        putInTray("Shape001", 1, 4);
        putInTray("Shape017", 3, 6);
    });
    harness.advance(0.5f);
    ASSERT_EQ(PUtils::getThemeChangeTime(), 0);
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(picturesOfTheOtherLook().empty()) << picturesOfTheOtherLook().front();
    EXPECT_TRUE(play->getLayerJsonNight()->isVisible());

    struct Step {
        int row;
        GameTheme theme;
    };
    // The test starts at night, so both steps are real changes and the counters must read 1, then
    // 2.
    const Step steps[] = {{0, GameTheme::Day}, {1, GameTheme::Night}};
    int changes = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.row);
        pick(step.row);
        ++changes;
        EXPECT_EQ(PUtils::getGameTheme(), static_cast<int>(step.theme));
        EXPECT_EQ(PUtils::getThemeChangeTime(), changes);
        EXPECT_EQ(themeResets, changes);
        EXPECT_TRUE(panel()->isAtHiddenPosition());

        const bool dayLook = step.theme == GameTheme::Day;
        EXPECT_EQ(play->getLayerJsonNight()->isVisible(), !dayLook);
        EXPECT_TRUE(day()->isVisible()) << "the board lives in the day layout";
        // Since the day layout can't be hidden as a whole, its backgrounds have to be switched off
        // one by one at night.
        for (const char* name : {"bg", "bg1", "bg2", "bg3"}) {
            SCOPED_TRACE(name);
            ASSERT_NE(day()->getSubNode(name), nullptr);
            EXPECT_EQ(day()->getSubNode(name)->isVisible(), dayLook);
        }
        const std::vector<std::string> wrong = picturesOfTheOtherLook();
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " pictures, first " << wrong.front();
        expectTrayInItsSlots();
    }
}

TEST_F(PlayThemes, TwoQuickTapsOnTheThemeButtonOpenThePanelOnce) {
    start([&] { putInTray("Shape001", 2); });
    harness.advance(0.5f);
    harness.tap(pauseButton());
    harness.advance(0.5f);
    ASSERT_NE(pauseDialog(), nullptr);
    // Read before the first tap: the dialog may be gone by the second one, and themeButton() needs
    // it open.
    const engine::Vec2 theme = themeButton();
    harness.tap(theme);  // a tap takes two frames
    harness.step();
    harness.tap(theme);
    // One slide of 0.5 s from the first tap: a second slide would still be on its way.
    harness.advance(0.5f - 4 / 60.0f + 0.02f);
    EXPECT_TRUE(panel()->isAtShownPosition());
    // Another half second shows that the panel stays put and the second tap has no late effect.
    harness.advance(0.5f);
    EXPECT_TRUE(panel()->isAtShownPosition());
    EXPECT_EQ(pauseDialog(), nullptr);
    EXPECT_EQ(PUtils::getThemeChangeTime(), 0);
}

TEST_F(PlayThemes, PickingTheLookInUseChangesNothingAndSendsNoEvent) {
    start([&] { putInTray("Shape001", 2); });
    harness.advance(0.5f);
    const Vec2 before = trayPiece(2)->getPosition();
    openPanel();
    // Opening the panel taps buttons that play the same sound, so the calls are cleared to leave
    // just the one from the row.
    audio->clearCalls();
    harness.tap(pictureOf(1));
    harness.advance(0.6f);
    EXPECT_EQ(themeResets, 0);
    EXPECT_EQ(PUtils::getThemeChangeTime(), 0);
    EXPECT_EQ(PUtils::getGameTheme(), static_cast<int>(GameTheme::Night));
    EXPECT_TRUE(panel()->isAtHiddenPosition());
    // Compared exactly: without a switch the piece must not be laid out again at all.
    EXPECT_EQ(trayPiece(2)->getPosition(), before);
    EXPECT_TRUE(soundStarted("sound/button.mp3"));
}

// The open panel decodes the other look on the loader's thread, so a switch reads no file; a
// panel closed without a switch lets those pictures go.
TEST_F(PlayThemes, TheOpenPanelDecodesTheOtherLookAheadAndLetsItGoWhenNotPicked) {
    start([&] { putInTray("Shape001", 2); });
    harness.advance(0.5f);
    engine::TextureCache& textures = engine::TextureCache::getInstance();
    const std::string dayAtlas = "game/icon_day/atlas_play.png";
    // This lookup doesn't load anything; nullptr means the atlas is not in the cache.
    ASSERT_EQ(textures.getTextureForKey(dayAtlas), nullptr) << "only the night look is loaded";

    openPanel();
    // Waiting for the loader keeps the check independent of thread timing; one frame is then
    // stepped before the cache is asked.
    textures.waitForAsyncLoads();
    harness.step();
    EXPECT_NE(textures.getTextureForKey(dayAtlas), nullptr) << "decoded while the panel is open";
    harness.tap(pictureOf(1));  // night, the look in use: the panel only closes
    harness.advance(0.6f);
    EXPECT_EQ(textures.getTextureForKey(dayAtlas), nullptr) << "no switch came";

    openPanel();
    textures.waitForAsyncLoads();
    harness.step();
    // Kept to compare addresses after the switch. The same address under the same key shows that
    // the texture decoded ahead is the one in use.
    const engine::Texture2D* ahead = textures.getTextureForKey(dayAtlas);
    ASSERT_NE(ahead, nullptr);
    harness.tap(pictureOf(0));
    harness.advance(0.6f);
    EXPECT_EQ(PUtils::getGameTheme(), static_cast<int>(GameTheme::Day));
    EXPECT_EQ(textures.getTextureForKey(dayAtlas), ahead) << "the switch took the decoded atlas";
    const std::vector<std::string> wrong = picturesOfTheOtherLook();
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " pictures, first " << wrong.front();
}

TEST_F(PlayThemes, TheThirdRowDoesNothingNotEvenASound) {
    start([&] { putInTray("Shape001", 2); });
    harness.advance(0.5f);
    openPanel();
    audio->clearCalls();
    harness.tap(pictureOf(2));
    harness.advance(0.6f);
    // Unlike a pick of the look in use, which closes the panel, this tap leaves it open.
    EXPECT_TRUE(panel()->isAtShownPosition());
    EXPECT_EQ(themeResets, 0);
    EXPECT_FALSE(soundStarted("sound/button.mp3"));
    EXPECT_EQ(PUtils::getGameTheme(), static_cast<int>(GameTheme::Night));
}

// Night boards preview and clear in cookies: no kitchen picture shows during a drag over a line
// or while the line clears.
TEST_F(PlayThemes, APreviewAndAClearAtNightShowOnlyNightPictures) {
    start([&] {
        // One cell is missing in row 0, at (7, 0), so the single block dropped there completes the
        // row. The block in row 1 is part of no full line and remains.
        setBoard({"XXXXXXX.", "1......."});
        putInTray("Shape001", 1, 2);
    });
    harness.advance(0.5f);
    PuzzleLayer* piece = trayPiece(1);
    ASSERT_NE(piece, nullptr);
    harness.touchDown(0, grabPoint(piece));
    harness.step();
    const Vec2 over = fingerFor(CellCoord(7, 0));
    for (int i = 1; i <= 8; ++i) {
        // Eight even moves instead of one jump: i = 4 aims halfway, and at i = 8 the sum comes to
        // `over`, whatever grabPoint() returns for the piece by then.
        harness.touchMove(0, grabPoint(piece) + (over - grabPoint(piece)) * (i / 8.0f));
        harness.step();
    }
    std::vector<std::string> wrong = picturesOfTheOtherLook();
    EXPECT_TRUE(wrong.empty()) << "preview: " << wrong.front();
    harness.touchUp(0, over);
    // Checked after every frame, since a wrong picture might show for a single one; the first bad
    // frame ends the test and is named in the message.
    for (int frame = 0; frame < 40; ++frame) {
        harness.step();
        wrong = picturesOfTheOtherLook();
        ASSERT_TRUE(wrong.empty()) << "clear, frame " << frame << ": " << wrong.front();
    }
    EXPECT_EQ(board()[0], "........") << "the row was cleared";
}

// A first start: the tutorial opens the panel over a night board, with the marker on the night
// row; picking the day turns the tutorial board and its piece to the day look.
TEST_F(PlayWorld, AFreshInstallStartsAtNightWithThePanelOpen) {
    // With no saved look, the scene has to fall back on its default. This test uses PlayWorld
    // directly, because PlayThemes would complete the tutorial and save the night look.
    engine::UserDefault::getInstance()->deleteValueForKey(PUtils::kKeyGameTheme);
    start();
    harness.advance(1.0f);
    ThemeLayer* panel = play->getGameThemeLayer();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(PUtils::getGameTheme(), static_cast<int>(GameTheme::Night));
    EXPECT_TRUE(panel->isAtShownPosition());
    auto* dayRow = dynamic_cast<ThemeItem*>(panel->getItemScroll()->getItem(0)->getContentNode());
    auto* nightRow = dynamic_cast<ThemeItem*>(panel->getItemScroll()->getItem(1)->getContentNode());
    EXPECT_FALSE(dayRow->getMarker()->isVisible());
    EXPECT_TRUE(nightRow->getMarker()->isVisible());

    const engine::Size size = dayRow->getPicture()->getContentSize();
    // The tap goes to the middle of the day picture; the helper for that belongs to PlayThemes and
    // isn't available here.
    harness.tap(dayRow->getPicture()->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
    harness.advance(0.6f);
    EXPECT_EQ(PUtils::getGameTheme(), static_cast<int>(GameTheme::Day));
    EXPECT_TRUE(panel->isAtHiddenPosition());
    std::vector<std::string> wrong;
    // The day look is now in use, so any night picture still visible, on the tutorial board or its
    // piece, is a leftover.
    collect(scene, kNightFolder, &wrong);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " pictures, first " << wrong.front();
}

}  // namespace
