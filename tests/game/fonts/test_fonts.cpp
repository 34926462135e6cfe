// Text styles from the style file and the labels built from them.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../GameTestEnvironment.h"
#include "config/FontsSingle.h"
#include "config/FontsTemplate.h"
#include "config/RapidJsonUtils.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/drawables/Label.h"

namespace {

using engine::Color4B;
using engine::Label;
using engine::TextHAlignment;
using engine::TextVAlignment;

// A style file in the editor's layout holding the given text nodes.
std::string styleFile(const std::string& children) {
    // The children are pasted between the array brackets unchecked, so callers pass
    // comma-separated nodes without brackets of their own. Malformed or odd nodes, such as a bare
    // string, get through to the parser as written.
    return R"({"Content": {"Content": {"ObjectData": {"Name": "Layer", "Children": [)" + children +
           "]}}}}";
}

// Collects the log lines tagged ZTUtils, so a test can check how many times a problem with the
// style file was reported as well as how the lookup ended.
class Fonts : public ::testing::Test {
protected:
    void SetUp() override {
        environment_.setUp();
        // The threshold is lowered to Debug so that messages below Info are counted too; TearDown
        // puts Info back for the tests that follow.
        engine::setLogPriority(engine::LogPriority::Debug);
        engine::setLogSink(
            [this](engine::LogPriority, const std::string& tag, const std::string& text) {
                if (tag == "ZTUtils") {
                    logLines.push_back(text);
                }
            });
    }
    // The sink goes first because its lambda holds a pointer to this fixture, which is destroyed
    // after TearDown. The pool is emptied before the environment is taken down, so autoreleased
    // labels do not outlive it.
    void TearDown() override {
        engine::setLogSink(nullptr);
        engine::setLogPriority(engine::LogPriority::Info);
        engine::AutoreleasePool::getInstance().clear();
        environment_.tearDown();
    }

