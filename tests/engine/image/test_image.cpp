// Pictures in and out: PNG and JPEG round trips, the premultiplied switch per load, the palette
// PNGs the art pipeline ships, and damaged files that must fail cleanly.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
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
    // The bytes of the file `image` saves to `name`; empty when it could not be saved.
    std::string savedFile(const Image& image, const std::string& name) const {
        if (!image.saveToFile(path(name))) {
            return "";
        }
        std::ifstream in(path(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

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

// One PNG layout to write: colour type, bits per sample, Adam7 or not, and a transparency key.
struct Layout {
    const char* name;
    int colour;
    int depth;
    bool interlaced;
    bool keyed;  // tRNS: a grey or RGB key, or alphas for the first palette entries
    int width;
    int height;
};

void PrintTo(const Layout& layout, std::ostream* os) {
    *os << layout.name << " " << layout.width << "x" << layout.height
        << (layout.interlaced ? " interlaced" : "") << (layout.keyed ? " keyed" : "");
}

void appendBytes(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

// Sample c of pixel (x, y), as a value of `depth` bits.
unsigned sampleAt(int x, int y, int c, int depth) {
    const unsigned top = (1u << depth) - 1;
    return unsigned(x * 37 + y * 91 + c * 53 + (x ^ y) * 7) % (top + 1);
}

// Writes the layout with libpng's writer; each pixel's value comes from sampleAt, a palette
// picture's index too. Palette entry i is (i * 3, 255 - i, i * 7) and, keyed, entry i has alpha
// i * 40 for the first six entries.
std::vector<uint8_t> writeLayout(const Layout& layout) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    png_set_IHDR(png, info, png_uint_32(layout.width), png_uint_32(layout.height), layout.depth,
                 layout.colour, layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    png_byte alphas[6];
    const int entries = 1 << std::min(layout.depth, 8);
    if (layout.colour == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < entries; ++i) {
            palette[i] = {png_byte(i * 3), png_byte(255 - i), png_byte(i * 7)};
        }
        png_set_PLTE(png, info, palette, entries);
    }
    if (layout.keyed) {
        if (layout.colour == PNG_COLOR_TYPE_PALETTE) {
            for (int i = 0; i < 6; ++i) {
                alphas[i] = png_byte(i * 40);
            }
            png_set_tRNS(png, info, alphas, std::min(6, entries), nullptr);
        } else {
            png_color_16 key{};
            key.gray = png_uint_16(sampleAt(0, 0, 0, layout.depth));
            key.red = key.gray;
            key.green = png_uint_16(sampleAt(0, 0, 1, layout.depth));
            key.blue = png_uint_16(sampleAt(0, 0, 2, layout.depth));
            png_set_tRNS(png, info, nullptr, 0, &key);
        }
    }
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    std::vector<uint8_t> row(png_get_rowbytes(png, info));
    std::vector<png_bytep> rows;
    std::vector<std::vector<uint8_t>> image(size_t(layout.height), row);
    for (int y = 0; y < layout.height; ++y) {
        std::vector<uint8_t>& r = image[size_t(y)];
        std::fill(r.begin(), r.end(), 0);
        for (int x = 0; x < layout.width; ++x) {
            for (int c = 0; c < channels; ++c) {
                const unsigned v = sampleAt(x, y, c, layout.depth);
                const size_t bit = (size_t(x) * channels + c) * layout.depth;
                if (layout.depth == 16) {
                    r[bit / 8] = uint8_t(v >> 8);
                    r[bit / 8 + 1] = uint8_t(v);
                } else {
                    r[bit / 8] |= uint8_t(v << (8 - layout.depth - bit % 8));
                }
            }
        }
        rows.push_back(r.data());
    }
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// What the decoder must give for pixel (x, y) of the layout, straight colour.
Color4B expectedPixel(const Layout& layout, int x, int y) {
    const int d = layout.depth;
    const auto to8 = [d](unsigned v) {
        return uint8_t(d == 16 ? (v * 255 + 32767) / 65535 : v * 255 / ((1u << d) - 1));
    };
    switch (layout.colour) {
        case PNG_COLOR_TYPE_PALETTE: {
            const unsigned i = sampleAt(x, y, 0, d);
            const uint8_t a = layout.keyed && i < 6 ? uint8_t(i * 40) : 255;
            return Color4B(uint8_t(i * 3), uint8_t(255 - i), uint8_t(i * 7), a);
        }
        case PNG_COLOR_TYPE_GRAY: {
            const unsigned v = sampleAt(x, y, 0, d);
            const bool key = layout.keyed && v == sampleAt(0, 0, 0, d);
            return Color4B(to8(v), to8(v), to8(v), key ? 0 : 255);
        }
        case PNG_COLOR_TYPE_GRAY_ALPHA: {
            const uint8_t v = to8(sampleAt(x, y, 0, d));
            return Color4B(v, v, v, to8(sampleAt(x, y, 1, d)));
        }
        case PNG_COLOR_TYPE_RGB: {
            const unsigned r = sampleAt(x, y, 0, d), g = sampleAt(x, y, 1, d),
                           b = sampleAt(x, y, 2, d);
            const bool key = layout.keyed && r == sampleAt(0, 0, 0, d) &&
                             g == sampleAt(0, 0, 1, d) && b == sampleAt(0, 0, 2, d);
            return Color4B(to8(r), to8(g), to8(b), key ? 0 : 255);
        }
        default:
            return Color4B(to8(sampleAt(x, y, 0, d)), to8(sampleAt(x, y, 1, d)),
                           to8(sampleAt(x, y, 2, d)), to8(sampleAt(x, y, 3, d)));
    }
}

// Every colour type and depth PNG allows, plain and Adam7, with and without a transparency key,
// including sizes where some interlace passes are empty: straight colour as written (16-bit
// samples rounded to 8 within one step), the premultiplied load the same times alpha, and alpha
// reported for an alpha channel, a palette with alphas, or a key some pixel matches.
TEST_F(ImageTest, EveryPngLayoutDecodesToTheColoursWritten) {
    std::vector<Layout> layouts;
    const struct {
        const char* name;
        int colour;
        std::vector<int> depths;
        bool keyable;
    } kinds[] = {
        {"grey", PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}, true},
        {"grey+alpha", PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}, false},
        {"rgb", PNG_COLOR_TYPE_RGB, {8, 16}, true},
        {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}, false},
        {"palette", PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}, true},
    };
    for (const auto& kind : kinds) {
        for (int depth : kind.depths) {
            for (bool interlaced : {false, true}) {
                for (bool keyed : {false, true}) {
                    if (keyed && !kind.keyable) {
                        continue;
                    }
                    layouts.push_back({kind.name, kind.colour, depth, interlaced, keyed, 13, 7});
                }
            }
        }
    }
    layouts.push_back({"palette", PNG_COLOR_TYPE_PALETTE, 8, true, true, 1, 1});
    layouts.push_back({"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false, 3, 2});
    layouts.push_back({"grey", PNG_COLOR_TYPE_GRAY, 1, false, false, 1, 9});

    for (const Layout& layout : layouts) {
        SCOPED_TRACE(::testing::PrintToString(layout));
        const std::vector<uint8_t> bytes = writeLayout(layout);
        ASSERT_FALSE(bytes.empty());
        Image straight;
        Image premultiplied;
        ASSERT_TRUE(straight.initWithImageData(bytes.data(), bytes.size(), false));
        ASSERT_TRUE(premultiplied.initWithImageData(bytes.data(), bytes.size(), true));
        ASSERT_EQ(straight.getWidth(), layout.width);
        ASSERT_EQ(straight.getHeight(), layout.height);
        bool seeThrough = false;
        int wrong = 0;
        for (int y = 0; y < layout.height; ++y) {
            for (int x = 0; x < layout.width; ++x) {
                const Color4B want = expectedPixel(layout, x, y);
                const Color4B got = straight.getPixel(x, y);
                const int slack = layout.depth == 16 ? 1 : 0;
                const bool same =
                    std::abs(got.r - want.r) <= slack && std::abs(got.g - want.g) <= slack &&
                    std::abs(got.b - want.b) <= slack && std::abs(got.a - want.a) <= slack;
                const Color4B pre = premultiplied.getPixel(x, y);
                const bool times = pre.a == got.a &&
                                   pre.r == Image::multiplyByAlpha(got.r, got.a) &&
                                   pre.g == Image::multiplyByAlpha(got.g, got.a) &&
                                   pre.b == Image::multiplyByAlpha(got.b, got.a);
                if ((!same || !times) && wrong++ < 3) {
                    ADD_FAILURE() << "pixel " << x << "," << y << ": got " << int(got.r) << " "
                                  << int(got.g) << " " << int(got.b) << " " << int(got.a)
                                  << " premultiplied " << int(pre.r) << " " << int(pre.g) << " "
                                  << int(pre.b) << ", want " << int(want.r) << " " << int(want.g)
                                  << " " << int(want.b) << " " << int(want.a);
                }
                seeThrough = seeThrough || got.a != 255;
            }
        }
        const bool alphaChannel = (layout.colour & PNG_COLOR_MASK_ALPHA) != 0 ||
                                  (layout.colour == PNG_COLOR_TYPE_PALETTE && layout.keyed);
        EXPECT_EQ(straight.hasAlpha(), alphaChannel || seeThrough);
        EXPECT_EQ(premultiplied.hasAlpha(), straight.hasAlpha());
    }
    EXPECT_TRUE(warnings.empty()) << ::testing::PrintToString(warnings);
}

// A header claiming far more pixels than the file could hold, even at deflate's best ratio, is
// refused before a buffer is made for it; at the largest side allowed that would be a gigabyte.
TEST_F(ImageTest, AHeaderClaimingMorePixelsThanTheFileHoldsFailsCleanly) {
    std::vector<uint8_t> bytes =
        writeLayout({"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, 4, 4});
    ASSERT_GT(bytes.size(), 24u);
    // Width and height in the header (bytes 16 to 23) become 16384; the header's checksum is
    // left as it was, which libpng reports, so the checksum is mended for the size test.
    for (size_t at : {16u, 20u}) {
        bytes[at] = 0;
        bytes[at + 1] = 0;
        bytes[at + 2] = 0x40;
        bytes[at + 3] = 0;
    }
    const uint32_t crc = uint32_t(::crc32(0, bytes.data() + 12, 17));
    for (int i = 0; i < 4; ++i) {
        bytes[29 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    }
    warnings.clear();
    Image image;
    EXPECT_FALSE(image.initWithImageData(bytes.data(), bytes.size(), true));
    EXPECT_TRUE(image.isEmpty());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("too short"), std::string::npos) << warnings[0];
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
    const std::string bytes = savedFile(sample(), "whole.png");
    ASSERT_FALSE(bytes.empty());
    const std::string jpeg = savedFile(Image(16, 16, Color4B(1, 2, 3, 255)), "whole.jpg");
    ASSERT_FALSE(jpeg.empty());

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
    const std::string bytes = savedFile(sample(), "whole.png");
    ASSERT_FALSE(bytes.empty());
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
    const std::string bytes = savedFile(sample(), "whole.png");
    ASSERT_FALSE(bytes.empty());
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
