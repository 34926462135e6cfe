// The application's launch, background and foreground sequences, played through the engine's
// application entries on a simulated screen and clock.

#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "../../engine/network/LoopbackHttpServer.h"
#include "PUtils.h"
#include "SessionTimer.h"
#include "ShellTestWorld.h"
#include "config/ConfigLanguageSetting.h"
#include "engine/base/Value.h"
#include "engine/data/UserDefault.h"
#include "engine/events/EventDispatcher.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

namespace {

using engine::testing::LoopbackHttpServer;
using AppDelegateTest = ShellTestWorld;

std::string localDate(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

struct Screen {
    const char* name;
    float width, height;
    float designHeight;
    float scaleWidth, scaleHeight;
};

void PrintTo(const Screen& screen, std::ostream* out) {
    *out << screen.name;
}

TEST_F(AppDelegateTest, EachScreenGetsItsDesignSizeAndLayoutScale) {
    // Visible sizes in design units: 1080x2340 shows 767.5 x 1663 (the notch band), 1080x1920
    // shows 768 x 1365.3, 1536x2048 shows 768 x 1024.
    const float tallScale = 2340.0f / 1663;
    const Screen screens[] = {
        {"1080x2340, notched", 1080, 2340, 1663, 1080 / tallScale / 768,
         (1663 - 90.1133f - 70.9984f) / 1663 * 1.1f},
        {"1080x1920, 16:9 counts as tall", 1080, 1920, 1663, 1.0f, 1920 / 1.40625f / 1663 * 1.1f},
        {"1536x2048 tablet", 1536, 2048, 1363, 1.0f, 1024.0f / 1363},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(testing::PrintToString(screen));
        engine::Application::getInstance().setDelegate(nullptr);
        delegate.reset();
        resetWorld();
        makeScreen(screen.width, screen.height);
        launch();
        engine::Director* director = harness->director();
        EXPECT_EQ(director->getDesignResolutionSize(), engine::Size(768, screen.designHeight));
        EXPECT_EQ(director->getResolutionPolicy(), engine::ResolutionPolicy::NO_BORDER);
        EXPECT_NEAR(TO_SCALE_WIDTH, screen.scaleWidth, 1e-4);
        EXPECT_NEAR(TO_SCALE_HEIGHT, screen.scaleHeight, 1e-4);
    }
}

TEST_F(AppDelegateTest, LaunchRunsTheSplashStoresEnglishAndStartsTheUtilities) {
    ConfigLanguageSetting::instance()->setCurLanguage(2);  // French from an earlier run
    launch();
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("LanguageType", -1), 0);
    EXPECT_TRUE(ZTUtils::isStarted());
    EXPECT_EQ(ZTUtils::getPackageId(), "com.crumbvale.puzzle");
    EXPECT_EQ(logCount("ZTUtils: -- APP TARGET Google --"), 1);
    harness->step();
    engine::Scene* running = harness->director()->getRunningScene();
    ASSERT_NE(running, nullptr);
    ASSERT_EQ(running->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<Splash*>(running->getChildren().front()), nullptr);
    // Reminders cleared, more-games events asked for, and 2 s later the host's session start.
    EXPECT_EQ(sentWithCode(49).size(), 1u);
    EXPECT_EQ(sentWithCode(89).size(), 1u);
    EXPECT_TRUE(sentWithCode(21).empty());
    harness->advance(2.1f);
    EXPECT_EQ(sentWithCode(21), (std::vector<std::string>{"21 ,1,xxxxxx"}));
    EXPECT_EQ(sentWithCode(22), (std::vector<std::string>{"22 ,,https://crumbvale.example/get,0"}));
}

TEST_F(AppDelegateTest, LanguageFoldersFollowTheEngineCodes) {
    EXPECT_EQ(AppDelegate::getLanguageFolder(0), "");
    EXPECT_EQ(AppDelegate::getLanguageFolder(1), "zh-cn/");
    EXPECT_EQ(AppDelegate::getLanguageFolder(8), "ko-kr/");
    EXPECT_EQ(AppDelegate::getLanguageFolder(12), "ar-sa/");
    EXPECT_EQ(AppDelegate::getLanguageFolder(13), "");
    EXPECT_EQ(AppDelegate::getLanguageFolder(-1), "");
}

TEST_F(AppDelegateTest, MoreGamesEventsPlayTheirSounds) {
    launch();
    const struct {
        const char* value;
        const char* sound;  // "" = none
    } cases[] = {           // The sound table has no "Common:popup" or "Common:close" row: silence.
                 {"show", ""},
                 {"close", ""},
                 {"selected", "sound/button.mp3"},
                 {"other", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        audio->clearCalls();
        engine::Value value(c.value);
        harness->director()->getEventDispatcher()->dispatchCustomEvent("qnMoreGameEvent", &value);
        std::string started;
        for (const std::string& call : audio->calls()) {
            if (call.rfind("start ", 0) == 0) {
                started += call;
            }
        }
        if (*c.sound == '\0') {
            EXPECT_EQ(started, "");
        } else {
            EXPECT_NE(started.find(c.sound), std::string::npos) << started;
        }
    }
}

// The first launch reports the install and nothing else; the next one runs the retention check
// (the day after the install) and does not report the install again.
TEST_F(AppDelegateTest, FirstLaunchReportsTheInstallAndTheNextRunsTheRetentionCheck) {
    LoopbackHttpServer server(
        [](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Reply{}; });
    log->answers = {{111, "referrer=ads"}, {33, "Android SM-G991B"}};
    const SorvaneHelper::Settings tracking{server.url(""), "k3y-0f-16-chars!"};
    auto bodiesWith = [&server](const std::string& action) {
        int count = 0;
        for (const auto& request : server.requests()) {
            count += request.body.find("\"action\":\"" + action + "\"") != std::string::npos;
        }
        return count;
    };
    // The requests travel on the HTTP worker: frames with a moment for it between, bounded by
    // wall time so that a machine busy with other tests still gets there.
    auto waitForLogins = [&](int logins) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((bodiesWith("login") < logins || bodiesWith("install") < 1) &&
               std::chrono::steady_clock::now() < giveUp) {
            harness->step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };

    launch(tracking);
    waitForLogins(1);
    ASSERT_EQ(bodiesWith("install"), 1);
    // The requests may arrive in any order.
    std::string install;
    for (const auto& request : server.requests()) {
        if (request.body.find("\"action\":\"install\"") != std::string::npos) {
            install = request.body;
        }
    }
    EXPECT_NE(install.find("\"v3\":\"3\",\"v4\":\"referrer=ads\""), std::string::npos) << install;
    engine::UserDefault* store = engine::UserDefault::getInstance();
    EXPECT_EQ(store->getStringForKey("installdayFun", ""), ZTUtils::getSystemYMD());
    EXPECT_TRUE(log->social.empty());

    // The next day: the store says the game was installed yesterday.
    engine::Application::getInstance().setDelegate(nullptr);
    delegate.reset();
    ZTUtils::resetForTesting();
    ZTUtils::setMillisecondClock([this] { return nowMs(); });
    store->setStringForKey("installdayFun", localDate(std::time(nullptr) - 86400));
    launch(tracking);
    waitForLogins(2);
    EXPECT_EQ(bodiesWith("install"), 1);
    EXPECT_TRUE(PUtils::getFlag(PUtils::kKeyStatisFaceBook, 2));
    EXPECT_EQ(log->social.size(), 1u);
    engine::HttpClient::destroyInstance();
}

// Every fourth return asks for the resume interstitial, and so does any return after more than
// five minutes away, which also starts the count again.
TEST_F(AppDelegateTest, TheResumeInterstitialComesOnTheFourthReturnOrAfterFiveMinutes) {
    launch();
    for (int i = 1; i <= 3; ++i) {
        goAwayFor(60000);
        EXPECT_EQ(delegate->getForegroundCount(), i);
    }
    EXPECT_TRUE(sentWithCode(31).empty());
    goAwayFor(60000);
    EXPECT_EQ(sentWithCode(31), (std::vector<std::string>{"31 3"}));
    EXPECT_EQ(delegate->getForegroundCount(), 0);
    EXPECT_EQ(MapHandle::getInstance()->getChartBoostType(), 3);

    log->sent.clear();
    MapHandle::getInstance()->setChartBoostType(1);
    goAwayFor(300000);  // exactly five minutes is not more than five
    EXPECT_TRUE(sentWithCode(31).empty());
    goAwayFor(300001);
    EXPECT_EQ(sentWithCode(31), (std::vector<std::string>{"31 3"}));
    EXPECT_EQ(delegate->getForegroundCount(), 0);
    EXPECT_EQ(MapHandle::getInstance()->getChartBoostType(), 3);
}

TEST_F(AppDelegateTest, OnlyAReturnAfterNinetySecondsResumesTheHostSession) {
    launch();
    harness->advance(2.5f);  // the launch's session start has fired
    SessionTimer* timer = delegate->getSessionTimer();
    engine::Scheduler* scheduler = harness->director()->getScheduler();

    goAwayFor(89000);
    EXPECT_FALSE(delegate->getIsSessionResumed());
    EXPECT_FALSE(scheduler->isScheduled(SessionTimer::kResumeKey, timer));
    EXPECT_EQ(logCount("ZTUtils: session resume less than:90000"), 1);

    goAwayFor(90000);
    EXPECT_TRUE(delegate->getIsSessionResumed());
    EXPECT_TRUE(scheduler->isScheduled(SessionTimer::kResumeKey, timer));
    EXPECT_EQ(logCount("ZTUtils: session resume less than:90000"), 1);
    log->sent.clear();
    harness->advance(2.1f);
    EXPECT_EQ(sentWithCode(21).size(), 1u);
    EXPECT_EQ(sentWithCode(22).size(), 1u);
}

TEST_F(AppDelegateTest, BackgroundStopsTheGameKeepsThePlayTimeAndSetsReminders) {
    launch();
    harness->advance(1.0f);
    extraMs += 41000;  // 42 s of play
    log->sent.clear();
    engine::Application::getInstance().enterBackground();
    EXPECT_FALSE(harness->director()->isAnimating());
    EXPECT_EQ(PUtils::getSavedCostInGameTime(), 42);
    EXPECT_FALSE(sentWithCode(50).empty());  // reminders handed to the host
    EXPECT_EQ(delegate->getBackgroundTime(), nowMs());
    // A second report of the same move (a minimise after a focus loss) changes nothing.
    engine::Application::getInstance().enterBackground();
    EXPECT_EQ(PUtils::getSavedCostInGameTime(), 42);

    extraMs += 600000;  // away time is not play time
    log->sent.clear();
    engine::Application::getInstance().enterForeground();
    EXPECT_TRUE(harness->director()->isAnimating());
    EXPECT_EQ(sentWithCode(49).size(), 1u);  // reminders cleared
    EXPECT_EQ(PUtils::getCurrentGamePlayTime(), 42);
}

}  // namespace
