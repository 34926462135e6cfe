// Load time of the game's six layouts through the game's scene reader (styles from the font
// table), on the headless harness, cold beside warm. Cold clears the texture and sprite-frame
// caches before each load, so every picture is read and decoded again: what a first visit
// costs, the figure the goal is about. Warm reads with every picture already cached, as when the
// player goes back to a screen. The layer's destruction is not timed.
// The play scene's open reads the shown look's atlas first, as the game does, so its pictures
// come from the atlas frames; the cold figure counts that read and its decode. The other look's
// layout takes its pictures' boxes from their files without decoding them, as in the game.
// Goal: a cold open of the play scene (the look's atlas and both looks' layouts) under 20 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "UndrawnFrames.h"
#include "backend/testing/Harness.h"
#include "config/ZTLayerJsonEx.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Scene.h"
#include "zt/ZTLayerJson.h"

namespace {

const char* const kLayouts[] = {
    "game/json/p001_day.json",   "game/json/p001_night.json", "game/json/over_day.json",
    "game/json/over_night.json", "game/json/pause_day.json",  "game/json/pause_night.json",
};

// The harness, the game's resources and a writable folder of its own for the whole run.
struct World {
    engine::testing::Harness harness{undrawnFrames()};
    std::string folder;

    World() {
        engine::setLogSink(
            [](engine::LogPriority priority, const std::string& tag, const std::string& text) {
                if (priority >= engine::LogPriority::Warn) {
                    std::fprintf(stderr, "%s: %s\n", tag.c_str(), text.c_str());
                }
            });
        std::string pattern = (std::filesystem::temp_directory_path() / "crumbvale-bench-XXXXXX");
        if (char* made = mkdtemp(pattern.data())) {
            folder = std::string(made) + "/";
        }
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setDefaultResourceRootPath(std::string(CRUMBVALE_RESOURCES_DIR) + "/");
        files->setWritablePath(folder);
        harness.runScene(engine::Scene::create());
    }
    ~World() {
        engine::setLogSink({});
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

World& world() {
    static World made;
    return made;
}

// Loads the files once; false when one does not load (the benchmark then reports an error).
bool loadAll(const char* const* files, int count) {
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        ok = ZTLayerJsonEx::create(files[i]) != nullptr && ok;
    }
    engine::AutoreleasePool::getInstance().clear();
    return ok;
}

const char* const kAtlases[] = {"game/icon_day/atlas_play.plist",
                                "game/icon_night/atlas_play.plist"};
// The picture folder of the look that is not shown, for the play scene's open in a look.
const char* const kHiddenPictureFolders[] = {"game/icon_night/", "game/icon_day/"};

// `atlas` is read before the layouts on every pass (null: none), as the play scene does.
void runLoads(benchmark::State& state, const char* const* files, int count, bool cold,
              const char* atlas = nullptr) {
    world();
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::getInstance();
    if (atlas != nullptr && !frames.addPictureAtlas(atlas)) {
        state.SkipWithError("the look's atlas did not load");
        return;
    }
    if (!loadAll(files, count)) {
        state.SkipWithError("a layout did not load");
        return;
    }
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            frames.removeSpriteFrames();
            engine::TextureCache::getInstance().removeAllTextures();
            state.ResumeTiming();
        }
        if (atlas != nullptr) {
            frames.addPictureAtlas(atlas);
        }
        for (int i = 0; i < count; ++i) {
            benchmark::DoNotOptimize(ZTLayerJsonEx::create(files[i]));
        }
        state.PauseTiming();
        engine::AutoreleasePool::getInstance().clear();  // destroys the layers
        state.ResumeTiming();
    }
}

// One layout, cold (range 1) beside warm (range 0).
void BM_LoadLayout(benchmark::State& state) {
    const char* file = kLayouts[state.range(0)];
    const bool cold = state.range(1) != 0;
    state.SetLabel(std::filesystem::path(file).filename().string() + (cold ? " cold" : " warm"));
    runLoads(state, &file, 1, cold);
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
}
BENCHMARK(BM_LoadLayout)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 5, 1), {1, 0}})
    ->Unit(benchmark::kMillisecond);

// What the play scene reads when it first opens in a look (range 0 day, 1 night): that look's
// atlas, then both looks' layouts, nothing decoded before.
void BM_LoadPlayLayoutsCold(benchmark::State& state) {
    const bool night = state.range(0) != 0;
    state.SetLabel(std::string(night ? "night" : "day") +
                   ": atlas + p001_day + p001_night, cold, goal < 20 ms");
    ZTLayerJson::setBoxOnlyPictureFolder(kHiddenPictureFolders[night ? 1 : 0]);
    runLoads(state, kLayouts, 2, true, kAtlases[night ? 1 : 0]);
    ZTLayerJson::setBoxOnlyPictureFolder("");
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
}
BENCHMARK(BM_LoadPlayLayoutsCold)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The same again with the atlas and every picture cached (going back to the play scene).
void BM_LoadPlayLayoutsWarm(benchmark::State& state) {
    const bool night = state.range(0) != 0;
    state.SetLabel(std::string(night ? "night" : "day") + ": atlas + p001_day + p001_night, warm");
    ZTLayerJson::setBoxOnlyPictureFolder(kHiddenPictureFolders[night ? 1 : 0]);
    runLoads(state, kLayouts, 2, false, kAtlases[night ? 1 : 0]);
    ZTLayerJson::setBoxOnlyPictureFolder("");
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
}
BENCHMARK(BM_LoadPlayLayoutsWarm)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
