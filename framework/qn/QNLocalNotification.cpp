/*
 * Turns one reading of the local clock into delays for days 2 to 8, pairs each delay with a text,
 * and passes both to ZTUtils for scheduling. The texts come through a replaceable message source
 * kept in a function-local static, as is the clock. With no source set the texts are empty and no
 * reminder is added, so setMessageSource has to run before setLocalNotification. Scheduling does
 * not remove earlier reminders; clearLocalNotification is a separate call.
 */
#include "qn/QNLocalNotification.h"

#include <ctime>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "zt/ZTUtils.h"

namespace {

constexpr long kDay = 86400;
// Before this time of day a reminder counts its days from the day before (night owls).
constexpr long kMorning = 21600;        // 06:00
constexpr long kFirstReminder = 79200;  // 22:00
// One second before 22:00, so the strict comparison against it holds from 22:00:00 on.
constexpr long kLateEvening = 79199;
constexpr long kNoon = 43200;
constexpr long kEvening = 64800;  // 18:00
constexpr const char* kSoundFile = "sound/notifi.mp3";
constexpr const char* kSoundName = "sound:notifi.mp3";
constexpr const char* kAlternativeSeparator = "|||";

QNLocalNotification::MessageSource& messageSource() {
    static QNLocalNotification::MessageSource source;
    return source;
}

QNLocalNotification::LocalClock& localClock() {
    static QNLocalNotification::LocalClock clock;
    return clock;
}

// The local date and time read as UTC, without touching the process time zone.
long systemLocalTime() {
    // At 14:00 local time in a UTC+2 zone the result is the count for 14:00 UTC, so its remainder
    // by kDay is 50400, the local time of day.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<long>(timegm(&local));
}

// "a|||b|||" gives "a" and "b", but "|||a" gives "" and "a": only the last piece is dropped when
// empty. Picking an empty piece makes setLocalNotification skip that day.
std::vector<std::string> splitAlternatives(const std::string& text) {
    std::vector<std::string> pieces;
    const std::string separator = kAlternativeSeparator;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            if (start < text.size()) {
                pieces.push_back(text.substr(start));  // an empty last piece is dropped
            }
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

}  // namespace

void QNLocalNotification::registerNotification() {
    ZTUtils::registerNotification();
}

void QNLocalNotification::clearLocalNotification() {
    ZTUtils::clearAllLocalNotifications();
}

void QNLocalNotification::setLocalNotification() {
    const long now = getLocalTime();
    const bool hasSound = engine::FileUtils::getInstance()->isFileExist(kSoundFile);
    for (int day = kFirstDay; day <= kLastDay; ++day) {
        const std::string message = getNotificationMessage(day);
        if (message.empty()) {
            ENGINE_LOGD("ZTUtils", "%s: no text for %s", "setLocalNotification",
                        getNotificationMessageKey(day).c_str());
            continue;
        }
        ZTUtils::addLocalNotification(message.c_str(),
                                      static_cast<double>(getNotificationDelay(now, day)), false,
                                      hasSound ? kSoundName : nullptr);
    }
}

long QNLocalNotification::getNotificationDelay(long localTime, int day) {
    // The remainder of a negative number is negative in C++, so a day is added and reduced again:
    // -3600 becomes 82800, and s stays within 0..86399.
    const long s = ((localTime % kDay) + kDay) % kDay;
    // At 23:00 the delay is 79200 + 86400 - 82800 = 82800, 23 hours; at 10:00 it is a full day; at
    // 02:00 it is 79200 - 7200 = 72000, 20 hours.
    if (day == kFirstDay) {
        if (s > kLateEvening) {
            return kFirstReminder + kDay - s;  // tomorrow 22:00
        }
        if (s > kMorning) {
            return kDay;  // same time tomorrow
        }
        return kFirstReminder - s;  // today 22:00
    }
    if (day < kFirstDay || day > kLastDay) {
        return 0;
    }
    const long base = (day % 2 == 1) ? kNoon : kEvening;
    // For day 3 at 10:00, two days ahead give 43200 + 172800 - 36000 = 180000, noon in 50 hours.
    // At 02:00 one day ahead gives 122400, noon tomorrow. Exactly 06:00:00 still counts as night.
    const long daysAhead = s > kMorning ? day - 1 : day - 2;
    return base + daysAhead * kDay - s;
}

std::string QNLocalNotification::getNotificationMessageKey(int day) {
    if (day == kFirstDay) {
        return "notifi:nextday";
    }
    return day % 2 == 1 ? "notifi:thirdday" : "notifi:fourthday";
}

std::string QNLocalNotification::getNotificationMessage(int day) {
    const MessageSource& source = messageSource();
    const std::string text = source ? source(getNotificationMessageKey(day)) : std::string();
    if (text.find(kAlternativeSeparator) == std::string::npos) {
        return text;
    }
    const std::vector<std::string> pieces = splitAlternatives(text);
    if (pieces.empty()) {
        return {};
    }
    return pieces[static_cast<std::size_t>(ZTUtils::randomInt(static_cast<int>(pieces.size())))];
}

void QNLocalNotification::setMessageSource(MessageSource source) {
    messageSource() = std::move(source);
}

void QNLocalNotification::setLocalClock(LocalClock clock) {
    localClock() = std::move(clock);
}

long QNLocalNotification::getLocalTime() {
    const LocalClock& clock = localClock();
    return clock ? clock() : systemLocalTime();
}
