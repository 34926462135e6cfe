// Scenes drawn on the offscreen GL context and compared with reference pictures, plus pixel checks
// that say what each picture must show (so a wrong reference cannot hide a fault).
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ReferenceImage.h"
#include "backend/SdlView.h"
#include "backend/testing/PixelTest.h"
#include "engine/data/BackgroundFileWriter.h"
#include "engine/drawables/ClippingRectangleNode.h"
#include "engine/drawables/LayerColor.h"
#include "engine/drawables/LayerGradient.h"
#include "engine/drawables/RenderTexture.h"
#include "engine/drawables/Scale9Sprite.h"
#include "engine/drawables/Sprite.h"
#include "engine/image/Image.h"
#include "engine/renderer/ProgramCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

using testing::Harness;
using testing::matchesReference;
using testing::PixelTest;

constexpr int SIDE = 64;

Harness::Options squareFrame() {
    return {.frameSize = Size(SIDE, SIDE),
            .designSize = Size(SIDE, SIDE),
            .policy = ResolutionPolicy::EXACT_FIT};
}

// A texture from rows of colour letters, top row first: r g b y w k (black) c m, '.' clear,
// 'h' half-transparent white. Premultiplied.
Texture2D* textureFromRows(const std::vector<std::string>& rows) {
    int h = int(rows.size()), w = int(rows[0].size());
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Color4B c;
            switch (rows[y][x]) {
                case 'r':
                    c = Color4B(255, 0, 0, 255);
                    break;
                case 'g':
                    c = Color4B(0, 255, 0, 255);
                    break;
                case 'b':
                    c = Color4B(0, 0, 255, 255);
                    break;
                case 'y':
                    c = Color4B(255, 255, 0, 255);
                    break;
                case 'w':
                    c = Color4B(255, 255, 255, 255);
                    break;
                case 'k':
                    c = Color4B(0, 0, 0, 255);
                    break;
                case 'c':
                    c = Color4B(0, 255, 255, 255);
                    break;
                case 'm':
                    c = Color4B(255, 0, 255, 255);
                    break;
                case 'e':
                    c = Color4B(128, 128, 128, 255);
                    break;
                case 'h':
                    c = Color4B(128, 128, 128, 128);
                    break;
                default:
                    c = Color4B(0, 0, 0, 0);
                    break;
            }
            std::memcpy(&px[(size_t(y) * w + x) * 4], &c, 4);
        }
    }
    Texture2D* t = Texture2D::createWithData(px.data(), w, h, true);
    t->setAliasTexParameters();  // exact texels, so pixel checks are sharp
    return t;
}

Texture2D* white() {
    return textureFromRows({"ww", "ww"});
}

const Color4B RED(255, 0, 0, 255), GREEN(0, 255, 0, 255), BLUE(0, 0, 255, 255),
    YELLOW(255, 255, 0, 255), WHITE(255, 255, 255, 255), BLACK(0, 0, 0, 255),
    GREY(128, 128, 128, 255);

class RenderImageTest : public PixelTest {
protected:
    RenderImageTest() : PixelTest(squareFrame()) {}

    Sprite* addSprite(Node* parent, Texture2D* texture, Vec2 position, Size size, Color3B color) {
        Sprite* s = Sprite::createWithTexture(texture);
        s->setScale(size.width / s->getContentSize().width,
                    size.height / s->getContentSize().height);
        s->setPosition(position);
        s->setColor(color);
        parent->addChild(s);
        return s;
    }

    std::unique_ptr<Image> frame() {
        std::unique_ptr<Image> image = gl->grabFrame();
        EXPECT_NE(image, nullptr);
        return image;
    }
};

