// The desktop program's command line and its demo scene, stepped headless.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DemoScene.h"
#include "DesktopOptions.h"
#include "backend/testing/GLHarness.h"
#include "engine/data/FileUtils.h"
#include "engine/drawables/Label.h"
#include "engine/drawables/ParticleSystem.h"
#include "engine/drawables/Scale9Sprite.h"
#include "engine/drawables/Sprite.h"
#include "engine/image/Image.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Director.h"

namespace {

using engine::testing::GLHarness;
using engine::testing::Harness;

// One parse result. The error is worth reading when ok is false, and the options start from their
// defaults, so a field that no argument touched shows the program's own default.
struct Parsed {
    bool ok;
    DesktopOptions options;
    std::string error;
};

// Takes the arguments without the program name and puts one in front, because the parser is given
// the argc and argv of a real main. The vector is a copy, so the insertion doesn't touch the
// caller's table of cases.
Parsed parse(std::vector<const char*> args) {
    args.insert(args.begin(), "crumbvale");
    Parsed p;
    p.ok = parseDesktopOptions(int(args.size()), args.data(), &p.options, &p.error);
    return p;
}

TEST(DesktopOptions, ReadsEveryOption) {
    Parsed p = parse(
        {"--headless", "--seconds", "2.5", "--size", "768x1024", "--screenshot", "out/shot.png"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_TRUE(p.options.headless);
    EXPECT_FLOAT_EQ(p.options.seconds, 2.5f);
    EXPECT_EQ(p.options.width, 768);
    EXPECT_EQ(p.options.height, 1024);
    EXPECT_EQ(p.options.screenshot, "out/shot.png");
    EXPECT_FALSE(p.options.help);
    EXPECT_TRUE(parse({"--help"}).options.help);

    Parsed bot = parse({"--autoplay", "100", "--drops", "1000", "--frame-log", "frames.csv"});
    ASSERT_TRUE(bot.ok) << bot.error;
    EXPECT_EQ(bot.options.autoplay, 100);
    EXPECT_EQ(bot.options.drops, 1000);
    EXPECT_EQ(bot.options.frameLog, "frames.csv");

    Parsed none = parse({});
    ASSERT_TRUE(none.ok);
    EXPECT_EQ(none.options.width, 0);  // the phone shape is the program's default
    EXPECT_FALSE(none.options.headless);
}

TEST(DesktopOptions, NamedScreensThemesDataAndVersion) {
    // Width and height of 0 and empty strings stand for options that were not given.
    struct Case {
        std::vector<const char*> args;
        int width, height;
        const char* theme;
        const char* data;
    };
    // The named sizes turn into fixed pixel sizes, and a capital X separates width from height as
    // well as a small one. The last two rows combine options to show that one doesn't disturb the
    // other.
    const std::vector<Case> cases = {
        {{}, 0, 0, "", ""},
        {{"--size", "phone"}, 1080, 1920, "", ""},
        {{"--size", "tall"}, 1080, 2340, "", ""},
        {{"--size", "tablet"}, 1536, 2048, "", ""},
        {{"--size", "600X800"}, 600, 800, "", ""},
        {{"--theme", "night", "--data", "/tmp/crumbs"}, 0, 0, "night", "/tmp/crumbs"},
        {{"--theme", "day", "--size", "tall"}, 1080, 2340, "day", ""},
    };
    for (const Case& c : cases) {
        // Rebuilds the command line, so a failure inside the loop names the case that caused it.
        std::string line;
        for (const char* arg : c.args) {
            line += std::string(" ") + arg;
        }
        SCOPED_TRACE("crumbvale" + line);
        Parsed p = parse(c.args);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.options.width, c.width);
        EXPECT_EQ(p.options.height, c.height);
        EXPECT_EQ(p.options.theme, c.theme);
        EXPECT_EQ(p.options.dataDir, c.data);
    }
    EXPECT_TRUE(parse({"--version"}).options.version);
    for (const char* option : {"--data", "--theme", "--version", "phone", "tall", "tablet"}) {
        EXPECT_NE(std::string(desktopUsage()).find(option), std::string::npos) << option;
    }
}

TEST(DesktopOptions, RefusesBadValuesWithTheReason) {
    struct Case {
        std::vector<const char*> args;
        const char* reason;
    };
    // The whole message is compared, so a change of wording in the parser has to be made here too.
    // An option at the end of the line "needs a value", while an empty string counts as a value
    // and is refused by the option's own check. A value may start with a dash: "-1" after
    // --seconds is read as its value, not as another option. The sizes 8x8 and 100000x100000 fall
    // on either side of the 16 to 8192 range.
    const std::vector<Case> cases = {
        {{"--frobnicate"}, "unknown option: --frobnicate"},
        {{"--seconds"}, "--seconds needs a value"},
        {{"--seconds", "soon"}, "--seconds: not a number of seconds: soon"},
        {{"--seconds", "-1"}, "--seconds: not a number of seconds: -1"},
        {{"--seconds", "nan"}, "--seconds: not a number of seconds: nan"},
        {{"--size", "1080"}, "--size: expected phone, tall, tablet or WxH (16 to 8192): 1080"},
        {{"--size", "1080x1920x3"},
         "--size: expected phone, tall, tablet or WxH (16 to 8192): 1080x1920x3"},
        {{"--size", "100000x100000"},
         "--size: expected phone, tall, tablet or WxH (16 to 8192): 100000x100000"},
        {{"--size", "8x8"}, "--size: expected phone, tall, tablet or WxH (16 to 8192): 8x8"},
        {{"--screenshot"}, "--screenshot needs a value"},
        {{"--screenshot", ""}, "--screenshot: expected a file name"},
        {{"--size", "watch"}, "--size: expected phone, tall, tablet or WxH (16 to 8192): watch"},
        {{"--theme", "dusk"}, "--theme: expected day or night: dusk"},
        {{"--theme"}, "--theme needs a value"},
        {{"--data"}, "--data needs a value"},
        {{"--data", ""}, "--data: expected a folder"},
        {{"--drops", "many"}, "--drops: expected a number of drops: many"},
        {{"--drops", "-5"}, "--drops: expected a number of drops: -5"},
        {{"--frame-log", ""}, "--frame-log: expected a file name"},
        {{"-x"}, "unknown option: -x"},
        {{"play"}, "unknown option: play"},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.args);
        EXPECT_FALSE(p.ok) << c.reason;
        EXPECT_EQ(p.error, c.reason);
    }
}

// The design has almost the shape of the frame: 540/768 is about 0.703 and 960/1363 about 0.704.
// Whichever of the two scales is used, the picture is off by about a pixel at its edges, so
// positions near the corners can still be checked.
Harness::Options phone() {
    return {.frameSize = engine::Size(540, 960),
            .designSize = engine::Size(768, 1363),
            .policy = engine::ResolutionPolicy::NO_BORDER};
}

// The file singleton is dropped after each test, so the resource root must be set again before the
// next one. A harness declared in a test's body is destroyed before TearDown runs, so its scene is
// gone by the time the singleton is.
class DemoSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::getInstance()->setDefaultResourceRootPath(CRUMBVALE_RESOURCES_DIR);
    }
    void TearDown() override { engine::FileUtils::destroyInstance(); }
};

