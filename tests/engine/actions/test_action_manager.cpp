/*
 * Checks how an action manager behaves when actions are added, removed, paused or finished, above
 * all from call-backs that run in the middle of its own update. The first group of tests uses a
 * private manager that moves only when a test calls frames or runToEnd, so each expected count can
 * be worked out by hand. Call-backs write to counters or a log, and moves show their progress in
 * the node's position. An action's first step takes no time, so a one-second move needs 61 frames
 * of 1/60 s. The last group goes through nodes in a running scene, where the director does the
 * stepping.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActionsFixture.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

using testing::TrackedNode;
using ManagerTest = testing::ActionsTest;

constexpr int kTag = 9632;

// --- removal from inside call-backs ---

TEST_F(ManagerTest, AStopByTagFromItsOwnCallbackEndsTheSequenceAtOnce) {
    // Both call-backs take no time, so without the removal they would run one after the other in
    // the first frame. The tag can be set after the action is added because no call-back fires
    // before the first update.
    int after = 0;
    Action* self =
        run(Sequence::create(CallFunc::create([&] { manager->removeActionByTag(kTag, node); }),
                             CallFunc::create([&] { ++after; })));
    self->setTag(kTag);
    // An untagged neighbour that must survive. It is due right after the action that removes
    // itself, so a manager that lost its place in the list would skip its first step and leave it
    // short of 10 after 61 frames.
    run(MoveBy::create(1, Vec2(10, 0)));
    frames(1);
    EXPECT_EQ(after, 0);  // the part due in the same frame does not run either
    EXPECT_EQ(running(), 1u);
    EXPECT_EQ(manager->getActionByTag(kTag, node), nullptr);
    frames(60);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(node->getPositionX(), 10);
}

TEST_F(ManagerTest, ACallbackMayRemoveEveryActionOfItsTargetAndStartNewOnes) {
    int laterSteps = 0;
    // The call-back belongs to the action it removes and goes on using its captures to start the
    // new move. The manager therefore has to keep a removed action alive until its step has
    // returned.
    run(RepeatForever::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                                                   manager->removeAllActionsFromTarget(node);
                                                   run(MoveBy::create(0.5f, Vec2(0, 30)));
                                               }))));
    run(RepeatForever::create(Sequence::create(CallFunc::create([&] { ++laterSteps; }))));
    frames(1);
    EXPECT_EQ(laterSteps, 1);
    // A delay of 0.1 s is six frames, and the first step counts as zero, so it runs out on frame
    // 7. The second action has stepped in frames 1 to 6 by then and is removed before its seventh
    // step.
    frames(6);  // the call-back runs on the 7th frame, before the second action's step
    EXPECT_EQ(laterSteps, 6);
    EXPECT_EQ(running(), 1u);
    frames(31);  // the new move: first tick in the next frame, then half a second
    EXPECT_EQ(laterSteps, 6);
    EXPECT_EQ(node->getPositionY(), 30);
    EXPECT_EQ(running(), 0u);
}

TEST_F(ManagerTest, ACallbackMayRemoveOtherTargetsBeforeAndAfterItself) {
    RefPtr<Node> before = Node::create();
    RefPtr<Node> after = Node::create();
    int beforeSteps = 0, afterSteps = 0;
    // The three targets get their first actions in the order before, node, after, and they are
    // stepped in that order. The call-back thus removes one target that has already been stepped
    // in this frame and one that is still to come.
    run(RepeatForever::create(Sequence::create(CallFunc::create([&] { ++beforeSteps; }))), before);
    run(Sequence::create(CallFunc::create([&] {
        manager->removeAllActionsFromTarget(before);
        manager->removeAllActionsFromTarget(after);
    })));
    run(RepeatForever::create(Sequence::create(CallFunc::create([&] { ++afterSteps; }))), after);
    frames(3);
    EXPECT_EQ(beforeSteps, 1);  // it had already run in that frame
    EXPECT_EQ(afterSteps, 0);   // removed before its turn
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0u);
}

TEST_F(ManagerTest, AnActionRemovedAndAddedAgainInsideItsOwnStepRestarts) {
    int calls = 0;
    // The lambda captures this variable by reference and reads it only in the first frame, when it
    // has been assigned. It must be declared before the sequence that refers to it is built.
    Action* seq = nullptr;
    seq = run(Sequence::create(CallFunc::create([&] {
                                   ++calls;
                                   // Only the first call restarts the sequence; without the
                                   // condition it would start afresh in every frame and never
                                   // reach the delay. The restart puts the sequence back at its
                                   // beginning, so the call-back fires twice in all.
                                   if (calls == 1) {
                                       manager->removeAction(seq);
                                       manager->addAction(seq, node, false);
                                   }
                               }),
                               DelayTime::create(0.05f)));
    frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(running(), 1u);
    frames(1);  // started again: the first step fires the call-back again
    EXPECT_EQ(calls, 2);
    // The delay now runs to its end without another restart.
    runToEnd();
    EXPECT_EQ(calls, 2);
}

TEST_F(ManagerTest, ActionsAddedDuringAnUpdateStartInTheNextFrame) {
    RefPtr<Node> late = Node::create();
    std::string log;
    run(Sequence::create(CallFunc::create([&] {
        log += 'a';
        // Both actions are added during the update and wait for the next one. There 'b' comes
        // before 'c', because its target is already in the list while the other joins at the end.
        run(CallFunc::create([&] { log += 'b'; }));        // same target
        run(CallFunc::create([&] { log += 'c'; }), late);  // a new target
    })));
    frames(1);
    EXPECT_EQ(log, "a");
    frames(1);
    EXPECT_EQ(log, "abc");
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0u);
}

// --- order, pause, queries ---

TEST_F(ManagerTest, TargetsStepInTheOrderTheyGotTheirFirstAction) {
    std::vector<RefPtr<Node>> nodes;
    std::string log;
    // The digits are names, not positions: nodes[0] is '3' and nodes[1] is '1'. Their mixed order
    // shows that targets are stepped as they were added and not sorted in some way.
    const std::string names = "31402";
    for (char name : names) {
        RefPtr<Node> n = Node::create();
        nodes.push_back(n);
        run(RepeatForever::create(
                Sequence::create(CallFunc::create([&log, name] { log += name; }))),
            n);
    }
    frames(2);
    EXPECT_EQ(log, "3140231402");
    // A target that lost all its actions and gets new ones goes to the end.
    manager->removeAllActionsFromTarget(nodes[1]);
    run(RepeatForever::create(Sequence::create(CallFunc::create([&log] { log += '1'; }))),
        nodes[1]);
    log.clear();
    frames(1);
    EXPECT_EQ(log, "34021");
}

TEST_F(ManagerTest, PausedTargetsHoldTheirActions) {
    RefPtr<Node> other = Node::create();
    run(MoveBy::create(1, Vec2(60, 0)));
    run(MoveBy::create(1, Vec2(60, 0)), other);
    // One frame to start and 30 to move make half a second, so both nodes are at about 30. In the
    // next 100 frames the free node finishes, while the paused one stays and needs exactly its
    // other 30 frames after the resume.
    frames(31);
    manager->pauseTarget(node);
    EXPECT_TRUE(manager->isTargetPaused(node));
    frames(100);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3f);
    EXPECT_EQ(other->getPositionX(), 60);
    manager->resumeTarget(node);
    frames(30);
    EXPECT_EQ(node->getPositionX(), 60);

    run(MoveBy::create(1, Vec2(0, 60)));
    run(MoveBy::create(1, Vec2(0, 60)), other);
    // The returned list holds the targets paused by this call, in stepping order, and is what
    // resumeTargets needs to undo it. The new moves have not had their first step yet, so each
    // takes the full 61 frames after the resume.
    std::vector<Node*> paused = manager->pauseAllRunningActions();
    EXPECT_EQ(paused, (std::vector<Node*>{node.get(), other.get()}));
    frames(10);
    EXPECT_EQ(node->getPositionY(), 0);
    manager->resumeTargets(paused);
    frames(61);
    EXPECT_EQ(node->getPositionY(), 60);
    EXPECT_EQ(other->getPositionY(), 60);
}

TEST_F(ManagerTest, APausedStartAppliesOnlyToANewTarget) {
    // The last argument decides whether a target that is new to the manager begins paused. For a
    // known target it changes nothing, so the second action, added with false, has to wait too.
    // After the resume both moves run side by side and add up to (5, 5).
    manager->addAction(MoveBy::create(0.1f, Vec2(5, 0)), node, true);
    frames(20);
    EXPECT_EQ(node->getPositionX(), 0);
    manager->addAction(MoveBy::create(0.1f, Vec2(0, 5)), node, false);  // still paused
    frames(20);
    EXPECT_EQ(node->getPositionY(), 0);
    manager->resumeTarget(node);
    runToEnd();
    EXPECT_EQ(node->getPosition(), Vec2(5, 5));
}

TEST_F(ManagerTest, TagsFindAndRemoveActions) {
    Action* a = run(DelayTime::create(1));
    Action* b = run(DelayTime::create(1));
    Action* c = run(DelayTime::create(1));
    a->setTag(1);
    b->setTag(2);
    c->setTag(2);
    // Two actions share tag 2, and the lookup gives the one added first. Removing by tag takes
    // away that one alone, after which the lookup finds the next.
    EXPECT_EQ(manager->getActionByTag(2, node), b);
    EXPECT_EQ(manager->getNumberOfRunningActionsByTag(node, 2), 2u);
    manager->removeActionByTag(2, node);
    EXPECT_EQ(manager->getActionByTag(2, node), c);
    // Tag 2 is on two actions again, so the removal of all of them has more than one to find. Only
    // the action with tag 1 is left.
    run(DelayTime::create(1))->setTag(2);
    manager->removeAllActionsByTag(2, node);
    EXPECT_EQ(manager->getNumberOfRunningActionsByTag(node, 2), 0u);
    EXPECT_EQ(running(), 1u);
    manager->removeAction(a);
    EXPECT_EQ(running(), 0u);
    EXPECT_EQ(manager->getActionByTag(1, node), nullptr);
}

TEST_F(ManagerTest, RemovingAllTaggedActionsFromACallbackSparesTheRest) {
    int untagged = 0;
    Action* first = run(Sequence::create(DelayTime::create(0.5f)));
    first->setTag(kTag);
    // One tagged action stands before the running sequence in the list and one after it, so the
    // list shrinks on both sides of the current place. The sequence must still carry on to its
    // second call-back, and it is over within the same frame.
    run(Sequence::create(CallFunc::create([&] { manager->removeAllActionsByTag(kTag, node); }),
                         CallFunc::create([&] { ++untagged; })));
    run(DelayTime::create(0.5f))->setTag(kTag);
    frames(1);
    EXPECT_EQ(untagged, 1);
    EXPECT_EQ(running(), 0u);
}

TEST_F(ManagerTest, TheSameActionCannotRunTwice) {
    Action* move = run(MoveBy::create(0.1f, Vec2(5, 0)));
    RefPtr<Node> other = Node::create();
    // Adding an action that is already running is ignored, on its own target as on another one. If
    // it were taken twice, the node would end at 10 instead of 5 or the second node would have an
    // action.
    run(move);
    run(move, other);
    EXPECT_EQ(running(), 1u);
    EXPECT_EQ(running(other), 0u);
    runToEnd();
    EXPECT_EQ(node->getPositionX(), 5);
}

// --- lifetime ---

TEST_F(ManagerTest, ATargetLivesWhileItHasActions) {
    bool destroyed = false;
    RefPtr<Node> tracked = TrackedNode::create(&destroyed);
    run(MoveBy::create(0.1f, Vec2(1, 1)), tracked);
    // Emptying the pool drops the reference left by create, and the reset below drops the test's
    // own. From then on the manager alone keeps the node alive, and it lets go when the last
    // action ends.
    AutoreleasePool::getInstance().clear();
    Node* raw = tracked.get();
    tracked.reset();
    EXPECT_FALSE(destroyed);
    runToEnd(kFrame, raw);
    EXPECT_TRUE(destroyed);
}

TEST_F(ManagerTest, RemovingEverythingReleasesTargetsAtOnceOutsideAnUpdate) {
    bool first = false, second = false;
    {
        RefPtr<Node> a = TrackedNode::create(&first);
        RefPtr<Node> b = TrackedNode::create(&second);
        run(RepeatForever::create(MoveBy::create(1, Vec2(1, 0))), a);
        run(RepeatForever::create(MoveBy::create(1, Vec2(1, 0))), b);
        AutoreleasePool::getInstance().clear();
    }
    // Both handles went out of scope with the block, so the nodes live on only through their
    // endless actions.
    EXPECT_FALSE(first);
    // No update is running here, so nothing has to be put off: the nodes are freed before the call
    // returns, without another frame. The two frames at the end step an empty manager.
    manager->removeAllActions();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    frames(2);
}

TEST_F(ManagerTest, ManyTargetsComeAndGo) {
    // Targets finishing at different frames, some removed by hand, some re-added.
    std::vector<RefPtr<Node>> nodes;
    // The durations go from 0 to 0.06 s in seven steps, so targets drop out of the list in
    // different frames, including moves that take no time at all.
    for (int i = 0; i < 300; ++i) {
        nodes.push_back(Node::create());
        run(MoveBy::create(0.01f * (i % 7), Vec2(1, 0)), nodes.back());
    }
    frames(3);
    // After three frames some of these moves are over and others are under way, so the removal
    // meets targets with and without actions. The nodes have no parent, so RemoveSelf has nothing
    // to take them out of, and the vector keeps them alive.
    for (int i = 0; i < 300; i += 3) {
        manager->removeAllActionsFromTarget(nodes[i]);
        run(Sequence::create(MoveBy::create(0.05f, Vec2(0, 1)), RemoveSelf::create()), nodes[i]);
    }
    frames(20);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0u);
    // Only y is checked. It comes from the second move alone, so every third node has 1 and the
    // rest 0, while x depends on how far a cut-off move had come.
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(nodes[i]->getPositionY(), i % 3 == 0 ? 1 : 0);
    }
}

// --- with the director: nodes, cleanup, remove-self ---

class NodeActionsTest : public testing::HarnessTest {
protected:
    // The director keeps the running scene, so the plain pointer stays good during a test.
    void SetUp() override {
        scene_ = Scene::create();
        harness.runScene(scene_);
    }
    Scene* scene_ = nullptr;
};

TEST_F(NodeActionsTest, CleaningUpANodeRemovesItsActions) {
    bool destroyed = false;
    Node* node = TrackedNode::create(&destroyed);
    scene_->addChild(node);
    node->runAction(RepeatForever::create(MoveBy::create(1, Vec2(10, 0))));
    // Fails the test if it is ever called. The last advance of 6 s goes past the 5 s delay, so an
    // action that outlived its node would show up.
    node->runAction(Sequence::create(DelayTime::create(5), CallFunc::create([] { FAIL(); })));
    harness.step(10);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    node->removeFromParentAndCleanup(true);
    harness.step(1);
    EXPECT_TRUE(destroyed);
    harness.advance(6);
}

TEST_F(NodeActionsTest, RemoveSelfTakesTheNodeOutAndFreesIt) {
    bool destroyed = false;
    Node* node = TrackedNode::create(&destroyed);
    scene_->addChild(node);
    // An endless action would keep the node alive through the manager. The node can be destroyed
    // only if RemoveSelf also clears the node's other actions.
    node->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    node->runAction(Sequence::create(FadeOut::create(0.2f), Hide::create(), RemoveSelf::create()));
    // At 0.1 s the fade is half done and the node must still be in the scene; at 0.3 s the fade,
    // the hiding and the removal are all over.
    harness.advance(0.1f);
    EXPECT_EQ(scene_->getChildrenCount(), 1u);
    harness.advance(0.2f);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    EXPECT_TRUE(destroyed);
}

TEST_F(NodeActionsTest, AStopByTagInsideTheTaggedSequenceIsSafe) {
    Node* node = Node::create();
    scene_->addChild(node);
    int fired = 0;
    // The same stop from inside as in the first test, but made through the node and after a delay.
    // If the sequence went on past the stop, the last call-back would raise the count from 1 to
    // 101.
    Action* timeout =
        node->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] {
                                             ++fired;
                                             node->stopActionByTag(kTag);
                                         }),
                                         CallFunc::create([&] { fired += 100; })));
    timeout->setTag(kTag);
    harness.advance(1);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(node->getActionByTag(kTag), nullptr);
}

TEST_F(NodeActionsTest, TheDirectorStepsActionsEveryFrame) {
    Node* node = Node::create();
    scene_->addChild(node);
    node->runAction(MoveTo::create(0.5f, Vec2(100, 50)));
    // Halfway through the move x should be near 50. The wide bounds keep the test from depending
    // on the exact number of frames, while the end point below must be exact.
    harness.advance(0.25f);
    EXPECT_GT(node->getPositionX(), 10);
    EXPECT_LT(node->getPositionX(), 90);
    harness.advance(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(100, 50));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

}  // namespace
}  // namespace engine