// A picture from a file keeps no copy in memory once the device has it, and comes back from its
// file when the device is replaced (a lost context); one made in memory keeps its copy.
TEST_F(RenderImageTest, FilePicturesDropTheirCopyAndReloadAfterALostDevice) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(::testing::TempDir()) / ("reload_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "green.png").string();
    ASSERT_TRUE(Image(2, 2, GREEN).saveToFile(file));
    Texture2D* fromFile = TextureCache::getInstance().addImage(file);
    ASSERT_NE(fromFile, nullptr);
    Texture2D* inMemory = textureFromRows({"rr", "rr"});
    addSprite(scene, fromFile, {16, 32}, {24, 24}, Color3B::WHITE);
    addSprite(scene, inMemory, {48, 32}, {24, 24}, Color3B::WHITE);

    auto first = frame();
    ASSERT_TRUE(first);
    expectPixel(*first, 16, 32, GREEN);
    expectPixel(*first, 48, 32, RED);
    EXPECT_FALSE(fromFile->hasPixelsInMemory());
    EXPECT_TRUE(inMemory->hasPixelsInMemory());

    // The old device takes every GL object with it; the new one uploads from scratch.
    gl->renderer()->setDevice(gl->view()->createRenderDevice());
    auto second = frame();
    ASSERT_TRUE(second);
    expectPixel(*second, 16, 32, GREEN);
    expectPixel(*second, 48, 32, RED);
    EXPECT_FALSE(fromFile->hasPixelsInMemory());

    // Changing a rectangle reads the file back first, and the changed texture keeps its copy.
    const uint8_t blue[4] = {0, 0, 255, 255};
    ASSERT_TRUE(fromFile->updateWithData(blue, 0, 0, 1, 1));
    EXPECT_EQ(fromFile->getPixels()[4 + 1], 255);  // the untouched texel is still green
    auto third = frame();
    ASSERT_TRUE(third);
    EXPECT_TRUE(fromFile->hasPixelsInMemory());
    TextureCache::getInstance().removeTexture(fromFile);
    fs::remove_all(dir);
}

// A picture with no alpha is drawn unblended while fully opaque, and blends again while it fades.
TEST_F(RenderImageTest, OpaquePicturesBlendOnlyWhileTheyFade) {
    // The shipped kitchen wall: RGB, no alpha.
    Texture2D* wall =
        TextureCache::getInstance().addImage(CRUMBVALE_RESOURCES_DIR "/game/icon_common/bg.png");
    ASSERT_NE(wall, nullptr);
    EXPECT_TRUE(wall->isOpaque());
    EXPECT_FALSE(textureFromRows({"ww", "ww"})->isOpaque());  // made in memory: not known
    scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255), SIDE, SIDE));
    Sprite* sprite = addSprite(scene, wall, {32, 32}, {SIDE, SIDE}, Color3B::WHITE);
    auto solid = frame();
    ASSERT_TRUE(solid);
    sprite->setOpacity(128);
    auto faded = frame();
    ASSERT_TRUE(faded);
    for (int x : {8, 32, 56}) {
        SCOPED_TRACE(x);
        const Color4B a = pixelAt(*solid, x, 32), b = pixelAt(*faded, x, 32);
        // Half the picture over red: red rises towards 255, the rest halves.
        EXPECT_NEAR(b.r, (a.r + 255) / 2, 3);
        EXPECT_NEAR(b.g, a.g / 2, 3);
        EXPECT_NEAR(b.b, a.b / 2, 3);
    }
    TextureCache::getInstance().removeTexture(wall);
}

TEST_F(RenderImageTest, DrawOrderFollowsGlobalZThenLocalZThenArrival) {
    Texture2D* t = white();
    // Overlapping 30-point squares across the middle row.
    Sprite* red = addSprite(scene, t, {24, 32}, {30, 30}, Color3B::RED);
    Sprite* green = addSprite(scene, t, {32, 32}, {30, 30}, Color3B::GREEN);
    Sprite* blue = addSprite(scene, t, {40, 32}, {30, 30}, Color3B::BLUE);
    red->setGlobalZOrder(1);  // over everything, though added first
    scene->reorderChild(green, 2);
    scene->reorderChild(blue, 1);
    // Same z: the later added draws on top.
    Sprite* under = addSprite(scene, t, {32, 10}, {20, 10}, Color3B::YELLOW);
    Sprite* over = addSprite(scene, t, {40, 10}, {20, 10}, Color3B::WHITE);
    (void)under;
    (void)over;

    auto image = frame();
    ASSERT_TRUE(image);
    expectPixel(*image, 30, 32, RED);
    expectPixel(*image, 42, 32, GREEN);
    expectPixel(*image, 50, 32, BLUE);
    expectPixel(*image, 12, 32, RED);
    expectPixel(*image, 36, 10, WHITE);
    expectPixel(*image, 26, 10, YELLOW);
    EXPECT_TRUE(matchesReference(*image, "draw_order"));
}