    GameTestEnvironment environment_;
    // Grows over a whole test unless the test clears it, so loops over several files empty it at
    // the start of each round.
    std::vector<std::string> logLines;
};

bool sameColor(const Color4B& a, const Color4B& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST_F(Fonts, TheShippedStyleFileHasEveryStyleTheGameNames) {
    FontsSingle fonts;
    ASSERT_FALSE(fonts.getStyleText().empty());
    const char* names[] = {"defaultCssStyle",    "fonts_css1",         "fonts_css2",
                           "fonts_css3",         "fonts_css4",         "fonts_css_effect_1",
                           "fonts_css_effect_2", "fonts_css_effect_3", "fonts_css_effect_4",
                           "fonts_css_effect_5", "fonts_css_effect_6"};
    for (const char* name : names) {
        _fontsConfig config;
        ASSERT_TRUE(fonts.getFontsConfig(name, config)) << name;
        EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(config.fontFile)) << name;
        // A size of 0 means the style's own size is used, which is why the label is compared with
        // config.fontSize below; a non-zero argument would override it.
        Label* label = fonts.initLabelFromCssStyle(name, "+120", 0);
        // A font that is missing leaves the label in the system font, so the TTF type shows more
        // than the file's existence checked above.
        EXPECT_EQ(label->getLabelType(), Label::Type::TTF) << name << ": its font loads";
        EXPECT_FLOAT_EQ(label->getTTFConfig().fontSize, static_cast<float>(config.fontSize));
    }
    // The score pop-ups: bold, outlined, one colour per block colour.
    std::set<std::vector<int>> colors;
    for (int colour = 1; colour <= 6; ++colour) {
        const std::string fid = "fid_effect_" + std::to_string(colour);
        _fontsConfig config;
        ASSERT_TRUE(
            fonts.getFontsConfig(fonts.getCssStyleFromFontsTemplate(fid.c_str()).c_str(), config));
        EXPECT_EQ(config.fontFile, "fonts/GROBOLD.TTF");
        EXPECT_TRUE(config.outlineEnabled);
        EXPECT_GE(config.outlineSize, 2);
        // The set keeps one entry per distinct red, green and blue triple, so it reaches six
        // entries just when no two of the six styles share a text colour.
        colors.insert({config.textColor.r, config.textColor.g, config.textColor.b});
    }
    EXPECT_EQ(colors.size(), 6u);
    // Every font shipped carries its licence beside it.
    for (const char* licence : {"fonts/GROBOLD.LICENSE.txt", "fonts/Quicksand-Bold.LICENSE.txt"}) {
        EXPECT_NE(engine::FileUtils::getInstance()->getStringFromFile(licence).find(
                      "The goals of the Open Font License"),
                  std::string::npos)
            << licence;
    }
}

TEST_F(Fonts, AStyleWithNothingButItsNameTakesEveryDefault) {
    FontsSingle fonts(styleFile(R"({"Name": "bare"})"));
    _fontsConfig config;
    // Starting from a value that is not the default proves that the lookup writes the field: 99
    // has to become 14 even though the node has no FontSize.
    config.fontSize = 99;  // overwritten
    ASSERT_TRUE(fonts.getFontsConfig("bare", config));
    EXPECT_FALSE(config.isCustomSize);
    EXPECT_EQ(config.size.width, 0);
    EXPECT_EQ(config.size.height, 0);
    EXPECT_EQ(config.hAlignment, 0);
    EXPECT_EQ(config.vAlignment, 0);
    EXPECT_EQ(config.fontSize, 14);
    EXPECT_EQ(config.fontFile, "");
    EXPECT_FALSE(config.outlineEnabled);
    EXPECT_TRUE(sameColor(config.outlineColor, Color4B(255, 255, 255, 255)));
    EXPECT_EQ(config.outlineSize, 1);
    EXPECT_FALSE(config.shadowEnabled);
    EXPECT_TRUE(sameColor(config.shadowColor, Color4B(255, 255, 255, 255)));
    EXPECT_EQ(config.shadowOffset.x, 2);
    EXPECT_EQ(config.shadowOffset.y, -2);
    EXPECT_TRUE(sameColor(config.textColor, Color4B(255, 255, 255, 255)));
    EXPECT_EQ(config.anchorPoint.x, 0.5f);
    EXPECT_EQ(config.anchorPoint.y, 0.5f);
}

TEST_F(Fonts, MembersAreReadByKindWithMissingPartsDefaulted) {
    // Style s mixes valid members with partial and out-of-range ones, while t holds values of the
    // wrong kind. Each wrong value falls back on its own, without making the lookup fail or
    // spoiling its neighbours.
    FontsSingle fonts(styleFile(R"(
        {"Name": "s", "IsCustomSize": true, "Size": {"X": 120.5}, "FontSize": 30,
         "OutlineEnabled": 1, "ShadowEnabled": true, "ShadowOffsetX": 3.5, "ShadowOffsetY": -1,
         "CColor": {"R": 10, "G": 20.6}, "ShadowColor": {"R": -4, "G": 300, "B": 7},
         "AnchorPoint": {"ScaleX": 1}, "FontResource": {"Type": "Normal"}},
        {"Name": "t", "FontSize": 20.5, "IsCustomSize": "true", "OutlineSize": 3})"));
    _fontsConfig s;
    ASSERT_TRUE(fonts.getFontsConfig("s", s));
    EXPECT_TRUE(s.isCustomSize);
    // Only X is given, so the width is read and the height falls to 0 by itself.
    EXPECT_EQ(s.size.width, 120.5f);
    EXPECT_EQ(s.size.height, 0);
    EXPECT_EQ(s.fontSize, 30);
    EXPECT_FALSE(s.outlineEnabled) << "only the literal true counts";
    EXPECT_TRUE(s.shadowEnabled);
    EXPECT_EQ(s.shadowOffset.x, 3.5f);
    EXPECT_EQ(s.shadowOffset.y, -1);
    // Channels are rounded, not cut: 20.6 becomes 21. The missing blue and alpha each read 255, so
    // a partly given colour drifts towards white rather than black.
    EXPECT_TRUE(sameColor(s.textColor, Color4B(10, 21, 255, 255)));
    EXPECT_TRUE(sameColor(s.shadowColor, Color4B(0, 255, 7, 255))) << "channels kept in range";
    EXPECT_EQ(s.anchorPoint.x, 1);
    // This differs from a node with no AnchorPoint at all, which gets 0.5 on both axes: once the
    // object is there, its absent ScaleY reads 0.
    EXPECT_EQ(s.anchorPoint.y, 0) << "a key missing inside the anchor reads 0";
    EXPECT_EQ(s.fontFile, "") << "a font resource without a path names no file";

    _fontsConfig t;
    ASSERT_TRUE(fonts.getFontsConfig("t", t));
    // 20.5 is neither rounded nor cut to 20; the default 14 applies, unlike the colour channels,
    // which do accept fractions.
    EXPECT_EQ(t.fontSize, 14) << "a font size that is not a whole number is not read";
    // The text "true" in quotes is a string, so it counts no more than the number 1 does for the
    // outline in s.
    EXPECT_FALSE(t.isCustomSize);
    EXPECT_EQ(t.outlineSize, 3);
}

TEST_F(Fonts, AlignmentTextsOtherThanCentreMeanRightOrBottom) {
    // Codes are 0 for the default, 1 for centre and 2 for any other text, so even HT_Left gives 2.
    // An empty member leaves the key out of the node, and the bare 3 is a number rather than a
    // text; both give 0.
    const struct {
        const char* member;
        int expected;
    } cases[] = {
        {"", 0}, {R"("HT_Center")", 1}, {R"("HT_Left")", 2}, {R"("HT_Right")", 2}, {"3", 0},
    };
    for (const auto& c : cases) {
        const std::string h =
            *c.member ? std::string(R"(, "HorizontalAlignmentType": )") + c.member : std::string();
        std::string v = h;
        if (!v.empty()) {
            v = std::string(R"(, "VerticalAlignmentType": )") + c.member;
            // The vertical case reuses the horizontal text with its prefix swapped, so "HT_Center"
            // becomes "VT_Center". The number 3 has no prefix and stays as it is.
            const std::size_t at = v.find("HT_");
            if (at != std::string::npos) {
                v.replace(at, 3, "VT_");
            }
        }
        // Both fragments begin with their own comma, so they can follow the name directly, and an
        // empty one still leaves valid JSON: {"Name": "a"}.
        FontsSingle fonts(styleFile(R"({"Name": "a")" + h + R"(}, {"Name": "b")" + v + "}"));
        _fontsConfig a, b;
        ASSERT_TRUE(fonts.getFontsConfig("a", a));
        ASSERT_TRUE(fonts.getFontsConfig("b", b));
        EXPECT_EQ(a.hAlignment, c.expected) << c.member;
        EXPECT_EQ(b.vAlignment, c.expected) << c.member;
    }
}

TEST_F(Fonts, BrokenOrIncompleteStyleFilesFindNothingAndSayWhyOnce) {
    // The four ways to fail are text that is not JSON, a layer without Children, Children that is
    // an object instead of an array, and a root that is an array.
    const std::string files[] = {
        "{not json",
        R"({"Content": {"Content": {"ObjectData": {"Name": "Layer"}}}})",
        R"({"Content": {"Content": {"ObjectData": {"Children": {"Name": "x"}}}}})",
        R"([1, 2])",
    };
    for (const std::string& text : files) {
        logLines.clear();
        FontsSingle fonts(text);
        _fontsConfig config;
        config.fontSize = 77;
        EXPECT_FALSE(fonts.getFontsConfig("x", config)) << text;
        // The second lookup is there for the log count below: a broken file is reported once for
        // each FontsSingle, not once for each lookup.
        EXPECT_FALSE(fonts.getFontsConfig("x", config)) << text;
        EXPECT_EQ(config.fontSize, 77) << "left untouched";
        EXPECT_EQ(logLines.size(), 1u) << text;
        // Labels still come, in the system font.
        Label* label = fonts.initLabelFromCssStyle("x", "12", 0);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getLabelType(), Label::Type::SYSTEM);
    }

    // A file that parses but lacks the style, or names it twice (the first wins).
    FontsSingle fonts(styleFile(R"({"Name": "x", "FontSize": 20}, {"Name": "x", "FontSize": 30},
                                   {"FontSize": 40}, "not an object")"));
    _fontsConfig config;
    EXPECT_FALSE(fonts.getFontsConfig("y", config));
    // The third node has a FontSize but no Name, so an empty name must not match it and bring back
    // 40.
    EXPECT_FALSE(fonts.getFontsConfig("", config)) << "a node without a name is no style";
    EXPECT_FALSE(fonts.getFontsConfig(nullptr, config));
    ASSERT_TRUE(fonts.getFontsConfig("x", config));
    EXPECT_EQ(config.fontSize, 20);
}

// Damage to the style file shows on every label, so it is a warning naming the file and what is
// wrong, once: an empty file, nesting a recursive parser would overflow the stack on, a file too
// large or too deep for a style file. Labels still come, in the system font.
TEST_F(Fonts, ADamagedStyleFileIsOneWarningNamingTheFileAndLabelsStillCome) {
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    };
    // The 100 nested arrays are balanced and would be valid JSON, so depth alone rejects them. The
    // last text is also well formed and even holds a style named x, with 2 << 20 = 2,097,152
    // characters of label text, so the failed lookup there is due to size alone.
    const Case cases[] = {
        {"empty", "", "is empty"},
        {"brackets", std::string(300000, '['), "nests deeper than 64"},
        {"deep objects", styleFile(std::string(100, '[') + std::string(100, ']')),
         "nests deeper than 64"},
        {"too large",
         styleFile(R"({"Name": "x", "LabelText": ")" + std::string(2 << 20, 'x') + R"("})"),
         "over the limit"},
    };
    std::vector<engine::LogPriority> priorities;
    // Replaces the fixture's sink to keep the priority as well. Both vectors grow in the same
    // branch, so priorities[0] belongs to logLines[0].
    engine::setLogSink(
        [&](engine::LogPriority priority, const std::string& tag, const std::string& text) {
            if (tag == "ZTUtils") {
                logLines.push_back(text);
                priorities.push_back(priority);
            }
        });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logLines.clear();
        priorities.clear();
        FontsSingle fonts(c.text);
        _fontsConfig config;
        EXPECT_FALSE(fonts.getFontsConfig("x", config));
        Label* label = fonts.initLabelFromCssStyle("x", "12", 0);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getLabelType(), Label::Type::SYSTEM);
        // This has to be an ASSERT, because the checks after it index the first element of both
        // vectors.
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_EQ(priorities[0], engine::LogPriority::Warn);
        EXPECT_NE(logLines[0].find(FontsSingle::kStyleFile), std::string::npos) << logLines[0];
        EXPECT_NE(logLines[0].find(c.reason), std::string::npos) << logLines[0];
    }
}

