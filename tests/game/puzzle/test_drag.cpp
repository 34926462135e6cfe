#include <gtest/gtest.h>

#include "PuzzleState.h"
#include "PuzzleTestWorld.h"

namespace {

using engine::Vec2;

int stateOf(PuzzleSprite* block) {
    return block->getState() != nullptr ? block->getState()->getPuzzleStateType() : -1;
}

// A finger drags a piece from the tray over the board: the shadow and the clear preview follow
// it cell by cell, and the release drops it.
TEST_F(PuzzleWorld, DraggingPreviewsTheDropCellByCellAndReleasingDropsIt) {
    setBoard({"XXXXXXX."});
    MapHandle* board = MapHandle::getInstance();
    PuzzleLayer* piece = addPiece("Shape001", 3);
    int pickedUp = 0;
    piece->setTouchAbleCallBack([&] { ++pickedUp; });
    // The piece stands on the finger: its one block is 217 points above it, half a point left.
    auto fingerOver = [&](const CellCoord& cell) { return centreOf(cell) - Vec2(-0.5f, 217); };
    auto rowStates = [&] {
        std::vector<int> states;
        for (int x = 0; x < 7; ++x) {
            states.push_back(stateOf(board->getTiledOccupancyedBlockSprite(CellCoord(x, 0))));
        }
        return states;
    };
    const std::vector<int> preview(7, PuzzleState::kChangeColor);
    const std::vector<int> normal(7, PuzzleState::kNormal);

    harness.touchDown(0, Vec2(200, 120));
    harness.step();
    EXPECT_EQ(pickedUp, 1);
    EXPECT_FLOAT_EQ(piece->getScale(), 1.0f);
    EXPECT_EQ(piece->getLocalZOrder(), PuzzleLayer::kDraggedZOrder);
    EXPECT_TRUE(soundStarted("sound/click.mp3 loop=0 gain=0.70"));

    harness.touchMove(0, Vec2(400, 500));
    harness.step();
    harness.touchMove(0, fingerOver(CellCoord(7, 0)));
    harness.step();
    PuzzleSprite* shadow = board->getTiledMapSpriteFromCoord(CellCoord(7, 0));
    EXPECT_TRUE(shadow->isVisible());
    EXPECT_EQ(shadow->getTexture(), piece->getBlocks().front()->getTexture());
    EXPECT_EQ(rowStates(), preview);

    harness.touchMove(0, fingerOver(CellCoord(6, 5)));
    harness.step();
    EXPECT_FALSE(shadow->isVisible());
    EXPECT_TRUE(board->getTiledMapSpriteFromCoord(CellCoord(6, 5))->isVisible());
    EXPECT_EQ(rowStates(), normal);

    // Inside the same cell nothing is redone.
    board->getTiledMapSpriteFromCoord(CellCoord(6, 5))->setVisible(false);
    harness.touchMove(0, fingerOver(CellCoord(6, 5)) + Vec2(20, 20));
    harness.step();
    EXPECT_FALSE(board->getTiledMapSpriteFromCoord(CellCoord(6, 5))->isVisible());

    // Over a block: no shadow, no preview.
    harness.touchMove(0, fingerOver(CellCoord(2, 0)));
    harness.step();
    for (const auto& entry : grid->getCells()) {
        EXPECT_FALSE(board->getTiledMapSpriteFromCoord(entry.first)->isVisible());
    }

    harness.touchMove(0, fingerOver(CellCoord(7, 0)));
    harness.step();
    EXPECT_EQ(rowStates(), preview);
    harness.touchUp(0, fingerOver(CellCoord(7, 0)));
    harness.step();
    EXPECT_FALSE(shadow->isVisible());
    // The blocks are still flying in: the row keeps the piece's colour until the clear starts.
    EXPECT_EQ(rowStates(), preview);
    harness.step(3);
    EXPECT_EQ(play->scores, (std::vector<int>{1, 10}));
    EXPECT_TRUE(soundStarted("sound/put.mp3 loop=0 gain=0.50"));
    EXPECT_EQ(board->getTiledOccupancyedBlockSprite(CellCoord(7, 0)), nullptr);
    harness.advance(0.5f);
    EXPECT_EQ(checks.size(), 1u);
}

TEST_F(PuzzleWorld, APieceDroppedOffTheBoardGoesBackToTheTray) {
    PuzzleLayer* piece = addPiece("Shape023");
    const Vec2 slot = piece->getPosition();
    harness.drag(Vec2(200, 120), Vec2(300, 1200), 8);
    harness.advance(0.4f);
    EXPECT_EQ(piece->getPosition(), slot);
    EXPECT_FLOAT_EQ(piece->getScale(), PuzzleLayer::kTrayScale);
    EXPECT_TRUE(soundStarted("sound/back.mp3 loop=0 gain=0.60"));
    EXPECT_TRUE(play->scores.empty());
    // It can be picked up again.
    harness.drag(Vec2(200, 120), centreOf(CellCoord(3, 3)) - Vec2(-0.5f, 217), 8);
    harness.step(4);
    EXPECT_EQ(play->scores, std::vector<int>{9});
}

}  // namespace
