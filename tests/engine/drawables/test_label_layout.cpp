#include <gtest/gtest.h>

#include <algorithm>

#include "engine/drawables/LabelLayout.h"

using engine::LabelLayout;
using engine::TextHAlignment;
using engine::TextVAlignment;

namespace {

// A pretend font: every letter 10 wide, a space 5, ideographs 20; line height 20, ascender 15.
float advance(char32_t c) {
    if (c == U' ')
        return 5;
    if (LabelLayout::isBreakAnywhere(c))
        return 20;
    if (c == U'#')
        return -1;  // a glyph the font lacks
    return 10;
}

LabelLayout::Input input(const std::string& text, float width = 0, float height = 0) {
    LabelLayout::Input in;
    in.text = LabelLayout::decodeUtf8(text);
    in.width = width;
    in.height = height;
    in.lineHeight = 20;
    in.ascender = 15;
    in.descender = -5;
    return in;
}

std::vector<std::u32string> lines(const LabelLayout::Result& r) {
    std::vector<std::u32string> out(r.lineWidths.size());
    for (const auto& g : r.glyphs) {
        out[static_cast<size_t>(g.line)].push_back(g.code);
    }
    return out;
}

LabelLayout::Result run(const LabelLayout::Input& in) {
    return LabelLayout::layout(in, advance, nullptr);
}

}  // namespace

TEST(LabelLayout, ContentSizeFollowsTextWithoutDimensions) {
    auto r = run(input("abc\nab"));
    EXPECT_EQ(r.contentSize.width, 30);
    EXPECT_EQ(r.contentSize.height, 40);
    ASSERT_EQ(r.glyphs.size(), 5u);
    // first baseline = top - ascender; second one line height lower
    EXPECT_EQ(r.glyphs[0].pen.y, 25);
    EXPECT_EQ(r.glyphs[3].pen.y, 5);

    auto empty = run(input(""));
    EXPECT_EQ(empty.contentSize.width, 0);
    EXPECT_EQ(empty.contentSize.height, 0);
    EXPECT_TRUE(empty.glyphs.empty());
}

TEST(LabelLayout, DimensionsFixTheBoxAndAlignmentPlacesLines) {
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        float firstX;
        float baseline;
    };
    // box 100 x 60, text "ab" is 20 wide and one 20-high line
    const Case cases[] = {
        {TextHAlignment::LEFT, TextVAlignment::TOP, 0, 45},
        {TextHAlignment::CENTER, TextVAlignment::CENTER, 40, 25},
        {TextHAlignment::RIGHT, TextVAlignment::BOTTOM, 80, 5},
    };
    for (const Case& c : cases) {
        auto in = input("ab", 100, 60);
        in.hAlignment = c.h;
        in.vAlignment = c.v;
        auto r = run(in);
        EXPECT_EQ(r.contentSize.width, 100);
        EXPECT_EQ(r.contentSize.height, 60);
        ASSERT_EQ(r.glyphs.size(), 2u);
        EXPECT_EQ(r.glyphs[0].pen.x, c.firstX) << static_cast<int>(c.h);
        EXPECT_EQ(r.glyphs[0].pen.y, c.baseline) << static_cast<int>(c.v);
    }
}

TEST(LabelLayout, WrapsAtSpacesThenInsideLongWordsAndBetweenIdeographs) {
    // "aaa bbb" = 30 + 5 + 30: at width 50 the second word moves down, the space is dropped
    auto words = run(input("aaa bbb", 50));
    EXPECT_EQ(lines(words), (std::vector<std::u32string>{U"aaa", U"bbb"}));
    EXPECT_EQ(words.lineWidths, (std::vector<float>{30, 30}));
    EXPECT_EQ(words.contentSize.width, 50);
    EXPECT_EQ(words.contentSize.height, 40);

    // one word wider than the line is cut between letters
    auto longWord = run(input("abcdefg", 30));
    EXPECT_EQ(lines(longWord), (std::vector<std::u32string>{U"abc", U"def", U"g"}));

    // ideographs break anywhere, without spaces
    auto cjk = run(input("\xe4\xbd\xa0\xe5\xa5\xbd\xe4\xb8\x96\xe7\x95\x8c", 45));
    EXPECT_EQ(lines(cjk), (std::vector<std::u32string>{U"\u4f60\u597d", U"\u4e16\u754c"}));

    // centred wrapped lines each centre on their own width
    auto centred = input("aaa bb", 50);
    centred.hAlignment = TextHAlignment::CENTER;
    auto c = run(centred);
    ASSERT_EQ(c.lineWidths.size(), 2u);
    EXPECT_EQ(c.glyphs[0].pen.x, 10);
    EXPECT_EQ(c.glyphs[3].pen.x, 15);
}

