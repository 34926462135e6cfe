#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Runs an action on another node than the one it was started on, e.g. to move a second node as
// one step of a sequence. The other node is retained.
class TargetedAction : public ActionInterval {
public:
    static TargetedAction* create(Node* target, FiniteTimeAction* action);
    ~TargetedAction() override;

    Node* getForcedTarget() const { return forcedTarget_; }

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void abandon() override;
    TargetedAction* clone() const override;
    // Null when the action has no reverse.
    TargetedAction* reverse() const override;

private:
    friend class engine::Creator;
    TargetedAction() = default;
    RefPtr<Node> forcedTarget_;
    RefPtr<FiniteTimeAction> inner_;
    bool innerRunning_ = false;
};

}  // namespace engine
