/*
 * Holds the base state of an action: a start binds it, a stop clears only target_.
 */
#include "engine/actions/Action.h"

namespace engine {

void Action::startWithTarget(Node* target) {
    originalTarget_ = target;
    target_ = target;
    abandoned_ = false;
    ++runId_;
}

void Action::stop() {
    target_ = nullptr;
}

void Action::step(float /*dt*/) {}

void Action::update(float /*t*/) {}

}  // namespace engine
