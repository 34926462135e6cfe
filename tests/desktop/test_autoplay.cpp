// The bot's board model and its game records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BotBoard.h"
#include "GameRecord.h"

namespace {

// Row strings run from y 0 and their characters from x 0. 'X' marks a taken cell and other
// characters a free one. Cells past the end of a short or empty row are never set, so they keep
// the state of a new board.
BotBoard boardOf(const std::vector<std::string>& rows) {
    BotBoard b;
    for (int y = 0; y < int(rows.size()); ++y) {
        for (int x = 0; x < int(rows[size_t(y)].size()); ++x) {
            b.set(x, y, rows[size_t(y)][size_t(x)] == 'X');
        }
    }
    return b;
}

const BotBoard::Shape kSingle = {{0, 0}};
const BotBoard::Shape kBar3 = {{-1, 0}, {0, 0}, {1, 0}};

// A drop that fills a row and a column clears both, the shared cell once.
TEST(BotBoard, ADropClearsEveryFullRowAndColumn) {
    // Row 0 lacks only its last cell and column 7 only its first, which is the same cell (7, 0).
    // The drop completes both lines, so all 15 taken cells go and 64 are free.
    BotBoard b = boardOf({"XXXXXXX.", ".......X", ".......X", ".......X", ".......X", ".......X",
                          ".......X", ".......X"});
    ASSERT_TRUE(b.fits(kSingle, {7, 0}));
    EXPECT_EQ(b.drop(kSingle, {7, 0}), 2);
    EXPECT_EQ(b.freeCells(), 64);
    // Off the board is taken, so a bar does not hang over the edge.
    EXPECT_FALSE(b.fits(kBar3, {0, 3}));
    EXPECT_TRUE(b.fits(kBar3, {1, 3}));
    EXPECT_FALSE(b.fits({}, {1, 3}));
}

TEST(BotBoard, TheBotTakesTheClearingMoveAndOtherwiseKeepsTheTrayPlayable) {
    // Row 0 has x 0 to 4 taken. The bar anchored at x 6 covers 5, 6 and 7 and fills the row, while
    // the single cell can't fill it alone. The piece is an index into the tray.
    BotBoard b = boardOf({"XXXXX...", "", "", "", "", "", "", ""});
    const BotBoard::Move clear = b.chooseMove({kSingle, kBar3});
    EXPECT_EQ(clear.piece, 1);
    EXPECT_EQ(clear.anchor.x, 6);
    EXPECT_EQ(clear.anchor.y, 0);
    EXPECT_EQ(clear.lines, 1);

    BotBoard full = boardOf({"XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "XXXXXXXX",
                             "XXXXXXXX", "XXXXXXX."});
    // This leaves two neighbouring free cells and the far corner, so three in a row are nowhere to
    // be had.
    full.set(0, 0, false);
    full.set(1, 0, false);
    EXPECT_EQ(full.chooseMove({kBar3}).piece, -1) << "nothing fits";
}

TEST(GameRecord, ReadsWhatItWritesAndRejectsWhatIsNotARecord) {
    GameRecord r;
    r.seed = -12;
    r.clock = 1798200000000;
    GameRecord::Step drop;
    drop.slot = 3;
    drop.shape = "Shape023";
    drop.x = 5;
    drop.y = 4;
    drop.score = 49;
    drop.hash = 0xe59d5b288a76cd16ull;
    GameRecord::Step intent = drop;
    intent.kind = GameRecord::Step::Move;
    GameRecord::Step over;
    over.kind = GameRecord::Step::Over;
    over.score = 1239;
    GameRecord::Step next = over;
    next.kind = GameRecord::Step::Continue;
    r.steps = {intent, drop, over, next};
    GameRecord back;
    std::string error;
    ASSERT_TRUE(back.parse(r.toText(), &error)) << error;
    EXPECT_EQ(back.toText(), r.toText());
    EXPECT_EQ(back.countGames(), 1);

    // A valid start, so the texts built on it fail for their last line alone.
    const std::string head = "crumbvale-record 1\nseed 1\n";
    for (const std::string& text :
         {std::string(""), std::string("seed 1\n"), std::string("crumbvale-record 1\n"),
          head + "drop 4 Shape001 0 0 1 0000000000000000\n",
          head + "drop 1 Shape001 8 0 1 0000000000000000\n",
          head + "drop 1 Shape001 0 0 1 00000000zz000000\n", head + "drop 1 Shape001 0 0\n",
          head + "move 1 Shape001 0 9\n", head + "clock -5\n", head + "jump 1\n"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(back.parse(text, &error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
