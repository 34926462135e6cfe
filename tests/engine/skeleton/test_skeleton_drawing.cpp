#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "backend/testing/PixelTest.h"
#include "engine/data/FileUtils.h"
#include "engine/image/Image.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/SkeletonAnimation.h"

namespace engine::skeleton {
namespace {

using engine::testing::PixelTest;

// The hat drawn for real on a 200 x 200 frame: the puff, the band with its blue stripe and,
// when shown, the star, each where the skeleton puts it.
class SkeletonDrawingTest : public PixelTest {
protected:
    SkeletonDrawingTest() : PixelTest({.frameSize = {200, 200}, .designSize = {200, 200}}) {}

    void SetUp() override {
        FileUtils::getInstance()->addSearchPath(std::string(CRUMBVALE_RESOURCES_DIR) + "/", true);
        PixelTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        hat = SkeletonAnimation::createWithJsonFile("game/skeleton/chef_hat.json",
                                                    "game/skeleton/chef_hat.atlas");
        ASSERT_NE(hat, nullptr);
        hat->setPosition(100, 40);
        scene->addChild(hat);
    }

    SkeletonAnimation* hat = nullptr;
};

TEST_F(SkeletonDrawingTest, TheHatLandsWhereItsBonesPutIt) {
    std::unique_ptr<Image> image = gl->grabFrame();
    ASSERT_NE(image, nullptr);
    if (const char* out = std::getenv("CRUMBVALE_SKELETON_SHOT")) {
        image->saveToFile(out);
    }
    // Band: 80 wide, 32 high from the node's origin; the stripe runs through its middle.
    Color4B stripe = pixelAt(*image, 100, 40 + 16);
    EXPECT_GT(stripe.b, 150);
    EXPECT_LT(stripe.r, 120);
    Color4B bandLow = pixelAt(*image, 100, 40 + 6);
    EXPECT_GT(bandLow.r, 200);
    EXPECT_GT(bandLow.g, 200);
    // Puff: its top circle well above the band, white.
    Color4B puff = pixelAt(*image, 100, 40 + 70);
    EXPECT_GT(puff.r, 200);
    EXPECT_GT(puff.b, 200);
    // Beside the band and above the puff: the clear colour.
    EXPECT_LT(pixelAt(*image, 100 - 60, 40 + 16).r, 10);
    EXPECT_LT(pixelAt(*image, 100, 40 + 95).r, 10);
    // The star is shown only in its slot's pose, 16 up the body from the band's bottom.
    EXPECT_LT(pixelAt(*image, 100, 40 + 16).g, 150);
    hat->setAttachment("badge", "star");
    image = gl->grabFrame();
    Color4B star = pixelAt(*image, 100, 40 + 16);
    EXPECT_GT(star.r, 200);
    EXPECT_GT(star.g, 150);
    EXPECT_LT(star.b, 120);
}

TEST_F(SkeletonDrawingTest, NodeOpacityAndSlotAlphaFadeThePicture) {
    hat->findSlot("band")->color.a = 0;
    std::unique_ptr<Image> image = gl->grabFrame();
    ASSERT_NE(image, nullptr);
    EXPECT_LT(pixelAt(*image, 100, 40 + 6).r, 10);  // the band is gone
    EXPECT_GT(pixelAt(*image, 100, 40 + 70).r, 200);
    hat->setOpacity(0);
    image = gl->grabFrame();
    EXPECT_LT(pixelAt(*image, 100, 40 + 70).r, 10);
}

}  // namespace
}  // namespace engine::skeleton
