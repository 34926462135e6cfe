// Frame cost of the engine's own bookkeeping: 10,000 nodes each looping eased moves and fades,
// plus 1,000 keyed timers, stepped through the director without drawing. Budget: 1 ms a frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "UndrawnFrames.h"
#include "backend/testing/Harness.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ActionManager.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/Sequence.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

namespace {

constexpr int kAnimatedNodes = 10000;
constexpr int kTimers = 1000;
constexpr float kFrame = 1.0f / 60;

engine::Action* loopOfEasedMovesAndFades(int i) {
    using namespace engine;
    // Different lengths so that parts end on different frames.
    float d = 0.3f + 0.01f * static_cast<float>(i % 17);
    return RepeatForever::create(
        Sequence::create(EaseSineInOut::create(MoveBy::create(d, Vec2(40, 0))),
                         EaseBackOut::create(FadeTo::create(d / 2, 80)),
                         EaseExponentialIn::create(MoveBy::create(d, Vec2(-40, 0))),
                         EaseQuadraticActionOut::create(FadeTo::create(d / 2, 255))));
}

struct World {
    engine::testing::Harness harness{undrawnFrames()};
    engine::Scene* scene = nullptr;
    int timerCalls = 0;

    World() {
        scene = engine::Scene::create();
        harness.runScene(scene);
        for (int i = 0; i < kAnimatedNodes; ++i) {
            engine::Node* node = engine::Node::create();
            scene->addChild(node);
            node->runAction(loopOfEasedMovesAndFades(i));
        }
        for (int i = 0; i < kTimers; ++i) {
            engine::Node* holder = engine::Node::create();
            scene->addChild(holder);
            float interval = 0.05f * static_cast<float>(1 + i % 10);
            holder->schedule([this](float) { ++timerCalls; }, interval,
                             "timer" + std::to_string(i));
        }
        harness.step(2);
    }
};

// The whole frame as the game sees it: scheduler, timers, actions, pool drain; no drawing.
void BM_DirectorFrame(benchmark::State& state) {
    World world;
    engine::Director* director = engine::Director::getInstance();
    for (auto _ : state) {
        director->mainLoop(kFrame);
    }
    state.counters["timer_calls"] = world.timerCalls;
    state.SetLabel("10000 looping eased nodes + 1000 timers");
}
BENCHMARK(BM_DirectorFrame)->Unit(benchmark::kMicrosecond);

// The action manager alone, for the same 10,000 nodes.
void BM_ActionManagerUpdate(benchmark::State& state) {
    World world;
    engine::ActionManager* actions = engine::Director::getInstance()->getActionManager();
    for (auto _ : state) {
        actions->update(kFrame);
    }
}
BENCHMARK(BM_ActionManagerUpdate)->Unit(benchmark::kMicrosecond);

// The scheduler alone: 1,000 timers plus the engine's own updates (actions included).
void BM_SchedulerUpdate(benchmark::State& state) {
    World world;
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    for (auto _ : state) {
        scheduler->update(kFrame);
    }
}
BENCHMARK(BM_SchedulerUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
