/*
 * Checks Node through its public calls: transforms, draw order, lookups, colour cascades,
 * lifecycle callbacks, scheduling, actions and user data. Each test has its own Harness, and
 * create() hands back autoreleased nodes that live on through a parent or a RefPtr. Tests that
 * need time put a Scene on with runScene, then move on by frames with step or by seconds with
 * advance. Small Node subclasses override one or more virtual calls and record them in a log or
 * counter, which the test compares with an expected order or total.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/testing/HarnessTest.h"
#include "engine/actions/ActionInterval.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

using testing::Harness;
using testing::HarnessTest;

// One row of the transform table: the settings of a single node, a point in its own space, and
// where that point must land in its parent's space. For "centre anchor, corner" the anchor offset
// is 0.5 * (20, 10) = (10, 5), so the corner (0, 0) lands at (100, 50) - (10, 5) = (90, 45).
struct TransformCase {
    const char* what;
    Vec2 position;
    Vec2 anchor;
    Size size;
    float scaleX, scaleY;
    float rotation;              // degrees clockwise
    float rotationX, rotationY;  // used when rotation is NaN-free 0 and these are set
    float skewX, skewY;
    // When true, position places the bottom-left corner instead of the anchor, but turning and
    // scaling still pivot on the anchor. With a 20 x 20 node at (100, 100) the pivot is (110,
    // 110), so a half turn takes the corner from (100, 100) to (120, 120).
    bool ignoreAnchor;
    Vec2 nodePoint;
    Vec2 parentPoint;
};

TEST(NodeTransform, NodePointsLandWhereEditorsPutThem) {
    // Points are scaled about the anchor first, then rotated, then moved. In "scale then rotate"
    // (1, 0) doubles to (2, 0), turns clockwise to (0, -2) and moves by (10, 20) to (10, 18). In
    // "scale pivots on the anchor" the corner is (5, 5) from the anchor, which scales by 2 and 3
    // to (10, 15).
    const TransformCase cases[] = {
        {"bottom-left anchor",
         {100, 50},
         {0, 0},
         {10, 10},
         1,
         1,
         0,
         0,
         0,
         0,
         0,
         false,
         {0, 0},
         {100, 50}},
        {"centre anchor sits on the position",
         {100, 50},
         {0.5f, 0.5f},
         {20, 10},
         1,
         1,
         0,
         0,
         0,
         0,
         0,
         false,
         {10, 5},
         {100, 50}},
        {"centre anchor, corner",
         {100, 50},
         {0.5f, 0.5f},
         {20, 10},
         1,
         1,
         0,
         0,
         0,
         0,
         0,
         false,
         {0, 0},
         {90, 45}},
        {"rotation is clockwise",
         {0, 0},
         {0, 0},
         {10, 10},
         1,
         1,
         90,
         0,
         0,
         0,
         0,
         false,
         {1, 0},
         {0, -1}},
        {"scale pivots on the anchor",
         {0, 0},
         {0.5f, 0.5f},
         {10, 10},
         2,
         3,
         0,
         0,
         0,
         0,
         0,
         false,
         {10, 10},
         {10, 15}},
        {"negative scale mirrors",
         {0, 0},
         {0.5f, 0.5f},
         {10, 10},
         -1,
         1,
         0,
         0,
         0,
         0,
         0,
         false,
         {10, 5},
         {-5, 0}},
        {"ignored anchor: position is the corner",
         {100, 100},
         {0.5f, 0.5f},
         {20, 20},
         1,
         1,
         0,
         0,
         0,
         0,
         0,
         true,
         {0, 0},
         {100, 100}},
        {"ignored anchor still pivots rotation",
         {100, 100},
         {0.5f, 0.5f},
         {20, 20},
         1,
         1,
         180,
         0,
         0,
         0,
         0,
         true,
         {0, 0},
         {120, 120}},
        {"rotation skew x turns the y axis only",
         {0, 0},
         {0, 0},
         {10, 10},
         1,
         1,
         0,
         90,
         0,
         0,
         0,
         false,
         {0, 1},
         {1, 0}},
        {"rotation skew x keeps the x axis",
         {0, 0},
         {0, 0},
         {10, 10},
         1,
         1,
         0,
         90,
         0,
         0,
         0,
         false,
         {1, 0},
         {1, 0}},
        {"rotation skew y turns the x axis only",
         {0, 0},
         {0, 0},
         {10, 10},
         1,
         1,
         0,
         0,
         90,
         0,
         0,
         false,
         {1, 0},
         {0, -1}},
        {"skew x leans the top right",
         {0, 0},
         {0, 0},
         {10, 10},
         1,
         1,
         0,
         0,
         0,
         45,
         0,
         false,
         {0, 10},
         {10, 10}},
        {"skew y lifts the right side",
         {0, 0},
         {0, 0},
         {10, 10},
         1,
         1,
         0,
         0,
         0,
         0,
         45,
         false,
         {10, 0},
         {10, 10}},
        {"skew keeps the anchor on the position",
         {50, 50},
         {0.5f, 0.5f},
         {10, 10},
         1,
         1,
         0,
         0,
         0,
         30,
         20,
         false,
         {5, 5},
         {50, 50}},
        {"scale then rotate",
         {10, 20},
         {0, 0},
         {4, 4},
         2,
         2,
         90,
         0,
         0,
         0,
         0,
         false,
         {1, 0},
         {10, 18}},
    };
    for (const TransformCase& c : cases) {
        // A new harness and node for each row, so no setting leaks from one case into the next.
        Harness h;
        Node* node = Node::create();
        node->setContentSize(c.size);
        node->setAnchorPoint(c.anchor);
        node->setPosition(c.position);
        node->setScale(c.scaleX, c.scaleY);
        // A row uses either one angle for both axes or one angle per axis. With a non-zero
        // rotation its rotationX and rotationY are not read.
        if (c.rotation != 0) {
            node->setRotation(c.rotation);
        } else {
            node->setRotationSkewX(c.rotationX);
            node->setRotationSkewY(c.rotationY);
        }
        node->setSkewX(c.skewX);
        node->setSkewY(c.skewY);
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        const Vec2 got = node->getNodeToParentTransform().transformPoint(c.nodePoint);
        // Compared with a tolerance, because the sine and cosine of the angles are rounded floats.
        EXPECT_TRUE(got.fuzzyEquals(c.parentPoint, 1e-4f))
            << c.what << ": got (" << got.x << ", " << got.y << ")";
        // The inverse takes it back.
        const Vec2 back = node->getParentToNodeTransform().transformPoint(got);
        // The inverse starts from the computed point, not the table's, so rounding from both
        // directions adds up and the tolerance is ten times wider.
        EXPECT_TRUE(back.fuzzyEquals(c.nodePoint, 1e-3f)) << c.what;
    }
}

// Reads the matrix after each setter, so a setter that left an old cached matrix in place would
// show at once. The x translation in m[12] is position.x minus anchor.x times width while the
// scale is 1.
TEST(NodeTransform, CacheFollowsEverySetter) {
    Harness h;
    Node* node = Node::create();
    node->setContentSize(Size(10, 10));
    // Held by value, so the last check compares against the original matrix and not the current
    // one. This read also happens before the first setter, which gives a cache something to go
    // stale.
    const Mat4 before = node->getNodeToParentTransform();
    node->setPosition(5, 0);
    EXPECT_FLOAT_EQ(node->getNodeToParentTransform().m[12], 5);
    node->setAnchorPoint(Vec2(1, 0));
    // The anchor moves to the right edge: 5 - 1 * 10 = -5.
    EXPECT_FLOAT_EQ(node->getNodeToParentTransform().m[12], -5);
    node->setContentSize(Size(20, 10));
    // The anchor is a fraction of the size, so widening the node moves the origin too: 5 - 1 * 20
    // = -15.
    EXPECT_FLOAT_EQ(node->getNodeToParentTransform().m[12], -15);
    node->setScaleX(2);
    // Without rotation or skew m[0] is the plain x scale.
    EXPECT_FLOAT_EQ(node->getNodeToParentTransform().m[0], 2);
    EXPECT_FALSE(node->getNodeToParentTransform() == before);
}

// Conversions must combine every ancestor: the child's position (10, 10) is doubled by the
// parent's scale and shifted by 100, giving 120 on both axes.
TEST(NodeTransform, WorldConversionsThroughNestedParents) {
    Harness h;
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2);
    Node* child = Node::create();
    child->setContentSize(Size(10, 20));
    child->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    child->setPosition(10, 10);
    child->setRotation(90);
    parent->addChild(child);
    // Child's anchor (5, 10) is at parent (10, 10), world (120, 120).
    EXPECT_TRUE(child->convertToWorldSpace(Vec2(5, 10)).fuzzyEquals(Vec2(120, 120), 1e-4f));
    // The AR calls measure from the anchor instead of the bottom-left corner, so zero here is the
    // same point as (5, 10) above.
    EXPECT_TRUE(child->convertToWorldSpaceAR(Vec2::ZERO).fuzzyEquals(Vec2(120, 120), 1e-4f));
    EXPECT_TRUE(child->convertToNodeSpace(Vec2(120, 120)).fuzzyEquals(Vec2(5, 10), 1e-4f));
    EXPECT_TRUE(child->convertToNodeSpaceAR(Vec2(120, 120)).fuzzyEquals(Vec2::ZERO, 1e-4f));
    // One point up in the child (rotated clockwise) goes right in the world, doubled.
    EXPECT_TRUE(child->convertToWorldSpaceAR(Vec2(0, 1)).fuzzyEquals(Vec2(122, 120), 1e-4f));
    // The two matrices are inverses, so their product must leave a point where it was. A point is
    // compared rather than the matrix, which leaves room for rounding.
    const Mat4 roundTrip = child->getNodeToWorldTransform() * child->getWorldToNodeTransform();
    EXPECT_TRUE(roundTrip.transformPoint(Vec2(3, 7)).fuzzyEquals(Vec2(3, 7), 1e-3f));
}

// The 10 x 20 content is centred on the origin. A quarter turn swaps its sides, so the box is 20
// wide and 10 high and starts at (-10, -5).
TEST(NodeTransform, BoundingBoxCoversTheTransformedContent) {
    Harness h;
    Node* node = Node::create();
    node->setContentSize(Size(10, 20));
    node->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    node->setRotation(90);
    const Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.origin.x, -10, 1e-4f);
    EXPECT_NEAR(box.origin.y, -5, 1e-4f);
    EXPECT_NEAR(box.size.width, 20, 1e-4f);
    EXPECT_NEAR(box.size.height, 10, 1e-4f);
}

// A node that notes when it draws.
class DrawLog : public Node {
public:
    // The caller gets no reference of its own, so the node has to be added to a parent or held to
    // outlive the autorelease pool. The log is borrowed and must outlive the node.
    static DrawLog* create(const std::string& name, std::vector<std::string>* log) {
        auto* node = new DrawLog();
        node->init();
        node->setName(name);
        node->log_ = log;
        node->autorelease();
        return node;
    }
    // Nothing is rendered. The names are pushed in call order, so the log is the draw order
    // itself.
    void draw(Renderer*, const Mat4&, uint32_t) override { log_->push_back(getName()); }

private:
    std::vector<std::string>* log_ = nullptr;
};

TEST(NodeOrder, ChildrenDrawByLocalZThenArrivalWithNegativesBeforeTheParent) {
    // Declared before the harness, so it is destroyed after it and the nodes' pointers into it
    // stay valid while the harness shuts down.
    std::vector<std::string> log;
    Harness h;
    Scene* scene = Scene::create();
    Node* parent = DrawLog::create("parent", &log);
    scene->addChild(parent);
    parent->addChild(DrawLog::create("a3", &log), 3);
    parent->addChild(DrawLog::create("b-1", &log), -1);
    parent->addChild(DrawLog::create("c3", &log), 3);
    parent->addChild(DrawLog::create("d0", &log), 0);
    parent->addChild(DrawLog::create("e-1", &log), -1);
    // The log is compared without a further step, so runScene has to draw exactly one frame by
    // itself.
    h.runScene(scene);
    EXPECT_EQ(log, (std::vector<std::string>{"b-1", "e-1", "parent", "d0", "a3", "c3"}));

    // Setting the same z again moves a node behind those that share it: it arrives anew.
    parent->getChildByName("a3")->setLocalZOrder(3);  // unchanged: no effect
    // A real change of z puts the node last among those with the new value, here behind c3.
    parent->getChildByName("b-1")->setLocalZOrder(3);
    // Unlike setLocalZOrder, reorderChild counts as a new arrival even when z stays the same, so
    // a3 goes behind b-1. Swapping this line with the one before would end in c3, a3, b-1.
    parent->reorderChild(parent->getChildByName("a3"), 3);
    log.clear();
    h.step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"e-1", "parent", "d0", "c3", "b-1", "a3"}));
    // Invisible nodes skip their whole subtree.
    parent->getChildByName("d0")->setVisible(false);
    // The parent was visible already, and showing it must not bring back a child hidden by its own
    // flag.
    parent->setVisible(true);
    log.clear();
    h.step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"e-1", "parent", "c3", "b-1", "a3"}));
}

TEST(NodeOrder, LookupsAndRemoval) {
    Harness h;
    Node* parent = Node::create();
    Node* tagged = Node::create();
    // The third argument of addChild is either a number, kept as the tag, or a string, kept as the
    // name.
    parent->addChild(tagged, 0, 7);
    parent->addChild(Node::create(), 0, "named");
    EXPECT_EQ(parent->getChildByTag(7), tagged);
    EXPECT_NE(parent->getChildByName("named"), nullptr);
    // The typed lookup checks the class as well as the name and gives null on a mismatch, so the
    // result needs a null check even when the name is known to exist.
    EXPECT_EQ(parent->getChildByName<Layer*>("named"), nullptr);  // wrong type
    EXPECT_EQ(tagged->getParent(), parent);
    parent->addChild(tagged);  // already a child: refused
    EXPECT_EQ(parent->getChildrenCount(), 2u);
    // Removal drops the parent's reference. This one guarantees that the node can still be asked
    // for its parent afterwards.
    RefPtr<Node> keep = tagged;
    tagged->removeFromParent();
    EXPECT_EQ(tagged->getParent(), nullptr);
    EXPECT_EQ(parent->getChildByTag(7), nullptr);
    parent->removeChildByName("named");
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

// Follows opacity through three generations. A node's displayed opacity is its own times its
// parent's displayed one over 255, but only if the parent cascades; otherwise it is simply its
// own.
TEST(NodeColor, OpacityAndColourCascadeOnlyWhenAsked) {
    Harness h;
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    parent->setOpacity(128);
    child->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);  // no cascading by default
    parent->setCascadeOpacityEnabled(true);
    // 128 * 128 / 255 is 64.25, stored as 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);  // child does not cascade
    child->setCascadeOpacityEnabled(true);
    // Switching the cascade on updates the children at once with the displayed value, 64, and not
    // with the child's own 128.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
    // A change at the top has to travel through the child to the grandchild: 255 leaves the child
    // at 128, and the grandchild follows.
    parent->setOpacity(255);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);
    Node* late = Node::create();
    child->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 128);  // joins the cascade
    parent->setCascadeOpacityEnabled(false);
    // The parent no longer cascades, so the child shows its own value undimmed.
    child->setOpacity(200);
    EXPECT_EQ(child->getDisplayedOpacity(), 200);
    EXPECT_EQ(child->getOpacity(), 200);

    // Colour has a switch of its own, separate from opacity, and multiplies per channel: red 128 *
    // 255 / 255 = 128, green 255 * 0 = 0, blue 255 * 128 / 255 = 128.
    parent->setCascadeColorEnabled(true);
    parent->setColor(Color3B(255, 0, 128));
    child->setColor(Color3B(128, 255, 255));
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 0, 128));
    EXPECT_EQ(child->getColor(), Color3B(128, 255, 255));
    // The child cascades opacity but not colour, so the tint stops there.
    EXPECT_EQ(grandchild->getDisplayedColor(), Color3B::WHITE);
}

// Logs every lifecycle call with the node's name.
class LifeLog : public Node {
public:
    static LifeLog* create(const std::string& name, std::vector<std::string>* log) {
        auto* node = new LifeLog();
        node->init();
        node->setName(name);
        node->log_ = log;
        node->autorelease();
        return node;
    }
    // Logs before calling the base, because the base call is what enters the children. The other
    // way round, children would appear ahead of their parent. The flag is written as 0 or 1.
    void onEnter() override {
        log_->push_back(getName() + ".enter parentRunning=" +
                        std::to_string(getParent() != nullptr && getParent()->isRunning()));
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        log_->push_back(getName() + ".enterFinished");
        Node::onEnterTransitionDidFinish();
    }
    // Here too the line is written first, so that a parent's exit comes before those of its
    // children.
    void onExit() override {
        log_->push_back(getName() + ".exit");
        Node::onExit();
    }
    void cleanup() override {
        log_->push_back(getName() + ".cleanup");
        Node::cleanup();
    }

private:
    std::vector<std::string>* log_ = nullptr;
};

// Each phase covers the whole subtree before the next begins: every enter before any
// enterFinished, and every exit before any cleanup.
TEST(NodeLifecycle, EnterAndExitReachTheWholeSubtree) {
    std::vector<std::string> log;
    Harness h;
    Scene* scene = Scene::create();
    Node* a = LifeLog::create("a", &log);
    a->addChild(LifeLog::create("b", &log));
    scene->addChild(a);
    h.runScene(scene);
    // b sees its parent as not running although a has begun to enter: a node only counts as
    // running once its children have entered.
    EXPECT_EQ(log, (std::vector<std::string>{"a.enter parentRunning=0", "b.enter parentRunning=0",
                                             "a.enterFinished", "b.enterFinished"}));
    log.clear();
    // Added to a running parent: enters at once, transition already over.
    a->addChild(LifeLog::create("c", &log));
    EXPECT_EQ(log, (std::vector<std::string>{"c.enter parentRunning=1", "c.enterFinished"}));
    log.clear();
    a->removeFromParentAndCleanup(true);
    EXPECT_EQ(log, (std::vector<std::string>{"a.exit", "b.exit", "c.exit", "a.cleanup", "b.cleanup",
                                             "c.cleanup"}));
}

TEST(NodeScheduling, TimersAndUpdatesFollowRunningAndPause) {
    Harness h;
    Scene* scene = Scene::create();
    h.runScene(scene);
    // The node spends several frames without a parent, so the test holds a reference that keeps it
    // alive between removals.
    RefPtr<Node> node = Node::create();
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, "tick");
    h.step(3);
    EXPECT_EQ(ticks, 0);  // not running yet: held
    scene->addChild(node);
    h.step(3);
    EXPECT_EQ(ticks, 2);  // armed, then once per frame
    node->pause();
    h.step(3);
    EXPECT_EQ(ticks, 2);
    node->resume();
    // Pausing does not disarm the timer. One frame is enough for the next run, where a new timer
    // would spend that frame on arming.
    h.step(1);
    EXPECT_EQ(ticks, 3);
    // Removed without cleanup: paused, kept; re-added: runs again.
    node->removeFromParentAndCleanup(false);
    h.step(2);
    EXPECT_EQ(ticks, 3);
    scene->addChild(node);
    h.step(1);
    EXPECT_EQ(ticks, 4);
    node->removeFromParent();  // with cleanup
    EXPECT_FALSE(node->isScheduled("tick"));
    // Cleanup dropped the timer for good, so entering again has nothing to resume and the count
    // stays at 4.
    scene->addChild(node);
    h.step(2);
    EXPECT_EQ(ticks, 4);
}

class Counter : public Node {
public:
    static Counter* create() {
        auto* node = new Counter();
        node->init();
        node->autorelease();
        return node;
    }
    // Sums the deltas, so the total shows both that updates arrive and that their time adds up to
    // what was advanced.
    void update(float dt) override { total += dt; }
    float total = 0;
};

TEST(NodeScheduling, ScheduleOnceAndUpdateOnARunningNode) {
    Harness h;
    Scene* scene = Scene::create();
    Counter* counter = Counter::create();
    scene->addChild(counter);
    h.runScene(scene);
    counter->scheduleUpdate();
    int once = 0;
    counter->scheduleOnce([&](float) { ++once; }, 0.5f, "once");
    // One second is twice the delay of 0.5, so a timer that wrongly repeated would have time to
    // run again. Having run, it also removes its key.
    h.advance(1.0f);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(counter->isScheduled("once"));
    EXPECT_NEAR(counter->total, 1.0f, 1e-4f);
    counter->unscheduleUpdate();
    h.advance(1.0f);
    EXPECT_NEAR(counter->total, 1.0f, 1e-4f);
}

TEST(NodeUserData, UserObjectIsRetainedAndReleased) {
    Harness h;
    Node* node = Node::create();
    RefPtr<Node> object = Node::create();
    node->setUserObject(object);
    EXPECT_EQ(object->getReferenceCount(), 2u + 1u);  // RefPtr, pool, node
    // Clearing the slot must give back the node's reference, taking the count from 3 to 2. No
    // frame runs in between, so the pool still holds its own.
    node->setUserObject(nullptr);
    EXPECT_EQ(object->getReferenceCount(), 2u);
    int data = 0;
    // User data is a bare pointer, unlike the user object: here it points at a local int, which
    // has no reference count.
    node->setUserData(&data);
    EXPECT_EQ(node->getUserData(), &data);
}

TEST_F(HarnessTest, FindsNodesByNamePath) {
    Scene* scene = Scene::create();
    Node* dialog = Node::create();
    dialog->setName("dialog");
    Node* ok = Node::create();
    ok->setName("ok");
    dialog->addChild(ok);
    scene->addChild(dialog);
    harness.runScene(scene);
    // Paths start below the running scene. A star stands for any one name, the empty path is the
    // scene itself, and a step without a match gives null. findAnywhere takes a single name and
    // needs no path.
    EXPECT_EQ(harness.find("dialog/ok"), ok);
    EXPECT_EQ(harness.find("*/ok"), ok);
    EXPECT_EQ(harness.find(""), scene);
    EXPECT_EQ(harness.find("dialog/cancel"), nullptr);
    EXPECT_EQ(harness.findAnywhere("ok"), ok);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(NodeActions, RunThroughTheDirectorAndFollowTheNodesLife) {
    Harness h;
    Scene* scene = Scene::create();
    h.runScene(scene);
    // Held by the test because the node is out of the scene for part of the time.
    RefPtr<Node> node = Node::create();
    Action* move = node->runAction(MoveTo::create(1.0f, Vec2(60, 0)));
    move->setTag(5);
    EXPECT_EQ(node->getActionByTag(5), move);
    h.advance(0.5f);
    EXPECT_EQ(node->getPositionX(), 0);  // not running: the action waits
    scene->addChild(node);
    h.advance(0.5f);
    // Half of the one-second move to 60 is 30. At 60 units a second the tolerance of 2 allows for
    // a thirtieth of a second lost while starting.
    EXPECT_NEAR(node->getPositionX(), 30, 2.0f);
    node->removeFromParentAndCleanup(false);  // paused, kept
    h.advance(1.0f);
    const float held = node->getPositionX();
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    scene->addChild(node);
    // About half a second of the move is left, so one second finishes it. The action stops exactly
    // on its target and is then dropped from the node.
    h.advance(1.0f);
    EXPECT_GT(node->getPositionX(), held);
    EXPECT_FLOAT_EQ(node->getPositionX(), 60);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // Removed before any frame has run, so only the cleanup can have ended this action.
    node->runAction(MoveBy::create(1.0f, Vec2(10, 0)));
    node->removeFromParent();  // cleanup stops it
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A subclass that keeps cascading for its own children, as the framework's protected nodes do.
class CascadeCounter : public Node {
public:
    static CascadeCounter* create() {
        auto* node = new CascadeCounter();
        node->init();
        node->autorelease();
        return node;
    }
    // Counts the call and passes it on, so the cascade is still switched off as usual.
    void disableCascadeOpacity() override {
        ++disabled;
        Node::disableCascadeOpacity();
    }
    int disabled = 0;
};

// Switching the cascade off must go through the virtual disableCascadeOpacity, once, so that a
// subclass can change that step. The child then returns to its own 255, while the parent keeps its
// 100.
TEST(NodeColor, CascadeSwitchesGoThroughOverridableSteps) {
    Harness h;
    CascadeCounter* parent = CascadeCounter::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(100);
    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 100);
    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(parent->disabled, 1);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    EXPECT_EQ(parent->getDisplayedOpacity(), 100);
}

}  // namespace
}  // namespace engine
