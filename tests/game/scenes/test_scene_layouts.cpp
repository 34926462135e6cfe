/*
 * Checks the shipped scene layouts: that named nodes exist with the right kind, that dialog
 * animations end in the resting pose, that labels get text and look from the style tables, and
 * that the board fits on short and tall screens. Layers are loaded through ZTLayerJsonEx, and log
 * messages are collected so that a missing picture or font can fail a test. The placement tests
 * share placePlayLayouts, which builds both looks in one scene, and compare rectangles in world
 * points. The last test needs a GL context and is skipped without one.
 */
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
        // Makes styled_labels.json, which is no shipped layout, loadable by its bare name.
        engine::FileUtils::getInstance()->addSearchPath(
            std::string(CRUMBVALE_SOURCE_DIR) + "/tests/game/scenes/fixtures/", true);
        engine::setLogSink([this](engine::LogPriority, const std::string& tag,
                                  const std::string& text) { logs.push_back(tag + ": " + text); });
    }
    void TearDown() override {
        // The sink writes into this fixture's logs, so it must not outlive it.
        engine::setLogSink({});
        world.tearDown();
    }

    GameTestEnvironment world;
    std::vector<std::string> logs;
};

// Selects the typed getter that has to find the node, so a node of the wrong type fails like a
// missing one.
enum class Kind { Sprite, Button, Label };

struct Layout {
    const char* file;
    std::vector<std::pair<const char*, Kind>> nodes;
    // Whether the layout has an "enter" animation. The layouts without one must have no timeline
    // at all.
    bool hasEntry;
};

// One list serves the day and the night file, so both looks must offer the same names to the game
// code.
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
        // Drops messages from the harness start and from the layout before, so each one is blamed
        // on the right file.
        logs.clear();
        ZTLayerJsonEx* layer = ZTLayerJsonEx::create(layout.file);
        ASSERT_NE(layer, nullptr);
        for (const auto& [name, kind] : layout.nodes) {
            // Together with the outer trace a failure names both the layout and the node.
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
            // Anything logged since the layer was loaded counts as a failure, including messages
            // from the lookups above.
            ADD_FAILURE() << line;
        }
        if (layout.hasEntry) {
            // The entry must be long enough to be seen and stay under a second.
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
        // Read before the entry starts, since the animation moves the button.
        engine::Vec2 rest = button->getPosition();
        EXPECT_EQ(button->getOpacity(), 255);
        ASSERT_NE(layer->playAnimation("enter", true, false, nullptr, nullptr), nullptr);
        harness.step(12);
        // Proves that the entry is running. If it did nothing, the checks of the end pose would
        // pass without meaning anything.
        EXPECT_LT(button->getOpacity(), 255);  // not yet in
        // The layout test keeps each entry below one second, so it is over after this.
        harness.advance(1.0f);
        // Compared without tolerance: the last key frame must hold the resting position itself.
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
    // The label remembers the id it was filled from in its user object.
    auto* userData = dynamic_cast<ZTLayerJsonEx::UserDataString*>(paused->getUserObject());
    ASSERT_NE(userData, nullptr);
    EXPECT_EQ(userData->getString(), "fid_common_paused");

    // A style named directly: its look and size, the node's own text.
    engine::Label* styled = layer->getSubLabel("styled");
    ASSERT_NE(styled, nullptr);
    EXPECT_EQ(styled->getString(), "1234");
    // Here the size comes from the style, while the label with an id above keeps the size of its
    // node.
    EXPECT_FLOAT_EQ(styled->getTTFConfig().fontSize, 34);
    EXPECT_EQ(styled->getHorizontalAlignment(), engine::TextHAlignment::CENTER);

    // Neither a label id nor a style: read as the editor wrote it.
    for (const char* name : {"plain", "fid_without_row"}) {
        engine::Label* plain = layer->getSubLabel(name);
        ASSERT_NE(plain, nullptr) << name;
        // Without a row there is no id to remember, so the user object stays empty.
        EXPECT_EQ(plain->getUserObject(), nullptr) << name;
        EXPECT_EQ(plain->getLabelType(), engine::Label::Type::SYSTEM) << name;
    }
    EXPECT_EQ(layer->getSubLabel("plain")->getString(), "as written");
    EXPECT_FLOAT_EQ(layer->getSubLabel("plain")->getSystemFontSize(), 20);
    EXPECT_EQ(layer->getSubLabel("plain")->getTextColor(), engine::Color4B(1, 2, 3, 255));
    // The name looks like a label id but has no row, so the text from the file is kept.
    EXPECT_EQ(layer->getSubLabel("fid_without_row")->getString(), "kept");
}