// An outline of any size from the style file is drawn at the label's bound.
TEST_F(Fonts, AHugeOutlineFromTheStyleFileIsDrawnAtTheLabelsBound) {
    FontsSingle fonts(styleFile(R"({"Name": "wide", "FontSize": 40, "OutlineEnabled": true,
        "OutlineSize": 100000, "FontResource": {"Path": "fonts/GROBOLD.TTF"}})"));
    Label* label = fonts.initLabelFromCssStyle("wide", "12", 0);
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->getLabelType(), Label::Type::TTF);
    // The bound is asked for at 40, the style's font size, so the test follows the label's own
    // limit instead of repeating a number.
    EXPECT_EQ(label->getOutlineSize(), Label::getMaxOutlineSize(40));
}

TEST_F(Fonts, WithoutAStyleFileEveryLabelIsASystemLabel) {
    // The resource root must move before FontsSingle is constructed, because the constructor
    // already looks for the style file and logs that it is absent.
    engine::FileUtils::getInstance()->setDefaultResourceRootPath(environment_.folder());
    FontsSingle fonts;
    EXPECT_EQ(fonts.getStyleText(), "");
    EXPECT_EQ(logLines.size(), 1u) << "one line at start-up";
    _fontsConfig config;
    EXPECT_FALSE(fonts.getFontsConfig("defaultCssStyle", config));
    Label* label = fonts.initTemValueLabelFromFid("fid_common_paused", 0);
    EXPECT_EQ(label->getLabelType(), Label::Type::SYSTEM);
    // The text survives because it comes from the font table, not from the style file; losing that
    // file costs the label its look but not its words.
    EXPECT_EQ(label->getString(), "PAUSED");
}