TEST_F(RenderImageTest, BatchesSpritesOfOneAtlasAndKeepsTexturesApart) {
    // Left half of the atlas red, right half blue: frames by rectangle.
    Texture2D* atlas = textureFromRows({"rrbb", "rrbb"});
    Texture2D* green = textureFromRows({"gg", "gg"});
    for (int i = 0; i < 8; ++i) {
        Rect rect = i % 2 == 0 ? Rect(0, 0, 2, 2) : Rect(2, 0, 2, 2);
        Sprite* s = Sprite::createWithTexture(atlas, rect);
        s->setScale(4);
        s->setPosition(Vec2(4 + i * 8, 48));
        scene->addChild(s);
    }
    // Alternating textures on the lower row (starting with the other texture, so the first
    // does not join the upper row's batch).
    for (int i = 0; i < 8; ++i) {
        Sprite* s = Sprite::createWithTexture(i % 2 == 0 ? green : atlas,
                                              i % 2 == 0 ? Rect(0, 0, 2, 2) : Rect(2, 0, 2, 2));
        s->setScale(4);
        s->setPosition(Vec2(4 + i * 8, 16));
        scene->addChild(s);
    }
    auto image = frame();
    ASSERT_TRUE(image);
    // Upper row: one draw call for eight sprites; lower row: eight.
    EXPECT_EQ(gl->renderer()->getStats().drawCalls, 1u + 8u);
    for (int i = 0; i < 8; ++i) {
        expectPixel(*image, 4 + i * 8, 48, i % 2 == 0 ? RED : BLUE);
        expectPixel(*image, 4 + i * 8, 16, i % 2 == 0 ? GREEN : BLUE);
    }
    EXPECT_TRUE(matchesReference(*image, "batching_textures"));
}

// The tutorial spotlight: a dark layer written with (one, zero) into a render texture, holes cut
// with (zero, one minus source alpha), the picture laid over the board.
TEST_F(RenderImageTest, SpotlightCutsHolesWithBlendFunctions) {
    LayerColor* board = LayerColor::create(Color4B(255, 255, 0, 255), SIDE, SIDE);
    scene->addChild(board);

    LayerColor* dark = LayerColor::create(Color4B(0, 0, 0, 150), SIDE, SIDE);
    dark->setBlendFunc(BlendFunc{blend::ONE, blend::ZERO});
    Texture2D* holeTexture = textureFromRows({"ww", "ww"});
    Sprite* hole = Sprite::createWithTexture(holeTexture);
    hole->setBlendFunc(BlendFunc{blend::ZERO, blend::ONE_MINUS_SRC_ALPHA});
    hole->setScale(8);  // 16 x 16 points
    hole->setPosition(Vec2(20, 40));
    scene->addChild(dark);
    scene->addChild(hole);
    dark->setVisible(false);
    hole->setVisible(false);

    RenderTexture* rt = RenderTexture::create(SIDE, SIDE);
    rt->setPosition(Vec2(SIDE / 2, SIDE / 2));
    scene->addChild(rt, 10);
    rt->beginWithClear(0, 0, 0, 0);
    dark->setVisible(true);
    rt->visitNode(dark);
    dark->setVisible(false);
    hole->setVisible(true);
    rt->visitNode(hole);
    hole->setVisible(false);
    rt->end();

    auto image = frame();
    ASSERT_TRUE(image);
    // Dimmed: yellow x (1 - 150/255).
    const Color4B dimmed(105, 105, 0, 255);
    expectPixel(*image, 50, 10, dimmed);
    expectPixel(*image, 5, 60, dimmed);
    // In the hole the board shows as it is.
    expectPixel(*image, 20, 40, YELLOW);
    expectPixel(*image, 14, 34, YELLOW);
    expectPixel(*image, 30, 40, dimmed);
    EXPECT_TRUE(matchesReference(*image, "spotlight_blend"));
}