// A row whose Value lists label ids shows their Values joined, skipping ids without a row.
TEST_F(SceneLayoutsTest, LabelIdListsJoinTheirTexts) {
    using Table = ConfigDataTemplate<FontsTemplate>;
    // This comes before the insert, so the row made here joins the shipped ones.
    Table::Tem("fid_share");  // fills the table
    // The Value names three ids. The middle one has no row and is skipped, and the other two texts
    // are joined without a separator.
    Table::insert(std::make_unique<FontsTemplate>(
        FontsTemplate{"fid_test_joined", 0, "fonts_css2", 1, "fid_share,fid_nobody,fid_facebook"}));
    EXPECT_EQ(ZTLayerJsonEx::getTextFromFontsTemplate("fid_test_joined"),
              "Beat my score!#Crumbvale");
    // Its Value is a text and not a list of ids, so nothing in it leads to a row.
    EXPECT_EQ(ZTLayerJsonEx::getTextFromFontsTemplate("fid_share"), "");  // no text from value
    EXPECT_EQ(ZTLayerJsonEx::getTextFromFontsTemplate("fid_common_paused"), "PAUSED");
    EXPECT_EQ(ZTLayerJsonEx::getTextFromFontsTemplate(nullptr), "");
    // The table is static and shared by the process, so the extra row has to be removed by hand.
    Table::mapdata.erase("fid_test_joined");
}

// One screen to test. Height and scale belong together: 1363 goes with 1.0 and 1663 with 1.1.
struct Placement {
    const char* look;
    float designHeight;
    float scale;   // TO_SCALE_HEIGHT for that screen
    float sillUp;  // night sill above the bottom, in world points
};

// The node's box in world points. The bounding box is in the parent's coordinates, so it is the
// parent that converts it, and the node must already have one. Two opposite corners are enough as
// long as no parent is rotated; under a scale of 1.1 a width of 100 becomes 110.
engine::Rect worldRect(engine::Node* node) {
    engine::Node* parent = node->getParent();
    engine::Rect box = node->getBoundingBox();
    engine::Vec2 a = parent->convertToWorldSpace(box.origin);
    engine::Vec2 b = parent->convertToWorldSpace(
        engine::Vec2(box.origin.x + box.size.width, box.origin.y + box.size.height));
    return engine::Rect(a.x, a.y, b.x - a.x, b.y - a.y);
}

// Puts the node's anchor at a world point, whatever the scale of its parent. The node must be
// attached first.
void placeAt(engine::Node* node, const engine::Vec2& world) {
    node->setPosition(node->getParent()->convertToNodeSpace(world));
}

// Both play layouts in `scene`, placed as the play scene places them for the look, with the
// empty board where the game puts it.
struct PlayScreen {
    ZTLayerJsonEx* day = nullptr;
    ZTLayerJsonEx* night = nullptr;
    // Points to day or night, and stays null when one of the layouts could not be loaded, which
    // the callers check.
    ZTLayerJsonEx* shown = nullptr;
    engine::Rect board;
};

