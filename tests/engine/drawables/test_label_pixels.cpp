#include <gtest/gtest.h>

#include <unistd.h>

#include "ImageCompare.h"
#include "backend/testing/PixelTest.h"
#include "engine/drawables/Label.h"
#include "engine/image/Image.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const std::string kReference =
    std::string(CRUMBVALE_SOURCE_DIR) + "/tests/engine/drawables/fixtures/label_outline_shadow.png";

bool isWhite(const Color4B& c) {
    return c.r > 230 && c.g > 230 && c.b > 230;
}
bool isRed(const Color4B& c) {
    return c.r > 200 && c.g < 60 && c.b < 60;
}
bool isBlue(const Color4B& c) {
    return c.b > 200 && c.r < 60 && c.g < 60;
}

class LabelPixels : public engine::testing::PixelTest {
protected:
    LabelPixels() : PixelTestOn({.frameSize = Size(96, 64), .designSize = Size(96, 64)}) {}
};

}  // namespace

// A white "H" with a red outline of 3 and a blue shadow 5 down-right, on black.
TEST_F(LabelPixels, OutlineRingsTheFillAndTheShadowFallsBehind) {
    Label* label = Label::createWithTTF("H", kBold, 36);
    label->enableOutline(Color4B(255, 0, 0, 255), 3);
    label->enableShadow(Color4B(0, 0, 255, 255), Size(5, -5), 0);
    label->setPosition(Vec2(48, 32));
    scene->addChild(label);
    std::unique_ptr<Image> frame = gl->grabFrame();
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->getWidth(), 96);

    // centroids of the three colours (image rows top first)
    double wx = 0, wy = 0, bx = 0, by = 0;
    int white = 0, red = 0, blue = 0, redNextToWhite = 0;
    for (int y = 0; y < frame->getHeight(); ++y) {
        for (int x = 0; x < frame->getWidth(); ++x) {
            const Color4B c = frame->getPixel(x, y);
            if (isWhite(c)) {
                ++white;
                wx += x;
                wy += y;
            } else if (isRed(c)) {
                ++red;
                for (int k = 1; k <= 4; ++k) {
                    if (isWhite(frame->getPixel(x + k, y)) || isWhite(frame->getPixel(x - k, y))) {
                        ++redNextToWhite;
                        break;
                    }
                }
            } else if (isBlue(c)) {
                ++blue;
                bx += x;
                by += y;
            }
        }
    }
    ASSERT_GT(white, 80);
    EXPECT_GT(red, white / 3);           // a real ring, not a hairline
    EXPECT_GT(redNextToWhite, red / 2);  // hugging the letter
    ASSERT_GT(blue, 20);
    // the shadow peeks out right of and below the letter
    EXPECT_GT(bx / blue, wx / white + 2);
    EXPECT_GT(by / blue, wy / white + 2);
    // the fill is on top: the middle of the left stem is white
    EXPECT_TRUE(isWhite(
        frame->getPixel(static_cast<int>(wx / white) - 8, static_cast<int>(wy / white) - 6)));

    if (access(kReference.c_str(), R_OK) != 0) {
        char dir[] = "/tmp/labelpixXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        const std::string out = std::string(dir) + "/label_outline_shadow.png";
        frame->saveToFile(out);
        FAIL() << "no reference picture; this run's frame is in " << out;
    }
    Image reference;
    ASSERT_TRUE(reference.initWithImageFile(kReference));
    const auto diff = drawables_test::compareImages(*frame, reference, 40);
    if (diff.differingPixels > diff.totalPixels / 100) {
        // Next to the reference (ignored by git), to look at the two side by side.
        const std::string actual =
            kReference.substr(0, kReference.size() - std::string(".png").size()) + ".actual.png";
        frame->saveToFile(actual);
        ADD_FAILURE() << diff.differingPixels << " pixels differ, largest channel difference "
                      << diff.largestDifference << "; this run's frame is in " << actual;
    }
}
