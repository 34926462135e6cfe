/*
 * Turns linear progress into eased progress. Each curve is a pure function that hands its formula
 * to a shared wrapper, which fixes both ends and keeps the formula to inputs between 0 and 1.
 * Callers may use a curve directly, pick one by enum value with a single parameter, or pick one by
 * number with control points for the custom curve. A choice that matches no curve gives linear
 * progress. Results may leave the range 0 to 1 on the way, as the back and elastic curves do, so
 * callers must cope with overshoot.
 */
#include "engine/actions/Tween.h"

#include <cmath>

namespace engine::tween {

namespace {

constexpr float kPi = 3.14159265358979f;
// Each half of backInOut is scaled to half height, so with the plain overshoot it would dip less
// than backIn; the factor makes up for that.
constexpr float kBackInOutOvershoot = kBackOvershoot * 1.525f;
constexpr int kBezierSteps = 12;

// Every curve passes exactly through (0, 0) and (1, 1), whatever its float formula rounds to,
// so an eased action always starts and ends where it should.
template <typename Curve>
float pinned(float t, Curve curve) {
    // Progress outside the range is clamped here too, so the formulas need not handle it.
    if (t <= 0) {
        return 0;
    }
    if (t >= 1) {
        return 1;
    }
    return curve(t);
}

// Four parabolas of equal steepness. As 7.5625 is 2.75 squared, the first reaches 1 exactly at 1 /
// 2.75, and each later arc dips less than the one before.
float bounceTime(float t) {
    if (t < 1 / 2.75f) {
        return 7.5625f * t * t;
    }
    if (t < 2 / 2.75f) {
        // Moves the origin to the middle of this arc, where it is lowest at 0.75; it is back at 1
        // at both ends. For t = 0.5 the shifted value is about -0.045 and the result about 0.766.
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// A zero or negative period selects the fallback, which also keeps the elastic formulas from
// dividing by zero.
float elasticPeriod(float period, float fallback) {
    return period > 0 ? period : fallback;
}

// One coordinate of a cubic Bezier: a at s = 0, d at s = 1, with b and c pulling the curve in
// between.
float cubic(float a, float b, float c, float d, float s) {
    float u = 1 - s;
    return a * u * u * u + 3 * b * s * u * u + 3 * c * s * s * u + d * s * s * s;
}

}  // namespace

float linear(float t) {
    // Wrapped like the others, so it clamps as well: an input of 1.5 gives 1.
    return pinned(t, [](float x) { return x; });
}

float sineIn(float t) {
    return pinned(t, [](float x) { return 1 - std::cos(x * kPi / 2); });
}
float sineOut(float t) {
    return pinned(t, [](float x) { return std::sin(x * kPi / 2); });
}
// Half a cosine wave, slow at both ends; 0.25 gives about 0.146.
float sineInOut(float t) {
    return pinned(t, [](float x) { return -0.5f * (std::cos(kPi * x) - 1); });
}

float quadIn(float t) {
    return pinned(t, [](float x) { return x * x; });
}
float quadOut(float t) {
    return pinned(t, [](float x) { return -x * (x - 2); });
}
// Doubling x splits the run in two: the first half is quadIn at half size, the second its mirror
// image. They meet at 0.5, and 0.75 gives 0.875.
float quadInOut(float t) {
    return pinned(t, [](float x) {
        x *= 2;
        if (x < 1) {
            return 0.5f * x * x;
        }
        x -= 1;
        return -0.5f * (x * (x - 2) - 1);
    });
}

float cubicIn(float t) {
    return pinned(t, [](float x) { return x * x * x; });
}
float cubicOut(float t) {
    return pinned(t, [](float x) {
        // Shifts x to -1 to 0, where the cube is negative, so adding 1 makes it rise from 0 to 1.
        x -= 1;
        return x * x * x + 1;
    });
}
float cubicInOut(float t) {
    return pinned(t, [](float x) {
        x *= 2;
        if (x < 1) {
            return 0.5f * x * x * x;
        }
        x -= 2;
        return 0.5f * (x * x * x + 2);
    });
}

float quartIn(float t) {
    return pinned(t, [](float x) { return x * x * x * x; });
}
float quartOut(float t) {
    return pinned(t, [](float x) {
        x -= 1;
        // An even power is positive after the shift, so it is subtracted from 1, unlike in the
        // cubic and quint curves.
        return 1 - x * x * x * x;
    });
}
float quartInOut(float t) {
    return pinned(t, [](float x) {
        x *= 2;
        if (x < 1) {
            return 0.5f * x * x * x * x;
        }
        x -= 2;
        return 1 - 0.5f * x * x * x * x;
    });
}

float quintIn(float t) {
    return pinned(t, [](float x) { return x * x * x * x * x; });
}
float quintOut(float t) {
    return pinned(t, [](float x) {
        x -= 1;
        return x * x * x * x * x + 1;
    });
}
// The odd power keeps its sign after the shift, so the second half adds 2 before halving. Early on
// it barely moves: 0.25 gives about 0.016.
float quintInOut(float t) {
    return pinned(t, [](float x) {
        x *= 2;
        if (x < 1) {
            return 0.5f * x * x * x * x * x;
        }
        x -= 2;
        return 0.5f * (x * x * x * x * x + 2);
    });
}

// The formula gives about 0.001 at 0, not 0, so the wrapper is what makes the start exact. The
// same holds for the end of expoOut.
float expoIn(float t) {
    return pinned(t, [](float x) { return std::pow(2.0f, 10 * (x - 1)); });
}
float expoOut(float t) {
    return pinned(t, [](float x) { return 1 - std::pow(2.0f, -10 * x); });
}
float expoInOut(float t) {
    return pinned(t, [](float x) {
        x *= 2;
        if (x < 1) {
            return 0.5f * std::pow(2.0f, 10 * (x - 1));
        }
        return 0.5f * (2 - std::pow(2.0f, -10 * (x - 1)));
    });
}

// A quarter circle. The wrapper keeps x within 0 to 1, so the square root never gets a negative
// number.
float circIn(float t) {
    return pinned(t, [](float x) { return 1 - std::sqrt(1 - x * x); });
}
float circOut(float t) {
    return pinned(t, [](float x) {
        x -= 1;
        return std::sqrt(1 - x * x);
    });
}
float circInOut(float t) {
    return pinned(t, [](float x) {
        x *= 2;
        if (x < 1) {
            return -0.5f * (std::sqrt(1 - x * x) - 1);
        }
        x -= 2;
        return 0.5f * (std::sqrt(1 - x * x) + 1);
    });
}

float elasticIn(float t, float period) {
    float p = elasticPeriod(period, kDefaultElasticPeriod);
    return pinned(t, [p](float x) {
        // A quarter period of shift puts the sine at an extreme where x is 0 after the shift
        // below, so the swing ends on 1.
        float s = p / 4;
        x -= 1;
        return -std::pow(2.0f, 10 * x) * std::sin((x - s) * kPi * 2 / p);
    });
}
float elasticOut(float t, float period) {
    float p = elasticPeriod(period, kDefaultElasticPeriod);
    return pinned(t, [p](float x) {
        float s = p / 4;
        return std::pow(2.0f, -10 * x) * std::sin((x - s) * kPi * 2 / p) + 1;
    });
}
float elasticInOut(float t, float period) {
    // The default period is longer here because x covers two units instead of one. A period given
    // by the caller is used unscaled.
    float p = elasticPeriod(period, kDefaultElasticPeriod * 1.5f);
    return pinned(t, [p](float x) {
        float s = p / 4;
        x = x * 2 - 1;
        if (x < 0) {
            return -0.5f * std::pow(2.0f, 10 * x) * std::sin((x - s) * kPi * 2 / p);
        }
        return std::pow(2.0f, -10 * x) * std::sin((x - s) * kPi * 2 / p) * 0.5f + 1;
    });
}

// With a positive overshoot the result is negative until x passes s / (s + 1), which is the pull
// back before the move.
float backIn(float t) {
    return pinned(t, [](float x) {
        const float s = kBackOvershoot;
        return x * x * ((s + 1) * x - s);
    });
}
float backOut(float t) {
    return pinned(t, [](float x) {
        const float s = kBackOvershoot;
        x -= 1;
        return x * x * ((s + 1) * x + s) + 1;
    });
}
float backInOut(float t) {
    return pinned(t, [](float x) {
        const float s = kBackInOutOvershoot;
        x *= 2;
        if (x < 1) {
            return 0.5f * x * x * ((s + 1) * x - s);
        }
        x -= 2;
        return 0.5f * (x * x * ((s + 1) * x + s) + 2);
    });
}

// The falling bounce played backwards and upside down, so the small bounces come first.
float bounceIn(float t) {
    return pinned(t, [](float x) { return 1 - bounceTime(1 - x); });
}
float bounceOut(float t) {
    return pinned(t, [](float x) { return bounceTime(x); });
}
// Each half runs a whole bounce at half height; 0.25 gives 0.5 * (1 - 0.765625), about 0.117.
float bounceInOut(float t) {
    return pinned(t, [](float x) {
        if (x < 0.5f) {
            return 0.5f * (1 - bounceTime(1 - x * 2));
        }
        return 0.5f * bounceTime(x * 2 - 1) + 0.5f;
    });
}

float rateIn(float t, float rate) {
    return pinned(t, [rate](float x) { return std::pow(x, rate); });
}
// Uses the inverse exponent of rateIn, so rate must not be 0; with rate 2, 0.25 gives 0.5. The
// rate is taken as given here, and only apply replaces values that are not positive.
float rateOut(float t, float rate) {
    return pinned(t, [rate](float x) { return std::pow(x, 1 / rate); });
}
float rateInOut(float t, float rate) {
    return pinned(t, [rate](float x) {
        x *= 2;
        if (x < 1) {
            return 0.5f * std::pow(x, rate);
        }
        return 1 - 0.5f * std::pow(2 - x, rate);
    });
}

// Needs four control points as eight floats, x before y; further floats are ignored. It looks for
// the curve parameter s whose x equals the progress, then returns the y at that s.
float bezier(float t, const float* points, size_t count) {
    if (points == nullptr || count < 8) {
        return linear(t);
    }
    const float* p = points;
    return pinned(t, [p](float x) {
        // x(s) is monotonic for sane control points; bisection keeps odd ones from diverging.
        float lo = 0, hi = 1, s = x;
        // Starts from s = x as a first guess, then halves the interval up to 24 times, which
        // narrows it to about the precision of a float.
        for (int i = 0; i < kBezierSteps * 2; ++i) {
            float value = cubic(p[0], p[2], p[4], p[6], s);
            if (std::fabs(value - x) < 1e-6f) {
                break;
            }
            (value < x ? lo : hi) = s;
            s = (lo + hi) / 2;
        }
        return cubic(p[1], p[3], p[5], p[7], s);
    });
}

float apply(Type type, float t, float param) {
    switch (type) {
        // No control points reach this function, so a custom curve can only be linear here;
        // byNumber is the way to get the Bezier.
        case Type::Custom:
            return linear(t);
        case Type::Linear:
            return linear(t);
        case Type::SineIn:
            return sineIn(t);
        case Type::SineOut:
            return sineOut(t);
        case Type::SineInOut:
            return sineInOut(t);
        case Type::QuadIn:
            return quadIn(t);
        case Type::QuadOut:
            return quadOut(t);
        case Type::QuadInOut:
            return quadInOut(t);
        case Type::CubicIn:
            return cubicIn(t);
        case Type::CubicOut:
            return cubicOut(t);
        case Type::CubicInOut:
            return cubicInOut(t);
        case Type::QuartIn:
            return quartIn(t);
        case Type::QuartOut:
            return quartOut(t);
        case Type::QuartInOut:
            return quartInOut(t);
        case Type::QuintIn:
            return quintIn(t);
        case Type::QuintOut:
            return quintOut(t);
        case Type::QuintInOut:
            return quintInOut(t);
        case Type::ExpoIn:
            return expoIn(t);
        case Type::ExpoOut:
            return expoOut(t);
        case Type::ExpoInOut:
            return expoInOut(t);
        case Type::CircIn:
            return circIn(t);
        case Type::CircOut:
            return circOut(t);
        case Type::CircInOut:
            return circInOut(t);
        case Type::ElasticIn:
            // The parameter is the period for the elastic curves and the exponent for the rate
            // curves; the other curves ignore it.
            return elasticIn(t, param);
        case Type::ElasticOut:
            return elasticOut(t, param);
        case Type::ElasticInOut:
            return elasticInOut(t, param);
        case Type::BackIn:
            return backIn(t);
        case Type::BackOut:
            return backOut(t);
        case Type::BackInOut:
            return backInOut(t);
        case Type::BounceIn:
            return bounceIn(t);
        case Type::BounceOut:
            return bounceOut(t);
        case Type::BounceInOut:
            return bounceInOut(t);
        case Type::RateIn:
            return rateIn(t, param > 0 ? param : kDefaultRate);
        case Type::RateOut:
            return rateOut(t, param > 0 ? param : kDefaultRate);
        case Type::RateInOut:
            return rateInOut(t, param > 0 ? param : kDefaultRate);
    }
    // Reached only by a value cast to Type that matches none of the cases.
    return linear(t);
}

float byNumber(int type, float t, const float* points, size_t count) {
    // Tested before the range check, which would turn the negative custom number into linear.
    if (type == static_cast<int>(Type::Custom)) {
        return bezier(t, points, count);
    }
    if (type < 0 || type > static_cast<int>(Type::BounceInOut)) {
        return linear(t);
    }
    // No parameter is passed on, so the elastic curves run with the declared default.
    return apply(static_cast<Type>(type), t);
}

}  // namespace engine::tween
