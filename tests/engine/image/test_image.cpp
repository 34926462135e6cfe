// Pictures in and out: PNG and JPEG round trips, the premultiplied switch per load, the palette
// PNGs the art pipeline ships, and damaged files that must fail cleanly.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/image/Image.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// 3 x 2, top row first: opaque red, half-transparent green, clear; blue, white, 25 % black.
Image sample() {
    Image image(3, 2);
    image.setPixel(0, 0, Color4B(255, 0, 0, 255));
    image.setPixel(1, 0, Color4B(0, 200, 0, 128));
    image.setPixel(2, 0, Color4B(0, 0, 0, 0));
    image.setPixel(0, 1, Color4B(0, 0, 255, 255));
    image.setPixel(1, 1, Color4B(255, 255, 255, 255));
    image.setPixel(2, 1, Color4B(0, 0, 0, 64));
    return image;
}

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / ("image_" + std::to_string(getpid()));
        fs::create_directories(dir);
        setLogSink([this](LogPriority priority, const std::string& tag, const std::string& text) {
            if (priority >= LogPriority::Warn) {
                warnings.push_back(tag + ": " + text);
            }
        });
    }
    void TearDown() override {
        setLogSink(nullptr);
        fs::remove_all(dir);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    fs::path dir;
    std::vector<std::string> warnings;
};

TEST_F(ImageTest, PngKeepsEveryPixelAndTheLoadChoosesPremultiplied) {
    Image original = sample();
    ASSERT_TRUE(original.saveToFile(path("sample.png")));

    Image straight;
    ASSERT_TRUE(straight.initWithImageFile(path("sample.png"), false));
    EXPECT_EQ(straight.getWidth(), 3);
    EXPECT_EQ(straight.getHeight(), 2);
    EXPECT_TRUE(straight.hasAlpha());
    EXPECT_FALSE(straight.hasPremultipliedAlpha());
    ASSERT_EQ(straight.getDataLen(), original.getDataLen());
    EXPECT_EQ(std::vector<uint8_t>(straight.getData(), straight.getData() + straight.getDataLen()),
              std::vector<uint8_t>(original.getData(), original.getData() + original.getDataLen()));

    Image premultiplied;
    ASSERT_TRUE(premultiplied.initWithImageFile(path("sample.png"), true));
    EXPECT_TRUE(premultiplied.hasPremultipliedAlpha());
    EXPECT_EQ(premultiplied.getPixel(0, 0), Color4B(255, 0, 0, 255));
    EXPECT_EQ(premultiplied.getPixel(1, 0), Color4B(0, 100, 0, 128));
    EXPECT_EQ(premultiplied.getPixel(2, 0), Color4B(0, 0, 0, 0));

    // Saved back with straight colour, the half-transparent green comes back within rounding.
    ASSERT_TRUE(premultiplied.saveToFile(path("again.png"), true));
    Image again;
    ASSERT_TRUE(again.initWithImageFile(path("again.png"), false));
    EXPECT_NEAR(again.getPixel(1, 0).g, 200, 2);
    EXPECT_EQ(again.getPixel(1, 0).a, 128);
    EXPECT_TRUE(warnings.empty()) << ::testing::PrintToString(warnings);
}

TEST_F(ImageTest, JpegIsOpaqueAndClose) {
    Image colours(16, 16, Color4B(200, 120, 40, 255));
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 16; ++y) {
            colours.setPixel(x, y, Color4B(30, 60, 220, 255));
        }
    }
    for (const char* name : {"picture.jpg", "picture.JPEG"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(colours.saveToFile(path(name)));
        Image loaded;
        ASSERT_TRUE(loaded.initWithImageFile(path(name), true));
        EXPECT_FALSE(loaded.hasAlpha());
        EXPECT_EQ(loaded.getWidth(), 16);
        Color4B left = loaded.getPixel(2, 8), right = loaded.getPixel(13, 8);
        EXPECT_NEAR(left.r, 30, 8);
        EXPECT_NEAR(left.b, 220, 8);
        EXPECT_NEAR(right.r, 200, 8);
        EXPECT_NEAR(right.g, 120, 8);
        EXPECT_EQ(right.a, 255);
    }
}

// The shipped art is palette PNGs with transparency (the pipeline quantises them).
TEST_F(ImageTest, ShippedPalettePicturesLoadWithTheirTransparency) {
    Image tile;
    ASSERT_TRUE(tile.initWithImageFile(CRUMBVALE_RESOURCES_DIR "/game/icon_day/s01.png", true));
    EXPECT_EQ(tile.getWidth(), 87);
    EXPECT_EQ(tile.getHeight(), 87);
    EXPECT_TRUE(tile.hasAlpha());
    EXPECT_LT(tile.getPixel(0, 0).a, 40) << "rounded corner";
    EXPECT_EQ(tile.getPixel(43, 43).a, 255) << "solid middle";
}

// The decoder gives the bytes libpng's own reader gives, on every picture the game ships
// (palettes, transparency keys, grey, RGB and RGBA among them).
TEST_F(ImageTest, ShippedPicturesDecodeAsLibpngReadsThem) {
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(CRUMBVALE_RESOURCES_DIR)) {
        if (entry.path().extension() != ".png") {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        png_image png;
        std::memset(&png, 0, sizeof png);
        png.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()));
        png.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> want(PNG_IMAGE_SIZE(png));
        ASSERT_TRUE(png_image_finish_read(&png, nullptr, want.data(), 0, nullptr));
        Image got;
        ASSERT_TRUE(got.initWithImageData(bytes.data(), bytes.size(), false));
        ASSERT_EQ(got.getWidth(), int(png.width));
        ASSERT_EQ(got.getHeight(), int(png.height));
        ASSERT_EQ(got.getDataLen(), want.size());
        EXPECT_EQ(std::memcmp(got.getData(), want.data(), want.size()), 0);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// Premultiplying without a division rounds as c * a / 255 to nearest, for every colour and alpha.
