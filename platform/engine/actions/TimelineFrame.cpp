/*
 * Poses nodes from keyframes. Entering a keyframe stores the one that follows and at once writes
 * the keyframe's own value to the bound node; later calls to apply ease the raw progress and hand
 * it to onApply, which blends from this value towards the next. So onEnter has to run before
 * apply, and again at each new keyframe, or the blend aims at an old neighbour. Kinds without an
 * onApply hold their value for the whole span. Event keyframes change no node and instead reach
 * the player through their track.
 */
#include "engine/actions/TimelineFrame.h"

#include <cmath>

#include "engine/actions/Timeline.h"
#include "engine/actions/TimelineAction.h"
#include "engine/actions/Tween.h"
#include "engine/drawables/Sprite.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

// Progress is not clamped: easing curves that overshoot may pass values outside 0 to 1, so 0 to
// 100 at 1.1 gives 110.
float lerp(float from, float to, float percent) {
    return from + (to - from) * percent;
}

// Rounds to the nearest step, then clamps, because an overshooting curve can leave the byte range
// and converting such a float to uint8_t is undefined. From 200 to 250 at 1.2 the raw value is
// 260, which becomes 255.
uint8_t lerpByte(uint8_t from, uint8_t to, float percent) {
    float value = std::round(lerp(float(from), float(to), percent));
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

}  // namespace

// --- TimelineFrame ---

void TimelineFrame::onEnter(TimelineFrame* next, int /*currentFrameIndex*/) {
    // A plain pointer that is not retained, so the next keyframe must outlive its use here.
    // Overrides call this base method first to keep it current.
    next_ = next;
}

void TimelineFrame::apply(float percent) {
    // These checks let every onApply use node_ and next_ without testing them for null. The last
    // keyframe of a track has no next one, so it simply holds the value set on entry.
    if (!tween_ || next_ == nullptr || node_ == nullptr) {
        return;
    }
    onApply(tweenPercent(percent));
}

// The easing parameters matter only to the custom curve. With fewer than eight of them, including
// none, that curve falls back to linear.
float TimelineFrame::tweenPercent(float percent) const {
    return tween::byNumber(tweenType_, percent, easingParams_.data(), easingParams_.size());
}

// Copies timing and easing only. Node, track and next keyframe stay null in the copy, so it drives
// nothing until it is bound and entered.
void TimelineFrame::copyFrameBaseTo(TimelineFrame* frame) const {
    frame->frameIndex_ = frameIndex_;
    frame->tween_ = tween_;
    frame->tweenType_ = tweenType_;
    frame->easingParams_ = easingParams_;
}

// --- value frames ---

TimelineVisibleFrame* TimelineVisibleFrame::create() {
    return engine::create<TimelineVisibleFrame>();
}

// There is no onApply for this kind, so the flag holds until the next keyframe even though
// tweening is on by default.
void TimelineVisibleFrame::onEnter(TimelineFrame* next, int currentFrameIndex) {
    TimelineFrame::onEnter(next, currentFrameIndex);
    if (node_ != nullptr) {
        node_->setVisible(visible_);
    }
}

TimelineFrame* TimelineVisibleFrame::clone() const {
    auto* frame = create();
    copyFrameBaseTo(frame);
    frame->visible_ = visible_;
    return frame;
}

TimelinePositionFrame* TimelinePositionFrame::create() {
    return engine::create<TimelinePositionFrame>();
}

void TimelinePositionFrame::onEnter(TimelineFrame* next, int currentFrameIndex) {
    TimelineFrame::onEnter(next, currentFrameIndex);
    if (node_ != nullptr) {
        // Written on entry so that the pose is right even when tweening is off or no keyframe
        // follows.
        node_->setPosition(position_);
    }
}

void TimelinePositionFrame::onApply(float percent) {
    auto* to = dynamic_cast<TimelinePositionFrame*>(next_);
    if (to == nullptr) {
        return;  // a track that mixes kinds tweens nothing
    }
    node_->setPosition(lerp(position_.x, to->position_.x, percent),
                       lerp(position_.y, to->position_.y, percent));
}

TimelineFrame* TimelinePositionFrame::clone() const {
    auto* frame = create();
    copyFrameBaseTo(frame);
    frame->position_ = position_;
    return frame;
}

TimelineScaleFrame* TimelineScaleFrame::create() {
    return engine::create<TimelineScaleFrame>();
}