TEST_F(Fonts, AMissingStyleGivesABlackCentredSystemLabelOfSize36) {
    FontsSingle fonts;
    Label* label = fonts.initLabelFromCssStyle("no_such_style", "42", 0);
    EXPECT_EQ(label->getLabelType(), Label::Type::SYSTEM);
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 36);
    EXPECT_TRUE(sameColor(label->getTextColor(), Color4B(0, 0, 0, 255)));
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::CENTER);
    EXPECT_EQ(label->getString(), "42");
    EXPECT_EQ(label->getAnchorPoint().x, 0.5f);
    // The label is placed by its anchor, here its centre, so callers can give the middle of the
    // text as its position.
    EXPECT_FALSE(label->isIgnoreAnchorPointForPosition());
    // A size of its own is doubled too.
    EXPECT_FLOAT_EQ(fonts.initLabelFromCssStyle("no_such_style", "42", 10)->getSystemFontSize(),
                    20);
}

TEST_F(Fonts, AStyleWhoseFontIsMissingKeepsItsLookInTheSystemFont) {
    FontsSingle fonts(styleFile(R"(
        {"Name": "gone", "FontSize": 25, "FontResource": {"Path": "fonts/Missing.ttf"},
         "CColor": {"R": 1, "G": 2, "B": 3}, "HorizontalAlignmentType": "HT_Right",
         "VerticalAlignmentType": "VT_Center"})"));
    Label* label = fonts.initLabelFromCssStyle("gone", "7", 0);
    EXPECT_EQ(label->getLabelType(), Label::Type::SYSTEM);
    // System font labels get double the size: 25 in the style becomes 50, just as a caller's 10
    // becomes 20 for a missing style.
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 50) << "twice the style's size";
    EXPECT_TRUE(sameColor(label->getTextColor(), Color4B(1, 2, 3, 255)));
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::RIGHT);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::CENTER);
}

