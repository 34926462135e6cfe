// One frame of the real play scene in play, drawn headless on the offscreen GL view at a phone's
// 540 x 960 and 1080 x 1920, day and night: blocks on the board, a full tray, a piece held and
// moving under the finger. Reports per frame the wall time (Time, the frame waited for as a shown
// one is), the main thread's CPU time (CPU: the engine's work and the GL calls), the renderer's
// draw calls, and the process's resident memory now and at its peak.
// Goals: at most 6 draw calls, at most 0.5 ms of engine CPU per frame, at most 80 MB resident.
// Run: SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./bench_frame
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BoardRows.h"
#include "Common.h"
#include "MapHandle.h"
#include "P001.h"
#include "PUtils.h"
#include "PuzzleLayer.h"
#include "backend/testing/GLHarness.h"
#include "config/ConfigLanguageSetting.h"
#include "config/ZTLayerJsonEx.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/data/BackgroundFileWriter.h"
#include "engine/data/FileUtils.h"
#include "engine/data/UserDefault.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "zt/ZTUtils.h"

namespace {

constexpr float kDesignWidth = 768;
constexpr float kDesignHeight = 1363;
constexpr float kTallDesignHeight = 1663;
constexpr float kTallScreenRatio = 1.7747f;  // as the game decides a tall screen
constexpr float kTallLayoutFactor = 1.1f;
constexpr int kSettleFrames = 90;    // the scene's entry and the tray's arrival
constexpr float kFingerSwing = 120;  // points the held piece moves across and back

// Resident memory of the process in MB, now and at its peak.
double residentMB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}
double peakResidentMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Blocks of every colour over part of the board.
const std::vector<std::string> kBoard = {"1234.61.", "2.456...", "..56..34", "4.......",
                                         "........", "61......", "1..45...", "234.6123"};

void BM_PlayFrame(benchmark::State& state) {
    const float width = float(state.range(0));
    const float height = float(state.range(1));
    const bool night = state.range(2) != 0;
    state.SetLabel(std::to_string(int(width)) + "x" + std::to_string(int(height)) +
                   (night ? " night" : " day"));

    std::string folder = (std::filesystem::temp_directory_path() / "crumbvale-frame-XXXXXX");
    if (mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    folder += "/";
    engine::UserDefault::destroyInstance();
    engine::FileUtils::destroyInstance();
    engine::FileUtils::getInstance()->setDefaultResourceRootPath(
        std::string(CRUMBVALE_RESOURCES_DIR) + "/");
    engine::FileUtils::getInstance()->setWritablePath(folder);
    ConfigLanguageSetting::release();
    {
        const bool tall = height / width > kTallScreenRatio;
        engine::testing::Harness::Options o;
        o.frameSize = engine::Size(width, height);
        o.designSize = engine::Size(kDesignWidth, tall ? kTallDesignHeight : kDesignHeight);
        o.policy = engine::ResolutionPolicy::NO_BORDER;
        engine::testing::GLHarness gl(o);
        if (!gl.hasGL()) {
            state.SkipWithError("no GL context");
            return;
        }
        engine::testing::Harness& harness = gl.harness();
        TO_SCALE_WIDTH = Common::getVisibleSize().width / o.designSize.width;
        TO_SCALE_HEIGHT = Common::getVisibleSize().height / o.designSize.height;
        if (Common::isIPhoneXOrHeigherDevice()) {
            TO_SCALE_HEIGHT *= kTallLayoutFactor;
        }
        Common::loadCommonEffect();
        ZTUtils::start();
        ZTUtils::setRandomSeed(7);
        for (int stage = 1; stage <= 3; ++stage) {
            PUtils::setNoviceCompleted(stage);  // normal play, not the tutorial
        }
        PUtils::setGameTheme(night ? GameTheme::Night : GameTheme::Day);

        engine::Scene* scene = engine::Scene::create();
        P001* play = P001::createSceneNode(nullptr);
        if (play == nullptr) {
            state.SkipWithError("the play scene could not be made");
            return;
        }
        scene->addChild(play);
        harness.runScene(scene);
        harness.step(kSettleFrames);
        placeBoardRows(kBoard, night ? play->getLayerJsonNight() : play->getLayerJsonDay());
        std::vector<PuzzleLayer*> tray = play->getPuzzleVector();
        if (tray.empty()) {
            state.SkipWithError("no piece in the tray");
            return;
        }
        PuzzleLayer* held = tray.front();
        const engine::Vec2 grab =
            held->getParent()->convertToWorldSpace(held->getPosition()) + engine::Vec2(0, 20);
        harness.touchDown(0, grab);
        harness.step(2);
        int frame = 0;
        for (auto _ : state) {
            // Across and back, so the piece is always moving.
            const float phase = float(frame++ % 60) / 60.0f;
            const float dx = (phase < 0.5f ? phase : 1.0f - phase) * 2.0f * kFingerSwing;
            harness.touchMove(0, grab + engine::Vec2(dx, 300));
            harness.step(1);
        }
        state.counters["draw_calls"] = double(gl.renderer()->getStats().drawCalls);
        state.counters["rss_MB"] = residentMB();
        state.counters["peak_rss_MB"] = peakResidentMB();
        harness.touchUp(0, grab);
        harness.step(1);
        harness.reset();
        MapHandle::getInstance()->initProperties(nullptr, nullptr);
    }
    engine::BackgroundFileWriter::getInstance()->flush();
    ConfigLanguageSetting::release();
    engine::UserDefault::destroyInstance();
    engine::FileUtils::destroyInstance();
    engine::AutoreleasePool::getInstance().clear();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_PlayFrame)
    ->Args({540, 960, 0})
    ->Args({540, 960, 1})
    ->Args({1080, 1920, 0})
    ->Args({1080, 1920, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    // Nobody hears a benchmark: SDL's dummy devices unless others are asked for.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::setLogSink(
        [](engine::LogPriority priority, const std::string& tag, const std::string& text) {
            if (priority >= engine::LogPriority::Warn) {
                std::fprintf(stderr, "%s: %s\n", tag.c_str(), text.c_str());
            }
        });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
