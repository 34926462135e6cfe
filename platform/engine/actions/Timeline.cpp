/*
 * Keeps a sorted list of keyframes and poses the bound nodes for a given playhead position. Jumps
 * and play steps both go through showFrame, which finds the keyframe at or before the playhead,
 * and showFrameOn, which enters that keyframe and tweens towards the next one. Keyframes hold one
 * node at a time, so with several bound nodes the whole track is pointed at each in turn and then
 * back at the first. current_ remembers the keyframe entered last; changes to keyframes or
 * bindings reset it, so that the next step enters its keyframe afresh.
 */
#include "engine/actions/Timeline.h"

#include <algorithm>

namespace engine {

Timeline* Timeline::create() {
    auto* timeline = engine::create<Timeline>();
    return timeline;
}

void Timeline::addFrame(TimelineFrame* frame) {
    if (frame == nullptr) {
        return;
    }
    if (frames_.empty() || frames_.back()->getFrameIndex() <= frame->getFrameIndex()) {
        frames_.emplace_back(frame);  // files list keys in order: the usual case is cheap
        frame->setTimeline(this);
        frame->setNode(getNode());
        current_ = nullptr;
        return;
    }
    // Finds the first keyframe with a greater index, so equal ones keep the order they were added
    // in. Adding 10 to 0, 10, 20 puts it just before 20.
    auto after = std::upper_bound(
        frames_.begin(), frames_.end(), frame->getFrameIndex(),
        [](int index, const RefPtr<TimelineFrame>& f) { return index < f->getFrameIndex(); });
    frames_.insert(after, RefPtr<TimelineFrame>(frame));
    frame->setTimeline(this);
    frame->setNode(getNode());
    current_ = nullptr;
}

void Timeline::removeFrame(TimelineFrame* frame) {
    auto it = std::find(frames_.begin(), frames_.end(), frame);
    if (it != frames_.end()) {
        removeFrameAt(size_t(it - frames_.begin()));
    }
}

void Timeline::removeFrameAt(size_t index) {
    if (index >= frames_.size()) {
        return;
    }
    // Unhooked before the erase, which may release the last reference to the keyframe.
    frames_[index]->setTimeline(nullptr);
    frames_[index]->setNode(nullptr);
    frames_.erase(frames_.begin() + long(index));
    current_ = nullptr;
}

int Timeline::getFirstFrameIndex() const {
    return frames_.empty() ? 0 : frames_.front()->getFrameIndex();
}

int Timeline::getLastFrameIndex() const {
    return frames_.empty() ? 0 : frames_.back()->getFrameIndex();
}

Node* Timeline::getNode() const {
    return nodes_.empty() ? nullptr : nodes_.front().get();
}

void Timeline::setNode(Node* node) {
    nodes_.clear();
    addNode(node);
    // addNode ignores null, so this loop is what clears the keyframes' node when everything is
    // unbound.
    for (auto& frame : frames_) {
        frame->setNode(node);
    }
    current_ = nullptr;
}

void Timeline::addNode(Node* node) {
    if (node == nullptr || std::find(nodes_.begin(), nodes_.end(), node) != nodes_.end()) {
        return;
    }
    nodes_.emplace_back(node);
    // Only the first node is handed to the keyframes here; showFrame lends them the others as
    // needed.
    if (nodes_.size() == 1) {
        for (auto& frame : frames_) {
            frame->setNode(node);
        }
    }
    current_ = nullptr;
}

void Timeline::gotoFrame(int frameIndex) {
    showFrame(frameIndex, false);
}

void Timeline::stepToFrame(int frameIndex) {
    showFrame(frameIndex, true);
}

void Timeline::showFrame(int frameIndex, bool arrived) {
    if (frames_.empty()) {
        return;
    }
    // The keyframe whose span holds the playhead; before the first keyframe its value holds.
    auto after = std::upper_bound(
        frames_.begin(), frames_.end(), frameIndex,
        [](int index, const RefPtr<TimelineFrame>& f) { return index < f->getFrameIndex(); });
    // With keyframes at 0, 10 and 20, playhead 14 gives k = 1 and playhead 25 gives k = 2. A
    // playhead before the first keyframe gives k = 0.
    size_t k = after == frames_.begin() ? 0 : size_t(after - frames_.begin()) - 1;
    RefPtr<Timeline> keep(this);  // an event call-back may drop the player and with it us
    if (nodes_.size() <= 1) {
        showFrameOn(k, frameIndex, arrived, true);
        return;
    }
    // A copy, because a call-back may rebind nodes during the loop. It may remove keyframes too,
    // hence the check of k on each round.
    std::vector<RefPtr<Node>> nodes = nodes_;
    for (size_t i = 0; i < nodes.size() && k < frames_.size(); ++i) {
        for (auto& frame : frames_) {
            frame->setNode(nodes[i]);
        }
        showFrameOn(k, frameIndex, arrived, i == 0);
    }
    for (auto& frame : frames_) {
        frame->setNode(getNode());
    }
}

void Timeline::showFrameOn(size_t k, int frameIndex, bool arrived, bool firstNode) {
    // Held by reference, since onEnter may lead to this keyframe being removed from the track.
    RefPtr<TimelineFrame> frame = frames_[k].get();
    TimelineFrame* next = k + 1 < frames_.size() ? frames_[k + 1].get() : nullptr;
    bool exact = frame->getFrameIndex() == frameIndex;
    // Events fire once per arrival, not once per bound node.
    bool fires =
        arrived && (firstNode || dynamic_cast<TimelineEventFrame*>(frame.get()) == nullptr);
    // In play, a keyframe already entered is not entered again while the playhead moves through
    // its span. Further nodes need the firstNode test: the first has just set current_, so for
    // them the keyframe would look entered already.
    if (!arrived || frame != current_ || exact || !firstNode) {
        if (firstNode) {
            current_ = frame;
        }
        frame->onEnter(next, fires ? frameIndex : -1);
    }
    // A call-back may have edited the track; tween only over what is still there.
    bool intact = k + 1 < frames_.size() && frames_[k] == frame && frames_[k + 1] == next;
    // Between keyframes 10 and 20, playhead 14 applies 4 / 10 = 0.4. The search picks the last of
    // several keyframes with equal indices, so the next one lies later and the span is not zero.
    // On the keyframe itself, before the first or after the last, nothing is tweened.
    if (intact && frame->getFrameIndex() < frameIndex) {
        float span = float(next->getFrameIndex() - frame->getFrameIndex());
        frame->apply(float(frameIndex - frame->getFrameIndex()) / span);
    }
}

Timeline* Timeline::clone() const {
    Timeline* copy = create();
    copy->actionTag_ = actionTag_;
    copy->property_ = property_;
    for (const auto& frame : frames_) {
        // The keyframes come in sorted order, so each add is a plain append and equal indices keep
        // their order.
        copy->addFrame(frame->clone());
    }
    return copy;
}

}  // namespace engine
