// Framework sprites, image views and layers: textures, suffix swaps and rectangles.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "NodeTestSupport.h"
#include "engine/drawables/Scale9Sprite.h"
#include "engine/image/Image.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "zt/ZTButton.h"
#include "zt/ZTLayer.h"
#include "zt/ZTSprite.h"
#include "zt/ZTSpriteImageView.h"
#include "zt/ZTSpriteShader.h"

namespace nodetest {
namespace {

using engine::Rect;
using engine::Size;

const Vec2 kCenter(300, 400);

// Pictures of distinct sizes in a folder of their own, so the content size tells which file a
// sprite shows and no other test has them cached.
class ZTSpriteTest : public ZTNodeTest {
protected:
    // The order matters: the folder must exist before the pictures are written, and its path is
    // known only once mkdtemp has run.
    void SetUp() override {
        ZTNodeTest::SetUp();
        // mkdtemp overwrites the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/ztsprite_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::filesystem::create_directories(dir_ + "/btn");
        picture("btn/ok.png", 40, 20);
        picture("btn/ok_s.png", 44, 22);
        picture("btn/ok_d.png", 46, 23);
        picture("btn/ok2.png", 48, 24);
        engine::FileUtils::getInstance()->addSearchPath(dir_ + "/", true);
    }

    void TearDown() override {
        // Background loads may still be reading from the folder, so they are waited for and given
        // two frames to deliver before the scene goes; the folder is deleted last.
        engine::TextureCache::getInstance().waitForAsyncLoads();
        harness.step(2);
        ZTNodeTest::TearDown();
        std::filesystem::remove_all(dir_);
    }

    // A failed write returns from this helper alone, but gtest still skips the test body after a
    // fatal failure during SetUp.
    void picture(const std::string& name, int w, int h) {
        engine::Image image(w, h, engine::Color4B(200, 100, 50, 255));
        ASSERT_TRUE(image.saveToFile(dir_ + "/" + name));
    }

    Size placeholderSize() {
        return engine::TextureCache::getInstance().addImage("base/none.png")->getContentSize();
    }

    std::string dir_;
};

TEST_F(ZTSpriteTest, LazySpriteLoadsAndUnloadsKeepingItsAnchor) {
    ZTSprite* sprite = ZTSprite::spriteWithoutLoad("btn/ok.png");
    ASSERT_NE(sprite, nullptr);
    scene->addChild(sprite);
    EXPECT_FALSE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getSpriteFileName(), "btn/ok.png");
    EXPECT_EQ(sprite->getContentSize(), placeholderSize());
    // Set while the placeholder shows; both must survive the change of texture and of content
    // size.
    sprite->setAnchorPoint(Vec2(0, 1));
    sprite->setOpacity(77);
    sprite->loadSpriteTexture(false);
    EXPECT_TRUE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getContentSize(), Size(40, 20));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(sprite->getOpacity(), 77);
    // Unloading goes back to the placeholder but keeps the file name, which a later load needs.
    sprite->unloadSpriteTexture();
    EXPECT_FALSE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getContentSize(), placeholderSize());
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(sprite->getSpriteFileName(), "btn/ok.png");
}

