/*
 * Wraps an interval action and multiplies each time delta by a factor before passing it on; the
 * inner action keeps the clock and alone decides when the wrapper is done.
 */
#include "engine/actions/Speed.h"

#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"

namespace engine {

Speed* Speed::create(ActionInterval* action, float speed) {
    if (action == nullptr) {
        ENGINE_LOGE("Speed", "Speed of a null action: nothing to run");
        return nullptr;
    }
    auto* wrapper = engine::create<Speed>();
    wrapper->inner_ = action;
    wrapper->speed_ = speed;
    return wrapper;
}

ActionInterval* Speed::getInnerAction() const {
    return inner_;
}

bool Speed::isDone() const {
    return inner_->isDone();
}

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void Speed::stop() {
    if (target_ != nullptr) {
        inner_->stop();
    }
    Action::stop();
}

void Speed::abandon() {
    Action::abandon();
    inner_->abandon();
}

void Speed::step(float dt) {
    if (target_ != nullptr) {
        // The factor is read on each step, so setSpeed during a run affects only the time still to
        // come. At speed 2, a delta of 0.1 reaches the inner action as 0.2.
        inner_->step(dt * speed_);
    }
}

Speed* Speed::clone() const {
    return Speed::create(inner_->clone(), speed_);
}

Speed* Speed::reverse() const {
    ActionInterval* back = inner_->reverse();
    // The factor is kept, so the way back runs at the same pace.
    return back != nullptr ? Speed::create(back, speed_) : nullptr;
}

}  // namespace engine
