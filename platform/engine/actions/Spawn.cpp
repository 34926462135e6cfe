/*
 * Drives several actions side by side on one target and one clock. Starting begins them all; each
 * update turns the shared t into a local time for every part not yet finished. The finished_
 * flags, in step with actions_ by index, record which parts have ended, so that neither a later
 * update nor the final stop touches them again. The longest parts are left running until stop()
 * ends them.
 */
#include "engine/actions/Spawn.h"

#include <algorithm>

namespace engine {

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* spawn = engine::create<Spawn>();
    float longest = 0;
    for (FiniteTimeAction* action : actions) {
        if (action == nullptr) {
            continue;
        }
        spawn->actions_.emplace_back(action);
        longest = std::max(longest, action->getDuration());
    }
    spawn->finished_.assign(spawn->actions_.size(), 0);
    spawn->initWithDuration(longest);
    return spawn;
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    return create(std::vector<FiniteTimeAction*>{first, second});
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Clearing the flags lets the same spawn be started again after a full run.
    std::fill(finished_.begin(), finished_.end(), 0);
    for (auto& action : actions_) {
        action->startWithTarget(target);
    }
}

void Spawn::stop() {
    if (target_ != nullptr) {
        for (size_t i = 0; i < actions_.size(); ++i) {
            if (!finished_[i]) {
                // Set before the call, so a stop() that comes back in from the part's own stop
                // skips this part.
                finished_[i] = 1;
                actions_[i]->stop();
            }
        }
    }
    ActionInterval::stop();
}

void Spawn::abandon() {
    ActionInterval::abandon();
    for (auto& action : actions_) {
        action->abandon();
    }
}

void Spawn::update(float t) {
    if (target_ == nullptr) {
        return;
    }
    const unsigned runId = getRunId();
    const double time = static_cast<double>(t) * duration_;
    // The interruption check comes before each part, so a call-back that ends this run keeps the
    // remaining parts from being updated.
    for (size_t i = 0; i < actions_.size() && !isInterrupted(runId); ++i) {
        if (finished_[i]) {
            continue;
        }
        FiniteTimeAction* action = actions_[i];
        const double length = action->getDuration();
        // The longest part follows t itself, overshoot included; shorter ones end at their time,
        // instants at once.
        float local = 1;
        if (length > 0 && t != 1) {
            // With a duration of 2 and a part 0.5 long, t = 0.1 is time 0.2 and gives local 0.4.
            // At t = 0.3 local would be 1.2, so the part is finished at exactly 1 instead.
            local = length >= duration_ ? t : static_cast<float>(time / length);
        }
        if (length == 0 || (local >= 1 && length < duration_)) {
            finished_[i] = 1;
            action->update(1);
            if (!isInterrupted(runId)) {
                action->stop();
            }
        } else {
            action->update(local);
        }
    }
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(actions_.size());
    for (const auto& action : actions_) {
        copies.push_back(action->clone());
    }
    return create(copies);
}

Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    reversed.reserve(actions_.size());
    for (const auto& action : actions_) {
        FiniteTimeAction* back = action->reverse();
        // One part without a reverse makes the whole result null, rather than a spawn that lacks a
        // part.
        if (back == nullptr) {
            return nullptr;
        }
        reversed.push_back(back);
    }
    return create(reversed);
}

}  // namespace engine