// A layout built hidden takes a picture's box from its header: the same box the decode gives,
// nothing in the texture cache until the picture is asked for, and a file that is not a PNG
// leaves the sprite as it was so the caller can load it the ordinary way.
TEST_F(ZTSpriteTest, BoxOnlyPictureHasTheDecodedBoxAndLoadsWhenAsked) {
    {
        // Each stream is a temporary, closed at the end of its statement, so the files are
        // complete before a sprite reads them.
        std::ofstream(dir_ + "/btn/not_png.png") << "GIF89a, not what its name says";
        // Four bytes, less than the 8-byte PNG signature, let alone a header.
        std::ofstream(dir_ + "/btn/short.png") << "\x89PNG";
    }
    // boxOnly is the expected result of initWithFileBoxOnly; a file with no readable PNG header
    // gives false and leaves the name empty.
    struct Case {
        const char* file;
        bool boxOnly;
    };
    const Case cases[] = {
        {"btn/ok2.png", true},
        {"btn/not_png.png", false},
        {"btn/short.png", false},
        {"btn/missing.png", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ZTSprite* sprite = ZTSprite::create();
        ASSERT_NE(sprite, nullptr);
        scene->addChild(sprite);
        EXPECT_EQ(sprite->initWithFileBoxOnly(c.file), c.boxOnly);
        if (!c.boxOnly) {
            EXPECT_TRUE(sprite->getSpriteFileName().empty());
            continue;
        }
        // The cache is searched by full path. The folder is new for each test, so null here means
        // that this test has not decoded the picture yet.
        const std::string key = engine::FileUtils::getInstance()->fullPathForFilename(c.file);
        EXPECT_EQ(engine::TextureCache::getInstance().getTextureForKey(key), nullptr);
        EXPECT_FALSE(sprite->isSpriteLoaded());
        EXPECT_EQ(sprite->getSpriteFileName(), c.file);
        EXPECT_EQ(sprite->getContentSize(), Size(48, 24));
        sprite->loadSpriteTexture(false);
        EXPECT_TRUE(sprite->isSpriteLoaded());
        EXPECT_EQ(sprite->getContentSize(), Size(48, 24));
        EXPECT_NE(engine::TextureCache::getInstance().getTextureForKey(key), nullptr);
    }
}

TEST_F(ZTSpriteTest, BackgroundLoadHoldsTheSpriteUntilTheCacheAnswers) {
    struct Case {
        const char* file;
        Size shown;  // zero = the placeholder
    };
    // One load that succeeds and one that fails; the reference must come back in both.
    for (const Case& c : {Case{.file = "btn/ok2.png", .shown = Size(48, 24)},
                          Case{.file = "btn/missing.png", .shown = Size()}}) {
        ZTSprite* sprite = ZTSprite::spriteWithoutLoad(c.file);
        scene->addChild(sprite);
        harness.step();
        // A baseline rather than a fixed count, since the scene holds a reference of its own.
        unsigned refs = sprite->getReferenceCount();
        sprite->loadSpriteTexture(true);
        EXPECT_EQ(sprite->getReferenceCount(), refs + 1) << "held during the load";
        EXPECT_TRUE(sprite->isSpriteLoaded()) << "marked at once";
        // The wait ends the work in the background; the frames after it let the answer reach the
        // sprite, which then gives up the extra reference.
        engine::TextureCache::getInstance().waitForAsyncLoads();
        harness.step(2);
        EXPECT_EQ(sprite->getReferenceCount(), refs) << c.file;
        EXPECT_EQ(sprite->getContentSize(), c.shown.width > 0 ? c.shown : placeholderSize());
        // The flag says that a load was asked for, not that a picture arrived: it stays true for
        // the missing file, whose sprite still shows the placeholder.
        EXPECT_TRUE(sprite->isSpriteLoaded());
    }
}

// A load whose answer is dropped (the scene went away meanwhile) lets the sprite go too.
TEST_F(ZTSpriteTest, ADroppedBackgroundLoadLetsTheSpriteGo) {
    ZTSprite* sprite = ZTSprite::spriteWithoutLoad("btn/ok_d.png");
    scene->addChild(sprite);
    harness.step();
    const unsigned refs = sprite->getReferenceCount();
    sprite->loadSpriteTexture(true);
    ASSERT_EQ(sprite->getReferenceCount(), refs + 1);
    // The key is the name the sprite was given. Dropping the callback must release the sprite
    // right here, before a frame runs.
    engine::TextureCache::getInstance().unbindImageAsync("btn/ok_d.png");
    EXPECT_EQ(sprite->getReferenceCount(), refs) << "the dropped callback still holds the sprite";
    // The load itself may still finish; the wait and the two frames show that a late result no
    // longer touches the sprite.
    engine::TextureCache::getInstance().waitForAsyncLoads();
    harness.step(2);
    EXPECT_EQ(sprite->getReferenceCount(), refs);
    EXPECT_EQ(sprite->getContentSize(), placeholderSize()) << "no answer reached the sprite";
}

// text is the whole file to show when suffix is "|", and null when the suffix is added to the
// sprite's own name. held is the content size expected during the press.
struct SuffixCase {
    const char* suffix;
    const char* text;
    bool setNormal;
    Size held;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of SuffixCase.
// The null check is needed because streaming a null char pointer is undefined.
void PrintTo(const SuffixCase& c, std::ostream* os) {
    *os << "suffix \"" << c.suffix << "\" " << (c.text != nullptr ? c.text : "(no text)")
        << (c.setNormal ? ", normal file set" : "");
}

// ZTSpriteTest already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would add a second Test base.
class PressSuffix : public ZTSpriteTest, public ::testing::WithParamInterface<SuffixCase> {};

// The sprite takes the size of the picture it shows: 40 x 20, then for example 44 x 22 from
// btn/ok_s.png while held, then 40 x 20 again. The swap must not cost the click.
TEST_P(PressSuffix, PressedSpriteShowsTheSelectedPictureWhileHeld) {
    ZTSprite* sprite = ZTSprite::create("btn/ok.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(kCenter);
    scene->addChild(sprite);
    sprite->setSelectedSpriteSuffix(GetParam().suffix, GetParam().text);
    if (GetParam().setNormal) {
        sprite->setNormalFileName("btn/ok.png");
    }
    int clicks = 0;
    sprite->setOnClick([&](engine::Node*, ZTTouchEvent*) { ++clicks; });
    harness.touchDown(0, kCenter);
    harness.step();
    EXPECT_EQ(sprite->getContentSize(), GetParam().held);
    harness.touchUp(0, kCenter);
    harness.step();
    EXPECT_EQ(sprite->getContentSize(), Size(40, 20));
    EXPECT_EQ(sprite->getSpriteFileName(), "btn/ok.png");
    EXPECT_EQ(clicks, 1);
}

const SuffixCase kSuffixes[] = {
    {.suffix = "_s", .text = nullptr, .setNormal = false, .held = Size(44, 22)},
    {.suffix = "|", .text = "btn/ok2.png", .setNormal = true, .held = Size(48, 24)},
    // Without a normal file the way back is remembered.
    {.suffix = "|", .text = "btn/ok2.png", .setNormal = false, .held = Size(48, 24)},
};

INSTANTIATE_TEST_SUITE_P(Suffixes, PressSuffix, ::testing::ValuesIn(kSuffixes));

// Unlike a plain ZTSprite, the button keeps 40 x 20 through the swap, so the original size of its
// nine-slice image is what shows which picture is loaded.
TEST_F(ZTSpriteTest, PressedButtonSwapsItsNineSlicePictureAndKeepsItsSize) {
    ZTButton* button = ZTButton::create("btn/ok.png");
    ASSERT_NE(button, nullptr);
    button->setPosition(kCenter);
    button->setSelectedSpriteSuffix("_s");
    button->setOnClick([](engine::Node*, ZTTouchEvent*) {});
    scene->addChild(button);
    harness.touchDown(0, kCenter);
    harness.step();
    EXPECT_EQ(button->getSpriteFileName(), "btn/ok_s.png");
    EXPECT_EQ(button->getScale9Sprite()->getOriginalSize(), Size(44, 22));
    EXPECT_EQ(button->getContentSize(), Size(40, 20)) << "a button keeps its first size";
    // The press also tints the button; the release brings it back to white.
    EXPECT_EQ(button->getDisplayedColor(), button->getEffectColor());
    harness.touchUp(0, kCenter);
    harness.step();
    EXPECT_EQ(button->getSpriteFileName(), "btn/ok.png");
    EXPECT_EQ(button->getScale9Sprite()->getOriginalSize(), Size(40, 20));
    EXPECT_EQ(button->getDisplayedColor(), engine::Color3B::WHITE);
}

TEST_F(ZTSpriteTest, DisabledSuffixFollowsTheEnabledState) {
    ZTSprite* sprite = ZTSprite::create("btn/ok.png");
    sprite->setDisabledSpriteSuffix("_d");
    // Disabling turns btn/ok.png into btn/ok_d.png by putting the suffix before the extension;
    // enabling takes it out again.
    sprite->setEnabled(false);
    EXPECT_EQ(sprite->getSpriteFileName(), "btn/ok_d.png");
    EXPECT_EQ(sprite->getContentSize(), Size(46, 23));
    sprite->setEnabled(true);
    EXPECT_EQ(sprite->getSpriteFileName(), "btn/ok.png");
    // No file name: nothing to swap.
    ZTSprite* bare = ZTSprite::create();
    bare->setDisabledSpriteSuffix("_d");
    bare->setEnabled(false);
    EXPECT_EQ(bare->getSpriteFileName(), "");
}

// With keep on, the first size given, 100 x 50, outlasts both the later 70 x 70 and the 48 x 24 of
// the picture. With keep off, the load sets the picture's size.
TEST_F(ZTSpriteTest, ImageViewKeepsItsFirstSizeWhenAskedTo) {
    struct Case {
        bool keep;
        bool nineSlice;
        Size expected;
    };
    for (const Case& c : {Case{.keep = true, .nineSlice = true, .expected = Size(100, 50)},
                          Case{.keep = true, .nineSlice = false, .expected = Size(100, 50)},
                          Case{.keep = false, .nineSlice = true, .expected = Size(48, 24)}}) {
        ZTSpriteImageView* view = ZTSpriteImageView::create();
        ASSERT_NE(view, nullptr);
        // Switched on before a size is set, so that 100 x 50 counts as the first.
        view->keepContentSize(c.keep);
        view->setScale9Enabled(c.nineSlice);
        view->setContentSize(Size(100, 50));
        view->setContentSize(Size(70, 70));
        view->loadSpriteTexture("btn/ok2.png", false, true);
        EXPECT_EQ(view->getSpriteFileName(), "btn/ok2.png");
        EXPECT_EQ(view->getContentSize(), c.expected);
        // Content size times scale is the drawn size, whether the image stretches by slices or by
        // its scale factors: 48 wide needs a scale of about 2.083 to fill 100.
        engine::Scale9Sprite* image = view->getScale9Sprite();
        ASSERT_NE(image, nullptr);
        // The picture fills the view either way.
        EXPECT_NEAR(image->getContentSize().width * image->getScaleX(), c.expected.width, 1e-3);
        EXPECT_NEAR(image->getContentSize().height * image->getScaleY(), c.expected.height, 1e-3);
    }
}

TEST_F(ZTSpriteTest, ImageViewMadeFromAFileTakesThePicturesSize) {
    ZTSpriteImageView* view = ZTSpriteImageView::create("btn/ok.png");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getContentSize(), Size(40, 20));
    view->setContentSize(Size(90, 30));
    EXPECT_EQ(view->getContentSize(), Size(90, 30));
    // With keep on, the size it has now is the first one kept.
    view->keepContentSize(true);
    // Without keep the view would shrink to 48 x 24 here.
    view->loadSpriteTexture("btn/ok2.png", false, true);
    EXPECT_EQ(view->getContentSize(), Size(90, 30));
}

TEST_F(ZTSpriteTest, LazyImageViewShowsThePlaceholderUntilLoaded) {
    ZTSpriteImageView* view = ZTSpriteImageView::createWithoutLoad("btn/ok.png");
    EXPECT_FALSE(view->isSpriteLoaded());
    EXPECT_EQ(view->getContentSize(), placeholderSize());
    // The size is checked with no wait or frame after this, so the image view must have its
    // picture when the call returns, even with true; ZTSprite loads in the background for the same
    // argument.
    view->loadSpriteTexture(true);
    EXPECT_TRUE(view->isSpriteLoaded());
    EXPECT_EQ(view->getContentSize(), Size(40, 20));
    // The cast gives null if clone makes an object of another class.
    auto* copy = dynamic_cast<ZTSpriteImageView*>(view->clone(false, true));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getContentSize(), Size(40, 20));
    EXPECT_TRUE(copy->isSpriteLoaded());
    EXPECT_EQ(copy->getSpriteFileName(), "btn/ok.png");
}

// Loading a picture re-initialises the nine-slice image; it must still cover the view from its
// corner, or a button made in code draws half its size down and to the left.
TEST_F(ZTSpriteTest, ImageViewPictureCoversTheViewAfterEveryLoad) {
    // The bounding box is in the coordinates of the image's parent. A 40 x 20 image anchored by
    // its centre at the origin would start at (-20, -10) and fail the first two checks.
    auto covers = [](ZTSpriteImageView* view) {
        engine::Scale9Sprite* image = view->getScale9Sprite();
        ASSERT_NE(image, nullptr);
        Rect box = image->getBoundingBox();
        const Size& size = view->getContentSize();
        EXPECT_NEAR(box.getMinX(), 0, 1e-3);
        EXPECT_NEAR(box.getMinY(), 0, 1e-3);
        EXPECT_NEAR(box.size.width, size.width, 1e-3);
        EXPECT_NEAR(box.size.height, size.height, 1e-3);
    };
    ZTSpriteImageView* fromFile = ZTSpriteImageView::create("btn/ok.png");
    ASSERT_NE(fromFile, nullptr);
    {
        // The trace ends with its block, so a failure names the one case it belongs to.
        SCOPED_TRACE("made from a file");
        covers(fromFile);
    }
    ZTButton* button = ZTButton::create("btn/ok.png");
    ASSERT_NE(button, nullptr);
    {
        SCOPED_TRACE("button");
        covers(button);
    }
    ZTSpriteImageView* lazy = ZTSpriteImageView::createWithoutLoad("btn/ok.png");
    {
        SCOPED_TRACE("placeholder");
        covers(lazy);
    }
    lazy->loadSpriteTexture(false);
    {
        SCOPED_TRACE("loaded later");
        covers(lazy);
    }
    // The view's size may change with this load; covers() compares with the size it has at that
    // moment.
    fromFile->loadSpriteTexture("btn/ok2.png", false, true);
    {
        SCOPED_TRACE("another picture");
        covers(fromFile);
    }
    auto* copy = dynamic_cast<ZTSpriteImageView*>(fromFile->clone(false, true));
    ASSERT_NE(copy, nullptr);
    {
        SCOPED_TRACE("clone");
        covers(copy);
    }
}

TEST_F(ZTSpriteTest, MissingPicturesGiveNullOrLeaveThePlaceholder) {
    EXPECT_EQ(ZTSprite::create("btn/missing.png"), nullptr);
    EXPECT_EQ(ZTSpriteImageView::create("btn/missing.png"), nullptr);
    EXPECT_EQ(ZTButton::create("btn/missing.png"), nullptr);
    EXPECT_EQ(ZTSprite::create(nullptr), nullptr);
    // createWithoutLoad does not need the file to exist, so it gives a view where create() gives
    // null.
    ZTSpriteImageView* view = ZTSpriteImageView::createWithoutLoad("btn/missing.png");
    scene->addChild(view);
    view->loadSpriteTexture(false);
    EXPECT_TRUE(view->isSpriteLoaded());
    ZTSprite* sprite = ZTSprite::spriteWithoutLoad("btn/missing.png");
    scene->addChild(sprite);
    sprite->loadSpriteTexture(false);
    EXPECT_EQ(sprite->getContentSize(), placeholderSize());
    harness.step(2);
}

TEST_F(ZTSpriteTest, LayerContentRectIsItsFrameworkChildrenOrItself) {
    ZTLayer* layer = ZTLayer::create();
    layer->setContentSize(Size(200, 100));
    layer->setPosition(Vec2(50, 60));
    scene->addChild(layer);
    EXPECT_EQ(layer->getContentRectInWorld(), Rect(50, 60, 200, 100));
    layer->addChild(engine::Sprite::create("btn/ok.png"));
    EXPECT_EQ(layer->getContentRectInWorld(), Rect(50, 60, 200, 100)) << "plain children count not";
    ZTSprite* sprite = ZTSprite::create("btn/ok.png");
    sprite->setPosition(Vec2(100, 10));
    layer->addChild(sprite);
    // The sprite is centred on (100, 10) in the layer, so its box starts at (80, 0) there, and at
    // (130, 60) in the world after adding the layer's (50, 60).
    EXPECT_EQ(layer->getContentRectInWorld(), Rect(130, 60, 40, 20));
    EXPECT_EQ(layer->getContentRectInNode(), Rect(80, 0, 40, 20));
    EXPECT_EQ(layer->getContentScaleSize(), Size(40, 20));
    // Touches follow the content rectangle.
    int clicks = 0;
    layer->setOnClick([&](engine::Node*, ZTTouchEvent*) { ++clicks; });
    // Inside the layer's own 200 x 100 box but left of the sprite, which spans x 130 to 170; the
    // second tap hits the sprite's centre.
    harness.tap(Vec2(60, 70));
    EXPECT_EQ(clicks, 0);
    harness.tap(Vec2(150, 70));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ZTSpriteTest, LayerLoadsAndUnloadsItsFrameworkChildren) {
    ZTLayer* layer = ZTLayer::create();
    ZTSprite* a = ZTSprite::spriteWithoutLoad("btn/ok.png");
    ZTSprite* b = ZTSprite::spriteWithoutLoad("btn/ok2.png");
    layer->addChild(a);
    layer->addChild(b);
    layer->loadSpriteTexture(false);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(a->getContentSize(), Size(40, 20));
    EXPECT_EQ(b->getContentSize(), Size(48, 24));
    // Reaches btn/ok_s.png through the child's own file name. SetUp writes no btn/ok2_s.png, so
    // just the first child is checked.
    layer->loadSpriteTextureAddSuffix("_s", nullptr, false);
    EXPECT_EQ(a->getContentSize(), Size(44, 22));
    layer->loadSpriteTextureRemoveSuffix("_s", false);
    EXPECT_EQ(a->getContentSize(), Size(40, 20));
    // The layer hides itself as well as unloading its children.
    layer->unloadSpriteTexture();
    EXPECT_FALSE(layer->isVisible());
    EXPECT_FALSE(a->isSpriteLoaded());
    EXPECT_FALSE(b->isSpriteLoaded());
}

TEST_F(ZTSpriteTest, ProtectedNodeFollowsTheSpritesLifeAndColours) {
    ZTSprite* sprite = ZTSprite::create("btn/ok.png");
    engine::Node* inner = engine::Node::create();
    sprite->getProtectedNode()->addChild(inner);
    EXPECT_TRUE(sprite->hasProtectedNode());
    // The content is not running until the sprite enters the scene, and stops when it leaves.
    EXPECT_FALSE(inner->isRunning());
    scene->addChild(sprite);
    EXPECT_TRUE(inner->isRunning());
    sprite->setOpacity(100);
    inner->setCascadeOpacityEnabled(true);
    EXPECT_EQ(sprite->getProtectedNode()->getDisplayedOpacity(), 100);
    sprite->setColor(engine::Color3B(0, 128, 255));
    EXPECT_EQ(sprite->getProtectedNode()->getDisplayedColor(), engine::Color3B(0, 128, 255));
    // With the cascade off the content is fully opaque again, although the sprite's own opacity is
    // still 100.
    sprite->setCascadeOpacityEnabled(false);
    EXPECT_EQ(sprite->getProtectedNode()->getDisplayedOpacity(), 255);
    // Its content converts through the sprite.
    EXPECT_EQ(inner->convertToWorldSpace(Vec2(0, 0)), sprite->convertToWorldSpace(Vec2(0, 0)));
    sprite->removeFromParent();
    EXPECT_FALSE(inner->isRunning());
}

TEST_F(ZTSpriteTest, FrameSpritesLoadByFrameNameKeepingTheirLook) {
    auto& frames = engine::SpriteFrameCache::getInstance();
    engine::Texture2D* texture = engine::TextureCache::getInstance().addImage("btn/ok2.png");
    // The frame is 12 x 10, cut from a 48 x 24 texture, so the size tells a frame from the whole
    // picture.
    frames.addSpriteFrame(engine::SpriteFrame::createWithTexture(texture, Rect(0, 0, 12, 10)),
                          "zt_test_frame");
    EXPECT_EQ(ZTSprite::createWithSpriteFrameName("zt_test_missing"), nullptr);
    ZTSprite* direct = ZTSprite::createWithSpriteFrameName("zt_test_frame");
    ASSERT_NE(direct, nullptr);
    EXPECT_TRUE(direct->isFromSpriteFrame());
    EXPECT_EQ(direct->getContentSize(), Size(12, 10));

    ZTSprite* later = ZTSprite::createWithSpriteFrame();
    later->setSpriteFileName("zt_test_frame");
    later->setFlippedX(true);
    later->setColor(engine::Color3B::RED);
    // Flip and colour are set before the unload to show that they last through unloading and
    // loading by frame name.
    later->unloadSpriteTexture();
    EXPECT_FALSE(later->isSpriteLoaded());
    later->loadSpriteTexture(true);
    EXPECT_EQ(later->getContentSize(), Size(12, 10));
    EXPECT_TRUE(later->isFlippedX());
    EXPECT_EQ(later->getColor(), engine::Color3B::RED);
    // The frame cache is shared by the whole process, so the name is taken out for later tests.
    frames.removeSpriteFrameByName("zt_test_frame");
}

TEST(ZTSpriteShaderTest, ProgramsAreBuiltOncePerNameAndGreyIsTheEnginesOwn) {
    const char* fragment =
        "precision mediump float; varying vec4 v_color; void main() { gl_FragColor = v_color; }";
    engine::Program* first = ZTSpriteShader::addShader("zt_test_flat", fragment);
    ASSERT_NE(first, nullptr);
    // The name is already known, so the source is not needed and null is accepted.
    EXPECT_EQ(ZTSpriteShader::addShader("zt_test_flat", nullptr), first);
    EXPECT_EQ(ZTSpriteShader::getShader("zt_test_flat"), first);
    EXPECT_EQ(ZTSpriteShader::getShader("zt_test_unknown"), nullptr);
    EXPECT_NE(ZTSpriteShaderGray::getShader(), nullptr);
    EXPECT_EQ(ZTSpriteShaderGray::getShader(), ZTSpriteShader::getShader("gray"));
}

TEST_F(ZTSpriteTest, ClonedImageViewsKeepTheirPictureSizeAndSlices) {
    struct Case {
        const char* what;
        bool lazy;
    };
    for (const Case& c :
         {Case{.what = "loaded", .lazy = false}, Case{.what = "lazy", .lazy = true}}) {
        ZTSpriteImageView* view = c.lazy ? ZTSpriteImageView::createWithoutLoad("btn/ok.png")
                                         : ZTSpriteImageView::create("btn/ok.png");
        ASSERT_NE(view, nullptr);
        view->setScale9Enabled(true);
        view->setCapInsets(Rect(2, 3, 4, 5));
        // Keep is off while the size changes, or the view could hold on to its earlier size;
        // turning it on then fixes 120 x 60.
        view->keepContentSize(false);
        view->setContentSize(Size(120, 60));
        view->keepContentSize(true);
        view->setOpacity(90);
        auto* copy = dynamic_cast<ZTSpriteImageView*>(view->clone(false, true));
        ASSERT_NE(copy, nullptr) << c.what;
        EXPECT_EQ(copy->getSpriteFileName(), "btn/ok.png") << c.what;
        EXPECT_EQ(copy->isSpriteLoaded(), !c.lazy) << c.what;
        EXPECT_EQ(copy->getContentSize(), Size(120, 60)) << c.what;
        EXPECT_TRUE(copy->isScale9Enabled()) << c.what;
        EXPECT_TRUE(copy->isKeepContentSize()) << c.what;
        EXPECT_EQ(copy->getCapInsets(), Rect(2, 3, 4, 5)) << c.what;
        EXPECT_EQ(copy->getOpacity(), 90) << c.what;
        // The clone builds its own nine-slice picture instead of copying ours.
        ASSERT_NE(copy->getScale9Sprite(), nullptr);
        EXPECT_NE(copy->getScale9Sprite(), view->getScale9Sprite());
        // One child means the clone's new image alone; a copy of the original's image beside it
        // would make two.
        EXPECT_EQ(copy->getProtectedNode()->getChildrenCount(), 1u) << c.what;
        EXPECT_EQ(copy->getScale9Sprite()->getContentSize(), Size(120, 60)) << c.what;
        // Loading the lazy clone later still keeps the size it was given.
        copy->loadSpriteTexture(false);
        EXPECT_EQ(copy->getContentSize(), Size(120, 60)) << c.what;
    }
}

TEST_F(ZTSpriteTest, ClonedLayersBringTheirProtectedContentButNoClipping) {
    ZTLayer* layer = ZTLayer::create();
    layer->setContentSize(Size(200, 100));
    layer->setIgnoreAnchorPointForPosition(false);
    layer->setClipArea(Rect(0, 0, 50, 50), true);
    ZTSprite* guarded = ZTSprite::create("btn/ok.png");
    // Clones are other objects, so the tags are what finds each node's counterpart in the copy.
    guarded->setTag(3);
    layer->getProtectedNode()->addChild(guarded);
    ZTSprite* child = ZTSprite::create("btn/ok2.png");
    child->setTag(4);
    layer->addChild(child, 2);
    auto* copy = dynamic_cast<ZTLayer*>(layer->clone(false, true));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getContentSize(), Size(200, 100));
    EXPECT_FALSE(copy->isIgnoreAnchorPointForPosition());
    EXPECT_FALSE(copy->isClipAreaEnabled());
    ASSERT_TRUE(copy->hasProtectedNode());
    ASSERT_NE(copy->getProtectedNode()->getChildByTag(3), nullptr);
    EXPECT_NE(copy->getProtectedNode()->getChildByTag(3), guarded);
    ASSERT_NE(copy->getChildByTag(4), nullptr);
    EXPECT_EQ(copy->getChildByTag(4)->getLocalZOrder(), 2);
    EXPECT_EQ(copy->getChildByTag(4)->getContentSize(), Size(48, 24));
}

}  // namespace
}  // namespace nodetest
