// The player's records and per-game counters in the settings store.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "../GameTestEnvironment.h"
#include "PUtils.h"
#include "config/ConfigLanguageSetting.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/data/FileUtils.h"
#include "engine/data/UserDefault.h"
#include "zt/ZTUtils.h"

namespace {

// Well inside 32 bits, which matters because the store keeps the start time as an integer no
// greater than INT32_MAX.
constexpr int64_t kLaunchSeconds = 1800000000;  // a fixed "now" for the play-time tests

// Each test gets a fresh store folder and a clock that it moves by hand. Values are checked in two
// ways: through the PUtils getters, and by reading the store file over a separate SQLite
// connection.
class Records : public ::testing::Test {
protected:
    void SetUp() override {
        environment_.setUp();
        // The lambda reads nowSeconds_ at each call, so a test moves time just by changing that
        // member. The extra 250 ms make sure that seconds are cut off from milliseconds:
        // 1800000000250 ms must read as 1800000000.
        ZTUtils::setMillisecondClock([this] { return nowSeconds_ * 1000 + 250; });
    }
    void TearDown() override {
        // The clock refers to this fixture, so it has to go before the fixture is destroyed.
        ZTUtils::setMillisecondClock(nullptr);
        environment_.tearDown();
    }

    // What another process would read from the store file right now: committed values only.
    std::string committedValue(const std::string& key) {
        sqlite3* db = nullptr;
        const std::string path = environment_.folder() + engine::UserDefault::kFileName;
        // Stays in place when the file can't be opened or the key has no row, so a missing write
        // shows up as a readable mismatch.
        std::string value = "<absent>";
        sqlite3_stmt* statement = nullptr;
        // A connection of its own sees nothing that the store merely holds in memory or in an open
        // transaction.
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "SELECT value FROM data WHERE key = ?1", -1, &statement,
                               nullptr) == SQLITE_OK) {
            // Parameters count from 1, and SQLITE_TRANSIENT makes SQLite take its own copy of the
            // key.
            sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(statement) == SQLITE_ROW) {
                // The text belongs to the statement, so it is copied into the string before the
                // finalize below.
                value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            }
        }
        // Finalize comes first, because sqlite3_close refuses to close a connection that still has
        // a statement. Both calls accept null, so the failure paths need no branches.
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return value;
    }

    // A new launch: the store reopened from its file.
    static void relaunch() { engine::UserDefault::destroyInstance(); }

    // The getters under test look for a saved game and not for a valid board, so an empty plist
    // element is enough.
    void writeSavedGame() {
        engine::FileUtils::getInstance()->writeStringToFile("<plist/>",
                                                            PUtils::getSavedPListPath());
    }

    GameTestEnvironment environment_;
    int64_t nowSeconds_ = kLaunchSeconds;
};

TEST_F(Records, AFreshInstallReadsTheDefaults) {
    EXPECT_EQ(PUtils::getGameMaxScore(), 0);
    EXPECT_EQ(PUtils::getGameTheme(), static_cast<int>(GameTheme::Night));
    // This is a default of its own and not the default theme plus one, which would give 2 for
    // night.
    EXPECT_EQ(PUtils::getBeginGameTheme(), 1);
    EXPECT_EQ(PUtils::getThemeChangeTime(), 0);
    EXPECT_EQ(PUtils::getGameTimeNumber(), 0);
    EXPECT_EQ(PUtils::getGameStartTime(), kLaunchSeconds) << "now when absent";
    EXPECT_EQ(PUtils::getSavedCostInGameTime(), 0);
    EXPECT_EQ(PUtils::getOneGameCleanRowAndColoumNum(), 0);
    EXPECT_EQ(PUtils::getHighTwoCleanNum(), 0);
    EXPECT_EQ(PUtils::getCostTiledNumber(), 0);
    EXPECT_FALSE(PUtils::isGameCompleted());
    EXPECT_FALSE(PUtils::isFirstRateShown());
    for (int stage = 1; stage <= 3; ++stage) {
        EXPECT_FALSE(PUtils::isNoviceCompleted(stage)) << stage;
    }
    // With no day stored, the install day falls back to today.
    EXPECT_EQ(PUtils::getInstallDay(), ZTUtils::getSystemYMD());
    EXPECT_FALSE(PUtils::isSavedPListData());
    PUtils::deleteSavePList();  // nothing to delete: nothing happens
}

