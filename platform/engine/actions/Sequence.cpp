#include "engine/actions/Sequence.h"

#include <algorithm>

namespace engine {

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* sequence = new Sequence();
    double total = 0;
    for (FiniteTimeAction* action : actions) {
        if (action == nullptr) {
            continue;
        }
        sequence->actions_.emplace_back(action);
        total += std::max(0.0f, action->getDuration());
        sequence->ends_.push_back(total);
    }
    sequence->initWithDuration(static_cast<float>(total));
    sequence->autorelease();
    return sequence;
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    return create(std::vector<FiniteTimeAction*>{first, second});
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = -1;
}

void Sequence::stop() {
    if (current_ >= 0 && target_ != nullptr) {
        actions_[current_]->stop();
    }
    current_ = -1;
    ActionInterval::stop();
}

void Sequence::abandon() {
    ActionInterval::abandon();
    for (auto& action : actions_) {
        action->abandon();
    }
}

size_t Sequence::findPart(double time) const {
    const double reached = time + kTimeEpsilon;
    // Most frames stay in the running part.
    if (current_ >= 0 && reached < ends_[current_] &&
        (current_ == 0 || reached >= ends_[current_ - 1])) {
        return static_cast<size_t>(current_);
    }
    for (size_t i = 0; i < ends_.size(); ++i) {
        if (reached < ends_[i]) {
            return i;
        }
    }
    return ends_.size() - 1;
}

void Sequence::startPart(size_t index) {
    current_ = static_cast<int>(index);
    actions_[index]->startWithTarget(target_);
}

bool Sequence::finishPart(size_t index, float t, unsigned runId) {
    actions_[index]->update(t);
    if (isInterrupted(runId)) {
        return false;
    }
    actions_[index]->stop();
    return true;
}

void Sequence::update(float t) {
    if (actions_.empty() || target_ == nullptr) {
        return;
    }
    const unsigned runId = getRunId();
    const size_t last = actions_.size() - 1;
    const double time = static_cast<double>(t) * duration_;

    // The part that owns this moment: the first that ends after it. The end of the whole
    // sequence belongs to the last part, and so does any overshoot of an ease.
    size_t part = last;
    if (t < 1) {
        part = findPart(time);
    }

    if (current_ < static_cast<int>(part)) {
        // Forward: finish the running part, pass through the ones in between, start the new one.
        if (current_ >= 0 && !finishPart(current_, 1, runId)) {
            return;
        }
        for (size_t i = current_ + 1; i < part; ++i) {
            startPart(i);
            if (!finishPart(i, 1, runId)) {
                return;
            }
        }
        startPart(part);
    } else if (current_ > static_cast<int>(part)) {
        // Backward (a reversed or overshooting ease): unwind to the part's start.
        if (!finishPart(current_, 0, runId)) {
            return;
        }
        for (size_t i = current_ - 1; i > part; --i) {
            startPart(i);
            if (!finishPart(i, 0, runId)) {
                return;
            }
        }
        startPart(part);
    }

    const double start = part == 0 ? 0.0 : ends_[part - 1];
    const double length = ends_[part] - start;
    // The end is exact; an overshoot past it (t > 1) goes on into the last part.
    float local = 1;
    if (length > 0 && t != 1) {
        local = static_cast<float>((time - start) / length);
    }
    actions_[part]->update(local);
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(actions_.size());
    for (const auto& action : actions_) {
        copies.push_back(action->clone());
    }
    return create(copies);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    reversed.reserve(actions_.size());
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        FiniteTimeAction* back = (*it)->reverse();
        if (back == nullptr) {
            return nullptr;
        }
        reversed.push_back(back);
    }
    return create(reversed);
}

}  // namespace engine
