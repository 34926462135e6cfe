#include "qn/DateChangeTimer.h"

#include <ctime>
#include <utility>

namespace {

constexpr long kDay = 86400;
constexpr long kLastSecond = kDay - 1;  // 23:59:59
// Readings further apart than this mean the clock was changed or the app slept: no catching up.
constexpr long kMaxCatchUp = 5;

DateChangeTimer*& sharedSlot() {
    static DateChangeTimer* shared = nullptr;
    return shared;
}

DateChangeTimer::LocalClock& localClock() {
    static DateChangeTimer::LocalClock clock;
    return clock;
}

long localNow() {
    if (localClock()) {
        return localClock()();
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<long>(timegm(&local));
}

long dayOf(long t) {
    return t >= 0 ? t / kDay : (t - kDay + 1) / kDay;
}

long secondOfDay(long t) {
    return ((t % kDay) + kDay) % kDay;
}

}  // namespace

DateChangeTimer* DateChangeTimer::getInstance(Delegate* delegate) {
    DateChangeTimer*& shared = sharedSlot();
    if (shared == nullptr) {
        shared = new DateChangeTimer();  // the slot's reference, for the life of the app
        shared->init();
        shared->onEnter();
    }
    if (delegate != nullptr) {
        shared->delegate_ = delegate;
    }
    return shared;
}

void DateChangeTimer::destroyInstance() {
    DateChangeTimer*& shared = sharedSlot();
    if (shared != nullptr) {
        shared->unscheduleAllCallbacks();
        shared->onExit();
        shared->release();
        shared = nullptr;
    }
}

void DateChangeTimer::setLocalClock(LocalClock clock) {
    localClock() = std::move(clock);
}

void DateChangeTimer::scheduleDateChangeCheck() {
    hasReading_ = false;
    schedule([this](float) { dateChangeCheck(); }, kInterval, kScheduleKey);
}

void DateChangeTimer::dateChangeCheck() {
    const long now = localNow();
    if (hasReading_ && now == lastReading_) {
        return;  // a frame that caught up two checks within one second
    }
    bool lastSecondReached = secondOfDay(now) == kLastSecond;
    bool midnightReached = secondOfDay(now) == 0;
    if (hasReading_ && now > lastReading_ && now - lastReading_ <= kMaxCatchUp) {
        // Stepped over: the 23:59:59 after the last reading, or the start of a new day.
        const long lastSecondOfThatDay = dayOf(lastReading_) * kDay + kLastSecond;
        lastSecondReached =
            lastSecondReached || (lastReading_ < lastSecondOfThatDay && now > lastSecondOfThatDay);
        midnightReached = midnightReached || dayOf(now) != dayOf(lastReading_);
    }
    hasReading_ = true;
    lastReading_ = now;
    if (delegate_ == nullptr) {
        return;
    }
    if (lastSecondReached) {
        delegate_->sendSorvaneEventEnterBackground();
    }
    if (midnightReached) {
        delegate_->sendSorvaneEventEnterForeground();
    }
}
