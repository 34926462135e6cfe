#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "../../engine/base/LogCapture.h"
#include "backend/testing/Harness.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/data/UserDefault.h"
#include "zt/ZTUtils.h"

// A world for sound tests: the game's resources, a fresh settings store, a recording audio
// backend and a harness whose frames are the controller's 0.1 s ticks.
class SoundTestWorld : public ::testing::Test {
protected:
    static engine::testing::Harness::Options tenthSecondFrames() {
        return {.frameInterval = 0.1f, .drawFrames = false};
    }

    void SetUp() override {
        char pattern[] = "/tmp/crumbvale-sound-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = std::string(pattern) + "/";
        engine::UserDefault::destroyInstance();
        engine::FileUtils::destroyInstance();
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setDefaultResourceRootPath(std::string(CRUMBVALE_RESOURCES_DIR) + "/");
        files->setWritablePath(folder_);
        auto backend = std::make_unique<engine::RecordingAudioBackend>();
        fake = backend.get();
        engine::AudioEngine::setBackend(std::move(backend));
        ZTUtils::resetSoundForTesting();
        startLogCapture(logLines);
    }

    void TearDown() override {
        stopLogCapture();
        ZTUtils::resetSoundForTesting();
        engine::AudioEngine::end();
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->removeDirectory(folder_);
        engine::FileUtils::destroyInstance();
    }

    // The backend's calls since `mark` (a size of calls() taken earlier).
    std::vector<std::string> callsSince(std::size_t mark) const {
        return std::vector<std::string>(fake->calls().begin() + static_cast<std::ptrdiff_t>(mark),
                                        fake->calls().end());
    }

    // The sound ends by itself; the engine hears of it at the next frame.
    void finishSound(int id) {
        fake->finish(id);
        engine::AudioEngine::update();
    }

    // What a new launch sees: the settings store reopened and the cached switches forgotten.
    void relaunch() {
        engine::UserDefault::destroyInstance();
        ZTUtils::resetSoundForTesting();
    }

    engine::testing::Harness harness{tenthSecondFrames()};
    engine::RecordingAudioBackend* fake = nullptr;  // owned by AudioEngine
    std::vector<std::string> logLines;
    std::string folder_;
};
