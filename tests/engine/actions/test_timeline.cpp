/*
 * Plays keyframe timelines on small node trees and checks the pose, the current frame and the
 * callbacks. The helpers build upwards: keys go into a track, tracks into a timeline, and a track
 * finds its nodes by an integer tag kept in their user data. Running the timeline binds its tracks
 * to the nodes below the target, after which playing or jumping to a frame poses them at once. At
 * speed 1 each step moves one timeline frame on, except the first, which only starts the clock;
 * step counts are therefore often written as 1 + n.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ActionsFixture.h"
#include "engine/actions/TimelineAction.h"
#include "engine/actions/Tween.h"

namespace engine {
namespace {

using TimelineTest = testing::ActionsTest;

// The tag is stored as the pointer value itself, not as the address of an int, so there is nothing
// to free and the user data must not be dereferenced. The cast goes through intptr_t to widen the
// int to pointer size first.
Node* taggedChild(Node* parent, int tag) {
    Node* child = Node::create();
    child->setUserData(reinterpret_cast<void*>(intptr_t(tag)));
    parent->addChild(child);
    return child;
}

// The easing belongs to the stretch from this key to the next one; 0 is linear.
TimelinePositionFrame* positionKey(int index, float x, float y, int easing = 0) {
    auto* frame = TimelinePositionFrame::create();
    frame->setFrameIndex(index);
    frame->setPosition(Vec2(x, y));
    frame->setTweenType(easing);
    return frame;
}

// Keys are added in the order given, and callers list them by rising frame index. Several tracks
// may share one tag, each driving a different property of the same node.
Timeline* track(int tag, std::initializer_list<TimelineFrame*> frames) {
    Timeline* timeline = Timeline::create();
    timeline->setActionTag(tag);
    for (TimelineFrame* frame : frames) {
        timeline->addFrame(frame);
    }
    return timeline;
}

TimelineEventFrame* eventKey(int index, const std::string& name) {
    auto* frame = TimelineEventFrame::create();
    frame->setFrameIndex(index);
    frame->setEvent(name);
    return frame;
}

// The duration is counted in timeline frames, not in seconds.
TimelineAction* timelineOf(int duration, std::initializer_list<Timeline*> tracks) {
    TimelineAction* action = TimelineAction::create();
    action->setDuration(duration);
    for (Timeline* t : tracks) {
        action->addTimeline(t);
    }
    return action;
}

TEST_F(TimelineTest, PositionTweensFrameByFrameAndHoldsTheEnd) {
    Node* child = taggedChild(node, 7);
    auto* action = timelineOf(30, {track(7, {positionKey(0, 0, 0), positionKey(30, 0, 60)})});
    run(action);
    action->gotoFrameAndPlay(0, 30, false);
    // The pose of frame 0 is applied by the call itself, before any step has run.
    EXPECT_EQ(child->getPositionY(), 0);
    frames(1);  // the first step only starts the clock
    EXPECT_EQ(action->getCurrentFrame(), 0);
    frames(15);
    EXPECT_EQ(action->getCurrentFrame(), 15);
    EXPECT_FLOAT_EQ(child->getPositionY(), 30);
    frames(15);
    EXPECT_FLOAT_EQ(child->getPositionY(), 60);
    EXPECT_TRUE(action->hasReachedEnd());
    EXPECT_FALSE(action->isPlaying());
    // Steps past the end must neither move the frame number beyond 30 nor change the pose.
    frames(10);
    EXPECT_EQ(action->getCurrentFrame(), 30);
    EXPECT_FLOAT_EQ(child->getPositionY(), 60);
}

TEST_F(TimelineTest, EasingIsPickedByTheFrameNumber) {
    struct Case {
        int type;
        float expected;
    } cases[] = {
        {0, 0.5f},
        {int(tween::Type::QuadIn), 0.25f},
        {int(tween::Type::QuadOut), 0.75f},
        {999, 0.5f},  // unknown numbers are linear
    };
    for (const auto& c : cases) {
        RefPtr<Node> root = Node::create();
        Node* child = taggedChild(root, 3);
        auto* action =
            timelineOf(20, {track(3, {positionKey(0, 0, 0, c.type), positionKey(20, 100, 0)})});
        run(action, root);
        action->gotoFrameAndPlay(0, 20, false);
        // One starting step and ten more put the playhead at frame 10 of 20, so the eased value is
        // taken at progress 0.5: 0.25 for a quadratic ease in and 0.75 for ease out.
        frames(11);
        EXPECT_NEAR(child->getPositionX(), 100 * c.expected, 1e-3) << "type " << c.type;
        // Detaches the action before this case's root goes out of scope at the end of the loop
        // body.
        manager->removeAllActionsFromTarget(root);
    }
}

TEST_F(TimelineTest, CustomCurveUsesTheControlPoints) {
    Node* child = taggedChild(node, 1);
    // The eight parameters set below are four x, y pairs, from (0, 0) to (1, 1).
    auto* first = positionKey(0, 0, 0, int(tween::Type::Custom));
    // Bezier with the middle points on the straight line: linear.
    first->setEasingParams({0, 0, 1.0f / 3, 1.0f / 3, 2.0f / 3, 2.0f / 3, 1, 1});
    auto* action = timelineOf(10, {track(1, {first, positionKey(10, 10, 0)})});
    run(action);
    action->gotoFrameAndPlay(0, 10, false);
    frames(6);
    EXPECT_NEAR(child->getPositionX(), 5, 1e-2);
}

TEST_F(TimelineTest, LoopingWrapsToTheStartAndCallsTheLastFrameHookEachCycle) {
    Node* child = taggedChild(node, 2);
    auto* action = timelineOf(60, {track(2, {positionKey(0, 0, 0), positionKey(10, 10, 0)})});
    int ends = 0;
    action->setLastFrameCallFunc([&ends] { ++ends; });
    run(action);
    // The loop covers frames 0 to 10 as passed here, not the timeline's full 60.
    action->gotoFrameAndPlay(0, 10, true);
    frames(1 + 10);
    EXPECT_EQ(ends, 1);
    EXPECT_FLOAT_EQ(child->getPositionX(), 10);
    // The wrap takes a step of its own: from frame 10 the playhead goes to 0, not to 1. A cycle is
    // thus 11 steps, and the last frame is really shown before the restart.
    frames(1);
    EXPECT_EQ(action->getCurrentFrame(), 0);
    EXPECT_FLOAT_EQ(child->getPositionX(), 0);
    frames(10);
    EXPECT_EQ(ends, 2);
    // A looping timeline never counts as finished, even right on its last frame.
    EXPECT_FALSE(action->hasReachedEnd());
    EXPECT_FALSE(action->isDone());
}

TEST_F(TimelineTest, EventsFireOnArrivalEvenWhenSeveralFramesPassInOneStep) {
    // Gives the track a node to bind to; the pointer is dropped because events change no property
    // of it.
    taggedChild(node, 4);
    auto* action = timelineOf(
        20, {track(4, {eventKey(0, "start"), eventKey(5, "hit"), eventKey(6, "again")})});
    std::vector<std::pair<std::string, int>> seen;
    action->setFrameEventCallFunc([&](TimelineEventFrame* frame) {
        seen.emplace_back(frame->getEvent(), action->getCurrentFrame());
    });
    action->setTimeSpeed(4);  // four frames per step
    run(action);
    action->gotoFrameAndPlay(0, 20, false);
    // The steps land on frames 0, 4 and 8. The last one passes 5 and 6, and each event must see
    // its own frame as the current one, so the playhead walks through the frames in between
    // instead of jumping to 8.
    frames(3);
    std::vector<std::pair<std::string, int>> expected = {{"start", 0}, {"hit", 5}, {"again", 6}};
    EXPECT_EQ(seen, expected);
    seen.clear();
    // A jump shows the pose but fires nothing.
    action->gotoFrameAndPause(5);
    EXPECT_TRUE(seen.empty());
}

TEST_F(TimelineTest, FrameEndHooksRunOnTheirFrame) {
    taggedChild(node, 1);
    auto* action = timelineOf(10, {track(1, {positionKey(0, 0, 0)})});
    std::vector<int> calls;
    action->addFrameEndCallFunc(3, "a", [&] { calls.push_back(action->getCurrentFrame()); });
    action->addFrameEndCallFunc(3, "b", [&] { calls.push_back(-3); });
    // Hooks are keyed by frame and name. The replacement still runs ahead of "b", and the first
    // "a" must not run at all, or a 3 would appear in the list.
    action->addFrameEndCallFunc(3, "a", [&] { calls.push_back(33); });  // replaces "a"
    run(action);
    action->gotoFrameAndPlay(0, 10, false);
    frames(5);
    EXPECT_EQ(calls, (std::vector<int>{33, -3}));
}

TEST_F(TimelineTest, NamedRangesPlayTheirFramesAndUnknownNamesChangeNothing) {
    Node* child = taggedChild(node, 9);
    auto* action = timelineOf(
        60, {track(9, {positionKey(0, 0, 0), positionKey(30, 30, 0), positionKey(60, 0, 0)})});
    action->addAnimationInfo({"out", 30, 60});
    run(action);
    // An unknown name is reported by the return value and must not start playback.
    EXPECT_FALSE(action->play("missing", false));
    EXPECT_FALSE(action->isPlaying());
    ASSERT_TRUE(action->play("out", false));
    EXPECT_FLOAT_EQ(child->getPositionX(), 30);
    // Frame 45 is half way between the keys at 30 and 60, so x has fallen from 30 to 15.
    frames(1 + 15);
    EXPECT_FLOAT_EQ(child->getPositionX(), 15);
    frames(15);
    EXPECT_TRUE(action->hasReachedEnd());
    EXPECT_EQ(action->getCurrentFrame(), 60);
}

TEST_F(TimelineTest, DiscreteFramesHoldUntilTheNextKeyAndTheFirstKeyHoldsBeforeIt) {
    Node* child = taggedChild(node, 5);
    auto* hidden = TimelineVisibleFrame::create();
    hidden->setFrameIndex(10);
    hidden->setVisible(false);
    auto* shown = TimelineVisibleFrame::create();
    // Visibility is not set on this key; the final check relies on it being true by default.
    shown->setFrameIndex(20);
    auto* z = TimelineZOrderFrame::create();
    z->setFrameIndex(5);
    z->setZOrder(42);
    auto* action = timelineOf(30, {track(5, {hidden, shown}), track(5, {z})});
    run(action);
    action->gotoFrameAndPlay(0, 30, false);
    // Before its first key a track shows that key's value.
    EXPECT_FALSE(child->isVisible());
    EXPECT_EQ(child->getLocalZOrder(), 42);
    // 19 is the last frame before the next key. A visibility has no value in between, so the old
    // one holds until frame 20 itself.
    action->gotoFrameAndPause(19);
    EXPECT_FALSE(child->isVisible());
    action->gotoFrameAndPause(20);
    EXPECT_TRUE(child->isVisible());
}

TEST_F(TimelineTest, TracksBindToEveryNodeWithTheirTagBelowTheTarget) {
    node->setUserData(reinterpret_cast<void*>(intptr_t(6)));  // the target itself is not bound
    Node* a = taggedChild(node, 6);
    Node* holder = taggedChild(node, 0);
    // This node sits two levels below the target, so binding has to search the whole subtree and
    // not just the direct children.
    Node* b = taggedChild(holder, 6);
    Node* other = taggedChild(node, 8);
    auto* alpha = TimelineAlphaFrame::create();
    alpha->setAlpha(100);
    auto* action = timelineOf(10, {track(6, {alpha})});
    run(action);
    action->gotoFrameAndPlay(0);
    EXPECT_EQ(a->getOpacity(), 100);
    EXPECT_EQ(b->getOpacity(), 100);
    EXPECT_EQ(other->getOpacity(), 255);
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(TimelineTest, ColorScaleSkewAndAnchorTween) {
    Node* child = taggedChild(node, 1);
    auto color = [](int index, Color3B c) {
        auto* f = TimelineColorFrame::create();
        f->setFrameIndex(index);
        f->setColor(c);
        return f;
    };
    auto scale = [](int index, float s) {
        auto* f = TimelineScaleFrame::create();
        f->setFrameIndex(index);
        f->setScale(s);
        return f;
    };
    auto skew = [](int index, float x, float y) {
        // Despite the setter names, these values end up in the node's rotation skew, which is what
        // the checks below read.
        auto* f = TimelineRotationSkewFrame::create();
        f->setFrameIndex(index);
        f->setSkewX(x);
        f->setSkewY(y);
        return f;
    };
    auto anchor = [](int index, float v) {
        auto* f = TimelineAnchorPointFrame::create();
        f->setFrameIndex(index);
        f->setAnchorPoint(Vec2(v, v));
        return f;
    };
    auto* action = timelineOf(
        10, {track(1, {color(0, Color3B(0, 0, 0)), color(10, Color3B(200, 100, 50))}),
             track(1, {scale(0, 1), scale(10, 3)}), track(1, {skew(0, 0, 0), skew(10, 90, 30)}),
             track(1, {anchor(0, 0), anchor(10, 1)})});
    run(action);
    // Frame 5 is the midpoint of all four tracks, and the jump poses the node without a step:
    // scale is (1 + 3) / 2 = 2 and the skews are 45 and 15.
    action->gotoFrameAndPause(5);
    EXPECT_EQ(child->getColor(), Color3B(100, 50, 25));
    EXPECT_FLOAT_EQ(child->getScaleX(), 2);
    EXPECT_FLOAT_EQ(child->getRotationSkewX(), 45);
    EXPECT_FLOAT_EQ(child->getRotationSkewY(), 15);
    EXPECT_FLOAT_EQ(child->getAnchorPoint().x, 0.5f);
}

TEST_F(TimelineTest, ACloneHasItsOwnFramesAndNoHooks) {
    Node* child = taggedChild(node, 1);
    auto* original = timelineOf(10, {track(1, {positionKey(0, 0, 0), positionKey(10, 10, 0)})});
    original->setTimeSpeed(2);
    original->addAnimationInfo({"all", 0, 10});
    int hooked = 0;
    original->setLastFrameCallFunc([&hooked] { ++hooked; });
    RefPtr<TimelineAction> copy = original->clone();
    EXPECT_EQ(copy->getDuration(), 10);
    EXPECT_EQ(copy->getTimeSpeed(), 2);
    ASSERT_NE(copy->getAnimationInfo("all"), nullptr);
    // The cast holds because this track was built from position keys. Moving the key in the copy
    // must leave the original's at 10, which is checked at the end.
    auto* key = static_cast<TimelinePositionFrame*>(copy->getTimelines()[0]->getFrames()[1].get());
    key->setPosition(Vec2(50, 0));
    run(copy);
    copy->play("all", false);
    // The copied speed of 2 covers the ten frames in five steps.
    frames(1 + 5);
    EXPECT_FLOAT_EQ(child->getPositionX(), 50);
    // The copy has reached its last frame by now, so a copied hook would have counted. The
    // original is never run.
    EXPECT_EQ(hooked, 0);
    auto* kept =
        static_cast<TimelinePositionFrame*>(original->getTimelines()[0]->getFrames()[1].get());
    EXPECT_EQ(kept->getX(), 10);
}

TEST_F(TimelineTest, HooksMayRestartOrStopTheirOwnTimeline) {
    Node* child = taggedChild(node, 1);
    auto* action = timelineOf(20, {track(1, {positionKey(0, 0, 0), positionKey(20, 20, 0)}),
                                   track(1, {eventKey(10, "stop")})});
    int restarts = 0;
    action->setLastFrameCallFunc([&] {
        // The hook runs inside the timeline's own step and restarts it on its first two calls. The
        // third call leaves it stopped at the end.
        if (++restarts < 3) {
            action->gotoFrameAndPlay(0, 20, false);
        }
    });
    run(action);
    action->gotoFrameAndPlay(0, 20, false);
    // Room for three passes of 20 frames with a spare step each, so the check does not depend on
    // how many steps a restart takes.
    frames(1 + 3 * 21);
    EXPECT_EQ(restarts, 3);
    EXPECT_TRUE(action->hasReachedEnd());

    // Stopping every action of the target from an event frees the timeline only afterwards.
    action->setFrameEventCallFunc(
        [this](TimelineEventFrame*) { manager->removeAllActionsFromTarget(node); });
    // A timeline that has reached its end stays with the manager, so it can be played again
    // without another run.
    action->gotoFrameAndPlay(0, 20, false);
    frames(15);
    EXPECT_EQ(running(), 0u);
    // The pose of frame 10 was applied before its event removed the action, and the later steps
    // changed nothing. From the removal on, the action pointer must not be used.
    EXPECT_FLOAT_EQ(child->getPositionX(), 10);
}

TEST_F(TimelineTest, ATrackMixingKindsTweensNothingAndDoesNotCrash) {
    Node* child = taggedChild(node, 1);
    auto* action = timelineOf(
        20, {track(1, {positionKey(0, 5, 0), eventKey(10, "x"), positionKey(20, 20, 0)})});
    run(action);
    action->gotoFrameAndPause(5);
    // The key after frame 0 is of another kind, so there is no position to tween towards and the
    // value of the first key holds. Tweening to the key at 20 would give 8.75 here.
    EXPECT_EQ(child->getPositionX(), 5);
}

TEST_F(TimelineTest, ATimelineToldToPlayBeforeItRunsPosesItsNodesOnTheRun) {
    Node* child = taggedChild(node, 1);
    auto* action = timelineOf(10, {track(1, {positionKey(0, 0, 0), positionKey(10, 10, 0)})});
    // The third number is the frame to start from, inside the range 0 to 10.
    action->gotoFrameAndPlay(0, 10, 4, false);
    EXPECT_EQ(child->getPositionX(), 0);  // nothing bound yet
    run(action);
    // Running binds the tracks and applies the pending frame 4 at once, without waiting for a
    // step.
    EXPECT_FLOAT_EQ(child->getPositionX(), 4);
}

TEST_F(TimelineTest, ZeroSpeedHoldsAndNegativeSpeedCountsAsZero) {
    Node* child = taggedChild(node, 1);
    auto* action = timelineOf(10, {track(1, {positionKey(0, 0, 0), positionKey(10, 10, 0)})});
    action->setTimeSpeed(-1);
    EXPECT_EQ(action->getTimeSpeed(), 0);
    run(action);
    action->gotoFrameAndPlay(0, 10, false);
    frames(30);
    EXPECT_EQ(child->getPositionX(), 0);
    action->setTimeSpeed(1);
    // Ten steps are enough here, with no extra one to start the clock, because that happened
    // during the 30 steps at speed 0.
    frames(10);
    EXPECT_FLOAT_EQ(child->getPositionX(), 10);
}

}  // namespace
}  // namespace engine
