/*
 * Moves a ProgressTimer from the percentage it shows at the start to a fixed end value, in
 * proportion to t.
 */
#include "engine/actions/ProgressTo.h"

#include "engine/drawables/ProgressTimer.h"

namespace engine {

ProgressTo* ProgressTo::create(float duration, float percentage) {
    auto* action = engine::create<ProgressTo>();
    action->initWithDuration(duration);
    action->to_ = percentage;
    return action;
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* timer = dynamic_cast<ProgressTimer*>(target);
    // Read at each start, so a restarted action continues from the current value: from 30 to 80, t
    // = 0.5 gives 55.
    from_ = timer != nullptr ? timer->getPercentage() : 0.0f;
}

void ProgressTo::update(float t) {
    if (auto* timer = dynamic_cast<ProgressTimer*>(target_)) {
        timer->setPercentage(from_ + (to_ - from_) * t);
    }
}

ProgressTo* ProgressTo::clone() const {
    return create(duration_, to_);
}

ProgressTo* ProgressTo::reverse() const {
    return nullptr;
}

}  // namespace engine
