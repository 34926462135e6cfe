/*
 * Checks that atlas and skeleton text is read into the right data, and that damaged text is turned
 * down with a reason instead of a crash. The fixture supplies a good atlas, an attachment loader
 * and the hat's JSON. Atlas text goes through Atlas::parse, and skeleton text through a
 * SkeletonJson built on a loader; on failure both give a null result and a non-empty error. The
 * last test goes one step further and plays whatever survives random edits.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "SkeletonFixture.h"
#include "engine/renderer/Texture2D.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/SkeletonAnimation.h"

namespace engine::skeleton {
namespace {

using testing::SkeletonTest;

TEST_F(SkeletonTest, AtlasRegionsKnowTheirPageAndTextureCoordinates) {
    ASSERT_EQ(atlas->getPages().size(), 1u);
    const AtlasPage& page = *atlas->getPages()[0];
    ASSERT_NE(page.texture, nullptr);
    EXPECT_EQ(page.width, 128);
    const AtlasRegion* band = atlas->findRegion("band");
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->width, 80);
    EXPECT_EQ(band->height, 32);
    // Texture coordinates are pixels divided by the page's 128: the region starts at y 64 and is
    // 32 high, so v is 0.5 and v2 is (64 + 32) / 128 = 0.75, while u2 is 80 / 128 = 0.625.
    EXPECT_FLOAT_EQ(band->v, 64.0f / 128);
    EXPECT_FLOAT_EQ(band->u2, 80.0f / 128);
    EXPECT_FLOAT_EQ(band->v2, 96.0f / 128);
    EXPECT_EQ(atlas->findRegion("nothing"), nullptr);
}

TEST_F(SkeletonTest, ANegativeOriginalHeightFlipsARegionVertically) {
    const char* text =
        "\npic.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nztattachment\n"
        "  rotate: false\n  xy: 0, 0\n  size: 10.000000, 20.000000\n"
        "  orig: 10.000000, -20.000000\n  offset: 0, -20.000000\n  index: -1\n";
    std::string error;
    auto flipped = Atlas::parse(text, "", &error);
    ASSERT_NE(flipped, nullptr) << error;
    RegionAttachment region("ztattachment");
    region.width = 10;
    region.height = 20;
    region.setRegion(flipped->findRegion("ztattachment"));
    // The corners are worked out from the size and the region, so both have to be set before this
    // call.
    region.updateOffset();
    // bl corner is drawn on top, tl at the bottom; the picture spans the same box.
    EXPECT_FLOAT_EQ(region.offset[1], 10);
    // offset holds x, y pairs: 1 and 3 are the heights of the first two corners, 0 and 4 are x
    // values on opposite sides. The 10 by 20 picture is centred, so its box runs from -5 to 5 and
    // from -10 to 10.
    EXPECT_FLOAT_EQ(region.offset[3], -10);
    EXPECT_FLOAT_EQ(region.offset[0], -5);
    EXPECT_FLOAT_EQ(region.offset[4], 5);
}

TEST_F(SkeletonTest, BrokenAtlasTextIsRefusedWithAReason) {
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"empty", ""},
        {"blank lines only", "\n\n\n"},
        {"bad xy", "p.png\nr\n  xy: a, b\n  size: 1, 1\n"},
        {"short size", "p.png\nr\n  xy: 0, 0\n  size: 1\n"},
        {"negative size", "p.png\nr\n  xy: 0, 0\n  size: -4, 4\n"},
    };
    for (const auto& c : cases) {
        // A fresh string for each case, so a reason left by the case before cannot satisfy the
        // check below.
        std::string error;
        EXPECT_EQ(Atlas::parse(c.text, "", &error), nullptr) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    // A page whose picture is missing still parses (it draws nothing).
    std::string error;
    auto noPicture = Atlas::parse("missing.png\nr\n  xy: 0, 0\n  size: 4, 4\n", "", &error);
    ASSERT_NE(noPicture, nullptr) << error;
    // The page is kept with a null texture, so code that uses a page's texture has to allow for
    // null.
    EXPECT_EQ(noPicture->getPages()[0]->texture, nullptr);
}

TEST_F(SkeletonTest, TheHatReadsWithBonesSlotsSkinsEventsAndAnimations) {
    auto data = readHat();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->bones.size(), 3u);
    // Pointers are compared, not names: the parent has to be the very bone held in this data.
    EXPECT_EQ(data->findBone("top")->parent, data->findBone("body"));
    EXPECT_EQ(data->slots.size(), 3u);
    EXPECT_EQ(data->findSlot("puff")->attachmentName, "puff");
    ASSERT_NE(data->defaultSkin, nullptr);
    // The cast gives null both for a missing attachment and for one of another kind, so the
    // assertion below covers the two.
    auto* band = dynamic_cast<MeshAttachment*>(
        data->defaultSkin->getAttachment(data->findSlotIndex("band"), "band"));
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->getVertexCount(), 4);
    EXPECT_EQ(band->triangles.size(), 6u);
    EXPECT_FLOAT_EQ(band->uvs[1], 96.0f / 128);  // (0, 1) of the region lands on its page
    EXPECT_EQ(data->findEvent("wave")->stringValue, "hello");
    ASSERT_NE(data->findAnimation("wave"), nullptr);
    EXPECT_FLOAT_EQ(data->findAnimation("wave")->getDuration(), 1);
    EXPECT_FLOAT_EQ(data->findAnimation("pop")->getDuration(), 0.5f);
}

TEST_F(SkeletonTest, ScaleMultipliesLengthsAndPositions) {
    SkeletonJson json(loader.get());
    // Has to come before reading: the scale is expected in the numbers of the data that reading
    // returns.
    json.setScale(2);
    auto data = json.readSkeletonData(hatJson());
    ASSERT_NE(data, nullptr) << json.getError();
    EXPECT_FLOAT_EQ(data->findBone("top")->x, 56);
    EXPECT_FLOAT_EQ(data->findBone("top")->length, 100);
}

TEST_F(SkeletonTest, BrokenSkeletonFilesGiveNoDataAndAReason) {
    // A smallest valid bone list. Cases built on it get past the bones, so it is the part after
    // them that has to be refused.
    const std::string bone = R"("bones":[{"name":"root"}])";
    // Each text has one fault. The mesh has two vertices, so index 7 points nowhere; the weighted
    // vertex names bone 9 where only bone 0 exists; moving the single slot by 1 would put it at
    // place 1 of a list that ends at 0. The deep nesting case has to come back as an ordinary
    // error rather than exhaust the stack.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"not json", "{bones:"},
        {"not an object", "[1,2]"},
        {"no bones", "{}"},
        {"bone without name", R"({"bones":[{"x":1}]})"},
        {"unknown parent", R"({"bones":[{"name":"root"},{"name":"a","parent":"zz"}]})"},
        {"two roots", R"({"bones":[{"name":"root"},{"name":"b"}]})"},
        {"slot named twice",
         "{" + bone + R"(,"slots":[{"name":"s","bone":"root"},{"name":"s","bone":"root"}]})"},
        {"bone named twice", R"({"bones":[{"name":"root"},{"name":"root","parent":"root"}]})"},
        {"slot on missing bone", "{" + bone + R"(,"slots":[{"name":"s","bone":"nope"}]})"},
        {"bad colour", "{" + bone + R"(,"slots":[{"name":"s","bone":"root","color":"zz"}]})"},
        {"skin on missing slot", "{" + bone + R"(,"skins":{"default":{"s":{"puff":{}}}}})"},
        {"region not in atlas",
         "{" + bone +
             R"(,"slots":[{"name":"s","bone":"root"}],"skins":{"default":{"s":{"ghost":{}}}}})"},
        {"mesh index out of range",
         "{" + bone +
             R"(,"slots":[{"name":"s","bone":"root"}],"skins":{"default":{"s":{"band":)"
             R"({"type":"mesh","uvs":[0,0,1,1],"vertices":[0,0,1,1],"triangles":[0,1,7]}}}}})"},
        {"weighted mesh bone out of range",
         "{" + bone +
             R"(,"slots":[{"name":"s","bone":"root"}],"skins":{"default":{"s":{"band":)"
             R"({"type":"mesh","uvs":[0,0],"vertices":[1,9,0,0,1],"triangles":[]}}}}})"},
        {"linked mesh without parent",
         "{" + bone +
             R"(,"slots":[{"name":"s","bone":"root"}],"skins":{"default":{"s":{"band":)"
             R"({"type":"linkedmesh","parent":"nothing"}}}}})"},
        {"animation on missing bone",
         "{" + bone + R"(,"animations":{"a":{"bones":{"zz":{"rotate":[]}}}}})"},
        {"keys out of order",
         "{" + bone +
             R"(,"animations":{"a":{"bones":{"root":{"rotate":[{"time":1},{"time":0.5}]}}}}})"},
        {"keys not a list", "{" + bone + R"(,"animations":{"a":{"bones":{"root":{"rotate":5}}}}})"},
        {"draw order on a missing slot",
         "{" + bone +
             R"(,"slots":[{"name":"s","bone":"root"}],"animations":{"a":{"drawOrder":)"
             R"([{"time":0,"offsets":[{"slot":"zz","offset":1}]}]}}})"},
        {"draw order past the end",
         "{" + bone +
             R"(,"slots":[{"name":"s","bone":"root"}],"animations":{"a":{"drawOrder":)"
             R"([{"time":0,"offsets":[{"slot":"s","offset":1}]}]}}})"},
        {"unknown event", "{" + bone + R"(,"animations":{"a":{"events":[{"name":"x"}]}}})"},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']')},
    };
    for (const auto& c : cases) {
        SkeletonJson json(loader.get());
        EXPECT_EQ(json.readSkeletonData(c.text), nullptr) << c.name;
        EXPECT_FALSE(json.getError().empty()) << c.name;
    }
}

TEST_F(SkeletonTest, UnknownMembersAndAttachmentKindsAreIgnored) {
    std::string text =
        R"({"bones":[{"name":"root","wobble":3}],"slots":[{"name":"s","bone":"root"}],
        "skins":{"default":{"s":{"p":{"type":"path"},"puff":{}}}},"ik":[{"name":"q"}]})";
    SkeletonJson json(loader.get());
    auto data = json.readSkeletonData(text);
    ASSERT_NE(data, nullptr) << json.getError();
    // An attachment of an unknown kind is left out of the skin, yet the one after it in the same
    // slot is still read. Slot 0 is "s", the only slot in the text.
    EXPECT_EQ(data->defaultSkin->getAttachment(0, "p"), nullptr);
    EXPECT_NE(data->defaultSkin->getAttachment(0, "puff"), nullptr);
}

// A few random edits of a good file: replaced, inserted or removed bytes.
std::string mangle(std::string text, std::mt19937& random) {
    // Mostly characters that mean something in JSON or atlas text, so that edits damage the
    // structure as well as names and numbers.
    const char alphabet[] = "{}[]\",:0123456789-.e ,\n\tabcxyz";
    int edits = 1 + int(random() % 6);
    // An erase can empty the text; the check then ends the loop before the position is taken
    // modulo a size of zero.
    for (int i = 0; i < edits && !text.empty(); ++i) {
        size_t at = random() % text.size();
        // The - 1 leaves out the literal's terminating null.
        char c = alphabet[random() % (sizeof(alphabet) - 1)];
        switch (random() % 3) {
            case 0:
                text[at] = c;
                break;
            case 1:
                text.insert(at, 1, c);
                break;
            default:
                // Asks for 1 to 8 bytes; erase stops at the end of the text, so a position near
                // the end is fine.
                text.erase(at, 1 + random() % 8);
                break;
        }
    }
    return text;
}

TEST_F(SkeletonTest, MangledFilesNeverCrashTheReadersOrThePlayer) {
    // A fixed seed gives the same edits on each run, so a failing round can be repeated. An extra
    // draw anywhere in the loop changes the rounds after it.
    std::mt19937 random(20261223);
    std::string json = hatJson();
    std::string atlasText = FileUtils::getInstance()->getStringFromFile(kAtlas);
    int skeletons = 0;
    for (int round = 0; round < 400; ++round) {
        std::string error;
        // May be null when the edits ruin the atlas. The loader is built on it all the same, so a
        // loader without an atlas is tried as well.
        auto mangledAtlas = Atlas::parse(mangle(atlasText, random), "game/skeleton", &error);
        AtlasAttachmentLoader mangledLoader(mangledAtlas.get());
        // Even rounds damage the skeleton alone; odd rounds pair it with the damaged atlas.
        SkeletonJson reader(round % 2 == 0 ? loader.get() : &mangledLoader);
        auto data = reader.readSkeletonData(mangle(json, random));
        if (data == nullptr) {
            EXPECT_FALSE(reader.getError().empty());
            continue;
        }
        ++skeletons;
        // The node is built from a raw pointer, so data has to stay in scope while the node plays.
        RefPtr<SkeletonAnimation> node = SkeletonAnimation::createWithData(data.get());
        ASSERT_NE(node, nullptr);
        for (const auto& animation : data->animations) {
            node->setAnimation(0, animation->getName(), true);
            // Two uneven steps, 2 seconds in all. A looping animation of 1 second, the length of
            // the undamaged "wave", is first sampled inside its run and then carried past its end.
            node->update(0.3f);
            node->update(1.7f);
        }
        // The result doesn't matter here; the call just has to cope with damaged attachments.
        node->getSkeletonBounds();
        node.reset();
    }
    EXPECT_GT(skeletons, 0);  // some edits leave a readable file: the player gets its share
}

}  // namespace
}  // namespace engine::skeleton
