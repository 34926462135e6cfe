/*
 * Creates frames and clones them through the same factory. A clone shares the sprite frame but has
 * its own user info map.
 */
#include "engine/drawables/AnimationFrame.h"

#include "engine/renderer/SpriteFrame.h"

namespace engine {

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits,
                                       const ValueMap& userInfo) {
    if (spriteFrame == nullptr) {
        return nullptr;
    }
    auto* frame = engine::create<AnimationFrame>();
    frame->spriteFrame_ = spriteFrame;
    // Negative delay units become 0, so such a frame adds no time to its animation.
    frame->delayUnits_ = delayUnits > 0 ? delayUnits : 0;
    frame->userInfo_ = userInfo;
    return frame;
}

AnimationFrame* AnimationFrame::clone() const {
    return create(spriteFrame_.get(), delayUnits_, userInfo_);
}

}  // namespace engine
