// The splash scene: the play scene is built one frame after the entry, and the hand-over comes
// 3 s after the splash's initialisation however long the build took (at once when longer).

#include <string>

#include "ShellTestWorld.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

using SplashTest = ShellTestWorld;

struct Build {
    const char* name;
    int64_t costMs;
    // The hand-over waits for the 3 s mark (true) or follows the build at once.
    bool waitsForTheMark;
};

void PrintTo(const Build& build, std::ostream* out) {
    *out << build.name;
}

TEST_F(SplashTest, HandsOverThreeSecondsAfterItStartedOrRightAfterALongBuild) {
    const Build builds_[] = {
        {"0.4 s build", 400, true},
        {"3.5 s build", 3500, false},
    };
    for (const Build& build : builds_) {
        SCOPED_TRACE(testing::PrintToString(build));
        makeScreen(1080, 1920);
        log->sent.clear();
        builds = 0;
        buildCostMs = build.costMs;
        int64_t builtMs = 0;
        Splash::setPlaySceneBuilder([this, &builtMs] {
            ++builds;
            extraMs += buildCostMs;
            builtMs = nowMs();
            return engine::Node::create();
        });
        engine::Scene* scene = Splash::createScene();
        auto* splash = static_cast<Splash*>(scene->getChildren().front());
        const int64_t started = splash->getInitTime();
        EXPECT_EQ(started, nowMs());
        harness->runScene(scene);  // entered
        EXPECT_EQ(builds, 0);
        // A zero-delay timer is armed by the first tick after the entry and runs at the next.
        harness->step(2);
        ASSERT_EQ(builds, 1);

        engine::Director* director = harness->director();
        engine::Scene* shown = nullptr;
        int64_t shownAt = 0;
        for (int frame = 0; frame < 600 && shown == nullptr; ++frame) {
            if (director->getRunningScene() != scene) {
                shown = director->getRunningScene();
                shownAt = nowMs() - started;
                break;
            }
            harness->step();
        }
        ASSERT_NE(shown, nullptr) << "no hand-over";
        // Due at the mark, or when the build ended; seen within the frames that follow (a new
        // timer's first tick only arms it).
        const int64_t builtAt = builtMs - started;
        const int64_t due = build.waitsForTheMark ? Splash::kHandOverMs : builtAt;
        EXPECT_EQ(builtAt > Splash::kHandOverMs, !build.waitsForTheMark);
        EXPECT_GE(shownAt, due);
        EXPECT_LE(shownAt, due + 3 * 17);
        EXPECT_EQ(sentWithCode(14), (std::vector<std::string>{"14 "}));

        harness->advance(5.0f);
        EXPECT_EQ(builds, 1);
        EXPECT_EQ(sentWithCode(14).size(), 1u);
        EXPECT_EQ(director->getRunningScene(), shown);
        harness.reset();
        extraMs = 0;
    }
}

}  // namespace
