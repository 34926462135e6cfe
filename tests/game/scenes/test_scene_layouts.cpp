#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "../GameTestEnvironment.h"
#include "backend/testing/GLHarness.h"
#include "backend/testing/Harness.h"
#include "config/ConfigDataTemplate.h"
#include "config/FontsTemplate.h"
#include "config/ZTLayerJsonEx.h"
#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/drawables/Label.h"
#include "engine/image/Image.h"
#include "engine/scene/Scene.h"
#include "zt/ZTActionTimeline.h"
#include "zt/ZTButton.h"
#include "zt/ZTSprite.h"

namespace {

class SceneLayoutsTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.setUp();
        engine::FileUtils::getInstance()->addSearchPath(
            std::string(CRUMBVALE_SOURCE_DIR) + "/tests/game/scenes/fixtures/", true);
        engine::setLogSink([this](engine::LogPriority, const std::string& tag,
                                  const std::string& text) { logs.push_back(tag + ": " + text); });
    }
    void TearDown() override {
        engine::setLogSink({});
        world.tearDown();
    }

    GameTestEnvironment world;
    std::vector<std::string> logs;
};

enum class Kind { Sprite, Button, Label };

struct Layout {
    const char* file;
    std::vector<std::pair<const char*, Kind>> nodes;
    bool hasEntry;
};

const std::vector<std::pair<const char*, Kind>> kPlayNodes = {
    {"bg", Kind::Sprite},   {"bg1", Kind::Sprite},  {"bg2", Kind::Sprite},
    {"bg3", Kind::Sprite},  {"score", Kind::Label}, {"maxscore", Kind::Label},
    {"pause", Kind::Button}};
const std::vector<std::pair<const char*, Kind>> kOverNodes = {
    {"best", Kind::Label},      {"score", Kind::Label}, {"newrecord", Kind::Sprite},
    {"continue", Kind::Button}, {"like", Kind::Button}, {"share", Kind::Button},
    {"rank", Kind::Button}};
const std::vector<std::pair<const char*, Kind>> kPauseNodes = {{"refresh", Kind::Button},
                                                               {"continue", Kind::Button},
                                                               {"sound", Kind::Sprite},
                                                               {"theme", Kind::Button},
                                                               {"title", Kind::Label}};

const Layout kLayouts[] = {
    {"game/json/p001_day.json", kPlayNodes, false},
    {"game/json/p001_night.json", kPlayNodes, false},
    {"game/json/over_day.json", kOverNodes, true},
    {"game/json/over_night.json", kOverNodes, true},
    {"game/json/pause_day.json", kPauseNodes, true},
    {"game/json/pause_night.json", kPauseNodes, true},
};

TEST_F(SceneLayoutsTest, EveryLayoutHasItsNodesOfTheRightKind) {
    engine::testing::Harness harness;
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.file);
        logs.clear();
        ZTLayerJsonEx* layer = ZTLayerJsonEx::create(layout.file);
        ASSERT_NE(layer, nullptr);
        for (const auto& [name, kind] : layout.nodes) {
            SCOPED_TRACE(name);
            switch (kind) {
                case Kind::Sprite:
                    EXPECT_NE(layer->getSubSprite(name), nullptr);
                    break;
                case Kind::Button:
                    EXPECT_NE(layer->getSubButton(name), nullptr);
                    break;
                case Kind::Label:
                    EXPECT_NE(layer->getSubLabel(name), nullptr);
                    break;
            }
        }
        // Every picture and font the layout names is there.
        for (const std::string& line : logs) {
            ADD_FAILURE() << line;
        }
        if (layout.hasEntry) {
            EXPECT_GT(layer->getAnimationDuration("enter"), 0.2f);
            EXPECT_LT(layer->getAnimationDuration("enter"), 1.0f);
        } else {
            EXPECT_EQ(layer->getActionTimeline(), nullptr);
        }
    }
}

// The dialogs rest in their finished pose until the entry plays, and end in it.
TEST_F(SceneLayoutsTest, DialogEntryEndsWhereTheDialogRests) {
    engine::testing::Harness harness;
    engine::Scene* scene = engine::Scene::create();
    harness.runScene(scene);
    for (const char* file : {"game/json/pause_day.json", "game/json/over_night.json"}) {
        SCOPED_TRACE(file);
        ZTLayerJsonEx* layer = ZTLayerJsonEx::create(file);
        ASSERT_NE(layer, nullptr);
        scene->addChild(layer);
        ZTButton* button = layer->getSubButton("continue");
        ASSERT_NE(button, nullptr);
        engine::Vec2 rest = button->getPosition();
        EXPECT_EQ(button->getOpacity(), 255);
        ASSERT_NE(layer->playAnimation("enter", true, false, nullptr, nullptr), nullptr);
        harness.step(12);
        EXPECT_LT(button->getOpacity(), 255);  // not yet in
        harness.advance(1.0f);
        EXPECT_EQ(button->getPosition(), rest);
        EXPECT_EQ(button->getOpacity(), 255);
        EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    }
}

