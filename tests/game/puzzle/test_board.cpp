/*
 * Exercises the board through the PuzzleWorld fixture: the map with its hidden shadow sprites, the
 * grid of cells built from it, and the MapHandle singleton that answers occupancy and coordinate
 * questions about both. The fixture registers its map and grid with MapHandle before a test body
 * runs, so a write through the singleton shows up in the fixture's grid and in board(). Maps that
 * a test creates for itself are not registered and are queried directly. Rows count down from the
 * top while world y grows upward, which is why the expected positions flip the row.
 */
#include <gtest/gtest.h>

#include "FastTmxLayer.h"
#include "GridAttribute.h"
#include "PuzzleTestWorld.h"
#include "Tiled.h"
#include "engine/drawables/TMXLayer.h"

namespace {

using engine::Vec2;

TEST_F(PuzzleWorld, BoardMapGivesSixtyFourFreeCellsInColumnOrder) {
    // Asserted rather than expected, because the iterator steps below need a filled grid.
    ASSERT_EQ(grid->getCells().size(), 64u);
    EXPECT_EQ(map->getFastTmxLayer()->getLayerSize().width, 8);
    EXPECT_EQ(MapHandle::getInstance()->getTiledMapLayerOrientation(), 0);
    // Column by column from the left, each column from the top.
    auto it = grid->getCells().begin();
    EXPECT_EQ(it->first, CellCoord(0, 0));
    ++it;
    EXPECT_EQ(it->first, CellCoord(0, 1));
    EXPECT_EQ(grid->getCells().rbegin()->first, CellCoord(7, 7));
    EXPECT_EQ(grid->getMinX(), 0);
    EXPECT_EQ(grid->getMaxY(), 7);
    for (const auto& entry : grid->getCells()) {
        EXPECT_FALSE(entry.second->getIsOccupancyed());
        // Every shadow exists, hidden, translucent.
        PuzzleSprite* shadow = MapHandle::getInstance()->getTiledMapSpriteFromCoord(entry.first);
        // Asserted because the next two lines dereference the shadow.
        ASSERT_NE(shadow, nullptr);
        EXPECT_FALSE(shadow->isVisible());
        EXPECT_EQ(shadow->getOpacity(), 150);
    }
}

TEST_F(PuzzleWorld, TheMapsOwnLayerIsHiddenBehindTheFastLayer) {
    engine::TMXLayer* own = map->getLayer("layer");
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(own->isVisible());
    // The engine's layer still knows its tiles and their pictures.
    EXPECT_EQ(own->getTileGIDAt(CellCoord(3, 3)), 1u);
    ASSERT_NE(own->getTileAt(CellCoord(3, 3)), nullptr);
    // Row 0 is the top one of eight, so seven tiles lie under it and its lower edge is 7 * 87 =
    // 609 points up.
    EXPECT_EQ(own->getPositionAt(CellCoord(0, 0)), Vec2(0, 7 * 87));
    FastTmxLayer* fast = map->getFastTmxLayer();
    EXPECT_EQ(fast->getParent(), map);
    EXPECT_TRUE(fast->isVisible());
    EXPECT_EQ(fast->getContentSize(), engine::Size(696, 696));
    EXPECT_EQ(fast->getTilesetTileSize(), engine::Size(87, 87));
}

TEST_F(PuzzleWorld, OnlyTilesOfIdExactlyOneAreCells) {
    // 0 empty, 2 and 7 other ids, 2147483649 is id 1 flipped across.
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(
        "<map orientation=\"orthogonal\" width=\"3\" height=\"2\" tilewidth=\"87\" "
        "tileheight=\"87\"><tileset firstgid=\"1\" name=\"t\" tilewidth=\"87\" "
        "tileheight=\"87\"/><layer name=\"layer\" width=\"3\" height=\"2\">"
        "<data encoding=\"csv\">1,0,2,7,2147483649,1</data></layer></map>",
        environment.folder() + "odd.tmx"));
    TiledMap* odd = TiledMap::create(environment.folder() + "odd.tmx");
    ASSERT_NE(odd, nullptr);
    TiledGrid* oddGrid = TiledGrid::create(odd);
    ASSERT_NE(oddGrid, nullptr);
    // The data fills row 0 with 1, 0, 2 and row 1 with 7, the flipped 1 and 1. Flip bits stay part
    // of the compared id, so just (0, 0) and (2, 1) remain.
    ASSERT_EQ(oddGrid->getCells().size(), 2u);
    EXPECT_EQ(oddGrid->getCells().begin()->first, CellCoord(0, 0));
    EXPECT_EQ(oddGrid->getCells().rbegin()->first, CellCoord(2, 1));
}