TEST(ImagePremultiply, RoundsToNearestForEveryValue) {
    for (unsigned a = 0; a < 256; ++a) {
        for (unsigned c = 0; c < 256; ++c) {
            const unsigned want = (c * a + 127) / 255;
            if (Image::multiplyByAlpha(c, a) != want) {
                ADD_FAILURE() << "c " << c << " a " << a << ": "
                              << int(Image::multiplyByAlpha(c, a)) << " instead of " << want;
                return;
            }
        }
    }
}

TEST_F(ImageTest, DamagedPicturesFailWithALogLineAndLeaveNoPicture) {
    ASSERT_TRUE(sample().saveToFile(path("whole.png")));
    std::ifstream in(path("whole.png"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(Image(16, 16, Color4B(1, 2, 3, 255)).saveToFile(path("whole.jpg")));
    std::ifstream jin(path("whole.jpg"), std::ios::binary);
    std::string jpeg((std::istreambuf_iterator<char>(jin)), std::istreambuf_iterator<char>());

    struct Case {
        const char* name;
        std::string data;
    };
    std::string garbledPng = bytes;
    for (size_t i = 40; i < garbledPng.size(); ++i) {
        garbledPng[i] = char(garbledPng[i] ^ 0x5a);
    }
    const std::vector<Case> cases = {
        {"empty", ""},
        {"text", "not a picture at all"},
        {"png header only", bytes.substr(0, 8)},
        {"truncated png", bytes.substr(0, bytes.size() / 2)},
        {"garbled png", garbledPng},
        {"jpeg header only", jpeg.substr(0, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        warnings.clear();
        Image image = sample();
        EXPECT_FALSE(image.initWithImageData(reinterpret_cast<const uint8_t*>(c.data.data()),
                                             c.data.size(), true));
        EXPECT_TRUE(image.isEmpty());
        EXPECT_GE(warnings.size(), 1u);
    }

    warnings.clear();
    Image missing;
    EXPECT_FALSE(missing.initWithImageFile(path("nothing.png")));
    EXPECT_EQ(warnings.size(), 1u);
}

// An empty data chunk is allowed and carries nothing: the picture decodes as without it (the
// decoder used to copy zero bytes into a buffer it had not made yet).
TEST_F(ImageTest, AnEmptyDataChunkDecodesTheSamePicture) {
    ASSERT_TRUE(sample().saveToFile(path("whole.png")));
    std::ifstream in(path("whole.png"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t data = bytes.find("IDAT");
    ASSERT_NE(data, std::string::npos);
    std::string withEmpty = bytes;
    withEmpty.insert(data - 4, std::string("\0\0\0\0IDAT\x35\xaf\x06\x1e", 12));

    Image plain;
    Image padded;
    ASSERT_TRUE(plain.initWithImageData(reinterpret_cast<const uint8_t*>(bytes.data()),
                                        bytes.size(), false));
    ASSERT_TRUE(padded.initWithImageData(reinterpret_cast<const uint8_t*>(withEmpty.data()),
                                         withEmpty.size(), false));
    ASSERT_EQ(padded.getDataLen(), plain.getDataLen());
    EXPECT_EQ(std::memcmp(padded.getData(), plain.getData(), plain.getDataLen()), 0);
}

// A chunk cut off by the end of the file that claims 2 GB: the load fails with a line in the log
// (the decoder used to size its buffer for the claim before reading as far as the file goes).
TEST_F(ImageTest, ACutOffChunkClaimingGigabytesFailsCleanly) {
    ASSERT_TRUE(sample().saveToFile(path("whole.png")));
    std::ifstream in(path("whole.png"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t data = bytes.find("IDAT");
    ASSERT_NE(data, std::string::npos);
    std::string cut = bytes.substr(0, data + 4 + 10);
    cut.replace(data - 4, 4, std::string("\x7f\xff\xff\xf0", 4));

    warnings.clear();
    Image image;
    EXPECT_FALSE(
        image.initWithImageData(reinterpret_cast<const uint8_t*>(cut.data()), cut.size(), true));
    EXPECT_TRUE(image.isEmpty());
    EXPECT_GE(warnings.size(), 1u);
}

TEST_F(ImageTest, SavingNeedsAPictureAKnownExtensionAndAWritableFolder) {
    struct Case {
        Image image;
        std::string file;
    };
    const std::vector<Case> cases = {
        {Image(), path("empty.png")},
        {sample(), path("picture.bmp")},
        {sample(), path("no/such/folder/picture.png")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        warnings.clear();
        EXPECT_FALSE(c.image.saveToFile(c.file));
        EXPECT_EQ(warnings.size(), 1u);
        EXPECT_FALSE(fs::exists(c.file));
    }
    // A failed write leaves no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 0);
}

TEST(ImageFormat, DetectedFromTheFirstBytes) {
    const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const uint8_t jpeg[3] = {0xff, 0xd8, 0xff};
    const uint8_t gif[6] = {'G', 'I', 'F', '8', '9', 'a'};
    EXPECT_EQ(Image::detectFormat(png, 8), Image::Format::PNG);
    EXPECT_EQ(Image::detectFormat(png, 7), Image::Format::UNKNOWN);
    EXPECT_EQ(Image::detectFormat(jpeg, 3), Image::Format::JPEG);
    EXPECT_EQ(Image::detectFormat(gif, 6), Image::Format::UNKNOWN);
    EXPECT_EQ(Image::detectFormat(nullptr, 0), Image::Format::UNKNOWN);
}

}  // namespace
}  // namespace engine