// Loads both looks whichever is shown, because the board hangs in the day layer and takes its
// height from that layer's pictures even at night.
PlayScreen placePlayLayouts(engine::Scene* scene, const Placement& p) {
    PlayScreen screen;
    const float width = 768;
    const float height = p.designHeight;
    const bool isDay = std::string(p.look) == "day";
    for (const char* look : {"day", "night"}) {
        ZTLayerJsonEx* layer =
            ZTLayerJsonEx::create(("game/json/p001_" + std::string(look) + ".json").c_str());
        if (layer == nullptr) {
            // Leaves before shown is set, so the caller's check stops the test.
            return screen;
        }
        layer->setIgnoreAnchorPointForPosition(false);
        // Anchored and placed at the middle, so the scale grows the layer evenly to all sides.
        layer->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        layer->setPosition(width / 2, height / 2);
        layer->setScale(p.scale);
        // Night lies behind day, so the board in the day layer is drawn over the night pictures.
        scene->addChild(layer, std::string(look) == "day" ? 0 : -10);
        // Cancels the layer's scale for the background: 1.1 * (1 / 1.1) = 1.
        layer->getSubSprite("bg")->setScale(1 / p.scale);
        (std::string(look) == "day" ? screen.day : screen.night) = layer;
    }
    // The pictures are placed only after the layer has its position and scale, since placeAt
    // converts through both.
    placeAt(screen.day->getSubSprite("bg2"), engine::Vec2(width / 2, 0));
    placeAt(screen.day->getSubSprite("bg1"), engine::Vec2(width / 2, height));
    // Above the board, which is added to the same layer at 100.
    screen.day->getSubSprite("bg2")->setLocalZOrder(4000);
    screen.day->getSubSprite("bg3")->setLocalZOrder(4000);
    placeAt(screen.night->getSubSprite("bg2"), engine::Vec2(width / 2, p.sillUp));
    placeAt(screen.night->getSubSprite("bg1"), engine::Vec2(width / 2, height - 5));
    screen.night->getSubSprite("bg2")->setLocalZOrder(4000);
    for (const char* name : {"bg", "bg1", "bg2", "bg3"}) {
        // The day pictures are hidden one by one. Hiding the whole layer would hide the board too,
        // as it is a child of that layer.
        screen.day->getSubSprite(name)->setVisible(isDay);
    }
    screen.night->setVisible(!isDay);
    screen.shown = isDay ? screen.day : screen.night;

    // The board goes midway between the day layout's counter and top bar, in either look.
    engine::Rect bg2 = worldRect(screen.day->getSubSprite("bg2"));
    engine::Rect bg1 = worldRect(screen.day->getSubSprite("bg1"));
    // Midway between the top edge of bg2 and the bottom edge of bg1: edges at 200 and 1200 would
    // put the board at 700.
    float boardY = (bg2.getMaxY() + bg1.getMinY()) / 2;
    ZTSprite* board = ZTSprite::create(("game/icon_" + std::string(p.look) + "/map.png").c_str());
    if (board != nullptr) {
        // Added before placeAt, which needs the parent. The rectangle is taken last, when the
        // position is final.
        screen.day->addChild(board, 100);
        placeAt(board, engine::Vec2(width / 2, boardY));
        screen.board = worldRect(board);
    }
    return screen;
}

}  // namespace

// The play layouts placed as the game places them on the short and the tall design: the board
// fits between the top bar and the tray in both looks.
TEST_F(SceneLayoutsTest, BoardFitsBetweenBarAndTrayOnBothScreenHeights) {
    // The sill grows with the scale, 140 * 1.1 = 154. The last row raises it to 210 at the same
    // height, which leaves less room for the board.
    const Placement placements[] = {
        {"day", 1363, 1.0f, 140},   {"night", 1363, 1.0f, 140}, {"day", 1663, 1.1f, 154},
        {"night", 1663, 1.1f, 154}, {"night", 1663, 1.1f, 210},  // tall phone: sill higher
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(std::string(p.look) + " " + std::to_string(int(p.designHeight)) + " sill " +
                     std::to_string(int(p.sillUp)));
        // Frame and design have the same size, so one design point is one pixel and no fitting to
        // the screen gets in the way.
        const engine::testing::Harness::Options options{.frameSize = {768, p.designHeight},
                                                        .designSize = {768, p.designHeight}};
        engine::testing::Harness harness(options);
        engine::Scene* scene = engine::Scene::create();
        harness.runScene(scene);
        PlayScreen screen = placePlayLayouts(scene, p);
        ASSERT_NE(screen.shown, nullptr);
        engine::Rect bar = worldRect(screen.shown->getSubSprite("bg1"));
        engine::Rect tray = worldRect(screen.shown->getSubSprite("bg3"));
        // One point of overlap with the bar is accepted; the tray below gets no such allowance.
        EXPECT_LE(screen.board.getMaxY(), bar.getMinY() + 1);
        EXPECT_GE(screen.board.getMinY(), tray.getMaxY());
        // The tray must not reach below the bottom edge of the screen.
        EXPECT_GE(tray.getMinY(), 0);
        // The labels and the pause button stay on their bar.
        for (const char* name : {"score", "maxscore", "pause"}) {
            engine::Rect r = worldRect(screen.shown->getSubNode(name));
            // Only the middle of each node has to lie on the bar, so a long text may reach past
            // it.
            EXPECT_TRUE(bar.containsPoint(engine::Vec2(r.getMidX(), r.getMidY()))) << name;
        }
    }
}

