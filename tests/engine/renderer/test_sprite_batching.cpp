// The load that bench_render times: 2,000 sprites cut from one atlas, moving and turning every
// frame. However they move, they stay one draw call, on GL and without a device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "backend/testing/GLHarness.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/drawables/Sprite.h"
#include "engine/image/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

using testing::GLHarness;
using testing::Harness;

// 2000 sprites are 8000 vertices, far below the 65536 that 16-bit indices can reach, so the index
// limit gives no reason for a second draw call.
constexpr int kSprites = 2000;
constexpr int kFrameSide = 256;
constexpr int kAtlas = 64;  // 4 x 4 cells of 16 x 16, each its own colour
constexpr int kCell = 16;

Texture2D* makeAtlas() {
    std::vector<uint8_t> px(size_t(kAtlas) * kAtlas * 4);
    for (int y = 0; y < kAtlas; ++y) {
        for (int x = 0; x < kAtlas; ++x) {
            // Cells are numbered along each row of the data: x 20, y 40 gives 2 * 4 + 1 = 9. Red
            // and green stay within a byte up to cell 15 (235 and 85), and green never falls below
            // 85, which the pixel check on green relies on.
            int cell = (y / kCell) * 4 + x / kCell;
            uint8_t* p = &px[(size_t(y) * kAtlas + x) * 4];
            p[0] = uint8_t(40 + cell * 13);
            p[1] = uint8_t(250 - cell * 11);
            p[2] = uint8_t(cell * 53 % 256);
            p[3] = 255;
        }
    }
    return Texture2D::createWithData(px.data(), kAtlas, kAtlas, true);
}

// Frame and design size are equal, so one world point is one pixel and the centre the sprites
// circle is also the pixel read back.
Harness::Options squareFrame() {
    return {.frameSize = Size(kFrameSide, kFrameSide),
            .designSize = Size(kFrameSide, kFrameSide),
            .policy = ResolutionPolicy::EXACT_FIT};
}

// Sprites from every cell of the atlas, spread over (and partly off) the frame.
std::vector<Sprite*> addSprites(Scene* scene, Texture2D* atlas) {
    std::vector<Sprite*> sprites;
    for (int i = 0; i < kSprites; ++i) {
        // Neighbours in drawing order show different cells, and every third sprite is flipped, so
        // the batch has to hold across changing texture rectangles.
        int cell = i % 16;
        Sprite* s = Sprite::createWithTexture(
            atlas, Rect(float(cell % 4 * kCell), float(cell / 4 * kCell), kCell, kCell));
        s->setFlippedX(i % 3 == 0);
        scene->addChild(s);
        sprites.push_back(s);
    }
    return sprites;
}

// Depends only on the sprite's index and the frame number, so each run gives the same picture. The
// horizontal radius goes up to 169 around 128, which reaches from -41 to 297 and so past both
// edges.
void moveAll(const std::vector<Sprite*>& sprites, int frame) {
    for (size_t i = 0; i < sprites.size(); ++i) {
        float phase = float(i) * 0.37f + float(frame) * 0.2f;
        sprites[i]->setPosition(kFrameSide / 2 + std::cos(phase) * float(20 + i % 150),
                                kFrameSide / 2 + std::sin(phase * 1.3f) * float(10 + i % 140));
        sprites[i]->setRotation(float(frame * 7 + int(i)));
    }
}

TEST(SpriteBatching, TwoThousandMovingSpritesFromOneAtlasAreOneDrawCall) {
    GLHarness gl(squareFrame());
    if (!gl.hasGL()) {
        GTEST_SKIP() << "no GL context on this machine";
    }
    // The background is opaque with green 0. Alpha 255 alone would not tell a sprite from it; the
    // green check below does.
    gl.renderer()->setClearColor(Color4F(0, 0, 0, 1));
    Scene* scene = Scene::create();
    gl.harness().runScene(scene);
    std::vector<Sprite*> sprites = addSprites(scene, makeAtlas());
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        moveAll(sprites, frame);
        std::unique_ptr<Image> image = gl.grabFrame();
        // Stops the test here, as the image is read further down.
        ASSERT_NE(image, nullptr);
        const RenderStats& stats = gl.renderer()->getStats();
        EXPECT_EQ(stats.drawCalls, 1u);
        EXPECT_EQ(stats.quads, uint32_t(kSprites));
        // They were drawn: the middle of the frame is covered.
        EXPECT_EQ(image->getPixel(kFrameSide / 2, kFrameSide / 2).a, 255);
        EXPECT_NE(image->getPixel(kFrameSide / 2, kFrameSide / 2).g, 0);
    }
}

TEST(SpriteBatching, TheQueueAloneCountsOneBatchToo) {
    Harness harness(squareFrame());
    Scene* scene = Scene::create();
    harness.runScene(scene);
    std::vector<Sprite*> sprites = addSprites(scene, makeAtlas());
    for (int frame = 0; frame < 3; ++frame) {
        moveAll(sprites, frame);
        // Runs a frame without reading pixels back. The counts come from the queue, so this test
        // has no need to skip where GL is missing.
        harness.step();
        EXPECT_EQ(Director::getInstance()->getRenderer()->getStats().drawCalls, 1u);
        EXPECT_EQ(Director::getInstance()->getRenderer()->getStats().quads, uint32_t(kSprites));
    }
}

}  // namespace
}  // namespace engine
