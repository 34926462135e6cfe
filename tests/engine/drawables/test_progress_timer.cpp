/*
 * Checks a ProgressTimer over a 100 x 50 sprite by the geometry it yields: the shown outline in 0
 * to 1 coordinates, and the vertices, indices and draw command that come of it. The fixture makes
 * a fresh timer per test; within a test the settings carry over from one check to the next, so the
 * order of the setter calls matters. The last test moves the same percentage through actions
 * stepped by hand, without a running scene.
 */
#include <gtest/gtest.h>

#include "engine/actions/ProgressFromTo.h"
#include "engine/actions/ProgressTo.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/drawables/ProgressTimer.h"
#include "engine/drawables/Sprite.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"

using namespace engine;

namespace {

class ProgressTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<uint8_t> pixels(100 * 50 * 4, 255);
        texture_ = Texture2D::createWithData(pixels.data(), 100, 50, true);
        timer_ = ProgressTimer::create(Sprite::createWithTexture(texture_));
        ASSERT_TRUE(timer_);
    }
    void TearDown() override {
        timer_.reset();
        texture_.reset();
        AutoreleasePool::getInstance().clear();
    }

    std::vector<Vec2> outline() const { return timer_->getShownOutline(); }

    RefPtr<Texture2D> texture_;
    RefPtr<ProgressTimer> timer_;
};

void expectPoints(const std::vector<Vec2>& actual, const std::vector<Vec2>& expected) {
    // ASSERT_EQ returns from this helper only: it keeps the loop from reading past the shorter
    // list, while the calling test carries on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_TRUE(actual[i].fuzzyEquals(expected[i], 1e-4f))
            << i << ": " << actual[i].x << "," << actual[i].y;
    }
}

}  // namespace

TEST_F(ProgressTimerTest, BarGrowsFromItsMidpointAtItsRate) {
    timer_->setType(ProgressTimer::Type::BAR);
    EXPECT_EQ(timer_->getContentSize(), Size(100, 50));
    struct Case {
        Vec2 midpoint, rate;
        float percentage;
        Vec2 low, high;
    };
    // The boxes follow from extent = 1 - rate * (1 - percentage / 100) on each axis, starting at
    // midpoint * (1 - extent). With midpoint 1, rate 1 and 25 % the extent is 0.25 and starts at
    // 0.75; a rate of 0 leaves the axis full.
    const Case cases[] = {
        {{0, 0.5f}, {1, 0}, 25, {0, 0}, {0.25f, 1}},  // left to right
        {{1, 0.5f}, {1, 0}, 25, {0.75f, 0}, {1, 1}},  // right to left
        {{0.5f, 0}, {0, 1}, 40, {0, 0}, {1, 0.4f}},   // bottom up
        {{0.5f, 0.5f}, {1, 1}, 50, {0.25f, 0.25f}, {0.75f, 0.75f}},
        {{0, 0}, {0.5f, 0}, 0, {0, 0}, {0.5f, 1}},  // half rate: half shows at 0 %
    };
    for (const Case& c : cases) {
        timer_->setMidpoint(c.midpoint);
        timer_->setBarChangeRate(c.rate);
        timer_->setPercentage(c.percentage);
        // The corners run counterclockwise from the low one, and expectPoints compares by index,
        // so the starting corner and the direction count too.
        expectPoints(outline(), {c.low, Vec2(c.high.x, c.low.y), c.high, Vec2(c.low.x, c.high.y)});
    }
    // node-space vertices and texture coordinates follow the shown part
    timer_->setMidpoint(Vec2(0, 0.5f));
    timer_->setBarChangeRate(Vec2(1, 0));
    timer_->setPercentage(25);
    // Vertex 2 is the high corner: 0.25 * 100 = 25 across and 1 * 50 = 50 up. Six indices make the
    // two triangles of the quad.
    const auto& v = timer_->getVertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[2].x, 25);
    EXPECT_FLOAT_EQ(v[2].y, 50);
    EXPECT_FLOAT_EQ(v[2].u, 0.25f);
    EXPECT_EQ(timer_->getIndices().size(), 6u);

    // At full rate nothing is left at 0 %, so the outline is empty rather than a box without
    // width.
    timer_->setPercentage(0);
    EXPECT_TRUE(outline().empty());
    timer_->setPercentage(250);
    EXPECT_FLOAT_EQ(timer_->getPercentage(), 100);
}

