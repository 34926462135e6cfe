// Framework nodes drawn on the offscreen GL context: protected node order, clipping layers and
// grey subtrees, checked on pixels.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "backend/testing/PixelTest.h"
#include "engine/base/Color.h"
#include "engine/drawables/LayerColor.h"
#include "engine/drawables/Sprite.h"
#include "engine/image/Image.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Scene.h"
#include "zt/ZTLayer.h"
#include "zt/ZTSprite.h"
#include "zt/ZTSpriteImageView.h"

namespace nodetest {
namespace {

using engine::Color4B;
using engine::Image;
using engine::Rect;
using engine::Size;
using engine::Vec2;

// Frame and design size are both 64 x 64, so one scene unit is one pixel and positions can be used
// as pixel coordinates.
constexpr int SIDE = 64;

const Color4B RED(255, 0, 0, 255), GREEN(0, 255, 0, 255), BLUE(0, 0, 255, 255),
    YELLOW(255, 255, 0, 255), BLACK(0, 0, 0, 255);

// Fills a tightly packed RGBA buffer, 4 bytes per pixel: side 8 gives 8 * 8 * 4 = 256 bytes.
engine::Texture2D* solid(const Color4B& c, int side) {
    std::vector<uint8_t> px(size_t(side) * side * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    return engine::Texture2D::createWithData(px.data(), side, side, true);
}

class ZTPixelTest : public engine::testing::PixelTest {
protected:
    ZTPixelTest()
        : PixelTestOn({.frameSize = Size(SIDE, SIDE),
                       .designSize = Size(SIDE, SIDE),
                       .policy = engine::ResolutionPolicy::EXACT_FIT}) {}

    engine::Sprite* plainSprite(const Color4B& c, int side, const Vec2& at) {
        engine::Sprite* s = engine::Sprite::createWithTexture(solid(c, side));
        s->setPosition(at);
        return s;
    }
};

// All squares share the centre (32, 32), since (16, 16) is the middle of the 32-unit base. Along y
// = 32 blue spans x 8 to 56, red 16 to 48, green 24 to 40 and yellow 28 to 36, so each probe hits
// a different topmost square.
TEST_F(ZTPixelTest, ProtectedNodeDrawsBetweenNegativeAndOtherChildren) {
    ZTSprite* base = ZTSprite::createWithTexture(solid(RED, 32));
    base->setPosition(Vec2(32, 32));
    scene->addChild(base);
    // Added in the order that would hide the protected node if it drew last.
    base->addChild(plainSprite(YELLOW, 8, Vec2(16, 16)), 1);
    base->addChild(plainSprite(BLUE, 48, Vec2(16, 16)), -1);
    base->getProtectedNode()->addChild(plainSprite(GREEN, 16, Vec2(16, 16)));
    auto image = gl->grabFrame();
    ASSERT_TRUE(image);
    expectPixel(*image, 10, 32, BLUE);    // below the sprite's own picture
    expectPixel(*image, 20, 32, RED);     // the picture
    expectPixel(*image, 26, 32, GREEN);   // the protected node above it
    expectPixel(*image, 32, 32, YELLOW);  // the other children on top

    // Hidden, nothing of it draws.
    base->setVisible(false);
    image = gl->grabFrame();
    expectPixel(*image, 32, 32, BLACK);
    expectPixel(*image, 10, 32, BLACK);
}

// The outer area is 8 to 48 on both axes. The first inner area spans x 24 to 64 and y 0 to 24, so
// they share x 24 to 48, y 8 to 24, where (30, 16) lies. The second starts at 52 and shares
// nothing.
TEST_F(ZTPixelTest, NestedClippingLayersDrawOnlyTheOverlap) {
    struct Case {
        Rect inner;
        bool drawsOverlap;
    };
    for (const Case& c : {Case{.inner = Rect(24, 0, 40, 24), .drawsOverlap = true},
                          Case{.inner = Rect(52, 52, 10, 10), .drawsOverlap = false}}) {
        ZTLayer* outer = ZTLayer::create();
        outer->setClipArea(Rect(8, 8, 40, 40), false);
        scene->addChild(outer);
        ZTLayer* inner = ZTLayer::create();
        inner->setClipArea(c.inner, true);
        outer->addChild(inner);
        // The red layer fills the whole frame, so the clip areas alone decide where red shows.
        inner->addChild(engine::LayerColor::create(RED, SIDE, SIDE));
        // Drawn after both layers: the outer scissor state is back.
        engine::LayerColor* after = engine::LayerColor::create(GREEN, 4, 4);
        // Covers (58, 2) to (62, 6), outside the outer area: a scissor left on would cut it away.
        after->setPosition(Vec2(58, 2));
        scene->addChild(after);

        auto image = gl->grabFrame();
        ASSERT_TRUE(image);
        expectPixel(*image, 30, 16, c.drawsOverlap ? RED : BLACK);
        expectPixel(*image, 10, 16, BLACK);  // outer only
        expectPixel(*image, 30, 30, BLACK);  // inner only
        expectPixel(*image, 56, 56, BLACK);  // inner area outside the outer one
        expectPixel(*image, 60, 4, GREEN);
        if (!c.drawsOverlap) {
            // An empty overlap may have zero width, zero height or both; the product is 0 in each
            // case.
            EXPECT_EQ(
                inner->getLastScissorRect().size.width * inner->getLastScissorRect().size.height,
                0);
        }
        // Both go, so that the next case starts from an empty scene.
        outer->removeFromParent();
        after->removeFromParent();
    }
}

TEST_F(ZTPixelTest, GreyReachesFrameworkAndPlainNodesOfASubtreeAndComesBack) {
    ZTLayer* layer = ZTLayer::create();
    scene->addChild(layer);
    ZTSprite* red = ZTSprite::createWithTexture(solid(RED, 16));
    red->setPosition(Vec2(16, 32));
    layer->addChild(red);
    // Red's corner is at (8, 24), so the local (40, 8) puts this green square's centre at (48, 32)
    // in the scene.
    red->addChild(plainSprite(GREEN, 16, Vec2(40, 8)));
    ZTSpriteImageView* panel = ZTSpriteImageView::create();
    panel->getScale9Sprite()->setSpriteFrame(
        engine::SpriteFrame::createWithTexture(solid(BLUE, 8), Rect(0, 0, 8, 8)));
    panel->setContentSize(Size(16, 16));
    panel->setPosition(Vec2(32, 10));
    layer->addChild(panel);

    auto image = gl->grabFrame();
    ASSERT_TRUE(image);
    expectPixel(*image, 16, 32, RED);
    expectPixel(*image, 48, 32, GREEN);
    expectPixel(*image, 32, 10, BLUE);

    layer->setGrayEnabled(true, true);
    EXPECT_TRUE(red->isGrayEnabled());
    image = gl->grabFrame();
    // Each grey is the colour's luma: 0.299 * 255 = 76 for red, 0.587 * 255 = 150 for green, 0.114
    // * 255 = 29 for blue.
    expectPixel(*image, 16, 32, Color4B(76, 76, 76, 255));
    expectPixel(*image, 48, 32, Color4B(150, 150, 150, 255));
    expectPixel(*image, 32, 10, Color4B(29, 29, 29, 255));

    layer->setGrayEnabled(false, true);
    image = gl->grabFrame();
    expectPixel(*image, 16, 32, RED);
    expectPixel(*image, 48, 32, GREEN);
    expectPixel(*image, 32, 10, BLUE);
}

}  // namespace
}  // namespace nodetest
