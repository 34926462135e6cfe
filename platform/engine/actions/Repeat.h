#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Runs the inner action `times` times back to back. Each round ends exactly (update(1)) and the
// next starts afresh from wherever the target then is, so a repeated MoveBy adds up.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);

    FiniteTimeAction* getInnerAction() const { return inner_; }
    unsigned getTimes() const { return times_; }

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void abandon() override;
    Repeat* clone() const override;
    // Null when the inner action has no reverse.
    Repeat* reverse() const override;

private:
    friend class engine::Creator;
    Repeat() = default;

    RefPtr<FiniteTimeAction> inner_;
    unsigned times_ = 1;
    unsigned completed_ = 0;
    bool innerRunning_ = false;
};

// Restarts the inner action whenever it ends, carrying the time left over into the next round.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);

    ActionInterval* getInnerAction() const { return inner_; }

    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;
    void abandon() override;
    RepeatForever* clone() const override;
    // Null when the inner action has no reverse.
    RepeatForever* reverse() const override;

private:
    friend class engine::Creator;
    RepeatForever() = default;

    RefPtr<ActionInterval> inner_;
};

}  // namespace engine
