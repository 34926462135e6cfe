/*
 * Builds a sprite sheet, its picture and a scene file in the temporary folder, loads the scene and
 * checks that its elements show the right parts of the picture. The scene names one real sheet and
 * one absent one, and one element asks for a frame that no sheet defines, so a single load covers
 * both the working path and the logged failures.
 */
#include <filesystem>
#include <string>

#include "JsonSceneTestSupport.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "zt/ZTButton.h"
#include "zt/ZTLayerJson1x.h"
#include "zt/ZTSprite.h"

namespace {

using jsontest::JsonSceneTest;

class LayerJson1xSheetsTest : public JsonSceneTest {
protected:
    void TearDown() override {
        // The frame cache is a singleton, so frames such as "left.png" would otherwise stay
        // visible to later tests in the same process.
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        JsonSceneTest::TearDown();
    }
};

// A file with sprite sheets names its pictures by frame; the sheets sit beside the file.
TEST_F(LayerJson1xSheetsTest, PicturesComeFromTheSheetsBesideTheFile) {
    // The sheet's picture: a tile of the game, cut into two frames.
    std::string picture = writeTemp("sheet.png", "");
    // writeTemp has already created an empty file at this path, so the copy fails unless it may
    // overwrite.
    std::filesystem::copy_file(std::string(CRUMBVALE_RESOURCES_DIR) + "/game/icon_day/s01.png",
                               picture, std::filesystem::copy_options::overwrite_existing);
    // Builds one plist entry; the rectangle is written as {{x,y},{width,height}}.
    auto frame = [](const char* name, const char* rect) {
        return std::string("<key>") + name + "</key><dict><key>frame</key><string>" + rect +
               "</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
               "<key>sourceSize</key><string>{40,87}</string></dict>";
    };
    // The two frames lie side by side, "left.png" from x = 0 and "right.png" from x = 40, each 40
    // x 87, so a mix-up shows in the texture rectangle.
    std::string sheet = writeTemp(
        "sheet.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>frames</key><dict>" +
            frame("left.png", "{{0,0},{40,87}}") + frame("right.png", "{{40,0},{40,87}}") +
            "</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict>"
            "</dict></plist>\n");
    // The scene lists bare file names, which can only be found by looking beside the scene file,
    // where writeTemp puts all three.
    auto base = [](const std::string& path) { return std::filesystem::path(path).filename(); };
    // Each raw string stops inside a JSON quote, so the file name lands between the quotes. Sheets
    // and pictures are parallel lists: the second entry of both is absent.
    std::string text = R"({"textures": [")" + base(sheet).string() + R"(", "absent.plist"],
        "texturesPng": [")" +
                       base(picture).string() + R"(", "absent.png"],
        "widgetTree": {"classname": "Panel", "options": {"classname": "Panel", "name": "root",
          "width": 400, "height": 400, "anchorPointX": 0, "anchorPointY": 0},
          "children": [
            {"classname": "ImageView", "options": {"classname": "ImageView", "name": "tile",
             "fileNameData": {"path": "right.png"}}},
            {"classname": "Button", "options": {"classname": "Button", "name": "go",
             "normalData": {"path": "left.png"}}},
            {"classname": "ImageView", "options": {"classname": "ImageView", "name": "lost",
             "fileNameData": {"path": "nowhere.png"}}}]}})";
    std::string file = writeTemp("sheets1x.json", text);

    auto* layer = dynamic_cast<ZTLayerJson1x*>(ZTLayerJson::create(file.c_str()));
    ASSERT_NE(layer, nullptr);
    scene->addChild(layer);
    EXPECT_TRUE(layer->isTexturesFromSpriteSheets());
    ZTSprite* tile = layer->getSubSprite("tile");
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->getTextureRect(), engine::Rect(40, 0, 40, 87));
    ZTButton* go = layer->getSubButton("go");
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->getTextureRect(), engine::Rect(0, 0, 40, 87));
    // A frame no sheet has, and a sheet that is not there, are logged; the element stays.
    EXPECT_NE(layer->getSubSprite("lost"), nullptr);
    EXPECT_TRUE(logged("nowhere.png"));
    EXPECT_TRUE(logged("absent.plist"));
}

}  // namespace
