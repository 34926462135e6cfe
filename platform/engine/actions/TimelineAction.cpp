/*
 * Plays a set of keyframe tracks over a frame range at a fixed frame rate scaled by timeSpeed_.
 * Starting on a node binds each track to the descendants whose tag matches; step() then collects
 * time and turns it into whole frames, each going through advanceOneFrame and arriveAt. An arrival
 * moves the tracks first, then runs the call-backs for that frame, then handles the end of the
 * range. Jumps use showFrame instead, which poses the tracks without any of that. Call-backs may
 * start another range at any point, so playId_ changes with each new play or pause and tells an
 * arrival in progress to give up.
 */
#include "engine/actions/TimelineAction.h"

#include <algorithm>
#include <cstdint>

#include "engine/actions/ActionInterval.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

// More frames than this in one step are dropped (a stalled clock must not hang the frame).
constexpr int kMaxFramesPerStep = 100000;

}  // namespace

TimelineAction* TimelineAction::create() {
    auto* action = engine::create<TimelineAction>();
    return action;
}

// --- playing ---

void TimelineAction::gotoFrameAndPlay(int startIndex) {
    gotoFrameAndPlay(startIndex, duration_, startIndex, loop_);
}

void TimelineAction::gotoFrameAndPlay(int startIndex, bool loop) {
    gotoFrameAndPlay(startIndex, duration_, startIndex, loop);
}

void TimelineAction::gotoFrameAndPlay(int startIndex, int endIndex, bool loop) {
    gotoFrameAndPlay(startIndex, endIndex, startIndex, loop);
}

void TimelineAction::gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex,
                                      bool loop) {
    // The end is raised to at least the start, which std::clamp needs for its bounds. A range of 5
    // to 3 becomes 5 to 5, and a current frame of 9 becomes 5.
    startFrame_ = std::max(0, startIndex);
    endFrame_ = std::max(startFrame_, endIndex);
    currentFrame_ = std::clamp(currentFrameIndex, startFrame_, endFrame_);
    loop_ = loop;
    playing_ = true;
    reachedEnd_ = false;
    // Time left from an earlier range is dropped, so the first frame is held for a full interval.
    sinceFrame_ = 0;
    // Raised before the arrival below: an outer arrival that led here sees the change and stops,
    // while the new one records the new value.
    ++playId_;
    // The starting frame counts as reached, so its events and call-backs run inside this call. If
    // it is also the end and loop is false, play is over when the call returns.
    arriveAt(currentFrame_);
}

void TimelineAction::gotoFrameAndPause(int frameIndex) {
    playing_ = false;
    currentFrame_ = std::max(0, frameIndex);
    // Makes an arrival in progress stop, so it cannot move the tracks off the paused frame.
    ++playId_;
    showFrame(currentFrame_);
}

bool TimelineAction::play(const std::string& animationName, bool loop) {
    const TimelineAnimationInfo* info = getAnimationInfo(animationName);
    if (info == nullptr) {
        return false;
    }
    // The frame numbers are passed by value, so a call-back that removes this animation's entry
    // does not disturb the start.
    gotoFrameAndPlay(info->startIndex, info->endIndex, loop);
    return true;
}

void TimelineAction::pause() {
    playing_ = false;
}

void TimelineAction::resume() {
    // A range that has run out is not resumed; it takes a new gotoFrameAndPlay, which clears
    // reachedEnd_.
    if (!reachedEnd_) {
        playing_ = true;
    }
}

void TimelineAction::setTimeSpeed(float speed) {
    // Negative speeds become 0, which step() treats as standing still and never divides by.
    timeSpeed_ = speed > 0 ? speed : 0;
}

float TimelineAction::getFrameInterval() const {
    return timeSpeed_ > 0 ? 1.0f / (float(kFramesPerSecond) * timeSpeed_) : 0.0f;
}

void TimelineAction::setCurrentFrame(int frameIndex) {
    // Leaves the range, the play state and the collected time alone, so play goes on from here. A
    // frame beyond the range's end makes the next advance loop or finish.
    currentFrame_ = std::max(0, frameIndex);
    showFrame(currentFrame_);
}

// --- tracks and ranges ---

