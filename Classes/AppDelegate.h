#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Application.h"
#include "engine/base/Ref.h"
#include "qn/DateChangeTimer.h"

namespace engine {
class EventListenerCustom;
}
class SessionTimer;

// The game's side of the application's life: what happens when launching has finished, when the
// app goes to the background and when it comes back. Lives for the whole process; main thread.
class AppDelegate : public engine::ApplicationDelegate, public DateChangeTimer::Delegate {
public:
    // What the platform decides about the build it runs.
    struct Settings {
        std::string windowTitle = "Crumbvale";
        std::string packageId;  // "" = the build's package id
        // Makes the drawing view and gives it to the director, when there is none at launch.
        std::function<void(const std::string& title)> createView;
        // Gives the tracking service its address and key before the first event; unset, they
        // come from the environment.
        std::function<void()> configureTracking;
        // Advertising off for the whole run (the build's DEBUG_NO_ADS by default).
        bool noAds;
        Settings();
    };

    static constexpr float kDesignWidth = 768;
    static constexpr float kDesignHeight = 1363;
    static constexpr float kTallDesignHeight = 1663;
    // Tall layouts are drawn this much larger than the plain fit.
    static constexpr float kTallLayoutFactor = 1.1f;
    static constexpr float kAnimationInterval = 1.0f / 60;
    // A resume interstitial after this long away, or on the return after this many.
    static constexpr int64_t kResumeAdAwayMs = 300000;
    static constexpr int kResumeAdReturns = 3;
    // Away at least this long: the host's session starts again.
    static constexpr int64_t kSessionResumeAwayMs = 90000;
    static constexpr int kResumeAdLocation = 3;
    static constexpr const char* kInstallEventLiteral = "3";
    static constexpr const char* kMoreGameEvent = "qnMoreGameEvent";

    AppDelegate();
    explicit AppDelegate(Settings settings);
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    bool onLaunched() override;
    void onEnterBackground() override;
    void onEnterForeground() override;

    // The tracking session: "background" with its seconds, "login" when a new one begins.
    void sendSorvaneEventEnterBackground() override;
    void sendSorvaneEventEnterForeground() override;

    // The resource folder of an engine language code ("" for English and unknown codes).
    static std::string getLanguageFolder(int languageCode);

    virtual int64_t getBackgroundTime() const { return backgroundTime_; }
    virtual void setBackgroundTime(int64_t ms) { backgroundTime_ = ms; }
    virtual int getForegroundCount() const { return foregroundCount_; }
    virtual void setForegroundCount(int count) { foregroundCount_ = count; }
    virtual bool getIsSessionResumed() const { return sessionResumed_; }
    virtual void setIsSessionResumed(bool resumed) { sessionResumed_ = resumed; }
    virtual SessionTimer* getSessionTimer() const { return sessionTimer_.get(); }

private:
    // Launch, in order.
    void createViewIfNone();
    void setDesignResolution();
    void setScaleGlobals();
    void setLanguage();
    void setUpDirector();
    void runFirstScene();
    void reportInstallOrRetention();
    void startUtilities();
    void listenToMoreGameEvents();
    void startTimers();
    void markSessionStart();

    // Returning to the foreground.
    void countReturnAndMaybeShowResumeAd(int64_t away);
    void resumeSessionIfAwayLong(int64_t away);

    Settings settings_;
    int64_t backgroundTime_ = 0;
    int foregroundCount_ = 0;
    bool sessionResumed_ = false;
    engine::RefPtr<SessionTimer> sessionTimer_;
    engine::EventListenerCustom* moreGameListener_ = nullptr;
};