TEST_F(PuzzleWorld, MapsThatCannotServeAsBoardsGiveNull) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    ASSERT_TRUE(files->writeStringToFile(
        "<map width=\"1\" height=\"1\" tilewidth=\"87\" tileheight=\"87\"><layer name=\"other\" "
        "width=\"1\" height=\"1\"><data encoding=\"csv\">1</data></layer></map>",
        environment.folder() + "nolayer.tmx"));
    ASSERT_TRUE(files->writeStringToFile("<map", environment.folder() + "broken.tmx"));
    // The first file is well-formed and holds a tile of id 1, but has no layer called "layer" and
    // no tileset; the second breaks off inside its first tag; the third path does not exist.
    EXPECT_EQ(TiledMap::create(environment.folder() + "nolayer.tmx"), nullptr);
    EXPECT_EQ(TiledMap::create(environment.folder() + "broken.tmx"), nullptr);
    EXPECT_EQ(TiledMap::create("game/tmx/none.tmx"), nullptr);
    EXPECT_EQ(TiledGrid::create(nullptr), nullptr);
}

TEST_F(PuzzleWorld, CoordinatesOffTheBoardCountAsOccupiedAndIgnoreWrites) {
    MapHandle* board = MapHandle::getInstance();
    PuzzleSprite* block = PuzzleSprite::create(1);
    // Coordinates are floats, so the list also has a fraction: (2.5, 1) lies within the board's
    // range but names no cell, and has to be refused like the ones outside.
    for (CellCoord off : {CellCoord(-1, 0), CellCoord(8, 3), CellCoord(0, 8), CellCoord(2.5f, 1),
                          CellCoord(-1000, -1000)}) {
        EXPECT_TRUE(board->getTileIsOccupancyed(off)) << off.x << "," << off.y;
        EXPECT_FALSE(board->isInsertGridMap(off));
        // The write carries a real block and a true flag, so had it been stored, the query below
        // would return the block instead of null.
        board->setTileIsOccupancyed(off, true, block);
        EXPECT_EQ(board->getTiledOccupancyedBlockSprite(off), nullptr);
    }
    // An untouched board shows that no write was clamped or rounded onto a real cell. The local
    // pointer hides the fixture's board(), hence this->.
    EXPECT_EQ(this->board(), std::vector<std::string>(8, "........"));
}

TEST_F(PuzzleWorld, OccupancyWithoutTheFlagDropsTheBlock) {
    MapHandle* board = MapHandle::getInstance();
    PuzzleSprite* block = PuzzleSprite::create(1);
    board->setTileIsOccupancyed(CellCoord(3, 4), true, block);
    EXPECT_EQ(board->getTiledOccupancyedBlockSprite(CellCoord(3, 4)), block);
    // The same block is passed again with the flag off: the flag decides, and the block argument
    // is not kept.
    board->setTileIsOccupancyed(CellCoord(3, 4), false, block);
    EXPECT_FALSE(board->getTileIsOccupancyed(CellCoord(3, 4)));
    EXPECT_EQ(board->getTiledOccupancyedBlockSprite(CellCoord(3, 4)), nullptr);
}

TEST_F(PuzzleWorld, ASecondCellOfTheSameCoordinateIsIgnored) {
    Tiled* first = grid->getTiled(CellCoord(1, 1));
    Tiled* second = Tiled::create(CellCoord(1, 1));
    // Marked occupied so that the two cells differ: if the second one took the first one's place,
    // the occupancy query below would turn true.
    second->setIsOccupancyed(true);
    const unsigned before = second->getReferenceCount();
    grid->insertIntoMap(second);
    // An unchanged count means the grid took no reference to the cell it turned away.
    EXPECT_EQ(second->getReferenceCount(), before);
    EXPECT_EQ(grid->getTiled(CellCoord(1, 1)), first);
    EXPECT_FALSE(MapHandle::getInstance()->getTileIsOccupancyed(CellCoord(1, 1)));
    EXPECT_EQ(first->getGridAttribute()->getGridBlock(), nullptr);
}

