/*
 * Starts a nested layer's own timeline when the outer timeline enters this frame. It clones the
 * layer's timeline, runs the clone on the layer, and either pauses it on a single frame or plays a
 * range, looped if asked. The range comes from the frame's own indices or a named animation, then
 * is cut to fit the outer timeline.
 */
#include "zt/ZTInnerActionFrame.h"

#include "engine/actions/Timeline.h"
#include "zt/ZTActionTimeline.h"
#include "zt/ZTLayerJson.h"

ZTInnerActionFrame* ZTInnerActionFrame::create() {
    auto* frame = engine::create<ZTInnerActionFrame>();
    return frame;
}

void ZTInnerActionFrame::onEnter(engine::TimelineFrame* next, int currentFrameIndex) {
    engine::TimelineInnerActionFrame::onEnter(next, currentFrameIndex);
    auto* layer = dynamic_cast<ZTLayerJson*>(getNode());
    // Entering with a different current frame index starts nothing.
    if (layer == nullptr || currentFrameIndex != getFrameIndex()) {
        return;
    }
    ZTActionTimeline* nested = layer->getActionTimeline();
    if (nested == nullptr) {
        return;
    }
    // One inner play at a time: an outer loop arriving here again restarts it.
    layer->stopAllActionsByTag(ZTActionTimeline::kActionTag);
    ZTActionTimeline* play = nested->clone();
    play->setTag(ZTActionTimeline::kActionTag);
    layer->runAction(play);
    if (getInnerActionType() == SingleFrame) {
        play->gotoFrameAndPause(getSingleFrameIndex());
        return;
    }
    int start = getStartFrameIndex();
    int end = getEndFrameIndex();
    // An unknown animation name keeps the frame's own start and end.
    if (isEnterWithName()) {
        if (getAnimationName() == kAllAnimationsName) {
            start = 0;
            end = nested->getDuration();
        } else if (const auto* info = nested->getAnimationInfo(getAnimationName())) {
            start = info->startIndex;
            end = info->endIndex;
        }
    }
    // The inner play must not outlast the outer timeline.
    engine::Timeline* track = getTimeline();
    engine::TimelineAction* outer = track != nullptr ? track->getTimelineAction() : nullptr;
    if (outer != nullptr) {
        // With an outer duration of 100 and this frame at 80, 20 frames remain, so a range of 10
        // to 50 is cut to 10 to 30.
        int remaining = outer->getDuration() - getFrameIndex();
        if (remaining + start - end < 0) {
            end = remaining + start;
        }
    }
    play->gotoFrameAndPlay(start, end, getInnerActionType() == LoopAction);
}

engine::TimelineFrame* ZTInnerActionFrame::clone() const {
    ZTInnerActionFrame* frame = create();
    copyInnerActionTo(frame);
    return frame;
}
