/*
 * Checks which social events and level-end fields the game reports for score, games played and
 * days since install. Tests put numbers straight into the store or save them through PUtils, call
 * the reporting method, and read the events from the recording host's log. Events that must go out
 * once are guarded by flags in the same store, so a repeated call has to stay silent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../framework/bridge/RecordingHost.h"
#include "../GameTestEnvironment.h"
#include "PUtils.h"
#include "engine/data/UserDefault.h"
#include "sorvane/SorvaneHelper.h"
#include "zt/ZTUtils.h"

namespace {

constexpr int64_t kNow = 1800000000;  // seconds

class PlayReportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.setUp();
        log = RecordingHost::install();
        ZTUtils::resetBridgeForTesting();
        // A whole second, so differences to times in the store come out exact.
        ZTUtils::setMillisecondClock([] { return kNow * 1000; });
        // Empty settings leave the tracking service without host and key, so these tests send
        // nothing over the network.
        SorvaneHelper::configure({});
    }
    void TearDown() override {
        ZTUtils::setMillisecondClock(nullptr);
        host::setHost(nullptr);
        world.tearDown();
    }

    engine::UserDefault* store() { return engine::UserDefault::getInstance(); }
    // Hands over the events and leaves the log empty, so each check sees only what came after the
    // one before.
    std::vector<std::string> socialAndClear() { return std::exchange(log->social, {}); }

    GameTestEnvironment world;
    std::shared_ptr<RecordingHost::Log> log;
};

TEST_F(PlayReportsTest, ScoreMilestonesAreLoggedOnceEachAsTheBestScoreReachesThem) {
    // One point below the first milestone.
    PUtils::saveGameMaxScore(999);
    PUtils::saveGameScoreNumbersFB();
    EXPECT_TRUE(socialAndClear().empty());

    // One increase past two thresholds logs both, in order.
    PUtils::saveGameMaxScore(6200);
    PUtils::saveGameScoreNumbersFB();
    EXPECT_EQ(socialAndClear(),
              (std::vector<std::string>{"Scored 1000 points ", "Scored 5000 points "}));
    // Same best score again: the flags set by the call before keep both events from going out
    // twice.
    PUtils::saveGameScoreNumbersFB();
    EXPECT_TRUE(socialAndClear().empty());
    EXPECT_TRUE(store()->getBoolForKey("fbscorenum1000"));
    EXPECT_TRUE(store()->getBoolForKey("fbscorenum5000"));

    // A best score from earlier games still reports a milestone never logged.
    store()->setIntegerForKey("maxScore", 60000);
    // Marks one milestone as already logged. With a best of 60000 it is the one missing between
    // 10000 and 30000 below.
    store()->setBoolForKey("fbscorenum20000", true);
    PUtils::saveGameScoreNumbersFB();
    EXPECT_EQ(socialAndClear(),
              (std::vector<std::string>{"Scored 10000 points ", "Scored 30000 points ",
                                        "Scored 50000 points "}));
}

TEST_F(PlayReportsTest, GamesPlayedMilestonesAtFiveAndTenGames) {
    for (int games = 1; games <= 12; ++games) {
        store()->setIntegerForKey("totalGame", games);
        PUtils::statisFaceBookGameInformation();
        // The second call at the same count must find the flag and log nothing.
        PUtils::statisFaceBookGameInformation();
    }
    EXPECT_EQ(socialAndClear(), (std::vector<std::string>{"Played 5 Games ", "Played 10 Games "}));

    // After an update that added the events: ten games, never five.
    engine::UserDefault::destroyInstance();
    // A new world has an empty store, so the flags set in the first half are gone.
    world.tearDown();
    world.setUp();
    store()->setIntegerForKey("totalGame", 10);
    PUtils::statisFaceBookGameInformation();
    EXPECT_EQ(socialAndClear(), std::vector<std::string>{"Played 10 Games "});
    EXPECT_TRUE(PUtils::isDayStatisticsHaved(10));
    // The milestone goes by the exact count, so starting at ten neither logs five nor marks it.
    EXPECT_FALSE(PUtils::isDayStatisticsHaved(5));
}

TEST_F(PlayReportsTest, RetentionAcrossAMonthEndOncePerEvent) {
    // Nothing stored: the install day is today, zero days.
    PUtils::StatisticsFaceBookDayInfor("20270131");
    EXPECT_TRUE(socialAndClear().empty());

    store()->setStringForKey("installdayFun", "20270131");
    // Only days 1, 3 and 7 count, and exactly: 31 January to 3 February is 3 days, while day 2 and
    // day 6 log nothing.
    const std::vector<std::pair<std::string, std::vector<std::string>>> days = {
        {"20270131", {}}, {"20270201", {"Day 1 Retained "}},
        {"20270201", {}},  // back to the foreground the same day
        {"20270202", {}}, {"20270203", {"Day 3 Retained "}},
        {"20270206", {}}, {"20270207", {"Day 7 Retained "}},
        {"20270207", {}}, {"20270208", {}},
    };
    for (const auto& [today, expected] : days) {
        PUtils::StatisticsFaceBookDayInfor(today);
        EXPECT_EQ(socialAndClear(), expected) << today;
    }
    // Three flags for the three events, all set once the last of them has gone out.
    for (int flag : {2, 4, 8}) {
        EXPECT_TRUE(PUtils::isFaceBookHavedStatistics(flag));
    }
}

TEST_F(PlayReportsTest, CalendarDaysAndBrokenDates) {
    struct Case {
        const char* from;
        const char* to;
        bool ok;
        long days;
    };
    // 2028 and 2000 are leap years, so 28 February to 1 March is 2 days; 2100 is not, so it is 1.
    // Swapped dates give a negative number. A date must be eight digits and exist in the calendar.
    const std::vector<Case> cases = {
        {"20270131", "20270201", true, 1},  {"20261231", "20270101", true, 1},
        {"20280228", "20280301", true, 2},  {"20270228", "20270301", true, 1},
        {"20000228", "20000301", true, 2},  {"21000228", "21000301", true, 1},
        {"20270201", "20270131", true, -1}, {"2027-1-1", "20270101", false, 0},
        {"20270230", "20270301", false, 0}, {"20271301", "20270101", false, 0},
        {"", "20270101", false, 0},         {"20270101", "2027010x", false, 0},
    };
    for (const Case& c : cases) {
        long days = 0;
        EXPECT_EQ(PUtils::daysBetween(c.from, c.to, days), c.ok) << c.from << " " << c.to;
        // The number of days is compared only on success; after a failure it isn't relied on.
        if (c.ok) {
            EXPECT_EQ(days, c.days) << c.from << " " << c.to;
        }
    }
    // A broken stored install day reports nothing.
    store()->setStringForKey("installdayFun", "31.01.2027");
    PUtils::StatisticsFaceBookDayInfor("20270201");
    EXPECT_TRUE(socialAndClear().empty());
}

TEST_F(PlayReportsTest, LevelEndFieldsAndTheEventsAfterIt) {
    store()->setIntegerForKey("maxScore", 500);
    store()->setIntegerForKey("CleanRowAndColNum", 12);
    store()->setIntegerForKey("doubleCleanNum", 2);
    store()->setIntegerForKey("costTiledNum", 30);
    store()->setIntegerForKey("beginggametheme", 2);
    store()->setIntegerForKey("gameTheme", 0);
    store()->setIntegerForKey("themechangetime", 1);
    // 100 seconds since the start and the 20 banked below make the play time of 120.
    store()->setIntegerForKey("startGameTime", static_cast<int>(kNow - 100));
    store()->setIntegerForKey("costInGameTime", 20);
    store()->setIntegerForKey("totalGame", 5);

    // The last field joins begin theme, current theme plus one and number of theme changes: 2, 0 +
    // 1 and 1.
    EXPECT_EQ(PUtils::getLevelEndFields(321),
              (std::vector<std::string>{"500", "321", "120", "12", "2", "30", "2;1;1"}));

    // With 5 games stored, the game number goes out first and the milestone for five games after
    // it.
    PUtils::reportLevelEnd(321);
    EXPECT_EQ(socialAndClear(),
              (std::vector<std::string>{"Played game number||5", "Played 5 Games "}));
}

}  // namespace
