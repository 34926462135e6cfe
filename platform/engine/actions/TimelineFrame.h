#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Node;
class Timeline;

// One keyframe of a property track. A keyframe holds its value from its frame index up to the
// next keyframe; with tweening on, the value moves towards the next keyframe's along the easing
// curve picked by number (the UI editor's numbers, see tween::Type; -1 is a cubic Bezier through
// the easing parameters).
class TimelineFrame : public Ref {
public:
    int getFrameIndex() const { return frameIndex_; }
    void setFrameIndex(int index) { frameIndex_ = index; }
    bool isTween() const { return tween_; }
    void setTween(bool tween) { tween_ = tween; }
    int getTweenType() const { return tweenType_; }
    void setTweenType(int type) { tweenType_ = type; }
    // Control points of a custom curve, flattened x0, y0, x1, y1 ...
    const std::vector<float>& getEasingParams() const { return easingParams_; }
    void setEasingParams(const std::vector<float>& params) { easingParams_ = params; }

    Timeline* getTimeline() const { return timeline_; }
    void setTimeline(Timeline* timeline) { timeline_ = timeline; }
    // The node the track drives (not retained; null drives nothing).
    Node* getNode() const { return node_; }
    virtual void setNode(Node* node) { node_ = node; }

    // The playhead reached this keyframe, or jumped into its span. `next` is the following
    // keyframe of the track (null for the last one); `currentFrameIndex` is where the playhead
    // is, so one-shot frames (events) can tell a real arrival from a jump past them.
    virtual void onEnter(TimelineFrame* next, int currentFrameIndex);
    // Shows the value `percent` (0..1, before easing) of the way to `next`.
    void apply(float percent);
    // The eased progress for a raw `percent`.
    float tweenPercent(float percent) const;

    // A copy with the same values, not bound to any node or track; autoreleased.
    virtual TimelineFrame* clone() const = 0;

protected:
    TimelineFrame() = default;
    // Called by apply with eased progress; only frames that tween override it.
    virtual void onApply(float /*percent*/) {}
    void copyFrameBaseTo(TimelineFrame* frame) const;

    TimelineFrame* next_ = nullptr;  // set by onEnter, valid while this frame is current
    Node* node_ = nullptr;

private:
    int frameIndex_ = 0;
    bool tween_ = true;
    int tweenType_ = 0;
    std::vector<float> easingParams_;
    Timeline* timeline_ = nullptr;
};

class TimelineVisibleFrame : public TimelineFrame {
public:
    static TimelineVisibleFrame* create();
    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    void onEnter(TimelineFrame* next, int currentFrameIndex) override;
    TimelineFrame* clone() const override;

private:
    bool visible_ = true;
};

class TimelinePositionFrame : public TimelineFrame {
public:
    static TimelinePositionFrame* create();
    const Vec2& getPosition() const { return position_; }
    void setPosition(const Vec2& position) { position_ = position; }
    float getX() const { return position_.x; }
    float getY() const { return position_.y; }
    void setX(float x) { position_.x = x; }
    void setY(float y) { position_.y = y; }
    void onEnter(TimelineFrame* next, int currentFrameIndex) override;
    TimelineFrame* clone() const override;

protected:
    void onApply(float percent) override;

private:
    Vec2 position_;
};

class TimelineScaleFrame : public TimelineFrame {
public:
    static TimelineScaleFrame* create();
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setScaleX(float scale) { scaleX_ = scale; }
    void setScaleY(float scale) { scaleY_ = scale; }
    void setScale(float scale) { scaleX_ = scaleY_ = scale; }
    void onEnter(TimelineFrame* next, int currentFrameIndex) override;
    TimelineFrame* clone() const override;

protected:
    void onApply(float percent) override;

private:
    float scaleX_ = 1;
    float scaleY_ = 1;
};

// Rotation of the two axes in degrees (equal values rotate, different ones skew).
class TimelineRotationSkewFrame : public TimelineFrame {
public:
    static TimelineRotationSkewFrame* create();
    float getSkewX() const { return skewX_; }
    float getSkewY() const { return skewY_; }
    void setSkewX(float degrees) { skewX_ = degrees; }
    void setSkewY(float degrees) { skewY_ = degrees; }
    void onEnter(TimelineFrame* next, int currentFrameIndex) override;
    TimelineFrame* clone() const override;

protected:
    void onApply(float percent) override;

private:
    float skewX_ = 0;
    float skewY_ = 0;
};

