/*
 * Loads tile maps from fixture files and from XML built in memory, then checks the layers,
 * tilesets, properties and refusals that come out. The small builders at the top wrap a data
 * element in a 3 x 2 map, so a damaged case differs from a good one in a single place. Maps that
 * cannot be used must give null with one log line, while a missing external tileset still leaves a
 * usable map. The closing tests exercise the base64 and zlib decoders directly, including the
 * output limit that stops a small packed block from growing without bound.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "engine/data/Base64.h"
#include "engine/data/FileUtils.h"
#include "engine/data/TMXMapInfo.h"
#include "engine/data/Zlib.h"

namespace {

using engine::Base64;
using engine::FileUtils;
using engine::TMXLayerInfo;
using engine::TMXMapInfo;
using engine::TMXOrientation;
using engine::Value;

// Built from the source folder set at compile time, so the tests find the fixtures from whatever
// folder they are run in. The closing slash matters because file names are appended directly.
const std::string kFixtures =
    std::string(CRUMBVALE_SOURCE_DIR) + "/tests/engine/data/fixtures/tmx/";

// A 3 x 2 map around one layer; `data` is the whole <data> element.
std::string mapWith(const std::string& data, const std::string& mapAttributes = "",
                    const std::string& layerSize = "width=\"3\" height=\"2\"") {
    // The map itself stays 3 x 2 even when layerSize says otherwise, so a case can spoil the
    // layer's size alone. With the default size the data must hold exactly six tiles.
    return "<?xml version=\"1.0\"?>\n<map orientation=\"orthogonal\" width=\"3\" height=\"2\" "
           "tilewidth=\"87\" tileheight=\"87\" " +
           mapAttributes +
           ">\n <tileset firstgid=\"1\" name=\"t\" tilewidth=\"87\" tileheight=\"87\"/>\n"
           " <layer name=\"layer\" " +
           layerSize + ">" + data + "</layer>\n</map>\n";
}

std::string csv(const std::string& body) {
    return "<data encoding=\"csv\">" + body + "</data>";
}

// With no compression given, the attribute is left out altogether instead of being written empty.
std::string base64(const std::string& body, const std::string& compression = "") {
    std::string c = compression.empty() ? "" : " compression=\"" + compression + "\"";
    return "<data encoding=\"base64\"" + c + ">" + body + "</data>";
}

// Every fixture holds the same six tiles: 1, 2 flipped across, empty, 3 flipped down and
// diagonally, 1 with all three flips, 5 (which carries a property).
TEST(TMXMapInfo, EveryLayerEncodingReadsTheSameTilesAndFlags) {
    // The expectations are shared by the five fixtures, so a decoder that disagrees with the
    // others fails under its own file name.
    for (const char* name : {"layer_csv.tmx", "layer_xml.tmx", "layer_base64.tmx", "layer_zlib.tmx",
                             "layer_gzip.tmx"}) {
        SCOPED_TRACE(name);
        auto map = TMXMapInfo::create(kFixtures + name);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->getOrientation(), TMXOrientation::ORTHO);
        EXPECT_EQ(map->getMapSize().width, 3);
        EXPECT_EQ(map->getMapSize().height, 2);
        EXPECT_EQ(map->getTileSize().width, 87);
        const TMXLayerInfo* layer = map->getLayer("layer");
        ASSERT_NE(layer, nullptr);
        // Ids are kept row by row with the flip bits already removed; the flags are asked for
        // separately. Position (0, 1) is therefore index 3, the tile with id 3, and (1, 1) is
        // index 4.
        EXPECT_EQ(layer->gids, (std::vector<uint32_t>{1, 2, 0, 3, 1, 5}));
        EXPECT_EQ(layer->getFlagsAt(0, 0), 0u);
        EXPECT_EQ(layer->getFlagsAt(1, 0), engine::kTMXTileHorizontalFlag);
        EXPECT_EQ(layer->getFlagsAt(0, 1),
                  engine::kTMXTileVerticalFlag | engine::kTMXTileDiagonalFlag);
        // The raw value puts both halves together again: the three flip flags are the top three
        // bits, 0xE0000000, and the id is 1.
        EXPECT_EQ(layer->getRawGidAt(1, 1), 0xE0000001u);
        // A position beyond the 3 x 2 layer answers 0, the same as an empty tile, instead of
        // reading past the list.
        EXPECT_EQ(layer->getGidAt(7, 7), 0u) << "outside the layer";

        ASSERT_EQ(map->getTilesets().size(), 1u);
        const engine::TMXTilesetInfo& set = map->getTilesets()[0];
        // The image path is resolved against the folder the map was loaded from.
        EXPECT_EQ(set.sourceImage, kFixtures + "blocks.png");
        // Fifth tile: second row, second column, with a margin of 1 and spacing of 2.
        engine::Rect rect = set.getRectForGID(5 | engine::kTMXTileHorizontalFlag);
        // One margin pixel plus one step of 87 + 2 gives 90. Index 4 falls in the second row and
        // column because the image has three tiles per row, and the flip flag added to the id must
        // not shift the result.
        EXPECT_EQ(rect.origin.x, 1 + 89);
        EXPECT_EQ(rect.origin.y, 1 + 89);
        const engine::ValueMap* props = map->getPropertiesForGID(5);
        ASSERT_NE(props, nullptr);
        EXPECT_EQ(props->at("colour").asInt(), 5);
        // An id without properties and the empty id 0 both give null, so callers must test the
        // pointer before using it.
        EXPECT_EQ(map->getPropertiesForGID(1), nullptr);
        EXPECT_EQ(map->getPropertiesForGID(0), nullptr);
    }
}

TEST(TMXMapInfo, PropertiesKeepTheirTypesAndGroupsFlattenIntoLayers) {
    // One document holds a typed property of each kind, a plain layer, a layer inside a group and
    // an object with a polygon, so the checks below all read a single parse.
    const std::string xml =
        "<map orientation=\"hexagonal\" width=\"2\" height=\"1\" tilewidth=\"10\" "
        "tileheight=\"12\" hexsidelength=\"6\" staggeraxis=\"y\" staggerindex=\"odd\">"
        "<properties><property name=\"level\" type=\"int\" value=\"3\"/>"
        "<property name=\"speed\" type=\"float\" value=\"1.5\"/>"
        "<property name=\"hard\" type=\"bool\" value=\"true\"/>"
        "<property name=\"title\" value=\"day\"/>"
        "<property name=\"odd\" type=\"int\" value=\"three\"/>"
        "<property name=\"note\">two\nlines</property></properties>"
        "<layer name=\"top\" width=\"2\" height=\"1\"><data encoding=\"csv\">1,0</data></layer>"
        "<group offsetx=\"5\" offsety=\"7\" opacity=\"0.5\" visible=\"0\">"
        "<layer name=\"inner\" width=\"2\" height=\"1\" offsetx=\"1\" opacity=\"0.5\">"
        "<properties><property name=\"kind\" value=\"stone\"/></properties>"
        "<data encoding=\"csv\">0,2</data></layer></group>"
        "<objectgroup name=\"things\"><object id=\"4\" name=\"door\" x=\"3\" y=\"4\">"
        "<polygon points=\"0,0 5,0 5,5\"/></object></objectgroup>"
        "</map>";
    auto map = TMXMapInfo::createWithXML(xml, "maps");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getOrientation(), TMXOrientation::HEX);
    EXPECT_EQ(static_cast<int>(map->getOrientation()), 1) << "the board code stores this number";
    EXPECT_EQ(map->getHexSideLength(), 6);
    EXPECT_EQ(map->getStaggerAxis(), "y");
    // The folder was passed without a slash and gets one, so that relative file names can be
    // appended to it.
    EXPECT_EQ(map->getResourcePath(), "maps/");
    const engine::ValueMap& p = map->getProperties();
    EXPECT_EQ(p.at("level").getType(), Value::Type::INTEGER);
    EXPECT_EQ(p.at("level").asInt(), 3);
    EXPECT_DOUBLE_EQ(p.at("speed").asDouble(), 1.5);
    EXPECT_TRUE(p.at("hard").asBool());
    EXPECT_EQ(p.at("title").asString(), "day");
    EXPECT_EQ(p.at("odd").asString(), "three") << "a number that is not one stays text";
    // This value comes from the element's text and not from a value attribute, and its line break
    // must survive.
    EXPECT_EQ(p.at("note").asString(), "two\nlines");

    // The group is not counted as a layer itself; only top and the layer inside the group are.
    ASSERT_EQ(map->getLayers().size(), 2u);
    const TMXLayerInfo* inner = map->getLayer("inner");
    ASSERT_NE(inner, nullptr);
    // Offsets add up along the group: 5 + 1 across and 7 + 0 down.
    EXPECT_EQ(inner->offset.x, 6);
    EXPECT_EQ(inner->offset.y, 7);
    // The layer has no visible attribute of its own, so the hidden state can only come from its
    // group.
    EXPECT_FALSE(inner->visible);
    // Opacities multiply: 0.5 x 0.5 is 0.25, and 0.25 x 255 is 63.75, which rounds to 64.
    EXPECT_EQ(inner->opacity, 64);
    EXPECT_EQ(inner->properties.at("kind").asString(), "stone");
    EXPECT_EQ(inner->getGidAt(1, 0), 2u);

    const engine::TMXObjectGroupInfo* things = map->getObjectGroup("things");
    ASSERT_NE(things, nullptr);
    ASSERT_EQ(things->objects.size(), 1u);
    const engine::ValueMap& door = things->objects[0].asValueMap();
    EXPECT_EQ(door.at("name").asString(), "door");
    EXPECT_EQ(door.at("points").asValueVector().size(), 3u);
}

// A broken map never takes the program down: null, and one line that names the file's fault.
TEST(TMXMapInfo, DamagedMapsGiveNullAndOneLogLine) {
    // The logged text need only be part of the line, so the wording around it can change without
    // breaking a case.
    struct Case {
        const char* what;
        std::string xml;
        const char* logged;
    };
    std::string octagonal = mapWith(csv("1,1,1,1,1,1"));
    // The 10 is the length of the word being replaced; the first match is the orientation
    // attribute near the top of the map.
    octagonal.replace(octagonal.find("orthogonal"), 10, "octagonal");
    // Several cases carry more than one fault, and the expected text settles which is reported.
    // The bad layer sizes come with a single tile, so the size must be judged before the tiles are
    // counted. The huge layer asks for 2 to the power 40 tiles. The base64 text that is not whole
    // tiles has 32 characters with one pad, which makes 23 bytes where six tiles of four bytes
    // need 24.
    const std::vector<Case> cases = {
        {"empty text", "", "empty"},
        {"not XML", "<map><layer>", "map not read"},
        {"another root", "<tileset/>", "root is not <map>"},
        {"unknown orientation", octagonal, "unknown orientation"},
        {"infinite map", mapWith(csv("1,1,1,1,1,1"), "infinite=\"1\""), "infinite"},
        {"width not a number", mapWith(csv("1"), "", "width=\"x3\" height=\"2\""),
         "bad layer width"},
        {"negative height", mapWith(csv("1"), "", "width=\"3\" height=\"-2\""), "bad layer height"},
        {"huge layer", mapWith(csv("1"), "", "width=\"1048576\" height=\"1048576\""), "too large"},
        {"too few CSV tiles", mapWith(csv("1,1,1,1,1")), "holds 5 tiles instead of 6"},
        {"too many CSV tiles", mapWith(csv("1,1,1,1,1,1,1")), "more tiles than the layer holds"},
        {"letter in CSV", mapWith(csv("1,1,a,1,1,1")), "bad CSV tile data"},
        {"id beyond 32 bits", mapWith(csv("1,1,4294967296,1,1,1")), "out of range"},
        {"no data", mapWith(""), "has no data"},
        {"unknown encoding", mapWith("<data encoding=\"hex\">00</data>"), "unknown encoding"},
        {"bad base64", mapWith(base64("AQAA*AAA")), "bad base64"},
        {"base64 not whole tiles", mapWith(base64("AQAAAAIAAIAAAAAAAwAAYAEAAOAFAAA=")),
         "does not fit the layer"},
        {"unknown compression", mapWith(base64("AAAA", "lzma")), "unsupported compression"},
        {"truncated zlib", mapWith(base64("eJxjZGBgYGJgaABSDMwMDAmMDAwPWIE=", "zlib")),
         "damaged zlib"},
        {"zlib of the wrong length",
         mapWith(base64("eJxjZGBgYGJgaABSDMwMDAmMDAwPWBkYAA8LAc0=", "zlib")),
         "does not fit the layer"},
        // 1000 tiles packed into 30 bytes: refused before it is inflated past the layer.
        {"zlib bomb", mapWith(base64("eJztw0ENAAAMA6Grf9OTsQ8krJqqqqr6+gCdsgPp", "zlib")),
         "damaged zlib"},
        {"gzip that is zlib garbage", mapWith(base64("H4sIAAAA", "gzip")), "damaged gzip"},
        {"chunked data", mapWith("<data><chunk x=\"0\" y=\"0\"/></data>"), "chunked"},
        {"bad tile gid", mapWith("<data><tile gid=\"-1\"/></data>"), "bad tile gid"},
        {"zero tile width", "<map width=\"1\" height=\"1\" tilewidth=\"0\" tileheight=\"8\"></map>",
         "bad map tilewidth"},
        {"bad firstgid",
         "<map width=\"1\" height=\"1\" tilewidth=\"8\" tileheight=\"8\">"
         "<tileset firstgid=\"0\"/></map>",
         "bad tileset firstgid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        datatest::LogRecorder log;
        EXPECT_EQ(TMXMapInfo::createWithXML(c.xml, ""), nullptr);
        // Asserted, not merely expected, because the next check reads the first line.
        ASSERT_EQ(log.lines.size(), 1u) << log.joined();
        EXPECT_NE(log.lines[0].find(c.logged), std::string::npos) << log.lines[0];
    }
}

TEST(TMXMapInfo, MissingFileOrMissingTilesetFile) {
    datatest::TempFolder dir;
    {
        // The inner block ends this recorder before the second half starts its own, so the two
        // loads are counted apart.
        datatest::LogRecorder log;
        EXPECT_EQ(TMXMapInfo::create(dir / "nowhere.tmx"), nullptr);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("nowhere.tmx"), std::string::npos);
    }
    // A lost .tsx costs the pictures, not the map: its ids still belong to it.
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(
        "<map width=\"1\" height=\"1\" tilewidth=\"8\" tileheight=\"8\">"
        "<tileset firstgid=\"1\" source=\"gone.tsx\"/>"
        "<layer name=\"layer\" width=\"1\" height=\"1\"><data encoding=\"csv\">1</data></layer>"
        "</map>",
        dir / "lost.tmx"));
    datatest::LogRecorder log;
    auto map = TMXMapInfo::create(dir / "lost.tmx");
    ASSERT_NE(map, nullptr);
    // The tileset's source is relative to the map file, so the message must name it inside the
    // temporary folder.
    EXPECT_NE(log.joined().find("TMX: " + (dir / "gone.tsx") + ": tileset not read"),
              std::string::npos)
        << log.joined();
    // The first id comes from the map and not from the lost file, so id 1 still finds its tileset,
    // only with no image.
    EXPECT_NE(map->getTilesetForGID(1), nullptr);
    EXPECT_EQ(map->getTilesetForGID(1)->sourceImage, "");
}

// Damaged copies of every fixture: each is read or refused, never a crash (the sanitizers
// watch), and a refusal always says so.
TEST(TMXMapInfo, DamagedCopiesOfGoodMapsAreReadOrRefused) {
    // A fixed seed makes the 1500 damaged copies, 300 for each of five fixtures, the same on each
    // run.
    std::mt19937 random(20261223);
    for (const char* name : {"layer_csv.tmx", "layer_xml.tmx", "layer_base64.tmx", "layer_zlib.tmx",
                             "layer_gzip.tmx"}) {
        const std::string good = FileUtils::getInstance()->getStringFromFile(kFixtures + name);
        ASSERT_FALSE(good.empty());
        for (int round = 0; round < 300; ++round) {
            std::string bad = good;
            const int edits = 1 + static_cast<int>(random() % 4);
            for (int e = 0; e < edits; ++e) {
                size_t at = random() % bad.size();
                // Three kinds of damage: overwrite a byte with any value, remove one to eight
                // bytes, or insert a character. Removal near the end is simply cut short by
                // std::string.
                switch (random() % 3) {
                    case 0:
                        bad[at] = static_cast<char>(random() % 256);
                        break;
                    case 1:
                        bad.erase(at, 1 + random() % 8);
                        break;
                    default:
                        // Nine characters that carry meaning in XML, CSV or base64, so an
                        // insertion often leaves text that gets further into the parser than
                        // random bytes would. The 9 must match the length of the string.
                        bad.insert(at, 1, "0,=<>\"/9A"[random() % 9]);
                        break;
                }
                // An empty string must leave the loop here, as the next round would take a
                // remainder by zero.
                if (bad.empty()) {
                    break;
                }
            }
            datatest::LogRecorder log;
            auto map = TMXMapInfo::createWithXML(bad, kFixtures);
            if (map == nullptr) {
                // Exactly one line is demanded only for a refusal; a map that was read may have
                // logged something, such as a tileset it could not load.
                EXPECT_EQ(log.lines.size(), 1u) << bad;
            } else if (const TMXLayerInfo* layer = map->getLayer("layer")) {
                // Whatever the damage did, an accepted layer holds one id per cell, which is what
                // lookups by position depend on. A copy whose layer name was damaged is not looked
                // at further.
                EXPECT_EQ(layer->gids.size(),
                          static_cast<size_t>(layer->width() * layer->height()));
            }
        }
    }
}

TEST(Base64, DecodesWhatItEncodesAndRefusesBrokenText) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 256; ++i) {
        // Since 7 is odd, i * 7 cut to eight bits passes through all 256 byte values once each.
        bytes.push_back(static_cast<uint8_t>(i * 7));
    }
    // The lengths cover each remainder of three, and so every form of padding: 255 needs none, 256
    // needs two pad characters and 2 needs one. Zero bytes must also make the trip.
    for (size_t n : {0u, 1u, 2u, 3u, 4u, 255u, 256u}) {
        std::string text = Base64::encode(bytes.data(), n);
        std::vector<uint8_t> back;
        ASSERT_TRUE(Base64::decode(text, back)) << n;
        EXPECT_EQ(back, std::vector<uint8_t>(bytes.begin(), bytes.begin() + n));
    }
    std::vector<uint8_t> out;
    // Blanks and line breaks between the characters are skipped, so QUJD split over two lines
    // still gives ABC.
    EXPECT_TRUE(Base64::decode(" QU\nJD ", out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "ABC");
    // In turn: missing padding, too much of it, padding in the middle, after a full group and at
    // the start, a character from the URL alphabet, and a byte outside ASCII.
    for (const char* bad : {"QUJ", "Q===", "QU=J", "QUJD=", "=QUJ", "QU-D", "QUJD\x80"}) {
        EXPECT_FALSE(Base64::decode(bad, out)) << bad;
    }
}

TEST(Zlib, InflatesUpToTheLimitOnly) {
    std::vector<uint8_t> packed;
    // The same 30 packed bytes as in the zlib bomb case above; they unpack to 1000 tiles of four
    // bytes.
    ASSERT_TRUE(Base64::decode("eJztw0ENAAAMA6Grf9OTsQ8krJqqqqr6+gCdsgPp", packed));
    std::vector<uint8_t> out;
    // The limit is inclusive: 4000 bytes fit a limit of 4000, while 3999 fails.
    EXPECT_TRUE(engine::Zlib::inflate(packed.data(), packed.size(), 4000, out));
    EXPECT_EQ(out.size(), 4000u);
    EXPECT_FALSE(engine::Zlib::inflate(packed.data(), packed.size(), 3999, out));
    // A failed call leaves the output empty, so the 4000 bytes of the earlier success cannot be
    // mistaken for a result.
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(engine::Zlib::inflate(packed.data(), 0, 4000, out));
}

}  // namespace