TEST_F(RenderImageTest, AdditiveAndOpaqueBlendFunctions) {
    LayerColor* base = LayerColor::create(Color4B(0, 0, 128, 255), SIDE, SIDE);
    scene->addChild(base);
    Texture2D* t = white();
    // Half-opaque red, drawn three ways.
    Sprite* normal = addSprite(scene, t, {12, 32}, {16, 40}, Color3B::RED);
    normal->setOpacity(128);
    Sprite* additive = addSprite(scene, t, {32, 32}, {16, 40}, Color3B::RED);
    additive->setOpacity(128);
    additive->setBlendFunc(BlendFunc{blend::ONE, blend::ONE});
    Sprite* opaque = addSprite(scene, t, {52, 32}, {16, 40}, Color3B::RED);
    opaque->setOpacity(128);
    opaque->setBlendFunc(BlendFunc::DISABLE);

    auto image = frame();
    ASSERT_TRUE(image);
    expectPixel(*image, 12, 32, Color4B(128, 0, 64, 255));   // 0.5 red over 0.5 of the blue
    expectPixel(*image, 32, 32, Color4B(128, 0, 128, 255));  // added
    expectPixel(*image, 52, 32, Color4B(128, 0, 0, 255));    // replaced
    EXPECT_TRUE(matchesReference(*image, "blend_functions"));
}

TEST_F(RenderImageTest, GrayProgramUsesLuminanceWeights) {
    Texture2D* quadrants = textureFromRows({"rg", "bw"});
    Sprite* plain = Sprite::createWithTexture(quadrants);
    plain->setScale(12);
    plain->setPosition(Vec2(16, 32));
    scene->addChild(plain);
    Sprite* gray = Sprite::createWithTexture(quadrants);
    gray->setScale(12);
    gray->setPosition(Vec2(48, 32));
    gray->setProgram(ProgramCache::getInstance().getProgram(ProgramCache::GRAY));
    scene->addChild(gray);

    auto image = frame();
    ASSERT_TRUE(image);
    expectPixel(*image, 10, 38, RED);
    expectPixel(*image, 42, 38, Color4B(76, 76, 76, 255));     // red: 0.299
    expectPixel(*image, 54, 38, Color4B(150, 150, 150, 255));  // green: 0.587
    expectPixel(*image, 42, 26, Color4B(29, 29, 29, 255));     // blue: 0.114
    expectPixel(*image, 54, 26, WHITE);
    EXPECT_TRUE(matchesReference(*image, "gray_program"));
}

TEST_F(RenderImageTest, NestedClippingIntersectsAndEndsWithTheNode) {
    ClippingRectangleNode* outer = ClippingRectangleNode::create(Rect(8, 8, 40, 40));
    scene->addChild(outer);
    // The inner node is moved; its region is in its own space.
    ClippingRectangleNode* inner = ClippingRectangleNode::create(Rect(0, 0, 40, 24));
    inner->setPosition(Vec2(24, 0));
    outer->addChild(inner);
    inner->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 200, 200));
    // Drawn after the clipping node: not clipped.
    LayerColor* after = LayerColor::create(Color4B(0, 255, 0, 255), 8, 8);
    after->setPosition(Vec2(56, 56));
    scene->addChild(after);

    auto image = frame();
    ASSERT_TRUE(image);
    expectPixel(*image, 30, 16, RED);  // inside both
    expectPixel(*image, 46, 22, RED);
    expectPixel(*image, 50, 16, BLACK);  // outside the outer one
    expectPixel(*image, 20, 16, BLACK);  // outside the inner one
    expectPixel(*image, 30, 4, BLACK);   // below the outer one
    expectPixel(*image, 30, 26, BLACK);  // above the inner one
    expectPixel(*image, 60, 60, GREEN);
    EXPECT_TRUE(matchesReference(*image, "nested_clipping"));
}

