/*
 * Plays the rules of placing a piece: where it fits, what a drop scores, which lines clear, when
 * the game saves and asks whether the tray still fits, and how a refused piece returns. Boards are
 * written as text and set on the shared map; a piece is then held and released, and the harness
 * moves time forward so that landing, clearing and flying back can run. Effects are read from
 * records that grow during a test, such as scores, delays, saves and checks, so cases that share a
 * test have to clear them or allow for earlier entries. Since the map is shared as well,
 * table-driven tests reset it before setting the next board.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PuzzleState.h"
#include "PuzzleTestWorld.h"
#include "engine/drawables/Label.h"

namespace {

using Board = std::vector<std::string>;

const Board kEmpty(8, "........");
const Board kFull(8, "XXXXXXXX");

// Takes the board by value, so the shared constants stay unchanged and calls can be nested to
// replace several rows. Row 0 is the top one.
Board withRow(Board board, int y, const std::string& row) {
    board[static_cast<size_t>(y)] = row;
    return board;
}

TEST_F(PuzzleWorld, FittingCountsAndFirstPositions) {
    struct Case {
        const char* what;
        Board board;
        const char* shape;
        int count;
        // The cell under the reference block, not the piece's corner: five across first fits with
        // its middle on (2, 0), covering columns 0 to 4. When nothing fits it is noCell().
        CellCoord first;
    };
    Board oneHole = kFull;
    oneHole[7] = "XXXXXXX.";
    Board column3(8, "XXX.XXXX");
    Board tutorial(8, "########");
    tutorial[4] = "#.######";
    // The counts on an empty board follow from the sizes: five across has 8 - 5 + 1 = 4 columns to
    // start in on each of 8 rows, giving 32, and the 3 x 3 square has 6 x 6 = 36.
    const std::vector<Case> cases = {
        {"one block, empty board", kEmpty, "Shape001", 64, CellCoord(0, 0)},
        {"one block, full board", kFull, "Shape001", 0, puzzle::noCell()},
        {"five across, empty", kEmpty, "Shape017", 32, CellCoord(2, 0)},
        {"3 x 3 square, empty", kEmpty, "Shape023", 36, CellCoord(1, 1)},
        {"one hole in a corner", oneHole, "Shape001", 1, CellCoord(7, 7)},
        {"five down in a free column", column3, "Shape018", 4, CellCoord(3, 2)},
        {"five across in a free column", column3, "Shape017", 0, puzzle::noCell()},
        // Free cells in the top two rows, but the corner's arm needs a third row.
        {"corner of five at the edge", withRow(withRow(kFull, 0, "....XXXX"), 1, "..XXXXXX"),
         "Shape019", 0, puzzle::noCell()},
        {"cells occupied without blocks", tutorial, "Shape001", 1, CellCoord(1, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapHandle::getInstance()->resetGridAttribute();
        // Marks each cell free and without a block, so nothing from the case before, such as cells
        // occupied without a block, can count in this one.
        for (const auto& entry : grid->getCells()) {
            MapHandle::getInstance()->setTileIsOccupancyed(entry.first, false, nullptr);
        }
        setBoard(c.board);
        PuzzleLayer* piece = addPiece(c.shape);
        ASSERT_NE(piece, nullptr);
        // The count, the yes-or-no answer and the first position describe the same placements and
        // must agree: zero goes with false and noCell().
        EXPECT_EQ(piece->getIsPutIntoScenePositionNum(), c.count);
        EXPECT_EQ(piece->isCanPutIntoScene(), c.count > 0);
        EXPECT_EQ(piece->getIsPutIntoScenePosition(), c.first);
        piece->removeFromParent();
    }
}

TEST_F(PuzzleWorld, DropsScoreTheirBlocksAndTheirLines) {
    struct Case {
        const char* what;
        Board before;
        const char* shape;
        CellCoord at;
        std::vector<int> scores;
        Board after;
        size_t cleared;
    };
    Board cross = withRow(Board(8, "...X...."), 0, "XXX.XXXX");
    // The square fills the empty 3 x 3 corner and completes rows 0 to 2 and columns 0 to 2. Six
    // lines of 8 are 48 blocks, less the 9 that lie in both a row and a column, which leaves 39.
    Board six = {"...XXXXX", "...XXXXX", "...XXXXX", "XXX.....",
                 "XXX.....", "XXX.....", "XXX.....", "XXX....."};
    // Scores come in order: first one point for each block of the piece, then, only if lines went,
    // one sum for all of them together.
    const std::vector<Case> cases = {
        {.what = "four across, no line",
         .before = kEmpty,
         .shape = "Shape010",
         .at = CellCoord(2, 5),
         .scores = {4},
         .after = withRow(kEmpty, 5, ".XXXX..."),
         .cleared = 0},
        {.what = "one row",
         .before = withRow(kEmpty, 6, "XXXX...."),
         .shape = "Shape010",
         .at = CellCoord(5, 6),
         .scores = {4, 10},
         .after = kEmpty,
         .cleared = 8},
        // The block where the row meets the column goes once: 8 + 8 - 1 blocks, 30 points.
        {.what = "a row and a column",
         .before = cross,
         .shape = "Shape001",
         .at = CellCoord(3, 0),
         .scores = {1, 30},
         .after = Board(8, "........"),
         .cleared = 15},
        {.what = "six lines at once",
         .before = six,
         .shape = "Shape023",
         .at = CellCoord(1, 1),
         .scores = {9, 210},
         .after = kEmpty,
         .cleared = 39},
        {.what = "a cell without a block completes nothing",
         .before = withRow(kEmpty, 0, "#XXXXXX."),
         .shape = "Shape001",
         .at = CellCoord(7, 0),
         .scores = {1},
         .after = withRow(kEmpty, 0, "#XXXXXXX"),
         .cleared = 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapHandle::getInstance()->resetGridAttribute();
        for (const auto& entry : grid->getCells()) {
            MapHandle::getInstance()->setTileIsOccupancyed(entry.first, false, nullptr);
        }
        // The list keeps growing over the test, so it is emptied to compare this drop alone.
        play->scores.clear();
        setBoard(c.before);
        PuzzleLayer* piece = addPiece(c.shape, 5);
        ASSERT_NE(piece, nullptr);
        dropAt(piece, c.at);
        EXPECT_EQ(play->scores, c.scores);
        EXPECT_EQ(board(), c.after);
        // Counts blocks rather than lines times eight, so a crossing block that was listed twice
        // would show up here.
        EXPECT_EQ(piece->getWillCleanList().size(), c.cleared);
        // A piece that has landed takes no more touches and cannot be dragged a second time.
        EXPECT_FALSE(piece->isEnabled());
        // Gives the clear time to play on before the next case sets up its board.
        harness.advance(1.0f);
    }
}

TEST_F(PuzzleWorld, LineScoresGrowWithTheSquareOfTheLines) {
    // The values are 5 * n * (n + 1): three lines give 5 * 3 * 4 = 60 and six give 210, so
    // clearing lines together pays more than clearing them one by one.
    const int expected[] = {0, 10, 30, 60, 100, 150, 210};
    for (int n = 0; n <= 6; ++n) {
        EXPECT_EQ(PuzzleLayer::lineScore(n), expected[n]) << n;
    }
}

TEST_F(PuzzleWorld, ADropWithoutALineSavesAndAsksAtOnce) {
    PuzzleLayer* piece = addPiece("Shape012");
    int putInto = 0;
    piece->setPutIntoCallBack([&] { ++putInto; });
    holdOver(piece, CellCoord(4, 4));
    // The release is sent directly so that the state before the first frame can be checked: the
    // score is already reported, but nothing is saved yet.
    piece->doEventTouchEnded(piece, nullptr);
    // The points and the put-into call-back come before the blocks land.
    EXPECT_EQ(play->scores, std::vector<int>{4});
    EXPECT_EQ(play->delays, std::vector<float>{0});
    EXPECT_EQ(putInto, 1);
    EXPECT_TRUE(saves.empty());
    harness.step(3);
    EXPECT_EQ(saves, std::vector<size_t>{0});
    ASSERT_EQ(checks.size(), 1u);
    // With no clear to wait for, the tray question comes within a few frames instead of after the
    // 0.3 seconds that a clear takes.
    EXPECT_LT(checks[0], 0.1);
    // Counts the piece, not its four blocks.
    EXPECT_EQ(PUtils::getCostTiledNumber(), 1);
    EXPECT_EQ(PUtils::getOneGameCleanRowAndColoumNum(), 0);
    EXPECT_TRUE(soundStarted("sound/put.mp3"));
    EXPECT_FALSE(soundStarted("sound/clean.mp3"));
    // The blocks sit on their cell centres, above the board.
    for (PuzzleSprite* block : piece->getBlocks()) {
        // On landing the blocks move from the piece to the scene's node, so the positions are
        // compared in world space, which does not depend on the parent.
        EXPECT_EQ(block->getParent(), day);
        EXPECT_EQ(block->getLocalZOrder(), PuzzleLayer::kLandedBlockZOrder);
        EXPECT_EQ(day->convertToWorldSpace(block->getPosition()),
                  centreOf(block->getTileCoordinate()));
    }
}

TEST_F(PuzzleWorld, AClearAnnouncesItselfOnceItsCellsAreFree) {
    setBoard(withRow(kEmpty, 3, "XXXXXXX."));
    PuzzleLayer* piece = addPiece("Shape001", 4);
    holdOver(piece, CellCoord(7, 3));
    piece->doEventTouchEnded(piece, nullptr);
    // Negative means the clear has not been seen. The loop steps one frame at a time to catch the
    // first frame with a filled list, as later delays are measured from it, and the limit of 10
    // frames keeps a clear that never starts from hanging the test.
    double clearStart = -1;
    for (int frame = 0; frame < 10 && clearStart < 0; ++frame) {
        harness.step();
        if (!piece->getWillCleanList().empty()) {
            clearStart = harness.now();
        }
    }
    ASSERT_GE(clearStart, 0);
    // The row is free the moment the clear starts; the tray question waits 0.3 s.
    EXPECT_EQ(board(), kEmpty);
    EXPECT_TRUE(checks.empty());
    EXPECT_EQ(saves, std::vector<size_t>{8});
    EXPECT_EQ(play->scores, (std::vector<int>{1, 10}));
    // The piece's own point is shown at once, the line score half a second later.
    EXPECT_EQ(play->delays, (std::vector<float>{0, 0.5f}));
    EXPECT_TRUE(soundStarted("sound/clean.mp3"));
    harness.advance(0.5f);
    ASSERT_EQ(checks.size(), 1u);
    // Time moves in frames, so the answer can be late by a frame; the tolerance is one and a half
    // frames at 60 per second, or 25 milliseconds.
    EXPECT_NEAR(checks[0] - clearStart, 0.3, 1.5 / 60);
    // Exactly one block carries the announcement.
    int marked = 0;
    for (PuzzleSprite* block : piece->getWillCleanList()) {
        marked += block->getIsPushNotifiIfClean() ? 1 : 0;
    }
    // The end of the clear is announced through a marked block. With none the tray would never be
    // asked about, and with all eight it would be asked eight times for one clear.
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(PUtils::getOneGameCleanRowAndColoumNum(), 1);
    EXPECT_EQ(PUtils::getHighTwoCleanNum(), 0);
    // The cleared blocks shrink, hide and leave the scene.
    harness.advance(6.0f);
    // Still one after the whole animation: no later block repeated the question.
    EXPECT_EQ(checks.size(), 1u);
    for (engine::Node* child : day->getChildren()) {
        EXPECT_EQ(dynamic_cast<PuzzleSprite*>(child), nullptr) << "a block was left behind";
    }
}

TEST_F(PuzzleWorld, TwoLinesShowThePointsAndTheTwoLinePicture) {
    setBoard(withRow(Board(8, "...X...."), 0, "XXX.XXXX"));
    PuzzleLayer* piece = addPiece("Shape001", 3);
    dropAt(piece, CellCoord(3, 0));
    EXPECT_EQ(PUtils::getOneGameCleanRowAndColoumNum(), 2);
    // Two lines in one drop add 2 to the line count but only 1 to the count of double clears; a
    // single line leaves the latter at 0.
    EXPECT_EQ(PUtils::getHighTwoCleanNum(), 1);
    engine::Label* popUp = nullptr;
    PuzzleSprite* picture = nullptr;
    for (engine::Node* child : day->getChildren()) {
        // The pop-up and the picture have no names, so they are found among the scene's children
        // by the z-order each is added with.
        if (child->getLocalZOrder() == PuzzleLayer::kScoreLabelZOrder) {
            popUp = dynamic_cast<engine::Label*>(child);
        } else if (child->getLocalZOrder() == PuzzleLayer::kExtraEffectZOrder) {
            picture = dynamic_cast<PuzzleSprite*>(child);
        }
    }
    ASSERT_NE(popUp, nullptr);
    // Shows the score of the two lines, 5 * 2 * 3 = 30, without the point for the block itself.
    EXPECT_EQ(popUp->getString(), "30");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getDefaultFileName(), "game/icon_day/effect2.png");
    // Both nodes leave the scene while time advances, and the parent's reference goes with them.
    // The extra reference keeps them alive so they can still be read afterwards, and each retain
    // needs its release below.
    picture->retain();
    popUp->retain();
    // The pop-up rises 200 points, fades out and leaves the layout; the picture goes away.
    const float startY = popUp->getPositionY();
    harness.advance(2.0f);
    EXPECT_NEAR(popUp->getPositionY() - startY, 200, 0.5);
    EXPECT_EQ(popUp->getDisplayedOpacity(), 0);
    EXPECT_EQ(popUp->getParent(), nullptr);
    EXPECT_EQ(picture->getParent(), nullptr);
    popUp->release();
    picture->release();
}

TEST_F(PuzzleWorld, TheLinePictureStaysOnScreenNearTheEdge) {
    // The one hole is the top left corner, so the block at (0, 0) completes row 0 and column 0
    // right beside the screen's edge.
    setBoard(withRow(Board(8, "X......."), 0, ".XXXXXXX"));
    PuzzleLayer* piece = addPiece("Shape001", 1);
    dropAt(piece, CellCoord(0, 0));
    PuzzleSprite* picture = nullptr;
    for (engine::Node* child : day->getChildren()) {
        if (child->getLocalZOrder() == PuzzleLayer::kExtraEffectZOrder) {
            picture = dynamic_cast<PuzzleSprite*>(child);
        }
    }
    ASSERT_NE(picture, nullptr);
    // 70 % of the 420-point picture, half of it right of the screen's left edge.
    const engine::Vec2 world = day->convertToWorldSpace(picture->getPosition());
    // The centre is held at half the shown width, 147 points, which puts the picture's left side
    // exactly at 0. Only x is moved here; y keeps its 60 points above the cell's centre.
    EXPECT_FLOAT_EQ(world.x, 420 * 0.7f / 2);
    EXPECT_FLOAT_EQ(world.y, centreOf(CellCoord(0, 0)).y + 60);
}

TEST_F(PuzzleWorld, TheTrayFitsWhileOnePieceFits) {
    struct Case {
        const char* what;
        Board board;
        std::vector<const char*> tray;
        std::vector<bool> fits;
    };
    // No two free cells share a side, so any shape with two adjoining blocks is refused and only
    // the single block fits.
    Board checker;
    for (int y = 0; y < 8; ++y) {
        checker.push_back(y % 2 == 0 ? "X.X.X.X." : ".X.X.X.X");
    }
    const std::vector<Case> cases = {
        {"empty board", kEmpty, {"Shape017", "Shape018", "Shape023"}, {true, true, true}},
        {"checkerboard: only single blocks",
         checker,
         {"Shape002", "Shape001", "Shape023"},
         {false, true, false}},
        {"checkerboard: game over",
         checker,
         {"Shape002", "Shape003", "Shape012"},
         {false, false, false}},
        {"one free column",
         Board(8, "XXXXX.XX"),
         {"Shape017", "Shape018", "Shape005"},
         {false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapHandle::getInstance()->resetGridAttribute();
        setBoard(c.board);
        std::vector<bool> fits;
        for (const char* shape : c.tray) {
            PuzzleLayer* piece = addPiece(shape);
            // Each piece is tried alone on the same board. The tray is lost only when all three
            // answers are false, as in the third case.
            fits.push_back(piece->isCanPutIntoScene());
            piece->autoBlockGrayType();
            // Gray must follow the same answer as the fitting test, or the player would see a
            // usable piece greyed out or a useless one in full colour.
            EXPECT_EQ(piece->getBlockType(), fits.back() ? BlockType::Normal : BlockType::Gray);
            piece->removeFromParent();
        }
        EXPECT_EQ(fits, c.fits);
    }
}

TEST_F(PuzzleWorld, SixLinesShowThePictureForFiveOrMore) {
    setBoard({"...XXXXX", "...XXXXX", "...XXXXX", "XXX.....", "XXX.....", "XXX.....", "XXX.....",
              "XXX....."});
    PuzzleLayer* piece = addPiece("Shape023", 6);
    dropAt(piece, CellCoord(1, 1));
    bool found = false;
    for (engine::Node* child : day->getChildren()) {
        if (auto* sprite = dynamic_cast<PuzzleSprite*>(child)) {
            // Blocks still on their way out are of the same class as the picture, so the file name
            // decides. Six lines have no picture of their own and use the one numbered 5.
            found = found || sprite->getDefaultFileName() == "game/icon_day/effect5.png";
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(PuzzleWorld, ATutorialPieceReportsAndNeverSaves) {
    // Without a clear nothing asks about the tray; a clear still announces its end.
    size_t expectedChecks = 0;
    for (const Board& before : {kEmpty, withRow(kEmpty, 2, ".XXXXXXX")}) {
        MapHandle::getInstance()->resetGridAttribute();
        setBoard(before);
        PuzzleLayer* piece = addPiece("Shape001");
        piece->setIsUsedNovice(true);
        // Read before the drop because the counter carries on from the first board to the second.
        const int reports = play->noviceReports;
        dropAt(piece, CellCoord(0, 2));
        EXPECT_EQ(play->noviceReports, reports + 1);
        harness.advance(1.0f);
        EXPECT_TRUE(saves.empty());
        EXPECT_EQ(checks.size(), expectedChecks);
        expectedChecks = 1;
    }
}

TEST_F(PuzzleWorld, ARefusedDropFliesBackToItsSlot) {
    setBoard(withRow(kEmpty, 3, "...X...."));
    PuzzleLayer* piece = addPiece("Shape023");
    // Noted before the drag, since holdOver moves the piece away from its place in the tray.
    const engine::Vec2 slot = piece->getPosition();
    int backs = 0;
    piece->setMoveBackCallBack([&] { ++backs; });
    piece->setLocalZOrder(PuzzleLayer::kDraggedZOrder);
    // The reference block is right over the one occupied cell, so the whole square is refused
    // though its other eight cells are free.
    holdOver(piece, CellCoord(3, 3));
    EXPECT_FALSE(piece->isPushIntoScene());
    piece->doEventTouchEnded(piece, nullptr);
    harness.advance(0.2f);
    // After 0.2 seconds the piece is still on its way. The call-back and the sound belong to its
    // arrival, which falls between 0.2 and 0.35 seconds.
    EXPECT_EQ(backs, 0);
    EXPECT_FALSE(soundStarted("sound/back.mp3"));
    harness.advance(0.15f);
    EXPECT_EQ(backs, 1);
    EXPECT_TRUE(soundStarted("sound/back.mp3"));
    EXPECT_EQ(piece->getPosition(), slot);
    EXPECT_FLOAT_EQ(piece->getScale(), PuzzleLayer::kTrayScale);
    // The drag raised the piece above the others; once it is back it has to give up that order, or
    // it would cover pieces dragged later.
    EXPECT_EQ(piece->getLocalZOrder(), 10);
    EXPECT_TRUE(piece->isEnabled());
    EXPECT_TRUE(play->scores.empty());
    EXPECT_EQ(board(), withRow(kEmpty, 3, "...X...."));
}

// A 3 x 3 square held over the board: it may drop only where all nine cells are free board
// cells; a cell marked occupied without a block refuses it like a block does.
TEST_F(PuzzleWorld, ADropNeedsNineFreeBoardCells) {
    const Board before = withRow(withRow(kEmpty, 3, "...X...."), 6, "......#.");
    setBoard(before);
    struct Case {
        const char* what;
        CellCoord at;
        bool fits;
    };
    // The square reaches one cell around its reference: at (3, 2) it covers rows 1 to 3 and meets
    // the block at (3, 3), at (6, 5) it meets the blocked cell (6, 6), at (0, 4) it needs column
    // -1 and at (4, 7) it needs row 8.
    for (const Case& c : {Case{"all free", CellCoord(1, 1), true},
                          Case{"along the bottom-left corner", CellCoord(1, 6), true},
                          Case{"over a block", CellCoord(3, 2), false},
                          Case{"over a cell without a block", CellCoord(6, 5), false},
                          Case{"a column left of the board", CellCoord(0, 4), false},
                          Case{"a row below the board", CellCoord(4, 7), false}}) {
        SCOPED_TRACE(c.what);
        PuzzleLayer* piece = addPiece("Shape023");
        holdOver(piece, c.at);
        EXPECT_EQ(piece->isPushIntoScene(), c.fits);
        // Only refused pieces are released. Dropping one that fits would land its blocks and
        // change the board for the cases after it.
        if (!c.fits) {
            piece->doEventTouchEnded(piece, nullptr);
            harness.advance(0.35f);
            EXPECT_TRUE(piece->isEnabled());
            EXPECT_FLOAT_EQ(piece->getScale(), PuzzleLayer::kTrayScale);
            EXPECT_EQ(board(), before);
        }
        piece->removeFromParent();
    }
    EXPECT_TRUE(play->scores.empty());
}

TEST_F(PuzzleWorld, TheBoardsOuterEdgeBelongsToTheBoard) {
    PuzzleLayer* piece = addPiece("Shape001");
    MapHandle* board = MapHandle::getInstance();
    PuzzleSprite* block = piece->getBlocks().front();
    // Moves the piece by the distance its block still has to go, measured in world space. That
    // works as long as the piece's parent is not scaled, for then a step in the parent equals a
    // step in the world.
    auto putCentreAt = [&](const engine::Vec2& world) {
        const engine::Vec2 now = block->getParent()->convertToWorldSpace(block->getPosition());
        piece->setPosition(piece->getPosition() + (world - now));
    };
    piece->setScale(board->getMapScale());
    // On the left edge and on the top edge: inside.
    putCentreAt(engine::Vec2(kBoardX, kBoardY + 300));
    EXPECT_TRUE(piece->isPushIntoScene());
    putCentreAt(engine::Vec2(kBoardX + 300, kBoardY + 696));
    EXPECT_TRUE(piece->isPushIntoScene());
    putCentreAt(engine::Vec2(kBoardX - 0.5f, kBoardY + 300));
    EXPECT_FALSE(piece->isPushIntoScene());
    putCentreAt(engine::Vec2(kBoardX + 300, kBoardY + 696.5f));
    EXPECT_FALSE(piece->isPushIntoScene());
}

TEST_F(PuzzleWorld, APieceThatFitsNowhereTurnsGrayAndBack) {
    setBoard(kFull);
    PuzzleLayer* piece = addPiece("Shape001");
    piece->autoBlockGrayType();
    EXPECT_EQ(piece->getBlockType(), BlockType::Gray);
    EXPECT_EQ(piece->getOpacity(), 70);
    // The opacity set on the piece has to reach its blocks, because they are what is drawn.
    EXPECT_EQ(piece->getBlocks().front()->getDisplayedOpacity(), 70);
    // Gray is worked out afresh on each call: once the board is free, the same piece returns to
    // full opacity.
    MapHandle::getInstance()->resetGridAttribute();
    piece->autoBlockGrayType();
    EXPECT_EQ(piece->getBlockType(), BlockType::Normal);
    EXPECT_EQ(piece->getBlocks().front()->getDisplayedOpacity(), 255);
}

TEST_F(PuzzleWorld, HintMarkersCoverTheCellsOfAPlacement) {
    PuzzleLayer* piece = addPiece("Shape019", 4);
    engine::Node* target = engine::Node::create();
    // The target is attached to the scene so that its markers have a true world position, which is
    // needed to turn them back into board cells.
    day->addChild(target);
    piece->addTipsChildIntoMapBackground(target, CellCoord(2, 2));
    ASSERT_EQ(target->getChildren().size(), 5u);
    std::vector<CellCoord> cells;
    for (engine::Node* child : target->getChildren()) {
        auto* hint = dynamic_cast<PuzzleSprite*>(child);
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->getDefaultFileName(), "game/icon_day/s_04.png");
        cells.push_back(MapHandle::getInstance()->getTileCoordinateFromWorldPos(
            target->convertToWorldSpace(hint->getPosition())));
    }
    // The given cell is where the reference block would go, and the other markers keep the shape's
    // offsets from it: two to the right and two down. The list is compared in order, so the
    // markers must be added in this order too.
    EXPECT_EQ(cells, (std::vector<CellCoord>{CellCoord(2, 2), CellCoord(3, 2), CellCoord(4, 2),
                                             CellCoord(2, 3), CellCoord(2, 4)}));
}

}  // namespace
