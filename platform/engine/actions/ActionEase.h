#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/actions/Tween.h"

namespace engine {

// Reshapes the progress of an inner interval action with an easing curve. Curves start exactly
// at 0 and end exactly at 1, so an eased action lands where the plain one would.
class ActionEase : public ActionInterval {
public:
    ActionInterval* getInnerAction() const { return inner_; }

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void abandon() override;

    ActionEase* clone() const override = 0;
    ActionEase* reverse() const override = 0;

protected:
    ActionEase() = default;
    void initWithAction(ActionInterval* action);
    virtual float ease(float t) const = 0;

    RefPtr<ActionInterval> inner_;
};

// One ease action per curve. `param` is the rate of the polynomial eases and the period of the
// elastic ones (0 = the curve's default); the others ignore it. Reversing plays the inner
// action's reverse with the mirrored curve (In <-> Out).
template <tween::Type Curve>
class EaseCurve final : public ActionEase {
public:
    static EaseCurve* create(ActionInterval* action, float param = 0);

    float getRate() const { return param_; }
    float getPeriod() const { return param_; }

    // The curve straight into the inner action: one virtual call less in the hot loop.
    void update(float t) override { inner_->update(tween::apply(Curve, t, param_)); }
    EaseCurve* clone() const override;
    // Null when the inner action has no reverse.
    ActionEase* reverse() const override;

protected:
    float ease(float t) const override { return tween::apply(Curve, t, param_); }

private:
    friend class engine::Creator;
    EaseCurve() = default;
    float param_ = 0;
};

template <tween::Type Curve>
EaseCurve<Curve>* EaseCurve<Curve>::create(ActionInterval* action, float param) {
    if (action == nullptr) {
        return nullptr;
    }
    auto* eased = engine::create<EaseCurve>();
    eased->initWithAction(action);
    eased->param_ = param;
    return eased;
}

template <tween::Type Curve>
EaseCurve<Curve>* EaseCurve<Curve>::clone() const {
    return create(inner_->clone(), param_);
}

template <tween::Type Curve>
ActionEase* EaseCurve<Curve>::reverse() const {
    ActionInterval* back = inner_->reverse();
    return back != nullptr ? EaseCurve<tween::reverseOf(Curve)>::create(back, param_) : nullptr;
}

// Polynomial: t^rate.
using EaseIn = EaseCurve<tween::Type::RateIn>;
using EaseOut = EaseCurve<tween::Type::RateOut>;
using EaseInOut = EaseCurve<tween::Type::RateInOut>;
using EaseSineIn = EaseCurve<tween::Type::SineIn>;
using EaseSineOut = EaseCurve<tween::Type::SineOut>;
using EaseSineInOut = EaseCurve<tween::Type::SineInOut>;
using EaseQuadraticActionIn = EaseCurve<tween::Type::QuadIn>;
using EaseQuadraticActionOut = EaseCurve<tween::Type::QuadOut>;
using EaseQuadraticActionInOut = EaseCurve<tween::Type::QuadInOut>;
using EaseCubicActionIn = EaseCurve<tween::Type::CubicIn>;
using EaseCubicActionOut = EaseCurve<tween::Type::CubicOut>;
using EaseCubicActionInOut = EaseCurve<tween::Type::CubicInOut>;
using EaseQuarticActionIn = EaseCurve<tween::Type::QuartIn>;
using EaseQuarticActionOut = EaseCurve<tween::Type::QuartOut>;
using EaseQuarticActionInOut = EaseCurve<tween::Type::QuartInOut>;
using EaseQuinticActionIn = EaseCurve<tween::Type::QuintIn>;
using EaseQuinticActionOut = EaseCurve<tween::Type::QuintOut>;
using EaseQuinticActionInOut = EaseCurve<tween::Type::QuintInOut>;
using EaseExponentialIn = EaseCurve<tween::Type::ExpoIn>;
using EaseExponentialOut = EaseCurve<tween::Type::ExpoOut>;
using EaseExponentialInOut = EaseCurve<tween::Type::ExpoInOut>;
using EaseCircleActionIn = EaseCurve<tween::Type::CircIn>;
using EaseCircleActionOut = EaseCurve<tween::Type::CircOut>;
using EaseCircleActionInOut = EaseCurve<tween::Type::CircInOut>;
// Period as a fraction of the duration (default 0.3; 0.45 for in-out).
using EaseElasticIn = EaseCurve<tween::Type::ElasticIn>;
using EaseElasticOut = EaseCurve<tween::Type::ElasticOut>;
using EaseElasticInOut = EaseCurve<tween::Type::ElasticInOut>;
using EaseBounceIn = EaseCurve<tween::Type::BounceIn>;
using EaseBounceOut = EaseCurve<tween::Type::BounceOut>;
using EaseBounceInOut = EaseCurve<tween::Type::BounceInOut>;
using EaseBackIn = EaseCurve<tween::Type::BackIn>;
using EaseBackOut = EaseCurve<tween::Type::BackOut>;
using EaseBackInOut = EaseCurve<tween::Type::BackInOut>;

}  // namespace engine
