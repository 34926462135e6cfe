/*
 * Runs an inner interval action on a bent clock: the wrapper takes over its duration, keeps the
 * time itself, forwards start, stop and abandon, and passes ease(t) to the inner update.
 */
#include "engine/actions/ActionEase.h"

namespace engine {

void ActionEase::initWithAction(ActionInterval* action) {
    initWithDuration(action->getDuration());
    inner_ = action;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    if (target_ != nullptr) {
        inner_->stop();
    }
    ActionInterval::stop();
}

void ActionEase::abandon() {
    ActionInterval::abandon();
    inner_->abandon();
}

void ActionEase::update(float t) {
    inner_->update(ease(t));
}

}  // namespace engine
