/*
 * Plays each tutorial stage once on the real board to prove that its map, piece and target belong
 * together. A stage's map file is turned into board strings and laid with setBoard, then the piece
 * is held over the target and released. The test passes if no line was full before the drop and
 * the drop scores at least one line.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "PuzzleTestWorld.h"
#include "engine/data/TMXMapInfo.h"

namespace {

struct Stage {
    int number;
    const char* board;
    const char* shape;
    CellCoord target;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Stage;
// otherwise a failing stage is printed as raw bytes.
void PrintTo(const Stage& s, std::ostream* os) {
    *os << "stage " << s.number << " (" << s.shape << " at " << s.target.x << ", " << s.target.y
        << ")";
}

const Stage kStages[] = {
    {1, "game/tmx/game_novice_1.tmx", "Shape018", CellCoord(3, 4)},
    {2, "game/tmx/game_novice_2.tmx", "Shape017", CellCoord(4, 4)},
    {3, "game/tmx/game_novice_3.tmx", "Shape023", CellCoord(5, 4)},
};

class TutorialBoard : public PuzzleWorld, public ::testing::WithParamInterface<Stage> {
protected:
    // The board as the tutorial lays it: "." empty, "#" blocked (id 7), "1".."6" a block.
    std::vector<std::string> readBoard(const std::string& file) {
        std::unique_ptr<engine::TMXMapInfo> info = engine::TMXMapInfo::create(file);
        // EXPECT is used because ASSERT does not compile in a function that returns a value. A
        // missing map also gives a null layer, so the one early return below covers both, and the
        // empty result then fails the caller's size check.
        EXPECT_NE(info, nullptr);
        const engine::TMXLayerInfo* layer = info ? info->getLayer(TiledMap::kLayerName) : nullptr;
        EXPECT_NE(layer, nullptr);
        if (layer == nullptr) {
            return {};
        }
        EXPECT_EQ(layer->width(), 8);
        EXPECT_EQ(layer->height(), 8);
        std::vector<std::string> rows(8, std::string(8, '.'));
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const uint32_t id = layer->getRawGidAt(x, y);
                EXPECT_LE(id, 7u) << x << "," << y;
                // Id 0 is an empty tile in a TMX layer, 7 becomes '#', and the rest map to their
                // digit, so id 3 gives '3'.
                rows[y][x] = id == 0 ? '.' : (id == 7 ? '#' : static_cast<char>('0' + id));
            }
        }
        return rows;
    }

    // One pass checks row i and column i together by swapping the indices. They count separately,
    // so a full row crossing a full column gives 2.
    int fullLines() const {
        const std::vector<std::string> rows = board();
        int lines = 0;
        for (int i = 0; i < 8; ++i) {
            bool row = true;
            bool column = true;
            for (int j = 0; j < 8; ++j) {
                row = row && rows[i][j] == 'X';
                column = column && rows[j][i] == 'X';
            }
            lines += (row ? 1 : 0) + (column ? 1 : 0);
        }
        return lines;
    }
};

// Each stage's piece fits where the guide points and its drop clears a line, so the tutorial
// shows the rule it teaches.
TEST_P(TutorialBoard, ThePieceFitsAtTheTargetAndItsDropClearsALine) {
    const Stage& stage = GetParam();
    const std::vector<std::string> rows = readBoard(stage.board);
    ASSERT_EQ(rows.size(), 8u);
    setBoard(rows);
    // A line that was already full could clear on its own and hide a piece that completes nothing.
    ASSERT_EQ(fullLines(), 0) << "a line is full before the drop";
    if (stage.number == 3) {
        // This board stays for the first real game, where a blocked cell would never clear.
        for (const std::string& row : rows) {
            EXPECT_EQ(row.find('#'), std::string::npos) << row;
        }
    }

    PuzzleLayer* piece = addPiece(stage.shape);
    ASSERT_NE(piece, nullptr);
    piece->setIsUsedNovice(true);
    EXPECT_TRUE(piece->fitsAt(stage.target));
    // The guide moves the piece's centre to the target: that is where its reference cell lands.
    holdOver(piece, stage.target);
    // Taken while the piece is held, because the release below lands it and changes the scene.
    const engine::Vec2 centre = piece->convertToWorldSpace(
        engine::Vec2(piece->getContentSize().width / 2, piece->getContentSize().height / 2));
    EXPECT_EQ(MapHandle::getInstance()->getTileCoordinateFromWorldPos(centre), stage.target);

    piece->doEventTouchEnded(piece, nullptr);
    harness.step(4);
    EXPECT_EQ(play->noviceReports, 1);
    EXPECT_FALSE(piece->getWillCleanList().empty());
    // The size is asserted first because index 1 is read next; the line points are expected as the
    // second entry, after another score.
    ASSERT_GE(play->scores.size(), 2u) << "no line points";
    // At least one line's worth, so a stage that clears several lines passes too.
    EXPECT_GE(play->scores[1], PuzzleLayer::lineScore(1));
}

// Each row of kStages becomes its own test, so a new stage needs just a new row.
INSTANTIATE_TEST_SUITE_P(Stages, TutorialBoard, ::testing::ValuesIn(kStages));

}  // namespace