// Draws the play scene on both screen heights and each dialog over it, as the game shows them,
// and keeps the pictures when CRUMBVALE_SCENE_SHOTS names a folder (for looking at them); the
// test itself checks that the middle of the screen is drawn.
TEST_F(SceneLayoutsTest, LayoutsDrawHeadless) {
    // Null when the variable is not set, and then no picture is written.
    const char* shots = std::getenv("CRUMBVALE_SCENE_SHOTS");
    struct Shot {
        const char* name;
        Placement placement;
        // Null draws the play scene alone.
        const char* dialog;
    };
    const Shot shotList[] = {
        {"p001_day", {"day", 1363, 1.0f, 140}, nullptr},
        {"p001_night", {"night", 1363, 1.0f, 140}, nullptr},
        {"p001_day_tall", {"day", 1663, 1.1f, 154}, nullptr},
        {"p001_night_tall", {"night", 1663, 1.1f, 210}, nullptr},
        {"pause_day", {"day", 1363, 1.0f, 140}, "game/json/pause_day.json"},
        {"pause_night", {"night", 1363, 1.0f, 140}, "game/json/pause_night.json"},
        {"over_day", {"day", 1363, 1.0f, 140}, "game/json/over_day.json"},
        {"over_night", {"night", 1663, 1.1f, 210}, "game/json/over_night.json"},
    };
    for (const Shot& shot : shotList) {
        SCOPED_TRACE(shot.name);
        const engine::testing::Harness::Options options{
            .frameSize = {768, shot.placement.designHeight},
            .designSize = {768, shot.placement.designHeight}};
        // Made anew for each picture, because the frame size changes with the screen height.
        engine::testing::GLHarness gl(options);
        if (!gl.hasGL()) {
            // Leaves the whole test and not just this picture.
            GTEST_SKIP() << "no GL";
        }
        engine::Scene* scene = engine::Scene::create();
        gl.harness().runScene(scene);
        PlayScreen screen = placePlayLayouts(scene, shot.placement);
        ASSERT_NE(screen.shown, nullptr);
        if (shot.dialog != nullptr) {
            ZTLayerJsonEx* dialog = ZTLayerJsonEx::create(shot.dialog);
            ASSERT_NE(dialog, nullptr);
            dialog->setIgnoreAnchorPointForPosition(false);
            // Placed and scaled about the middle like the play layouts, so dialog and scene keep
            // the same proportions.
            dialog->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            dialog->setPosition(384, shot.placement.designHeight / 2);
            dialog->setScale(shot.placement.scale);
            // Above both play layers, which sit at 0 and -10.
            scene->addChild(dialog, 9999);
        }
        std::unique_ptr<engine::Image> frame = gl.grabFrame();
        ASSERT_NE(frame, nullptr);
        // The middle of the screen is covered (board or dialog panel), not the clear colour.
        int middleRow = frame->getHeight() / 2;
        // Four bytes per pixel, and 384 is the middle column of 768. For a height of 1363 the row
        // is 681, so the offset is (681 * 768 + 384) * 4 = 2093568.
        const uint8_t* middle = frame->getData() + (middleRow * frame->getWidth() + 384) * 4;
        // Only the three colour bytes are added up, since alpha could be above 0 even where
        // nothing was drawn. A fully black pixel fails.
        EXPECT_GT(middle[0] + middle[1] + middle[2], 0);
        if (shots != nullptr) {
            frame->saveToFile(std::string(shots) + "/" + shot.name + ".png", true);
        }
    }
}
