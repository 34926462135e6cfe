/*
 * Checks what the board shows while a piece is held over it, before any drop. A case sets up a
 * board, holds a piece with its reference block over one cell, asks for the preview and compares
 * the whole board as text. Comparing all 64 cells catches a missing highlight as well as one that
 * spread to a block outside the completed lines. The boards live in a table, so a new situation
 * needs only a new entry.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "PuzzleState.h"
#include "PuzzleTestWorld.h"

namespace {

using Board = std::vector<std::string>;

// The board as the player sees it while holding a piece, row 0 first: "X" a block in its own
// look, "o" a block showing the clear preview, "+" a free cell under the piece's shadow, "#" a
// cell occupied without a block, "." free.
Board previewRows() {
    MapHandle* board = MapHandle::getInstance();
    // Starts from the plain board text, so only the two preview marks have to be written over it;
    // blocks in their own look and cells occupied without a block keep the character they have.
    Board rows = boardRows();
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const CellCoord cell(static_cast<float>(x), static_cast<float>(y));
            if (PuzzleSprite* block = board->getTiledOccupancyedBlockSprite(cell)) {
                PuzzleState* state = block->getState();
                // A block may have no state object, and then it counts as showing its own look.
                if (state != nullptr && state->getPuzzleStateType() == PuzzleState::kChangeColor) {
                    rows[y][x] = 'o';
                }
            } else if (!board->getTileIsOccupancyed(cell) &&
                       board->getTiledMapSpriteFromCoord(cell)->isVisible()) {
                rows[y][x] = '+';
            }
        }
    }
    return rows;
}

struct PreviewCase {
    const char* name;
    const char* shape;
    Board board;
    CellCoord finger;  // the cell under the piece's reference block
    Board expected;
};

// GoogleTest finds this function by its name and parameter type and uses it to describe a failing
// case; without it the parameter would be printed as raw bytes.
void PrintTo(const PreviewCase& c, std::ostream* os) {
    *os << c.name << " (" << c.shape << " over " << c.finger.x << "," << c.finger.y << ")";
}

// PuzzleWorld is already a test fixture, so only the parameter interface is added; deriving from
// TestWithParam as well would bring in a second Test base.
class Preview : public PuzzleWorld, public ::testing::WithParamInterface<PreviewCase> {};

// Holding a piece over the board shows its shadow and turns every line it would complete, and
// only those, to the piece's colour.
TEST_P(Preview, HoldingAPieceShowsItsShadowAndTheLinesItWouldClear) {
    const PreviewCase& c = GetParam();
    setBoard(c.board);
    PuzzleLayer* piece = addPiece(c.shape);
    ASSERT_NE(piece, nullptr);
    // The order follows a drag: the piece's starting coordinates are set up, then it is moved, and
    // only then is the preview asked for.
    piece->initPuzzleSpriteMovingPreCoordinate();
    holdOver(piece, c.finger);
    piece->setPuzzleLayerPutIntoTiledNodeVisible();
    EXPECT_EQ(previewRows(), c.expected);
}

// In the square case the reference block at (4,6) covers columns 3 to 5 and rows 5 to 7, so five
// blocks plus three make each column full, while those rows hold only three cells and stay
// unmarked. Where a row and a column meet, the block at (0,7) keeps its look because row 7 is not
// complete. In the last two cases the cell under the piece is taken, so neither shadow nor
// highlight appears, although the lines there are one block short or end in a blocked cell.
const PreviewCase kPreviews[] = {
    {.name = "a row",
     .shape = "Shape001",
     .board = {"XXXXXXX.", "........", "........", "........", "........", "........", "........",
               "........"},
     .finger = CellCoord(7, 0),
     .expected = {"ooooooo+", "........", "........", "........", "........", "........",
                  "........", "........"}},
    {.name = "a column",
     .shape = "Shape001",
     .board = {"........", ".......X", ".......X", ".......X", ".......X", ".......X", ".......X",
               ".......X"},
     .finger = CellCoord(7, 0),
     .expected = {".......+", ".......o", ".......o", ".......o", ".......o", ".......o",
                  ".......o", ".......o"}},
    {.name = "a row and a column",
     .shape = "Shape001",
     .board = {"XXXXXXX.", ".......X", ".......X", ".......X", ".......X", ".......X", ".......X",
               "X......X"},
     .finger = CellCoord(7, 0),
     .expected = {"ooooooo+", ".......o", ".......o", ".......o", ".......o", ".......o",
                  ".......o", "X......o"}},
    {.name = "three columns under a square",
     .shape = "Shape023",
     .board = {"...XXX..", "...XXX..", "...XXX..", "...XXX..", "...XXX..", "........", "........",
               "........"},
     .finger = CellCoord(4, 6),
     .expected = {"...ooo..", "...ooo..", "...ooo..", "...ooo..", "...ooo..", "...+++..",
                  "...+++..", "...+++.."}},
    {.name = "no line complete",
     .shape = "Shape001",
     .board = {"XXXXXX..", ".......X", ".......X", "........", ".......X", ".......X", ".......X",
               ".......X"},
     .finger = CellCoord(7, 0),
     .expected = {"XXXXXX.+", ".......X", ".......X", "........", ".......X", ".......X",
                  ".......X", ".......X"}},
    // A cell occupied without a block is no block of the line: the row does not clear.
    {.name = "a row with a blocked cell",
     .shape = "Shape001",
     .board = {"XXX#XXX.", "........", "........", "........", "........", "........", "........",
               "........"},
     .finger = CellCoord(7, 0),
     .expected = {"XXX#XXX+", "........", "........", "........", "........", "........",
                  "........", "........"}},
    {.name = "over a block",
     .shape = "Shape001",
     .board = {"XXXXXXX.", ".......X", ".......X", ".......X", ".......X", ".......X", ".......X",
               ".......X"},
     .finger = CellCoord(3, 0),
     .expected = {"XXXXXXX.", ".......X", ".......X", ".......X", ".......X", ".......X",
                  ".......X", ".......X"}},
    {.name = "over a blocked cell",
     .shape = "Shape001",
     .board = {"XXXXXXX#", "........", "........", "........", "........", "........", "........",
               "........"},
     .finger = CellCoord(7, 0),
     .expected = {"XXXXXXX#", "........", "........", "........", "........", "........",
                  "........", "........"}},
};

// Each table entry becomes a test of its own, so one wrong board does not hide the results of the
// others.
INSTANTIATE_TEST_SUITE_P(Boards, Preview, ::testing::ValuesIn(kPreviews));

}  // namespace
