#pragma once

#include <functional>
#include <string>

// The week of reminders the game leaves behind when the player goes away: seven local
// notifications at fixed times of day, with texts from the game's message table. Main thread.
//
// The texts live in the game's tables, above the framework: the game hands them in through
// setMessageSource (LocalNotificationMessages in Classes does it).
class QNLocalNotification {
public:
    // Text of a message key ("notifi:nextday"), "" when there is none.
    using MessageSource = std::function<std::string(const std::string& key)>;
    // Local wall-clock time as a plain count of seconds (local date and time read as if UTC).
    using LocalClock = std::function<long()>;

    static constexpr int kFirstDay = 2;
    static constexpr int kLastDay = 8;

    QNLocalNotification() = delete;

    // Asks the host for permission to notify.
    static void registerNotification();
    // Removes every reminder scheduled earlier (at launch).
    static void clearLocalNotification();
    // Schedules the reminders of days 2 to 8 (when the game goes to the background). A day
    // whose message is missing is skipped with a log line.
    static void setLocalNotification();

    // Seconds from `localTime` until the reminder of `day` (2..8; 0 for any other day).
    static long getNotificationDelay(long localTime, int day);
    // The text of the reminder of `day`: one of its "|||"-separated alternatives at random.
    static std::string getNotificationMessage(int day);
    // The message key of `day`: "notifi:nextday", "notifi:thirdday" or "notifi:fourthday".
    static std::string getNotificationMessageKey(int day);

    static void setMessageSource(MessageSource source);
    // Replaces the clock (tests); an empty function restores the system's local time.
    static void setLocalClock(LocalClock clock);
    static long getLocalTime();
};
