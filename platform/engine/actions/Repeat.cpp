/*
 * Runs an inner action again and again by stopping and restarting it. Repeat has a fixed length
 * and turns its own progress into a round number plus a fraction, whereas RepeatForever passes
 * frame time straight to the inner action and carries the surplus into the next round. Both take
 * the run id before calling the inner action and check it afterwards, because a call-back may end
 * the run.
 */
#include "engine/actions/Repeat.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace engine {

namespace {

constexpr const char* kLogTag = "Repeat";

// Rounds of a repeat-forever done within one frame before the rest of the frame is dropped; a
// tiny inner duration must not stall the frame.
constexpr int kMaxRoundsPerStep = 1000;

}  // namespace

// --- Repeat ---

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (action == nullptr) {
        ENGINE_LOGE(kLogTag, "Repeat of a null action: nothing to repeat");
        return nullptr;
    }
    auto* repeat = engine::create<Repeat>();
    repeat->inner_ = action;
    repeat->times_ = times;
    repeat->initWithDuration(action->getDuration() * static_cast<float>(times));
    return repeat;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    // With zero times the inner action is never started, so stop() must not stop it either.
    innerRunning_ = times_ > 0;
    if (innerRunning_) {
        inner_->startWithTarget(target);
    }
}

void Repeat::stop() {
    if (innerRunning_ && target_ != nullptr) {
        inner_->stop();
    }
    innerRunning_ = false;
    ActionInterval::stop();
}

void Repeat::abandon() {
    ActionInterval::abandon();
    inner_->abandon();
}

void Repeat::update(float t) {
    if (target_ == nullptr || times_ == 0) {
        return;
    }
    const double rounds = static_cast<double>(t) * times_;
    // Rounds wholly behind us now; all of them at the end.
    unsigned due = times_;
    if (t < 1) {
        const double length = inner_->getDuration();
        // The tolerance is a time, so it is divided by the round length to become a share of a
        // round. A zero length would divide by zero.
        const double reached = length > 0 ? rounds + kTimeEpsilon / length : rounds;
        // An ease can push t below 0, and converting a negative number to unsigned is undefined.
        due = reached <= 0 ? 0 : std::min(times_, static_cast<unsigned>(std::floor(reached)));
    }
    const unsigned runId = getRunId();
    while (completed_ < due) {
        // Brings the round to its exact end even when the frame jumped past it. With 4 rounds and
        // t = 0.625, rounds is 2.5: two rounds are finished here and the third then gets 0.5.
        inner_->update(1);
        if (isInterrupted(runId)) {
            return;
        }
        ++completed_;
        // The last round is not stopped here; innerRunning_ stays set and stop() does it.
        if (completed_ < times_) {
            inner_->stop();
            inner_->startWithTarget(target_);
        }
    }
    if (completed_ < times_) {
        inner_->update(static_cast<float>(rounds - completed_));
    }
}

Repeat* Repeat::clone() const {
    return Repeat::create(inner_->clone(), times_);
}

Repeat* Repeat::reverse() const {
    // Null when the inner action has no reverse, as with MoveTo.
    FiniteTimeAction* back = inner_->reverse();
    return back != nullptr ? Repeat::create(back, times_) : nullptr;
}

// --- RepeatForever ---

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (action == nullptr) {
        ENGINE_LOGE(kLogTag, "RepeatForever of a null action: nothing to repeat");
        return nullptr;
    }
    auto* repeat = engine::create<RepeatForever>();
    repeat->inner_ = action;
    return repeat;
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (target_ != nullptr) {
        inner_->stop();
    }
    ActionInterval::stop();
}

void RepeatForever::abandon() {
    ActionInterval::abandon();
    inner_->abandon();
}

void RepeatForever::step(float dt) {
    if (target_ == nullptr) {
        return;
    }
    const unsigned runId = getRunId();
    inner_->step(dt);
    for (int round = 0; round < kMaxRoundsPerStep && !isInterrupted(runId) && inner_->isDone();
         ++round) {
        // Taken before the restart begins a new count. A 0.5 s action at 0.6 s leaves about 0.1 s
        // for the next round.
        double over = static_cast<double>(inner_->getElapsed()) - inner_->getDuration();
        inner_->stop();
        inner_->startWithTarget(target_);
        // A zero-length round runs once per frame. Otherwise the new round starts now: its first
        // tick starts the clock and the time left over goes into it.
        if (inner_->getDuration() <= 0) {
            break;
        }
        inner_->step(0);
        if (over > 0 && !isInterrupted(runId)) {
            inner_->step(static_cast<float>(over));
        }
    }
}

// Empty because step drives the inner action directly.
void RepeatForever::update(float /*t*/) {}

RepeatForever* RepeatForever::clone() const {
    return RepeatForever::create(inner_->clone());
}

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* back = inner_->reverse();
    return back != nullptr ? RepeatForever::create(back) : nullptr;
}

}  // namespace engine
