#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

// Something that changes a node over time. The action manager steps it every frame until it is
// done; composite actions drive their parts through update(t) instead.
class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    // A fresh copy that has not started; autoreleased.
    virtual Action* clone() const = 0;
    // The action that undoes this one (autoreleased), or null when it has none (the To actions).
    virtual Action* reverse() const = 0;

    virtual bool isDone() const { return true; }
    // Binds the action to `target` and resets its progress; called again on every restart.
    virtual void startWithTarget(Node* target);
    // Called once when the action ends or is removed; the target is forgotten.
    virtual void stop();
    // One frame of `dt` seconds.
    virtual void step(float dt);
    // Progress t from 0 to 1 (eases may overshoot both ends).
    virtual void update(float t);

    Node* getTarget() const { return target_; }
    void setTarget(Node* target) { target_ = target; }
    // The node the action was started on; stays after stop() so the manager can find it.
    Node* getOriginalTarget() const { return originalTarget_; }
    void setOriginalTarget(Node* target) { originalTarget_ = target; }

    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // The manager calls this when it drops the action while it may be running (a call-back
    // stopping its own sequence). Composites pass it on and stop driving their parts, so nothing
    // more of a stopped action happens, not even later parts due in the same frame.
    virtual void abandon() { abandoned_ = true; }
    bool isAbandoned() const { return abandoned_; }

protected:
    Action() = default;

    // Counts starts. A composite notes it before calling into its parts and stops driving them
    // when it changed: a call-back removed the action and ran it again meanwhile.
    unsigned getRunId() const { return runId_; }
    bool isInterrupted(unsigned runId) const { return abandoned_ || runId_ != runId; }

    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    bool abandoned_ = false;
    unsigned runId_ = 0;

private:
    int tag_ = INVALID_TAG;
};

// An action with a length in seconds (0 for instant actions).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float duration) { duration_ = duration; }

    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override = 0;

protected:
    FiniteTimeAction() = default;

    float duration_ = 0;
};

}  // namespace engine
