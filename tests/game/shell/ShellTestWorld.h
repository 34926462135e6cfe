#pragma once

// A world for start-up tests: a fresh data folder, a recording host and audio backend, a
// simulated screen, and one millisecond clock that follows the harness's frames plus whatever
// time a test lets pass with the app away (or a slow build).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../../engine/base/LogCapture.h"
#include "../../framework/bridge/RecordingHost.h"
#include "../GameTestEnvironment.h"
#include "AppDelegate.h"
#include "Common.h"
#include "MapHandle.h"
#include "Splash.h"
#include "backend/testing/Harness.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Application.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "qn/DateChangeTimer.h"
#include "sorvane/SorvaneHelper.h"
#include "zt/ZTUtils.h"
#include "zt/ZTUtilsTimer.h"

class ShellTestWorld : public ::testing::Test {
protected:
    // 2026-12-25 12:00:00 UTC: far from midnight, so the date check stays quiet.
    static constexpr int64_t kStartMs = 1798200000000;

    void SetUp() override {
        environment.setUp();
        resetWorld();
        log = RecordingHost::install();
        auto backend = std::make_unique<engine::RecordingAudioBackend>();
        audio = backend.get();
        engine::AudioEngine::setBackend(std::move(backend));
        startLogCapture(logLines);
        ZTUtils::setMillisecondClock([this] { return nowMs(); });
        DateChangeTimer::setLocalClock([this] { return static_cast<long>(nowMs() / 1000); });
        // A play scene that costs nothing to build, unless a test says otherwise.
        Splash::setPlaySceneBuilder([this] {
            ++builds;
            extraMs += buildCostMs;
            return engine::Node::create();
        });
    }

    void TearDown() override {
        engine::Application::getInstance().setDelegate(nullptr);
        delegate.reset();
        harness.reset();
        stopLogCapture();
        engine::AudioEngine::end();
        resetWorld();
        host::setHost(nullptr);
        environment.tearDown();
    }

    void resetWorld() {
        Splash::setPlaySceneBuilder(nullptr);
        DateChangeTimer::destroyInstance();
        DateChangeTimer::setLocalClock(nullptr);
        ZTUtils::setMillisecondClock(nullptr);
        ZTUtils::resetBridgeForTesting();
        ZTUtils::resetForTesting();
        ZTUtilsTimer::destroyInstance();
        Common::resetSoundForTesting();
        SorvaneHelper::configure({});
        MapHandle::getInstance()->setChartBoostType(1);
        TO_SCALE_WIDTH = 1.0f;
        TO_SCALE_HEIGHT = 1.0f;
    }

    int64_t nowMs() const {
        const double frames = harness ? harness->now() : 0.0;
        return kStartMs + extraMs + static_cast<int64_t>(frames * 1000 + 0.5);
    }

    // A screen of this many pixels, with no design size of its own yet.
    void makeScreen(float width, float height) {
        const engine::testing::Harness::Options options{.frameSize = engine::Size(width, height),
                                                        .designSize = engine::Size(width, height),
                                                        .drawFrames = false};
        harness.reset();  // its destructor resets the director
        harness = std::make_unique<engine::testing::Harness>(options);
    }

    // Launches a new delegate through the engine's application entry (the phone's screen unless
    // one was made), tracking as `tracking` says.
    void launch(SorvaneHelper::Settings tracking = {}) {
        if (!harness) {
            makeScreen(1080, 1920);
        }
        AppDelegate::Settings settings;
        settings.configureTracking = [tracking] { SorvaneHelper::configure(tracking); };
        delegate = std::make_unique<AppDelegate>(settings);
        engine::Application::getInstance().setDelegate(delegate.get());
        ASSERT_TRUE(engine::Application::getInstance().launch());
    }

    // The app away for `ms` (the clock moves, no frame runs), then back.
    void goAwayFor(int64_t ms) {
        engine::Application::getInstance().enterBackground();
        extraMs += ms;
        engine::Application::getInstance().enterForeground();
    }

    // What the host was sent with this code ("31 3" ...).
    std::vector<std::string> sentWithCode(int code) const { return log->sentWithCode(code); }

    int logCount(const std::string& line) const {
        return static_cast<int>(std::count(logLines.begin(), logLines.end(), line));
    }

    GameTestEnvironment environment;
    std::unique_ptr<engine::testing::Harness> harness;
    std::unique_ptr<AppDelegate> delegate;
    std::shared_ptr<RecordingHost::Log> log;
    engine::RecordingAudioBackend* audio = nullptr;  // owned by AudioEngine
    std::vector<std::string> logLines;
    int64_t extraMs = 0;
    int64_t buildCostMs = 0;
    int builds = 0;
};