// What the headless screenshot must show: both looks, the panels, the title and a burst from
// each food folder that is alive whenever a whole number of seconds has run.
TEST_F(DemoSceneTest, ShowsBothLooksAndABurstOfEachFolderAtWholeSeconds) {
    Harness harness(phone());
    harness.runScene(DemoScene::create());
    // These are plain pointers into the running scene, good for as long as the harness keeps that
    // scene.
    engine::Node* day = harness.findAnywhere("dayBurst");
    engine::Node* night = harness.findAnywhere("nightBurst");
    auto* dayBurst = dynamic_cast<engine::ParticleSystem*>(day);
    auto* nightBurst = dynamic_cast<engine::ParticleSystem*>(night);
    ASSERT_NE(dayBurst, nullptr);
    ASSERT_NE(nightBurst, nullptr);
    EXPECT_NE(dayBurst->getFileName().find("particles_food_kitchen/"), std::string::npos);
    EXPECT_NE(nightBurst->getFileName().find("particles_food_cookie/"), std::string::npos);

    // The first pass advances 59/60 s and the later ones a full second, so the counts are taken at
    // whole seconds 1 to 5. A burst that had died out at one of these moments would be missing
    // from a screenshot taken then.
    for (int second = 1; second <= 5; ++second) {
        SCOPED_TRACE(second);
        harness.advance(1.0f - (second == 1 ? 1.0f / 60 : 0.0f));  // runScene stepped a frame
        EXPECT_GT(dayBurst->getParticleCount(), 10u);
        EXPECT_GT(nightBurst->getParticleCount(), 10u);
    }

    // Sprites are matched to their files by texture pointer. This works because the cache gives
    // back the texture already loaded for a path, so asking for the six tiles of each look yields
    // the same pointers the scene's sprites hold.
    std::set<engine::Texture2D*> dayLook, nightLook;
    for (int i = 1; i <= 6; ++i) {
        std::string tile = "/s0" + std::to_string(i) + ".png";
        dayLook.insert(engine::TextureCache::getInstance().addImage("game/icon_day" + tile));
        nightLook.insert(engine::TextureCache::getInstance().addImage("game/icon_night" + tile));
    }
    std::set<engine::Texture2D*> dayShown, nightShown;
    int panels = 0, labels = 0;
    // Walks the whole tree with a stack instead of recursion: a node is taken off, its children
    // are pushed, then it is checked. The sets hold a tile once however many sprites show it, so a
    // size of 6 means that all six different tiles were found.
    std::vector<engine::Node*> pending{harness.director()->getRunningScene()};
    while (!pending.empty()) {
        engine::Node* node = pending.back();
        pending.pop_back();
        for (engine::Node* child : node->getChildren()) {
            pending.push_back(child);
        }
        if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) {
            if (dayLook.count(sprite->getTexture()) != 0) {
                dayShown.insert(sprite->getTexture());
            }
            if (nightLook.count(sprite->getTexture()) != 0) {
                nightShown.insert(sprite->getTexture());
            }
        }
        // The comparison adds 1 or 0. The cast also accepts subclasses, so a new panel of a
        // derived type would change the count.
        panels += dynamic_cast<engine::Scale9Sprite*>(node) != nullptr;
        // Labels without an outline are passed over, so plain text can be added to the scene
        // without breaking the count below.
        if (auto* label = dynamic_cast<engine::Label*>(node)) {
            labels += label->getOutlineSize() > 0;
        }
    }
    EXPECT_EQ(dayShown.size(), 6u) << "all six day tiles";
    EXPECT_EQ(nightShown.size(), 6u) << "all six night tiles";
    EXPECT_EQ(panels, 2);
    EXPECT_EQ(labels, 8) << "the title and the seven styled labels";
}

