#pragma once

#include <functional>
#include <string>

#include "engine/base/Ref.h"

// The target of the utilities' scheduled callbacks: one-shot delayed calls on the main thread,
// and the next-frame call that brings a host answer to game code. One shared instance.
class ZTUtilsTimer : public engine::Ref {
public:
    static constexpr const char* kKeyPrefix = "_utilsTimer";
    static constexpr const char* kStartKey = "_utilsTimerStart";

    static ZTUtilsTimer* getInstance();
    // Unschedules everything of the shared instance and drops it; the next one numbers its
    // timers from 1 again (tests, and the director's reset).
    static void destroyInstance();

    // Runs `fn` once, `delay` seconds from now, under the key "_utilsTimer" + running number
    // (from 1); returns that key ("" and nothing scheduled for an empty function).
    std::string delayExecute(float delay, const std::function<void(float)>& fn);

    // Runs onTimer once at the next frame, which runs `work`. Starting again before that frame
    // replaces the work.
    void start(std::function<void()> work);
    virtual void onTimer(float dt);

private:
    ZTUtilsTimer() = default;
    ~ZTUtilsTimer() override;

    int counter_ = 0;
    std::function<void()> work_;
};
