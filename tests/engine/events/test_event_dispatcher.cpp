/*
 * Sends touches, keys and custom events through a Harness, or straight into the director's Input,
 * and checks which listeners hear them and in what order. Listeners append to a log that is
 * compared as a whole, so a missing, extra or misplaced call fails the test. The touch tests cover
 * order, claiming, swallowing and changes made during a dispatch; later ones follow frame pixels
 * to view and world points, and the last ones cover keys and custom events. Listeners tied to a
 * node need that node in the running scene, so a scene is run before input is sent to them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/testing/HarnessTest.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchAllAtOnce.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Input.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

using testing::Harness;
using Log = std::vector<std::string>;

// A scene with named nodes and touch listeners that write what they see into a log.
class TouchFixture : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        harness.runScene(scene);
    }

    EventDispatcher* dispatcher() { return harness.director()->getEventDispatcher(); }

    // The parent's child list keeps the node alive, so the returned pointer is good while the node
    // stays attached. The name matters: onNode uses it as the prefix of the listener's log
    // entries.
    Node* addNode(Node* parent, const std::string& name, int z = 0) {
        Node* node = Node::create();
        node->setName(name);
        parent->addChild(node, z);
        return node;
    }

    // Claims when `claims`; swallows when `swallows`.
    EventListenerTouchOneByOne* listener(const std::string& name, bool claims, bool swallows) {
        // The listener is returned unregistered, so a test can replace a callback before adding it
        // under a node or a fixed priority. Entries read name, phase, touch id: "middle" with
        // touch 3 logs "middle.began3".
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallows);
        // The name and the claim are copied because the callback runs long after this call has
        // returned; only the log is reached through the fixture.
        l->onTouchBegan = [this, name, claims](Touch* t, Event*) {
            log.push_back(name + ".began" + std::to_string(t->getID()));
            // The result is the claim. A listener that returns false here hears nothing more of
            // this touch: no move, end or cancel.
            return claims;
        };
        l->onTouchMoved = [this, name](Touch* t, Event*) {
            log.push_back(name + ".moved" + std::to_string(t->getID()));
        };
        l->onTouchEnded = [this, name](Touch* t, Event*) {
            log.push_back(name + ".ended" + std::to_string(t->getID()));
        };
        l->onTouchCancelled = [this, name](Touch* t, Event*) {
            log.push_back(name + ".cancelled" + std::to_string(t->getID()));
        };
        return l;
    }

    void onNode(Node* node, bool claims, bool swallows) {
        dispatcher()->addEventListenerWithSceneGraphPriority(
            listener(node->getName(), claims, swallows), node);
    }

    Log log;  // before the harness: its reset may still run listeners' owners down
    Harness harness;
    Scene* scene = nullptr;
};

TEST_F(TouchFixture, FixedBelowZeroThenTopmostNodeFirstThenFixedAboveZero) {
    Node* a = addNode(scene, "a", 0);
    Node* b = addNode(scene, "b", 1);             // drawn over a
    Node* aChild = addNode(a, "aChild", -1);      // drawn before a
    Node* aTop = addNode(a, "aTop", 5);           // over a, under b
    Node* global = addNode(aChild, "global", 0);  // global z lifts it over everything
    // Its parent aChild is the lowest node of all, so only the global z of 10 can bring this one
    // to the front.
    global->setGlobalZOrder(10);
    // Nobody claims or swallows, so a single touch visits all eight listeners and the log shows
    // the complete order. The nodes are registered in another order than the expected one, so
    // arrival order cannot pass for draw order.
    for (Node* n : {a, b, aChild, aTop, global}) {
        onNode(n, false, false);
    }
    // Added as 3, -5, 1 but called as -5, then the scene graph, then 1 and 3: lower numbers go
    // first, and the nodes sit where 0 would be.
    dispatcher()->addEventListenerWithFixedPriority(listener("fixed+3", false, false), 3);
    dispatcher()->addEventListenerWithFixedPriority(listener("fixed-5", false, false), -5);
    dispatcher()->addEventListenerWithFixedPriority(listener("fixed+1", false, false), 1);
    harness.touchDown(0, Vec2(10, 10));
    EXPECT_EQ(log, (Log{"fixed-5.began0", "global.began0", "b.began0", "aTop.began0", "a.began0",
                        "aChild.began0", "fixed+1.began0", "fixed+3.began0"}));
}

TEST_F(TouchFixture, SwallowedTouchGoesOnToItsClaimantOnly) {
    Node* top = addNode(scene, "top", 2);
    Node* middle = addNode(scene, "middle", 1);
    Node* bottom = addNode(scene, "bottom", 0);
    onNode(top, false, true);     // refuses: does not swallow
    onNode(middle, true, true);   // claims and swallows
    onNode(bottom, true, false);  // never sees it
    harness.touchDown(3, Vec2(1, 1));
    harness.touchMove(3, Vec2(2, 2));
    harness.touchUp(3, Vec2(2, 2));
    // top has its swallow flag set but refused, so the touch moved on to middle. Later phases go
    // to the claimant alone, and bottom, which would have claimed, is not even asked.
    EXPECT_EQ(log, (Log{"top.began3", "middle.began3", "middle.moved3", "middle.ended3"}));
}

TEST_F(TouchFixture, ClaimsWithoutSwallowingShareTheTouch) {
    Node* top = addNode(scene, "top", 1);
    Node* bottom = addNode(scene, "bottom", 0);
    onNode(top, true, false);
    onNode(bottom, true, false);
    harness.touchDown(0, Vec2(1, 1));
    // A cancel takes the place of the end. Both claimants hear it, in the same order as the began.
    harness.touchCancel(0, Vec2(1, 1));
    EXPECT_EQ(log, (Log{"top.began0", "bottom.began0", "top.cancelled0", "bottom.cancelled0"}));
}

TEST_F(TouchFixture, AllAtOnceListenersGetTheTouchesNobodySwallowed) {
    Node* button = addNode(scene, "button", 1);
    // The listener is built in a lambda called on the spot, so that its began callback can be
    // replaced before it is registered. The claim passed to listener() is lost with the old
    // callback; the swallow flag stays in force.
    dispatcher()->addEventListenerWithSceneGraphPriority(
        [&] {
            auto* l = listener("button", true, true);
            l->onTouchBegan = [this](Touch* t, Event*) {
                log.push_back("button.began" + std::to_string(t->getID()));
                return t->getID() == 1;  // only the first finger is on the button
            };
            return l;
        }(),
        button);
    auto* multi = EventListenerTouchAllAtOnce::create();
    std::vector<std::vector<int>> seen;
    // Each call adds one list of ids, so seen shows both how often the listener ran and which
    // touches it was handed.
    multi->onTouchesBegan = [&](const std::vector<Touch*>& touches, Event*) {
        std::vector<int> ids;
        for (Touch* t : touches) {
            ids.push_back(t->getID());
        }
        seen.push_back(ids);
    };
    multi->onTouchesMoved = multi->onTouchesBegan;
    dispatcher()->addEventListenerWithSceneGraphPriority(multi, scene);
    // The one-by-one listener is asked about each finger in turn, and the all-at-once listener
    // then gets what is left as one list. Touch 1 was swallowed on the way down, so it stays out
    // of the move as well and both lists hold only touch 2.
    harness.touchesDown({{1, Vec2(10, 10)}, {2, Vec2(300, 300)}});
    harness.touchesMove({{1, Vec2(12, 12)}, {2, Vec2(310, 310)}});
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{2}, {2}}));
    EXPECT_EQ(log, (Log{"button.began1", "button.began2", "button.moved1"}));
}

TEST_F(TouchFixture, ListenersAddedOrRemovedDuringDispatchWaitForTheNextEvent) {
    Node* top = addNode(scene, "top", 2);
    Node* middle = addNode(scene, "middle", 1);
    Node* bottom = addNode(scene, "bottom", 0);
    EventListenerTouchOneByOne* bottomListener = listener("bottom", true, false);
    dispatcher()->addEventListenerWithSceneGraphPriority(bottomListener, bottom);
    onNode(middle, true, false);
    auto* topListener = listener("top", false, false);
    topListener->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("top.began");
        // A removal counts within the running dispatch: bottom comes after top in the order, so it
        // is skipped for this very touch.
        dispatcher()->removeEventListener(bottomListener);
        // Added during dispatch: takes part from the next touch on.
        onNode(addNode(scene, "late", 3), true, false);
        return false;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(topListener, top);
    harness.touchDown(0, Vec2(1, 1));
    harness.touchUp(0, Vec2(1, 1));
    // The late node lies above top and would claim, yet it has neither a began nor an ended here:
    // it joined after the dispatch had started.
    EXPECT_EQ(log, (Log{"top.began", "middle.began0", "middle.ended0"}));
    log.clear();
    // Without this, the second touch would run the callback again, removing bottomListener a
    // second time and adding another late node.
    dispatcher()->removeEventListener(topListener);
    harness.touchDown(1, Vec2(1, 1));
    EXPECT_EQ(log, (Log{"late.began1", "middle.began1"}));
}

TEST_F(TouchFixture, AListenerThatRemovesItselfWhileClaimingKeepsNothing) {
    Node* top = addNode(scene, "top", 1);
    Node* bottom = addNode(scene, "bottom", 0);
    onNode(bottom, true, false);
    auto* quitter = listener("quitter", true, true);
    // The pointer is copied into the callback, which reads none of its captures after the removal
    // and so does not need the listener to keep the callback alive that long.
    quitter->onTouchBegan = [&, quitter](Touch*, Event*) {
        log.push_back("quitter.began");
        dispatcher()->removeEventListener(quitter);
        return true;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(quitter, top);
    harness.touchDown(0, Vec2(1, 1));
    harness.touchUp(0, Vec2(1, 1));
    // Its claim does not count, so it swallows nothing.
    EXPECT_EQ(log, (Log{"quitter.began", "bottom.began0", "bottom.ended0"}));
}

TEST_F(TouchFixture, PausedAndDetachedNodesGetNothingButHiddenOnesStillDo) {
    Node* paused = addNode(scene, "paused", 2);
    Node* hidden = addNode(scene, "hidden", 1);
    // No parent holds this node yet, so the RefPtr has to. It also keeps the node alive after the
    // later removeFromParent, so what silences the listener there is leaving the scene, not
    // destruction.
    RefPtr<Node> detached = Node::create();
    detached->setName("detached");
    onNode(paused, false, false);
    onNode(hidden, false, false);
    onNode(detached, false, false);
    paused->pause();
    // Added after the pause: a listener put on an already paused node must stay silent too, until
    // the node resumes.
    dispatcher()->addEventListenerWithSceneGraphPriority(listener("pausedLate", false, false),
                                                         paused);
    hidden->setVisible(false);  // the touch-aware nodes decide on visibility themselves
    harness.touchDown(0, Vec2(1, 1));
    EXPECT_EQ(log, (Log{"hidden.began0"}));
    log.clear();
    paused->resume();
    scene->addChild(detached, 3);
    harness.touchDown(1, Vec2(1, 1));
    // By z: detached 3, paused 2, hidden 1. The two listeners on the same node go in the order
    // they were added.
    EXPECT_EQ(log, (Log{"detached.began1", "paused.began1", "pausedLate.began1", "hidden.began1"}));
    log.clear();
    detached->removeFromParent();
    harness.touchDown(2, Vec2(1, 1));
    EXPECT_EQ(log, (Log{"paused.began2", "pausedLate.began2", "hidden.began2"}));
}

TEST_F(TouchFixture, SetPriorityReordersFixedListeners) {
    auto* first = listener("first", false, false);
    auto* second = listener("second", false, false);
    dispatcher()->addEventListenerWithFixedPriority(first, 1);
    dispatcher()->addEventListenerWithFixedPriority(second, 2);
    // From 2 to -1, so second now goes before first, which stays at 1.
    dispatcher()->setPriority(second, -1);
    harness.touchDown(0, Vec2(1, 1));
    EXPECT_EQ(log, (Log{"second.began0", "first.began0"}));
    // Priority 0 is the scene graph's.
    dispatcher()->addEventListenerWithFixedPriority(listener("zero", false, false), 0);
    // Still two: the listener offered with priority 0 was not registered. The count goes by
    // listener type, here the one-by-one touch listeners.
    EXPECT_EQ(dispatcher()->getListenerCount(EventListenerTouchOneByOne::LISTENER_ID), 2u);
}

TEST(TouchObjects, ReportWorldViewStartAndDeltaOnAScaledFrame) {
    // Over the 768 x 1363 design, NO_BORDER takes the larger of 1536 / 768 = 2 and 2048 / 1363 =
    // 1.5, so one point covers two pixels and the height is cropped. The points aimed at must
    // still come back unchanged.
    const Harness::Options options{.frameSize = Size(1536, 2048),
                                   .policy = ResolutionPolicy::NO_BORDER};
    Harness tablet(options);
    Scene* tabletScene = Scene::create();
    tablet.runScene(tabletScene);
    std::vector<Vec2> seen;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    Touch* last = nullptr;
    l->onTouchMoved = [&](Touch* t, Event*) {
        last = t;
        // Overwritten on each move, so the checks see the second one: from (110, 220) to (130,
        // 260), a delta of (20, 40), with the start still at (100, 200).
        seen = {t->getLocation(), t->getPreviousLocation(), t->getStartLocation(), t->getDelta(),
                t->getLocationInView()};
    };
    tablet.director()->getEventDispatcher()->addEventListenerWithFixedPriority(l, 1);
    tablet.touchDown(4, Vec2(100, 200));
    tablet.touchMove(4, Vec2(110, 220));
    tablet.touchMove(4, Vec2(130, 260));
    // Stops the test if no move arrived; otherwise the lines below would index an empty vector and
    // follow a null touch. No touchUp is sent before last is read.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(last->getID(), 4);
    EXPECT_TRUE(seen[0].fuzzyEquals(Vec2(130, 260), 1e-3f));
    EXPECT_TRUE(seen[1].fuzzyEquals(Vec2(110, 220), 1e-3f));
    EXPECT_TRUE(seen[2].fuzzyEquals(Vec2(100, 200), 1e-3f));
    EXPECT_TRUE(seen[3].fuzzyEquals(Vec2(20, 40), 1e-3f));
    // View y counts down from the top, so world y 260 is 1363 - 260 = 1103 in the view.
    EXPECT_TRUE(seen[4].fuzzyEquals(Vec2(130, 1363 - 260), 1e-3f));  // top-left origin
}

TEST_F(TouchFixture, FramePixelsFromTheBackendBecomeWorldPoints) {
    auto* l = EventListenerTouchOneByOne::create();
    Vec2 at;
    l->onTouchBegan = [&](Touch* t, Event*) {
        at = t->getLocation();
        return true;
    };
    dispatcher()->addEventListenerWithFixedPriority(l, 1);
    // 768x1363 frame, one pixel per point: the top-left pixel is the top of the world.
    harness.director()->getInput()->touchBegin(9, 0, 0);
    EXPECT_TRUE(at.fuzzyEquals(Vec2(0, 1363), 1e-3f));
    // Input lists a touch from its begin to its end, so there is one here and none after touchEnd.
    EXPECT_EQ(harness.director()->getInput()->getAllTouches().size(), 1u);
    harness.director()->getInput()->touchEnd(9, 0, 0);
    EXPECT_TRUE(harness.director()->getInput()->getAllTouches().empty());
}

// Frame pixels (a HiDPI drawable is larger than the design) through Input to the touch, under
// each fit: bars, crops and a stretched aspect move the view's origin and scale. Values by hand.
TEST(TouchObjects, FramePixelsLandOnTheirViewPointUnderEveryFit) {
    struct Case {
        const char* name;
        Size frame;
        ResolutionPolicy policy;
        Vec2 pixel;
        Vec2 view;
    };
    // The fits used below all keep the view 600 high, even where its width changes; the flip from
    // view y to world y relies on that.
    constexpr float kDesignHeight = 600;
    // The smaller scale wins and the rest becomes bars. A 1000 x 2000 frame gives min(2.5, 3.33) =
    // 2.5 and bars of (2000 - 1500) / 2 = 250 pixels, so pixel (500, 1250) is (500 / 2.5, (1250 -
    // 250) / 2.5) = (200, 400). A 2000 x 1200 frame gives scale 2 and side bars of 600 pixels. A
    // pixel in a bar keeps its place outside the view: (50 - 250) / 2.5 = -80.
    constexpr auto kShowAll = ResolutionPolicy::SHOW_ALL;
    // The larger scale wins and the overhang is cut. At 1000 x 2000 that is 2000 / 600 = 3.33, so
    // the frame shows 1000 / 3.33 = 300 of the 400 points and 50 are lost on each side: x runs
    // from 50 to 350.
    constexpr auto kNoBorder = ResolutionPolicy::NO_BORDER;
    // EXACT_FIT scales each axis on its own, here by 2 and 3, so (200, 1350) becomes (100, 450).
    // FIXED_HEIGHT scales by 1200 / 600 = 2 and widens the world to 500 points, which is why x =
    // 450 is valid beyond the design's 400.
    const Case cases[] = {
        {"one pixel per point", {400, 600}, kShowAll, {123, 456}, {123, 456}},
        {"bars above and below: top of the view", {1000, 2000}, kShowAll, {0, 250}, {0, 0}},
        {"bars above and below: inside", {1000, 2000}, kShowAll, {500, 1250}, {200, 400}},
        {"bars above and below: in the top bar", {1000, 2000}, kShowAll, {100, 50}, {40, -80}},
        {"bars left and right: inside", {2000, 1200}, kShowAll, {1000, 300}, {200, 150}},
        {"bars left and right: in the left bar", {2000, 1200}, kShowAll, {100, 600}, {-250, 300}},
        {"cropped sides: top-left pixel", {1000, 2000}, kNoBorder, {0, 0}, {50, 0}},
        {"cropped sides: bottom-right pixel", {1000, 2000}, kNoBorder, {1000, 2000}, {350, 600}},
        {"stretched", {800, 1800}, ResolutionPolicy::EXACT_FIT, {200, 1350}, {100, 450}},
        {"wider world", {1000, 1200}, ResolutionPolicy::FIXED_HEIGHT, {900, 300}, {450, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness::Options options;
        options.frameSize = c.frame;
        options.designSize = Size(400, kDesignHeight);
        options.policy = c.policy;
        Harness h(options);
        h.runScene(Scene::create());
        Touch* seen = nullptr;
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [&seen](Touch* t, Event*) {
            seen = t;
            return true;
        };
        h.director()->getEventDispatcher()->addEventListenerWithFixedPriority(l, 1);
        h.director()->getInput()->touchBegin(1, c.pixel.x, c.pixel.y);
        // Guards the reads below, and also shows that touches in the bars are delivered rather
        // than dropped.
        ASSERT_NE(seen, nullptr);
        EXPECT_TRUE(seen->getLocationInView().fuzzyEquals(c.view, 1e-3f))
            << seen->getLocationInView().x << "," << seen->getLocationInView().y;
        // World y grows upwards: view y 400 becomes 600 - 400 = 200, and -80 in the top bar
        // becomes 680, above the view.
        EXPECT_TRUE(
            seen->getLocation().fuzzyEquals(Vec2(c.view.x, kDesignHeight - c.view.y), 1e-3f));
        // The harness aims its touches with the way back.
        EXPECT_TRUE(h.director()->convertViewToFramePoint(c.view).fuzzyEquals(c.pixel, 1e-2f));
        // Sent only after the checks, so the touch is read while it is still down.
        h.director()->getInput()->touchEnd(1, c.pixel.x, c.pixel.y);
    }
}

TEST_F(TouchFixture, NoTouchesOrKeysWhileAFadeRunsButCustomEventsStillArrive) {
    onNode(addNode(scene, "old", 0), true, false);
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](KeyCode, Event*) { log.push_back("key"); };
    // A fixed priority ties the key listener to no scene, so its silence comes from the fade and
    // not from the old scene leaving.
    dispatcher()->addEventListenerWithFixedPriority(keys, 1);
    dispatcher()->addCustomEventListener("qnInterstitialClosedNotif",
                                         [this](EventCustom*) { log.push_back("closed"); });
    harness.director()->replaceScene(Scene::create(), 1.0f);
    // Gets the one-second fade under way; the input below has to arrive before it ends.
    harness.step(1);
    harness.touchDown(0, Vec2(1, 1));
    harness.pressKey(KeyCode::BACK);
    harness.postCustomEvent("qnInterstitialClosedNotif");
    EXPECT_EQ(log, (Log{"closed"}));
}

// --- keyboard and custom events ---

TEST(EventDispatcherKeys, BackAndMenuReachKeyboardListeners) {
    Harness h;
    h.runScene(Scene::create());
    Log log;
    auto* keys = EventListenerKeyboard::create();
    // pressKey delivers the release as well, which is the phase this listener waits for.
    keys->onKeyReleased = [&](KeyCode key, Event*) {
        log.push_back(key == KeyCode::BACK ? "back" : key == KeyCode::MENU ? "menu" : "other");
    };
    h.director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        keys, h.director()->getRunningScene());
    h.pressKey(KeyCode::BACK);
    h.pressKey(KeyCode::MENU);
    EXPECT_EQ(log, (Log{"back", "menu"}));
}

TEST(EventDispatcherCustom, UserDataReachesListenersUntilOneStopsIt) {
    Harness h;
    // No scene is run in this test: the listeners have fixed priorities and depend on no node.
    EventDispatcher* dispatcher = h.director()->getEventDispatcher();
    Log log;
    int payload = 42;
    dispatcher->addCustomEventListener("checkCanPutBlockLayer", [&](EventCustom* e) {
        // The user data is an untyped pointer, so the cast has to match what was posted, an int.
        // The payload must outlive the dispatch.
        log.push_back("first " + std::to_string(*static_cast<int*>(e->getUserData())));
    });
    EventListenerCustom* stopper =
        EventListenerCustom::create("checkCanPutBlockLayer", [&](EventCustom* e) {
            log.push_back("stopper");
            // Ends the event after this callback: listeners already called are unaffected, and the
            // one added after the stopper is not reached.
            e->stopPropagation();
        });
    dispatcher->addEventListenerWithFixedPriority(stopper, 1);  // same priority: arrival order
    dispatcher->addCustomEventListener("checkCanPutBlockLayer",
                                       [&](EventCustom*) { log.push_back("never"); });
    dispatcher->addCustomEventListener("other", [&](EventCustom*) { log.push_back("other"); });
    h.postCustomEvent("checkCanPutBlockLayer", &payload);
    EXPECT_EQ(log, (Log{"first 42", "stopper"}));
    log.clear();
    // Only the stopper goes. The last listener now logs, which shows that nothing else had held it
    // back.
    dispatcher->removeEventListener(stopper);
    h.postCustomEvent("checkCanPutBlockLayer", &payload);
    EXPECT_EQ(log, (Log{"first 42", "never"}));
    log.clear();
    // Removes by name both listeners still registered under it. Posting that name afterwards has
    // no effect, and "other" still gets through.
    dispatcher->removeCustomEventListeners("checkCanPutBlockLayer");
    h.postCustomEvent("checkCanPutBlockLayer", &payload);
    h.postCustomEvent("other");
    EXPECT_EQ(log, (Log{"other"}));
}

TEST(EventDispatcherCustom, ListenersOfADestroyedNodeGoWithIt) {
    Harness h;
    Scene* scene = Scene::create();
    h.runScene(scene);
    EventDispatcher* dispatcher = h.director()->getEventDispatcher();
    int calls = 0;
    // The scene's child list keeps this node alive. Once the first ping has removed it, the
    // pointer must not be used after the next step.
    Node* node = Node::create();
    scene->addChild(node);
    // The counting listener is added before the one that removes the node, so it has already run
    // when the node leaves the scene.
    dispatcher->addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("ping", [&](EventCustom*) { ++calls; }), node);
    // The node removes itself from inside its own listener's dispatch.
    dispatcher->addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("ping", [&, node](EventCustom*) { node->removeFromParent(); }),
        node);
    h.postCustomEvent("ping");
    h.step(1);  // the pool lets the node go
    h.postCustomEvent("ping");
    // The second ping finds nobody, so the count stays at 1. Both listeners were tied to the node,
    // and no "ping" listener remains once it is gone.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(dispatcher->hasEventListener("ping"));
}

}  // namespace
}  // namespace engine