TEST_F(PuzzleWorld, ResettingTheBoardRemovesEveryBlock) {
    MapHandle* board = MapHandle::getInstance();
    // Counted up front because the layout already holds the map and the grid, which a reset must
    // leave in place.
    const size_t emptyChildren = day->getChildren().size();
    board->resetGridAttribute();
    EXPECT_EQ(day->getChildren().size(), emptyChildren);

    setBoard(std::vector<std::string>(8, "XXXXXXXX"));
    // Each block is a child of the day layout, so a full board adds 8 * 8 = 64 children, and the
    // reset has to take the same number away again.
    EXPECT_EQ(day->getChildren().size(), emptyChildren + 64);
    board->resetGridAttribute();
    EXPECT_EQ(day->getChildren().size(), emptyChildren);
    EXPECT_EQ(this->board(), std::vector<std::string>(8, "........"));
}

TEST_F(PuzzleWorld, ShadowSpritesAreMadeOnceAndThenReused) {
    // A map of its own, so that no grid has asked for its shadows yet.
    TiledMap* fresh = TiledMap::create("game/tmx/game_day.tmx");
    ASSERT_NE(fresh, nullptr);
    FastTmxLayer* layer = fresh->getFastTmxLayer();
    const size_t children = layer->getChildren().size();
    PuzzleSprite* shadow = layer->getTileAt(CellCoord(2, 3));
    EXPECT_EQ(layer->getChildren().size(), children + 1);
    // The order is row * 8 + column, here 26, so the value is different for each cell and grows to
    // the right and downward.
    EXPECT_EQ(shadow->getLocalZOrder(), 3 * 8 + 2);
    EXPECT_EQ(layer->getTileAt(CellCoord(2, 3)), shadow);
    EXPECT_EQ(layer->getChildren().size(), children + 1);
    // Its corner is the cell's bottom-left corner; row 0 is the top row.
    EXPECT_EQ(shadow->getPosition(), Vec2(2 * 87, 4 * 87));
    // With the anchor in the corner, the position is the corner itself: rows 4 to 7 lie below row
    // 3, hence 4 * 87 = 348 points up.
    EXPECT_EQ(shadow->getAnchorPoint(), Vec2(0, 0));
}

TEST_F(PuzzleWorld, WorldPointsAndCellsConvertBothWays) {
    MapHandle* board = MapHandle::getInstance();
    // Cell (0, 7) is the bottom-left cell, at the map's origin.
    EXPECT_EQ(board->getLimitLeftWorldPos(), Vec2(kBoardX, kBoardY));
    EXPECT_EQ(board->getLimitRightWorldPos(), Vec2(kBoardX + 696, kBoardY + 696));
    for (const auto& entry : grid->getCells()) {
        EXPECT_EQ(board->getTileCoordinateFromWorldPos(centreOf(entry.first)), entry.first);
    }
    struct Case {
        Vec2 world;
        CellCoord cell;
    };
    // Left and bottom edges belong to the board, right and top edges do not: 696 / 87 is 8,
    // already column 8. Offsets round down, not toward zero, so 10 points left of the board is
    // column -1 rather than 0. For rows, 300 / 87 is 3.4, giving 7 - 3 = 4, and 700 points up
    // gives 7 - 8 = -1.
    for (const Case& c : {
             Case{Vec2(kBoardX - 10, kBoardY + 5), CellCoord(-1, 7)},
             Case{Vec2(kBoardX, kBoardY + 5), CellCoord(0, 7)},
             Case{Vec2(kBoardX + 695.5f, kBoardY + 695.5f), CellCoord(7, 0)},
             Case{Vec2(kBoardX + 696, kBoardY + 300), CellCoord(8, 4)},
             Case{Vec2(kBoardX + 100, kBoardY + 700), CellCoord(1, -1)},
             Case{Vec2(kBoardX + 100, kBoardY - 1), CellCoord(1, 8)},
         }) {
        EXPECT_EQ(board->getTileCoordinateFromWorldPos(c.world), c.cell)
            << c.world.x << "," << c.world.y;
    }
    int a = -3;
    int b = 12;
    // The two values come back by different ways: the first is returned, raised from -3 to 0, and
    // the second is lowered in place from 12 to 7.
    EXPECT_EQ(board->limitValueFromMinToMax(a, b, 7, 7), 0);
    EXPECT_EQ(b, 7);
}

