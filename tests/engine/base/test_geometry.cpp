// Geometry the scene graph leans on: matrix products and inverses (node <-> world conversions),
// rectangle overlap and union (bounding boxes, clipping), colour conversions.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {
namespace {

void expectNear(const Vec2& got, const Vec2& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
}

TEST(Mat4, ProductsApplyRightToLeftAndInversesUndoThem) {
    // Scale, then rotate a quarter turn, then move: how a node's transform is built.
    Mat4 m = Mat4::translation(10, 20) * Mat4::rotationZ(degreesToRadians(90)) * Mat4::scale(2, 3);
    expectNear(m.transformPoint(Vec2(1, 0)), Vec2(10, 22));
    expectNear(m.transformPoint(Vec2(0, 1)), Vec2(7, 20));

    const Mat4 cases[] = {
        m,
        Mat4::orthographic(0, 768, 0, 1363, -1, 1),
        Mat4::scale(0.5f, -4) * Mat4::rotationZ(1.1f) * Mat4::translation(-3, 7),
    };
    for (const Mat4& c : cases) {
        Mat4 back = c.getInversed() * c;
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(back.m[i], Mat4::IDENTITY.m[i], 1e-4f) << i;
        }
        Vec2 p(12.5f, -3);
        expectNear(c.getInversed().transformPoint(c.transformPoint(p)), p);
    }
    // A node scaled to nothing has no inverse: identity rather than infinities.
    EXPECT_TRUE(Mat4::scale(0, 1).getInversed().isIdentity());
}

TEST(Mat4, TransformedRectIsTheBoundsOfItsCorners) {
    // A quarter turn then a move: the 4x2 box stands upright, left of the turn point.
    Mat4 m = Mat4::translation(10, 20) * Mat4::rotationZ(degreesToRadians(90));
    Rect r = m.transformRect(Rect(1, 0, 4, 2));
    expectNear(r.origin, Vec2(8, 21));
    EXPECT_NEAR(r.size.width, 2, 1e-3f);
    EXPECT_NEAR(r.size.height, 4, 1e-3f);
    // A mirror keeps the size positive.
    EXPECT_EQ(Mat4::scale(-1, 1).transformRect(Rect(1, 2, 3, 4)), Rect(-4, 2, 3, 4));
}

TEST(Rect, OverlapUnionAndContainmentCountEdges) {
    Rect a(0, 0, 10, 10);
    struct Case {
        Rect b;
        bool intersects;
        Rect overlap;
        Rect both;
    };
    const Case cases[] = {
        {Rect(5, 5, 10, 10), true, Rect(5, 5, 5, 5), Rect(0, 0, 15, 15)},
        {Rect(10, 0, 5, 5), true, Rect(10, 0, 0, 5), Rect(0, 0, 15, 10)},  // touching edge
        {Rect(20, 20, 1, 1), false, Rect::ZERO, Rect(0, 0, 21, 21)},
        {Rect(2, 2, 3, 3), true, Rect(2, 2, 3, 3), a},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.b.origin.x << "," << c.b.origin.y);
        EXPECT_EQ(a.intersectsRect(c.b), c.intersects);
        EXPECT_EQ(a.intersectsRect(c.b), c.b.intersectsRect(a));
        EXPECT_TRUE(a.intersection(c.b).equals(c.overlap));
        EXPECT_TRUE(a.unionWithRect(c.b).equals(c.both));
    }
    EXPECT_TRUE(a.containsPoint(Vec2(10, 0)));
    EXPECT_FALSE(a.containsPoint(Vec2(10.01f, 5)));
}

TEST(Color, ConversionsRoundTripAndClamp) {
    Color4B b(255, 128, 0, 64);
    Color4F f(b);
    EXPECT_FLOAT_EQ(f.r, 1.0f);
    EXPECT_NEAR(f.g, 128 / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(f.b, 0.0f);
    Color4B back(f);
    EXPECT_EQ(back, b);
    Color4B clamped(Color4F(2.0f, -1.0f, 0.5f, 1.0f));
    EXPECT_EQ(clamped.r, 255);
    EXPECT_EQ(clamped.g, 0);
    EXPECT_NEAR(clamped.b, 128, 1);
}

}  // namespace
}  // namespace engine
