#pragma once

#include <cstdint>
#include <functional>

#include "engine/actions/Action.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {

// An action spread over its duration. step(dt) turns elapsed time into progress t in [0, 1] and
// calls update(t). The first step after a start only starts the clock (its dt belongs to the
// frame in which the action was started); a zero duration is done in that same step.
class ActionInterval : public FiniteTimeAction {
public:
    // Frame deltas are floats: a moment this close to a due time counts as reached, so a
    // one-second action ends on the 60th 1/60 s frame and a call-back at 0.5 s fires on the 30th,
    // whichever way the sums round.
    static constexpr double kTimeEpsilon = 1e-6;

    float getElapsed() const { return static_cast<float>(elapsed_); }
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override = 0;

protected:
    // Negative durations count as 0.
    void initWithDuration(float duration);

    // Elapsed time is summed in double so that sixty 1/60 s frames make exactly one second.
    double elapsed_ = 0;
    bool firstTick_ = true;
};

// Moves by `delta`. Several moves on one node add up: each applies only its own change since its
// last update, so a concurrent move or a direct setPosition is kept.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;
    MoveBy* reverse() const override;

protected:
    friend class engine::Creator;
    MoveBy() = default;

    Vec2 delta_;
    Vec2 start_;
    Vec2 previous_;
    Vec2 initialStart_;
    bool hasExactEnd_ = false;
    Vec2 exactEnd_;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);

    void startWithTarget(Node* target) override;
    MoveTo* clone() const override;
    MoveTo* reverse() const override;  // null

private:
    friend class engine::Creator;
    MoveTo() = default;
    Vec2 end_;
};

// Parabolic hops: `jumps` arcs of `height` while moving by `delta`. Adds up like MoveBy.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    JumpBy* clone() const override;
    JumpBy* reverse() const override;

protected:
    friend class engine::Creator;
    JumpBy() = default;

    Vec2 delta_;
    float height_ = 0;
    int jumps_ = 1;
    Vec2 start_;
    Vec2 previous_;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);

    void startWithTarget(Node* target) override;
    JumpTo* clone() const override;
    JumpTo* reverse() const override;  // null

private:
    friend class engine::Creator;
    JumpTo() = default;
    Vec2 end_;
};

// Control points of a cubic Bezier path; relative to the start for BezierBy, absolute for BezierTo.
struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint1;
    Vec2 controlPoint2;
};

class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& config);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    BezierBy* clone() const override;
    BezierBy* reverse() const override;

protected:
    friend class engine::Creator;
    BezierBy() = default;

    BezierConfig config_;
    Vec2 start_;
    Vec2 previous_;
};

class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config);

    void startWithTarget(Node* target) override;
    BezierTo* clone() const override;
    BezierTo* reverse() const override;  // null

private:
    friend class engine::Creator;
    BezierTo() = default;
    BezierConfig toConfig_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override;
    ScaleTo* reverse() const override;  // null

protected:
    friend class engine::Creator;
    ScaleTo() = default;

    float endX_ = 1;
    float endY_ = 1;
    float startX_ = 1;
    float startY_ = 1;
    float deltaX_ = 0;
    float deltaY_ = 0;
    float finalX_ = 1;
    float finalY_ = 1;
};

// Multiplies the scale the node has when the action starts.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);

    void startWithTarget(Node* target) override;
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;

private:
    friend class engine::Creator;
    ScaleBy() = default;
};

// Turns to the angle the short way round (at most 180 degrees).
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float angle);
    static RotateTo* create(float duration, float angleX, float angleY);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateTo* clone() const override;
    RotateTo* reverse() const override;  // null

private:
    friend class engine::Creator;
    RotateTo() = default;

    float endX_ = 0;
    float endY_ = 0;
    float startX_ = 0;
    float startY_ = 0;
    float diffX_ = 0;
    float diffY_ = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float angle);
    static RotateBy* create(float duration, float angleX, float angleY);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override;
    RotateBy* reverse() const override;

private:
    friend class engine::Creator;
    RotateBy() = default;

    float deltaX_ = 0;
    float deltaY_ = 0;
    float startX_ = 0;
    float startY_ = 0;
};

class SkewTo : public ActionInterval {
public:
    static SkewTo* create(float duration, float skewX, float skewY);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    SkewTo* clone() const override;
    SkewTo* reverse() const override;  // null

protected:
    friend class engine::Creator;
    SkewTo() = default;

    float endX_ = 0;
    float endY_ = 0;
    float startX_ = 0;
    float startY_ = 0;
    float deltaX_ = 0;
    float deltaY_ = 0;
    float finalX_ = 0;
    float finalY_ = 0;
};

class SkewBy : public SkewTo {
public:
    static SkewBy* create(float duration, float deltaX, float deltaY);

    void startWithTarget(Node* target) override;
    SkewBy* clone() const override;
    SkewBy* reverse() const override;

private:
    friend class engine::Creator;
    SkewBy() = default;
};

// Opacity values are rounded and kept within 0..255 when an ease overshoots.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override;
    FadeTo* reverse() const override;  // null

protected:
    friend class engine::Creator;
    FadeTo() = default;

    uint8_t to_ = 255;
    uint8_t from_ = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;  // a FadeOut

private:
    friend class engine::Creator;
    FadeIn() = default;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;  // a FadeIn

private:
    friend class engine::Creator;
    FadeOut() = default;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
    static TintTo* create(float duration, const Color3B& color);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintTo* clone() const override;
    TintTo* reverse() const override;  // null

private:
    friend class engine::Creator;
    TintTo() = default;
    Color3B to_;
    Color3B from_;
};

class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintBy* clone() const override;
    TintBy* reverse() const override;

private:
    friend class engine::Creator;
    TintBy() = default;
    int16_t deltaR_ = 0;
    int16_t deltaG_ = 0;
    int16_t deltaB_ = 0;
    Color3B from_;
};

// Toggles visibility `blinks` times; the original visibility comes back when it stops.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int blinks);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Blink* clone() const override;
    Blink* reverse() const override;

private:
    friend class engine::Creator;
    Blink() = default;
    int blinks_ = 1;
    bool originalVisible_ = true;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);

    void update(float t) override;
    DelayTime* clone() const override;
    DelayTime* reverse() const override;

private:
    friend class engine::Creator;
    DelayTime() = default;
};

// Tweens a number from `from` to `to` and hands each value to the callback.
class ActionFloat : public ActionInterval {
public:
    using Callback = std::function<void(float value)>;
    static ActionFloat* create(float duration, float from, float to, Callback callback);

    void update(float t) override;
    ActionFloat* clone() const override;
    ActionFloat* reverse() const override;

private:
    friend class engine::Creator;
    ActionFloat() = default;
    float from_ = 0;
    float to_ = 0;
    Callback callback_;
};

}  // namespace engine
