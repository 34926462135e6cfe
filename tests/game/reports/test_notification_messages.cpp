/*
 * Checks that each reminder day has a shipped text and that the message picked for the day is one
 * piece of it, with no "|||" separator left inside.
 */
#include <gtest/gtest.h>

#include <string>

#include "../GameTestEnvironment.h"
#include "LocalNotificationMessages.h"
#include "config/ConfigLanguageSetting.h"
#include "qn/QNLocalNotification.h"

namespace {

class NotificationMessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.setUp();
        LocalNotificationMessages::install();
    }
    void TearDown() override {
        // Takes out the source that install() put in place, so later tests don't get its texts.
        QNLocalNotification::setMessageSource(nullptr);
        world.tearDown();
    }
    GameTestEnvironment world;
};

TEST_F(NotificationMessagesTest, EveryReminderDayHasAShippedText) {
    // Both ends are included, so widening the range of days also demands texts for the new days.
    for (int day = QNLocalNotification::kFirstDay; day <= QNLocalNotification::kLastDay; ++day) {
        const std::string key = QNLocalNotification::getNotificationMessageKey(day);
        const std::string all = LocalNotificationMessages::text(key);
        ASSERT_FALSE(all.empty()) << key;
        const std::string chosen = QNLocalNotification::getNotificationMessage(day);
        EXPECT_FALSE(chosen.empty()) << key;
        EXPECT_EQ(chosen.find("|||"), std::string::npos) << key;
        // The chosen message must occur word for word in the day's full text.
        EXPECT_NE(all.find(chosen), std::string::npos) << key;
    }
    EXPECT_EQ(LocalNotificationMessages::text("notifi:nosuchday"), "");
}

}  // namespace
