#include "JsonSceneTestSupport.h"
#include "engine/drawables/Label.h"
#include "zt/ZTButton.h"
#include "zt/ZTLayer.h"
#include "zt/ZTLayerJson1x.h"
#include "zt/ZTSkeletonAnimation.h"
#include "zt/ZTSprite.h"

namespace {

using engine::Vec2;
using jsontest::JsonSceneTest;

class LayerJson1xTest : public JsonSceneTest {
protected:
    void SetUp() override {
        JsonSceneTest::SetUp();
        layer = dynamic_cast<ZTLayerJson1x*>(ZTLayerJson::create("scene1x.json"));
        ASSERT_NE(layer, nullptr);
        scene->addChild(layer);
    }
    ZTLayerJson1x* layer = nullptr;
};

TEST_F(LayerJson1xTest, ReadsTheWidgetTreeIntoFrameworkNodes) {
    // The file also has "ObjectData", but "widgetTree" decides the format.
    EXPECT_FALSE(layer->isTexturesFromSpriteSheets());
    ZTLayer* box = layer->getSubLayer("box");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isClipAreaEnabled());
    EXPECT_EQ(box->getLocalZOrder(), 3);
    // A child at (0, 0) of a 200 x 100 panel anchored at its middle sits at (100, 50).
    ZTSprite* icon = layer->getSubSprite("icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getPosition(), Vec2(100, 50));
    EXPECT_EQ(icon->getSavedPosition(), Vec2(100, 50));
    EXPECT_EQ(icon->getColor(), engine::Color3B(255, 0, 0));
    EXPECT_EQ(icon->getOpacity(), 200);
    EXPECT_TRUE(icon->isFlippedY());
    EXPECT_EQ(icon->getTag(), 5);
    // Both elements named "icon" exist; the name finds the first.
    ASSERT_EQ(layer->getSubNodeCount(), 8);
    EXPECT_STREQ(layer->getSubKeyByIndex(2), "icon");
    auto* second = dynamic_cast<engine::Label*>(layer->getSubNodeByIndex(2));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getString(), "second icon");
    EXPECT_EQ(second->getHorizontalAlignment(), engine::TextHAlignment::RIGHT);
    EXPECT_FLOAT_EQ(second->getSystemFontSize(), 24);
    EXPECT_EQ(second->getPosition(), Vec2(110, 40));

    ZTButton* go = layer->getSubButton("go");
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->getNormalFileName(), "game/icon_day/btn_pause.png");
    EXPECT_FALSE(go->getClickEffect());
    ASSERT_NE(go->getTitleControl(), nullptr);
    EXPECT_EQ(go->getTitleControl()->getString(), "Go");

    // Unknown classes are skipped with their subtree; a skeleton without files is dropped.
    EXPECT_EQ(layer->getSubNode("unknown"), nullptr);
    EXPECT_EQ(layer->getSubNode("under_unknown"), nullptr);
    EXPECT_EQ(layer->getSubNode("no_files"), nullptr);
    EXPECT_TRUE(logged("JsonFile and AtlasFile"));
    ZTSkeletonAnimation* hat = layer->getSubSkeleton("hat");
    ASSERT_NE(hat, nullptr);
    EXPECT_EQ(hat->getPlayingAnimationName(0), "idle");
    EXPECT_TRUE(hat->isAnimationLoop(0));
}

TEST_F(LayerJson1xTest, VerticalListAlignsItsFirstItemWithItsTop) {
    // row1's top is 40 above the list's top: every row moves down by 40.
    engine::Node* row1 = layer->getSubNode("row1");
    engine::Node* row2 = layer->getSubNode("row2");
    ASSERT_NE(row1, nullptr);
    ASSERT_NE(row2, nullptr);
    EXPECT_FLOAT_EQ(row1->getPositionY(), 140);
    EXPECT_FLOAT_EQ(row2->getPositionY(), 60);
}

TEST_F(LayerJson1xTest, AnimationsPlayTheirKeyFrames) {
    // Frames 0, 10 and 30 at 0.1 s: steps of 0, 1 and 2 seconds, 3 seconds in all.
    EXPECT_FLOAT_EQ(layer->getAnimationDuration("slide"), 3.0f);
    EXPECT_FALSE(layer->isAnimationLoop("slide"));
    EXPECT_FLOAT_EQ(layer->getAnimationDuration(nullptr), 0);
    // Tracks of unknown elements or without frames are left out; an animation without tracks
    // is not kept; the later "spin" replaces the earlier one.
    ASSERT_EQ(layer->getAnimations().count("slide"), 1u);
    EXPECT_EQ(layer->getAnimations().at("slide").nodes.size(), 1u);
    EXPECT_EQ(layer->getAnimations().count("empty"), 0u);
    EXPECT_TRUE(layer->isAnimationLoop("spin"));
    EXPECT_FLOAT_EQ(layer->getAnimationDuration("spin"), 1.0f);

    ZTButton* go = layer->getSubButton("go");
    layer->playAnimation("slide", true, false, nullptr, nullptr);
    EXPECT_TRUE(layer->isAnimationPlaying("slide"));
    harness.advance(1.0f);
    // Positions are shifted by the parent's anchor: the root is anchored at (0, 0).
    EXPECT_NEAR(go->getPositionX(), 100, 0.5f);
    harness.advance(2.1f);
    EXPECT_FALSE(layer->isAnimationPlaying("slide"));
    EXPECT_NEAR(go->getPositionY(), 50, 0.01f);
    EXPECT_FLOAT_EQ(go->getScaleX(), 2);
    EXPECT_EQ(go->getOpacity(), 100);

    layer->playAllAnimation(true, false, nullptr, nullptr);
    EXPECT_TRUE(layer->isAnimationPlaying("spin"));
    layer->stopAllAnimation();
    EXPECT_FALSE(layer->isAnimationPlaying("spin"));
    EXPECT_FALSE(layer->isAnimationPlaying("slide"));
    layer->playAnimation("no-such", true, false, nullptr, nullptr);  // nothing
}

}  // namespace