TEST_F(ProgressTimerTest, RadialSweepsClockwiseFromTwelve) {
    timer_->setType(ProgressTimer::Type::RADIAL);
    const Vec2 m(0.5f, 0.5f);
    timer_->setPercentage(25);
    // The pivot comes first, then the start at twelve, the box corners passed, and the point where
    // the sweep stops. A quarter turn passes (1, 1) and stops at (1, 0.5).
    expectPoints(outline(), {m, {0.5f, 1}, {1, 1}, {1, 0.5f}});
    timer_->setPercentage(50);
    expectPoints(outline(), {m, {0.5f, 1}, {1, 1}, {1, 0}, {0.5f, 0}});
    timer_->setPercentage(100);
    // The start point is repeated to close the sweep: seven points give 7 - 2 = 5 triangles, hence
    // 15 indices.
    expectPoints(outline(), {m, {0.5f, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {0.5f, 1}});
    EXPECT_EQ(timer_->getIndices().size(), 15u);  // a fan of five triangles
    timer_->setReverseDirection(true);
    timer_->setPercentage(25);
    expectPoints(outline(), {m, {0.5f, 1}, {0, 1}, {0, 0.5f}});
    timer_->setReverseDirection(false);
    timer_->setMidpoint(Vec2(0, 0));  // corner pivot: a quarter turn covers the box
    timer_->setPercentage(12.5f);
    // 12.5 % is 45 degrees, so the sweep stops exactly in the corner (1, 1), which is listed once.
    expectPoints(outline(), {{0, 0}, {0, 1}, {1, 1}});
    timer_->setPercentage(0);
    EXPECT_TRUE(outline().empty());

    Renderer renderer;
    timer_->setPercentage(60);
    renderer.beginFrame(Mat4::IDENTITY);
    timer_->draw(&renderer, Mat4::IDENTITY, 0);
    renderer.endFrame();
    EXPECT_EQ(renderer.getStats().commands, 1u);
}

TEST_F(ProgressTimerTest, ProgressActionsMoveThePercentage) {
    timer_->setPercentage(20);
    // From 20 to 100 in two seconds: after one second 20 + 80 / 2 = 60.
    RefPtr<ProgressTo> to = ProgressTo::create(2, 100);
    to->startWithTarget(timer_);
    to->step(0);  // the first step starts the clock
    to->step(1);
    EXPECT_FLOAT_EQ(timer_->getPercentage(), 60);
    to->step(1);
    EXPECT_FLOAT_EQ(timer_->getPercentage(), 100);
    EXPECT_TRUE(to->isDone());

    // The start is fixed at 10, so the first step drops the percentage from the 100 left by the
    // action before.
    RefPtr<ProgressFromTo> fromTo = ProgressFromTo::create(1, 10, 30);
    fromTo->startWithTarget(timer_);
    fromTo->step(0);
    EXPECT_FLOAT_EQ(timer_->getPercentage(), 10);
    fromTo->step(0.5f);
    EXPECT_FLOAT_EQ(timer_->getPercentage(), 20);
    // The reversed action swaps the ends and so starts at 30. ProgressTo is given only an end, and
    // its reverse() returns null.
    RefPtr<ProgressFromTo> back = fromTo->reverse();
    back->startWithTarget(timer_);
    back->step(0);
    EXPECT_FLOAT_EQ(timer_->getPercentage(), 30);
    EXPECT_EQ(to->reverse(), nullptr);
}
