/*
 * Checks how a block's picture and lifetime follow its state object and the theme in use. A block
 * has one state at a time: setState ends the old one and enters the new, which decides the picture
 * shown and whether clean does anything. Pictures are named by their day path and mapped to the
 * night folder when that theme is set. Sprites already in the scene learn of a change through
 * kThemeResetEvent, so the tests dispatch it after setGameTheme.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PuzzleButton.h"
#include "PuzzleChangeColorState.h"
#include "PuzzleCleanState.h"
#include "PuzzleNormalState.h"
#include "PuzzleTestWorld.h"
#include "engine/events/EventDispatcher.h"
#include "engine/renderer/Texture2D.h"

namespace {

using Board = std::vector<std::string>;
const Board kEmpty(8, "........");

// Cuts away whatever comes before "game/", so expectations do not depend on where the resources
// are installed. A path without that part is returned whole.
std::string shownFile(PuzzleSprite* sprite) {
    const std::string& path = sprite->getTexture()->getPath();
    size_t at = path.find("game/");
    return at == std::string::npos ? path : path.substr(at);
}

// Writes down the order of the hooks.
class RecordingState : public PuzzleState {
public:
    // The state is autoreleased, so a caller that needs it after the block has dropped it must
    // retain it. The log is borrowed and must outlive the state, since onExit still writes to it.
    static RecordingState* create(std::vector<std::string>* log, const std::string& name) {
        auto* state = new RecordingState();
        state->log_ = log;
        state->name_ = name;
        state->init();
        state->autorelease();
        return state;
    }
    // The base hook still runs after the note is taken, so the block is driven as by a real state.
    void onEnter() override {
        log_->push_back(name_ + " enter");
        PuzzleState::onEnter();
    }
    void onExit() override {
        log_->push_back(name_ + " exit");
        PuzzleState::onExit();
    }

private:
    std::vector<std::string>* log_ = nullptr;
    std::string name_;
};

TEST_F(PuzzleWorld, SwitchingStatesExitsTheOldOneFirst) {
    setBoard({"X......."});
    PuzzleSprite* block = MapHandle::getInstance()->getTiledOccupancyedBlockSprite(CellCoord(0, 0));
    std::vector<std::string> log;
    RecordingState* first = RecordingState::create(&log, "first");
    // Replacing the state makes the block let go of it, and the test still reads its elapsed time
    // afterwards.
    first->retain();
    block->setState(first);
    EXPECT_EQ(first->getBlock(), block);
    harness.advance(0.5f);
    EXPECT_NEAR(first->getElapsedTime(), 0.5f, 0.02f);
    block->setState(RecordingState::create(&log, "second"));
    EXPECT_EQ(log, (std::vector<std::string>{"first enter", "first exit", "second enter"}));
    // Leaving a state sets its time back to 0, so any update that still reached it would show in
    // the check after the next advance.
    EXPECT_EQ(first->getElapsedTime(), 0);
    harness.advance(0.2f);
    EXPECT_EQ(first->getElapsedTime(), 0) << "an old state gets no more updates";
    first->release();
    block->releaseState();  // its log goes with this test
}

TEST_F(PuzzleWorld, OnlyTheClearStateClearsAndOnlyOnce) {
    setBoard({"X......."});
    MapHandle* board = MapHandle::getInstance();
    PuzzleSprite* block = board->getTiledOccupancyedBlockSprite(CellCoord(0, 0));
    block->clean();  // no state: nothing
    // A preview state must ignore clean: the block stays unfinished and its cell stays taken.
    block->setState(PuzzleChangeColorState::create("game/icon_day/s03.png"));
    block->clean();
    EXPECT_FALSE(block->getIsCompletedClean());
    EXPECT_TRUE(board->getTileIsOccupancyed(CellCoord(0, 0)));

    // Counted before the clear state is set, so whatever that state or clean adds to the scene is
    // included in the difference.
    const size_t children = day->getChildren().size();
    block->setState(PuzzleCleanState::create("game/icon_day/s03.png", 3));
    // Called twice on purpose: if the second call ran the clear again, a second flash would raise
    // the child count by two.
    block->clean();
    block->clean();
    EXPECT_TRUE(block->getIsCompletedClean());
    // No time has passed since clean, so the cell is free at once, while the block is still on
    // screen for its animation.
    EXPECT_FALSE(board->getTileIsOccupancyed(CellCoord(0, 0)));
    EXPECT_EQ(block->getLocalZOrder(), 3000);
    // One flash beside the block, above it.
    EXPECT_EQ(day->getChildren().size(), children + 1);
    EXPECT_EQ(day->getChildren().back()->getLocalZOrder(), 3001);
    harness.advance(0.2f);
    // The particle node is looked up by its file path, which serves as its name; its s03 matches
    // the picture given to the clear state.
    EXPECT_NE(day->getChildByName(PUtils::getParticleFilePathFromName("broke_s03.plist")), nullptr);
    harness.advance(0.5f);
    EXPECT_FALSE(block->isVisible());
    EXPECT_TRUE(checks.empty()) << "only a marked block announces";
}

// One look at a time: the preview and the clear show the piece's colour in the look in use.
TEST_F(PuzzleWorld, APreviewAndAClearShowThePieceColourInTheCurrentLook) {
    struct Case {
        GameTheme theme;
        const char* own;
        const char* preview;
        const char* otherPreview;  // the next piece over the same lines
    };
    const Case cases[] = {
        {GameTheme::Night, "game/icon_night/s01.png", "game/icon_night/s04.png",
         "game/icon_night/s02.png"},
        {GameTheme::Day, "game/icon_day/s01.png", "game/icon_day/s04.png", "game/icon_day/s02.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.own);
        PUtils::setGameTheme(c.theme);
        setBoard({"1......."});
        PuzzleSprite* block =
            MapHandle::getInstance()->getTiledOccupancyedBlockSprite(CellCoord(0, 0));
        harness.step();
        EXPECT_EQ(shownFile(block), c.own);
        const std::string colour = PUtils::getFileNameFromPuzzleColor(4);
        // The block keeps its own colour, 1, under the preview of colour 4. That is why the normal
        // state can bring the first picture back later.
        block->setState(PuzzleChangeColorState::create(colour));
        EXPECT_EQ(shownFile(block), c.preview);
        // Changes the preview within the running state, as when another piece covers the same
        // line, without going through exit and enter.
        block->getState()->resetPuzzleSpriteFile(PUtils::getFileNameFromPuzzleColor(2));
        EXPECT_EQ(shownFile(block), c.otherPreview);
        block->setState(PuzzleNormalState::create());
        EXPECT_EQ(shownFile(block), c.own);
        // The clear shows the piece's colour 4 and not the block's own 1, which the normal state
        // had just restored.
        block->setState(PuzzleCleanState::create(colour, 4));
        EXPECT_EQ(shownFile(block), c.preview);
        // Empties the board so that the next theme starts with a new block.
        MapHandle::getInstance()->resetGridAttribute();
    }
}

TEST_F(PuzzleWorld, AThemeSwitchRetexturesLivingBlocksAndShadows) {
    setBoard({"2......."});
    PuzzleSprite* block = MapHandle::getInstance()->getTiledOccupancyedBlockSprite(CellCoord(0, 0));
    PuzzleLayer* piece = addPiece("Shape001", 6);
    // The shadow is the board's own sprite for an empty cell, with picture s00, so it must follow
    // the theme just as blocks do.
    PuzzleSprite* shadow = MapHandle::getInstance()->getTiledMapSpriteFromCoord(CellCoord(5, 5));
    harness.step();
    EXPECT_EQ(shownFile(block), "game/icon_day/s02.png");

    PUtils::setGameTheme(GameTheme::Night);
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
        PuzzleSprite::kThemeResetEvent);
    EXPECT_EQ(shownFile(block), "game/icon_night/s02.png");
    EXPECT_EQ(shownFile(piece->getBlocks().front()), "game/icon_night/s06.png");
    EXPECT_EQ(shownFile(shadow), "game/icon_night/s00.png");

    // A block that has left the scene no longer listens.
    block->retain();
    // The retain above keeps the block alive when its parent lets go, so its texture can still be
    // read.
    block->removeFromParent();
    PUtils::setGameTheme(GameTheme::Day);
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
        PuzzleSprite::kThemeResetEvent);
    EXPECT_EQ(shownFile(block), "game/icon_night/s02.png");
    // The piece still in the scene does change back, which proves that the event went out and that
    // the removed block alone missed it.
    EXPECT_EQ(shownFile(piece->getBlocks().front()), "game/icon_day/s06.png");
    block->release();
}

TEST_F(PuzzleWorld, AMissingNightPictureKeepsTheDayOne) {
    PUtils::setGameTheme(GameTheme::Night);
    EXPECT_EQ(PuzzleSprite::applyThemeRule("game/icon_day/s01.png"), "game/icon_night/s01.png");
    // Just the folder is replaced; a file that happens to be called icon_day.png keeps its name.
    EXPECT_EQ(PuzzleSprite::applyThemeRule("a/icon_day/icon_day.png"), "a/icon_night/icon_day.png");
    // A day picture without a night twin.
    const std::string folder = environment.folder() + "art/icon_day/";
    // The folder is called icon_day so that the theme rule has something to replace, and it points
    // to a night folder that does not exist here.
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::string(CRUMBVALE_RESOURCES_DIR) + "/game/icon_day/s03.png",
                               folder + "lonely.png");
    PuzzleSprite* sprite = PuzzleSprite::create(folder + "lonely.png", true);
    ASSERT_NE(sprite, nullptr);
    day->addChild(sprite);
    EXPECT_EQ(sprite->getTexture()->getPath(), folder + "lonely.png");
    // Falling back needs a day picture; with neither one there is no sprite at all.
    EXPECT_EQ(PuzzleSprite::create("game/icon_day/nothing.png", true), nullptr);
}

TEST_F(PuzzleWorld, AButtonFollowsTheThemeWhenBothItsPicturesDo) {
    PUtils::setGameTheme(GameTheme::Night);
    PuzzleButton* button =
        PuzzleButton::create("game/icon_day/btn_pause.png", "game/icon_day/btn_resume.png");
    ASSERT_NE(button, nullptr);
    // The default name stays the day path even under the night theme, while the two names below
    // give the pictures in use once the button is in the scene.
    EXPECT_EQ(button->getDefaultFileName(), "game/icon_day/btn_pause.png");
    day->addChild(button);
    EXPECT_EQ(button->getSpriteFileName(), "game/icon_night/btn_pause.png");
    EXPECT_EQ(button->getNormalFileName(), "game/icon_night/btn_pause.png");
    PUtils::setGameTheme(GameTheme::Day);
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
        PuzzleSprite::kThemeResetEvent);
    EXPECT_EQ(button->getSpriteFileName(), "game/icon_day/btn_pause.png");

    // Without a disabled picture there is no pair to switch: the button keeps its look.
    PuzzleButton* single = PuzzleButton::create("game/icon_day/btn_pause.png");
    // The theme is set before the button joins the scene, the same order in which the paired
    // button above took its night picture.
    PUtils::setGameTheme(GameTheme::Night);
    day->addChild(single);
    EXPECT_EQ(single->getSpriteFileName(), "game/icon_day/btn_pause.png");
}

}  // namespace
