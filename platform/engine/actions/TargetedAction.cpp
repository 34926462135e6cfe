/*
 * Lets an action run on a fixed node while this wrapper itself is started on a different one. The
 * base class gets the node passed in, the inner action gets forcedTarget_, and both share the same
 * t and duration. innerRunning_ links the calls: starting sets it, and updates and stops reach the
 * inner action only while it is set.
 */
#include "engine/actions/TargetedAction.h"

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
    if (target == nullptr || action == nullptr) {
        ENGINE_LOGE("TargetedAction", "TargetedAction needs a node and an action");
        return nullptr;
    }
    auto* targeted = engine::create<TargetedAction>();
    targeted->forcedTarget_ = target;
    targeted->inner_ = action;
    targeted->initWithDuration(action->getDuration());
    return targeted;
}

TargetedAction::~TargetedAction() = default;

void TargetedAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(forcedTarget_);
    innerRunning_ = true;
}

void TargetedAction::stop() {
    if (innerRunning_) {
        inner_->stop();
        // Cleared so that a second stop() does not stop the inner action twice.
        innerRunning_ = false;
    }
    ActionInterval::stop();
}

void TargetedAction::abandon() {
    ActionInterval::abandon();
    inner_->abandon();
}

void TargetedAction::update(float t) {
    if (innerRunning_) {
        inner_->update(t);
    }
}

TargetedAction* TargetedAction::clone() const {
    // The copy acts on the same node but has its own inner action, so cloning a node's actions for
    // another node does not redirect this one.
    return TargetedAction::create(forcedTarget_, inner_->clone());
}

TargetedAction* TargetedAction::reverse() const {
    FiniteTimeAction* back = inner_->reverse();
    return back != nullptr ? TargetedAction::create(forcedTarget_, back) : nullptr;
}

}  // namespace engine