TEST_F(Fonts, AFoundStyleBuildsATrueTypeLabelWithItsWholeLook) {
    // The members are set away from their defaults, so one that is dropped on the way to the label
    // shows up: the shadow offset is (1, -4) instead of (2, -2), the outline 3 instead of 1, the
    // anchor (0, 1) instead of the centre.
    FontsSingle fonts(styleFile(R"(
        {"Name": "pop", "FontSize": 40, "FontResource": {"Path": "fonts/GROBOLD.TTF"},
         "IsCustomSize": true, "Size": {"X": 200, "Y": 80},
         "HorizontalAlignmentType": "HT_Center", "VerticalAlignmentType": "VT_Bottom",
         "OutlineEnabled": true, "OutlineColor": {"R": 250, "G": 240, "B": 230}, "OutlineSize": 3,
         "ShadowEnabled": true, "ShadowColor": {"R": 9, "G": 8, "B": 7}, "ShadowOffsetX": 1,
         "ShadowOffsetY": -4, "CColor": {"R": 239, "G": 77, "B": 77},
         "AnchorPoint": {"ScaleX": 0, "ScaleY": 1}})"));
    Label* label = fonts.initLabelFromCssStyle("pop", "+30", 0);
    ASSERT_EQ(label->getLabelType(), Label::Type::TTF);
    EXPECT_EQ(label->getTTFConfig().fontFilePath, "fonts/GROBOLD.TTF");
    // A TrueType label takes the size as it stands, 40 for 40; the doubling applies to the system
    // font.
    EXPECT_FLOAT_EQ(label->getTTFConfig().fontSize, 40);
    EXPECT_EQ(label->getString(), "+30");
    EXPECT_EQ(label->getDimensions().width, 200);
    EXPECT_EQ(label->getDimensions().height, 80);
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::BOTTOM);
    EXPECT_EQ(label->getOutlineSize(), 3);
    EXPECT_TRUE(sameColor(label->getOutlineColor(), Color4B(250, 240, 230, 255)));
    EXPECT_TRUE(label->isShadowEnabled());
    EXPECT_TRUE(sameColor(label->getShadowColor(), Color4B(9, 8, 7, 255)));
    EXPECT_EQ(label->getShadowOffset().width, 1);
    EXPECT_EQ(label->getShadowOffset().height, -4);
    EXPECT_TRUE(sameColor(label->getTextColor(), Color4B(239, 77, 77, 255)));
    EXPECT_EQ(label->getAnchorPoint().x, 0);
    EXPECT_EQ(label->getAnchorPoint().y, 1);
    EXPECT_FALSE(label->isIgnoreAnchorPointForPosition());

    // A size given by the caller wins over the style's.
    EXPECT_FLOAT_EQ(fonts.initLabelFromCssStyle("pop", "+30", 22)->getTTFConfig().fontSize, 22);
}

