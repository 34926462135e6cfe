#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Plays an action backwards in time: update(t) drives it with 1 - t.
class ReverseTime : public ActionInterval {
public:
    static ReverseTime* create(FiniteTimeAction* action);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void abandon() override;
    ReverseTime* clone() const override;
    // The original action, forwards again (a copy).
    ActionInterval* reverse() const override;

private:
    friend class engine::Creator;
    ReverseTime() = default;
    RefPtr<FiniteTimeAction> inner_;
};

}  // namespace engine
