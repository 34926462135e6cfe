// One-finger touches on framework nodes, played through the harness.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "NodeTestSupport.h"
#include "engine/base/Color.h"
#include "engine/events/Input.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "zt/ZTBase.h"
#include "zt/ZTSprite.h"
#include "zt/ZTTouchEvent.h"

namespace nodetest {
namespace {

using engine::Color3B;
using engine::Node;
using engine::Rect;

// Plays simulated fingers onto ZTSprite nodes and checks which callbacks fire, where the node ends
// up and whether the finger is let go. A test usually places boxes, hooks up counters through a
// Recorder or its own lambdas, then sends down, move and up with frame steps between them. The
// nodes share ZTBase::globalMovingTouchId, which holds the id of the driving finger and must be
// back at -1 once a touch is over. Touches ended from code are delivered on later frames, so those
// tests step further before they count. The drag-out tests at the end need no scene, as they only
// do arithmetic on a touch event.
const Vec2 kCenter(300, 400);

// ---- Click zone ------------------------------------------------------------------------------

struct ZoneCase {
    Vec2 offset;  // where the finger goes before lifting
    bool click;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the same namespace as
// the case type; otherwise failures show raw bytes.
void PrintTo(const ZoneCase& c, std::ostream* os) {
    *os << "lift at +(" << c.offset.x << ", " << c.offset.y
        << "): " << (c.click ? "click" : "no click");
}

class ClickZone : public ZTNodeTest, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(ClickZone, MovesUnderFifteenPointsStillClick) {
    ZTSprite* box = addBox(kCenter);
    Recorder r;
    // The two flags ask for click and for move handling; here the box is click able only.
    r.attach(box, true, false);
    harness.touchDown(0, kCenter);
    harness.step();
    EXPECT_EQ(box->getColor(), Color3B::GRAY) << "pressed look while held";
    harness.touchMove(0, kCenter + GetParam().offset);
    harness.step();
    // A click-only node drops its pressed look once the finger leaves the zone.
    EXPECT_EQ(box->getColor(), GetParam().click ? Color3B::GRAY : Color3B::WHITE);
    harness.touchUp(0, kCenter + GetParam().offset);
    harness.step();
    EXPECT_EQ(r.clicks, GetParam().click ? 1 : 0);
    // The touch end is reported whether or not the touch counted as a click.
    EXPECT_EQ(r.touchEnded, 1);
    EXPECT_EQ(box->getColor(), Color3B::WHITE);
    EXPECT_EQ(box->getOpacity(), 255);
    // The id is shared by all nodes, so a leftover value could make other nodes refuse later
    // touches.
    EXPECT_EQ(ZTBase::globalMovingTouchId, -1);
}

// The zone is measured per axis, not as a radius: {14, 14} is about 19.8 points away and still
// clicks, while {15, 0} does not. The limit itself is outside, and one axis beyond it is enough,
// as {-16, 3} shows.
INSTANTIATE_TEST_SUITE_P(Offsets, ClickZone,
                         ::testing::Values(ZoneCase{.offset = {0, 0}, .click = true},
                                           ZoneCase{.offset = {14.5f, 0}, .click = true},
                                           ZoneCase{.offset = {0, -14.5f}, .click = true},
                                           ZoneCase{.offset = {14, 14}, .click = true},
                                           ZoneCase{.offset = {15, 0}, .click = false},
                                           ZoneCase{.offset = {0, 15}, .click = false},
                                           ZoneCase{.offset = {-16, 3}, .click = false}));

TEST_F(ZTNodeTest, LeavingTheZoneOnceEndsTheClickEvenWhenTheFingerComesBack) {
    ZTSprite* box = addBox(kCenter);
    Recorder r;
    r.attach(box, true, false);
    // The finger lifts exactly where it started, so only the memory of having been 20 points away
    // can prevent the click.
    dragThrough(kCenter, {kCenter + Vec2(20, 0), kCenter});
    EXPECT_EQ(r.clicks, 0);
}

// A node that is both click and move able gets a click inside the zone, a move end outside.
TEST_F(ZTNodeTest, ClickAndMoveAbleNodeGetsEitherClickOrMoveEnd) {
    struct Case {
        Vec2 to;
        int clicks;
        int moveEnds;
    };
    for (const Case& c : {Case{.to = {5, 5}, .clicks = 1, .moveEnds = 0},
                          Case{.to = {40, 0}, .clicks = 0, .moveEnds = 1}}) {
        ZTSprite* box = addBox(kCenter);
        Recorder r;
        r.attach(box, true, true);
        // For {40, 0} the halfway point is already 20 points out, so the zone is left on the first
        // move; {5, 5} never leaves it.
        dragThrough(kCenter, {kCenter + c.to * 0.5f, kCenter + c.to});
        EXPECT_EQ(r.clicks, c.clicks) << c.to.x;
        EXPECT_EQ(r.moveEnded, c.moveEnds) << c.to.x;
        box->removeFromParent();
    }
}

TEST_F(ZTNodeTest, TouchesOutsideTheNodeOrOnDisabledOrHiddenNodesAreRefused) {
    ZTSprite* box = addBox(kCenter);
    Recorder r;
    r.attach(box, true, false);
    // A point 51 to the right of the centre already misses the box, and the touch-able callback is
    // not even asked.
    harness.tap(kCenter + Vec2(51, 0));
    EXPECT_EQ(r.touchAble, 0);
    box->setEnabled(false);
    harness.tap(kCenter);
    EXPECT_EQ(r.touchAble, 0);
    // The box is enabled again first, so that being hidden is the only reason left for the next
    // refusal.
    box->setEnabled(true);
    box->setVisible(false);
    harness.tap(kCenter);
    EXPECT_EQ(r.touchAble, 0);
    box->setInvisibleTouchAble(true);
    harness.tap(kCenter);
    EXPECT_EQ(r.clicks, 1);
    // A custom rectangle in world space replaces the content.
    box->setVisible(true);
    // The box stays at (300, 400) but now listens in the square from 0 to 50. The tap on its
    // centre therefore leaves the count at 1, the tap at (25, 25) raises it to 2, and cancelling
    // the rectangle makes the centre work again for 3.
    box->setCustomizeTouchRect(Rect(0, 0, 50, 50), false);
    harness.tap(kCenter);
    EXPECT_EQ(r.clicks, 1);
    harness.tap(Vec2(25, 25));
    EXPECT_EQ(r.clicks, 2);
    box->cancelCustomizeTouchRect();
    harness.tap(kCenter);
    EXPECT_EQ(r.clicks, 3);
}

// ---- Double click ----------------------------------------------------------------------------

class DoubleClickSprite : public ZTSprite {
public:
    // Builds the node by hand, because ZTSprite::create() would return the base class and skip the
    // override. After autorelease() the pool owns the only reference, so the caller must add the
    // node to a parent soon.
    static DoubleClickSprite* make() {
        auto* s = new DoubleClickSprite();
        s->init();
        s->setContentSize(engine::Size(100, 100));
        s->autorelease();
        return s;
    }
    void doEventDblClick(Node* node, ZTTouchEvent* event) override {
        ++overridden;
        // Passing the event on keeps the base behaviour, so the test can compare the override
        // count with the callback count.
        ZTSprite::doEventDblClick(node, event);
    }
    int overridden = 0;
};

// Both counts are totals over the two taps.
struct DoubleCase {
    bool withCallback;
    float gapSeconds;  // between the two taps
    int clicks;
    int doubleClicks;
};

void PrintTo(const DoubleCase& c, std::ostream* os) {
    *os << "taps " << c.gapSeconds << " s apart, " << (c.withCallback ? "with" : "without")
        << " a double-click callback";
}

class DoubleClick : public ZTNodeTest, public ::testing::WithParamInterface<DoubleCase> {};

TEST_P(DoubleClick, SecondQuickTapIsADoubleClickOnlyWithACallback) {
    DoubleClickSprite* box = DoubleClickSprite::make();
    box->setPosition(kCenter);
    scene->addChild(box);
    int clicks = 0, doubles = 0;
    box->setOnClick([&](Node*, ZTTouchEvent*) { ++clicks; });
    if (GetParam().withCallback) {
        box->setOnDoubleClick([&](Node*, ZTTouchEvent*) { ++doubles; });
    }
    harness.tap(kCenter);
    // Lets engine time pass between the taps; the gap is compared with the default double-click
    // time of 250 ms.
    harness.advance(GetParam().gapSeconds);
    harness.tap(kCenter);
    EXPECT_EQ(clicks, GetParam().clicks);
    EXPECT_EQ(doubles, GetParam().doubleClicks);
    // The override runs just as often as the callback, so without a callback the virtual method is
    // not reached either.
    EXPECT_EQ(box->overridden, GetParam().doubleClicks);
}

// The first tap is reported as a click at once, not held back to wait for a second. With a
// callback, a gap of 0.15 s turns the second tap into a double click (1 and 1), while 0.4 s is
// over the 250 ms and gives two clicks. Without a callback the gap does not matter.
INSTANTIATE_TEST_SUITE_P(
    Gaps, DoubleClick,
    ::testing::Values(
        DoubleCase{.withCallback = true, .gapSeconds = 0.0f, .clicks = 1, .doubleClicks = 1},
        DoubleCase{.withCallback = true, .gapSeconds = 0.15f, .clicks = 1, .doubleClicks = 1},
        DoubleCase{.withCallback = true, .gapSeconds = 0.4f, .clicks = 2, .doubleClicks = 0},
        DoubleCase{.withCallback = false, .gapSeconds = 0.0f, .clicks = 2, .doubleClicks = 0},
        DoubleCase{.withCallback = false, .gapSeconds = 0.15f, .clicks = 2, .doubleClicks = 0}));

TEST_F(ZTNodeTest, AThirdQuickTapIsAgainADoubleClick) {
    ZTSprite* box = addBox(kCenter);
    int clicks = 0, doubles = 0;
    box->setOnClick([&](Node*, ZTTouchEvent*) { ++clicks; });
    box->setOnDoubleClick([&](Node*, ZTTouchEvent*) { ++doubles; });
    harness.tap(kCenter);
    harness.tap(kCenter);
    // This tap is measured against the second one, not the first, so a double click does not reset
    // the sequence: one click, then two double clicks.
    harness.tap(kCenter);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(doubles, 2);
}

// ---- Dragging --------------------------------------------------------------------------------

struct LimitCase {
    // Bounds the position of the node, not its edges; a rectangle of zero size means no limit.
    Rect limit;
    Vec2 to;  // finger offset
    Vec2 expected;
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << "rect (" << c.limit.origin.x << ", " << c.limit.origin.y << ", " << c.limit.size.width
        << " x " << c.limit.size.height << "), finger +(" << c.to.x << ", " << c.to.y << ")";
}

class MoveLimits : public ZTNodeTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(MoveLimits, DraggedPositionIsClampedToTheMoveAbleRect) {
    ZTSprite* box = addBox(kCenter);
    Recorder r;
    r.attach(box, false, true);
    box->setMoveAbleRect(GetParam().limit);
    // The move is split into 8 steps, so the clamp is applied along the way and not just once at
    // the end.
    harness.drag(kCenter, kCenter + GetParam().to, 8);
    EXPECT_FLOAT_EQ(box->getPositionX(), GetParam().expected.x);
    EXPECT_FLOAT_EQ(box->getPositionY(), GetParam().expected.y);
    // A drag that was stopped by the limit still ends as an ordinary move.
    EXPECT_EQ(r.moveEnded, 1);
}

// Without a limit the finger offset is simply added: 300 + 160 = 460 and 400 - 80 = 320. With the
// width-only rectangle x stops at 250 + 100 = 350, and y goes to 380 although the box started at
// 400. In the last case 300 - 200 = 100 and 400 - 200 = 200 are raised to the lower corner (200,
// 300).
INSTANTIATE_TEST_SUITE_P(
    Rects, MoveLimits,
    ::testing::Values(
        LimitCase{.limit = Rect(0, 0, 0, 0), .to = {160, -80}, .expected = {460, 320}},
        // Width only: y pinned to the rect's y.
        LimitCase{.limit = Rect(250, 380, 100, 0), .to = {160, -80}, .expected = {350, 380}},
        LimitCase{.limit = Rect(250, 380, 100, 0), .to = {-160, 80}, .expected = {250, 380}},
        LimitCase{.limit = Rect(200, 300, 400, 400), .to = {80, 80}, .expected = {380, 480}},
        LimitCase{.limit = Rect(200, 300, 400, 400), .to = {-200, -200}, .expected = {200, 300}}));

struct AxisCase {
    bool horizontal;
    bool vertical;
    bool relative;
    Vec2 expected;
};

void PrintTo(const AxisCase& c, std::ostream* os) {
    *os << "horizontal " << (c.horizontal ? "on" : "off") << ", vertical "
        << (c.vertical ? "on" : "off") << (c.relative ? ", relative" : ", absolute");
}

class AxisLocks : public ZTNodeTest, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(AxisLocks, DisabledAxesKeepTheirValue) {
    ZTSprite* box = addBox(kCenter);
    Recorder r;
    r.attach(box, false, true);
    box->setHorizontalMove(GetParam().horizontal);
    box->setVerticalMove(GetParam().vertical);
    box->setRelativeMove(GetParam().relative);
    // Three steps of (30, 20) each, which should give three moving callbacks.
    harness.drag(kCenter, kCenter + Vec2(90, 60), 3);
    EXPECT_FLOAT_EQ(box->getPositionX(), GetParam().expected.x);
    EXPECT_FLOAT_EQ(box->getPositionY(), GetParam().expected.y);
    // This has to be an ASSERT, since back() below needs at least one recorded location.
    ASSERT_EQ(r.moving, 3);
    if (!GetParam().horizontal && !GetParam().vertical) {
        // Nothing moves, but the moving callback still sees the finger (parent space).
        EXPECT_FLOAT_EQ(r.movingLocations.back().x, kCenter.x + 90);
        EXPECT_FLOAT_EQ(r.movingLocations.back().y, kCenter.y + 60);
    } else {
        // As long as one axis is free, the callback reports the node and not the finger: with
        // horizontal off it sees (300, 460) while the finger is at (390, 460).
        EXPECT_EQ(r.movingLocations.back(), GetParam().expected);
    }
}

// The drag starts on the centre and no step is refused, so relative and absolute moves must end at
// the same place here.
INSTANTIATE_TEST_SUITE_P(
    Locks, AxisLocks,
    ::testing::Values(
        AxisCase{.horizontal = true, .vertical = true, .relative = true, .expected = {390, 460}},
        AxisCase{.horizontal = false, .vertical = true, .relative = true, .expected = {300, 460}},
        AxisCase{.horizontal = true, .vertical = false, .relative = true, .expected = {390, 400}},
        AxisCase{.horizontal = false, .vertical = false, .relative = true, .expected = {300, 400}},
        AxisCase{.horizontal = false, .vertical = true, .relative = false, .expected = {300, 460}},
        AxisCase{.horizontal = true, .vertical = true, .relative = false, .expected = {390, 460}}));

struct VetoCase {
    bool relative;
    float expectedX;
};

void PrintTo(const VetoCase& c, std::ostream* os) {
    *os << (c.relative ? "relative" : "absolute");
}

class WillMoveToVeto : public ZTNodeTest, public ::testing::WithParamInterface<VetoCase> {};

TEST_P(WillMoveToVeto, RefusedStepStopsTheNodeAndSkipsMoving) {
    ZTSprite* box = addBox(kCenter);
    int asked = 0, moving = 0;
    // Counts first and compares afterwards, so only the second question is answered with false.
    box->setOnWillMoveTo([&](Node*, ZTTouchEvent*) { return ++asked != 2; });
    box->setOnMoving([&](Node*, ZTTouchEvent*) { ++moving; });
    box->setRelativeMove(GetParam().relative);
    harness.touchDown(0, kCenter);
    harness.step();
    for (int i = 1; i <= 3; ++i) {
        harness.touchMove(0, kCenter + Vec2(30.0f * i, 0));
        harness.step();
        if (i == 2) {
            // The first step took the box from 300 to 330; the second, to 360, was refused.
            EXPECT_FLOAT_EQ(box->getPositionX(), 330) << "the refused step leaves the node";
        }
    }
    harness.touchUp(0, kCenter + Vec2(90, 0));
    harness.step();
    EXPECT_EQ(asked, 3);
    // The refused step must not reach the moving callback, which leaves two calls out of three
    // steps.
    EXPECT_EQ(moving, 2);
    // Relative: the next step adds only its own motion; absolute: begin + offset.
    EXPECT_FLOAT_EQ(box->getPositionX(), GetParam().expectedX);
}

// After the refusal at step two, a relative move loses those 30 points for good: 300 + 30 + 30 =
// 360. An absolute move works from the start of the touch and catches up: 300 + 90 = 390.
INSTANTIATE_TEST_SUITE_P(Modes, WillMoveToVeto,
                         ::testing::Values(VetoCase{.relative = true, .expectedX = 360},
                                           VetoCase{.relative = false, .expectedX = 390}));

TEST_F(ZTNodeTest, DirectionFlagsAndTurnAnchorFollowDecisiveSteps) {
    ZTSprite* box = addBox(kCenter);
    std::vector<ZTTouchEvent> seen;
    // Stores copies, so the values of each step can still be compared after the drag is over.
    box->setOnMoving([&](Node*, ZTTouchEvent* e) { seen.push_back(*e); });
    // Right 30, right 30, left 25 (a turn at +60), left 10 (too small to decide).
    dragThrough(kCenter, {kCenter + Vec2(30, 0), kCenter + Vec2(60, 0), kCenter + Vec2(35, 0),
                          kCenter + Vec2(25, 0)});
    ASSERT_EQ(seen.size(), 4u);
    // Index 1 is the second step: delta is the motion since the previous step, 60 - 30, while the
    // offset counts from the touch begin.
    EXPECT_FLOAT_EQ(seen[1].delta.x, 30);
    EXPECT_FLOAT_EQ(seen[1].offsetInWorld.x, 60);
    // The widest offset stays at 60 while the current one falls back to 35.
    EXPECT_FLOAT_EQ(seen[2].maxOffset.x, 60);
    EXPECT_FLOAT_EQ(seen[2].offsetInWorld.x, 35);
    // The turn anchor moved to +60 at the third step, so the fourth is -35 from it.
    EXPECT_FLOAT_EQ(seen[3].offsetSinceTurn.x, -35);
    EXPECT_GT(seen[3].elapsedTime, 0);
}

// ---- Several fingers and listener order ------------------------------------------------------

TEST_F(ZTNodeTest, WhileOneFingerDragsASecondFingerStartsNothingElse) {
    // The flag is set on the second, idle node, so it is that node which decides whether to
    // respect the drag going on elsewhere.
    struct Case {
        bool secondTouchOneNodeOnce;
        int secondNodeTouches;
    };
    for (const Case& c : {Case{.secondTouchOneNodeOnce = true, .secondNodeTouches = 0},
                          Case{.secondTouchOneNodeOnce = false, .secondNodeTouches = 1}}) {
        ZTSprite* a = addBox(Vec2(200, 400));
        ZTSprite* b = addBox(Vec2(500, 400));
        Recorder ra, rb;
        ra.attach(a, false, true);
        rb.attach(b, true, false);
        b->setTouchOneNodeOnce(c.secondTouchOneNodeOnce);
        harness.touchDown(0, Vec2(200, 400));
        harness.step();
        // Moves the first box by 30 so that a drag is truly in progress when the second finger
        // comes down.
        harness.touchMove(0, Vec2(230, 400));
        harness.step();
        harness.touchDown(1, Vec2(500, 400));
        harness.step();
        harness.touchUp(1, Vec2(500, 400));
        harness.step();
        harness.touchUp(0, Vec2(230, 400));
        harness.step();
        EXPECT_EQ(rb.touchAble, c.secondNodeTouches);
        EXPECT_EQ(rb.clicks, c.secondNodeTouches);
        // Whether or not the second finger was accepted, the first drag must finish normally.
        EXPECT_EQ(ra.moveEnded, 1);
        EXPECT_EQ(ZTBase::globalMovingTouchId, -1);
        a->removeFromParent();
        b->removeFromParent();
    }
}

TEST_F(ZTNodeTest, TouchPriorityCountsOnlyWhenSetBeforeRegistration) {
    // priorityAfter is what the getter should return at the end, which shows whether the value was
    // taken or ignored.
    struct Case {
        bool beforeRegistration;
        bool lowerGetsTouch;
        int priorityAfter;
    };
    for (const Case& c :
         {Case{.beforeRegistration = true, .lowerGetsTouch = true, .priorityAfter = -5},
          Case{.beforeRegistration = false, .lowerGetsTouch = false, .priorityAfter = 0}}) {
        // `lower` is drawn below `upper` (added first), so the scene graph favours `upper`.
        ZTSprite* lower = ZTSprite::create();
        lower->setContentSize(engine::Size(100, 100));
        lower->setPosition(kCenter);
        int lowerClicks = 0, upperClicks = 0;
        lower->setOnClick([&](Node*, ZTTouchEvent*) { ++lowerClicks; });
        if (c.beforeRegistration) {
            // A negative fixed priority is served ahead of listeners in scene graph order, so the
            // box drawn underneath wins the tap.
            lower->setTouchPriority(-5);
        }
        scene->addChild(lower);
        if (!c.beforeRegistration) {
            // By now the box is registered in scene graph order, so the call changes nothing and
            // the getter still returns 0.
            lower->setTouchPriority(-5);
        }
        ZTSprite* upper = addBox(kCenter);
        upper->setOnClick([&](Node*, ZTTouchEvent*) { ++upperClicks; });
        harness.tap(kCenter);
        EXPECT_EQ(lowerClicks, c.lowerGetsTouch ? 1 : 0);
        EXPECT_EQ(upperClicks, c.lowerGetsTouch ? 0 : 1);
        EXPECT_EQ(lower->getTouchPriority(), c.priorityAfter);
        lower->removeFromParent();
        upper->removeFromParent();
    }
}

TEST_F(ZTNodeTest, AFixedPriorityCanGoBackToTheSceneGraphOrder) {
    ZTSprite* lower = ZTSprite::create();
    lower->setContentSize(engine::Size(100, 100));
    lower->setPosition(kCenter);
    int lowerClicks = 0, upperClicks = 0;
    lower->setOnClick([&](Node*, ZTTouchEvent*) { ++lowerClicks; });
    // Set before addChild(), so the box registers with a fixed priority from the start.
    lower->setTouchPriority(-5);
    scene->addChild(lower);
    ZTSprite* upper = addBox(kCenter);
    upper->setOnClick([&](Node*, ZTTouchEvent*) { ++upperClicks; });
    harness.tap(kCenter);
    // Moving from one fixed priority to another works on a registered node, and the lower box wins
    // the second tap as well.
    lower->setTouchPriority(-8);
    harness.tap(kCenter);
    EXPECT_EQ(lowerClicks, 2);
    // Zero gives up the fixed priority. The third tap then goes to the upper box, which was added
    // later and is drawn on top.
    lower->setTouchPriority(0);
    harness.tap(kCenter);
    EXPECT_EQ(lowerClicks, 2);
    EXPECT_EQ(upperClicks, 1);
}

TEST_F(ZTNodeTest, NotSwallowingLetsTheNodeBelowHaveTheTouchToo) {
    ZTSprite* lower = addBox(kCenter);
    ZTSprite* upper = addBox(kCenter);
    Recorder rl, ru;
    rl.attach(lower, true, false);
    ru.attach(upper, true, false);
    // The upper box still gets the touch first, but no longer keeps it from the lower one.
    upper->setTouchSwallowsTouches(false);
    // The lower node is not blocked by the finger the upper one drives: it is the same finger.
    harness.tap(kCenter);
    EXPECT_EQ(ru.clicks, 1);
    EXPECT_EQ(rl.clicks, 1);
    // The change takes effect on a registered node: the next tap raises only the upper count.
    upper->setTouchSwallowsTouches(true);
    harness.tap(kCenter);
    EXPECT_EQ(ru.clicks, 2);
    EXPECT_EQ(rl.clicks, 1);
}

TEST_F(ZTNodeTest, LeavingTheSceneMidTouchFreesTheFinger) {
    ZTSprite* box = addBox(kCenter);
    // removeFromParent() drops the scene's reference, and the test goes on using the box, so it
    // needs a reference of its own.
    engine::RefPtr<ZTSprite> keep(box);
    Recorder r;
    r.attach(box, false, true);
    harness.touchDown(0, kCenter);
    harness.step();
    // The finger is claimed at touch down, before any movement; 0 is its id.
    EXPECT_EQ(ZTBase::globalMovingTouchId, 0);
    box->removeFromParent();
    // No frame is stepped in between: leaving the scene must free the finger at once, or other
    // nodes would stay blocked.
    EXPECT_EQ(ZTBase::globalMovingTouchId, -1);
    EXPECT_FALSE(box->isTouching());
    harness.touchUp(0, kCenter);
    harness.step();
    // The late lift belongs to a touch the box has already given up, so it reports no move end.
    EXPECT_EQ(r.moveEnded, 0);
    // Back in the scene it registers again.
    scene->addChild(box);
    harness.drag(kCenter, kCenter + Vec2(50, 0), 2);
    EXPECT_EQ(r.moveEnded, 1);
}

// ---- Ending touches from code ----------------------------------------------------------------

TEST_F(ZTNodeTest, EndThisTouchInTouchAbleClaimsTheTouchAndEndsItOnTheNextFrames) {
    // Added first and therefore underneath; it shows whether the touch gets past the upper box.
    ZTSprite* below = addBox(kCenter);
    Recorder rb;
    rb.attach(below, true, false);
    ZTSprite* box = addBox(kCenter);
    int clicks = 0, ended = 0, moving = 0;
    box->setOnTouchAble([&](Node*, ZTTouchEvent* e) {
        // Asks for the end while the touch is still being offered to the node; returning true
        // afterwards still claims it.
        e->owner->endThisTouch(e->touch);
        return true;
    });
    box->setOnClick([&](Node*, ZTTouchEvent*) { ++clicks; });
    box->setOnMoving([&](Node*, ZTTouchEvent*) { ++moving; });
    box->setOnTouchEnded([&](Node*, ZTTouchEvent*) { ++ended; });
    harness.touchDown(0, kCenter);
    EXPECT_EQ(ended, 0) << "nothing is delivered during the begin";
    harness.touchMove(0, kCenter + Vec2(5, 0));
    // From the request on, finger moves no longer reach the node, even before the end is
    // delivered.
    EXPECT_EQ(moving, 0);
    harness.step(2);
    EXPECT_EQ(ended, 1);
    // The touch never left the click zone, so ending it from code counts as a click, just like a
    // real lift.
    EXPECT_EQ(clicks, 1);
    harness.touchUp(0, kCenter + Vec2(5, 0));
    harness.step(3);
    EXPECT_EQ(ended, 1) << "the real end is ignored";
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(rb.touchAble, 0) << "the claimed touch was swallowed";
    EXPECT_EQ(ZTBase::globalMovingTouchId, -1);
}

TEST_F(ZTNodeTest, EndThisTouchMidDragFreezesTheNodeAndDeliversTheEndOnce) {
    ZTSprite* box = addBox(kCenter);
    Recorder r;
    r.attach(box, false, true);
    box->setOnMoving([&](Node*, ZTTouchEvent* e) {
        // This callback is set after attach(), so it has to keep the recorder's count itself.
        ++r.moving;
        if (r.moving == 2) {
            e->owner->endThisTouch(e->touch);
        }
    });
    dragThrough(kCenter, {kCenter + Vec2(20, 0), kCenter + Vec2(40, 0), kCenter + Vec2(60, 0),
                          kCenter + Vec2(80, 0)});
    harness.step(2);
    EXPECT_EQ(r.moving, 2);
    // The end is requested at the second step, so the steps to +60 and +80 must not move the box.
    EXPECT_FLOAT_EQ(box->getPositionX(), kCenter.x + 40);
    // Both the requested end and the real lift of the finger occur, yet only one may be reported.
    EXPECT_EQ(r.moveEnded, 1);
    EXPECT_EQ(r.touchEnded, 1);
}

TEST_F(ZTNodeTest, AdvertisementStartEndsTheTouchInProgress) {
    ZTSprite* box = addBox(kCenter);
    ZTSprite* idle = addBox(Vec2(600, 400));
    Recorder r, ri;
    r.attach(box, false, true);
    ri.attach(idle, true, false);
    harness.touchDown(0, kCenter);
    harness.step();
    harness.touchMove(0, kCenter + Vec2(30, 0));
    harness.step();
    // Only the event name connects the sender with the nodes, so each listening node must check
    // for itself whether it has a touch to end.
    harness.postCustomEvent(ZTBase::kInterruptEventName);
    harness.touchMove(0, kCenter + Vec2(60, 0));
    harness.step(2);
    EXPECT_EQ(r.moveEnded, 1);
    EXPECT_EQ(r.touchEnded, 1);
    // The move to +60 was sent after the event and must be ignored, so the box stays at the +30 it
    // had reached.
    EXPECT_FLOAT_EQ(box->getPositionX(), kCenter.x + 30);
    harness.touchUp(0, kCenter + Vec2(60, 0));
    harness.step();
    EXPECT_EQ(r.touchEnded, 1);
    EXPECT_EQ(ri.touchEnded, 0) << "a node without a touch is left alone";
}

TEST_F(ZTNodeTest, EndingWithAnotherFingersTouchStillEndsOurs) {
    ZTSprite* box = addBox(kCenter);
    Recorder r;
    r.attach(box, true, false);
    harness.touchDown(0, kCenter);
    harness.step();
    // A second finger on an empty spot, present only to supply a touch the box does not own.
    harness.touchDown(5, Vec2(700, 1300));
    harness.step();
    engine::Touch* other = nullptr;
    for (engine::Touch* t : harness.director()->getInput()->getAllTouches()) {
        if (t->getID() == 5) {
            other = t;
        }
    }
    // Stops the test if finger 5 was not found, since the pointer is used right below.
    ASSERT_NE(other, nullptr);
    // The argument does not have to be the box's own touch: the box ends the one it is holding.
    box->endThisTouch(other);
    harness.step(2);
    EXPECT_EQ(r.touchEnded, 1);
    EXPECT_FALSE(box->isTouching());
    harness.touchesUp({{0, kCenter}, {5, Vec2(700, 1300)}});
    harness.step();
    harness.tap(kCenter);
    // The count goes from 1 to 2 through the new tap alone; lifting the two old fingers added
    // nothing.
    EXPECT_EQ(r.touchEnded, 2) << "the node takes touches again";
}

TEST_F(ZTNodeTest, ACodeEndPendingFromACancelledTouchLeavesTheNextTouchAlone) {
    ZTSprite* box = addBox(kCenter);
    Recorder r;
    r.attach(box, false, true);
    harness.touchDown(0, kCenter);
    harness.step();
    // Only one finger is down, so the first entry is finger 0.
    engine::Touch* finger = harness.director()->getInput()->getAllTouches().front();
    box->endThisTouch(finger);
    // The end requested above is still waiting for its frame when the touch is dropped, so it is
    // left without a touch of its own.
    box->cancelThisTouch(finger);
    harness.touchUp(0, kCenter);
    // A new touch begins before the pending end is due.
    harness.touchDown(1, kCenter);
    // Enough frames for the old request to come due while finger 1 holds the box; it must not be
    // applied to this newer touch.
    harness.step(3);
    EXPECT_TRUE(box->isTouching());
    EXPECT_EQ(r.touchEnded, 0);
    harness.touchUp(1, kCenter + Vec2(30, 0));
    harness.step();
    // The single end comes from lifting finger 1.
    EXPECT_EQ(r.touchEnded, 1);
}

TEST_F(ZTNodeTest, CancelThisTouchDropsTheTouchWithoutEndCallbacks) {
    ZTSprite* box = addBox(kCenter);
    ZTSprite* other = addBox(Vec2(600, 400));
    Recorder r, ro;
    r.attach(box, true, true);
    ro.attach(other, true, false);
    box->setOnMoving([&](Node*, ZTTouchEvent* e) {
        ++r.moving;
        // Cancels from inside the moving callback, so the node drops its touch while that very
        // step is being handled.
        e->owner->cancelThisTouch(e->touch);
    });
    harness.touchDown(0, kCenter);
    harness.step();
    harness.touchMove(0, kCenter + Vec2(30, 0));
    harness.step();
    EXPECT_EQ(box->getColor(), Color3B::WHITE) << "pressed look restored";
    EXPECT_EQ(ZTBase::globalMovingTouchId, -1);
    // The finger is free: a second finger may start on another node.
    harness.tap(Vec2(600, 400), 1);
    EXPECT_EQ(ro.clicks, 1);
    harness.touchUp(0, kCenter + Vec2(30, 0));
    harness.step(3);
    // Counts cannot be negative, so a sum of zero means that none of the three callbacks ran.
    EXPECT_EQ(r.moveEnded + r.clicks + r.touchEnded, 0);
}

TEST_F(ZTNodeTest, SystemCancelStillEndsTheTouch) {
    ZTSprite* box = addBox(kCenter);
    Recorder r;
    r.attach(box, true, false);
    harness.touchDown(0, kCenter);
    harness.step();
    harness.touchCancel(0, kCenter);
    harness.step();
    // A cancel from the system runs the cancel callback and then ends the touch like a lift; the
    // finger had not moved, so it also counts as a click. This differs from cancelThisTouch(),
    // which reports no end.
    EXPECT_EQ(r.cancelled, 1);
    EXPECT_EQ(r.clicks, 1);
    EXPECT_EQ(r.touchEnded, 1);
}

TEST_F(ZTNodeTest, ANodeGoneBeforeItsCodeEndArrivesIsForgotten) {
    ZTSprite* box = addBox(kCenter);
    int ended = 0;
    box->setOnTouchAble([&](Node* node, ZTTouchEvent* e) {
        e->owner->endThisTouch(e->touch);
        // The node leaves the scene with an end still pending. The test holds no reference, so the
        // box must not be used after this point.
        node->removeFromParent();
        return true;
    });
    box->setOnTouchEnded([&](Node*, ZTTouchEvent*) { ++ended; });
    harness.touchDown(0, kCenter);
    // Runs past the frame on which the end would have been delivered, so a late call would show up
    // in the count.
    harness.step(3);
    harness.touchUp(0, kCenter);
    harness.step();
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(ZTBase::globalMovingTouchId, -1);
}

TEST_F(ZTNodeTest, ACallbackRemovingItsNodeIsSafe) {
    ZTSprite* box = addBox(kCenter);
    int clicks = 0;
    box->setOnClick([&](Node* node, ZTTouchEvent*) {
        ++clicks;
        // The node is removed while its own touch end is still being handled, and nothing here
        // keeps it alive, so box must not be read afterwards.
        node->removeFromParent();
    });
    harness.tap(kCenter);
    // Extra frames bring out any work still queued for the removed node.
    harness.step(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ZTBase::globalMovingTouchId, -1);
}

// ---- Drag-out tests --------------------------------------------------------------------------

struct DragOutCase {
    Vec2 offset;
    // Holds the widest distance per axis without a sign, which is why an offset of -80 goes with
    // 80.
    Vec2 maxOffset;
    // All directions default to false, so a case that names none expects every test to refuse.
    bool left = false, right = false, up = false, down = false;
};

void PrintTo(const DragOutCase& c, std::ostream* os) {
    *os << "offset (" << c.offset.x << ", " << c.offset.y << "), widest (" << c.maxOffset.x << ", "
        << c.maxOffset.y << ")";
}

class DragOut : public ::testing::TestWithParam<DragOutCase> {};

TEST_P(DragOut, AxisTestsNeedDistanceStraightnessAndSlope) {
    // A bare event with just the two offsets filled in is enough, as the tests read nothing from a
    // node or a finger.
    ZTTouchEvent e;
    e.offsetInWorld = GetParam().offset;
    e.maxOffset = GetParam().maxOffset;
    // Farther than 50 along, under 30 across so far, slope above 2 / 1.
    const float a = 60, b = 30, c = 50;
    EXPECT_EQ(e.isDragOutLeft(a, b, c), GetParam().left);
    EXPECT_EQ(e.isDragOutRight(a, b, c), GetParam().right);
    EXPECT_EQ(e.isDragOutUp(a, b, c), GetParam().up);
    EXPECT_EQ(e.isDragOutDown(a, b, c), GetParam().down);
    // The combined tests must agree with the single ones, so their expected values are built from
    // the same four flags.
    EXPECT_EQ(e.isDragOutLeftRight(a, b, c), GetParam().left || GetParam().right);
    EXPECT_EQ(e.isDragOutUpDown(a, b, c), GetParam().up || GetParam().down);
    EXPECT_EQ(e.isDragOut(a, b, c),
              GetParam().left || GetParam().right || GetParam().up || GetParam().down);
}

// The refused cases each break one rule. {80, 10} once strayed 35 across, over the 30 allowed;
// {80, 45} has a slope of about 1.8, under the 2 needed; {40, 0} is shorter than 50. The cases
// with a zero across check that a perfectly straight drag passes the slope test.
INSTANTIATE_TEST_SUITE_P(
    Offsets, DragOut,
    ::testing::Values(DragOutCase{.offset = {-80, 10}, .maxOffset = {80, 10}, .left = true},
                      DragOutCase{.offset = {80, 0}, .maxOffset = {80, 0}, .right = true},
                      DragOutCase{.offset = {80, 10}, .maxOffset = {80, 35}},  // wandered
                      DragOutCase{.offset = {80, 45}, .maxOffset = {80, 25}},  // too steep
                      DragOutCase{.offset = {40, 0}, .maxOffset = {40, 0}},    // too short
                      DragOutCase{.offset = {0, 70}, .maxOffset = {5, 70}, .up = true},
                      DragOutCase{.offset = {10, -70}, .maxOffset = {10, 70}, .down = true}));

}  // namespace
}  // namespace nodetest
