/*
 * Builds and copies the frame list that an Animate action plays. The factories start from an empty
 * animation and fill it through the adding methods or setFrames, which drop null entries, then set
 * the timing. Durations are not stored but summed from the frames on request.
 */
#include "engine/drawables/Animation.h"

#include "engine/base/Log.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine {

Animation* Animation::create() {
    auto* animation = engine::create<Animation>();
    return animation;
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames,
                                             float delayPerUnit, unsigned int loops) {
    Animation* animation = create();
    for (SpriteFrame* frame : frames) {
        animation->addSpriteFrame(frame);
    }
    // The setter turns a negative delay into 0, so the duration cannot become negative through it.
    animation->setDelayPerUnit(delayPerUnit);
    animation->loops_ = loops;
    return animation;
}

Animation* Animation::create(const std::vector<AnimationFrame*>& frames, float delayPerUnit,
                             unsigned int loops) {
    Animation* animation = create();
    animation->setFrames(frames);
    animation->setDelayPerUnit(delayPerUnit);
    animation->loops_ = loops;
    return animation;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    // AnimationFrame::create gives null for a null sprite frame, and the list is then left as it
    // was.
    if (AnimationFrame* animationFrame = AnimationFrame::create(frame, 1)) {
        frames_.emplace_back(animationFrame);
    }
}

bool Animation::addSpriteFrameWithFile(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance().addImage(filename);
    if (texture == nullptr) {
        ENGINE_LOGE("Animation", "frame picture %s not loaded", filename.c_str());
        return false;
    }
    // The rectangle starts at the origin and spans the content size, so the frame covers the whole
    // picture.
    addSpriteFrameWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
    return true;
}

void Animation::addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect) {
    addSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

// Replaces the whole list rather than adding to it. The new entries are held by reference, not
// cloned, so a later change to a passed frame shows up here too.
void Animation::setFrames(const std::vector<AnimationFrame*>& frames) {
    frames_.clear();
    for (AnimationFrame* frame : frames) {
        if (frame != nullptr) {
            frames_.emplace_back(frame);
        }
    }
}

// Units of 1, 2 and 1 total 4; at 0.1 seconds per unit getDuration then gives 0.4 seconds. An
// empty list totals 0.
float Animation::getTotalDelayUnits() const {
    float units = 0;
    for (const auto& frame : frames_) {
        units += frame->getDelayUnits();
    }
    return units;
}

Animation* Animation::clone() const {
    Animation* copy = create();
    for (const auto& frame : frames_) {
        // Frames are cloned so that new delay units in the copy leave this animation alone; the
        // sprite frames behind them stay shared.
        copy->frames_.emplace_back(frame->clone());
    }
    copy->delayPerUnit_ = delayPerUnit_;
    copy->loops_ = loops_;
    copy->restoreOriginalFrame_ = restoreOriginalFrame_;
    return copy;
}

}  // namespace engine
