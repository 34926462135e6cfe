// What every fuzz program shares: one headless harness for the whole run, the game's resources on
// the search path, logging silenced (a damaged file is expected to log), and a scene to add to.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "backend/testing/Harness.h"
#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/scene/Scene.h"

namespace fuzz {

struct World {
    engine::testing::Harness* harness = nullptr;
    engine::Scene* scene = nullptr;
    // A fresh folder for the settings store and for inputs read as files; removed at exit.
    std::string folder;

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
        // Frames draw too (no GL device: the renderer's command queue is still fed).
        const engine::testing::Harness::Options options{.drawFrames = true};
        // Never destroyed: the director and the caches live until the process ends.
        auto* w = new World;
        w->harness = new engine::testing::Harness(options);
        std::string pattern =
            std::filesystem::temp_directory_path() / "crumbvale-fuzz-world-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        w->folder = pattern + "/";
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(world().folder, ignored);
        });
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->addSearchPath(std::string(CRUMBVALE_RESOURCES_DIR) + "/", true);
        files->setWritablePath(w->folder);
        w->scene = engine::Scene::create();
        w->harness->runScene(w->scene);
        return w;
    }();
    return *made;
}

}  // namespace fuzz
