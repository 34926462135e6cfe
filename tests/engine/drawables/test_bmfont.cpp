/*
 * Parses a BMFont description in text form and checks the line metrics, page file names, glyphs
 * looked up by code point and kerning pairs that come out. A second test gives input that must
 * yield no font at all.
 */
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/drawables/BMFontConfiguration.h"

using namespace engine;

namespace {

// The parser has to cope with CRLF line ends, a quoted file name holding a space, runs of spaces
// between fields, a negative offset and a char line without chnl.
const char* kFont =
    "info face=\"Digits\" size=32 bold=0 italic=0 charset=\"\" unicode=1 padding=0,0,0,0\r\n"
    "common lineHeight=36 base=29 scaleW=128 scaleH=64 pages=1 packed=0\r\n"
    "page id=0 file=\"digits page.png\"\r\n"
    "chars count=2\r\n"
    "char id=48   x=2  y=3  width=18 height=26 xoffset=1 yoffset=4 xadvance=20 page=0 chnl=15\r\n"
    "char id=233  x=22 y=3  width=16 height=30 xoffset=0 yoffset=-1 xadvance=17 page=0\r\n"
    "kernings count=1\r\n"
    "kerning first=48 second=233 amount=-2\r\n";

}  // namespace

TEST(BMFontConfiguration, ReadsCommonPagesGlyphsAndKerning) {
    RefPtr<BMFontConfiguration> font = BMFontConfiguration::createWithString(kFont, "fonts/");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->getLineHeight(), 36);
    EXPECT_EQ(font->getBase(), 29);
    EXPECT_EQ(font->getFontSize(), 32);
    EXPECT_EQ(font->getPageSize(), Size(128, 64));
    ASSERT_EQ(font->getPageFiles().size(), 1u);
    // The second argument of createWithString is put in front of the page name.
    EXPECT_EQ(font->getPageFiles()[0], "fonts/digits page.png");

    const auto* zero = font->getGlyph(U'0');
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->rect, Rect(2, 3, 18, 26));
    EXPECT_EQ(zero->xOffset, 1);
    EXPECT_EQ(zero->yOffset, 4);
    EXPECT_EQ(zero->xAdvance, 20);
    ASSERT_NE(font->getGlyph(U'\u00e9'), nullptr);
    EXPECT_EQ(font->getGlyph(U'\u00e9')->yOffset, -1);
    EXPECT_EQ(font->getGlyph(U'1'), nullptr);
    // Kerning belongs to an ordered pair: 48 then 233 gives -2, while the reverse has no line and
    // gives 0.
    EXPECT_EQ(font->getKerning(U'0', U'\u00e9'), -2);
    EXPECT_EQ(font->getKerning(U'\u00e9', U'0'), 0);
    AutoreleasePool::getInstance().clear();
}

TEST(BMFontConfiguration, RejectsTextWithoutCommonLineOrGlyphs) {
    // In turn: no text, a glyph without a common line, a common line without glyphs, and a path
    // that does not exist.
    EXPECT_EQ(BMFontConfiguration::createWithString("", ""), nullptr);
    EXPECT_EQ(BMFontConfiguration::createWithString("char id=48 x=0 y=0 width=1 height=1", ""),
              nullptr);
    EXPECT_EQ(BMFontConfiguration::createWithString("common lineHeight=10 base=8", ""), nullptr);
    EXPECT_EQ(BMFontConfiguration::create("/nonexistent/font.fnt"), nullptr);
}