TEST_F(Records, EveryWriteIsCommittedAtOnce) {
    // Each write must reach the file before the next line could kill the app.
    const struct {
        const char* key;
        // A plain function pointer, so the lambdas in the table can't capture anything, the
        // fixture included.
        void (*write)();
        // Text, because committedValue reads the column as text whatever type was stored.
        const char* committed;
    } cases[] = {
        {"maxScore", [] { PUtils::saveGameMaxScore(120); }, "120"},
        {"gameTheme", [] { PUtils::setGameTheme(GameTheme::Day); }, "0"},
        {"themechangetime", [] { PUtils::addThemeChangeTime(); }, "1"},
        {"beginggametheme", [] { PUtils::setBeginGameTheme(); }, "1"},
        {"CleanRowAndColNum", [] { PUtils::saveOneGameCleanRowAndColoumNum(3); }, "3"},
        {"doubleCleanNum", [] { PUtils::saveHighTwoCleanNum(1); }, "1"},
        {"costTiledNum", [] { PUtils::saveCostTiledNumber(1); }, "1"},
        {"costInGameTime", [] { PUtils::saveCostInGameTime(42); }, "42"},
        {"startGameTime", [] { PUtils::saveGameStartTime(); }, "1800000000"},
        {"noviceComplete2", [] { PUtils::setNoviceCompleted(2); }, "1"},
        {"CompGame", [] { PUtils::setGameCompleted(true); }, "1"},
        {"first_rate_show", [] { PUtils::setFirstRateShown(); }, "1"},
        {"totalGame", [] { PUtils::addGameTimeNumber(); }, "1"},
    };
    // The rows run in order on one store. The begin theme is 1 because the gameTheme row has just
    // stored day: 0 + 1 = 1.
    for (const auto& c : cases) {
        c.write();
        EXPECT_EQ(committedValue(c.key), c.committed) << c.key;
    }
    // These two store today's date, which is only known at run time, so they can't be rows with a
    // literal value.
    PUtils::saveInstallDay();
    PUtils::saveLocalTime();
    EXPECT_EQ(committedValue("installdayFun"), ZTUtils::getSystemYMD());
    EXPECT_EQ(committedValue("intoGameLocalTime"), ZTUtils::getSystemYMD());
    EXPECT_EQ(PUtils::getLocalTime(), ZTUtils::getSystemYMD());
}

TEST_F(Records, OnlyAStrictlyGreaterScoreIsANewRecord) {
    EXPECT_TRUE(PUtils::saveGameMaxScore(300));
    EXPECT_FALSE(PUtils::saveGameMaxScore(300)) << "equal is not a record";
    EXPECT_FALSE(PUtils::saveGameMaxScore(120));
    EXPECT_EQ(PUtils::getGameMaxScore(), 300);
    EXPECT_FALSE(PUtils::saveGameMaxScore(0)) << "a first game of 0 points sets nothing";
    EXPECT_TRUE(PUtils::saveGameMaxScore(301));
    // After this the best score can only come from the file.
    relaunch();
    EXPECT_EQ(PUtils::getGameMaxScore(), 301);

    // The draw turns hard once the score has reached the best.
    EXPECT_EQ(PUtils::getGameDifficutlyFromScore(300), 0);
    // Reaching the best is enough here, while a record needs more: 301 against a best of 301 is
    // hard, but saving 301 again would not be a record.
    EXPECT_EQ(PUtils::getGameDifficutlyFromScore(301), 1);
    EXPECT_EQ(PUtils::getGameDifficutlyFromScore(5000), 1);
}

