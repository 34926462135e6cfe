#include "engine/actions/Sequence.h"

#include <algorithm>

namespace engine {

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* sequence = engine::create<Sequence>();
    double total = 0;
    for (FiniteTimeAction* action : actions) {
        if (action == nullptr) {
            continue;
        }
        total += std::max(0.0f, action->getDuration());
        sequence->parts_.push_back({action, total});
    }
    sequence->initWithDuration(static_cast<float>(total));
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
        parts_[current_].action->stop();
    }
    current_ = -1;
    ActionInterval::stop();
}

void Sequence::abandon() {
    ActionInterval::abandon();
    for (auto& part : parts_) {
        part.action->abandon();
    }
}

size_t Sequence::findPart(double time) const {
    const double reached = time + kTimeEpsilon;
    // Most frames stay in the running part.
    if (current_ >= 0 && reached < parts_[current_].end &&
        (current_ == 0 || reached >= parts_[current_ - 1].end)) {
        return static_cast<size_t>(current_);
    }
    for (size_t i = 0; i < parts_.size(); ++i) {
        if (reached < parts_[i].end) {
            return i;
        }
    }
    return parts_.size() - 1;
}

void Sequence::startPart(size_t index) {
    current_ = static_cast<int>(index);
    parts_[index].action->startWithTarget(target_);
}

bool Sequence::finishPart(size_t index, float t, unsigned runId) {
    parts_[index].action->update(t);
    if (isInterrupted(runId)) {
        return false;
    }
    parts_[index].action->stop();
    return true;
}

void Sequence::update(float t) {
    if (parts_.empty() || target_ == nullptr) {
        return;
    }
    const unsigned runId = getRunId();
    const size_t last = parts_.size() - 1;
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

    const double start = part == 0 ? 0.0 : parts_[part - 1].end;
    const double length = parts_[part].end - start;
    // The end is exact; an overshoot past it (t > 1) goes on into the last part.
    float local = 1;
    if (length > 0 && t != 1) {
        local = static_cast<float>((time - start) / length);
    }
    parts_[part].action->update(local);
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(parts_.size());
    for (const auto& part : parts_) {
        copies.push_back(part.action->clone());
    }
    return create(copies);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    reversed.reserve(parts_.size());
    for (auto it = parts_.rbegin(); it != parts_.rend(); ++it) {
        FiniteTimeAction* back = it->action->reverse();
        if (back == nullptr) {
            return nullptr;
        }
        reversed.push_back(back);
    }
    return create(reversed);
}

}  // namespace engine
