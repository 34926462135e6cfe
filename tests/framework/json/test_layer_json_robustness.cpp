/*
 * Feeds damaged, mistyped and oversized input to the scene loader and checks that it degrades in a
 * defined way. Text that cannot be parsed or has no scene root gives a null layer and a log line,
 * while a bad member inside a valid scene costs at most its own element. Trees beyond the depth
 * and element limits are cut and the rest is kept. Most checks go through a temporary file and
 * ZTLayerJson::create, and the last test calls the typed JSON readers directly. The log collected
 * by the fixture is shared, so it is cleared before a check that must not see older messages.
 */
#include <cstring>
#include <string>

#include "JsonSceneTestSupport.h"
#include "zt/ZTLayerJson.h"
#include "zt/ZTLayerJson1x.h"
#include "zt/ZTLayerJson2x.h"

namespace {

using jsontest::JsonSceneTest;

class LayerJsonRobustnessTest : public JsonSceneTest {};

// Puts an object under the three nested members where the loader looks for a scene. The root must
// be one complete JSON value, since only the three outer braces are closed here.
std::string wrap2x(const std::string& root) {
    return R"({"Content": {"Content": {"ObjectData": )" + root + "}}}";
}

// Files that are no scene at all give no layer and say why.
TEST_F(LayerJsonRobustnessTest, UnreadableFilesGiveNoLayer) {
    struct Case {
        const char* name;
        const char* text;
        const char* logPart;
    };
    // The first two texts fail in the parser. The other four are valid JSON without a usable scene
    // root, so they must reach the later check and its different message.
    const Case cases[] = {
        {"not_json", "this is { not json", "JSON error"},
        {"truncated", R"({"Content": {"Content": {"ObjectData": {"ctype": )", "JSON error"},
        {"array_root", "[1, 2, 3]", "not a scene"},
        {"no_object_data", R"({"Content": {"Content": {}}})", "not a scene"},
        {"content_wrong_type", R"({"Content": 7})", "not a scene"},
        {"widget_tree_wrong_type", R"({"widgetTree": "yes"})", "not a scene"},
    };
    for (const Case& c : cases) {
        // Without this, a message left by the previous case could satisfy the check.
        logs.clear();
        std::string path = writeTemp(std::string(c.name) + ".json", c.text);
        EXPECT_EQ(ZTLayerJson::create(path.c_str()), nullptr) << c.name;
        EXPECT_TRUE(logged(c.logPart)) << c.name;
    }
    logs.clear();
    EXPECT_EQ(ZTLayerJson::create("no/such/scene.json"), nullptr);
    EXPECT_TRUE(logged("file not found"));
    EXPECT_EQ(ZTLayerJson::create(nullptr), nullptr);
    EXPECT_EQ(ZTLayerJson2x::create(nullptr), nullptr);
    EXPECT_EQ(ZTLayerJson1x::create(nullptr), nullptr);
}

// Wrong types and missing members fall back to the defaults; the element stays.
TEST_F(LayerJsonRobustnessTest, WrongTypesFallBackToDefaults) {
    // Each element mixes wrong types, missing members and numbers out of range, so one load covers
    // many fallbacks.
    std::string root = R"({"ctype": "GameLayerObjectData", "Size": "big", "Children": [
        {"ctype": "SpriteObjectData", "Name": 5, "Position": "here", "Scale": [2, 2],
         "Alpha": 1e40, "Tag": "seven", "ActionTag": 3.9e12, "CColor": {"R": -50, "G": 900},
         "FileData": {"Path": 17}, "Children": "none"},
        {"ctype": "TextObjectData", "Name": "label", "FontSize": -3, "LabelText": 42,
         "IsCustomSize": true, "Size": {"X": -100, "Y": 1e39},
         "Position": {"X": 1e300, "Y": -1e300}},
        {"ctype": 12, "Name": "kindless"},
        {"ctype": "ButtonObjectData", "Name": "button", "NormalFileData": {"Path": "missing.png"},
         "FontSize": 1e10, "DisplayState": "no"},
        {"ctype": "ListViewObjectData", "Name": "list", "DirectionType": "Vertical",
         "Size": {"X": 100, "Y": 50},
         "Children": [{"ctype": "SpriteObjectData", "Name": "row", "Position": {"Y": 400}}]}
    ]})";
    std::string path = writeTemp("wrong_types.json", wrap2x(root));
    ZTLayerJson* layer = ZTLayerJson::create(path.c_str());
    ASSERT_NE(layer, nullptr);
    scene->addChild(layer);
    // The name 5 is not a string, so the sprite counts as unnamed.
    engine::Node* unnamed = layer->getSubNode("");
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->getPosition(), engine::Vec2::ZERO);
    EXPECT_FLOAT_EQ(unnamed->getScaleX(), 1);
    EXPECT_EQ(unnamed->getOpacity(), 255);
    EXPECT_EQ(unnamed->getTag(), -1);
    // Each channel is handled by itself: -50 is raised to 0, 900 is lowered to 255 and the missing
    // blue becomes 255.
    EXPECT_EQ(unnamed->getColor(), engine::Color3B(0, 255, 255));
    EXPECT_NE(layer->getSubLabel("label"), nullptr);
    // A kind that is not a string gives no node, and the siblings after it are still built.
    EXPECT_EQ(layer->getSubNode("kindless"), nullptr);
    EXPECT_NE(layer->getSubButton("button"), nullptr);
    // A picture that cannot be found is logged, but the button stays.
    EXPECT_TRUE(logged("missing.png"));
    // The first row's top goes to the list's top.
    ASSERT_NE(layer->getSubNode("row"), nullptr);
    // The list is 50 high, so the row lands at 50 and its own Y of 400 has no effect.
    EXPECT_FLOAT_EQ(layer->getSubNode("row")->getPositionY(), 50);
    harness.step(2);  // and it draws without trouble
}