// Every counter first gets a value other than its default, so a counter that the start of a game
// forgot to reset would show.
TEST_F(Records, StartOfAGameCountsItAndResetsThePerGameCounters) {
    PUtils::setGameTheme(GameTheme::Day);
    PUtils::addThemeChangeTime();
    PUtils::addThemeChangeTime();
    PUtils::saveOneGameCleanRowAndColoumNum(7);
    PUtils::saveHighTwoCleanNum(2);
    PUtils::saveCostTiledNumber(30);
    PUtils::saveCostInGameTime(600);
    PUtils::setGameCompleted(true);
    // Moves the clock so that a start time written now differs from the launch time.
    nowSeconds_ += 900;

    // Besides adding one to the number of games, this stores the start time, takes the begin theme
    // from the current theme and clears the counters and the completed flag.
    PUtils::addGameTimeNumber();
    relaunch();
    EXPECT_EQ(PUtils::getGameTimeNumber(), 1);
    EXPECT_EQ(PUtils::getThemeChangeTime(), 0);
    EXPECT_EQ(PUtils::getGameStartTime(), kLaunchSeconds + 900);
    EXPECT_EQ(PUtils::getBeginGameTheme(), 1) << "day + 1";
    EXPECT_EQ(PUtils::getOneGameCleanRowAndColoumNum(), 0);
    EXPECT_EQ(PUtils::getHighTwoCleanNum(), 0);
    EXPECT_EQ(PUtils::getCostTiledNumber(), 0);
    EXPECT_EQ(PUtils::getSavedCostInGameTime(), 0);
    EXPECT_FALSE(PUtils::isGameCompleted());

    PUtils::setGameTheme(GameTheme::Night);
    // The second start shows that the number of games is the one value that grows across games.
    PUtils::addGameTimeNumber();
    EXPECT_EQ(PUtils::getGameTimeNumber(), 2);
    EXPECT_EQ(PUtils::getBeginGameTheme(), 2) << "night + 1";

    // Counters of a game in play, as the drops feed them.
    const int clearedPerDrop[] = {0, 1, 2, 0, 3};
    for (int lines : clearedPerDrop) {
        // The savers add to the stored number and don't replace it.
        PUtils::saveCostTiledNumber(1);
        if (lines > 0) {
            PUtils::saveOneGameCleanRowAndColoumNum(lines);
        }
        if (lines >= 2) {
            PUtils::saveHighTwoCleanNum(1);
        }
    }
    // Five drops clear 0 + 1 + 2 + 0 + 3 = 6 lines, and two of them, the 2 and the 3, clear at
    // least two at once.
    EXPECT_EQ(PUtils::getCostTiledNumber(), 5);
    EXPECT_EQ(PUtils::getOneGameCleanRowAndColoumNum(), 6);
    EXPECT_EQ(PUtils::getHighTwoCleanNum(), 2);
}

TEST_F(Records, PlayTimeCountsOnlyForegroundSeconds) {
    PUtils::addGameTimeNumber();
    nowSeconds_ += 100;
    // Play time is the banked seconds plus the time since the stored start, here 0 + 100.
    EXPECT_EQ(PUtils::getCurrentGamePlayTime(), 100);

    // An hour in the background: the foreground stretch is banked, the hour is not.
    PUtils::saveCostInGameTime(PUtils::getNowSeconds() - PUtils::getGameStartTime());
    nowSeconds_ += 3600;
    // Starts a new stretch on the return to the foreground. Without it the 3600 seconds would
    // count as play.
    PUtils::saveGameStartTime();
    nowSeconds_ += 50;
    // 100 banked + 50 in the new stretch.
    EXPECT_EQ(PUtils::getCurrentGamePlayTime(), 150);

    // The app killed in the background and launched again the next day.
    PUtils::saveCostInGameTime(PUtils::getNowSeconds() - PUtils::getGameStartTime());
    // The banked 150 seconds have to come from the file from here on.
    relaunch();
    nowSeconds_ += 86400;
    PUtils::saveGameStartTime();
    nowSeconds_ += 10;
    // 150 banked + 10 since the new start; the 86400 seconds between the launches are left out.
    EXPECT_EQ(PUtils::getCurrentGamePlayTime(), 160);

    // A clock set back does not take seconds away.
    nowSeconds_ -= 500;
    // The clock is now 490 seconds before the stored start (10 - 500), so the amount passed in is
    // -490 and must leave the bank at 150.
    PUtils::saveCostInGameTime(PUtils::getNowSeconds() - PUtils::getGameStartTime());
    EXPECT_EQ(PUtils::getSavedCostInGameTime(), 150);
}

TEST_F(Records, NowIsStoredAsAClampedThirtyTwoBitNumber) {
    // With the 250 ms the clock reads -4750 ms, which is held at 0.
    nowSeconds_ = -5;
    EXPECT_EQ(PUtils::getNowSeconds(), 0);
    // 2^40 seconds is about 1.1 * 10^12, far above INT32_MAX, yet still fits in 64 bits as
    // milliseconds.
    nowSeconds_ = int64_t{1} << 40;
    EXPECT_EQ(PUtils::getNowSeconds(), INT32_MAX);
    PUtils::saveGameStartTime();
    EXPECT_EQ(PUtils::getGameStartTime(), INT32_MAX);
}