TEST_F(SceneLayoutsTest, LabelsTakeTheirLookFromTheStyleTables) {
    engine::testing::Harness harness;
    ZTLayerJsonEx* layer = ZTLayerJsonEx::create("styled_labels.json");
    ASSERT_NE(layer, nullptr);

    // A label id: the style of its row, the row's text, the node's own size.
    engine::Label* paused = layer->getSubLabel("paused");
    ASSERT_NE(paused, nullptr);
    EXPECT_EQ(paused->getString(), "PAUSED");
    EXPECT_EQ(paused->getTTFConfig().fontFilePath, "fonts/GROBOLD.TTF");
    EXPECT_FLOAT_EQ(paused->getTTFConfig().fontSize, 40);
    EXPECT_GT(paused->getOutlineSize(), 0);
    EXPECT_EQ(paused->getTextColor(), engine::Color4B(255, 248, 236, 255));
    EXPECT_FLOAT_EQ(paused->getDimensions().width, 300);
    EXPECT_FLOAT_EQ(paused->getDimensions().height, 0);
    auto* userData = dynamic_cast<ZTLayerJsonEx::UserDataString*>(paused->getUserObject());
    ASSERT_NE(userData, nullptr);
    EXPECT_EQ(userData->getString(), "fid_common_paused");

    // A style named directly: its look and size, the node's own text.
    engine::Label* styled = layer->getSubLabel("styled");
    ASSERT_NE(styled, nullptr);
    EXPECT_EQ(styled->getString(), "1234");
    EXPECT_FLOAT_EQ(styled->getTTFConfig().fontSize, 34);
    EXPECT_EQ(styled->getHorizontalAlignment(), engine::TextHAlignment::CENTER);

    // Neither a label id nor a style: read as the editor wrote it.
    for (const char* name : {"plain", "fid_without_row"}) {
        engine::Label* plain = layer->getSubLabel(name);
        ASSERT_NE(plain, nullptr) << name;
        EXPECT_EQ(plain->getUserObject(), nullptr) << name;
        EXPECT_EQ(plain->getLabelType(), engine::Label::Type::SYSTEM) << name;
    }
    EXPECT_EQ(layer->getSubLabel("plain")->getString(), "as written");
    EXPECT_FLOAT_EQ(layer->getSubLabel("plain")->getSystemFontSize(), 20);
    EXPECT_EQ(layer->getSubLabel("plain")->getTextColor(), engine::Color4B(1, 2, 3, 255));
    EXPECT_EQ(layer->getSubLabel("fid_without_row")->getString(), "kept");
}

// A row whose Value lists label ids shows their Values joined, skipping ids without a row.
TEST_F(SceneLayoutsTest, LabelIdListsJoinTheirTexts) {
    using Table = ConfigDataTemplate<FontsTemplate>;
    Table::Tem("fid_share");  // fills the table
    Table::insert(std::make_unique<FontsTemplate>(
        FontsTemplate{"fid_test_joined", 0, "fonts_css2", 1, "fid_share,fid_nobody,fid_facebook"}));
    EXPECT_EQ(ZTLayerJsonEx::getTextFromFontsTemplate("fid_test_joined"),
              "Beat my score!#Crumbvale");
    EXPECT_EQ(ZTLayerJsonEx::getTextFromFontsTemplate("fid_share"), "");  // no text from value
    EXPECT_EQ(ZTLayerJsonEx::getTextFromFontsTemplate("fid_common_paused"), "PAUSED");
    EXPECT_EQ(ZTLayerJsonEx::getTextFromFontsTemplate(nullptr), "");
    Table::mapdata.erase("fid_test_joined");
}

// Draws a layout as the game shows it and keeps the picture when CRUMBVALE_SCENE_SHOTS names a
// folder (for looking at it); the test itself checks that the panel is drawn where it belongs.
TEST_F(SceneLayoutsTest, LayoutsDrawHeadless) {
    engine::testing::Harness::Options options;
    options.frameSize = {768, 1363};
    engine::testing::GLHarness gl(options);
    if (!gl.hasGL()) {
        GTEST_SKIP() << "no GL";
    }
    const char* shots = std::getenv("CRUMBVALE_SCENE_SHOTS");
    for (const char* stem :
         {"p001_day", "p001_night", "pause_day", "pause_night", "over_day", "over_night"}) {
        SCOPED_TRACE(stem);
        engine::Scene* scene = engine::Scene::create();
        gl.harness().runScene(scene);
        std::string look = std::string(stem).find("night") != std::string::npos ? "night" : "day";
        // Dialogs are drawn over their look's play scene, as in the game.
        ZTLayerJsonEx* play = ZTLayerJsonEx::create(("game/json/p001_" + look + ".json").c_str());
        ASSERT_NE(play, nullptr);
        scene->addChild(play);
        ZTSprite* board = ZTSprite::create(("game/icon_" + look + "/map.png").c_str());
        ASSERT_NE(board, nullptr);
        board->setPosition(384, 746);
        play->addChild(board, 100);
        if (std::string(stem).rfind("p001", 0) != 0) {
            ZTLayerJsonEx* dialog =
                ZTLayerJsonEx::create(("game/json/" + std::string(stem) + ".json").c_str());
            ASSERT_NE(dialog, nullptr);
            scene->addChild(dialog, 9999);
        }
        std::unique_ptr<engine::Image> frame = gl.grabFrame();
        ASSERT_NE(frame, nullptr);
        // The middle of the screen is covered (board or dialog panel), not the clear colour.
        const uint8_t* middle = frame->getData() + (681 * frame->getWidth() + 384) * 4;
        EXPECT_GT(middle[0] + middle[1] + middle[2], 0);
        if (shots != nullptr) {
            frame->saveToFile(std::string(shots) + "/" + stem + ".png", true);
        }
    }
}

}  // namespace
