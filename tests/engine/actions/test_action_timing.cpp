/*
 * Drives engine actions one step at a time and compares the node's properties with values worked
 * out by hand. A test attaches actions with run, moves time on with frames or runToEnd, and then
 * reads the node or the variables its callbacks wrote to. The node and manager come from the
 * fixture, so actions run on the same node act side by side. The first step after run only starts
 * the clock at progress 0, so an action of N frames needs N + 1 steps, and half a second is
 * reached after 31. End values are often compared exactly, because an action must land on its
 * target and not merely near it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ActionsFixture.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/ReverseTime.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/actions/Speed.h"
#include "engine/actions/TargetedAction.h"
#include "engine/drawables/Sprite.h"

namespace engine {
namespace {

using TimingTest = testing::ActionsTest;

// --- interval basics ---

TEST_F(TimingTest, FirstStepStartsTheClockAndTheLastLandsOnTheEnd) {
    run(MoveBy::create(1, Vec2(60, 0)));
    frames(1);  // the frame in which it was started: progress 0
    EXPECT_EQ(node->getPositionX(), 0);
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-4f);
    frames(29);
    EXPECT_EQ(running(), 1u);
    frames(1);  // the 60th frame of 1/60 s after the start ends a one-second action
    EXPECT_EQ(node->getPositionX(), 60);
    EXPECT_EQ(running(), 0u);
}

// With a duration of 0 and a step of 0, elapsed over duration would be 0 / 0, so progress has to
// count as complete on the very first step. All three actions must apply their end value and leave
// the manager in that step.
TEST_F(TimingTest, ZeroDurationIntervalsFinishInOneStep) {
    run(MoveBy::create(0, Vec2(5, 7)));
    run(DelayTime::create(0));
    run(FadeTo::create(0, 10));
    frames(1, 0);
    EXPECT_EQ(node->getPosition(), Vec2(5, 7));
    EXPECT_EQ(node->getOpacity(), 10);
    EXPECT_EQ(running(), 0u);
}

// --- sequence ---

TEST_F(TimingTest, SequenceCallbacksFireOnTheFrameTheyAreDue) {
    std::vector<int> fired;
    int frame = 0;
    // The callbacks capture frame by reference, and the loop raises it before each update, so they
    // record the number of the step that fired them.
    run(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { fired.push_back(frame); }),
                         DelayTime::create(0.25f),
                         CallFunc::create([&] { fired.push_back(frame); })));
    // The bound of 1000 keeps a sequence that never finishes from hanging the test run.
    while (running() > 0 && frame < 1000) {
        ++frame;  // frame n runs at (n - 1) / 60 s after the start
        manager->update(kFrame);
    }
    // 0.5 s is due when n - 1 = 30, so on frame 31, and 0.75 s when n - 1 = 45, so on frame 46.
    // The loop also stopping at 46 means the sequence ends in the same step as its last callback.
    EXPECT_EQ(fired, (std::vector<int>{31, 46}));
    EXPECT_EQ(frame, 46);
}

TEST_F(TimingTest, InstantsInASequenceRunOnceEachInOrderWhateverTheDelta) {
    // The whole sequence has length 0, so a zero step, a normal one and a huge one must give the
    // same result.
    for (float dt : {0.0f, kFrame, 1000.0f}) {
        SCOPED_TRACE("dt " + std::to_string(dt));
        std::string log;
        // The log is captured by reference but the letter by value, because the parameter c is
        // gone by the time the callback runs.
        auto say = [&log](char c) { return CallFunc::create([&log, c] { log += c; }); };
        node->setPosition(0, 0);
        run(Sequence::create(say('a'), say('b'), Sequence::create(say('c'), say('d')),
                             Place::create(Vec2(3, 4)), say('e')));
        frames(1, dt);
        EXPECT_EQ(log, "abcde");
        EXPECT_EQ(node->getPosition(), Vec2(3, 4));
        EXPECT_EQ(running(), 0u);
        // Further steps must not fire the finished instants a second time.
        frames(3, dt);
        EXPECT_EQ(log, "abcde");
    }
}

TEST_F(TimingTest, OneHugeFramePassesEveryPartOfASequence) {
    std::string log;
    auto say = [&log](char c) { return CallFunc::create([&log, c] { log += c; }); };
    run(Sequence::create(say('a'), DelayTime::create(1), say('b'), MoveBy::create(2, Vec2(10, 0)),
                         say('c'), nullptr));
    // At time 0 the leading instant is due, but the delay after it has not passed, so the log
    // stops at "a".
    frames(1);
    EXPECT_EQ(log, "a");
    // This step jumps over the delay and the move. Both callbacks must still fire in order, and
    // the skipped move must be brought to its end value of 10.
    frames(1, 1000);
    EXPECT_EQ(log, "abc");
    EXPECT_EQ(node->getPositionX(), 10);
    EXPECT_EQ(running(), 0u);
}

TEST_F(TimingTest, NestedSequencesSplitTheirTimeExactly) {
    run(Sequence::create(MoveBy::create(0.25f, Vec2(100, 0)),
                         Sequence::create(MoveBy::create(0.25f, Vec2(0, 100)),
                                          MoveBy::create(0.5f, Vec2(-100, 0)))));
    // Entry i is the position at i * 0.125 s. At 0.375 s the outer sequence is in its second part,
    // which is 0.125 s into 0.75 s. That is half of the inner 0.25 s move, which gives (100, 50).
    // A step of 0.125 is exact in binary, so no rounding builds up over the samples.
    const Vec2 expected[] = {{0, 0},    {50, 0},   {100, 0},  {100, 50}, {100, 100},
                             {75, 100}, {50, 100}, {25, 100}, {0, 100}};
    frames(1);  // first tick
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(node->getPositionX(), expected[i].x);
        EXPECT_FLOAT_EQ(node->getPositionY(), expected[i].y);
        frames(1, 0.125f);
    }
    EXPECT_EQ(running(), 0u);
}

TEST_F(TimingTest, OddDeltasStillEndOnTheExactTargets) {
    node->setPosition(1.3f, 2.9f);
    run(Sequence::create(MoveTo::create(0.3f, Vec2(10.1f, 20.7f)),
                         MoveTo::create(0.7f, Vec2(33.3f, -5.9f))));
    run(Spawn::create(EaseSineInOut::create(ScaleTo::create(0.55f, 0.7f, 1.3f)),
                      EaseBackOut::create(RotateTo::create(0.41f, 33.3f)),
                      FadeTo::create(0.77f, 99)));
    // The twelve steps add up to 0.9879 s, of which the first 0.037 s only starts the clock. The
    // sequence is thus about 0.951 s into its 1.0 s, while the 0.77 s spawn is already over, so
    // the two end at different times and neither on a step boundary.
    for (float dt : {0.037f, 0.0913f, 0.2f, 0.001f}) {
        frames(3, dt);
    }
    runToEnd(0.0377f);
    // Compared exactly: the end has to be the target itself, since a sum of rounded per-step
    // changes would drift off it.
    EXPECT_EQ(node->getPosition(), Vec2(33.3f, -5.9f));
    EXPECT_EQ(node->getScaleX(), 0.7f);
    EXPECT_EQ(node->getScaleY(), 1.3f);
    EXPECT_FLOAT_EQ(node->getRotation(), 33.3f);
    EXPECT_EQ(node->getOpacity(), 99);
}

TEST_F(TimingTest, ASequenceCanBeBuiltFromAVectorAndStepsThroughItsParts) {
    std::vector<FiniteTimeAction*> parts = {MoveBy::create(0.5f, Vec2(10, 0)), nullptr,
                                            MoveBy::create(0.5f, Vec2(0, 10))};
    Sequence* sequence = Sequence::create(parts);
    EXPECT_EQ(sequence->getActionCount(), 2u);  // the null is skipped
    EXPECT_FLOAT_EQ(sequence->getDuration(), 1.0f);
    run(sequence);
    frames(1);
    // 0.75 s uses up the first move and leaves 0.25 s for the second, which is half of its 0.5 s,
    // so y is 5.
    frames(1, 0.75f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10);
    EXPECT_FLOAT_EQ(node->getPositionY(), 5);
}

// --- spawn ---

TEST_F(TimingTest, SpawnRunsPartsTogetherAndHoldsTheShorterOnesAtTheirEnd) {
    int instant = 0;
    int late = 0;
    Spawn* spawn = Spawn::create(
        MoveBy::create(1, Vec2(100, 0)), FadeOut::create(0.5f),
        CallFunc::create([&] { ++instant; }),
        Sequence::create(DelayTime::create(0.75f), CallFunc::create([&] { ++late; })));
    // A spawn lasts as long as its longest part, here the one-second move.
    EXPECT_FLOAT_EQ(spawn->getDuration(), 1.0f);
    run(spawn);
    frames(1, 0.25f);  // first tick
    EXPECT_EQ(instant, 1);
    EXPECT_EQ(node->getOpacity(), 255);
    frames(1, 0.25f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 25);
    // Half way through the 0.5 s fade the opacity is 127.5, which rounds up to 128.
    EXPECT_EQ(node->getOpacity(), 128);
    frames(1, 0.25f);
    // At 0.5 s the fade is over but the spawn is not. The opacity must stay at 0 through the steps
    // that follow, and the delayed callback is not due until 0.75 s.
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(late, 0);
    frames(1, 0.25f);
    EXPECT_EQ(late, 1);
    frames(1, 0.25f);
    EXPECT_EQ(node->getPositionX(), 100);
    EXPECT_EQ(running(), 0u);
    // Parts that ended early must not fire again while the longer ones go on.
    EXPECT_EQ(instant, 1);
    EXPECT_EQ(late, 1);
}

// --- repeat ---

TEST_F(TimingTest, RepeatRunsExactRoundsThatAddUp) {
    int rounds = 0;
    run(Repeat::create(
        Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), CallFunc::create([&] { ++rounds; })),
        3));
    frames(1, 0.07f);
    // 0.14 s is one full round of 0.1 s plus 0.04 s of the next, so x is 10 + 4 = 14. The leftover
    // 0.04 s has to carry over into the second round.
    frames(2, 0.07f);  // 0.14 s
    EXPECT_EQ(rounds, 1);
    EXPECT_NEAR(node->getPositionX(), 14, 1e-4f);
    runToEnd(0.07f);
    EXPECT_EQ(rounds, 3);
    EXPECT_EQ(node->getPositionX(), 30);
}

TEST_F(TimingTest, RepeatOfInstantsFiresEveryRoundInOneStep) {
    int calls = 0;
    run(Repeat::create(CallFunc::create([&] { ++calls; }), 5));
    // A count of 0 must run nothing; a single stray call would show up as 100 in the shared
    // counter.
    run(Repeat::create(CallFunc::create([&] { calls += 100; }), 0));
    frames(1, 0);
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(running(), 0u);
}

TEST_F(TimingTest, RepeatForeverCarriesLeftoverTimeIntoTheNextRounds) {
    int calls = 0;
    run(RepeatForever::create(
        Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { ++calls; }))));
    frames(1);  // first tick
    frames(15);
    EXPECT_EQ(calls, 1);
    frames(45);
    EXPECT_EQ(calls, 4);  // rounds of exactly 15 frames, no frame lost between them
    // 1.0 s holds four rounds of 0.25 s, so one step has to start and finish several rounds,
    // taking calls from 4 to 8.
    frames(1, 1.0f);      // one long frame: four more rounds
    EXPECT_EQ(calls, 8);
    frames(1, 0.1f);
    // 0.1 s and 0.15 s together make one more round, although neither step is long enough alone.
    frames(1, 0.15f);
    EXPECT_EQ(calls, 9);
    EXPECT_EQ(running(), 1u);
}

TEST_F(TimingTest, RepeatForeverOfAZeroLengthActionRunsOncePerFrame) {
    int calls = 0;
    run(RepeatForever::create(Sequence::create(CallFunc::create([&] { ++calls; }))));
    // A round of length 0 never uses up the step's time, so carrying leftover time over would loop
    // without end. One round per step is the rule: ten steps give ten calls, however long the
    // steps are.
    frames(10, 5.0f);
    EXPECT_EQ(calls, 10);
}

// --- speed ---

TEST_F(TimingTest, SpeedScalesTheInnerActionsTime) {
    Speed* fast = Speed::create(MoveBy::create(1, Vec2(100, 0)), 2);
    run(fast);
    // At double speed the one-second move takes 0.5 s, which is 30 frames.
    EXPECT_EQ(runToEnd() - 1, 30);  // the first frame only starts the clock
    EXPECT_EQ(node->getPositionX(), 100);

    RefPtr<Node> other = Node::create();
    Speed* slow = Speed::create(MoveBy::create(1, Vec2(100, 0)), 0.5f);
    run(slow, other);
    frames(61);
    EXPECT_NEAR(other->getPositionX(), 50, 1e-3f);
    // After 61 steps the inner move has had half of its one second. From here the new speed must
    // apply to the remaining half alone, without rescaling time already spent, so 30 more frames
    // finish it.
    slow->setSpeed(1);
    frames(30);
    EXPECT_EQ(other->getPositionX(), 100);
    EXPECT_EQ(running(other), 0u);
}

// --- reverse and clone ---

struct NodeState {
    Vec2 position;
    float scaleX, scaleY, rotationX, rotationY, skewX, skewY;
    Color3B color;
};

// Rotation is read per axis through the rotation skew getters, because one of the cases turns the
// two axes by different angles. Opacity is left out, as none of the cases changes it.
NodeState stateOf(const Node* n) {
    return {n->getPosition(),      n->getScaleX(), n->getScaleY(), n->getRotationSkewX(),
            n->getRotationSkewY(), n->getSkewX(),  n->getSkewY(),  n->getColor()};
}

// Floats get a tolerance, since going there and back adds rounding. Colours are whole bytes and
// must match exactly.
void expectSameState(const NodeState& a, const NodeState& b) {
    EXPECT_NEAR(a.position.x, b.position.x, 1e-3f);
    EXPECT_NEAR(a.position.y, b.position.y, 1e-3f);
    EXPECT_NEAR(a.scaleX, b.scaleX, 1e-5f);
    EXPECT_NEAR(a.scaleY, b.scaleY, 1e-5f);
    EXPECT_NEAR(a.rotationX, b.rotationX, 1e-3f);
    EXPECT_NEAR(a.rotationY, b.rotationY, 1e-3f);
    EXPECT_NEAR(a.skewX, b.skewX, 1e-3f);
    EXPECT_NEAR(a.skewY, b.skewY, 1e-3f);
    EXPECT_EQ(a.color, b.color);
}

TEST_F(TimingTest, ReverseOfByActionsReturnsToTheStart) {
    struct Case {
        const char* name;
        std::function<FiniteTimeAction*()> make;
    };
    // Each case holds a factory, so its action is created when its turn comes and not while the
    // table is built.
    const Case cases[] = {
        {"MoveBy", [] { return MoveBy::create(0.3f, Vec2(17.5f, -40)); }},
        {"JumpBy", [] { return JumpBy::create(0.4f, Vec2(30, 12), 25, 3); }},
        {"BezierBy",
         [] {
             return BezierBy::create(0.5f, {{100, 0}, {10, 80}, {90, -60}});
         }},
        {"ScaleBy", [] { return ScaleBy::create(0.3f, 1.7f, 0.4f); }},
        {"RotateBy", [] { return RotateBy::create(0.3f, 270, -45); }},
        {"SkewBy", [] { return SkewBy::create(0.3f, 20, -10); }},
        {"TintBy", [] { return TintBy::create(0.3f, -100, -50, -200); }},
        {"Sequence",
         [] {
             return Sequence::create(MoveBy::create(0.2f, Vec2(5, 5)), RotateBy::create(0.1f, 30),
                                     DelayTime::create(0.1f), ScaleBy::create(0.2f, 2));
         }},
        {"Spawn",
         [] {
             return Spawn::create(MoveBy::create(0.2f, Vec2(5, 5)), RotateBy::create(0.3f, 30));
         }},
        {"Repeat", [] { return Repeat::create(MoveBy::create(0.1f, Vec2(3, 0)), 4); }},
        {"Eased", [] { return EaseBounceOut::create(MoveBy::create(0.3f, Vec2(0, 50))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The node starts away from its defaults, so a reverse that went back to 0 or to scale 1
        // instead of the real start would be caught.
        node->setPosition(11, 22);
        node->setScale(1.25f);
        node->setRotation(10);
        // TintBy takes this colour to (120, 150, 50). No channel leaves 0 to 255, so nothing is
        // clamped and the way back can restore the exact bytes.
        node->setColor(Color3B(220, 200, 250));
        const NodeState before = stateOf(node);
        FiniteTimeAction* action = c.make();
        // The reverse is made before the action has run, so it can rely on the stored changes only
        // and not on where the node happened to be.
        FiniteTimeAction* back = action->reverse();
        ASSERT_NE(back, nullptr);
        EXPECT_FLOAT_EQ(back->getDuration(), action->getDuration());
        run(Sequence::create(action, back));
        frames(2, 0.033f);
        runToEnd(0.033f);
        expectSameState(stateOf(node), before);
    }
}

TEST_F(TimingTest, ToActionsHaveNoReverse) {
    // A "to" action knows its target but not where the node will start, so it has nothing to go
    // back to and returns null.
    EXPECT_EQ(MoveTo::create(1, Vec2())->reverse(), nullptr);
    EXPECT_EQ(ScaleTo::create(1, 2)->reverse(), nullptr);
    EXPECT_EQ(RotateTo::create(1, 2)->reverse(), nullptr);
    EXPECT_EQ(FadeTo::create(1, 2)->reverse(), nullptr);
    // One part without a reverse makes the whole sequence irreversible, and an ease passes on the
    // null of its inner action in the same way.
    EXPECT_EQ(Sequence::create(MoveBy::create(1, Vec2()), MoveTo::create(1, Vec2()))->reverse(),
              nullptr);
    EXPECT_EQ(EaseSineIn::create(TintTo::create(1, Color3B::RED))->reverse(), nullptr);
    EXPECT_NE(dynamic_cast<FadeOut*>(FadeIn::create(1)->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<Hide*>(Show::create()->reverse()), nullptr);
}

TEST_F(TimingTest, ClonesRunIndependentlyWithTheSameEffect) {
    RefPtr<Node> other = Node::create();
    Sequence* original =
        Sequence::create(MoveBy::create(0.2f, Vec2(10, 0)), ScaleTo::create(0.1f, 3));
    original->setTag(5);
    run(original);
    frames(6);
    // The clone is taken while the original is five frames in. It must start from its own
    // beginning and not take over the elapsed time.
    run(original->clone(), other);
    runToEnd();
    // The clone started six frames later, so it still has steps to run after the original has
    // ended.
    runToEnd(kFrame, other);
    EXPECT_EQ(node->getPosition(), other->getPosition());
    EXPECT_EQ(other->getScale(), 3);
    EXPECT_EQ(other->getPositionX(), 10);
}

TEST_F(TimingTest, ReverseTimePlaysAnActionBackwards) {
    run(ReverseTime::create(MoveBy::create(1, Vec2(100, 0))));
    frames(1);
    EXPECT_EQ(node->getPositionX(), 100);
    frames(15);
    // A quarter of the way through, the inner move is shown at progress 1 - 0.25 = 0.75, so x is
    // 75 and falling.
    EXPECT_NEAR(node->getPositionX(), 75, 1e-3f);
    runToEnd();
    EXPECT_NEAR(node->getPositionX(), 0, 1e-4f);
}

// --- property actions ---

TEST_F(TimingTest, RotateToTurnsTheShortWayRound) {
    struct Case {
        float from, to, middle;
    };
    // The turn is at most 180 degrees: 350 to 10 goes up by 20 and passes 360 instead of going
    // down by 340. Whole turns in the start angle are dropped first, so 750 counts as 30, and half
    // way to 60 is 45.
    const Case cases[] = {{350, 10, 360}, {10, 350, 0},      {0, 90, 45},
                          {750, 60, 45},  {-170, 170, -180}, {0, -90, -45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        node->setRotation(c.from);
        run(RotateTo::create(1, c.to));
        frames(31);
        EXPECT_NEAR(node->getRotation(), c.middle, 1e-3f);
        runToEnd();
        // The node may end a whole number of turns away from the target, for example at 370 for a
        // target of 10, so the difference is compared modulo 360.
        float end = std::fmod(node->getRotation() - c.to, 360.0f);
        EXPECT_NEAR(end, 0, 1e-3f);
    }
}

TEST_F(TimingTest, JumpHopsAndLands) {
    run(JumpBy::create(1, Vec2(100, 0), 50, 1));
    frames(31);
    EXPECT_NEAR(node->getPositionX(), 50, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 50, 1e-3f);  // top of the arc
    runToEnd();
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));

    node->setPosition(0, 0);
    // Two hops in half a second. The hop height is back to 0 at the end, which leaves just the
    // offset to the target.
    run(JumpTo::create(0.5f, Vec2(-20, 5), 10, 2));
    runToEnd();
    EXPECT_NEAR(node->getPositionX(), -20, 1e-4f);
    EXPECT_NEAR(node->getPositionY(), 5, 1e-4f);
}

TEST_F(TimingTest, BezierFollowsItsPathAndEndsAtItsEnd) {
    node->setPosition(10, 10);
    // The first point is the end of the curve and the next two are its control points.
    run(BezierTo::create(1, {{110, 10}, {10, 110}, {110, 110}}));
    frames(31);
    // Halfway on a symmetric arch: x in the middle, y 3/4 of the way up the arch.
    EXPECT_NEAR(node->getPositionX(), 60, 1e-3f);
    // At t = 0.5 the weights are 1, 3, 3 and 1 over 8: x is (10 + 30 + 330 + 110) / 8 = 60 and y
    // is (10 + 330 + 330 + 10) / 8 = 85.
    EXPECT_NEAR(node->getPositionY(), 85, 1e-3f);
    runToEnd();
    EXPECT_NEAR(node->getPositionX(), 110, 1e-4f);
    EXPECT_NEAR(node->getPositionY(), 10, 1e-4f);
}

TEST_F(TimingTest, MovesOnOneNodeAddUp) {
    run(MoveBy::create(1, Vec2(100, 0)));
    run(MoveBy::create(0.5f, Vec2(0, 40)));
    frames(31);
    // x is 50 here. A move has to add its change per step to the current position; writing start
    // plus progress would undo the 1000. The remaining 50 then gives 1100.
    node->setPositionX(node->getPositionX() + 1000);  // moved by hand meanwhile: kept
    runToEnd();
    EXPECT_NEAR(node->getPositionX(), 1100, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 40, 1e-3f);
}

TEST_F(TimingTest, FadesAndTintsRoundAndEndExactly) {
    node->setColor(Color3B(0, 100, 255));
    run(FadeOut::create(1));
    run(TintTo::create(1, Color3B(255, 0, 0)));
    frames(3, 0.25f);  // first tick, then half way
    EXPECT_EQ(node->getOpacity(), 128);
    // Half way, red and blue are both 127.5 and round up to 128, while green is exactly 50.
    EXPECT_EQ(node->getColor(), Color3B(128, 50, 128));
    runToEnd();
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(node->getColor(), Color3B(255, 0, 0));
}

TEST_F(TimingTest, OvershootingEasesKeepColoursInRange) {
    // Back in-out dips below 0 first, elastic out shoots past 1: the bytes must clamp, not wrap.
    node->setOpacity(0);
    node->setColor(Color3B(255, 0, 0));
    run(EaseBackInOut::create(FadeIn::create(0.5f)));
    run(EaseElasticOut::create(TintBy::create(0.5f, 0, 200, -50)));
    std::vector<int> opacity;
    int highestGreen = 0;
    // One starting step and 30 more cover the 0.5 s, so entry i of opacity is the value at
    // progress i / 30.
    for (int i = 0; i < 31; ++i) {
        frames(1);
        opacity.push_back(node->getOpacity());
        highestGreen = std::max<int>(highestGreen, node->getColor().g);
    }
    EXPECT_EQ(opacity[3], 0);
    // Progress 8 / 30 is still in the dip below 0. A byte that wrapped would read as a high
    // opacity here.
    EXPECT_EQ(opacity[8], 0);
    EXPECT_EQ(highestGreen, 255);
    EXPECT_EQ(node->getOpacity(), 255);
    // Green peaked at the clamp of 255 yet ends on 200, so clamping must not alter the value later
    // steps build on. Blue would be -50 and stays at 0.
    EXPECT_EQ(node->getColor(), Color3B(255, 200, 0));
}

TEST_F(TimingTest, BlinkTogglesAndGivesBackTheOriginalVisibility) {
    for (bool visible : {true, false}) {
        node->setVisible(visible);
        run(Blink::create(1, 5));
        int changes = 0;
        bool last = node->isVisible();
        // 59 steps reach 58/60 s, so the blink is still running and its restoring of the
        // visibility is not counted as a change.
        for (int i = 0; i < 59; ++i) {
            frames(1);
            changes += node->isVisible() != last;
            last = node->isVisible();
        }
        // Five blinks with an on and an off half each have nine switches between the halves; 8
        // leaves some slack for where they fall between frames.
        EXPECT_GE(changes, 8);
        runToEnd();
        EXPECT_EQ(node->isVisible(), visible);
    }
}

TEST_F(TimingTest, ActionFloatReportsEveryValueFromStartToEnd) {
    std::vector<float> values;
    run(ActionFloat::create(0.5f, 3, -7.3f, [&](float v) { values.push_back(v); }));
    runToEnd();
    // 0.5 s is 30 frames, and the starting step reports as well, which makes 31 values. Entry 15
    // is the midpoint, (3 - 7.3) / 2 = -2.15.
    ASSERT_EQ(values.size(), 31u);
    EXPECT_EQ(values.front(), 3);
    EXPECT_EQ(values.back(), -7.3f);
    EXPECT_NEAR(values[15], -2.15f, 1e-4f);
}

TEST_F(TimingTest, InstantActionsChangeTheNode) {
    RefPtr<Node> parent = Node::create();
    parent->addChild(node);
    Node* seen = nullptr;
    // Hidden, shown, hidden again: the node ends invisible only if both toggles run, each on the
    // result of the one before.
    run(Sequence::create(Hide::create(), ToggleVisibility::create(), ToggleVisibility::create(),
                         Place::create(Vec2(-4, 9)),
                         CallFuncN::create([&](Node* n) { seen = n; })));
    frames(1);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->getPosition(), Vec2(-4, 9));
    EXPECT_EQ(seen, node.get());
    run(Show::create());
    frames(1);
    EXPECT_TRUE(node->isVisible());

    RefPtr<Sprite> sprite = Sprite::create();
    ASSERT_NE(sprite.get(), nullptr);
    FlipX* flip = FlipX::create(true);
    // The reverse of the flip turns it off again, so x ends unflipped while y stays flipped. This
    // also shows that a reversed instant can be cloned.
    run(Sequence::create(flip, FlipY::create(true), flip->reverse()->clone()), sprite);
    run(FlipX::create(true));  // not a sprite: nothing happens
    frames(1);
    EXPECT_FALSE(sprite->isFlippedX());
    EXPECT_TRUE(sprite->isFlippedY());
}

TEST_F(TimingTest, TargetedActionWorksOnTheOtherNode) {
    RefPtr<Node> other = Node::create();
    bool after = false;
    // The inner move acts on the other node, yet its 0.1 s still counts in this sequence, so the
    // callback waits for it.
    run(Sequence::create(TargetedAction::create(other, MoveTo::create(0.1f, Vec2(5, 6))),
                         CallFunc::create([&] { after = true; })));
    runToEnd();
    EXPECT_EQ(other->getPosition(), Vec2(5, 6));
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    EXPECT_TRUE(after);
}

}  // namespace
}  // namespace engine
