/*
 * Sets a ProgressTimer's percentage on a straight line between two values fixed at creation; other
 * targets are ignored.
 */
#include "engine/actions/ProgressFromTo.h"

#include "engine/drawables/ProgressTimer.h"

namespace engine {

ProgressFromTo* ProgressFromTo::create(float duration, float from, float to) {
    // Qualified because plain create would find this class's own static method.
    auto* action = engine::create<ProgressFromTo>();
    action->initWithDuration(duration);
    action->from_ = from;
    action->to_ = to;
    return action;
}

void ProgressFromTo::update(float t) {
    if (auto* timer = dynamic_cast<ProgressTimer*>(target_)) {
        // From 20 to 80, t = 0.25 gives 35.
        timer->setPercentage(from_ + (to_ - from_) * t);
    }
}

ProgressFromTo* ProgressFromTo::clone() const {
    return create(duration_, from_, to_);
}

ProgressFromTo* ProgressFromTo::reverse() const {
    return create(duration_, to_, from_);
}

}  // namespace engine
