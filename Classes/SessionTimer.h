#pragma once

#include "engine/base/Ref.h"

// The two session timers of the application: 2 s after a launch (session start) or a return
// after a long absence (session resume) the host refreshes its more-games data and checks
// whether to ask for a rating. Owned by the application delegate; main thread only.
class SessionTimer : public engine::Ref {
public:
    static constexpr float kDelay = 2.0f;
    static constexpr const char* kStartKey = "SessionTimer:start";
    static constexpr const char* kResumeKey = "SessionTimer:resume";

    static SessionTimer* create();
    ~SessionTimer() override;

    virtual bool init();
    // Each runs its callback once, kDelay seconds from now; arming again restarts the wait.
    virtual void sessionStart();
    virtual void sessionResume();
    virtual void onSessionStartTimer(float dt);
    virtual void onSessionResumeTimer(float dt);

protected:
    friend class engine::Creator;
    SessionTimer() = default;

private:
    void arm(const char* key, void (SessionTimer::*callback)(float));
    // What both timers do.
    void refreshHostSession();
};
