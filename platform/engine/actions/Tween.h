#pragma once

#include <cstddef>

// Plain easing curves: each maps t in [0, 1] to eased progress, exactly 0 at 0 and exactly 1 at 1.
// The ease actions wrap them, and keyframe players pick them by number.
namespace engine::tween {

// Curve numbers as the UI editor writes them in its keyframe files ("EasingData" "Type").
// Numbers from 100 up are ours (curves with a parameter that files do not carry).
enum class Type : int {
    Custom = -1,  // cubic Bezier through the frame's own control points
    Linear = 0,
    SineIn = 1,
    SineOut,
    SineInOut,
    QuadIn,
    QuadOut,
    QuadInOut,
    CubicIn,
    CubicOut,
    CubicInOut,
    QuartIn,
    QuartOut,
    QuartInOut,
    QuintIn,
    QuintOut,
    QuintInOut,
    ExpoIn,
    ExpoOut,
    ExpoInOut,
    CircIn,
    CircOut,
    CircInOut,
    ElasticIn,
    ElasticOut,
    ElasticInOut,
    BackIn,
    BackOut,
    BackInOut,
    BounceIn,
    BounceOut,
    BounceInOut = 30,
    RateIn = 100,  // t^rate
    RateOut,
    RateInOut,
};

constexpr float kDefaultRate = 2.0f;
constexpr float kDefaultElasticPeriod = 0.3f;
constexpr float kBackOvershoot = 1.70158f;

float linear(float t);
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float quadIn(float t);
float quadOut(float t);
float quadInOut(float t);
float cubicIn(float t);
float cubicOut(float t);
float cubicInOut(float t);
float quartIn(float t);
float quartOut(float t);
float quartInOut(float t);
float quintIn(float t);
float quintOut(float t);
float quintInOut(float t);
float expoIn(float t);
float expoOut(float t);
float expoInOut(float t);
float circIn(float t);
float circOut(float t);
float circInOut(float t);
float elasticIn(float t, float period = kDefaultElasticPeriod);
float elasticOut(float t, float period = kDefaultElasticPeriod);
float elasticInOut(float t, float period = kDefaultElasticPeriod * 1.5f);
float backIn(float t);
float backOut(float t);
float backInOut(float t);
float bounceIn(float t);
float bounceOut(float t);
float bounceInOut(float t);
float rateIn(float t, float rate);
float rateOut(float t, float rate);
float rateInOut(float t, float rate);
// Cubic Bezier timing curve through (x0,y0) (x1,y1) (x2,y2) (x3,y3), given as eight floats: the
// progress y where the curve's x equals t. Fewer than eight values give linear.
float bezier(float t, const float* points, size_t count);

// The curve of `type`; `param` is the rate or period for the curves that take one (0 = default).
float apply(Type type, float t, float param = 0);

// Curve by the number a file holds. Unknown numbers are linear; Custom uses `points`.
float byNumber(int type, float t, const float* points = nullptr, size_t count = 0);

// The curve that plays this one backwards in time (In <-> Out; InOut stays).
constexpr Type reverseOf(Type type) {
    switch (type) {
        case Type::SineIn:
            return Type::SineOut;
        case Type::SineOut:
            return Type::SineIn;
        case Type::QuadIn:
            return Type::QuadOut;
        case Type::QuadOut:
            return Type::QuadIn;
        case Type::CubicIn:
            return Type::CubicOut;
        case Type::CubicOut:
            return Type::CubicIn;
        case Type::QuartIn:
            return Type::QuartOut;
        case Type::QuartOut:
            return Type::QuartIn;
        case Type::QuintIn:
            return Type::QuintOut;
        case Type::QuintOut:
            return Type::QuintIn;
        case Type::ExpoIn:
            return Type::ExpoOut;
        case Type::ExpoOut:
            return Type::ExpoIn;
        case Type::CircIn:
            return Type::CircOut;
        case Type::CircOut:
            return Type::CircIn;
        case Type::ElasticIn:
            return Type::ElasticOut;
        case Type::ElasticOut:
            return Type::ElasticIn;
        case Type::BackIn:
            return Type::BackOut;
        case Type::BackOut:
            return Type::BackIn;
        case Type::BounceIn:
            return Type::BounceOut;
        case Type::BounceOut:
            return Type::BounceIn;
        case Type::RateIn:
            return Type::RateOut;
        case Type::RateOut:
            return Type::RateIn;
        default:
            return type;
    }
}

}  // namespace engine::tween