void TimelineAction::addTimeline(Timeline* timeline) {
    if (timeline == nullptr ||
        std::find(timelines_.begin(), timelines_.end(), timeline) != timelines_.end()) {
        return;
    }
    timelines_.emplace_back(timeline);
    timeline->setTimelineAction(this);
}

void TimelineAction::removeTimeline(Timeline* timeline) {
    auto it = std::find(timelines_.begin(), timelines_.end(), timeline);
    if (it != timelines_.end()) {
        (*it)->setTimelineAction(nullptr);
        timelines_.erase(it);
    }
}

std::vector<Timeline*> TimelineAction::getTimelinesByTag(int actionTag) const {
    std::vector<Timeline*> found;
    for (const auto& timeline : timelines_) {
        if (timeline->getActionTag() == actionTag) {
            found.push_back(timeline.get());
        }
    }
    return found;
}

bool TimelineAction::hasTimelinesForTag(int actionTag) const {
    return std::any_of(
        timelines_.begin(), timelines_.end(),
        [actionTag](const RefPtr<Timeline>& t) { return t->getActionTag() == actionTag; });
}

void TimelineAction::addAnimationInfo(const TimelineAnimationInfo& info) {
    // An entry of the same name is replaced.
    animationInfos_[info.name] = info;
}

void TimelineAction::removeAnimationInfo(const std::string& name) {
    animationInfos_.erase(name);
}

bool TimelineAction::isAnimationInfoExists(const std::string& name) const {
    return animationInfos_.count(name) != 0;
}

const TimelineAnimationInfo* TimelineAction::getAnimationInfo(const std::string& name) const {
    auto it = animationInfos_.find(name);
    // Points into the stored entry, so it must not be used after that entry is removed.
    return it == animationInfos_.end() ? nullptr : &it->second;
}

// --- hooks ---

void TimelineAction::setFrameEventCallFunc(std::function<void(TimelineEventFrame*)> fn) {
    frameEventFn_ = std::move(fn);
}

void TimelineAction::setLastFrameCallFunc(std::function<void()> fn) {
    lastFrameFn_ = std::move(fn);
}

void TimelineAction::addFrameEndCallFunc(int frameIndex, const std::string& key,
                                         std::function<void()> fn) {
    auto& list = frameEndFns_[frameIndex];
    for (auto& entry : list) {
        // A key is unique within its frame. Reusing one swaps the function in place and keeps its
        // position in the calling order.
        if (entry.first == key) {
            entry.second = std::move(fn);
            return;
        }
    }
    list.emplace_back(key, std::move(fn));
}

void TimelineAction::removeFrameEndCallFunc(int frameIndex, const std::string& key) {
    auto it = frameEndFns_.find(frameIndex);
    if (it == frameEndFns_.end()) {
        return;
    }
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&key](const auto& entry) { return entry.first == key; }),
               list.end());
    if (list.empty()) {
        frameEndFns_.erase(it);
    }
}

void TimelineAction::removeFrameEndCallFuncs(int frameIndex) {
    frameEndFns_.erase(frameIndex);
}

void TimelineAction::emitFrameEvent(TimelineEventFrame* frame) {
    if (frameEventFn_) {
        auto fn = frameEventFn_;  // the call-back may replace itself
        fn(frame);
    }
}

// --- action ---

TimelineAction* TimelineAction::clone() const {
    TimelineAction* copy = create();
    copyTimelineTo(copy);
    return copy;
}

void TimelineAction::copyTimelineTo(TimelineAction* to) const {
    // Call-backs, the current range and the play state are not carried over. Tracks are cloned
    // because each is tied to one action and its own nodes.
    to->duration_ = duration_;
    to->timeSpeed_ = timeSpeed_;
    to->loop_ = loop_;
    for (const auto& timeline : timelines_) {
        to->addTimeline(timeline->clone());
    }
    to->animationInfos_ = animationInfos_;
}

void TimelineAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    firstTick_ = true;
    sinceFrame_ = 0;
    for (auto& timeline : timelines_) {
        // Old bindings go first, since addNode only adds: without this, a restart on another root
        // would still drive the earlier nodes.
        timeline->setNode(nullptr);
    }
    if (target != nullptr) {
        bindTimelines(target);
    }
    if (playing_) {
        showFrame(currentFrame_);  // told to play before it ran: the new nodes take the pose
    }
}

