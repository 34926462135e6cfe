/*
 * Builds puzzle pieces from their shape maps and checks their blocks, their placing and the random
 * choices behind them. A piece is made either from a named shape with a fixed library, slot and
 * colour, or from a running counter and a difficulty, which lead to a level row, then a library,
 * then a shape of that library. The fixed form pins down geometry; the random form is judged by
 * the sets of results it can reach and by its repeatability. The random source is shared state, so
 * the tests that depend on particular draws seed it first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

#include "PuzzleTestWorld.h"
#include "config/ItemTemplate.h"
#include "config/LevelTemplate.h"

namespace {

using engine::Vec2;

// Every shape map: a 5 x 5 layer with a block on the reference cell, in the item table's
// library, with the block count of its pattern.
TEST_F(PuzzleWorld, EveryShapeMapIsAPieceAroundItsReferenceCell) {
    // Indexed by shape number minus one, so Shape001 has 1 block, Shape018 has 5 and Shape023, the
    // full 3 x 3 square, has 9. A new shape needs an entry here and a higher count in the checks
    // below.
    const int blocks[] = {1, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 9};
    ItemTemplate::InitData();
    const auto& items = ConfigDataTemplate<ItemTemplate>::mapdata;
    ASSERT_EQ(items.size(), 23u);
    // Holds the cell set of each shape relative to its reference cell. Two shapes with the same
    // cells would merge into one entry and bring the size below 23.
    std::set<std::set<std::pair<float, float>>> patterns;
    for (int i = 1; i <= 23; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "Shape%03d", i);
        SCOPED_TRACE(key);
        PuzzleLayer* piece = PuzzleLayer::create(key, 1, "Level001", items.at(key)->LibId, 1, 1);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->getShapeSize(), engine::Size(5, 5));
        ASSERT_EQ(piece->getBlocks().size(), static_cast<size_t>(blocks[i - 1]));
        std::set<std::pair<float, float>> cells;
        bool hasReference = false;
        for (PuzzleSprite* block : piece->getBlocks()) {
            const CellCoord c = block->getTileCoordinate();
            hasReference = hasReference || c == CellCoord(0, 0);
            cells.insert({c.x, c.y});
            // The reference cell is the middle of the 5 x 5 map, so offsets run from -2 to 2.
            EXPECT_GE(c.x, -2);
            EXPECT_LE(c.y, 2);
        }
        EXPECT_TRUE(hasReference);
        patterns.insert(cells);
    }
    EXPECT_EQ(patterns.size(), 23u) << "two shapes share a pattern";
}

TEST_F(PuzzleWorld, APieceStandsOnItsPositionAtTraySize) {
    PuzzleLayer* piece = PuzzleLayer::create("Shape001", 2, "Level002", 1, 3, 5);
    ASSERT_NE(piece, nullptr);
    ASSERT_EQ(piece->getBlocks().size(), 1u);
    PuzzleSprite* block = piece->getBlocks().front();
    // The centre of the middle cell: two whole cells of 87 points plus a half cell of 43 give 217.
    // The content size below is 5 x 87 = 435.
    EXPECT_EQ(block->getPosition(), Vec2(217, 217));
    EXPECT_EQ(block->getTileCoordinate(), CellCoord(0, 0));
    EXPECT_EQ(block->getBlockColor(), 5);
    EXPECT_EQ(block->getDefaultFileName(), "game/icon_day/s05.png");
    EXPECT_EQ(piece->getContentSize(), engine::Size(435, 435));
    EXPECT_EQ(piece->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_FLOAT_EQ(piece->getScale(), 0.45f);
    EXPECT_EQ(piece->getLayerIndex(), 3);
    EXPECT_EQ(piece->getLevelKey(), "Level002");
    EXPECT_EQ(piece->getChildren().size(), 1u) << "the shape map is gone once read";
    // Rows count from the top: the bottom block of five-down sits lowest.
    PuzzleLayer* column = PuzzleLayer::create("Shape018", 1, "Level001", 5, 1, 1);
    ASSERT_NE(column, nullptr);
    // Row offset -2 is two rows above the reference cell, yet its y is the largest, 4 * 87 + 43 =
    // 391, because node positions grow upwards while rows grow downwards.
    EXPECT_EQ(column->getBlocks().front()->getTileCoordinate(), CellCoord(0, -2));
    EXPECT_EQ(column->getBlocks().front()->getPosition(), Vec2(217, 4 * 87 + 43));
}

TEST_F(PuzzleWorld, UnknownShapesGiveNoPiece) {
    EXPECT_EQ(PuzzleLayer::create("Shape999", 1, "Level001", 1, 1, 1), nullptr);
}

TEST_F(PuzzleWorld, TheRunningCounterPicksTheLevelRow) {
    PuzzleLayer* piece = addPiece("Shape001");
    struct Case {
        int level;
        GameDiffic difficulty;
        int row;
    };
    // Levels cycle through three rows, and Hard adds 3: level 5 gives ((5 - 1) % 3) + 1 = 2 on
    // Normal, and level 2 gives 5 on Hard. Level 0 and negative levels fall to the last row of
    // their difficulty.
    for (const Case& c : {Case{1, GameDiffic::Normal, 1}, Case{2, GameDiffic::Normal, 2},
                          Case{3, GameDiffic::Normal, 3}, Case{4, GameDiffic::Normal, 1},
                          Case{5, GameDiffic::Normal, 2}, Case{6, GameDiffic::Normal, 3},
                          Case{0, GameDiffic::Normal, 3}, Case{1, GameDiffic::Hard, 4},
                          Case{2, GameDiffic::Hard, 5}, Case{6, GameDiffic::Hard, 6},
                          Case{0, GameDiffic::Hard, 6}, Case{-1, GameDiffic::Normal, 3}}) {
        SCOPED_TRACE(c.level);
        const std::string shape = piece->getPuzzleKeyFromLevel(c.level, c.difficulty);
        EXPECT_EQ(piece->getBlockLevel(), c.row);
        char key[16];
        std::snprintf(key, sizeof key, "Level%03d", c.row);
        EXPECT_EQ(piece->getLevelKey(), key);
        ItemTemplate::InitData();
        // The row settles the weights, not one shape, so the check is that the shape returned
        // belongs to the library the piece recorded.
        EXPECT_EQ(ConfigDataTemplate<ItemTemplate>::mapdata.at(shape)->LibId, piece->getLibId());
    }
}

TEST_F(PuzzleWorld, RandomPiecesComeFromTheirRowsLibrariesAndColours) {
    ZTUtils::setRandomSeed(7);
    std::map<int, std::set<int>> libsByRow;
    std::set<std::string> shapes;
    std::set<int> colours;
    for (int i = 0; i < 600; ++i) {
        // Parity and the cycle of three together deal 100 pieces to each of the six rows: i = 4,
        // 10, 16 are Normal row 1, and i = 5, 11, 17 are Hard row 5.
        const GameDiffic difficulty = i % 2 == 0 ? GameDiffic::Normal : GameDiffic::Hard;
        PuzzleLayer* piece = PuzzleLayer::create(i, difficulty);
        ASSERT_NE(piece, nullptr);
        libsByRow[piece->getBlockLevel()].insert(piece->getLibId());
        shapes.insert(piece->getShapeKey());
        colours.insert(piece->getShapeColor());
        EXPECT_EQ(ConfigDataTemplate<ItemTemplate>::mapdata.at(piece->getShapeKey())->LibId,
                  piece->getLibId());
    }
    // Equality works both ways: a library the row should not offer fails, and so does one that
    // never came up in the row's 100 draws.
    EXPECT_EQ(libsByRow[1], (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ(libsByRow[5], (std::set<int>{1, 2, 3, 4, 5}));
    // Row 6 gives library 1 no weight.
    EXPECT_EQ(libsByRow[6], (std::set<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(shapes.size(), 23u);
    EXPECT_EQ(colours, (std::set<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(PuzzleWorld, ALibraryWithoutShapesGivesTheSingleBlock) {
    PuzzleLayer* piece = addPiece("Shape002");
    EXPECT_EQ(piece->getShaperKeyFromLibId(9), "Shape001");
    std::set<std::string> seen;
    // With even odds, 200 draws leave practically no chance of missing one of the six shapes.
    for (int i = 0; i < 200; ++i) {
        seen.insert(piece->getShaperKeyFromLibId(3));
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Shape004", "Shape005", "Shape006", "Shape007",
                                           "Shape008", "Shape009"}));
}

// Pieces, colours, shape picks, pop-up spots and sound picks all draw from the one seeded
// source, so a seed and the same moves give the same game.
TEST_F(PuzzleWorld, TheSameSeedDealsTheSamePiecesAndColours) {
    auto deal = [](long seed) {
        ZTUtils::setRandomSeed(seed);
        std::vector<std::string> dealt;
        for (int level = 1; level <= 45; ++level) {
            PuzzleLayer* piece =
                PuzzleLayer::create(level, level % 4 == 0 ? GameDiffic::Hard : GameDiffic::Normal);
            EXPECT_NE(piece, nullptr);
            // An ASSERT macro returns void and cannot be used in a lambda that returns a vector,
            // so a null piece is reported above and then skipped here.
            if (piece == nullptr) {
                continue;
            }
            dealt.push_back(piece->getShapeKey() + " " + std::to_string(piece->getShapeColor()));
            // What else a game draws between two pieces.
            Common::sound->play("Common:put");
            // A draw made between pieces moves the source on, so its result is recorded too; a
            // draw from some other source would make the two runs differ.
            dealt.push_back(piece->getShaperKeyFromLibId(3));
        }
        return dealt;
    };
    const std::vector<std::string> first = deal(2026);
    EXPECT_EQ(deal(2026), first);
    EXPECT_NE(deal(2027), first);
    ZTUtils::resetForTesting();
}

}  // namespace
