// The first start: the three tutorial stages, played with the finger, then the first real game.

#include <algorithm>

#include "GuideLayer.h"
#include "PlayTestWorld.h"
#include "ThemeLayer.h"
#include "zt/ZTButton.h"
#include "zt/ZTSprite.h"

namespace {

using engine::Vec2;

class Tutorial : public PlayWorld {
protected:
    // The player closes the theme panel that greets the first start.
    void startAndCloseThePanel() {
        start();
        ThemeLayer* panel = play->getGameThemeLayer();
        ASSERT_NE(panel, nullptr);
        harness.advance(0.7f);
        ASSERT_TRUE(panel->isAtShownPosition());
        harness.tap(panel->getBackButton()->getPositionWorld() + engine::Vec2(20, 0));
        harness.advance(0.6f);
        ASSERT_TRUE(panel->isAtHiddenPosition());
    }

    PuzzleLayer* stagePiece() const {
        return dynamic_cast<PuzzleLayer*>(day()->getChildByName(GameState::kNoviceBlockName));
    }

    GuideLayer* guide() const { return play->getState()->getGuideLayer(); }

    int stage() const { return play->getState()->getGameStateType(); }

    bool fingerLoopRuns() const {
        return guide() != nullptr &&
               guide()->getTouchCircle()->getActionByTag(GuideLayer::kNoviceActionTag) != nullptr;
    }
};

TEST_F(Tutorial, AFirstStartBeginsStageOneWithTheThemePanelShown) {
    start();
    harness.advance(1.0f);
    EXPECT_EQ(stage(), GameState::kTypeNoviceOne);
    EXPECT_GT(play->getGameThemeLayer()->getPositionY(), P001::kThemeLayerHiddenY)
        << "the panel comes up so the player can pick a look first";
    EXPECT_TRUE(play->getPuzzleVector().empty()) << "no tray during the tutorial";
    EXPECT_EQ(PUtils::getGameTimeNumber(), 0);
    PuzzleLayer* piece = stagePiece();
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->getShapeKey(), "Shape018");
    EXPECT_TRUE(piece->getIsUsedNovice());
    EXPECT_EQ(piece->getLayerIndex(), 2);
    ASSERT_NE(guide(), nullptr);
    EXPECT_EQ(guide()->getParent(), day());
    EXPECT_EQ(guide()->getLocalZOrder(), GameState::kGuideZOrder);
    EXPECT_TRUE(fingerLoopRuns());
}

TEST_F(Tutorial, InStageOneOnlyThePieceTakesATouchAndARefusedDropRestartsTheFinger) {
    startAndCloseThePanel();
    PuzzleLayer* piece = stagePiece();
    ASSERT_NE(piece, nullptr);
    const Vec2 rest = piece->getPositionWorld();

    // The board, the pause button, an empty corner: nothing moves, the stage stays.
    ZTButton* pause = day()->getSubButton("pause");
    for (const Vec2& at : {centreOf(CellCoord(6, 1)), pause->getPositionWorld(), Vec2(20, 20)}) {
        harness.tap(at);
        harness.drag(at, at + Vec2(120, 80), 4);
        harness.advance(0.2f);
    }
    EXPECT_EQ(piece->getPositionWorld(), rest);
    EXPECT_EQ(stage(), GameState::kTypeNoviceOne);

    // Picking the piece up hides the finger; letting it go off the board sends it back, and
    // the finger shows the move again.
    ASSERT_TRUE(guide()->getFinger()->isVisible());
    harness.touchDown(0, grabPoint(piece));
    harness.step();
    EXPECT_FLOAT_EQ(piece->getScale(), MapHandle::getInstance()->getMapScale()) << "picked up";
    EXPECT_FALSE(guide()->getFinger()->isVisible());
    harness.touchMove(0, rest + Vec2(0, 1500));
    harness.step();
    harness.touchUp(0, rest + Vec2(0, 1500));
    harness.advance(0.5f);
    EXPECT_EQ(stage(), GameState::kTypeNoviceOne);
    EXPECT_TRUE(guide()->getFinger()->isVisible());
    EXPECT_TRUE(fingerLoopRuns());
}