void TimelineScaleFrame::onEnter(TimelineFrame* next, int currentFrameIndex) {
    TimelineFrame::onEnter(next, currentFrameIndex);
    if (node_ != nullptr) {
        node_->setScale(scaleX_, scaleY_);
    }
}

// The axes blend separately and may pass the target on an overshooting curve: 1 to 2 at 1.1 gives
// 2.1.
void TimelineScaleFrame::onApply(float percent) {
    auto* to = dynamic_cast<TimelineScaleFrame*>(next_);
    if (to == nullptr) {
        return;  // a track that mixes kinds tweens nothing
    }
    node_->setScale(lerp(scaleX_, to->scaleX_, percent), lerp(scaleY_, to->scaleY_, percent));
}

TimelineFrame* TimelineScaleFrame::clone() const {
    auto* frame = create();
    copyFrameBaseTo(frame);
    frame->scaleX_ = scaleX_;
    frame->scaleY_ = scaleY_;
    return frame;
}

TimelineRotationSkewFrame* TimelineRotationSkewFrame::create() {
    return engine::create<TimelineRotationSkewFrame>();
}

void TimelineRotationSkewFrame::onEnter(TimelineFrame* next, int currentFrameIndex) {
    TimelineFrame::onEnter(next, currentFrameIndex);
    if (node_ != nullptr) {
        node_->setRotationSkewX(skewX_);
        node_->setRotationSkewY(skewY_);
    }
}

// Degrees are blended as plain numbers with no wrap at 360, so 350 to 10 turns back through 180
// instead of taking the short way.
void TimelineRotationSkewFrame::onApply(float percent) {
    auto* to = dynamic_cast<TimelineRotationSkewFrame*>(next_);
    if (to == nullptr) {
        return;  // a track that mixes kinds tweens nothing
    }
    node_->setRotationSkewX(lerp(skewX_, to->skewX_, percent));
    node_->setRotationSkewY(lerp(skewY_, to->skewY_, percent));
}

TimelineFrame* TimelineRotationSkewFrame::clone() const {
    auto* frame = create();
    copyFrameBaseTo(frame);
    frame->skewX_ = skewX_;
    frame->skewY_ = skewY_;
    return frame;
}

TimelineColorFrame* TimelineColorFrame::create() {
    return engine::create<TimelineColorFrame>();
}

void TimelineColorFrame::onEnter(TimelineFrame* next, int currentFrameIndex) {
    TimelineFrame::onEnter(next, currentFrameIndex);
    if (node_ != nullptr) {
        node_->setColor(color_);
    }
}

// Each channel is rounded and clamped separately; 0 to 255 at 0.5 is 127.5 and becomes 128.
void TimelineColorFrame::onApply(float percent) {
    auto* to = dynamic_cast<TimelineColorFrame*>(next_);
    if (to == nullptr) {
        return;  // a track that mixes kinds tweens nothing
    }
    node_->setColor(Color3B(lerpByte(color_.r, to->color_.r, percent),
                            lerpByte(color_.g, to->color_.g, percent),
                            lerpByte(color_.b, to->color_.b, percent)));
}

TimelineFrame* TimelineColorFrame::clone() const {
    auto* frame = create();
    copyFrameBaseTo(frame);
    frame->color_ = color_;
    return frame;
}

TimelineAlphaFrame* TimelineAlphaFrame::create() {
    return engine::create<TimelineAlphaFrame>();
}

void TimelineAlphaFrame::onEnter(TimelineFrame* next, int currentFrameIndex) {
    TimelineFrame::onEnter(next, currentFrameIndex);
    if (node_ != nullptr) {
        node_->setOpacity(alpha_);
    }
}

void TimelineAlphaFrame::onApply(float percent) {
    auto* to = dynamic_cast<TimelineAlphaFrame*>(next_);
    if (to == nullptr) {
        return;  // a track that mixes kinds tweens nothing
    }
    // The clamp matters for fades with an overshooting curve: 255 to 0 at 1.1 would be negative
    // and ends up as 0.
    node_->setOpacity(lerpByte(alpha_, to->alpha_, percent));
}

TimelineFrame* TimelineAlphaFrame::clone() const {
    auto* frame = create();
    copyFrameBaseTo(frame);
    frame->alpha_ = alpha_;
    return frame;
}

TimelineAnchorPointFrame* TimelineAnchorPointFrame::create() {
    return engine::create<TimelineAnchorPointFrame>();
}

void TimelineAnchorPointFrame::onEnter(TimelineFrame* next, int currentFrameIndex) {
    TimelineFrame::onEnter(next, currentFrameIndex);
    if (node_ != nullptr) {
        node_->setAnchorPoint(anchor_);
    }
}