TEST_F(PuzzleWorld, ABoardInAScaledParentStillFindsItsCells) {
    day->setScale(0.5f);
    MapHandle* board = MapHandle::getInstance();
    // Both the map's offset and the cell shrink: x is 36 * 0.5 = 18 plus half of a 43.5 point
    // cell, 21.75, which makes 39.75.
    EXPECT_EQ(board->getCenterWorldPosFromTileCoordinate(CellCoord(0, 7)),
              Vec2(kBoardX * 0.5f + 87 * 0.25f, kBoardY * 0.5f + 87 * 0.25f));
    for (const auto& entry : grid->getCells()) {
        EXPECT_EQ(board->getTileCoordinateFromWorldPos(centreOf(entry.first)), entry.first);
    }
}

// A blocked tutorial cell (occupied, no block) must not follow the player into the next board,
// where its row and column could never clear.
TEST_F(PuzzleWorld, ResettingTheBoardAlsoFreesBlockedCells) {
    setBoard({"#......X", "........", "...##...", "........", "XXXX#XXX", "........", "........",
              "#......#"});
    MapHandle::getInstance()->resetGridAttribute();
    EXPECT_EQ(board(), std::vector<std::string>(8, "........"));
    // The freed row fills and clears like any other.
    setBoard({"........", "........", "........", "........", "XXXX.XXX"});
    // The drop goes to (4, 4), the very cell that was blocked before the reset; had it stayed
    // occupied, the piece could not land there.
    dropAt(addPiece("Shape001"), CellCoord(4, 4));
    // The drop helper waits just long enough for the landing, so the clear gets time to finish
    // before the row is read.
    harness.advance(1.0f);
    EXPECT_EQ(board()[4], "........");
}

// Blocks land on their cell's centre whatever the scale of the layouts above the board (the play
// scene scales its layouts to the window).
TEST_F(PuzzleWorld, BlocksLandOnCellCentresUnderScaledAncestors) {
    struct Case {
        float scene;
        float layout;
        float map;
    };
    // The three scales multiply down the chain from play scene to day layout to map, and the cases
    // put the odd factor at different levels of it.
    const Case cases[] = {{.scene = 1.12f, .layout = 1, .map = 1},
                          {.scene = 0.7f, .layout = 1.25f, .map = 1},
                          {.scene = 1, .layout = 0.8f, .map = 1},
                          {.scene = 1.3f, .layout = 1, .map = 0.9f}};
    MapHandle* handle = MapHandle::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scene << " " << c.layout << " " << c.map);
        // The previous round's piece still lies in row 3 and would stand in the way of this one.
        handle->resetGridAttribute();
        play->setScale(c.scene);
        day->setScale(c.layout);
        map->setScale(c.map);
        PuzzleLayer* piece = addPiece("Shape023");
        dropAt(piece, CellCoord(3, 3));
        // Dropping at (3, 3) fills columns 2 to 4, so the reference cell is the middle of the
        // three.
        ASSERT_EQ(board()[3], "..XXX...");
        for (PuzzleSprite* block : piece->getBlocks()) {
            // After landing this is a cell of the board; while the piece was held, holdOver used
            // the same getter as an offset inside the piece.
            const CellCoord cell = block->getTileCoordinate();
            // The centre lies halfway between the cell's bottom-left and top-right corners.
            const Vec2 corner = handle->getWorldPosFromTileCoordinate(cell);
            // One column right and one row up, since row numbers fall going up; that cell's
            // bottom-left corner is this cell's top-right one.
            const Vec2 opposite = handle->getWorldPosFromTileCoordinate(cell + CellCoord(1, -1));
            const Vec2 landed = day->convertToWorldSpace(block->getPosition());
            EXPECT_NEAR(landed.x, (corner.x + opposite.x) / 2, 0.01f);
            EXPECT_NEAR(landed.y, (corner.y + opposite.y) / 2, 0.01f);
            EXPECT_NEAR(centreOf(cell).x, (corner.x + opposite.x) / 2, 0.01f);
            EXPECT_NEAR(centreOf(cell).y, (corner.y + opposite.y) / 2, 0.01f);
        }
        // Column 8 and row -1 lie just past the top-right cell (7, 0), so the corner of that
        // imaginary cell is the board's own top-right corner.
        const Vec2 topRight = handle->getWorldPosFromTileCoordinate(CellCoord(8, -1));
        EXPECT_NEAR(handle->getLimitRightWorldPos().x, topRight.x, 0.01f);
        EXPECT_NEAR(handle->getLimitRightWorldPos().y, topRight.y, 0.01f);
    }
}

}  // namespace