class TimelineColorFrame : public TimelineFrame {
public:
    static TimelineColorFrame* create();
    const Color3B& getColor() const { return color_; }
    void setColor(const Color3B& color) { color_ = color; }
    void onEnter(TimelineFrame* next, int currentFrameIndex) override;
    TimelineFrame* clone() const override;

protected:
    void onApply(float percent) override;

private:
    Color3B color_ = Color3B::WHITE;
};

class TimelineAlphaFrame : public TimelineFrame {
public:
    static TimelineAlphaFrame* create();
    uint8_t getAlpha() const { return alpha_; }
    void setAlpha(uint8_t alpha) { alpha_ = alpha; }
    void onEnter(TimelineFrame* next, int currentFrameIndex) override;
    TimelineFrame* clone() const override;

protected:
    void onApply(float percent) override;

private:
    uint8_t alpha_ = 255;
};

class TimelineAnchorPointFrame : public TimelineFrame {
public:
    static TimelineAnchorPointFrame* create();
    const Vec2& getAnchorPoint() const { return anchor_; }
    void setAnchorPoint(const Vec2& anchor) { anchor_ = anchor; }
    void onEnter(TimelineFrame* next, int currentFrameIndex) override;
    TimelineFrame* clone() const override;

protected:
    void onApply(float percent) override;

private:
    Vec2 anchor_;
};

// Local z-order; does not tween.
class TimelineZOrderFrame : public TimelineFrame {
public:
    static TimelineZOrderFrame* create();
    int getZOrder() const { return zOrder_; }
    void setZOrder(int z) { zOrder_ = z; }
    void onEnter(TimelineFrame* next, int currentFrameIndex) override;
    TimelineFrame* clone() const override;

private:
    int zOrder_ = 0;
};

// Shows a picture on a sprite: a sprite frame of that name when the sprite-frame cache has one,
// otherwise the image file. Does not tween.
class TimelineTextureFrame : public TimelineFrame {
public:
    static TimelineTextureFrame* create();
    const std::string& getTextureName() const { return textureName_; }
    void setTextureName(const std::string& name) { textureName_ = name; }
    void onEnter(TimelineFrame* next, int currentFrameIndex) override;
    TimelineFrame* clone() const override;

private:
    std::string textureName_;
};

// Fires the player's frame-event call-back when the playhead arrives on its frame (not when a
// jump lands later in its span).
class TimelineEventFrame : public TimelineFrame {
public:
    static TimelineEventFrame* create();
    const std::string& getEvent() const { return event_; }
    void setEvent(const std::string& event) { event_ = event; }
    void onEnter(TimelineFrame* next, int currentFrameIndex) override;
    TimelineFrame* clone() const override;

private:
    std::string event_;
};

// Controls a nested scene's own animation. The engine keeps the values; whoever knows what a
// nested scene is (the scene readers) overrides onEnter.
class TimelineInnerActionFrame : public TimelineFrame {
public:
    enum InnerActionType { LoopAction = 0, NoLoopAction = 1, SingleFrame = 2 };
    // The animation name meaning "the whole timeline".
    static constexpr const char* kAllAnimationsName = "-- ALL --";

    static TimelineInnerActionFrame* create();
    InnerActionType getInnerActionType() const { return type_; }
    void setInnerActionType(InnerActionType type) { type_ = type; }
    int getSingleFrameIndex() const { return singleFrameIndex_; }
    void setSingleFrameIndex(int index) { singleFrameIndex_ = index; }
    int getStartFrameIndex() const { return startFrameIndex_; }
    void setStartFrameIndex(int index) { startFrameIndex_ = index; }
    int getEndFrameIndex() const { return endFrameIndex_; }
    void setEndFrameIndex(int index) { endFrameIndex_ = index; }
    bool isEnterWithName() const { return enterWithName_; }
    void setEnterWithName(bool withName) { enterWithName_ = withName; }
    const std::string& getAnimationName() const { return animationName_; }
    // Also switches enter-with-name on.
    void setAnimationName(const std::string& name);
    TimelineFrame* clone() const override;

protected:
    void copyInnerActionTo(TimelineInnerActionFrame* frame) const;

private:
    InnerActionType type_ = LoopAction;
    int singleFrameIndex_ = 0;
    int startFrameIndex_ = 0;
    int endFrameIndex_ = 0;
    bool enterWithName_ = false;
    std::string animationName_;
};

}  // namespace engine