TEST_F(Records, ParticlesComeFromTheFoodFolderOfTheTheme) {
    EXPECT_EQ(PUtils::getParticleFilePathFromName("newRecord.plist"),
              "particles/particles_food_cookie/newRecord.plist")
        << "night when nothing is stored";
    PUtils::setGameTheme(GameTheme::Day);
    EXPECT_EQ(PUtils::getParticleFilePathFromName("broke_s03.plist"),
              "particles/particles_food_kitchen/broke_s03.plist");
    // 0 is day and 1 is night. The paths above are only compared as text, while this loop checks
    // that the picture effects are really shipped.
    for (const int theme : {0, 1}) {
        const std::string path = PUtils::getParticleFolder(theme) + "newRecord.plist";
        EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(path)) << path;
    }
    // The theme stored above is still day. The colour number is padded to two digits, so 4 gives
    // s04.
    EXPECT_EQ(PUtils::getFileNameFromPuzzleColor(4), "game/icon_day/s04.png");
    EXPECT_EQ(PUtils::getFileNameFromPuzzleColor(0), "game/icon_day/s00.png");
}

TEST_F(Records, ALeftoverSavedGameCountsAsEveryTutorialStageDone) {
    // One stage is stored for real, so that after the delete below a stored flag can be told from
    // one that only followed from the saved game.
    PUtils::setNoviceCompleted(1);
    EXPECT_TRUE(PUtils::isNoviceCompleted(1));
    EXPECT_FALSE(PUtils::isNoviceCompleted(2));

    writeSavedGame();  // for instance restored from a backup on a fresh install
    EXPECT_TRUE(PUtils::isSavedPListData());
    for (int stage = 1; stage <= 3; ++stage) {
        EXPECT_TRUE(PUtils::isNoviceCompleted(stage)) << stage;
    }
    PUtils::deleteSavePList();
    // Stage 1 stays done and stage 3 goes back to not done, so the saved game is looked up at each
    // call and never written into the stage flags.
    EXPECT_FALSE(PUtils::isSavedPListData());
    EXPECT_TRUE(PUtils::isNoviceCompleted(1));
    EXPECT_FALSE(PUtils::isNoviceCompleted(3));
    EXPECT_EQ(PUtils::getSavedPListPath(), environment_.folder() + "map_data.plist");
}

TEST_F(Records, KeysTheFrameworkKeepsAreTheListedOnesWithTheirDefaults) {
    // Installed before the mute setters run, so that they act on this backend.
    engine::AudioEngine::setBackend(std::make_unique<engine::RecordingAudioBackend>());
    ZTUtils::resetSoundForTesting();
    EXPECT_TRUE(ZTUtils::isInstallRun());
    EXPECT_TRUE(ZTUtils::isFirstRunAfterInstall());
    EXPECT_FALSE(ZTUtils::getIsBGMusicMute());
    EXPECT_FALSE(ZTUtils::getIsEffectMute());
    // The caller's own default comes back, which shows that no language has been stored yet.
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey(PUtils::kKeyLanguageType, -1),
              -1);

    ZTUtils::setIsBGMusicMute(true);
    ZTUtils::setIsEffectMute(true);
    ConfigLanguageSetting::instance()->setCurLanguage(8);
    EXPECT_EQ(committedValue(PUtils::kKeyBGMusicMute), "1");
    EXPECT_EQ(committedValue(PUtils::kKeyEffectMute), "1");
    EXPECT_EQ(committedValue(PUtils::kKeyLanguageType), "8");
    ZTUtils::resetSoundForTesting();
    engine::AudioEngine::end();
}

TEST_F(Records, NumberedFlagsAndTuningConstants) {
    // The number is appended in decimal straight after the key's prefix.
    EXPECT_EQ(PUtils::formatKey(PUtils::kKeyScoreNum, 1000), "fbscorenum1000");
    EXPECT_EQ(PUtils::formatKey(PUtils::kKeyStatisFaceBook, 8), "isStatisFaceBook8");
    EXPECT_FALSE(PUtils::getFlag(PUtils::kKeyDayStatis, 5));
    PUtils::setFlag(PUtils::kKeyDayStatis, 5, true);
    EXPECT_TRUE(PUtils::getFlag(PUtils::kKeyDayStatis, 5));
    // Flags under one prefix are independent: setting number 5 leaves number 10 unset.
    EXPECT_FALSE(PUtils::getFlag(PUtils::kKeyDayStatis, 10));

    EXPECT_EQ(PUtils::getFontsTemplateInitValue("fid_put_block_one_score"), 1);
    EXPECT_EQ(PUtils::getFontsTemplateInitValue("fid_init_gold_probability"), 50);
    EXPECT_EQ(PUtils::getFontsTemplateInitValue("fid_share"), 0) << "text reads as atoi does";
    EXPECT_EQ(PUtils::getFontsTemplateInitValue("fid_none"), 0);
    // A null id is allowed and reads like an id without a row.
    EXPECT_EQ(PUtils::getFontsTemplateInitValue(nullptr), 0);
}

}  // namespace
