#include <gtest/gtest.h>

#include "GuideLayer.h"
#include "PlayTestWorld.h"
#include "ThemeLayer.h"
#include "zt/ZTSprite.h"

namespace {

using engine::Vec2;

class TutorialGuide : public PlayWorld {
protected:
    // A first launch: stage 1 with the theme panel up; the player closes the panel.
    void SetUp() override {
        PlayWorld::SetUp();
        start();
        harness.advance(ThemeLayer::kShowTime + 0.1f);
        play->getGameThemeLayer()->hide();
        harness.advance(ThemeLayer::kHideTime + 0.1f);
        ASSERT_NE(play->getState(), nullptr);
        guide = play->getState()->getGuideLayer();
        piece = play->getState()->getNoviceBlockLayer();
        ASSERT_NE(piece, nullptr);
        ASSERT_NE(guide, nullptr);
    }

    bool loopRunning() const {
        return guide->getTouchCircle()->getActionByTag(GuideLayer::kNoviceActionTag) != nullptr;
    }

    GuideLayer* guide = nullptr;
    PuzzleLayer* piece = nullptr;
};

// Stage 1 as the player meets it: the spotlight is on the bar in the middle tray slot and on
// its target line; touches elsewhere do nothing; picking the bar up hides the finger, a refused
// drop brings the finger back, and the drop on the target ends the stage.
TEST_F(TutorialGuide, StageOneLetsOnlyThePieceBeMovedAndShowsTheMoveUntilItIsMade) {
    const Vec2 slot = play->getPointFromIndex(2);
    EXPECT_LT(piece->getPositionWorld().distance(slot), 0.5f);
    EXPECT_TRUE(guide->getPieceHoleRectInWorld().containsPoint(grabPoint(piece)));
    EXPECT_LT(guide->getTargetHole()->getPositionWorld().distance(centreOf(CellCoord(3, 4))), 0.5f);
    EXPECT_TRUE(loopRunning());
    EXPECT_TRUE(guide->getFinger()->isVisible());

    // Taps and drags on the board under the spotlight change nothing.
    const std::vector<std::string> before = board();
    harness.tap(centreOf(CellCoord(0, 0)));
    harness.drag(centreOf(CellCoord(6, 6)), centreOf(CellCoord(1, 1)), 4);
    harness.step(2);
    EXPECT_EQ(board(), before);
    EXPECT_FLOAT_EQ(piece->getScale(), piece->getSavedScale());
    EXPECT_TRUE(guide->getFinger()->isVisible());

    harness.touchDown(0, grabPoint(piece));
    harness.step();
    EXPECT_FALSE(guide->getFinger()->isVisible());
    harness.touchMove(0, centreOf(CellCoord(7, 0)) + Vec2(0, 400));
    harness.step();
    harness.touchUp(0, centreOf(CellCoord(7, 0)) + Vec2(0, 400));
    harness.advance(PuzzleLayer::kReturnTime + 0.1f);
    EXPECT_LT(piece->getPositionWorld().distance(slot), 0.5f);
    EXPECT_TRUE(guide->getFinger()->isVisible());
    EXPECT_TRUE(loopRunning());

    dragTo(piece, CellCoord(3, 4));
    EXPECT_TRUE(PUtils::isNoviceCompleted(1));
    EXPECT_EQ(play->getState()->getGuideLayer(), nullptr);
}

}  // namespace
