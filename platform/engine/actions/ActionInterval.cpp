/*
 * Turns elapsed seconds into a progress value t and applies it to a node's position, scale,
 * rotation, skew, opacity, colour or visibility, or hands a number to a call-back. step keeps the
 * clock and calls update(t); an ease calls update directly, so the updates use values captured by
 * startWithTarget and never the clock. The actions that change a node must be started on one that
 * is not null before they are updated. The By actions store a relative change, while most To
 * actions derive theirs from the end value at each start, so both can be restarted.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace engine {

namespace {

// Cubic Bezier polynomial without its u^3 term, which would multiply the start point, here zero.
// At t = 0.5 the weights are 0.375 for each control point and 0.125 for the end; at t = 1 only the
// end is left.
Vec2 bezierAt(const Vec2& c1, const Vec2& c2, const Vec2& end, float t) {
    float u = 1 - t;
    // Starts at the origin: the path is relative to the start position.
    return c1 * (3 * t * u * u) + c2 * (3 * t * t * u) + end * (t * t * t);
}

// Clamps before rounding, because an ease may push a value outside the byte range and a plain cast
// would wrap: 280 would become 24 instead of 255. Halves round up, so 127.5 gives 128.
uint8_t toByte(float value) {
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f)));
}

}  // namespace

// --- ActionInterval ---

void ActionInterval::initWithDuration(float duration) {
    // A negative length counts as zero, and a zero length finishes on its first step.
    duration_ = std::max(0.0f, duration);
}

bool ActionInterval::isDone() const {
    // The margin makes a sum of frame times that rounding leaves just short of the duration count
    // as finished, without an extra frame.
    return elapsed_ + kTimeEpsilon >= duration_;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

void ActionInterval::step(float dt) {
    // The first step after a start drops its dt and shows t = 0, so a long frame before it cannot
    // skip the beginning. With a duration of 1 and steps of 0.25, update gets 0, 0.25, 0.5, 0.75
    // and 1.
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0;
    } else {
        elapsed_ += dt;
    }
    float t = 1;
    // Testing for the end first keeps a zero duration out of the division. It also passes exactly
    // 1 at the end, the value that the t == 1 branches below compare with.
    if (!isDone()) {
        t = static_cast<float>(std::clamp(elapsed_ / duration_, 0.0, 1.0));
    }
    update(t);
}

// --- MoveBy / MoveTo ---

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* action = engine::create<MoveBy>();
    action->initWithDuration(duration);
    action->delta_ = delta;
    return action;
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // initialStart_ stays fixed for the run, while update shifts start_ whenever something else
    // moves the node.
    start_ = previous_ = initialStart_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (target_ == nullptr) {
        return;
    }
    Vec2 current = target_->getPosition();
    // Whatever moved the node since the last update is added to the start, so other movement is
    // kept and two moves can run on one node. With a delta of 100 from 0, the node is at 50 at t =
    // 0.5; if it is then pushed to 60, start_ becomes 10 and the move ends at 110.
    start_ += current - previous_;
    Vec2 next = start_ + delta_ * t;
    // A move to a point lands exactly on it unless something else moved the node meanwhile.
    if (t == 1 && hasExactEnd_ && start_ == initialStart_) {
        next = exactEnd_;
    }
    target_->setPosition(next);
    previous_ = next;
}

MoveBy* MoveBy::clone() const {
    return MoveBy::create(duration_, delta_);
}
MoveBy* MoveBy::reverse() const {
    return MoveBy::create(duration_, -delta_);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* action = engine::create<MoveTo>();
    action->initWithDuration(duration);
    action->end_ = position;
    return action;
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // The delta is worked out at each start, so a restarted action heads for the same point from
    // wherever the node is then. end_ itself is never changed, and clone relies on that.
    delta_ = end_ - target->getPosition();
    hasExactEnd_ = true;
    exactEnd_ = end_;
}

MoveTo* MoveTo::clone() const {
    return MoveTo::create(duration_, end_);
}
// Callers have to check for null before using the result, as EaseCurve::reverse does.
MoveTo* MoveTo::reverse() const {
    return nullptr;
}

// --- JumpBy / JumpTo ---

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    auto* action = engine::create<JumpBy>();
    action->initWithDuration(duration);
    action->delta_ = delta;
    action->height_ = height;
    // At least one jump, so update always has a whole number of arcs to divide t into.
    action->jumps_ = std::max(1, jumps);
    return action;
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (target_ == nullptr) {
        return;
    }
    // hop runs from 0 to 1 within each jump, and 4 * hop * (1 - hop) is a parabola that is 0 at
    // both ends and 1 in the middle. With 2 jumps, t = 0.25 gives hop = 0.5, the full height, plus
    // a quarter of delta_.y. At t = 1 hop is back at 0, so the jump lands on the delta.
    float hop = std::fmod(t * jumps_, 1.0f);
    float y = height_ * 4 * hop * (1 - hop) + delta_.y * t;
    float x = delta_.x * t;
    Vec2 current = target_->getPosition();
    // Takes in outside movement in the same way as MoveBy::update.
    start_ += current - previous_;
    Vec2 next = start_ + Vec2(x, y);
    target_->setPosition(next);
    previous_ = next;
}

JumpBy* JumpBy::clone() const {
    return JumpBy::create(duration_, delta_, height_, jumps_);
}
JumpBy* JumpBy::reverse() const {
    // Only the delta is negated; the height keeps its sign, so the way back arcs to the same side.
    return JumpBy::create(duration_, -delta_, height_, jumps_);
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    auto* action = engine::create<JumpTo>();
    action->initWithDuration(duration);
    action->end_ = position;
    action->height_ = height;
    action->jumps_ = std::max(1, jumps);
    return action;
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // The start leaves the node where it is, so this reads the same position that start_ has just
    // recorded.
    delta_ = end_ - target->getPosition();
}

JumpTo* JumpTo::clone() const {
    return JumpTo::create(duration_, end_, height_, jumps_);
}
JumpTo* JumpTo::reverse() const {
    return nullptr;
}

// --- BezierBy / BezierTo ---

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    auto* action = engine::create<BezierBy>();
    action->initWithDuration(duration);
    action->config_ = config;
    return action;
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void BezierBy::update(float t) {
    if (target_ == nullptr) {
        return;
    }
    Vec2 offset = bezierAt(config_.controlPoint1, config_.controlPoint2, config_.endPosition, t);
    Vec2 current = target_->getPosition();
    // start_ takes up outside movement, so the whole curve shifts along with a node that is
    // pushed.
    start_ += current - previous_;
    Vec2 next = start_ + offset;
    target_->setPosition(next);
    previous_ = next;
}

BezierBy* BezierBy::clone() const {
    return BezierBy::create(duration_, config_);
}

BezierBy* BezierBy::reverse() const {
    // The same path walked from its end: control points swap and are taken from the end.
    BezierConfig back;
    back.endPosition = -config_.endPosition;
    // With control points (0, 10) and (10, 10) and end (10, 0), the reverse gets (0, 10) and (-10,
    // 10) and ends at (-10, 0).
    back.controlPoint1 = config_.controlPoint2 - config_.endPosition;
    back.controlPoint2 = config_.controlPoint1 - config_.endPosition;
    return BezierBy::create(duration_, back);
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    auto* action = engine::create<BezierTo>();
    action->initWithDuration(duration);
    action->toConfig_ = config;
    return action;
}

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    Vec2 from = target->getPosition();
    // toConfig_ holds absolute points and stays untouched for clone and later starts; config_ is
    // the relative copy that update reads, rebuilt at each start.
    config_.controlPoint1 = toConfig_.controlPoint1 - from;
    config_.controlPoint2 = toConfig_.controlPoint2 - from;
    config_.endPosition = toConfig_.endPosition - from;
}

BezierTo* BezierTo::clone() const {
    return BezierTo::create(duration_, toConfig_);
}
BezierTo* BezierTo::reverse() const {
    return nullptr;
}

// --- ScaleTo / ScaleBy ---

ScaleTo* ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* action = engine::create<ScaleTo>();
    action->initWithDuration(duration);
    action->endX_ = scaleX;
    action->endY_ = scaleY;
    return action;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
    finalX_ = endX_;
    finalY_ = endY_;
}

// Writes values computed from the start, so a scale set by something else during the run is
// overwritten, unlike the position changes that MoveBy takes in.
void ScaleTo::update(float t) {
    if (target_ == nullptr) {
        return;
    }
    // Exact end values: start + (end - start) * 1 need not round back to end.
    if (t == 1) {
        target_->setScale(finalX_, finalY_);
        return;
    }
    target_->setScale(startX_ + deltaX_ * t, startY_ + deltaY_ * t);
}

ScaleTo* ScaleTo::clone() const {
    return ScaleTo::create(duration_, endX_, endY_);
}
ScaleTo* ScaleTo::reverse() const {
    return nullptr;
}

ScaleBy* ScaleBy::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    auto* action = engine::create<ScaleBy>();
    action->initWithDuration(duration);
    action->endX_ = scaleX;
    action->endY_ = scaleY;
    return action;
}

void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    // endX_ and endY_ are factors here, not end values. A node at scale 3 with a factor of 2 gets
    // a final scale of 6 and a delta of 3, the form that ScaleTo::update works with.
    finalX_ = startX_ * endX_;
    finalY_ = startY_ * endY_;
    deltaX_ = finalX_ - startX_;
    deltaY_ = finalY_ - startY_;
}

ScaleBy* ScaleBy::clone() const {
    return ScaleBy::create(duration_, endX_, endY_);
}

ScaleBy* ScaleBy::reverse() const {
    // A factor of 2 reverses to 0.5. Zero has no inverse, so it stays zero and the division is
    // skipped.
    return ScaleBy::create(duration_, endX_ != 0 ? 1 / endX_ : 0, endY_ != 0 ? 1 / endY_ : 0);
}

// --- RotateTo / RotateBy ---

namespace {

// Angles are brought into (-360, 360) first, so the turn never exceeds half a circle.
void shortestTurn(float from, float to, float* start, float* diff) {
    *start = std::fmod(from, 360.0f);
    *diff = to - *start;
    if (*diff > 180) {
        *diff -= 360;
    }
    if (*diff < -180) {
        *diff += 360;
    }
}

}  // namespace

RotateTo* RotateTo::create(float duration, float angle) {
    return create(duration, angle, angle);
}

RotateTo* RotateTo::create(float duration, float angleX, float angleY) {
    auto* action = engine::create<RotateTo>();
    action->initWithDuration(duration);
    action->endX_ = angleX;
    action->endY_ = angleY;
    return action;
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Going from 350 to 10, the difference of -340 becomes 20, so the node turns on past 360 and
    // ends at 370, the same direction as 10. The two axes are worked out separately.
    shortestTurn(target->getRotationSkewX(), endX_, &startX_, &diffX_);
    shortestTurn(target->getRotationSkewY(), endY_, &startY_, &diffY_);
}

void RotateTo::update(float t) {
    if (target_ == nullptr) {
        return;
    }
    target_->setRotationSkewX(startX_ + diffX_ * t);
    target_->setRotationSkewY(startY_ + diffY_ * t);
}

RotateTo* RotateTo::clone() const {
    return RotateTo::create(duration_, endX_, endY_);
}
RotateTo* RotateTo::reverse() const {
    return nullptr;
}

RotateBy* RotateBy::create(float duration, float angle) {
    return create(duration, angle, angle);
}

RotateBy* RotateBy::create(float duration, float angleX, float angleY) {
    auto* action = engine::create<RotateBy>();
    action->initWithDuration(duration);
    action->deltaX_ = angleX;
    action->deltaY_ = angleY;
    return action;
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getRotationSkewX();
    startY_ = target->getRotationSkewY();
}

void RotateBy::update(float t) {
    if (target_ == nullptr) {
        return;
    }
    // The angle is not reduced, so a delta of 720 makes two full turns, and the node keeps the
    // summed angle at the end.
    target_->setRotationSkewX(startX_ + deltaX_ * t);
    target_->setRotationSkewY(startY_ + deltaY_ * t);
}

RotateBy* RotateBy::clone() const {
    return RotateBy::create(duration_, deltaX_, deltaY_);
}
RotateBy* RotateBy::reverse() const {
    return RotateBy::create(duration_, -deltaX_, -deltaY_);
}

// --- SkewTo / SkewBy ---

SkewTo* SkewTo::create(float duration, float skewX, float skewY) {
    auto* action = engine::create<SkewTo>();
    action->initWithDuration(duration);
    action->endX_ = skewX;
    action->endY_ = skewY;
    return action;
}

void SkewTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getSkewX();
    startY_ = target->getSkewY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
    finalX_ = endX_;
    finalY_ = endY_;
}

void SkewTo::update(float t) {
    if (target_ == nullptr) {
        return;
    }
    // Sets the stored end values directly, to avoid the rounding of start plus delta. The test is
    // for equality, so an ease that overshoots beyond 1 still takes the formula below.
    if (t == 1) {
        target_->setSkewX(finalX_);
        target_->setSkewY(finalY_);
        return;
    }
    target_->setSkewX(startX_ + deltaX_ * t);
    target_->setSkewY(startY_ + deltaY_ * t);
}

SkewTo* SkewTo::clone() const {
    return SkewTo::create(duration_, endX_, endY_);
}
SkewTo* SkewTo::reverse() const {
    return nullptr;
}

SkewBy* SkewBy::create(float duration, float deltaX, float deltaY) {
    auto* action = engine::create<SkewBy>();
    action->initWithDuration(duration);
    action->endX_ = deltaX;  // the deltas, for clone and reverse
    action->endY_ = deltaY;
    return action;
}

void SkewBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getSkewX();
    startY_ = target->getSkewY();
    // The same fields as in SkewTo, but endX_ and endY_ are changes here, so the final values are
    // added up from the start. A skew of 10 with a change of 5 ends at 15.
    deltaX_ = endX_;
    deltaY_ = endY_;
    finalX_ = startX_ + endX_;
    finalY_ = startY_ + endY_;
}

SkewBy* SkewBy::clone() const {
    return SkewBy::create(duration_, endX_, endY_);
}
SkewBy* SkewBy::reverse() const {
    return SkewBy::create(duration_, -endX_, -endY_);
}

// --- fades ---

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* action = engine::create<FadeTo>();
    action->initWithDuration(duration);
    action->to_ = opacity;
    return action;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Fades begin at the opacity the node has now. FadeIn does not set it to 0 first, so on a
    // fully opaque node it changes nothing visible.
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_ == nullptr) {
        return;
    }
    // The cast to float lets the difference be negative and fractional: from 200 to 100, t = 0.25
    // gives 175.
    target_->setOpacity(toByte(from_ + (static_cast<float>(to_) - from_) * t));
}

FadeTo* FadeTo::clone() const {
    return FadeTo::create(duration_, to_);
}
FadeTo* FadeTo::reverse() const {
    return nullptr;
}

FadeIn* FadeIn::create(float duration) {
    auto* action = engine::create<FadeIn>();
    action->initWithDuration(duration);
    action->to_ = 255;
    return action;
}

FadeIn* FadeIn::clone() const {
    return FadeIn::create(duration_);
}
FadeTo* FadeIn::reverse() const {
    // A fade-out to 0, whatever opacity the node had before the fade-in.
    return FadeOut::create(duration_);
}

FadeOut* FadeOut::create(float duration) {
    auto* action = engine::create<FadeOut>();
    action->initWithDuration(duration);
    action->to_ = 0;
    return action;
}

FadeOut* FadeOut::clone() const {
    return FadeOut::create(duration_);
}
FadeTo* FadeOut::reverse() const {
    return FadeIn::create(duration_);
}

// --- tints ---

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    return create(duration, Color3B(red, green, blue));
}

TintTo* TintTo::create(float duration, const Color3B& color) {
    auto* action = engine::create<TintTo>();
    action->initWithDuration(duration);
    action->to_ = color;
    return action;
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (target_ == nullptr) {
        return;
    }
    // Each channel is mixed and rounded by itself, always from the colour stored at the start, so
    // rounding does not build up over the frames.
    auto mix = [t](uint8_t from, uint8_t to) {
        return toByte(from + (static_cast<float>(to) - from) * t);
    };
    target_->setColor(Color3B(mix(from_.r, to_.r), mix(from_.g, to_.g), mix(from_.b, to_.b)));
}

TintTo* TintTo::clone() const {
    return TintTo::create(duration_, to_);
}
TintTo* TintTo::reverse() const {
    return nullptr;
}

TintBy* TintBy::create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    auto* action = engine::create<TintBy>();
    action->initWithDuration(duration);
    action->deltaR_ = deltaRed;
    action->deltaG_ = deltaGreen;
    action->deltaB_ = deltaBlue;
    return action;
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintBy::update(float t) {
    if (target_ == nullptr) {
        return;
    }
    // The signed 16-bit delta can darken as well as brighten, and toByte limits the sum: 250 with
    // a delta of 20 ends at 255.
    auto add = [t](uint8_t from, int16_t delta) { return toByte(from + delta * t); };
    target_->setColor(Color3B(add(from_.r, deltaR_), add(from_.g, deltaG_), add(from_.b, deltaB_)));
}

TintBy* TintBy::clone() const {
    return TintBy::create(duration_, deltaR_, deltaG_, deltaB_);
}

TintBy* TintBy::reverse() const {
    // Negating an int16_t yields an int, hence the casts. Running the reverse does not restore a
    // channel that was limited: 250 plus 20 stops at 255, and minus 20 then gives 235.
    return TintBy::create(duration_, static_cast<int16_t>(-deltaR_), static_cast<int16_t>(-deltaG_),
                          static_cast<int16_t>(-deltaB_));
}

// --- Blink ---

Blink* Blink::create(float duration, int blinks) {
    auto* action = engine::create<Blink>();
    action->initWithDuration(duration);
    // At least one blink, since update divides by this number.
    action->blinks_ = std::max(1, blinks);
    return action;
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Remembered so that the node ends as it began, even one that was hidden at the start.
    originalVisible_ = target->isVisible();
}

void Blink::stop() {
    // A blink stopped halfway may have left the node hidden, so its visibility is put back. This
    // has to come before the base stop, which clears target_.
    if (target_ != nullptr) {
        target_->setVisible(originalVisible_);
    }
    ActionInterval::stop();
}

void Blink::update(float t) {
    if (target_ == nullptr) {
        return;
    }
    if (t >= 1) {
        target_->setVisible(originalVisible_);
        return;
    }
    // Each blink takes an equal slice of the progress, hidden in the first half and visible in the
    // second. With 2 blinks a slice is 0.5, so the node is hidden at t = 0.1, visible at 0.3 and
    // hidden again at 0.6.
    float slice = 1.0f / blinks_;
    float within = std::fmod(t, slice);
    target_->setVisible(within > slice / 2);
}

Blink* Blink::clone() const {
    return Blink::create(duration_, blinks_);
}
Blink* Blink::reverse() const {
    return Blink::create(duration_, blinks_);
}

// --- DelayTime ---

DelayTime* DelayTime::create(float duration) {
    auto* action = engine::create<DelayTime>();
    action->initWithDuration(duration);
    return action;
}

// Only the duration matters: the time passes in step or in whatever drives this action, and the
// node is left alone.
void DelayTime::update(float /*t*/) {}

DelayTime* DelayTime::clone() const {
    return DelayTime::create(duration_);
}
DelayTime* DelayTime::reverse() const {
    return DelayTime::create(duration_);
}

// --- ActionFloat ---

ActionFloat* ActionFloat::create(float duration, float from, float to, Callback callback) {
    auto* action = engine::create<ActionFloat>();
    action->initWithDuration(duration);
    action->from_ = from;
    action->to_ = to;
    action->callback_ = std::move(callback);
    return action;
}

void ActionFloat::update(float t) {
    if (callback_) {
        // Needs no target. Going from 10 to 20, t = 0.25 reports 12.5; at t = 1 to_ is passed as
        // it is, free of rounding. An overshooting ease can report values outside the two ends.
        callback_(t == 1 ? to_ : from_ + (to_ - from_) * t);
    }
}

ActionFloat* ActionFloat::clone() const {
    return ActionFloat::create(duration_, from_, to_, callback_);
}

ActionFloat* ActionFloat::reverse() const {
    // Swapping the ends makes the same call-back count back, so 10 to 20 becomes 20 to 10.
    return ActionFloat::create(duration_, to_, from_, callback_);
}

}  // namespace engine
