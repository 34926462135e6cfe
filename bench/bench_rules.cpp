// The rule engine of the puzzle without drawing: the fitting test of every tray piece over a
// random half-full board, the three-piece game-over test (goal: under 20 microseconds), and a
// whole drop-clear-score cycle stepped through the director, with the real sound (SDL's dummy
// device) and the real save, waited for at the end of each cycle. Time is the wall clock, CPU the
// main thread's: the save's disk work runs on the writer's thread.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "MapHandle.h"
#include "PuzzleLayer.h"
#include "PuzzlePlayHost.h"
#include "PuzzleSprite.h"
#include "TiledGrid.h"
#include "TiledMap.h"
#include "UndrawnFrames.h"
#include "backend/testing/Harness.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "engine/data/BackgroundFileWriter.h"
#include "engine/data/FileUtils.h"
#include "engine/scene/Scene.h"

namespace {

class BenchPlayScene : public engine::Node, public PuzzlePlayHost {
public:
    static BenchPlayScene* create() {
        auto* scene = new BenchPlayScene();
        scene->init();
        scene->autorelease();
        return scene;
    }
    void addGameScore(int points, float) override { score += points; }
    void doEventNoviceCompletedCallBack() override {}
    int getGameScoreNum() override { return static_cast<int>(score); }
    void setGameScoreNum(int value) override { score = value; }
    bool getIsNewRecord() override { return false; }
    void setIsNewRecord(bool) override {}
    int getBlockInitTime() override { return 0; }
    void setBlockInitTime(int) override {}
    std::vector<PuzzleLayer*> getPuzzleVector() override { return {}; }
    void initPuzzleLayerFromPList(const std::string&, int, int) override {}
    void resetOnlyOnePuzzleCanPutIntoSceneTips() override {}
    void setScoreLabelGameScoreNum() override {}
    long score = 0;
};

struct World {
    engine::testing::Harness harness{undrawnFrames()};
    BenchPlayScene* play = nullptr;
    TiledMap* map = nullptr;
    TiledGrid* grid = nullptr;

    World() {
        // The mixer plays every sound, into a device nobody hears.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        engine::FileUtils::getInstance()->setDefaultResourceRootPath(
            std::string(CRUMBVALE_RESOURCES_DIR) + "/");
        // Drops save the game: into a folder of the benchmark's, not the player's.
        std::string folder = "/tmp/crumbvale-bench-rules-XXXXXX";
        if (mkdtemp(folder.data()) != nullptr) {
            engine::FileUtils::getInstance()->setWritablePath(folder + "/");
        }
        engine::Scene* scene = engine::Scene::create();
        play = BenchPlayScene::create();
        scene->addChild(play);
        map = TiledMap::create("game/tmx/game_day.tmx");
        map->setPosition(36, 300);
        play->addChild(map);
        grid = TiledGrid::create(map);
        play->addChild(grid);
        MapHandle::getInstance()->initProperties(map, grid);
        harness.runScene(scene);
    }
    ~World() { MapHandle::getInstance()->initProperties(nullptr, nullptr); }

    void clearBoard() {
        MapHandle::getInstance()->resetGridAttribute();
        for (const auto& entry : grid->getCells()) {
            MapHandle::getInstance()->setTileIsOccupancyed(entry.first, false, nullptr);
        }
    }

    // Blocks, flashes, pop-ups and particles of earlier drops.
    void removeLeftovers() {
        std::vector<engine::Node*> extra;
        for (engine::Node* child : play->getChildren()) {
            if (child != map && child != grid) {
                extra.push_back(child);
            }
        }
        for (engine::Node* child : extra) {
            child->removeFromParent();
        }
    }

    void occupyRandomHalf(unsigned seed) {
        clearBoard();
        engine::Random::seed(seed);
        for (const auto& entry : grid->getCells()) {
            if (engine::Random::next() % 2 == 0) {
                MapHandle::getInstance()->setTileIsOccupancyed(entry.first, true, nullptr);
            }
        }
    }

