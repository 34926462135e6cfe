#pragma once

#include <functional>
#include <string>

#include "engine/scene/Node.h"

// Splits the tracking session at midnight: once a second it reads the local time and tells the
// delegate "background" at 23:59:59 and "foreground" at 00:00:00. A node that is never added
// to a scene (it is entered by hand so its timer runs); one instance for the life of the app.
//
// A frame that lands late can step over 23:59:59 or over midnight itself; the check then
// reports what it stepped over, in order, as long as the readings are a few seconds apart.
class DateChangeTimer : public engine::Node {
public:
    // What the application does at the split (its tracking events).
    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void sendSorvaneEventEnterBackground() = 0;
        virtual void sendSorvaneEventEnterForeground() = 0;
    };

    // Local wall-clock time as a plain count of seconds (local date and time read as if UTC).
    using LocalClock = std::function<long()>;

    static constexpr const char* kScheduleKey = "DateChange";
    static constexpr float kInterval = 1.0f;

    // Created on first use with `delegate`; later calls keep the first instance and take the
    // delegate given (a null delegate keeps the current one).
    static DateChangeTimer* getInstance(Delegate* delegate);
    // Drops the instance (tests).
    static void destroyInstance();

    // Every second, forever, under "DateChange"; scheduling again replaces the earlier one and
    // forgets the last reading (the app was away: nothing was stepped over).
    void scheduleDateChangeCheck();
    void dateChangeCheck();

    // Replaces the clock (tests); an empty function restores the system's local time.
    static void setLocalClock(LocalClock clock);

private:
    DateChangeTimer() = default;

    Delegate* delegate_ = nullptr;
    bool hasReading_ = false;
    long lastReading_ = 0;
};
