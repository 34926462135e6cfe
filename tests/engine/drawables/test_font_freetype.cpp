/*
 * Checks glyphs rendered from TrueType files with and without an outline, the atlas that packs
 * them onto pages, and the fallback that makes an outline by thickening a bitmap. Rendered glyphs
 * are judged by how fill and outline relate, not against stored pictures, so small differences in
 * rasterizing pass. The fallback is compared byte for byte with a slow, direct version written in
 * the test. The rendering and atlas tests need the DejaVu font at its fixed path, while the CJK
 * font is optional.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Random.h"
#include "engine/drawables/FontAtlas.h"
#include "engine/drawables/FontFreeType.h"
#include "engine/image/Image.h"

using namespace engine;

namespace {

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kCjk = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

// Gives 0 outside the bitmap, so callers may probe past its edges. Rows follow each other without
// padding, and the cast comes first so that the multiplication is not done in int.
uint8_t at(const GlyphBitmap& b, int x, int y) {
    if (x < 0 || y < 0 || x >= b.width || y >= b.height)
        return 0;
    return b.pixels[static_cast<size_t>(y) * b.width + x];
}

class FontFreeTypeTest : public ::testing::Test {
protected:
    void TearDown() override { AutoreleasePool::getInstance().clear(); }
};

}  // namespace

TEST_F(FontFreeTypeTest, OutlineSurroundsTheFillByItsWidth) {
    RefPtr<FontFreeType> plain = FontFreeType::create(kDejaVu, 32, 0);
    RefPtr<FontFreeType> outlined = FontFreeType::create(kDejaVu, 32, 3);
    ASSERT_TRUE(plain && outlined);
    EXPECT_GT(plain->getAscender(), 0);
    EXPECT_LT(plain->getDescender(), 0);
    EXPECT_GE(plain->getLineHeight(), plain->getAscender() - plain->getDescender() - 1);

    RenderedGlyph a;
    ASSERT_TRUE(outlined->renderGlyph(U'H', a));
    EXPECT_GT(a.advance, 10);
    ASSERT_GT(a.fill.width, 0);
    // the stroke grows the glyph by about the outline width on each side
    EXPECT_NEAR(a.outline.width, a.fill.width + 6, 2);
    EXPECT_NEAR(a.outline.height, a.fill.height + 6, 2);
    // The outline starts 3 further left and 3 higher; top grows upwards, hence the plus.
    EXPECT_NEAR(a.outline.left, a.fill.left - 3, 1);
    EXPECT_NEAR(a.outline.top, a.fill.top + 3, 1);
    // every solid fill pixel is covered by the outline (drawn under it), and the outline reaches
    // beyond the fill's left edge
    const int dx = a.fill.left - a.outline.left;
    // dx and dy lead from a fill pixel to the same spot in the outline bitmap, about 3 each here.
    // Rows count downwards from top, so the subtraction is the other way round than for dx.
    const int dy = a.outline.top - a.fill.top;
    int beyond = 0;
    for (int y = 0; y < a.fill.height; ++y) {
        for (int x = 0; x < a.fill.width; ++x) {
            if (at(a.fill, x, y) == 255) {
                ASSERT_GT(at(a.outline, x + dx, y + dy), 200) << x << "," << y;
            }
        }
        // Two pixels left of the fill lies inside a 3-pixel outline wherever the fill touches its
        // left edge. The straight left stem of the H makes that true for enough rows to pass the
        // half-height check.
        if (at(a.outline, dx - 2, y + dy) > 128)
            ++beyond;
    }
    EXPECT_GT(beyond, a.fill.height / 2);

    RenderedGlyph noOutline;
    ASSERT_TRUE(plain->renderGlyph(U'H', noOutline));
    // The outline is a picture of its own: without one its width is 0, and the fill is as wide as
    // before.
    EXPECT_EQ(noOutline.outline.width, 0);
    EXPECT_EQ(noOutline.fill.width, a.fill.width);
}

TEST_F(FontFreeTypeTest, AccentsAndIdeographsWhereTheFontHasThem) {
    RefPtr<FontFreeType> latin = FontFreeType::create(kDejaVu, 20, 0);
    ASSERT_TRUE(latin);
    EXPECT_TRUE(latin->hasGlyph(U'\u00e9'));
    EXPECT_FALSE(latin->hasGlyph(U'\u4e2d'));
    RenderedGlyph g;
    EXPECT_FALSE(latin->renderGlyph(U'\u4e2d', g));

    // The checks above have already run, so skipping here drops only the part that needs the
    // second font.
    if (access(kCjk, R_OK) != 0) {
        GTEST_SKIP() << "no CJK font installed";
    }
    RefPtr<FontFreeType> cjk = FontFreeType::create(kCjk, 20, 0);
    ASSERT_TRUE(cjk);
    // the atlas takes what the first font lacks from the next
    RefPtr<FontAtlas> atlas = FontAtlas::create({latin, cjk});
    const FontAtlas::Letter* e = atlas->getLetter(U'\u00e9');
    const FontAtlas::Letter* zhong = atlas->getLetter(U'\u4e2d');
    ASSERT_TRUE(e && zhong);
    // Each letter records the font it came from: the accent is found in the first font of the
    // list, the ideograph only in the second.
    EXPECT_EQ(e->font, latin.get());
    EXPECT_EQ(zhong->font, cjk.get());
    EXPECT_GT(zhong->fill.rect.size.width, 10);
    EXPECT_EQ(atlas->getLetter(U'\U0010FFFD'), nullptr);
}

TEST_F(FontFreeTypeTest, AtlasKeepsGlyphsApartAndCoverageIsWhite) {
    RefPtr<FontAtlas> atlas = FontAtlas::create({FontFreeType::create(kDejaVu, 24, 2)});
    ASSERT_TRUE(atlas);
    const FontAtlas::Letter* a = atlas->getLetter(U'A');
    const FontAtlas::Letter* b = atlas->getLetter(U'B');
    ASSERT_TRUE(a && b);
    EXPECT_EQ(atlas->getLetter(U'A'), a);  // rendered once
    // Fill and outline lie side by side on the page; if they overlapped, drawing one would pick up
    // pixels of the other.
    EXPECT_FALSE(a->fill.rect.intersectsRect(a->outline.rect));
    EXPECT_FALSE(a->outline.rect.intersectsRect(b->fill.rect));
    EXPECT_EQ(atlas->getLetter(U' ')->fill.page, -1);  // nothing to draw for a space

    const Image& page = atlas->getPageImage(0);
    int solid = 0;
    for (int y = 0; y < static_cast<int>(a->fill.rect.size.height); ++y) {
        for (int x = 0; x < static_cast<int>(a->fill.rect.size.width); ++x) {
            const Color4B c = page.getPixel(static_cast<int>(a->fill.rect.origin.x) + x,
                                            static_cast<int>(a->fill.rect.origin.y) + y);
            // White premultiplied by coverage: a half-covered edge pixel is (128, 128, 128, 128),
            // which a text colour can tint by multiplication.
            ASSERT_TRUE(c.r == c.a && c.g == c.a && c.b == c.a);
            solid += c.a == 255;
        }
    }
    // An empty rectangle would also pass the equality check above, since 0 equals 0, so some solid
    // pixels are required.
    EXPECT_GT(solid, 20);
}

// The fallback outline (for glyphs the stroker cannot take) is the round max filter, done row by
// row of the disc so its cost grows with the radius, not its square; past its bound the radius is
// cut (a radius of 100,000 once asked for a 200,000-pixel-wide bitmap).
TEST_F(FontFreeTypeTest, FallbackOutlineIsTheRoundMaxFilterAndItsRadiusIsBounded) {
    // Follows the definition directly: every output pixel takes the largest input value within the
    // radius. The output has a border of radius pixels on each side, so subtracting radius leads
    // back to input coordinates, and at() supplies 0 beyond the input. It probes (2 * radius + 1)
    // squared offsets a pixel, 289 at radius 8, which is fine only for small pictures.
    const auto reference = [](const GlyphBitmap& in, int radius) {
        GlyphBitmap out;
        out.width = in.width + 2 * radius;
        out.height = in.height + 2 * radius;
        out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                for (int dy = -radius; dy <= radius; ++dy)
                    for (int dx = -radius; dx <= radius; ++dx)
                        if (dx * dx + dy * dy <= radius * radius) {
                            uint8_t& best = out.pixels[static_cast<size_t>(y) * out.width + x];
                            best = std::max(best, at(in, x - radius + dx, y - radius + dy));
                        }
        return out;
    };
    // A fixed seed lets a failure be repeated with the same bitmaps.
    Random::seed(16);
    for (int radius : {0, 1, 2, 3, 5, 8}) {
        for (int size : {1, 7, 20}) {
            SCOPED_TRACE("radius " + std::to_string(radius) + ", size " + std::to_string(size));
            GlyphBitmap in;
            in.width = size;
            // Taller than wide, so swapped axes would show up.
            in.height = size + 3;
            in.left = 2;
            in.top = 9;
            // About three pixels in four are 0; in a dense picture nearly every maximum would be
            // high and errors in the disc's shape could hide.
            for (int i = 0; i < in.width * in.height; ++i)
                in.pixels.push_back(
                    static_cast<uint8_t>(Random::next() % 4 == 0 ? Random::next() : 0));
            const GlyphBitmap got = FontFreeType::dilate(in, radius);
            const GlyphBitmap want = reference(in, radius);
            EXPECT_EQ(got.width, want.width);
            EXPECT_EQ(got.height, want.height);
            EXPECT_EQ(got.left, in.left - radius);
            EXPECT_EQ(got.top, in.top + radius);
            EXPECT_EQ(got.pixels, want.pixels);
        }
    }

    GlyphBitmap dot;
    dot.width = dot.height = 1;
    dot.pixels = {255};
    // One dot grows into a disc centred on (limit, limit), so the disc touches row 0 at column
    // limit.
    const GlyphBitmap bounded = FontFreeType::dilate(dot, 100000);
    const int limit = FontFreeType::kMaxFallbackOutline;
    EXPECT_EQ(bounded.width, 1 + 2 * limit);
    EXPECT_EQ(at(bounded, limit, 0), 255);  // the top of the disc
    EXPECT_EQ(at(bounded, 0, 0), 0);        // its corner is outside
}

TEST_F(FontFreeTypeTest, BadFontFilesGiveNull) {
    char dir[] = "/tmp/fontXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string junk = std::string(dir) + "/junk.ttf";
    FILE* f = fopen(junk.c_str(), "wb");
    fputs("this is not a font", f);
    fclose(f);
    // Covers a file with the wrong content, then a missing file, then a good font asked for at
    // size 0.
    EXPECT_EQ(FontFreeType::create(junk, 20, 0), nullptr);
    EXPECT_EQ(FontFreeType::create(std::string(dir) + "/missing.ttf", 20, 0), nullptr);
    EXPECT_EQ(FontFreeType::create(kDejaVu, 0, 0), nullptr);
    // rmdir removes only an empty directory, so the file has to go first.
    remove(junk.c_str());
    rmdir(dir);
}
