// What every fuzz program shares: one headless harness for the whole run, the game's resources on
// the search path, logging silenced (a damaged file is expected to log), and a scene to add to.
#pragma once

#include <string>

#include "backend/testing/Harness.h"
#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/scene/Scene.h"

namespace fuzz {

struct World {
    engine::testing::Harness* harness = nullptr;
    engine::Scene* scene = nullptr;

    // Frames of the simulated clock: runs what the input started, visits and draws the scene.
    void step(int frames) { harness->step(frames); }
    // Takes everything an input added off the scene and drains the autorelease pool.
    void clear() {
        scene->removeAllChildren();
        harness->step(1);
    }
};

inline World& world() {
    static World* made = [] {
        engine::setLogSink([](engine::LogPriority, const std::string&, const std::string&) {});
        engine::testing::Harness::Options options;
        // Frames draw too (no GL device: the renderer's command queue is still fed).
        options.drawFrames = true;
        // Never destroyed: the director and the caches live until the process ends.
        auto* w = new World;
        w->harness = new engine::testing::Harness(options);
        engine::FileUtils::getInstance()->addSearchPath(std::string(CRUMBVALE_RESOURCES_DIR) + "/",
                                                        true);
        w->scene = engine::Scene::create();
        w->harness->runScene(w->scene);
        return w;
    }();
    return *made;
}

}  // namespace fuzz
