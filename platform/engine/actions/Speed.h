#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Runs an interval action faster (speed > 1) or slower; its time is scaled, not its steps.
class Speed : public Action {
public:
    static Speed* create(ActionInterval* action, float speed);

    float getSpeed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }
    ActionInterval* getInnerAction() const;

    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void abandon() override;
    Speed* clone() const override;
    // Null when the inner action has no reverse.
    Speed* reverse() const override;

private:
    friend class engine::Creator;
    Speed() = default;
    RefPtr<ActionInterval> inner_;
    float speed_ = 1;
};

}  // namespace engine