void TimelineAnchorPointFrame::onApply(float percent) {
    auto* to = dynamic_cast<TimelineAnchorPointFrame*>(next_);
    if (to == nullptr) {
        return;  // a track that mixes kinds tweens nothing
    }
    node_->setAnchorPoint(
        Vec2(lerp(anchor_.x, to->anchor_.x, percent), lerp(anchor_.y, to->anchor_.y, percent)));
}

TimelineFrame* TimelineAnchorPointFrame::clone() const {
    auto* frame = create();
    copyFrameBaseTo(frame);
    frame->anchor_ = anchor_;
    return frame;
}

// --- discrete frames ---

TimelineZOrderFrame* TimelineZOrderFrame::create() {
    return engine::create<TimelineZOrderFrame>();
}

// The order is an integer that changes only on entry; there is no blend between two orders.
void TimelineZOrderFrame::onEnter(TimelineFrame* next, int currentFrameIndex) {
    TimelineFrame::onEnter(next, currentFrameIndex);
    if (node_ != nullptr) {
        node_->setLocalZOrder(zOrder_);
    }
}

TimelineFrame* TimelineZOrderFrame::clone() const {
    auto* frame = create();
    copyFrameBaseTo(frame);
    frame->zOrder_ = zOrder_;
    return frame;
}

TimelineTextureFrame* TimelineTextureFrame::create() {
    return engine::create<TimelineTextureFrame>();
}

void TimelineTextureFrame::onEnter(TimelineFrame* next, int currentFrameIndex) {
    TimelineFrame::onEnter(next, currentFrameIndex);
    // The cast also gives null for a null node, so one test covers both an unbound track and a
    // node that is not a sprite.
    auto* sprite = dynamic_cast<Sprite*>(node_);
    if (sprite == nullptr || textureName_.empty()) {
        return;
    }
    // The cache is asked first, so a cached sprite frame wins over an image file of the same name.
    if (SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(textureName_)) {
        sprite->setSpriteFrame(frame);
    } else {
        sprite->setTexture(textureName_);
    }
}

TimelineFrame* TimelineTextureFrame::clone() const {
    auto* frame = create();
    copyFrameBaseTo(frame);
    frame->textureName_ = textureName_;
    return frame;
}

TimelineEventFrame* TimelineEventFrame::create() {
    return engine::create<TimelineEventFrame>();
}

void TimelineEventFrame::onEnter(TimelineFrame* next, int currentFrameIndex) {
    TimelineFrame::onEnter(next, currentFrameIndex);
    // A keyframe at 10 fires when the playhead is on 10, but not when a jump lands on 12 within
    // its span. The next keyframe has been stored by then either way.
    if (currentFrameIndex != getFrameIndex() || getTimeline() == nullptr) {
        return;
    }
    // A track that belongs to no player has nobody to tell, so the event is dropped.
    if (TimelineAction* action = getTimeline()->getTimelineAction()) {
        action->emitFrameEvent(this);
    }
}

TimelineFrame* TimelineEventFrame::clone() const {
    auto* frame = create();
    copyFrameBaseTo(frame);
    frame->event_ = event_;
    return frame;
}

TimelineInnerActionFrame* TimelineInnerActionFrame::create() {
    return engine::create<TimelineInnerActionFrame>();
}

// Since this turns the flag on, a caller who wants a name stored but not used must call
// setEnterWithName(false) afterwards, not before.
void TimelineInnerActionFrame::setAnimationName(const std::string& name) {
    animationName_ = name;
    enterWithName_ = true;
}

// Kept apart from clone so that a subclass can create its own type and still copy these values.
void TimelineInnerActionFrame::copyInnerActionTo(TimelineInnerActionFrame* frame) const {
    copyFrameBaseTo(frame);
    frame->type_ = type_;
    frame->singleFrameIndex_ = singleFrameIndex_;
    frame->startFrameIndex_ = startFrameIndex_;
    frame->endFrameIndex_ = endFrameIndex_;
    // Copied directly, not through setAnimationName, which would turn the flag on in every copy.
    frame->enterWithName_ = enterWithName_;
    frame->animationName_ = animationName_;
}

TimelineFrame* TimelineInnerActionFrame::clone() const {
    // Creates this exact class, so a subclass has to override clone or its copies lose its
    // onEnter.
    auto* frame = create();
    copyInnerActionTo(frame);
    return frame;
}

}  // namespace engine