    PuzzleLayer* piece(int shape) {
        char key[16];
        std::snprintf(key, sizeof key, "Shape%03d", shape);
        PuzzleLayer* p = PuzzleLayer::create(key, 1, "Level001", 1, 1, 1 + shape % 6);
        play->addChild(p);
        return p;
    }
};

World& world() {
    static World* w = new World();  // lives to the end: the director outlives the benchmarks
    return *w;
}

void BM_FitEveryShapeOnAHalfFullBoard(benchmark::State& state) {
    World& w = world();
    w.occupyRandomHalf(11);
    std::vector<PuzzleLayer*> pieces;
    for (int shape = 1; shape <= 23; ++shape) {
        pieces.push_back(w.piece(shape));
    }
    int fits = 0;
    for (auto _ : state) {
        for (PuzzleLayer* p : pieces) {
            fits += p->getIsPutIntoScenePositionNum();
        }
    }
    benchmark::DoNotOptimize(fits);
    state.SetItemsProcessed(state.iterations() * 23);
    for (PuzzleLayer* p : pieces) {
        p->removeFromParent();
    }
}
BENCHMARK(BM_FitEveryShapeOnAHalfFullBoard);

// The worst case of the game-over test: three big pieces on a checkerboard, where no anchor
// fits, so every cell is tried for every piece.
void BM_ThreePieceGameOverTest(benchmark::State& state) {
    World& w = world();
    w.clearBoard();
    for (const auto& entry : w.grid->getCells()) {
        if ((static_cast<int>(entry.first.x) + static_cast<int>(entry.first.y)) % 2 == 0) {
            MapHandle::getInstance()->setTileIsOccupancyed(entry.first, true, nullptr);
        }
    }
    std::vector<PuzzleLayer*> tray = {w.piece(17), w.piece(18), w.piece(23)};
    bool over = false;
    for (auto _ : state) {
        over = true;
        for (PuzzleLayer* p : tray) {
            if (p->isCanPutIntoScene()) {
                over = false;
                break;
            }
        }
        benchmark::DoNotOptimize(over);
    }
    if (!over) {
        state.SkipWithError("a piece fits the checkerboard");
    }
    for (PuzzleLayer* p : tray) {
        p->removeFromParent();
    }
}
BENCHMARK(BM_ThreePieceGameOverTest);

// A five-block piece completes a row: drop, landing, clear, score, the clear animation with its
// flashes and particles, up to the tray question 0.3 s into the clear (22 frames in all).
void BM_DropClearScoreCycle(benchmark::State& state) {
    World& w = world();
    MapHandle* board = MapHandle::getInstance();
    for (auto _ : state) {
        state.PauseTiming();
        // A cycle takes a few milliseconds, the sounds far longer: they end here, as they would
        // have ended before the player's next drop.
        engine::AudioEngine::stopAll();
        w.clearBoard();
        w.removeLeftovers();
        for (int x = 0; x < 3; ++x) {
            PuzzleSprite* block = PuzzleSprite::create(1);
            w.play->addChild(block);
            board->setTileIsOccupancyed(CellCoord(static_cast<float>(x), 4), true, block);
        }
        state.ResumeTiming();
        PuzzleLayer* p = w.piece(17);
        p->setScale(board->getMapScale());
        PuzzleSprite* first = p->getBlocks().front();
        const engine::Vec2 wanted = board->getCenterWorldPosFromTileCoordinate(
            CellCoord(5, 4) + first->getTileCoordinate());
        p->setPosition(p->getPosition() + (wanted - p->convertToWorldSpace(first->getPosition())));
        p->doEventTouchEnded(p, nullptr);
        w.harness.step(22);
        engine::BackgroundFileWriter::getInstance()->flush();  // the drop's save is in its file
    }
    benchmark::DoNotOptimize(w.play->score);
}
BENCHMARK(BM_DropClearScoreCycle)->Unit(benchmark::kMicrosecond);

// Reading a shape map and making its blocks: three of these per tray.
void BM_CreatePiece(benchmark::State& state) {
    World& w = world();
    int shape = 0;
    for (auto _ : state) {
        PuzzleLayer* p = w.piece(1 + shape++ % 23);
        p->removeFromParent();
    }
}
BENCHMARK(BM_CreatePiece)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
