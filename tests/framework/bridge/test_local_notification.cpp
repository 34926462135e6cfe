/*
 * Checks when local reminders fall due, which text they carry and what reaches the host when they
 * are set, cleared or registered. The fixture puts a recording host under the notification code
 * and feeds it texts from a map, so results can be compared as exact strings and seconds. Some
 * tests call the delay and message calculations directly, while the scheduling test fixes the
 * clock and follows the whole path into the host's log. Host, message source, clock and file
 * utilities are static state, so they are reset after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "RecordingHost.h"
#include "engine/data/FileUtils.h"
#include "qn/QNLocalNotification.h"
#include "zt/ZTUtils.h"

namespace {

constexpr long kHour = 3600;
constexpr long kDay = 86400;

// A local time on some day, at h:00.
long at(int hour) {
    // Whole days drop out when the time of day is taken: at(10) % kDay is 36000.
    return 20000 * kDay + hour * kHour;
}

class LocalNotificationTest : public ::testing::Test {
protected:
    void SetUp() override {
        log = RecordingHost::install();
        // The map is read at call time, so a test can change the texts midway. An unknown key
        // gives an empty string, which stands for a day without text.
        QNLocalNotification::setMessageSource([this](const std::string& key) {
            auto it = messages.find(key);
            return it != messages.end() ? it->second : std::string();
        });
    }
    void TearDown() override {
        host::setHost(nullptr);
        // The installed source points into this fixture, which is destroyed after the test, so it
        // must not stay behind.
        QNLocalNotification::setMessageSource(nullptr);
        QNLocalNotification::setLocalClock(nullptr);
        engine::FileUtils::destroyInstance();
    }

    std::shared_ptr<RecordingHost::Log> log;
    std::map<std::string, std::string> messages = {
        {"notifi:nextday", "next"}, {"notifi:thirdday", "odd"}, {"notifi:fourthday", "even"}};
};

TEST_F(LocalNotificationTest, DelaysFollowTheTimeOfDay) {
    struct Case {
        int hour;
        int day;
        long delay;
    };
    // The delay is the target time minus now: from 10:00 to 12:00 two days later is 2 * 24 + 2 =
    // 50 hours. At 05:00 day 3 is noon tomorrow, 24 + 12 - 5 = 31 hours.
    const std::vector<Case> cases = {
        {23, 2, 23 * kHour},            // tomorrow 22:00
        {3, 2, 19 * kHour},             // today 22:00
        {10, 2, 24 * kHour},            // same time tomorrow
        {10, 3, 2 * kDay + 2 * kHour},  // 12:00 two days later
        {5, 3, 31 * kHour},             // before 06:00 the days count from yesterday
        {10, 4, 3 * kDay + 8 * kHour},  // 18:00 three days later
        {23, 8, 7 * kDay - 5 * kHour},  // 18:00 seven days later
        {6, 3, kDay + 6 * kHour},       // 06:00 sharp still counts as night
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QNLocalNotification::getNotificationDelay(at(c.hour), c.day), c.delay)
            << c.hour << ":00, day " << c.day;
    }
    // Around 22:00 the first reminder is always about a day away, never due at once.
    EXPECT_EQ(QNLocalNotification::getNotificationDelay(at(22) - 1, 2), kDay);
    EXPECT_EQ(QNLocalNotification::getNotificationDelay(at(22), 2), kDay);
    // From 22:00 on the target stays at 22:00 tomorrow, so a second later the wait is a second
    // shorter.
    EXPECT_EQ(QNLocalNotification::getNotificationDelay(at(22) + 1, 2), kDay - 1);
    // Times before 1970 and days outside the week.
    EXPECT_EQ(QNLocalNotification::getNotificationDelay(-2 * kHour, 2), 24 * kHour);
    EXPECT_EQ(QNLocalNotification::getNotificationDelay(at(10), 9), 0);
}

TEST_F(LocalNotificationTest, MessagesByDayAndTheirAlternatives) {
    EXPECT_EQ(QNLocalNotification::getNotificationMessage(2), "next");
    for (int day : {3, 5, 7}) {
        EXPECT_EQ(QNLocalNotification::getNotificationMessage(day), "odd");
    }
    for (int day : {4, 6, 8}) {
        EXPECT_EQ(QNLocalNotification::getNotificationMessage(day), "even");
    }
    messages["notifi:nextday"] = "Come back!|||Your board waits.|||";
    std::map<std::string, int> seen;
    // Each call picks a piece at random; 200 draws make it practically impossible to miss one of
    // two equally likely pieces.
    for (int i = 0; i < 200; ++i) {
        ++seen[QNLocalNotification::getNotificationMessage(2)];
    }
    EXPECT_EQ(seen.size(), 2u);  // the empty piece after the last separator is never chosen
    // Indexing a map inserts a missing key, so the size had to be checked before these reads.
    EXPECT_GT(seen["Come back!"], 0);
    EXPECT_GT(seen["Your board waits."], 0);
}

TEST_F(LocalNotificationTest, LeavingSchedulesSevenRemindersWithTheSoundWhenItShips) {
    engine::FileUtils::getInstance()->setDefaultResourceRootPath(
        std::string(CRUMBVALE_RESOURCES_DIR) + "/");
    QNLocalNotification::setLocalClock([] { return at(10); });
    QNLocalNotification::setLocalNotification();
    // The second field is the delay in seconds from the fixed 10:00: day 3 is 50 hours or 180000,
    // day 4 is 80 hours or 288000.
    EXPECT_EQ(log->sent, (std::vector<std::string>{
                             "50 next|86400.000000|0|sound:notifi.mp3",
                             "50 odd|180000.000000|0|sound:notifi.mp3",
                             "50 even|288000.000000|0|sound:notifi.mp3",
                             "50 odd|352800.000000|0|sound:notifi.mp3",
                             "50 even|460800.000000|0|sound:notifi.mp3",
                             "50 odd|525600.000000|0|sound:notifi.mp3",
                             "50 even|633600.000000|0|sound:notifi.mp3",
                         }));

    // Without the sound file, no sound; a day without text is skipped.
    log->sent.clear();
    engine::FileUtils::getInstance()->setDefaultResourceRootPath("/nonexistent/");
    // Days 4, 6 and 8 share this text, so removing one entry drops three of the seven reminders.
    messages.erase("notifi:fourthday");
    QNLocalNotification::setLocalNotification();
    EXPECT_EQ(log->sent, (std::vector<std::string>{
                             "50 next|86400.000000|0|",
                             "50 odd|180000.000000|0|",
                             "50 odd|352800.000000|0|",
                             "50 odd|525600.000000|0|",
                         }));

    log->sent.clear();
    QNLocalNotification::clearLocalNotification();
    QNLocalNotification::registerNotification();
    EXPECT_EQ(log->sent, (std::vector<std::string>{"49 ", "123 "}));
}

TEST_F(LocalNotificationTest, TheSystemClockGivesTheLocalTimeOfDay) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const long secondsToday = local.tm_hour * kHour + local.tm_min * 60L + local.tm_sec;
    const long got = QNLocalNotification::getLocalTime() % kDay;
    const long apart = std::labs(got - secondsToday);
    // The two clock readings may fall on either side of midnight: 86399 and 1 are 86398 apart, but
    // 86400 - 86398 gives the real 2 seconds.
    EXPECT_LE(std::min(apart, kDay - apart), 2);
}

}  // namespace