// Each stage's piece dropped on its target moves on to the next stage; after the third the
// first real game goes on with the board and the score the stage left, and deals at once.
TEST_F(Tutorial, TheThreeStagesLeadToTheFirstRealGameOnTheLastStagesBoard) {
    startAndCloseThePanel();
    dragTo(stagePiece(), CellCoord(3, 4));
    EXPECT_TRUE(PUtils::isNoviceCompleted(1));
    EXPECT_EQ(guide(), nullptr) << "the guide goes with its stage";
    harness.advance(1.2f);
    EXPECT_EQ(stage(), GameState::kTypeNoviceOne);
    harness.advance(0.2f);
    ASSERT_EQ(stage(), GameState::kTypeNoviceTwo);

    EXPECT_EQ(stagePiece(), nullptr) << "stage 2 shows its piece after a moment";
    harness.advance(0.7f);
    ASSERT_NE(stagePiece(), nullptr);
    EXPECT_EQ(stagePiece()->getShapeKey(), "Shape017");
    ASSERT_NE(guide(), nullptr);
    EXPECT_TRUE(fingerLoopRuns());
    dragTo(stagePiece(), CellCoord(4, 4));
    EXPECT_TRUE(PUtils::isNoviceCompleted(2));
    harness.advance(1.4f);
    ASSERT_EQ(stage(), GameState::kTypeNoviceThree);

    ASSERT_NE(stagePiece(), nullptr);
    EXPECT_EQ(stagePiece()->getShapeKey(), "Shape023");
    EXPECT_EQ(guide(), nullptr) << "stage 3 has no guide";
    host->social.clear();
    // What the board will hold: the stage's board, the square's nine cells, full lines gone.
    std::vector<std::string> expected = board();
    for (int y = 3; y <= 5; ++y) {
        for (int x = 4; x <= 6; ++x) {
            expected[y][x] = 'X';
        }
    }
    std::vector<std::string> cleared = expected;
    for (int i = 0; i < 8; ++i) {
        bool row = true;
        bool column = true;
        for (int j = 0; j < 8; ++j) {
            row = row && expected[i][j] != '.';
            column = column && expected[j][i] != '.';
        }
        for (int j = 0; j < 8; ++j) {
            cleared[i][j] = row ? '.' : cleared[i][j];
            cleared[j][i] = column ? '.' : cleared[j][i];
        }
    }
    dragTo(stagePiece(), CellCoord(5, 4));
    EXPECT_EQ(stage(), GameState::kTypeNormal) << "the real game follows at once";
    EXPECT_TRUE(PUtils::isNoviceCompleted(3));
    EXPECT_EQ(stagePiece(), nullptr);
    EXPECT_EQ(play->getPuzzleVector().size(), 3u);
    EXPECT_EQ(PUtils::getGameTimeNumber(), 1);
    EXPECT_NE(std::find(host->social.begin(), host->social.end(), "Tutorial Complete "),
              host->social.end());

    const int score = play->getGameScoreNum();
    EXPECT_GE(score, 9) << "the stage's nine blocks at least";
    harness.advance(2.0f);
    EXPECT_EQ(board(), cleared) << "the first game goes on on the stage's board";
    EXPECT_EQ(play->getGameScoreNum(), score);
    EXPECT_EQ(label(day(), "score"), std::to_string(score));
}

// A restart from the pause dialog in stage 3 ends the tutorial and starts one new game, counted
// once, with one first tray.
TEST_F(Tutorial, ARestartInStageThreeEndsTheTutorialAndStartsOneGame) {
    PUtils::setNoviceCompleted(1);
    PUtils::setNoviceCompleted(2);
    start();
    harness.advance(0.5f);
    ASSERT_EQ(stage(), GameState::kTypeNoviceThree);
    host->social.clear();
    play->resetGame(true);
    EXPECT_EQ(stage(), GameState::kTypeNormal);
    EXPECT_TRUE(PUtils::isNoviceCompleted(3));
    EXPECT_EQ(stagePiece(), nullptr);
    EXPECT_EQ(PUtils::getGameTimeNumber(), 1);
    EXPECT_EQ(play->getBlockInitTime(), 1);
    EXPECT_EQ(play->getPuzzleVector().size(), 3u);
    EXPECT_EQ(std::count(host->social.begin(), host->social.end(), "Tutorial Complete "), 1);
    harness.advance(1.0f);
    EXPECT_EQ(board(), (std::vector<std::string>(8, "........")));
    EXPECT_EQ(play->getGameScoreNum(), 0);
}

}  // namespace
