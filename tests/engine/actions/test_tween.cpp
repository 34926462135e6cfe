/*
 * Checks the easing curves twice: first as plain functions of progress t, then as ease actions
 * that move a node. The curve tests loop over one shared table, kCurves, and hold each type to the
 * same rules at the ends, next to the ends and when mirrored; separate tests pin single values,
 * the number lookup and the custom bezier. The last test wraps a MoveTo or MoveBy in each ease
 * action and steps the fixture's manager in 1/60 s frames, so progress passes through the curve
 * before it reaches the node's position. Results there depend on the number of updates, because
 * the first one only starts the action.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ActionsFixture.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ActionManager.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Tween.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

using tween::Type;

// One row of the curve table; the name goes into SCOPED_TRACE so that a failure inside a loop says
// which curve broke.
struct CurveCase {
    const char* name;
    Type type;
};

// A curve missing from this table is skipped silently by the tests that loop over it. From Linear
// at 0 to BounceInOut at 30 the row order matches the numbers checked in
// ByNumberFollowsTheEditorNumbering, but byNumber does not reach the three Rate rows: 31 already
// gives linear.
const CurveCase kCurves[] = {
    {"Linear", Type::Linear},
    {"SineIn", Type::SineIn},
    {"SineOut", Type::SineOut},
    {"SineInOut", Type::SineInOut},
    {"QuadIn", Type::QuadIn},
    {"QuadOut", Type::QuadOut},
    {"QuadInOut", Type::QuadInOut},
    {"CubicIn", Type::CubicIn},
    {"CubicOut", Type::CubicOut},
    {"CubicInOut", Type::CubicInOut},
    {"QuartIn", Type::QuartIn},
    {"QuartOut", Type::QuartOut},
    {"QuartInOut", Type::QuartInOut},
    {"QuintIn", Type::QuintIn},
    {"QuintOut", Type::QuintOut},
    {"QuintInOut", Type::QuintInOut},
    {"ExpoIn", Type::ExpoIn},
    {"ExpoOut", Type::ExpoOut},
    {"ExpoInOut", Type::ExpoInOut},
    {"CircIn", Type::CircIn},
    {"CircOut", Type::CircOut},
    {"CircInOut", Type::CircInOut},
    {"ElasticIn", Type::ElasticIn},
    {"ElasticOut", Type::ElasticOut},
    {"ElasticInOut", Type::ElasticInOut},
    {"BackIn", Type::BackIn},
    {"BackOut", Type::BackOut},
    {"BackInOut", Type::BackInOut},
    {"BounceIn", Type::BounceIn},
    {"BounceOut", Type::BounceOut},
    {"BounceInOut", Type::BounceInOut},
    {"RateIn", Type::RateIn},
    {"RateOut", Type::RateOut},
    {"RateInOut", Type::RateInOut},
};

TEST(Tween, EveryCurveIsExactlyZeroAtZeroAndOneAtOne) {
    for (const CurveCase& c : kCurves) {
        // The same parameter goes to each curve, whether or not it uses one. Zero is included
        // because a rate or period of 0 must not spoil the end values, for example through a
        // division.
        for (float param : {0.0f, 0.45f, 3.0f}) {
            SCOPED_TRACE(std::string(c.name) + " param " + std::to_string(param));
            // EXPECT_EQ rather than a tolerance: a formula that lands on 0.9999999 at t = 1 would
            // leave an eased action slightly off its target.
            EXPECT_EQ(tween::apply(c.type, 0.0f, param), 0.0f);
            EXPECT_EQ(tween::apply(c.type, 1.0f, param), 1.0f);
        }
    }
    // The range runs one past both ends of the numbered curves: -1 is the custom curve, here
    // without any control points, and 31 is the first unknown number. Both must still hit 0 and 1.
    for (int number = -1; number <= 31; ++number) {
        SCOPED_TRACE("number " + std::to_string(number));
        EXPECT_EQ(tween::byNumber(number, 0.0f), 0.0f);
        EXPECT_EQ(tween::byNumber(number, 1.0f), 1.0f);
    }
}

TEST(Tween, CurvesAreContinuousNearTheirEnds) {
    // A curve that is right only at exactly 0 and 1 but jumps next to them would snap visibly.
    for (const CurveCase& c : kCurves) {
        SCOPED_TRACE(c.name);
        // The tolerance has to allow for steep but continuous curves. A quarter circle starts
        // vertically: sqrt(1 - (1 - t)^2) at t = 1e-6 is already about 1.4e-3, just inside 2e-3.
        EXPECT_NEAR(tween::apply(c.type, 1e-6f), 0.0f, 2e-3f);
        EXPECT_NEAR(tween::apply(c.type, 1 - 1e-6f), 1.0f, 2e-3f);
    }
}

TEST(Tween, MirroredCurvesPlayEachOtherBackwards) {
    // reverseOf(f)(t) == 1 - f(1 - t): what reversing an eased action relies on.
    for (const CurveCase& c : kCurves) {
        // With rate 2, RateIn is t^2 and RateOut is t^(1/2). At t = 0.25 RateOut gives 0.5, while
        // playing RateIn backwards gives 1 - 0.75^2 = 0.4375, so the identity below does not hold
        // for this family.
        if (c.type == Type::RateIn || c.type == Type::RateOut || c.type == Type::RateInOut) {
            continue;  // the polynomial ease mirrors by its rate, not in time
        }
        SCOPED_TRACE(c.name);
        Type mirrored = tween::reverseOf(c.type);
        for (float t = 0.05f; t < 1; t += 0.1f) {
            // For example QuadIn at t = 0.25: the mirrored QuadOut gives 0.4375, and 1 -
            // QuadIn(0.75) is 1 - 0.5625, the same. A curve that returned itself as its mirror
            // would pass only if it were symmetric about the middle.
            EXPECT_NEAR(tween::apply(mirrored, t), 1 - tween::apply(c.type, 1 - t), 1e-4f);
        }
    }
}

TEST(Tween, KnownValuesOfTheCurves) {
    // One hand-computed sample of a curve; param matters only to the Rate rows here, where it is
    // the exponent.
    struct Point {
        Type type;
        float t;
        float expected;
        float param;
    };
    // The values follow from the closed formulas. CubicOut at 0.5 is 1 - 0.5^3 = 0.875, QuintInOut
    // at 0.25 is half of 0.5^5, CircIn at 0.6 is 1 - sqrt(1 - 0.36) = 0.2, and RateInOut at 0.25
    // with rate 2 is half of 0.5^2 = 0.125.
    const Point points[] = {
        {Type::Linear, 0.3f, 0.3f, 0},
        {Type::SineInOut, 0.5f, 0.5f, 0},
        {Type::SineOut, 0.5f, 0.70710678f, 0},
        {Type::QuadIn, 0.5f, 0.25f, 0},
        {Type::CubicOut, 0.5f, 0.875f, 0},
        {Type::QuintInOut, 0.25f, 0.015625f, 0},
        {Type::ExpoOut, 0.1f, 0.5f, 0},
        {Type::CircIn, 0.6f, 0.2f, 0},
        {Type::BounceOut, 0.5f, 0.765625f, 0},
        {Type::BackOut, 0.5f, 1.0876975f, 0},  // overshoots past the end
        {Type::BackIn, 0.5f, -0.0876975f, 0},  // pulls back before the start
        {Type::RateIn, 0.5f, 0.125f, 3},
        {Type::RateOut, 0.25f, 0.5f, 2},
        {Type::RateInOut, 0.25f, 0.125f, 2},
    };
    for (const Point& p : points) {
        // The trace shows the enum's integer value, since Point carries no name.
        SCOPED_TRACE(static_cast<int>(p.type));
        EXPECT_NEAR(tween::apply(p.type, p.t, p.param), p.expected, 1e-5f);
    }
    // Elastic: overshoots and settles; a shorter period wiggles more often.
    EXPECT_GT(tween::elasticOut(0.1f), 1.0f);
    // The second argument is the period, so two periods must give different heights at the same t;
    // equal results would mean it is ignored.
    EXPECT_NE(tween::elasticOut(0.25f, 0.3f), tween::elasticOut(0.25f, 0.1f));
}

TEST(Tween, ByNumberFollowsTheEditorNumbering) {
    // Samples are spread over the families, so a row inserted or dropped in the numbering shifts
    // at least one of them. Exact equality holds because both sides should run the same curve
    // function on the same t.
    EXPECT_EQ(tween::byNumber(1, 0.3f), tween::sineIn(0.3f));
    EXPECT_EQ(tween::byNumber(6, 0.3f), tween::quadInOut(0.3f));
    EXPECT_EQ(tween::byNumber(17, 0.3f), tween::expoOut(0.3f));
    EXPECT_EQ(tween::byNumber(22, 0.3f), tween::elasticIn(0.3f));
    EXPECT_EQ(tween::byNumber(26, 0.3f), tween::backOut(0.3f));
    EXPECT_EQ(tween::byNumber(30, 0.3f), tween::bounceInOut(0.3f));
    // Unknown numbers fall back to linear rather than failing.
    EXPECT_EQ(tween::byNumber(31, 0.3f), 0.3f);
    // Only -1 selects the custom curve; other negative numbers count as unknown.
    EXPECT_EQ(tween::byNumber(-7, 0.3f), 0.3f);
    EXPECT_EQ(tween::byNumber(10000, 0.3f), 0.3f);
}

TEST(Tween, CustomBezierFollowsItsControlPoints) {
    // The CSS "ease-in" curve: slow start, then faster; monotonic.
    const float easeIn[] = {0, 0, 0.42f, 0, 1, 1, 1, 1};
    float previous = 0;
    for (float t = 0.1f; t < 1; t += 0.1f) {
        // The last argument counts floats, not points, so four points are passed as 8.
        float y = tween::byNumber(-1, t, easeIn, 8);
        EXPECT_GT(y, previous);
        // Staying below the diagonal is what makes the start slow; together with the rising check
        // it rules out a plain linear fallback, which would give y equal to t.
        EXPECT_LT(y, t);
        previous = y;
    }
    // A straight diagonal is linear.
    const float straight[] = {0, 0, 0.25f, 0.25f, 0.75f, 0.75f, 1, 1};
    // This also shows that t is taken as x and not as the curve's own parameter. Putting 0.37
    // straight into the cubic gives y of about 0.355, far outside the tolerance; solving for x =
    // 0.37 first gives y = 0.37.
    EXPECT_NEAR(tween::bezier(0.37f, straight, 8), 0.37f, 1e-4f);
    // Too few points: linear.
    EXPECT_EQ(tween::bezier(0.37f, easeIn, 4), 0.37f);
}

using EaseActionTest = testing::ActionsTest;

// Ease actions end exactly where the plain action does, and start exactly where it starts.
TEST_F(EaseActionTest, EveryEaseActionStartsAndEndsOnThePlainValues) {
    using Make = ActionInterval* (*)(ActionInterval*);
    struct EaseCase {
        const char* name;
        Make make;
    };
    // Lambdas without captures convert to the Make function pointer, and the spelled-out return
    // type is needed for that: without it each would return its own class's pointer and not match.
    // Rates and the first elastic period are passed explicitly, the rest use their defaults.
    const EaseCase cases[] = {
        {"EaseIn", [](ActionInterval* a) -> ActionInterval* { return EaseIn::create(a, 2.5f); }},
        {"EaseOut", [](ActionInterval* a) -> ActionInterval* { return EaseOut::create(a, 2.5f); }},
        {"EaseInOut",
         [](ActionInterval* a) -> ActionInterval* { return EaseInOut::create(a, 2.5f); }},
        {"EaseSineIn", [](ActionInterval* a) -> ActionInterval* { return EaseSineIn::create(a); }},
        {"EaseSineOut",
         [](ActionInterval* a) -> ActionInterval* { return EaseSineOut::create(a); }},
        {"EaseSineInOut",
         [](ActionInterval* a) -> ActionInterval* { return EaseSineInOut::create(a); }},
        {"EaseExponentialIn",
         [](ActionInterval* a) -> ActionInterval* { return EaseExponentialIn::create(a); }},
        {"EaseExponentialOut",
         [](ActionInterval* a) -> ActionInterval* { return EaseExponentialOut::create(a); }},
        {"EaseExponentialInOut",
         [](ActionInterval* a) -> ActionInterval* { return EaseExponentialInOut::create(a); }},
        {"EaseElasticIn",
         [](ActionInterval* a) -> ActionInterval* { return EaseElasticIn::create(a, 0.4f); }},
        {"EaseElasticOut",
         [](ActionInterval* a) -> ActionInterval* { return EaseElasticOut::create(a); }},
        {"EaseElasticInOut",
         [](ActionInterval* a) -> ActionInterval* { return EaseElasticInOut::create(a); }},
        {"EaseBounceIn",
         [](ActionInterval* a) -> ActionInterval* { return EaseBounceIn::create(a); }},
        {"EaseBounceOut",
         [](ActionInterval* a) -> ActionInterval* { return EaseBounceOut::create(a); }},
        {"EaseBounceInOut",
         [](ActionInterval* a) -> ActionInterval* { return EaseBounceInOut::create(a); }},
        {"EaseBackIn", [](ActionInterval* a) -> ActionInterval* { return EaseBackIn::create(a); }},
        {"EaseBackOut",
         [](ActionInterval* a) -> ActionInterval* { return EaseBackOut::create(a); }},
        {"EaseBackInOut",
         [](ActionInterval* a) -> ActionInterval* { return EaseBackInOut::create(a); }},
        {"EaseCircleActionIn",
         [](ActionInterval* a) -> ActionInterval* { return EaseCircleActionIn::create(a); }},
        {"EaseCircleActionOut",
         [](ActionInterval* a) -> ActionInterval* { return EaseCircleActionOut::create(a); }},
        {"EaseCircleActionInOut",
         [](ActionInterval* a) -> ActionInterval* { return EaseCircleActionInOut::create(a); }},
        {"EaseQuadraticActionIn",
         [](ActionInterval* a) -> ActionInterval* { return EaseQuadraticActionIn::create(a); }},
        {"EaseQuadraticActionOut",
         [](ActionInterval* a) -> ActionInterval* { return EaseQuadraticActionOut::create(a); }},
        {"EaseQuadraticActionInOut",
         [](ActionInterval* a) -> ActionInterval* { return EaseQuadraticActionInOut::create(a); }},
        {"EaseCubicActionIn",
         [](ActionInterval* a) -> ActionInterval* { return EaseCubicActionIn::create(a); }},
        {"EaseCubicActionOut",
         [](ActionInterval* a) -> ActionInterval* { return EaseCubicActionOut::create(a); }},
        {"EaseCubicActionInOut",
         [](ActionInterval* a) -> ActionInterval* { return EaseCubicActionInOut::create(a); }},
        {"EaseQuarticActionIn",
         [](ActionInterval* a) -> ActionInterval* { return EaseQuarticActionIn::create(a); }},
        {"EaseQuarticActionOut",
         [](ActionInterval* a) -> ActionInterval* { return EaseQuarticActionOut::create(a); }},
        {"EaseQuarticActionInOut",
         [](ActionInterval* a) -> ActionInterval* { return EaseQuarticActionInOut::create(a); }},
        {"EaseQuinticActionIn",
         [](ActionInterval* a) -> ActionInterval* { return EaseQuinticActionIn::create(a); }},
        {"EaseQuinticActionOut",
         [](ActionInterval* a) -> ActionInterval* { return EaseQuinticActionOut::create(a); }},
        {"EaseQuinticActionInOut",
         [](ActionInterval* a) -> ActionInterval* { return EaseQuinticActionInOut::create(a); }},
    };
    const Vec2 start(12.5f, -3.25f);
    const Vec2 end(107.3f, 44.9f);
    for (const EaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh node for each case, so no position or running action carries over from the one
        // before.
        RefPtr<Node> node = Node::create();
        node->setPosition(start);
        ActionInterval* eased = c.make(MoveTo::create(0.5f, end));
        // ASSERT and not EXPECT, because the next statement dereferences the pointer.
        ASSERT_NE(eased, nullptr);
        EXPECT_FLOAT_EQ(eased->getDuration(), 0.5f);
        manager->addAction(eased, node, false);
        manager->update(1 / 60.0f);  // first tick: progress 0
        EXPECT_EQ(node->getPosition(), start);
        // 0.5 s is 30 frames after the starting tick. These 29 bring it to 29/60 s, so the action
        // must still be running; the single update after the loop reaches 30/60 s, where it must
        // land on the end and be removed.
        for (int frame = 0; frame < 29; ++frame) {
            manager->update(1 / 60.0f);
        }
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1u);
        manager->update(1 / 60.0f);
        EXPECT_EQ(node->getPosition(), end);
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0u);

        // The reverse (mirrored curve on the reversed MoveBy) comes back to the start.
        ActionInterval* there = c.make(MoveBy::create(0.25f, Vec2(40, 8)));
        // The reverse is built before either action runs, which works because a MoveBy holds an
        // offset and needs no start position.
        ActionInterval* back = there->reverse();
        ASSERT_NE(back, nullptr);
        node->setPosition(start);
        manager->addAction(Sequence::create(there, back), node, false);
        // Two halves of 0.25 s need the starting tick and 30 more; 32 updates leave one spare
        // frame for rounding in the summed time.
        for (int frame = 0; frame < 32; ++frame) {
            manager->update(1 / 60.0f);
        }
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0u);
        // A tolerance here, unlike above, because the return is reached by adding and subtracting
        // offsets in floating point.
        EXPECT_NEAR(node->getPositionX(), start.x, 1e-3f);
        EXPECT_NEAR(node->getPositionY(), start.y, 1e-3f);
    }
}

}  // namespace
}  // namespace engine
