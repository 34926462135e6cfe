#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "zt/ZTUtils.h"

namespace {

using Pieces = std::vector<std::string>;

TEST(ZTUtilsStrings, SplitSkipsDelimiterRunsAndTrailingCuts) {
    struct Case {
        std::string text;
        std::string delimiters;
        Pieces pieces;
    };
    const Case cases[] = {
        {"a,,b,", ",", {"a", "b"}},
        {"", ",", {""}},
        {",a", ",", {"", "a"}},
        {",,a", ",", {"", "a"}},
        {"500,2000,3500,5000,", ",", {"500", "2000", "3500", "5000"}},
        {"abc", ",", {"abc"}},
        {",", ",", {""}},
        {"x:y z", ": ", {"x", "y", "z"}},
        {"a,b", "", {"a,b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZTUtils::split(c.text, c.delimiters), c.pieces) << '"' << c.text << '"';
    }

    Pieces out{"kept"};
    ZTUtils::split("1,2", ",", out);
    EXPECT_EQ(out, (Pieces{"kept", "1", "2"}));
}

TEST(ZTUtilsStrings, ReplaceAndReplaceAllAlwaysEnd) {
    struct Case {
        std::string text, from, to;
        std::string first;  // replace
        std::string all;    // replaceAll
    };
    const Case cases[] = {
        {"a-b-c", "-", "+", "a+b-c", "a+b+c"},
        {"xx", "x", "", "x", ""},
        {"no match", "z", "y", "no match", "no match"},
        {"abc", "", "y", "abc", "abc"},  // nothing to look for
        // Replacements that contain what they replace: each original occurrence once.
        {"a.b.c", ".", "..", "a..b.c", "a..b..c"},
        {"aaa", "a", "aa", "aaaa", "aaaaaa"},
        {"%s%s", "%s", "[%s]", "[%s]%s", "[%s][%s]"},
        // A replacement that completes a new match is replaced again, like the first time round.
        {"aab", "ab", "b", "ab", "b"},
        // One that builds new matches forever stops with one replacement per original match.
        {"aab", "ab", "bbaa", "abbaa", "abbaa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.from + " -> " + c.to);
        EXPECT_EQ(ZTUtils::replace(c.text, c.from, c.to), c.first);
        EXPECT_EQ(ZTUtils::replaceAll(c.text, c.from, c.to), c.all);
    }
}

TEST(ZTUtilsStrings, StringAddIntPadsToAtLeastTheWidth) {
    struct Case {
        std::string text;
        int n, width;
        std::string expected;
    };
    const Case cases[] = {
        {"P", 1, 3, "P001"},
        {"_utilsTimer", 12, 1, "_utilsTimer12"},
        {"EndTouchId", 7, 0, "EndTouchId7"},
        {"f", 12345, 3, "f12345"},
        {"", 5, 2, "05"},
        {"n", -4, 3, "n-04"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZTUtils::stringAddInt(c.text, c.n, c.width), c.expected);
    }
}

TEST(ZTUtilsStrings, PlainComparisons) {
    EXPECT_TRUE(ZTUtils::startWith("fid_score", "fid"));
    EXPECT_TRUE(ZTUtils::startWith("fid", ""));
    EXPECT_FALSE(ZTUtils::startWith("fi", "fid"));
    EXPECT_TRUE(ZTUtils::endWith("share.png", ".png"));
    EXPECT_FALSE(ZTUtils::endWith("png", ".png"));
    EXPECT_TRUE(ZTUtils::equals("a", "a"));
    EXPECT_FALSE(ZTUtils::equals("a", "A"));
}

TEST(ZTUtilsFileNames, SuffixesGoBeforeTheExtension) {
    struct Case {
        std::string path, suffix, extra;
        std::string removed;  // removeFileSuffix(path, suffix)
        std::string added;    // addFileSuffix(path, suffix, extra)
    };
    const Case cases[] = {
        {"a/b.png", "_sel", "", "a/b.png", "a/b_sel.png"},
        {"a/b_sel.png", "_sel", "", "a/b.png", "a/b_sel.png"},
        {"a/b_sel2.png", "_sel", "3", "a/b.png", "a/b_sel3.png"},
        {"a/b_sel_sel.png", "_sel", "", "a/b_sel.png", "a/b_sel_sel.png"},
        // The suffix in a folder name is not the file's.
        {"a_sel/b.png", "_sel", "", "a_sel/b.png", "a_sel/b_sel.png"},
        // No extension: nothing to remove; the suffix goes at the end.
        {"a/b_sel", "_sel", "", "a/b_sel", "a/b_sel_sel"},
        {"v1.2/btn", "_dis", "", "v1.2/btn", "v1.2/btn_dis"},
        {"b.png", "", "", "b.png", "b.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + c.suffix);
        EXPECT_EQ(ZTUtils::removeFileSuffix(c.path, c.suffix), c.removed);
        EXPECT_EQ(ZTUtils::addFileSuffix(c.path, c.suffix, c.extra), c.added);
    }
    EXPECT_EQ(ZTUtils::addFileSuffix("btn_p1.png", "_p", 2), "btn_p2.png");
}

TEST(ZTUtilsFileNames, FolderPartAndNumberedLists) {
    EXPECT_EQ(ZTUtils::getFilePath("a/b/c.png"), "a/b/");
    EXPECT_EQ(ZTUtils::getFilePath("c.png"), "");
    EXPECT_EQ(ZTUtils::getFilePath("/c.png"), "/");
    EXPECT_EQ(ZTUtils::getFilePath("a/b/"), "a/b/");

    char** list = ZTUtils::createFileList("anim/f", 3, 8, 2);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list[0], "anim/f08.png");
    EXPECT_STREQ(list[1], "anim/f09.png");
    EXPECT_STREQ(list[2], "anim/f10.png");
    ZTUtils::deleteFileList(list, 3);
    EXPECT_EQ(ZTUtils::createFileList("f", 0, 1, 1), nullptr);
    ZTUtils::deleteFileList(nullptr, 0);
}

TEST(ZTUtilsParsing, PositionTextNeedsAComma) {
    struct Case {
        const char* text;
        bool set;
        float x, y;
    };
    const Case cases[] = {
        {"{12.5,-3}", true, 12.5f, -3}, {"(1e2, 7)", true, 100, 7},
        {"{4}", false, -1, -1},         {"", false, -1, -1},
        {nullptr, false, -1, -1},
    };
    for (const Case& c : cases) {
        float x = -1, y = -1;
        EXPECT_EQ(ZTUtils::parsePositionCString(c.text, x, y), c.set);
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_FLOAT_EQ(y, c.y);
    }
}

TEST(ZTUtilsAngles, SubDegreeIsTheShortWayRound) {
    struct Case {
        float a, b, expected;
    };
    const Case cases[] = {
        {10, 350, 20}, {350, 10, 20}, {30, 10, 20},   {10, 30, 20},
        {0, 180, 180}, {180, 0, 180}, {-200, 0, 160}, {45, 45, 0},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(ZTUtils::subDegree(c.a, c.b), c.expected) << c.a << " " << c.b;
    }
    EXPECT_NEAR(ZTUtils::radianToDegree(static_cast<float>(M_PI)), 180.0f, 1e-3f);
}

TEST(ZTUtilsRandom, RandomIntStaysBelowN) {
    EXPECT_EQ(ZTUtils::randomInt(0), 0);
    ZTUtils::setRandomSeed(7);
    for (int i = 0; i < 200; ++i) {
        const int r = ZTUtils::randomInt(6);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 6);
        EXPECT_EQ(ZTUtils::randomInt(1), 0);
    }
    // Seeded alike, drawn alike: games replay, and the clock does not take a set seed over.
    ZTUtils::setRandomSeed(42);
    const int first = ZTUtils::randomInt(1000);
    ZTUtils::setRandomSeed(42);
    ZTUtils::randomize();
    EXPECT_EQ(ZTUtils::randomInt(1000), first);
    ZTUtils::resetForTesting();
}

// The one source draws what lrand48 would, but from a state of its own.
TEST(ZTUtilsRandom, TheOneSourceDrawsAsLrand48) {
    for (long seed : {0L, 1L, 42L, 20261225L, -5L}) {
        SCOPED_TRACE(seed);
        srand48(seed);
        std::vector<long> expected;
        for (int i = 0; i < 50; ++i) {
            expected.push_back(lrand48());
        }
        engine::Random::seed(seed);
        for (int i = 0; i < 50; ++i) {
            srand48(i);  // someone else's use of lrand48 does not move ours
            ASSERT_EQ(engine::Random::next(), expected[static_cast<size_t>(i)]) << i;
        }
    }
}

class ZTUtilsClickGuard : public ::testing::Test {
protected:
    void SetUp() override {
        ZTUtils::resetClickGuard();
        ZTUtils::setMillisecondClock([this] { return now_; });
    }
    void TearDown() override {
        ZTUtils::setMillisecondClock({});
        ZTUtils::resetClickGuard();
    }
    int64_t now_ = 1'700'000'000'000;
};

TEST_F(ZTUtilsClickGuard, AcceptsOncePerIntervalPerName) {
    struct Step {
        int64_t at;  // ms after the start
        const char* name;
        bool accepted;
    };
    const Step steps[] = {
        {0, "pause", true},       {100, "pause", false},  // within 500 ms
        {100, "restart", true},                           // names are apart
        {500, "pause", false},    // exactly the interval is not more than it
        {600, "pause", true},     // 600 ms after the first accepted click
        {700, "pause", false},    // a refusal does not move the kept time...
        {1101, "pause", true},    // ...so this is measured from 600
        {-50000, "pause", true},  // clock set back: the button is not locked until it catches up
        {-49900, "pause", false},
    };
    const int64_t start = now_;
    for (const Step& step : steps) {
        now_ = start + step.at;
        EXPECT_EQ(ZTUtils::canClick(step.name, 500), step.accepted) << step.name << " @" << step.at;
    }
    EXPECT_TRUE(ZTUtils::canClick(nullptr, 500));
    EXPECT_EQ(ZTUtils::millisecond(), now_);
}

TEST(ZTUtilsTime, DatesAreDigitsOnly) {
    const std::string ymd = ZTUtils::getSystemYMD();
    const std::string full = ZTUtils::getSystemYMDHMS();
    EXPECT_EQ(ymd.size(), 8u);
    EXPECT_EQ(full.size(), 14u);
    for (char c : ymd + full) {
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c))) << ymd << " " << full;
    }
    const int64_t ms = ZTUtils::millisecond();
    EXPECT_GT(ms, int64_t{1'600'000'000'000});  // a real wall clock, in milliseconds
}

}  // namespace
