// Touch cost of framework nodes: 500 draggable framework sprites in one scene, one finger down on
// one of them; one touch-move event dispatched through all their listeners. Budget: 0.1 ms.
#include <benchmark/benchmark.h>

#include "UndrawnFrames.h"
#include "backend/testing/Harness.h"
#include "engine/scene/Scene.h"
#include "zt/ZTBase.h"
#include "zt/ZTSprite.h"

namespace {

constexpr int kSprites = 500;
constexpr int kColumns = 25;

struct World {
    engine::testing::Harness harness{undrawnFrames()};
    engine::Scene* scene = nullptr;
    int moves = 0;

    World() {
        scene = engine::Scene::create();
        harness.runScene(scene);
        for (int i = 0; i < kSprites; ++i) {
            ZTSprite* sprite = ZTSprite::create();
            sprite->setContentSize(engine::Size(28, 28));
            sprite->setPosition(engine::Vec2(20.0f + 30.0f * float(i % kColumns),
                                             100.0f + 30.0f * float(i / kColumns)));
            sprite->setOnMoving([this](engine::Node*, ZTTouchEvent*) { ++moves; });
            sprite->setOnClick([](engine::Node*, ZTTouchEvent*) {});
            scene->addChild(sprite);
        }
        harness.step(2);
    }
};

// The finger drags the first sprite (the one every hit test reaches last) back and forth.
void BM_TouchMoveThroughFrameworkSprites(benchmark::State& state) {
    World world;
    const engine::Vec2 start(20, 100);
    world.harness.touchDown(0, start);
    float dx = 0;
    for (auto _ : state) {
        dx = dx > 0 ? 0.0f : 40.0f;
        world.harness.touchMove(0, start + engine::Vec2(dx, 0));
    }
    world.harness.touchUp(0, start);
    state.counters["moves_seen"] = world.moves;
    state.SetLabel("500 framework sprites with touch listeners");
}
BENCHMARK(BM_TouchMoveThroughFrameworkSprites)->Unit(benchmark::kMicrosecond);

// A tap that misses every sprite: all 500 listeners hit-test the begin.
void BM_TouchBeginMissingEverySprite(benchmark::State& state) {
    World world;
    const engine::Vec2 empty(700, 1300);
    for (auto _ : state) {
        world.harness.touchDown(0, empty);
        world.harness.touchUp(0, empty);
    }
    state.SetLabel("500 framework sprites with touch listeners");
}
BENCHMARK(BM_TouchBeginMissingEverySprite)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