// The two looks on screen: light kitchen above, the dark night zone below.
TEST_F(DemoSceneTest, DrawsTheDayAboveAndTheNightBelow) {
    // Pixels need a real GL context. On a machine without one the test is skipped, not failed, and
    // the skip returns before anything is drawn.
    GLHarness gl(phone());
    if (!gl.hasGL()) {
        GTEST_SKIP() << "no GL context on this machine";
    }
    gl.harness().runScene(DemoScene::create());
    gl.harness().advance(1.0f);
    std::unique_ptr<engine::Image> frame = gl.grabFrame();
    ASSERT_NE(frame, nullptr);
    // The mean of the three colour channels, from 0 to 255; alpha is ignored. The bytes are added
    // as ints, so the sum can't wrap: (210, 190, 170) gives 570 / 3 = 190, which passes as light.
    auto brightness = [&](int x, int y) {
        engine::Color4B c = frame->getPixel(x, y);
        return (c.r + c.g + c.b) / 3;
    };
    // Top row first: the corners are background.
    EXPECT_GT(brightness(4, 4), 180) << "kitchen wall at the top";
    // Pixel rows count down from the top, so the height less 4 lies just inside the bottom edge.
    EXPECT_LT(brightness(4, frame->getHeight() - 4), 90) << "night sky at the bottom";
}

}  // namespace
