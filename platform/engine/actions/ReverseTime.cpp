/*
 * Runs another action from its end back to its start: starting, stopping and abandoning pass
 * through to the inner action, and each update hands it the mirrored time.
 */
#include "engine/actions/ReverseTime.h"

#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"

namespace engine {

ReverseTime* ReverseTime::create(FiniteTimeAction* action) {
    if (action == nullptr) {
        ENGINE_LOGE("ReverseTime", "ReverseTime of a null action: nothing to play");
        return nullptr;
    }
    auto* reverse = engine::create<ReverseTime>();
    reverse->inner_ = action;
    reverse->initWithDuration(action->getDuration());
    return reverse;
}

void ReverseTime::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ReverseTime::stop() {
    // The inner action hears of a stop only while a target is set.
    if (target_ != nullptr) {
        inner_->stop();
    }
    ActionInterval::stop();
}

void ReverseTime::abandon() {
    ActionInterval::abandon();
    inner_->abandon();
}

void ReverseTime::update(float t) {
    if (target_ != nullptr) {
        // At t = 0.25 the inner action is put at 0.75. An ease overshooting to 1.1 reaches it as
        // about -0.1.
        inner_->update(1 - t);
    }
}

ReverseTime* ReverseTime::clone() const {
    return ReverseTime::create(inner_->clone());
}
ActionInterval* ReverseTime::reverse() const {
    // Works on a copy, so this action keeps its own inner action.
    FiniteTimeAction* copy = inner_->clone();
    if (auto* interval = dynamic_cast<ActionInterval*>(copy)) {
        return interval;
    }
    // An instant has no direction; a one-part sequence gives it the interval type.
    return Sequence::create(copy);
}

}  // namespace engine