// Wrapping measures each character a bounded number of times, so a long text in a wide label
// costs time in proportion to its length (it once measured the whole line again per character).
TEST(LabelLayout, WrapMeasuresEachCharacterABoundedNumberOfTimes) {
    struct Case {
        const char* name;
        std::string text;
        float width;
    };
    std::string words;
    for (int i = 0; i < 8000; ++i) {
        words += "abcd ";
    }
    const Case cases[] = {
        {"wide label, one line", words, 1.0e7f},
        {"many short lines", words, 200},
        {"one long word cut everywhere", std::string(40000, 'x'), 95},
        {"ideographs",
         [] {
             std::string text;
             for (int i = 0; i < 10000; ++i) {
                 text += "\xe4\xbd\xa0";
             }
             return text;
         }(),
         300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t calls = 0;
        const auto counted = [&calls](char32_t code) {
            ++calls;
            return advance(code);
        };
        const auto in = input(c.text, c.width);
        const auto r = LabelLayout::layout(in, counted, nullptr);
        EXPECT_LE(calls, 8 * in.text.size());
        // no line wider than the label
        for (float width : r.lineWidths) {
            EXPECT_LE(width, c.width);
        }
        // and no letter lost: only spaces at the breaks are dropped
        const auto letters = [](auto first, auto last) {
            return std::count_if(first, last, [](char32_t code) { return code != U' '; });
        };
        const auto placed = std::count_if(r.glyphs.begin(), r.glyphs.end(),
                                          [](const auto& glyph) { return glyph.code != U' '; });
        EXPECT_EQ(placed, letters(in.text.begin(), in.text.end()));
    }
}

TEST(LabelLayout, PaddingAndMissingGlyphs) {
    auto in = input("a#b");
    in.padding = 2;  // an outline of 2
    auto r = run(in);
    EXPECT_EQ(r.glyphs.size(), 2u);  // '#' is not in the font
    EXPECT_EQ(r.contentSize.width, 24);
    EXPECT_EQ(r.contentSize.height, 24);
    EXPECT_EQ(r.glyphs[0].pen.x, 2);
    EXPECT_EQ(r.glyphs[1].pen.x, 12);
}

TEST(LabelLayout, KerningMovesTheNextGlyph) {
    auto r = LabelLayout::layout(input("AV"), advance, [](char32_t a, char32_t b) {
        return a == U'A' && b == U'V' ? -3.0f : 0.0f;
    });
    ASSERT_EQ(r.glyphs.size(), 2u);
    EXPECT_EQ(r.glyphs[1].pen.x, 7);
    EXPECT_EQ(r.contentSize.width, 17);
}

TEST(LabelLayout, DecodesUtf8AndReplacesBrokenSequences) {
    struct Case {
        std::string bytes;
        std::u32string code;
    };
    const Case cases[] = {
        {"caf\xc3\xa9", U"caf\u00e9"},
        {"\xe4\xb8\xad", U"\u4e2d"},
        {"\xf0\x9f\x8d\xaa", U"\U0001F36A"},
        {"a\xc3", U"a\uFFFD"},        // cut short
        {"\xc0\xaf", U"\uFFFD"},      // overlong
        {"\xed\xa0\x80", U"\uFFFD"},  // surrogate
        {"\xff"
         "b",
         U"\uFFFDb"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LabelLayout::decodeUtf8(c.bytes), c.code) << c.bytes;
    }
}