// Deep nesting and huge arrays are cut off with a log line, never a crash.
TEST_F(LayerJsonRobustnessTest, DeepAndHugeTreesAreCut) {
    std::string deep;
    // Far above the limit, yet the text is well formed, so it is the building of the scene that
    // cuts it and not the parser.
    const int depth = 5000;
    for (int i = 0; i < depth; ++i) {
        deep += R"({"ctype": "SingleNodeObjectData", "Name": "n)" + std::to_string(i) +
                R"(", "Children": [)";
    }
    for (int i = 0; i < depth; ++i) {
        deep += "]}";
    }
    std::string path = writeTemp("deep.json", wrap2x(R"({"Children": [)" + deep + "]}"));
    ZTLayerJson* layer = ZTLayerJson::create(path.c_str());
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(layer->getSubNode("n0"), nullptr);
    EXPECT_EQ(layer->getSubNode("n100"), nullptr);
    // Each level holds a single child, so the number of nodes cannot exceed the number of levels.
    EXPECT_LE(layer->getSubNodeCount(), kJsonSceneMaxDepth);
    EXPECT_TRUE(logged("nested deeper"));

    logs.clear();
    std::string wide = R"({"Children": [)";
    // Goes 500 past the limit, so exactly the limit must remain.
    for (int i = 0; i < kJsonSceneMaxElements + 500; ++i) {
        // The std::string is needed because two character pointers cannot be added.
        wide += (i > 0 ? "," : "") + std::string(R"({"ctype": "SingleNodeObjectData"})");
    }
    wide += "]}";
    path = writeTemp("wide.json", wrap2x(wide));
    layer = ZTLayerJson::create(path.c_str());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getSubNodeCount(), kJsonSceneMaxElements);
    EXPECT_TRUE(logged("elements; the rest are dropped"));

    // Nesting that would overflow a recursive parser.
    std::string brackets(200000, '[');
    path = writeTemp("brackets.json", brackets);
    EXPECT_EQ(ZTLayerJson::create(path.c_str()), nullptr);
}

TEST_F(LayerJsonRobustnessTest, TypedReadsGiveDefaultsForOtherTypes) {
    // The length is passed separately, so the two copies of the text must stay identical.
    std::unique_ptr<JsonDocument> doc = parseJsonSceneText(
        R"({"b": 1, "t": true, "i": 2.9, "n": -2.9, "big": 1e20, "s": "x", "a": [1, 2], "o": {"k": 3}})",
        std::strlen(
            R"({"b": 1, "t": true, "i": 2.9, "n": -2.9, "big": 1e20, "s": "x", "a": [1, 2], "o": {"k": 3}})"),
        "inline");
    ASSERT_NE(doc, nullptr);
    // Borrowed from doc, which has to outlive the pointers read below.
    const Json* json = doc.get();
    // The member exists but is the number 1, so the result is false and not the default of true.
    // The default is for a missing member, as two lines below.
    EXPECT_FALSE(Json_getBool(json, "b", true));  // only a JSON true is true
    EXPECT_TRUE(Json_getBool(json, "t", false));
    EXPECT_TRUE(Json_getBool(json, "missing", true));
    // Fractions are cut towards zero, so 2.9 gives 2 and -2.9 gives -2. A number too large for an
    // int, like 1e20, gives the default.
    EXPECT_EQ(Json_getInt(json, "i", 0), 2);
    EXPECT_EQ(Json_getInt(json, "n", 0), -2);
    EXPECT_EQ(Json_getInt(json, "big", 9), 9);
    EXPECT_EQ(Json_getInt(json, "s", 9), 9);
    EXPECT_STREQ(Json_getString(json, "i", "d"), "d");
    EXPECT_FLOAT_EQ(Json_getFloat(json, "big", 0), 1e20f);
    EXPECT_EQ(Json_getSize(Json_getItem(json, "a")), 2);
    EXPECT_EQ(Json_getItemAt(Json_getItem(json, "a"), 2), nullptr);
    // Members are counted from 0 in the order of the text, so "a" is 6 and "o" is 7.
    EXPECT_EQ(Json_getItemAt(json, 6)->IsArray(), true);  // members count as children
    EXPECT_EQ(Json_getInt(Json_getItemAt(json, 7), "k", 0), 3);
    EXPECT_EQ(Json_getItemAt(json, -1), nullptr);
    // A null parent gives null, so lookups can be chained.
    EXPECT_EQ(Json_getItem(nullptr, "a"), nullptr);
    EXPECT_FLOAT_EQ(ZTLayerJson2x::Json_getFloatRound2(json, "n", 0), -2.9f);
}

}  // namespace