TEST_F(Fonts, LabelIdsTakeTheirStyleAndTextFromTheFontTable) {
    FontsSingle& fonts = *FontsSingle::getInstance();
    EXPECT_TRUE(fonts.isFontsTemplateExist("fid_common_paused"));
    EXPECT_FALSE(fonts.isFontsTemplateExist("fid_nothing"));
    EXPECT_FALSE(fonts.isFontsTemplateExist(nullptr));
    EXPECT_EQ(fonts.getCssStyleFromFontsTemplate("fid_effect_3"), "fonts_css_effect_3");
    // An unknown id still names a usable style, while its text comes back empty, so callers can
    // tell a missing entry by the text but not by the style.
    EXPECT_EQ(fonts.getCssStyleFromFontsTemplate("fid_nothing"), "defaultCssStyle");
    EXPECT_EQ(fonts.getValueFromFontsTemplate("fid_share"), "Beat my score!");
    EXPECT_EQ(fonts.getValueFromFontsTemplate("fid_nothing"), "");

    _fontsConfig css4;
    ASSERT_TRUE(fonts.getFontsConfig("fonts_css4", css4));
    Label* paused = fonts.initTemValueLabelFromFid("fid_common_paused", 0);
    EXPECT_EQ(paused->getString(), "PAUSED");
    // The expected font and size are read from the same style file, so restyling fonts_css4 does
    // not break this test.
    EXPECT_EQ(paused->getTTFConfig().fontFilePath, css4.fontFile);
    EXPECT_FLOAT_EQ(paused->getTTFConfig().fontSize, static_cast<float>(css4.fontSize));

    _fontsConfig fallback;
    ASSERT_TRUE(fonts.getFontsConfig("defaultCssStyle", fallback));
    Label* error = fonts.initTemValueLabelFromFid("fid_nothing", 0);
    // The label shows "error" for an unknown id, although getValueFromFontsTemplate returns an
    // empty text for it, so the mistake is visible on screen.
    EXPECT_EQ(error->getString(), "error");
    EXPECT_EQ(error->getTTFConfig().fontFilePath, fallback.fontFile);

    // Here the id supplies just the style; the text is the caller's, as a score pop-up needs.
    Label* pop = fonts.initLabelFromFidAndValue("fid_effect_2", "+60", 0);
    _fontsConfig effect2;
    ASSERT_TRUE(fonts.getFontsConfig("fonts_css_effect_2", effect2));
    EXPECT_EQ(pop->getString(), "+60");
    EXPECT_TRUE(sameColor(pop->getTextColor(), effect2.textColor));
    EXPECT_EQ(pop->getOutlineSize(), effect2.outlineSize);
}

}  // namespace
