// One frame of the real play scene in play, drawn headless on an offscreen GL view at a phone's
// 540 x 960 and 1080 x 1920, day and night: blocks on the board, a full tray, a piece held through
// the harness's touches and moving under the finger. Per frame it reports the wall time (Time,
// the frame waited for as a shown one is), the main thread's CPU time (CPU), and apart:
//   engine_cpu_ms  the main thread's CPU up to the swap less the time inside GL calls
//   update_ms visit_ms batch_ms  the scheduler, the scene's visit and sort, the batching
//   gl_ms          inside the GL device's calls (the driver's own work on the main thread)
//   swap_ms        glFinish and the swap: the driver's rasterizer threads drawing the frame
//   draw_calls     the renderer's draw calls in the last frame
// and, cold beside warm, the play scene's build (pictures decoded, layouts read) and its first
// frame (pictures uploaded, programs compiled), with the process's resident memory. Last, the
// player's first switch to the other look through the theme panel, which reads that look's
// atlas and pictures for the first time, as the player makes it: the panel opened, then a tap on
// the other look's row. The switch itself and the frame after it are timed.
// Goals: at most 6 draw calls, at most 0.5 ms of engine CPU per frame, at most 80 MB resident,
// at most 20 ms for a cold open, the first switch of the look included.
// Run: ./bench_frame [--benchmark_repetitions=5 --benchmark_report_aggregates_only=true]
//      [--benchmark_format=json]
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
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
#include "ThemeItem.h"
#include "ThemeLayer.h"
#include "backend/testing/Harness.h"
#include "backend/testing/TimedView.h"
#include "config/ConfigLanguageSetting.h"
#include "config/ZTLayerJsonEx.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/data/BackgroundFileWriter.h"
#include "engine/data/FileUtils.h"
#include "engine/data/UserDefault.h"
#include "engine/renderer/TextureCache.h"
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
constexpr float kFingerLift = 300;   // above the tray, over the board
constexpr size_t kTraySize = 3;
constexpr int kPanelFrames = 40;  // the theme panel's slide into view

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
        engine::testing::TimedView* timed = nullptr;
        const engine::testing::Harness::Options o{
            .frameSize = engine::Size(width, height),
            .designSize = engine::Size(kDesignWidth, tall ? kTallDesignHeight : kDesignHeight),
            .policy = engine::ResolutionPolicy::NO_BORDER,
            .makeView = engine::testing::TimedView::maker(&timed)};
        engine::testing::Harness harness(o);
        if (timed == nullptr) {
            state.SkipWithError("no GL context");
            return;
        }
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

        const auto buildStart = std::chrono::steady_clock::now();
        engine::Scene* scene = engine::Scene::create();
        P001* play = P001::createSceneNode(nullptr);
        const double buildMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - buildStart)
                .count();
        if (play == nullptr) {
            state.SkipWithError("the play scene could not be made");
            return;
        }
        scene->addChild(play);
        harness.runScene(scene);
        const double coldFrameMs = timed->lastFrame().wallMs;
        harness.step(kSettleFrames);
        // The board lives in the day layout in both looks; blocks in the night layout would lie
        // under it.
        placeBoardRows(kBoard, play->getLayerJsonDay());
        std::vector<PuzzleLayer*> tray = play->getPuzzleVector();
        if (tray.size() != kTraySize) {
            state.SkipWithError("the tray is not full");
            return;
        }
        PuzzleLayer* held = tray.front();
        const engine::Vec2 grab =
            held->getParent()->convertToWorldSpace(held->getPosition()) + engine::Vec2(0, 20);
        harness.touchDown(0, grab);
        harness.step(2);
        const engine::Vec2 before = held->getParent()->convertToWorldSpace(held->getPosition());
        harness.touchMove(0, grab + engine::Vec2(0, kFingerLift));
        harness.step(2);
        if (held->getParent()->convertToWorldSpace(held->getPosition()).distance(before) < 1) {
            state.SkipWithError("the piece does not follow the finger");
            return;
        }
        double sums[engine::testing::TimedView::kPhases] = {};
        double engineCpu = 0;
        int frame = 0;
        for (auto _ : state) {
            // Across and back, so the piece is always moving.
            const float phase = float(frame++ % 60) / 60.0f;
            const float dx = (phase < 0.5f ? phase : 1.0f - phase) * 2.0f * kFingerSwing;
            harness.touchMove(0, grab + engine::Vec2(dx, kFingerLift));
            harness.step(1);
            const engine::testing::TimedView::Frame& f = timed->lastFrame();
            for (int p = 0; p < engine::testing::TimedView::kPhases; ++p) {
                sums[p] += f.ms[p];
            }
            engineCpu += f.engineCpuMs;
        }
        using benchmark::Counter;
        for (int p = 0; p < engine::testing::TimedView::kPhases; ++p) {
            const auto which = engine::testing::TimedView::Phase(p);
            state.counters[std::string(engine::testing::TimedView::phaseName(which)) + "_ms"] =
                Counter(sums[p], Counter::kAvgIterations);
        }
        state.counters["engine_cpu_ms"] = Counter(engineCpu, Counter::kAvgIterations);
        state.counters["draw_calls"] = double(timed->lastFrame().drawCalls);
        state.counters["build_cold_ms"] = buildMs;
        state.counters["first_frame_cold_ms"] = coldFrameMs;
        state.counters["rss_MB"] = residentMB();
        state.counters["peak_rss_MB"] = peakResidentMB();
        harness.touchUp(0, grab);
        harness.step(kSettleFrames);

        // The first switch to the other look, as a row of the theme panel makes it.
        double switchMs = -1, switchFrameMs = -1;
        ThemeLayer* themes = play->getGameThemeLayer();
        const engine::RefPtr<ThemeItem> row(ThemeItem::create(0));  // lives through the frames
        if (themes != nullptr && row != nullptr) {
            row->setItemTheme(int(night ? GameTheme::Day : GameTheme::Night));
            // The panel slides in and the player looks at it before a tap: its frames, and the
            // pictures it decodes ahead on the loader's thread in that time.
            themes->show();
            harness.step(kPanelFrames);
            engine::TextureCache::getInstance().waitForAsyncLoads();
            harness.step(1);
            const auto switchStart = std::chrono::steady_clock::now();
            themes->pickItem(row.get());
            switchMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                 switchStart)
                           .count();
            harness.step(1);
            switchFrameMs = timed->lastFrame().wallMs;
        }
        state.counters["switch_look_cold_ms"] = switchMs;
        state.counters["switch_first_frame_ms"] = switchFrameMs;
        harness.reset();
        MapHandle::getInstance()->initProperties(nullptr, nullptr);
        // The next run decodes and uploads its pictures again, so its first frame is cold too.
        engine::Director::getInstance()->purgeCachedData();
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