void TimelineAction::step(float dt) {
    if (firstTick_) {
        // The delta of the first step is thrown away, so the pose set at the start is not cut
        // short by time from before it.
        firstTick_ = false;
        return;
    }
    if (!playing_ || timeSpeed_ <= 0) {
        return;
    }
    RefPtr<TimelineAction> keep(this);  // a hook may stop the action and drop it
    double interval = 1.0 / (double(kFramesPerSecond) * timeSpeed_);
    sinceFrame_ += dt;
    int frames = 0;
    // With an interval of 0.1, 0.03 left over and a delta of 0.25, two frames pass and 0.08 is
    // kept for the next step. The epsilon keeps a frame from slipping to the next step through
    // rounding. playing_ is tested each round because a call-back may pause, while a speed changed
    // there counts only from the next step.
    while (playing_ && sinceFrame_ + ActionInterval::kTimeEpsilon >= interval) {
        sinceFrame_ -= interval;
        if (++frames > kMaxFramesPerStep) {
            // The backlog is discarded too; otherwise the following steps would have to work
            // through it.
            sinceFrame_ = 0;
            break;
        }
        advanceOneFrame();
    }
}

void TimelineAction::advanceOneFrame() {
    if (currentFrame_ >= endFrame_) {
        if (!loop_) {
            playing_ = false;
            reachedEnd_ = true;
            return;
        }
        // The end frame is held for its own interval before the wrap: a looping range of 0 to 3
        // shows 0, 1, 2, 3 and then 0 again, four intervals a round.
        currentFrame_ = startFrame_;
    } else {
        ++currentFrame_;
    }
    arriveAt(currentFrame_);
}

void TimelineAction::arriveAt(int frameIndex) {
    RefPtr<TimelineAction> keep(this);
    // Hooks may start another range; what they start wins over the rest of this arrival.
    unsigned playId = playId_;
    auto changed = [&]() { return playId_ != playId; };
    // A copy, so a call-back may add or remove tracks while this loop runs.
    std::vector<RefPtr<Timeline>> timelines = timelines_;
    for (auto& timeline : timelines) {
        timeline->stepToFrame(frameIndex);
        // A newer play or pause has already posed the tracks, and going on would put some of them
        // back on the old frame.
        if (changed()) {
            return;
        }
    }
    auto it = frameEndFns_.find(frameIndex);
    if (it != frameEndFns_.end()) {
        // Also a copy: a call-back removed by an earlier one in the same arrival still runs this
        // time.
        auto list = it->second;
        for (auto& entry : list) {
            if (entry.second) {
                entry.second();
            }
            if (changed()) {
                return;
            }
        }
    }
    if (frameIndex == endFrame_) {
        // The end is recorded before the last-frame call-back, so a new range started from there
        // is not marked as finished afterwards.
        if (!loop_) {
            reachedEnd_ = true;
            playing_ = false;
        }
        if (lastFrameFn_) {
            auto fn = lastFrameFn_;
            fn();
        }
    }
}

void TimelineAction::showFrame(int frameIndex) {
    std::vector<RefPtr<Timeline>> timelines = timelines_;
    for (auto& timeline : timelines) {
        timeline->gotoFrame(frameIndex);
    }
}

void TimelineAction::bindTimelines(Node* root) {
    // Only descendants are looked at; the root's own tag is not considered.
    for (Node* child : root->getChildren()) {
        int tag = actionTagOf(child);
        // Tag 0 means the node takes no track, but its children may still be visited below.
        if (tag != 0) {
            for (auto& timeline : timelines_) {
                if (timeline->getActionTag() == tag) {
                    timeline->addNode(child);
                }
            }
        }
        if (bindsChildrenOf(child)) {
            bindTimelines(child);
        }
    }
}

int TimelineAction::actionTagOf(Node* node) const {
    // The user data pointer itself carries the number and is never followed. A node with null user
    // data therefore gives 0 and is left unbound. The step through intptr_t is needed because a
    // pointer cannot be cast straight to a narrower int.
    return static_cast<int>(reinterpret_cast<intptr_t>(node->getUserData()));
}

}  // namespace engine