TEST_F(RenderImageTest, NineSliceKeepsCornersAndStretchesTheRest) {
    // 6x6: 2-pixel corners in four colours, grey edges, white centre.
    Texture2D* t = textureFromRows({
        "rreegg",
        "rreegg",
        "eewwee",
        "eewwee",
        "bbeeyy",
        "bbeeyy",
    });
    Scale9Sprite* panel = Scale9Sprite::createWithSpriteFrame(
        SpriteFrame::createWithTexture(t, Rect(0, 0, 6, 6)), Rect(2, 2, 2, 2));
    ASSERT_NE(panel, nullptr);
    panel->setContentSize(Size(56, 24));
    panel->setScale(1);
    panel->setPosition(Vec2(32, 44));
    scene->addChild(panel);
    // The same picture with nine-slice off stretches as a whole.
    Scale9Sprite* stretched = Scale9Sprite::createWithSpriteFrame(
        SpriteFrame::createWithTexture(t, Rect(0, 0, 6, 6)), Rect(2, 2, 2, 2));
    stretched->setScale9Enabled(false);
    stretched->setContentSize(Size(48, 24));
    stretched->setPosition(Vec2(32, 14));
    scene->addChild(stretched);

    auto image = frame();
    ASSERT_TRUE(image);
    EXPECT_EQ(panel->getQuads().size(), 9u);
    // Panel spans x 4..60, y 32..56; corners stay 2 pixels.
    expectPixel(*image, 4, 55, RED);
    expectPixel(*image, 5, 54, RED);
    expectPixel(*image, 6, 54, GREY);  // the edge starts right after the corner
    expectPixel(*image, 59, 55, GREEN);
    expectPixel(*image, 4, 32, BLUE);
    expectPixel(*image, 59, 32, YELLOW);
    expectPixel(*image, 32, 44, WHITE);
    expectPixel(*image, 32, 55, GREY);
    expectPixel(*image, 4, 44, GREY);
    // Stretched: corners are 48/6*2 = 16 wide.
    expectPixel(*image, 20, 22, RED);
    expectPixel(*image, 40, 22, GREEN);
    EXPECT_TRUE(matchesReference(*image, "nine_slice"));
}

TEST_F(RenderImageTest, NineSliceGrayState) {
    Texture2D* t = textureFromRows({"rrr", "rgr", "rrr"});
    Scale9Sprite* panel =
        Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(t, Rect(0, 0, 3, 3)));
    panel->setContentSize(Size(30, 30));
    panel->setPosition(Vec2(32, 32));
    panel->setState(Scale9Sprite::State::GRAY);
    scene->addChild(panel);
    auto image = frame();
    ASSERT_TRUE(image);
    // Default insets: the middle third. The panel spans 17..47; its one-point edges are red.
    expectPixel(*image, 32, 17, Color4B(76, 76, 76, 255));
    expectPixel(*image, 17, 32, Color4B(76, 76, 76, 255));
    expectPixel(*image, 32, 32, Color4B(150, 150, 150, 255));
}

TEST_F(RenderImageTest, GradientLayerRunsAlongItsVector) {
    LayerGradient* vertical =
        LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255));
    vertical->setContentSize(Size(32, SIDE));
    scene->addChild(vertical);
    LayerGradient* horizontal =
        LayerGradient::create(Color4B(0, 255, 0, 255), Color4B(0, 0, 0, 0), Vec2(1, 0));
    horizontal->setContentSize(Size(32, SIDE));
    horizontal->setPosition(Vec2(32, 0));
    scene->addChild(horizontal);

    auto image = frame();
    ASSERT_TRUE(image);
    expectPixel(*image, 16, 63, RED, 10);  // start at the top
    expectPixel(*image, 16, 0, BLUE, 10);  // end at the bottom
    expectPixel(*image, 16, 32, Color4B(128, 0, 128, 255), 10);
    expectPixel(*image, 32, 32, GREEN, 10);  // start at the left
    expectPixel(*image, 63, 32, BLACK, 10);  // fading out to the right
    // Halfway: half the green at half opacity.
    expectPixel(*image, 48, 32, Color4B(0, 64, 0, 255), 12);
    EXPECT_TRUE(matchesReference(*image, "gradient"));
}

