/*
 * Checks text labels through what they report: content size, line count, the quads of each batch,
 * and the renderer's counters after drawing. Typically a test builds a label, changes a property
 * such as its string, outline or font, and reads the size or quads again, so a change must show up
 * on the next read. Each batch carries one texture, which several tests use to tell whether labels
 * share a glyph page. Some tests replace the log sink or the file search paths, which are shared
 * by the whole process and have to be put back afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/drawables/FontAtlasCache.h"
#include "engine/drawables/Label.h"
#include "engine/renderer/Renderer.h"

using namespace engine;

namespace {

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class LabelTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Sinks set by the tests capture local vectors by reference. Resetting here also covers a
        // test that an ASSERT ends early; a sink left in place would write to a vector that is
        // gone.
        setLogSink(nullptr);
        AutoreleasePool::getInstance().clear();
    }
};

// Each visible letter has one quad per layer and a space has none, so "Hi" counts 2 plain, 4 with
// an outline and 6 with a shadow as well.
size_t quadCount(Label* label) {
    size_t n = 0;
    for (const auto& batch : label->getBatches())
        n += batch.quads.size();
    return n;
}

// Bounds of every quad of the label (node space).
Rect quadBounds(Label* label) {
    // The limits start inside out so that the first quad replaces them all; a label without quads
    // gives a rectangle of negative size. Reading only bl and tr is enough while the quads are
    // upright.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const auto& batch : label->getBatches()) {
        for (const Quad& q : batch.quads) {
            x0 = std::min(x0, q.bl.x);
            y0 = std::min(y0, q.bl.y);
            x1 = std::max(x1, q.tr.x);
            y1 = std::max(y1, q.tr.y);
        }
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace

TEST_F(LabelTest, ContentSizeIsTheTextBox) {
    RefPtr<Label> label = Label::createWithTTF("Crumb", kDejaVu, 24);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getLabelType(), Label::Type::TTF);
    EXPECT_EQ(label->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    const Size one = label->getContentSize();
    EXPECT_GT(one.width, 40);
    EXPECT_NEAR(one.height, label->getLineHeight(), 0.01);
    // the glyphs stay inside the box
    const Rect ink = quadBounds(label);
    // The margin of 1 leaves room for glyph edges that reach slightly past the measured box.
    EXPECT_GE(ink.getMinX(), -1);
    EXPECT_LE(ink.getMaxX(), one.width + 1);
    EXPECT_GE(ink.getMinY(), -1);
    EXPECT_LE(ink.getMaxY(), one.height + 1);

    label->setString("Crumb\nvale");
    EXPECT_EQ(label->getStringNumLines(), 2);
    EXPECT_NEAR(label->getContentSize().height, 2 * label->getLineHeight(), 0.01);
    // A line height set by hand replaces the font's own: 2 lines * 40 = 80.
    label->setLineHeight(40);
    EXPECT_NEAR(label->getContentSize().height, 80, 0.01);

    // fixed dimensions win; text wraps inside them
    label->setString("the quick brown fox jumps");
    label->setDimensions(100, 150);
    EXPECT_EQ(label->getContentSize(), Size(100, 150));
    EXPECT_GE(label->getStringNumLines(), 3);
    // The content size is fixed now and would hide a line that runs over, so the widths are
    // checked line by line.
    for (float w : label->getLayout().lineWidths)
        EXPECT_LE(w, 100);
}

TEST_F(LabelTest, AlignmentMovesTheInkInsideTheBox) {
    RefPtr<Label> label = Label::createWithTTF("ab", kDejaVu, 20, Size(200, 100));
    // Without an alignment the ink sits at the top left. The y axis points up, so the top of the
    // box is near y = 100 and the bottom near 0.
    const Rect topLeft = quadBounds(label);
    label->setAlignment(TextHAlignment::RIGHT, TextVAlignment::BOTTOM);
    const Rect bottomRight = quadBounds(label);
    label->setAlignment(TextHAlignment::CENTER, TextVAlignment::CENTER);
    const Rect centre = quadBounds(label);
    EXPECT_LT(topLeft.getMinX(), 5);
    EXPECT_GT(topLeft.getMaxY(), 85);
    EXPECT_GT(bottomRight.getMaxX(), 195);
    EXPECT_LT(bottomRight.getMinY(), 10);
    EXPECT_NEAR(centre.getMidX(), 100, 2);
    // The vertical margin is wider because the line is centred, not the ink: "ab" has no
    // descender, so its ink need not lie in the middle of the line.
    EXPECT_NEAR(centre.getMidY(), 50, 6);
}

TEST_F(LabelTest, OutlineAndShadowAddLayersUnderTheFill) {
    RefPtr<Label> label = Label::createWithTTF("Hi", kDejaVu, 30);
    // Measured before any effect; it is the base for the sizes below and must come back exactly
    // once the effects are off.
    const Size plain = label->getContentSize();
    EXPECT_EQ(quadCount(label), 2u);

    label->enableOutline(Color4B(255, 0, 0, 255), 3);
    EXPECT_EQ(label->getOutlineSize(), 3);
    EXPECT_EQ(label->getTTFConfig().outlineSize, 3);
    // The outline adds 3 on both sides of the whole text, 6 in each direction, and not 6 for each
    // letter.
    EXPECT_NEAR(label->getContentSize().width, plain.width + 6, 0.01);
    EXPECT_NEAR(label->getContentSize().height, plain.height + 6, 0.01);
    EXPECT_EQ(quadCount(label), 4u);

    label->enableShadow(Color4B(0, 0, 0, 255), Size(4, -4), 0);
    ASSERT_EQ(quadCount(label), 6u);
    // drawing order: shadow, outline, fill; all from one atlas page, so one batch
    ASSERT_EQ(label->getBatches().size(), 1u);
    // Two letters a layer, so shadow, outline and fill start at index 0, 2 and 4, each with the H.
    const auto& quads = label->getBatches()[0].quads;
    EXPECT_EQ(quads[0].tl.color, Color4B(0, 0, 0, 255));
    EXPECT_EQ(quads[2].tl.color, Color4B(255, 0, 0, 255));
    EXPECT_EQ(quads[4].tl.color, Color4B(255, 255, 255, 255));
    // The shadow is offset from the outline layer beneath the same letter: 4 to the right and,
    // with y pointing up, 4 down.
    EXPECT_FLOAT_EQ(quads[0].tl.x - quads[2].tl.x, 4);
    EXPECT_FLOAT_EQ(quads[0].tl.y - quads[2].tl.y, -4);
    // the outline quad is larger than the fill quad around it
    EXPECT_LT(quads[2].tl.x, quads[4].tl.x);
    EXPECT_GT(quads[2].tr.x, quads[4].tr.x);

    // colour is premultiplied and follows opacity
    label->setTextColor(Color4B(200, 100, 0, 255));
    label->setOpacity(128);
    // The batches are fetched again because `quads` was taken before the colour and opacity
    // changed. The expected values are 200 * 128 / 255, about 100, and 100 * 128 / 255, about 50.
    const Color4B fill = label->getBatches()[0].quads[4].tl.color;
    EXPECT_EQ(fill.a, 128);
    EXPECT_NEAR(fill.r, 100, 1);
    EXPECT_NEAR(fill.g, 50, 1);

    // Takes off outline and shadow together, from 6 quads straight back to 2.
    label->disableEffect();
    EXPECT_EQ(label->getOutlineSize(), 0);
    EXPECT_EQ(quadCount(label), 2u);
    EXPECT_EQ(label->getContentSize(), plain);
}

// A damaged style file can ask for any outline; one wider than a quarter of the font size would
// cost the glyph renderer gigabytes, so it is drawn at that bound, with a line naming the value.
TEST_F(LabelTest, OutlineIsBoundedByTheFontSizeWithALogLine) {
    std::vector<std::string> lines;
    setLogSink([&lines](LogPriority, const std::string&, const std::string& text) {
        lines.push_back(text);
    });
    struct Case {
        const char* name;
        float fontSize;
        int asked;
        int drawn;
    };
    // The bound is a quarter of the font size: 40 / 4 = 10 and 56 / 4 = 14. Size 2 would give 0.5
    // and is raised to 1, while size 300 would give 75 and stops at kMaxOutlineSize.
    const Case cases[] = {
        {"ordinary", 30, 3, 3},
        {"at the bound", 40, 10, 10},
        {"wide", 40, 20000, 10},
        {"huge", 56, 100000, 14},
        {"tiny font keeps one pixel", 2, 5, 1},
        {"large font stops at 64", 300, 500, Label::kMaxOutlineSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty list, so a line logged for an earlier case cannot count
        // for this one.
        lines.clear();
        RefPtr<Label> label = Label::createWithTTF("Hi", kDejaVu, c.fontSize);
        label->enableOutline(Color4B::BLACK, c.asked);
        EXPECT_EQ(label->getOutlineSize(), c.drawn);
        EXPECT_EQ(label->getTTFConfig().outlineSize, c.drawn);
        EXPECT_EQ(quadCount(label), 4u);
        const bool named = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(std::to_string(c.asked)) != std::string::npos;
        });
        // Works both ways: a cut outline must be logged with the value asked for, and one drawn as
        // asked must leave no line containing that number.
        EXPECT_EQ(named, c.asked != c.drawn);

        // the same bound through a font configuration and through the system font
        RefPtr<Label> configured =
            Label::createWithTTF(TTFConfig(kDejaVu, c.fontSize, c.asked), "Hi");
        EXPECT_EQ(configured->getOutlineSize(), c.drawn);
        RefPtr<Label> system = Label::createWithSystemFont("Hi", "", c.fontSize);
        system->enableOutline(Color4B::BLACK, c.asked);
        EXPECT_EQ(system->getOutlineSize(), c.drawn);
    }
}

// One glyph page per font file: labels of one font at any size or outline batch together.
TEST_F(LabelTest, LabelsOfOneFontShareAGlyphPage) {
    RefPtr<Label> a = Label::createWithTTF("same", kDejaVu, 18);
    RefPtr<Label> b = Label::createWithTTF("same", kDejaVu, 18);
    RefPtr<Label> bigger = Label::createWithTTF("0123", kDejaVu, 64);
    RefPtr<Label> bold = Label::createWithTTF("same", kDejaVuBold, 18);
    // Comparing textures shows which page a label draws from. Size makes no difference, but the
    // bold face is another font file and has its own page.
    EXPECT_EQ(a->getBatches()[0].texture, b->getBatches()[0].texture);
    EXPECT_EQ(a->getBatches()[0].texture, bigger->getBatches()[0].texture);
    EXPECT_NE(a->getBatches()[0].texture, bold->getBatches()[0].texture);
    // The outline needs new glyph pictures, and these too must land on the page already in use.
    b->enableOutline(Color4B::BLACK, 1);
    EXPECT_EQ(a->getBatches()[0].texture, b->getBatches()[0].texture);

    // Glyphs of each size keep their own place on the shared page.
    const std::vector<Label::Batch>& small = a->getBatches();
    const std::vector<Label::Batch>& big = bigger->getBatches();
    ASSERT_EQ(small.size(), 1u);
    ASSERT_EQ(big.size(), 1u);
    for (const Quad& s : small[0].quads) {
        for (const Quad& g : big[0].quads) {
            // Texture areas of one glyph from each label, taken from tl to br because u and v both
            // grow that way. Any overlap would mean that one size was written over the other.
            const Rect su(s.tl.u, s.tl.v, s.br.u - s.tl.u, s.br.v - s.tl.v);
            const Rect gu(g.tl.u, g.tl.v, g.br.u - g.tl.u, g.br.v - g.tl.v);
            EXPECT_FALSE(su.intersectsRect(gu));
        }
    }
    Renderer renderer;
    renderer.beginFrame(Mat4::orthographic(0, 1000, -100, 900, -1, 1));
    for (Label* label : {a.get(), bigger.get()}) {
        label->draw(&renderer, Mat4::translation(10, 10, 0), 0);
    }
    renderer.endFrame();
    // Two labels of different sizes, drawn one after the other from the same page, are merged into
    // a single draw call.
    EXPECT_EQ(renderer.getStats().drawCalls, 1u);
}

// A label size dropped and made again (a dialog each game) finds its glyphs where they were,
// instead of rendering them anew onto the pages a label still in use keeps.
TEST_F(LabelTest, ASizeMadeAgainAfterAPurgeReusesItsGlyphs) {
    // Keeps the font's page in use through the purge. If nothing held it, a page started afresh
    // could put the glyphs in the same places and the comparison would prove little.
    RefPtr<Label> kept = Label::createWithTTF("score", kDejaVu, 21);
    // Collects four texture coordinates per quad in drawing order, so two lists match only if each
    // glyph lies at the same place on its page.
    auto uvsOf = [](Label& label) {
        std::vector<float> uvs;
        for (const Label::Batch& batch : label.getBatches()) {
            for (const Quad& q : batch.quads) {
                uvs.insert(uvs.end(), {q.tl.u, q.tl.v, q.br.u, q.br.v});
            }
        }
        return uvs;
    };
    std::vector<float> first;
    {
        RefPtr<Label> dialog = Label::createWithTTF("0123456789", kDejaVu, 47);
        first = uvsOf(*dialog);
    }
    // The order matters: the dialog's reference ended with its scope, clearing the pool lets go of
    // what is left there, and only then can the purge find the size unused.
    AutoreleasePool::getInstance().clear();
    FontAtlasCache::purgeUnused();
    RefPtr<Label> again = Label::createWithTTF("0123456789", kDejaVu, 47);
    EXPECT_EQ(uvsOf(*again), first);
}

TEST_F(LabelTest, BadFontFileLogsAndFallsBackToTheSystemFont) {
    std::vector<std::string> lines;
    setLogSink([&lines](LogPriority, const std::string&, const std::string& text) {
        lines.push_back(text);
    });
    RefPtr<Label> label = Label::createWithTTF("still shown", "/nonexistent/font.ttf", 20);
    ASSERT_TRUE(label);
    EXPECT_FALSE(lines.empty());
    EXPECT_EQ(quadCount(label), 10u);  // every letter but the space
    EXPECT_GT(label->getContentSize().width, 50);
    // A failed change returns false and leaves the label drawing with the font it had.
    EXPECT_FALSE(label->setTTFConfig(TTFConfig("/nonexistent/other.ttf", 20)));
    EXPECT_EQ(quadCount(label), 10u);
}

TEST_F(LabelTest, SystemFontShowsAccentsAndIdeographs) {
    RefPtr<Label> label = Label::createWithSystemFont("caf\xc3\xa9", "Arial", 24);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getLabelType(), Label::Type::SYSTEM);
    // The string is 5 bytes of UTF-8, but the length counts characters: the two bytes \xc3\xa9 are
    // one letter.
    EXPECT_EQ(label->getStringLength(), 4);
    EXPECT_EQ(quadCount(label), 4u);
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 24);

    label->setString("\xe6\x9a\x82\xe5\x81\x9c");  // "paused" in Chinese
    // Ideographs depend on a fallback font being installed, so they are checked only where one was
    // found.
    if (!FontAtlasCache::getFallbackFontPaths().empty()) {
        EXPECT_EQ(quadCount(label), 2u);
        EXPECT_GT(label->getContentSize().width, 40);
    }
}

TEST_F(LabelTest, DrawQueuesOneCommandPerBatch) {
    Renderer renderer;  // no device: queues and counts
    RefPtr<Label> label = Label::createWithTTF("batch me", kDejaVu, 16);
    label->enableOutline(Color4B::BLACK, 2);
    renderer.beginFrame(Mat4::IDENTITY);
    label->draw(&renderer, Mat4::IDENTITY, 0);
    renderer.endFrame();
    // "batch me" has 7 visible letters, which with outline and fill make 14 quads; they share one
    // page and so need a single command.
    EXPECT_EQ(renderer.getStats().commands, 1u);
    EXPECT_EQ(renderer.getStats().quads, 14u);
}

TEST_F(LabelTest, BitmapFontLabelsPlaceGlyphsFromTheFntFile) {
    const std::string fixtures =
        std::string(CRUMBVALE_SOURCE_DIR) + "/tests/engine/drawables/fixtures/";
    RefPtr<Label> label = Label::createWithBMFont(fixtures + "digits.fnt", "10 0");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getLabelType(), Label::Type::BMFONT);
    // advances 13 - 1 (kerning) + 14 + 6 + 14, one line of 18
    EXPECT_EQ(label->getContentSize(), Size(46, 18));
    ASSERT_EQ(label->getBatches().size(), 1u);
    const auto& quads = label->getBatches()[0].quads;
    ASSERT_EQ(quads.size(), 3u);  // the space has no picture
    // '1' at pen 0: left = xoffset 1, top = line top - yoffset 3
    EXPECT_FLOAT_EQ(quads[0].tl.x, 1);
    // The line is 18 high, so its top is at y = 18 and the glyph's at 18 - 3 = 15. It ends at 3,
    // which makes it 12 tall.
    EXPECT_FLOAT_EQ(quads[0].tl.y, 15);
    EXPECT_FLOAT_EQ(quads[0].br.y, 3);
    // The glyph starts at pixel (17, 3) of a 32 x 16 page; dividing by the page size gives the
    // texture coordinates.
    EXPECT_FLOAT_EQ(quads[0].tl.u, 17.0f / 32);
    EXPECT_FLOAT_EQ(quads[0].tl.v, 3.0f / 16);
    EXPECT_FLOAT_EQ(quads[1].tl.x, 12);  // after the kerned advance

    std::vector<std::string> lines;
    setLogSink([&lines](LogPriority, const std::string&, const std::string& text) {
        lines.push_back(text);
    });
    EXPECT_EQ(Label::createWithBMFont(fixtures + "nopage.fnt", "0"), nullptr);
    EXPECT_EQ(Label::createWithBMFont(fixtures + "absent.fnt", "0"), nullptr);
    // Two fonts failed to load, so at least two lines are expected.
    EXPECT_GE(lines.size(), 2u);
    // a failed switch keeps the font the label had
    EXPECT_FALSE(label->setBMFontFilePath(fixtures + "absent.fnt"));
    EXPECT_EQ(label->getContentSize(), Size(46, 18));
}

TEST_F(LabelTest, SystemFontFamilyShippedUnderFontsIsPreferred) {
    char dir[] = "/tmp/fontsXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    FileUtils* files = FileUtils::getInstance();
    ASSERT_TRUE(files->createDirectory(std::string(dir) + "/fonts"));
    // The made-up family is a copy of the bold font, stored under the name that the label will ask
    // for.
    const std::string brand = std::string(dir) + "/fonts/Brand.ttf";
    ASSERT_TRUE(files->writeDataToFile(files->getDataFromFile(kDejaVuBold), brand));
    // Other tests look up files through the same search paths, so the list is saved here and
    // restored at the end.
    const std::vector<std::string> saved = files->getSearchPaths();
    files->addSearchPath(std::string(dir) + "/", true);

    RefPtr<Label> family = Label::createWithSystemFont("Aa", "Brand", 22);
    RefPtr<Label> direct = Label::createWithTTF("Aa", brand, 22);
    RefPtr<Label> unknown = Label::createWithSystemFont("Aa", "NoSuchFamily", 22);
    // The texture tells which file was opened: asking for the family "Brand" leads to the same
    // page as opening the copy by its full path, while an unknown family ends up on a different
    // one.
    EXPECT_EQ(family->getBatches()[0].texture, direct->getBatches()[0].texture);
    EXPECT_NE(unknown->getBatches()[0].texture, direct->getBatches()[0].texture);

    files->setSearchPaths(saved);
    files->removeDirectory(dir);
}
