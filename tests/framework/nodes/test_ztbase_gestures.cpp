// Two-finger zoom and rotate on framework nodes.
#include <gtest/gtest.h>

#include <ostream>

#include "NodeTestSupport.h"
#include "zt/ZTBase.h"
#include "zt/ZTSprite.h"

namespace nodetest {
namespace {

using engine::Node;

// Centre of the box and landing point of the first finger, halfway across the 768 wide window.
const Vec2 kFirst(384, 200);

// One pinch and the scales it must end with. The limits of 0.5 and 2 and the starting x scale of 1
// hold unless a case sets them.
struct PinchCase {
    float growth;  // change of finger distance between the second and first two-finger move
    float startScaleX = 1;
    float minScale = 0.5f;
    float maxScale = 2.0f;
    float expectedX;
    float expectedY;
};

// GoogleTest finds this through the namespace of its argument, so it has to stay beside PinchCase.
void PrintTo(const PinchCase& c, std::ostream* os) {
    *os << "finger distance change " << c.growth << " from scale x " << c.startScaleX << " within ["
        << c.minScale << ", " << c.maxScale << "]";
}

class Pinch : public ZTNodeTest, public ::testing::WithParamInterface<PinchCase> {};

// Finger 0 stays still while finger 1 moves straight up, so the distance changes by exactly the
// growth. The first two-finger move to 310 sets the reference, and the second scales by 1 + growth
// / 384. A growth of 192 therefore gives 1.5.
TEST_P(Pinch, ScaleFollowsTheFingerDistanceWithinTheLimits) {
    const PinchCase& c = GetParam();
    ZTSprite* box = addBox(kFirst);
    box->setZoomAble(true);
    box->setZoomMinScale(c.minScale);
    box->setZoomMaxScale(c.maxScale);
    // Only x is changed and y stays at 1, which lets the mirrored cases tell the axes apart.
    box->setScaleX(c.startScaleX);
    harness.touchDown(0, kFirst);
    harness.step();
    harness.touchDown(1, kFirst + Vec2(0, 300));
    harness.step();
    harness.touchMove(1, kFirst + Vec2(0, 310));
    harness.step();
    EXPECT_FLOAT_EQ(box->getScaleX(), c.startScaleX) << "the first move only measures";
    // The window is 768 wide: a growth of 768 points is a factor of 3.
    harness.touchMove(1, kFirst + Vec2(0, 310 + c.growth));
    harness.step();
    EXPECT_NEAR(box->getScaleX(), c.expectedX, 1e-4);
    EXPECT_NEAR(box->getScaleY(), c.expectedY, 1e-4);
    harness.touchUp(1, kFirst + Vec2(0, 310 + c.growth));
    harness.touchUp(0, kFirst);
    harness.step();
}

// The limits act after the factor. A growth of 768 gives 3, which the default maximum cuts to 2,
// and -288 gives 0.25, which the default minimum raises to 0.5 unless the case lowers it. For a
// mirrored axis the limit applies to the size of the scale, so -3 becomes -2.
const PinchCase kPinches[] = {
    {.growth = 768, .expectedX = 2.0f, .expectedY = 2.0f},
    {.growth = 768, .maxScale = 5.0f, .expectedX = 3.0f, .expectedY = 3.0f},
    {.growth = 192, .expectedX = 1.5f, .expectedY = 1.5f},
    {.growth = -192, .expectedX = 0.5f, .expectedY = 0.5f},
    {.growth = -288, .expectedX = 0.5f, .expectedY = 0.5f},
    {.growth = -288, .minScale = 0.1f, .expectedX = 0.25f, .expectedY = 0.25f},
    // Unequal scales zoom per axis; a mirror keeps its sign.
    {.growth = 192, .startScaleX = -1, .expectedX = -1.5f, .expectedY = 1.5f},
    {.growth = 768, .startScaleX = -1, .expectedX = -2.0f, .expectedY = 2.0f},
};

INSTANTIATE_TEST_SUITE_P(Distances, Pinch, ::testing::ValuesIn(kPinches));

TEST_F(ZTNodeTest, APinchNeverEndsInAClickAndFreezesSingleFingerDrags) {
    ZTSprite* box = addBox(kFirst);
    int clicks = 0, moving = 0;
    box->setOnClick([&](Node*, ZTTouchEvent*) { ++clicks; });
    box->setOnMoving([&](Node*, ZTTouchEvent*) { ++moving; });
    box->setZoomAble(true);
    harness.touchDown(0, kFirst);
    harness.step();
    harness.touchDown(1, kFirst + Vec2(0, 300));
    harness.step();
    // Finger 0 moves 20 points, a drag if it were alone. With a second finger down it must neither
    // call the moving callback nor shift the box.
    harness.touchesMove({{0, kFirst + Vec2(20, 0)}, {1, kFirst + Vec2(0, 320)}});
    harness.step();
    EXPECT_EQ(moving, 0);
    EXPECT_EQ(box->getPosition(), kFirst);
    harness.touchUp(1, kFirst + Vec2(0, 320));
    harness.step();
    // The second finger is up but the gesture's mark stays until the first finger lifts.
    harness.touchUp(0, kFirst + Vec2(2, 0));
    harness.step();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(ZTBase::globalMovingTouchId, -1);
    // A fresh tap clicks again, so the mark of the pinch does not outlive its gesture.
    harness.tap(kFirst);
    EXPECT_EQ(clicks, 1);
}

// The first two-finger move records the distance, the second records the angle and only the third
// turns the box. Each later move adds the change since the previous angle.
TEST_F(ZTNodeTest, TwistingTheFingersRotatesFromTheThirdMoveOn) {
    ZTSprite* box = addBox(kFirst);
    box->setRotateAble(true);
    EXPECT_TRUE(box->isClickAble()) << "rotating needs touches";
    harness.touchDown(0, kFirst);
    harness.step();
    harness.touchDown(1, kFirst + Vec2(0, 200));
    harness.step();
    harness.touchMove(1, kFirst + Vec2(0, 210));  // distance only
    harness.step();
    harness.touchMove(1, kFirst + Vec2(0, 200));  // angle 90 measured
    harness.step();
    EXPECT_FLOAT_EQ(box->getRotation(), 0);
    harness.touchMove(1, kFirst + Vec2(150, 150));  // angle 45: a clockwise turn of 45
    harness.step();
    EXPECT_NEAR(box->getRotation(), 45, 1e-3);
    // From 45 the turn of -90 gives -45, which is stored as 315.
    harness.touchMove(1, kFirst + Vec2(-150, 150));  // angle 135: back 90 counter-clockwise
    harness.step();
    EXPECT_NEAR(box->getRotation(), 315, 1e-3) << "kept within 0..360";
    harness.touchesUp({{0, kFirst}, {1, kFirst + Vec2(-150, 150)}});
    harness.step();
}

TEST_F(ZTNodeTest, PivotBetweenFingersMovesTheAnchorWithoutAJump) {
    ZTSprite* box = addBox(kFirst);
    box->setZoomAble(true, true);
    // Taken before any touch, as the reference for the box staying in place.
    engine::Rect before = box->getBoundingBox();
    harness.touchDown(0, kFirst + Vec2(-20, 0));  // node space (30, 50)
    harness.step();
    harness.touchDown(1, kFirst + Vec2(20, 20));  // node space (70, 70)
    harness.step();
    // The fingers are at (30, 50) and (70, 70) in the box, so their middle is (50, 60), or (0.5,
    // 0.6) of its 100 x 100 size. The anchor rises by 10 points and the position must rise by the
    // same 10, or the picture would jump.
    EXPECT_NEAR(box->getAnchorPoint().x, 0.5f, 1e-5);
    EXPECT_NEAR(box->getAnchorPoint().y, 0.6f, 1e-5);
    EXPECT_NEAR(box->getPositionX(), kFirst.x, 1e-4);
    EXPECT_NEAR(box->getPositionY(), kFirst.y + 10, 1e-4);
    engine::Rect after = box->getBoundingBox();
    EXPECT_NEAR(after.getMinX(), before.getMinX(), 1e-3);
    EXPECT_NEAR(after.getMinY(), before.getMinY(), 1e-3);
    harness.touchesUp({{0, kFirst}, {1, kFirst + Vec2(20, 20)}});
    harness.step();
}

TEST_F(ZTNodeTest, ZoomTurnedOnWhileRunningListensForTheSecondFinger) {
    ZTSprite* box = addBox(kFirst);
    box->setOnClick([](Node*, ZTTouchEvent*) {});
    // The box runs for a frame with only its click callback, so zoom is switched on after it has
    // begun to listen.
    harness.step();
    box->setZoomAble(true);
    harness.touchDown(0, kFirst);
    harness.step();
    harness.touchDown(1, kFirst + Vec2(0, 100));
    harness.step();
    harness.touchMove(1, kFirst + Vec2(0, 110));
    harness.step();
    // The distance grows from 110 to 302, and 1 + 192 / 384 gives 1.5.
    harness.touchMove(1, kFirst + Vec2(0, 110 + 192));
    harness.step();
    EXPECT_NEAR(box->getScale(), 1.5f, 1e-4);
    // A cancel has to release the touch state and the shared moving id just as lifting the fingers
    // does.
    harness.touchesCancel({{0, kFirst}, {1, kFirst + Vec2(0, 302)}});
    harness.step();
    EXPECT_FALSE(box->isTouching());
    EXPECT_EQ(ZTBase::globalMovingTouchId, -1);
}

TEST_F(ZTNodeTest, WithoutAutoRegisterANodeListensOnlyWhenAsked) {
    ZTSprite* parent = ZTSprite::create();
    parent->setContentSize(engine::Size(100, 100));
    parent->setPosition(kFirst);
    ZTSprite* child = ZTSprite::create();
    child->setContentSize(engine::Size(100, 100));
    parent->addChild(child);
    int clicks = 0;
    parent->setOnClick([&](Node*, ZTTouchEvent*) { ++clicks; });
    child->setOnClick([&](Node*, ZTTouchEvent*) { ++clicks; });
    // Set before the parent enters the scene, so that entering registers nothing. The second
    // argument carries the setting to the child.
    parent->setAutoRegisterTouchEventListener(false, true);
    EXPECT_FALSE(child->isAutoRegisterTouchEventListener());
    scene->addChild(parent);
    harness.tap(kFirst);
    EXPECT_EQ(clicks, 0);
    // Both callbacks share one counter, so 1 means that a single node answered the tap.
    parent->addTouchEventListener(true, false);
    harness.tap(kFirst);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace nodetest