TEST_F(RenderImageTest, RenderTextureReadsBackUprightAndSaves) {
    // Drawn with the world origin at the picture's corner: red bottom-left, green top-right.
    RenderTexture* rt = RenderTexture::create(32, 16);
    rt->setWorldOrigin(true);
    LayerColor* redBox = LayerColor::create(Color4B(255, 0, 0, 255), 16, 8);
    LayerColor* greenBox = LayerColor::create(Color4B(0, 255, 0, 255), 16, 8);
    greenBox->setPosition(Vec2(16, 8));
    rt->beginWithClear(0, 0, 1, 1);
    rt->visitNode(redBox);
    rt->visitNode(greenBox);
    rt->end();

    std::unique_ptr<Image> picture = rt->newImage();
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->getWidth(), 32);
    ASSERT_EQ(picture->getHeight(), 16);
    // Top row first: the green box is in the first rows, on the right.
    EXPECT_EQ(picture->getPixel(24, 2), GREEN);
    EXPECT_EQ(picture->getPixel(4, 12), RED);
    EXPECT_EQ(picture->getPixel(4, 2), BLUE);
    EXPECT_EQ(picture->getPixel(24, 12), BLUE);

    char dir[] = "/tmp/crumbvale-rt-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/share.png";
    ASSERT_TRUE(rt->saveToFile(path));
    Image saved;
    ASSERT_TRUE(saved.initWithImageFile(path, false));
    EXPECT_EQ(saved.getPixel(24, 2), GREEN);
    EXPECT_EQ(saved.getPixel(4, 12), RED);
    std::remove(path.c_str());
    // Saved in the background, the same picture reaches the file once the writer is done.
    ASSERT_TRUE(rt->saveToFileInBackground(path));
    BackgroundFileWriter::getInstance()->flush();
    Image background;
    ASSERT_TRUE(background.initWithImageFile(path, false));
    EXPECT_EQ(background.getPixel(24, 2), GREEN);
    EXPECT_EQ(background.getPixel(4, 12), RED);
    std::remove(path.c_str());
    ::rmdir(dir);

    // Shown on screen, the picture is upright too.
    rt->setPosition(Vec2(32, 32));
    scene->addChild(rt);
    auto image = frame();
    ASSERT_TRUE(image);
    expectPixel(*image, 20, 28, RED);
    expectPixel(*image, 44, 36, GREEN);
    expectPixel(*image, 20, 36, BLUE);
    EXPECT_TRUE(matchesReference(*image, "render_texture"));
}

TEST_F(RenderImageTest, RenderTextureCentresTheWinSize) {
    // Default mapping: the picture's centre is the win centre, one point per pixel, so a node
    // lands where it is on screen when the picture is shown centred.
    RenderTexture* rt = RenderTexture::create(32, 32);
    LayerColor* box = LayerColor::create(Color4B(255, 255, 255, 255), 8, 8);
    box->setPosition(Vec2(28, 28));  // covers the win centre
    rt->beginWithClear(0, 0, 0, 0);
    rt->visitNode(box);
    rt->end();
    std::unique_ptr<Image> picture = rt->newImage();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->getPixel(16, 16), WHITE);
    EXPECT_EQ(picture->getPixel(11, 16).a, 0);
    EXPECT_EQ(picture->getPixel(12, 16), WHITE);
}

