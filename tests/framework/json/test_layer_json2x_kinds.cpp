/*
 * Loads one inline scene that holds several element kinds and checks what each became. The text
 * goes through writeTemp into a temporary file, ZTLayerJson::create builds the layer from that
 * file, and the layer joins the running scene. Each block then finds its element by the "Name"
 * given in the JSON and compares the node with the members beside that name.
 */
#include <string>

#include "JsonSceneTestSupport.h"
#include "engine/drawables/Label.h"
#include "engine/drawables/LayerGradient.h"
#include "zt/ZTLayer.h"
#include "zt/ZTLayerJson2x.h"
#include "zt/ZTScrollLayer.h"
#include "zt/ZTSprite.h"
#include "zt/ZTVScrollLayer.h"

namespace {

using jsontest::JsonSceneTest;

class LayerJson2xKindsTest : public JsonSceneTest {};

// Kind members the element fixture does not carry: the scroll view's own direction member, a
// gradient background, label outline and shadow, bitmap-font labels, blending and visibility.
TEST_F(LayerJson2xKindsTest, LessCommonKindMembersAreRead) {
    const std::string text = R"({"Content": {"Content": {"ObjectData":
      {"ctype": "GameLayerObjectData", "Size": {"X": 400, "Y": 400}, "Children": [
        {"ctype": "ScrollViewObjectData", "Name": "column", "ScrollDirectionType": "Vertical",
         "DirectionType": "Horizontal", "Size": {"X": 100, "Y": 200}},
        {"ctype": "ScrollViewObjectData", "Name": "row", "DirectionType": "Vertical",
         "Size": {"X": 100, "Y": 200}},
        {"ctype": "PanelObjectData", "Name": "fade", "Size": {"X": 60, "Y": 40},
         "ComboBoxIndex": 2, "BackColorAlpha": 90, "FirstColor": {"R": 10, "G": 20, "B": 30},
         "EndColor": {"R": 200, "G": 210, "B": 220}, "ColorVector": {"ScaleX": 0, "ScaleY": -1}},
        {"ctype": "TextObjectData", "Name": "ttf", "LabelText": "Hi",
         "FontResource": {"Path": "fonts/GROBOLD.TTF"}, "FontSize": 30, "OutlineEnabled": true,
         "OutlineColor": {"R": 1, "G": 2, "B": 3}, "OutlineSize": 3, "ShadowEnabled": true,
         "ShadowColor": {"R": 4, "G": 5, "B": 6}},
        {"ctype": "TextBMFontObjectData", "Name": "digits", "LabelText": "42",
         "LabelBMFontFile_CNB": {"Path": "digits.fnt"}},
        {"ctype": "SpriteObjectData", "Name": "glow", "VisibleForFrame": false,
         "BlendFunc": {"Src": 770, "Dst": 1}}
      ]}}}})";
    // Registered before the layer is created, because relative names such as digits.fnt are looked
    // up while it loads.
    engine::FileUtils::getInstance()->addSearchPath(
        std::string(CRUMBVALE_SOURCE_DIR) + "/tests/engine/drawables/fixtures/", true);
    std::string path = writeTemp("kinds.json", text);
    ZTLayerJson* layer = ZTLayerJson::create(path.c_str());
    ASSERT_NE(layer, nullptr);
    scene->addChild(layer);

    // A scroll view takes its direction from its own member, not the list views' one.
    EXPECT_NE(dynamic_cast<ZTVScrollLayer*>(layer->getSubScrollLayer("column")), nullptr);
    // This row has only a DirectionType of "Vertical", which a scroll view ignores, so it ends up
    // horizontal. The column above carries both members with opposite values, so reading the wrong
    // one would show.
    ZTScrollLayer* row = layer->getSubScrollLayer("row");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isHScrollbox());
    EXPECT_FALSE(row->isPageViewMode());

    // The gradient is a protected child found by its tag, not one of the layer's ordinary
    // children. The single BackColorAlpha of 90 sets the opacity at both ends, and the gradient
    // sits at the middle of the 60 x 40 panel, which is (30, 20).
    ZTLayer* fade = layer->getSubLayer("fade");
    ASSERT_NE(fade, nullptr);
    ASSERT_TRUE(fade->hasProtectedNode());
    auto* gradient = dynamic_cast<engine::LayerGradient*>(
        fade->getProtectedNode()->getChildByTag(ZTLayerJson2x::kBackgroundTag));
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->getStartColor(), engine::Color3B(10, 20, 30));
    EXPECT_EQ(gradient->getEndColor(), engine::Color3B(200, 210, 220));
    EXPECT_EQ(gradient->getStartOpacity(), 90);
    EXPECT_EQ(gradient->getEndOpacity(), 90);
    EXPECT_EQ(gradient->getVector(), engine::Vec2(0, -1));
    EXPECT_EQ(gradient->getContentSize(), engine::Size(60, 40));
    EXPECT_EQ(gradient->getPosition(), engine::Vec2(30, 20));

    // Neither colour in the JSON has an alpha member, so both come out opaque at 255. No shadow
    // offset is given either, and (2, -2) is the default.
    engine::Label* ttf = layer->getSubLabel("ttf");
    ASSERT_NE(ttf, nullptr);
    EXPECT_EQ(ttf->getTTFConfig().fontFilePath, "fonts/GROBOLD.TTF");
    EXPECT_FLOAT_EQ(ttf->getTTFConfig().fontSize, 30);
    EXPECT_EQ(ttf->getOutlineSize(), 3);
    EXPECT_EQ(ttf->getOutlineColor(), engine::Color4B(1, 2, 3, 255));
    EXPECT_TRUE(ttf->isShadowEnabled());
    EXPECT_EQ(ttf->getShadowColor(), engine::Color4B(4, 5, 6, 255));
    EXPECT_EQ(ttf->getShadowOffset(), engine::Size(2, -2));
    EXPECT_EQ(ttf->getString(), "Hi");

    // Only the end of the path is known here, since the loader may store the name with a directory
    // in front.
    engine::Label* digits = layer->getSubLabel("digits");
    ASSERT_NE(digits, nullptr);
    EXPECT_NE(digits->getBMFontFilePath().find("digits.fnt"), std::string::npos);
    EXPECT_EQ(digits->getString(), "42");

    // An invisible element is still built and can be found by name. The two blend factors are
    // taken over as plain numbers.
    ZTSprite* glow = layer->getSubSprite("glow");
    ASSERT_NE(glow, nullptr);
    EXPECT_FALSE(glow->isVisible());
    EXPECT_EQ(glow->getBlendFunc().src, 770u);
    EXPECT_EQ(glow->getBlendFunc().dst, 1u);
}

}  // namespace
