// Framework nodes drawn on the offscreen GL context: protected node order, clipping layers and
// grey subtrees, checked on pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "backend/testing/GLHarness.h"
#include "engine/base/Color.h"
#include "engine/drawables/LayerColor.h"
#include "engine/drawables/Sprite.h"
#include "engine/image/Image.h"
#include "engine/renderer/Renderer.h"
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

constexpr int SIDE = 64;

const Color4B RED(255, 0, 0, 255), GREEN(0, 255, 0, 255), BLUE(0, 0, 255, 255),
    YELLOW(255, 255, 0, 255), BLACK(0, 0, 0, 255);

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

class ZTPixelTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::testing::Harness::Options o;
        o.frameSize = Size(SIDE, SIDE);
        o.designSize = Size(SIDE, SIDE);
        o.policy = engine::ResolutionPolicy::EXACT_FIT;
        gl = std::make_unique<engine::testing::GLHarness>(o);
        if (!gl->hasGL()) {
            GTEST_SKIP() << "no GL context on this machine";
        }
        gl->renderer()->setClearColor(engine::Color4F(0, 0, 0, 1));
        scene = engine::Scene::create();
        gl->harness().runScene(scene);
    }
    void TearDown() override { gl.reset(); }

    // Rows of the grab run top first; the scene has y up.
    void expectColor(const Image& image, int x, int y, const Color4B& want) {
        Color4B got = image.getPixel(x, SIDE - 1 - y);
        EXPECT_TRUE(std::abs(got.r - want.r) <= 3 && std::abs(got.g - want.g) <= 3 &&
                    std::abs(got.b - want.b) <= 3)
            << "at (" << x << "," << y << "): got (" << int(got.r) << "," << int(got.g) << ","
            << int(got.b) << ") want (" << int(want.r) << "," << int(want.g) << "," << int(want.b)
            << ")";
    }

    engine::Sprite* plainSprite(const Color4B& c, int side, const Vec2& at) {
        engine::Sprite* s = engine::Sprite::createWithTexture(solid(c, side));
        s->setPosition(at);
        return s;
    }

    std::unique_ptr<engine::testing::GLHarness> gl;
    engine::Scene* scene = nullptr;
};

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
    expectColor(*image, 10, 32, BLUE);    // below the sprite's own picture
    expectColor(*image, 20, 32, RED);     // the picture
    expectColor(*image, 26, 32, GREEN);   // the protected node above it
    expectColor(*image, 32, 32, YELLOW);  // the other children on top

    // Hidden, nothing of it draws.
    base->setVisible(false);
    image = gl->grabFrame();
    expectColor(*image, 32, 32, BLACK);
    expectColor(*image, 10, 32, BLACK);
}

TEST_F(ZTPixelTest, NestedClippingLayersDrawOnlyTheOverlap) {
    struct Case {
        Rect inner;
        bool drawsOverlap;
    };
    for (const Case& c : {Case{Rect(24, 0, 40, 24), true}, Case{Rect(52, 52, 10, 10), false}}) {
        ZTLayer* outer = ZTLayer::create();
        outer->setClipArea(Rect(8, 8, 40, 40), false);
        scene->addChild(outer);
        ZTLayer* inner = ZTLayer::create();
        inner->setClipArea(c.inner, true);
        outer->addChild(inner);
        inner->addChild(engine::LayerColor::create(RED, SIDE, SIDE));
        // Drawn after both layers: the outer scissor state is back.
        engine::LayerColor* after = engine::LayerColor::create(GREEN, 4, 4);
        after->setPosition(Vec2(58, 2));
        scene->addChild(after);

        auto image = gl->grabFrame();
        ASSERT_TRUE(image);
        expectColor(*image, 30, 16, c.drawsOverlap ? RED : BLACK);
        expectColor(*image, 10, 16, BLACK);  // outer only
        expectColor(*image, 30, 30, BLACK);  // inner only
        expectColor(*image, 56, 56, BLACK);  // inner area outside the outer one
        expectColor(*image, 60, 4, GREEN);
        if (!c.drawsOverlap) {
            EXPECT_EQ(
                inner->getLastScissorRect().size.width * inner->getLastScissorRect().size.height,
                0);
        }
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
    red->addChild(plainSprite(GREEN, 16, Vec2(40, 8)));
    ZTSpriteImageView* panel = ZTSpriteImageView::create();
    panel->getScale9Sprite()->setSpriteFrame(
        engine::SpriteFrame::createWithTexture(solid(BLUE, 8), Rect(0, 0, 8, 8)));
    panel->setContentSize(Size(16, 16));
    panel->setPosition(Vec2(32, 10));
    layer->addChild(panel);

    auto image = gl->grabFrame();
    ASSERT_TRUE(image);
    expectColor(*image, 16, 32, RED);
    expectColor(*image, 48, 32, GREEN);
    expectColor(*image, 32, 10, BLUE);

    layer->setGrayEnabled(true, true);
    EXPECT_TRUE(red->isGrayEnabled());
    image = gl->grabFrame();
    expectColor(*image, 16, 32, Color4B(76, 76, 76, 255));
    expectColor(*image, 48, 32, Color4B(150, 150, 150, 255));
    expectColor(*image, 32, 10, Color4B(29, 29, 29, 255));

    layer->setGrayEnabled(false, true);
    image = gl->grabFrame();
    expectColor(*image, 16, 32, RED);
    expectColor(*image, 48, 32, GREEN);
    expectColor(*image, 32, 10, BLUE);
}

}  // namespace
}  // namespace nodetest
