/*
 * Saves, reloads and damages property lists, checking that values return intact and that
 * unreadable text gives an empty map. In-memory cases go through parse(), while round trips go
 * through the FileUtils singleton and a temporary folder. A log recorder counts the lines written
 * for each bad input. The last two tests form a pair: the parent starts this same test program as
 * a child that keeps rewriting one file, kills it at a random moment and then reads what is left.
 * Child and parent agree through environment variables and acknowledged step numbers.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <random>
#include <string>

#include "DataTestSupport.h"
#include "engine/data/FileUtils.h"
#include "engine/data/Plist.h"

namespace {

using engine::FileUtils;
using engine::Plist;
using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

// It stops just after the opening plist tag, so whoever appends a body must also append the
// closing tag.
const char* const kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";

ValueMap parse(const std::string& text) {
    return Plist::parseMap(text.data(), text.size(), "t");
}

TEST(Plist, EveryKindRoundTripsThroughAFile) {
    datatest::TempFolder dir;
    // Three levels deep: a dictionary holding an array, whose first item is a dictionary and whose
    // second is null.
    ValueMap nested{{"deep", Value(ValueVector{Value(ValueMap{{"x", Value(1)}}), Value()})}};
    ValueMap map{
        {"zero", Value(0)},
        {"negative", Value(-42)},
        {"intMax", Value(INT_MAX)},
        {"intMin", Value(INT_MIN)},
        {"tenth", Value(0.1)},
        {"tiny", Value(-2.5e-300)},
        {"huge", Value(1.7976931348623157e308)},
        {"third", Value(1.0 / 3.0)},
        {"yes", Value(true)},
        {"no", Value(false)},
        {"unicode", Value("h\xC3\xA9llo \xE2\x9C\x93 \xE6\x97\xA5\xE6\x9C\xAC")},
        {"entities", Value("<a & b> \"q\" 'x' &amp;")},
        {"lineEnds", Value("one\r\ntwo\nthree\r")},
        {"spaces", Value("   ")},
        {"tabbed", Value("\tindented\t")},
        {"empty", Value("")},
        {"row_3_col_7", Value(6)},
        {"block1", Value("Shape005,2,Level002,3,3")},
        {"list", Value(ValueVector{Value(1), Value("two"), Value(3.5), Value(ValueVector{})})},
        {"emptyDict", Value(ValueMap{})},
        {"nested", Value(nested)},
        {"key with <odd> & chars", Value(1)},
    };
    const std::string path = dir / "map_data.plist";
    ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(map, path));
    ValueMap back = FileUtils::getInstance()->getValueMapFromFile(path);

    // A null in an array keeps its place as an empty string.
    map["nested"].asValueMap()["deep"].asValueVector()[1] = Value("");
    EXPECT_EQ(back.size(), map.size());
    // Sizes are compared before this loop because back[key] can add an entry for a key that was
    // lost, which would hide the loss from a later count.
    for (const auto& [key, value] : map) {
        EXPECT_TRUE(back[key] == value) << key << ": " << back[key].asString();
    }

    // Same values, same bytes: keys are written sorted.
    EXPECT_EQ(Plist::writeMap(back), Plist::writeMap(map));

    ValueVector vector{Value("a"), Value(2), Value(ValueMap{{"k", Value(false)}})};
    ASSERT_TRUE(FileUtils::getInstance()->writeValueVectorToFile(vector, dir / "list.plist"));
    EXPECT_EQ(FileUtils::getInstance()->getValueVectorFromFile(dir / "list.plist"), vector);
}

TEST(Plist, NumbersReadAsTheirNearestValue) {
    // A float is written in its shortest form, so 0.1f comes back as the double 0.1.
    std::string text = Plist::writeMap({{"f", Value(0.1f)}});
    // Widened to double, 0.1f is about 0.10000000149, so the text check proves that the float's
    // own short form was written and not the widened digits.
    EXPECT_NE(text.find("<real>0.1</real>"), std::string::npos) << text;
    EXPECT_EQ(parse(text)["f"], Value(0.1));

    ValueMap read = parse(std::string(kHeader) +
                          "<dict>"
                          "<key>big</key><integer>4294967296</integer>"
                          "<key>padded</key><integer> -17 \n</integer>"
                          "<key>exp</key><real>1e3</real>"
                          "<key>date</key><date>2024-01-02T03:04:05Z</date>"
                          "<key>data</key><data>\n  AAEC\n  Aw==\n</data>"
                          "<key>ent</key><string>&lt;&#x263A;&#65;&gt;</string>"
                          "</dict></plist>");
    // 4294967296 is 2 to the power 32, well past INT_MAX at 2147483647.
    EXPECT_EQ(read["big"], Value(4294967296.0)) << "too large for an int: kept as a double";
    EXPECT_EQ(read["padded"], Value(-17));
    EXPECT_EQ(read["exp"], Value(1000.0));
    EXPECT_EQ(read["date"], Value("2024-01-02T03:04:05Z"));
    // The blanks and line breaks inside the data element are dropped, but the base64 text itself
    // stays encoded.
    EXPECT_EQ(read["data"], Value("AAECAw=="));
    // The expected string is split in two because a hex escape takes in every hex digit that
    // follows: written together, the A would become part of \xBA.
    EXPECT_EQ(read["ent"], Value("<\xE2\x98\xBA"
                                 "A>"));
}

TEST(Plist, DamagedTextReadsAsEmptyWithOneLogLine) {
    std::string valid =
        Plist::writeMap({{"gameScore", Value(120)}, {"block1", Value("S,1,L,1,1")}});
    // 300 arrays opened and closed again, so the tags balance and the case cannot be refused
    // merely for being cut short.
    std::string deep = kHeader;
    for (int i = 0; i < 300; ++i) {
        deep += "<array>";
    }
    for (int i = 0; i < 300; ++i) {
        deep += "</array>";
    }
    deep += "</plist>";

    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"garbage", "\x01\x02\xff\xfe not xml at all"},
        {"binary plist", std::string("bplist00\xd1\x01\x02", 11)},
        {"array root", std::string(kHeader) + "<array><integer>1</integer></array></plist>"},
        {"html root", "<html><body>hi</body></html>"},
        {"empty plist", std::string(kHeader) + "</plist>"},
        {"value without key", std::string(kHeader) + "<dict><integer>1</integer></dict></plist>"},
        {"key without value", std::string(kHeader) + "<dict><key>a</key></dict></plist>"},
        {"unknown kind", std::string(kHeader) + "<dict><key>a</key><uid>1</uid></dict></plist>"},
        {"bad integer",
         std::string(kHeader) + "<dict><key>a</key><integer>1x</integer></dict></plist>"},
        {"bad real", std::string(kHeader) + "<dict><key>a</key><real></real></dict></plist>"},
        {"mismatched", std::string(kHeader) + "<dict><key>a</key><string>b</dict></plist>"},
        {"deep nesting", deep},
    };
    for (const auto& c : cases) {
        // A new recorder for each case keeps one case's log line from being counted in the next.
        datatest::LogRecorder log;
        EXPECT_TRUE(parse(c.text).empty()) << c.name;
        EXPECT_EQ(log.lines.size(), 1u) << c.name << "\n" << log.joined();
    }

    // Every truncation of a valid file is refused as a whole, never half read.
    for (size_t cut = 0; cut + 1 < valid.size(); ++cut) {
        // Only the length shrinks; the rest of the valid text still lies behind the cut, so a
        // parser that read past its length would be caught by returning values. The cuts run from
        // 0 to size - 2, so a text missing just its last byte is not tried.
        datatest::LogRecorder log;
        ValueMap read = Plist::parseMap(valid.data(), cut, "cut");
        EXPECT_TRUE(read.empty()) << "cut at " << cut;
        EXPECT_EQ(log.lines.size(), 1u) << "cut at " << cut;
    }

    // Random damage never crashes (the sanitizers watch this loop).
    std::mt19937 rng(7);
    // The seed is fixed, so a failing round can be repeated. Up to four bytes change per round,
    // and the result may still be a valid list, which is why both zero and one log line are
    // accepted.
    for (int round = 0; round < 300; ++round) {
        std::string damaged = valid;
        for (int hits = 0; hits < 4; ++hits) {
            damaged[rng() % damaged.size()] = static_cast<char>(rng());
        }
        datatest::LogRecorder log;
        Plist::parseMap(damaged.data(), damaged.size(), "damaged");
        EXPECT_LE(log.lines.size(), 1u);
    }
}

// The child half of the test below: rewrites the saved game in a loop until it is killed.
TEST(PlistChild, RewritesUntilKilled) {
    // In an ordinary run the variable is not set to this mode and the test skips; without that
    // check it would loop through up to 999999 saves.
    const char* mode = std::getenv(datatest::kChildModeEnv);
    if (mode == nullptr || std::string(mode) != "plist") {
        GTEST_SKIP() << "runs only as the child of AtomicWriteSurvivesKills";
    }
    // The file name is appended directly, so the folder handed over must end in a slash.
    std::string path = std::string(std::getenv(datatest::kChildDirEnv)) + "map_data.plist";
    for (int step = 1; step < 1000000; ++step) {
        ValueMap map{{"step", Value(step)}};
        // Cells 0 to 63 give 64 different keys, for example cell 13 becomes row_5_col_1. Each
        // holds step % 7, which differs between neighbouring steps, so a file mixed from two
        // successive saves would show.
        for (int cell = 0; cell < 64; ++cell) {
            map["row_" + std::to_string(cell % 8) + "_col_" + std::to_string(cell / 8)] =
                Value(step % 7);
        }
        ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(map, path));
        // Reported only after the write has returned true, so the parent may demand that an
        // acknowledged step is in the file.
        datatest::acknowledge(step);
    }
}

TEST(Plist, AtomicWriteSurvivesKills) {
    datatest::TempFolder dir;
    const std::string path = dir / "map_data.plist";
    std::mt19937 rng(20240601);
    constexpr int kKills = 12;
    for (int kill = 0; kill < kKills; ++kill) {
        datatest::ChildProcess child("PlistChild.RewritesUntilKilled", "plist", dir.path());
        ASSERT_TRUE(child.started());
        // Waiting for at least one acknowledgement, and at most eight, makes sure this child has
        // replaced the previous round's file before it is killed.
        ASSERT_TRUE(child.waitForAcks(1 + static_cast<int>(rng() % 8))) << "child ended early";
        // A random delay of up to 199999 turns lets the kill land at different points of a save.
        // The volatile counter keeps the compiler from removing the empty loop.
        for (volatile unsigned spin = rng() % 200000; spin > 0;) {
            spin = spin - 1;
        }
        child.killNow();

        datatest::LogRecorder log;
        ValueMap map = FileUtils::getInstance()->getValueMapFromFile(path);
        // 64 cells plus the step key; fewer entries would mean a partly written or refused file.
        ASSERT_EQ(map.size(), 65u) << "kill " << kill << ": " << log.joined();
        int step = map["step"].asInt();
        // The file may be ahead of the last acknowledgement, since the kill can fall between a
        // finished write and its report. Each child counts from 1 again, so the comparison holds
        // within one round only.
        EXPECT_GE(step, child.lastAck());
        for (const auto& [key, value] : map) {
            if (key != "step") {
                EXPECT_EQ(value.asInt(), step % 7) << key;
            }
        }
    }
}

}  // namespace