// Fewer pixels per point: the picture covers as many points and shows scaled up, so a box drawn
// into it lands on the same screen spot as at one pixel per point, in both mappings.
TEST_F(RenderImageTest, RenderTextureAtLowerDensityShowsOnTheSameSpot) {
    for (bool worldOrigin : {false, true}) {
        for (float density : {1.0f, 0.5f, 0.25f}) {
            SCOPED_TRACE(std::string(worldOrigin ? "world origin, " : "centred, ") +
                         std::to_string(density) + " pixels per point");
            const int pixels = static_cast<int>(SIDE * density);
            RenderTexture* rt = RenderTexture::create(pixels, pixels);
            ASSERT_NE(rt, nullptr);
            rt->setPixelsPerPoint(density);
            rt->setWorldOrigin(worldOrigin);
            // Red box over (8..40, 16..32), green over (40..56, 40..56).
            LayerColor* redBox = LayerColor::create(Color4B(255, 0, 0, 255), 32, 16);
            redBox->setPosition(Vec2(8, 16));
            LayerColor* greenBox = LayerColor::create(Color4B(0, 255, 0, 255), 16, 16);
            greenBox->setPosition(Vec2(40, 40));
            rt->beginWithClear(0, 0, 1, 1);
            rt->visitNode(redBox);
            rt->visitNode(greenBox);
            rt->end();

            std::unique_ptr<Image> picture = rt->newImage();
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->getWidth(), pixels);
            // The red box's middle, read back top row first.
            EXPECT_EQ(picture->getPixel(int(24 * density), int((SIDE - 24) * density)), RED);

            rt->setPosition(Vec2(SIDE / 2, SIDE / 2));
            scene->addChild(rt);
            auto image = frame();
            ASSERT_TRUE(image);
            // Four points inside or outside each edge, clear of the filtering at the edges.
            expectPixel(*image, 12, 20, RED);
            expectPixel(*image, 36, 28, RED);
            expectPixel(*image, 44, 44, GREEN);
            expectPixel(*image, 52, 52, GREEN);
            expectPixel(*image, 4, 20, BLUE);
            expectPixel(*image, 44, 20, BLUE);
            expectPixel(*image, 24, 36, BLUE);
            expectPixel(*image, 36, 44, BLUE);
            expectPixel(*image, 60, 60, BLUE);
            rt->removeFromParent();
        }
    }
    RenderTexture* rt = RenderTexture::create(8, 8);
    ASSERT_NE(rt, nullptr);
    rt->setPixelsPerPoint(0.5f);
    rt->setPixelsPerPoint(0);
    rt->setPixelsPerPoint(-1);
    rt->setPixelsPerPoint(std::nanf(""));
    EXPECT_FLOAT_EQ(rt->getPixelsPerPoint(), 0.5f) << "a density that is not above zero is refused";
}

TEST_F(RenderImageTest, FrameGrabHasTheFrameSize) {
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 32, SIDE));
    auto image = frame();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getWidth(), SIDE);
    EXPECT_EQ(image->getHeight(), SIDE);
    expectPixel(*image, 10, 10, BLUE);
    expectPixel(*image, 50, 10, BLACK);
}

TEST(ReferenceImage, AFailedComparisonWritesTheActualNextToTheReference) {
    // A reference of this process's own, so parallel runs do not meet.
    const std::string name = "selftest_" + std::to_string(getpid());
    const std::string folder =
        std::string(CRUMBVALE_SOURCE_DIR) + "/tests/engine/renderer/reference/";
    setenv("CRUMBVALE_UPDATE_REFERENCES", "1", 1);
    EXPECT_TRUE(matchesReference(Image(8, 8, Color4B(255, 0, 0, 255)), name));
    unsetenv("CRUMBVALE_UPDATE_REFERENCES");

    ::testing::AssertionResult result =
        matchesReference(Image(8, 8, Color4B(255, 0, 255, 255)), name);
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find(name + ".actual.png"), std::string::npos)
        << result.message();
    Image written;
    EXPECT_TRUE(written.initWithImageFile(folder + name + ".actual.png", false));
    EXPECT_EQ(written.getPixel(3, 3), Color4B(255, 0, 255, 255));
    std::remove((folder + name + ".png").c_str());
    std::remove((folder + name + ".actual.png").c_str());
}

}  // namespace
}  // namespace engine
