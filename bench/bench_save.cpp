// One save of the unfinished game as a drop makes it, a half-full board and a tray of three: what
// it costs the main thread (gathered, encoded and handed to the writer thread; goal: under 1 ms,
// so a save never costs a frame), and the disk's part on the writer's thread (a temporary file,
// synced and renamed over the saved game), which takes about a millisecond here.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "MapHandle.h"
#include "PUtils.h"
#include "PuzzleLayer.h"
#include "PuzzlePlayHost.h"
#include "PuzzleSprite.h"
#include "TiledGrid.h"
#include "TiledMap.h"
#include "UndrawnFrames.h"
#include "backend/testing/Harness.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/data/BackgroundFileWriter.h"
#include "engine/data/FileUtils.h"
#include "engine/data/Plist.h"
#include "engine/scene/Scene.h"

namespace {

class SavePlayScene : public engine::Node, public PuzzlePlayHost {
public:
    static SavePlayScene* create() {
        auto* scene = new SavePlayScene();
        scene->init();
        scene->autorelease();
        return scene;
    }
    void addGameScore(int points, float) override { score += points; }
    void doEventNoviceCompletedCallBack() override {}
    int getGameScoreNum() override { return score; }
    void setGameScoreNum(int value) override { score = value; }
    bool getIsNewRecord() override { return false; }
    void setIsNewRecord(bool) override {}
    int getBlockInitTime() override { return 7; }
    void setBlockInitTime(int) override {}
    std::vector<PuzzleLayer*> getPuzzleVector() override { return tray; }
    void initPuzzleLayerFromPList(const std::string&, int, int) override {}
    void resetOnlyOnePuzzleCanPutIntoSceneTips() override {}
    void setScoreLabelGameScoreNum() override {}
    int score = 1234;
    std::vector<PuzzleLayer*> tray;
};

struct World {
    engine::testing::Harness harness{undrawnFrames()};
    std::string folder;
    SavePlayScene* play = nullptr;

    World() {
        engine::AudioEngine::setBackend(std::make_unique<engine::RecordingAudioBackend>());
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setDefaultResourceRootPath(std::string(CRUMBVALE_RESOURCES_DIR) + "/");
        // The folder the game would use, but a private one: TMPDIR picks the disk measured.
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/crumbvale-bench-save-XXXXXX";
        folder = std::string(mkdtemp(pattern.data())) + "/";
        files->setWritablePath(folder);

        engine::Scene* scene = engine::Scene::create();
        play = SavePlayScene::create();
        engine::Node* day = engine::Node::create();
        scene->addChild(play);
        play->addChild(day);
        TiledMap* map = TiledMap::create("game/tmx/game_day.tmx");
        day->addChild(map);
        TiledGrid* grid = TiledGrid::create(map);
        day->addChild(grid);
        MapHandle::getInstance()->initProperties(map, grid);
        int n = 0;
        for (const auto& entry : grid->getCells()) {
            if (++n % 2 == 0) {
                PuzzleSprite* block = PuzzleSprite::create(1 + n % 6);
                day->addChild(block);
                MapHandle::getInstance()->setTileIsOccupancyed(entry.first, true, block);
            }
        }
        const char* shapes[] = {"Shape005", "Shape017", "Shape023"};
        for (int slot = 1; slot <= 3; ++slot) {
            PuzzleLayer* piece = PuzzleLayer::create(
                shapes[slot - 1], slot, "Level00" + std::to_string(slot), slot, slot, slot);
            day->addChild(piece);
            play->tray.push_back(piece);
        }
        harness.runScene(scene);
    }
    ~World() {
        MapHandle::getInstance()->initProperties(nullptr, nullptr);
        engine::FileUtils::getInstance()->removeDirectory(folder);
    }

    engine::ValueMap gather() const {
        engine::ValueMap map;
        for (const auto& entry : MapHandle::getInstance()->getTiledGrid()->getCells()) {
            PuzzleSprite* block =
                MapHandle::getInstance()->getTiledOccupancyedBlockSprite(entry.first);
            map.emplace(std::to_string(static_cast<int>(entry.first.x)) + "_" +
                            std::to_string(static_cast<int>(entry.first.y)),
                        engine::Value(block != nullptr ? block->getBlockColor() : 0));
        }
        MapHandle::getInstance()->saveBlockLayer(map);
        return map;
    }
};

World& world() {
    static World* w = new World();  // lives to the end: the director outlives the benchmarks
    return *w;
}

// The save a drop makes, as the main thread sees it.
void BM_SaveGame(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        MapHandle::getInstance()->saveData();
    }
    engine::BackgroundFileWriter::getInstance()->flush();
    if (!PUtils::isSavedPListData()) {
        state.SkipWithError("no saved game was written");
    }
    benchmark::DoNotOptimize(w.play);
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMicrosecond);

// Gathering and encoding only, without the file.
void BM_SaveGameEncodeOnly(benchmark::State& state) {
    World& w = world();
    size_t bytes = 0;
    for (auto _ : state) {
        bytes += engine::Plist::writeMap(w.gather()).size();
    }
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_SaveGameEncodeOnly)->Unit(benchmark::kMicrosecond);

// The writer thread's part: the atomic replacement of a file of the saved game's size.
void BM_SaveGameWriteOnly(benchmark::State& state) {
    World& w = world();
    const std::string text = engine::Plist::writeMap(w.gather());
    const std::string path = w.folder + "bench.plist";
    for (auto _ : state) {
        engine::FileUtils::getInstance()->writeStringToFile(text, path);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SaveGameWriteOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
