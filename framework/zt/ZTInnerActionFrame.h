#pragma once

#include "engine/actions/TimelineFrame.h"

// A keyframe of an "ActionValue" track: starts the own timeline of a nested scene layer (loop,
// play once, or hold one frame) when the outer timeline arrives on it.
class ZTInnerActionFrame : public engine::TimelineInnerActionFrame {
public:
    static ZTInnerActionFrame* create();

    void onEnter(engine::TimelineFrame* next, int currentFrameIndex) override;
    engine::TimelineFrame* clone() const override;

private:
    friend class engine::Creator;
    ZTInnerActionFrame() = default;
};
