/*
 * Checks that a board, its tray and its counters survive the trip through the property list on
 * disk, and that a finished, foreign or damaged save brings nothing wrong back. The tests fill the
 * shared MapHandle board and the fake play scene, call saveData, and then read the file or restore
 * from it with initBlockFromSavePList. Saving goes through a background writer, so a test must
 * flush before the file can be trusted to hold the latest state. The final pair runs in two
 * processes: a child saves in a loop until its parent kills it, and the parent then reads what is
 * left on disk.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "../../engine/data/DataTestSupport.h"
#include "PuzzleTestWorld.h"
#include "engine/data/BackgroundFileWriter.h"
#include "engine/data/Plist.h"

namespace {

using engine::Value;
using engine::ValueMap;

// The number after "row_" is x, the position within a board string, and the one after "col_" is y,
// the index of the string. The 5 in the last string of the first test is therefore at cellKey(6,
// 7), "row_6_col_7".
std::string cellKey(int x, int y) {
    return "row_" + std::to_string(x) + "_col_" + std::to_string(y);
}

// The real board and pieces in a fake play scene, with the saved game read and written as the
// game does it.
class SavedGameWorld : public PuzzleWorld {
protected:
    static std::string path() { return PUtils::getSavedPListPath(); }

    // The flush comes first because a save may still be queued, and the file would then hold an
    // older game or not exist.
    ValueMap readSave() const {
        engine::BackgroundFileWriter::getInstance()->flush();
        return engine::FileUtils::getInstance()->getValueMapFromFile(path());
    }

    // A failed ASSERT returns from this helper alone, which is why it must be void; the calling
    // test records the failure and carries on.
    void writeSave(const ValueMap& map) {
        ASSERT_TRUE(engine::FileUtils::getInstance()->writeValueMapToFile(map, path()));
    }

    // A tray piece in a slot, as the play scene keeps it.
    PuzzleLayer* trayPiece(const std::string& shape, int level, int libId, int slot,
                           ItemColor colour) {
        // The level is padded to three digits, so level 2 gives "Level002", the third field of the
        // saved piece string. Sixteen bytes hold the word, up to ten digits and the closing zero.
        char key[16];
        std::snprintf(key, sizeof key, "Level%03i", level);
        PuzzleLayer* piece = PuzzleLayer::create(shape, level, key, libId, slot, colour);
        EXPECT_NE(piece, nullptr);
        day->addChild(piece, 10);
        play->tray.push_back(piece);
        return piece;
    }

    // The colour of every cell's block, 0 for none, as eight strings.
    std::vector<std::string> colours() const {
        // Indexed by y first, like the strings given to setBoard. Cells without a block keep their
        // '.', so the result can be compared directly with such a board, colours included, where
        // board() shows just an X for a block.
        std::vector<std::string> rows(8, std::string(8, '.'));
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                PuzzleSprite* block = MapHandle::getInstance()->getTiledOccupancyedBlockSprite(
                    CellCoord(static_cast<float>(x), static_cast<float>(y)));
                if (block != nullptr) {
                    rows[y][x] = static_cast<char>('0' + block->getBlockColor());
                }
            }
        }
        return rows;
    }
};

TEST_F(SavedGameWorld, ADropThatClearsARowWritesItsCellsAsEmptyWithTheTrayAndScore) {
    // Row 4 has three blocks, and the dropped piece has to fill columns 3 to 7 to complete it. The
    // single blocks at (0, 0) and (6, 7) are in no full line, so they must reach the file with
    // colours 3 and 5; they catch a save that writes empty cells everywhere.
    setBoard({"3.......", "........", "........", "........", "111.....", "........", "........",
              "......5."});
    trayPiece("Shape005", 2, 3, 3, 4);
    play->gameScore = 42;
    play->isNewRecord = true;
    play->blockInitTime = 5;
    dropAt(addPiece("Shape017", 6), CellCoord(5, 4));
    ASSERT_EQ(saves, std::vector<size_t>{8});

    ValueMap saved = readSave();
    // 64 cells, one tray piece with its colour, score, record flag and tray counter.
    EXPECT_EQ(saved.size(), 64u + 2 + 3);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            SCOPED_TRACE(cellKey(x, y));
            // The key is checked before it is read, because operator[] on a map inserts a missing
            // key with a default value, and an absent cell would then pass for an empty one.
            ASSERT_EQ(saved.count(cellKey(x, y)), 1u);
            const int expected = x == 0 && y == 0 ? 3 : (x == 6 && y == 7 ? 5 : 0);
            EXPECT_EQ(saved[cellKey(x, y)].asInt(), expected);
        }
    }
    // The fields are shape, level, level key, libId and slot. The last two are both 3 here; the
    // restore test uses 4 and 1, which would show them swapped.
    EXPECT_EQ(saved["block3"].asString(), "Shape005,2,Level002,3,3");
    EXPECT_EQ(saved["block3_color"].asInt(), 4);
    EXPECT_EQ(saved.count("block1") + saved.count("block2"), 0u);
    EXPECT_EQ(saved["gameScore"].asInt(), 42);
    EXPECT_TRUE(saved["isNewRecord"].asBool());
    EXPECT_EQ(saved["blockInitTime"].asInt(), 5);
}

TEST_F(SavedGameWorld, TheLastOfManyQuickSavesIsTheOneOnDisk) {
    // No flush between the saves, so they may pile up in the writer; whatever it does with the
    // earlier ones, score 50 must be the one that stays.
    for (int score = 1; score <= 50; ++score) {
        play->gameScore = score;
        MapHandle::getInstance()->saveData();
    }
    // Asked before any flush here, so a save that is still queued must already count as a saved
    // game.
    EXPECT_TRUE(PUtils::isSavedPListData());
    EXPECT_EQ(readSave()["gameScore"].asInt(), 50);

    // Going to the background puts a queued save on disk; deleting drops one still queued.
    play->gameScore = 51;
    MapHandle::getInstance()->saveData();
    engine::Director::getInstance()->stopAnimation();
    engine::Director::getInstance()->startAnimation();
    // Read directly and not through readSave, whose own flush would hide a save that stopAnimation
    // had failed to put on disk.
    EXPECT_EQ(engine::FileUtils::getInstance()->getValueMapFromFile(path())["gameScore"].asInt(),
              51);
    MapHandle::getInstance()->saveData();
    PUtils::deleteSavePList();
    // The flush gives a save that outlived the delete its chance to be written; without it the
    // file could appear after the check.
    engine::BackgroundFileWriter::getInstance()->flush();
    EXPECT_FALSE(PUtils::isSavedPListData());
}

TEST_F(SavedGameWorld, AGameWithPiecesInSlotsOneAndThreeComesBackAsItWas) {
    // The diagonal uses each colour once but looks the same with x and y swapped, so the last row
    // is what exposes a swap. Its gap at column 5 keeps it from being a full line.
    const std::vector<std::string> before = {"1.......", ".2......", "..3.....", "...4....",
                                             "....5...", ".....6..", "........", "66666.66"};
    setBoard(before);
    trayPiece("Shape023", 1, 4, 1, 2);
    trayPiece("Shape017", 3, 9, 3, 5);
    play->gameScore = 317;
    play->isNewRecord = true;
    play->blockInitTime = 4;
    MapHandle::getInstance()->saveData();
    // Called for its flush; the returned map is not needed.
    readSave();

    // Everything saved is wiped first, so whatever is found after the restore came from the file.
    // The pieces leave their parent before the tray is cleared, since the tray is the list used to
    // reach them.
    MapHandle::getInstance()->resetGridAttribute();
    for (PuzzleLayer* piece : play->tray) {
        piece->removeFromParent();
    }
    play->tray.clear();
    play->gameScore = 0;
    play->isNewRecord = false;
    play->blockInitTime = 0;
    MapHandle::getInstance()->initBlockFromSavePList();

    EXPECT_EQ(colours(), before);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const CellCoord cell(static_cast<float>(x), static_cast<float>(y));
            PuzzleSprite* block = MapHandle::getInstance()->getTiledOccupancyedBlockSprite(cell);
            if (block == nullptr) {
                // Empty cells were already matched by the comparison of colours above.
                continue;
            }
            SCOPED_TRACE(cellKey(x, y));
            EXPECT_EQ(block->getParent(), day);
            EXPECT_EQ(block->getLocalZOrder(), PuzzleLayer::kLandedBlockZOrder);
            EXPECT_EQ(block->getTileCoordinate(), cell);
            // A block's position is relative to its parent, so it is converted before being
            // compared with the cell's centre in world space.
            EXPECT_EQ(day->convertToWorldSpace(block->getPosition()), centreOf(cell));
        }
    }
    // Exactly slots 1 and 3, with their shapes and colours; slot 2 stays empty.
    using R = TestPlayScene::Restored;
    // Each entry is the saved string, then the colour, then the slot: the first piece has colour 2
    // and slot 1, the second colour 5 and slot 3.
    EXPECT_EQ(play->restored, (std::vector<R>{{"Shape023,1,Level001,4,1", 2, 1},
                                              {"Shape017,3,Level003,9,3", 5, 3}}));
    EXPECT_EQ(play->hintRefreshes, 1);
    EXPECT_EQ(play->gameScore, 317);
    EXPECT_TRUE(play->isNewRecord);
    // The next tray asks the level rows 13, 14 and 15.
    EXPECT_EQ(play->blockInitTime, 4);
    EXPECT_EQ(play->labelScores, std::vector<int>{317});
}

TEST_F(SavedGameWorld, AFinishedGameIsNotRestored) {
    writeSave({{cellKey(2, 2), Value(3)},
               {"block1", Value("Shape005,2,Level002,3,1")},
               {"block1_color", Value(4)},
               {"gameScore", Value(90)}});
    // The file holds a usable game, so the completed flag alone must stop the restore.
    PUtils::setGameCompleted(true);
    MapHandle::getInstance()->initBlockFromSavePList();
    EXPECT_EQ(board(), std::vector<std::string>(8, "........"));
    EXPECT_TRUE(play->restored.empty());
    EXPECT_EQ(play->gameScore, 0);
    EXPECT_TRUE(play->labelScores.empty());

    // The same file loads once the flag is cleared. This shows that the refusal above came from
    // the flag and that it left the save in place.
    PUtils::setGameCompleted(false);
    MapHandle::getInstance()->initBlockFromSavePList();
    EXPECT_EQ(board()[2], "..X.....");
    EXPECT_EQ(play->gameScore, 90);
}

TEST_F(SavedGameWorld, KeysAndValuesThatNameNoBoardCellOrPieceRestoreNothing) {
    writeSave({
        // An earlier, larger board.
        {cellKey(8, 0), Value(3)},
        {cellKey(0, 8), Value(2)},
        {"row_-1_col_2", Value(1)},
        {cellKey(12, 12), Value(5)},
        // No picture for these colours.
        {cellKey(1, 1), Value(99)},
        {cellKey(2, 1), Value(-4)},
        // A slot needs both of its keys.
        {"block2", Value("Shape005,2,Level002,3,2")},
        {"block3_color", Value(4)},
        {cellKey(4, 4), Value(6)},
        {"gameScore", Value(-25)},
        {"blockInitTime", Value(-3)},
    });
    // The good cell at (4, 4) sits among the bad entries, so they must be skipped one by one;
    // rejecting the whole save would lose it.
    MapHandle::getInstance()->initBlockFromSavePList();
    EXPECT_EQ(colours(),
              (std::vector<std::string>{"........", "........", "........", "........", "....6...",
                                        "........", "........", "........"}));
    EXPECT_TRUE(play->restored.empty());
    // Negative counters must not get through: the score is 0 and not -25, the tray counter 0 and
    // not -3.
    EXPECT_EQ(play->gameScore, 0);
    EXPECT_EQ(play->blockInitTime, 0);
}

TEST_F(SavedGameWorld, ADamagedSavedGameGivesALogLineAndANewGame) {
    play->gameScore = 77;
    MapHandle::getInstance()->saveData();
    setBoard({"12345612"});
    MapHandle::getInstance()->saveData();
    // The text of a real save is the base for the cut cases. The board is emptied right after, so
    // a block seen later can only come from a damaged file.
    const std::string whole = engine::Plist::writeMap(readSave());
    MapHandle::getInstance()->resetGridAttribute();
    struct Case {
        const char* name;
        std::string text;
    };
    // The binary case passes its length, 11, because a string built from the literal alone would
    // stop at the leading zero byte and repeat the empty case. The array is well-formed XML, but
    // its root is not a dictionary of keys.
    const Case cases[] = {
        {"cut in half", whole.substr(0, whole.size() / 2)},
        {"cut before the end", whole.substr(0, whole.size() - 9)},
        {"empty", ""},
        {"not a property list", "row_0_col_0 = 3\n"},
        {"binary", std::string("\x00\xff\x10<plist>\x00", 11)},
        {"an array", "<?xml version=\"1.0\"?><plist><array><integer>1</integer></array></plist>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(c.text, path()));
        play->gameScore = 0;
        play->hintRefreshes = 0;
        // Created anew for each case, just before the load, so a line logged for one case cannot
        // satisfy the next.
        datatest::LogRecorder log;
        MapHandle::getInstance()->initBlockFromSavePList();
        bool named = false;
        for (const std::string& line : log.lines) {
            named = named || line.find("saved game cannot be read") != std::string::npos;
        }
        EXPECT_TRUE(named) << log.joined();
        EXPECT_EQ(board(), std::vector<std::string>(8, "........"));
        EXPECT_TRUE(play->restored.empty());
        EXPECT_EQ(play->gameScore, 0);
        EXPECT_EQ(play->hintRefreshes, 0);
    }
}

// The child half of the test below: saves a game that changes with every step until killed.
class SavedGameChild : public SavedGameWorld {};

TEST_F(SavedGameChild, SavesUntilKilled) {
    // The null test must come first, as building a std::string from a null pointer is undefined.
    const char* mode = std::getenv(datatest::kChildModeEnv);
    if (mode == nullptr || std::string(mode) != "savedgame") {
        GTEST_SKIP() << "runs only as the child of AKillInMidWriteLeavesAWholeGame";
    }
    // Killed, it never tears down: its own folder goes now, and it saves into the parent's.
    std::filesystem::remove_all(environment.folder());
    engine::FileUtils::getInstance()->setWritablePath(std::getenv(datatest::kChildDirEnv));
    setBoard(std::vector<std::string>(8, "XXXXXXXX"));
    for (int step = 1; step < 1000000; ++step) {
        for (const auto& entry : grid->getCells()) {
            // The 64 cells and the score are taken from the same step, so a file mixing two saves
            // gives itself away. Step 5 paints colour 6 and step 6 goes back to colour 1.
            MapHandle::getInstance()
                ->getTiledOccupancyedBlockSprite(entry.first)
                ->setBlockColor(1 + step % 6);
        }
        play->gameScore = step;
        MapHandle::getInstance()->saveData();
        // Flushing before the acknowledgement makes it a promise: once the parent hears of a step,
        // that step is on disk.
        engine::BackgroundFileWriter::getInstance()->flush();
        datatest::acknowledge(step);
    }
}

TEST(SavedGameKill, AKillInMidWriteLeavesAWholeGame) {
    datatest::TempFolder dir;
    const std::string path = dir / "map_data.plist";
    // A fixed seed repeats the same waits in each run, though the exact moment of a kill still
    // depends on the machine.
    std::mt19937 rng(20261225);
    for (int kill = 0; kill < 8; ++kill) {
        SCOPED_TRACE(kill);
        datatest::ChildProcess child("SavedGameChild.SavesUntilKilled", "savedgame", dir.path());
        ASSERT_TRUE(child.started());
        // Waits for one to six steps. At least one is needed so that the file comes from this
        // child and not from an earlier round in the same folder.
        ASSERT_TRUE(child.waitForAcks(1 + static_cast<int>(rng() % 6))) << "child ended early";
        // A short busy wait moves the kill to different points of the child's next save. The
        // counter is volatile so that the compiler keeps the loop.
        for (volatile unsigned spin = rng() % 400000; spin > 0;) {
            spin = spin - 1;
        }
        child.killNow();

        datatest::LogRecorder log;
        ValueMap saved = engine::FileUtils::getInstance()->getValueMapFromFile(path);
        // The child has no tray pieces, which leaves 64 cells, score, record flag and tray
        // counter. A torn or unreadable file would come up short here, before operator[] could
        // fill the gaps.
        ASSERT_EQ(saved.size(), 64u + 3) << log.joined();
        const int step = saved["gameScore"].asInt();
        // The child may have finished a further save after its last acknowledgement, so a later
        // step is fine, but an earlier one means a lost save.
        EXPECT_GE(step, child.lastAck());
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // The colour is worked out from the saved score: score 8 requires 1 + 8 % 6 = 3 in
                // each cell.
                EXPECT_EQ(saved[cellKey(x, y)].asInt(), 1 + step % 6) << cellKey(x, y);
            }
        }
    }
}

}  // namespace
