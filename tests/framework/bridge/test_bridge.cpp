/*
 * Tests the ZTUtils bridge between the game and its host in both directions. Outgoing calls become
 * a numeric code with a text, which RecordingHost writes to a log that the tests compare. Incoming
 * ones enter through ZTUtils::cppcallback, wait for a frame, and then run the installed action
 * callback, raise a custom event or change the director and the sound. The harness supplies those
 * frames, so a test posts first, steps, and then looks at the result. ZTUtils::start has to come
 * before adverts and the more-games update, which otherwise end the application.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "RecordingHost.h"
#include "backend/testing/Harness.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/image/Image.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Director.h"
#include "host/HostCallbacks.h"
#include "zt/ZTUtils.h"
#include "zt/ZTUtilsTimer.h"

namespace {

using engine::testing::Harness;

// At 0.05 s a frame, the bridge's 0.1 s event delay is two frames long, which the step counts
// below rely on. Nothing is drawn, since the tests look at state and events.
Harness::Options twentiethSecondFrames() {
    return {.frameInterval = 0.05f, .drawFrames = false};
}

// Gives each test a started bridge with a recording host. The bridge is reached through static
// functions and its state would outlive a test, so it is reset both before and after.
class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZTUtils::resetBridgeForTesting();
        ZTUtilsTimer::destroyInstance();
        // The host goes in before start, so anything start sends would reach this log and not a
        // host left from elsewhere.
        log = RecordingHost::install();
        ZTUtils::start();
    }
    void TearDown() override {
        host::setHost(nullptr);
        ZTUtils::resetBridgeForTesting();
        ZTUtils::resetForTesting();
        ZTUtilsTimer::destroyInstance();
    }

    // Records "name:value" for each event of these names (value "-" when there is no data).
    void listen(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            harness.director()->getEventDispatcher()->addCustomEventListener(
                name, [this, name](engine::EventCustom* event) {
                    // The event's data is cast without a check, so listen suits just those events
                    // that carry an engine::Value or nothing.
                    auto* value = static_cast<engine::Value*>(event->getUserData());
                    events.push_back(name + ":" + (value ? value->asString() : "-"));
                });
        }
    }

    // Empties the log as it returns it, so the next comparison sees only what was sent since.
    std::vector<std::string> sentAndClear() { return std::exchange(log->sent, {}); }

    // Declared first, so it is built before SetUp runs and destroyed after the log and the events
    // that its listeners write to.
    Harness harness{twentiethSecondFrames()};
    std::shared_ptr<RecordingHost::Log> log;
    std::vector<std::string> events;
};

TEST_F(BridgeTest, EveryActionSendsItsCodeAndTextFormat) {
    // Expected lines are the code, a space and the text. Null strings turn into empty fields, as
    // in "8 |p.png|", flags into 1 or 0, and the notification delay gets six decimals, so 3600.5
    // is sent as 3600.500000. Messages go out as callback actions, which puts the value -1 between
    // code and text.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[] { ZTUtils::openURL("https://crumbvale.example/"); }, "1 https://crumbvale.example/"},
        {[] { ZTUtils::sharePhoto("/w/share.png", "My score", "fbid"); },
         "8 fbid|/w/share.png|My score"},
        {[] { ZTUtils::facebookUploadPhoto("p.png", nullptr, nullptr); }, "8 |p.png|"},
        {[] { ZTUtils::richSharePhoto("p.png", "m", "a"); }, "8 a|p.png|m"},
        {[] { ZTUtils::showAds("unit", '5', -2, -1, 0, 0, 0, engine::Size::ZERO); },
         "12 5,-2,-1,0,0,unit,0,0"},
        {[] { ZTUtils::showAds("u", '3', 10, 20, 300, 50, 1, engine::Size(4, 6)); },
         "12 3,10,20,300,50,u,4,6"},
        {[] { ZTUtils::hideAds(); }, "13 "},
        {[] { ZTUtils::splashScreenFinished(); }, "14 "},
        {[] { ZTUtils::backKeyPressed(); }, "16 "},
        {[] { ZTUtils::updateMoreGameData("", true, "app42"); }, "21 ,1,app42"},
        {[] { ZTUtils::updateMoreGameData("more", false, "app42"); }, "21 more,0,app42"},
        {[] { ZTUtils::checkRatingOnStartup(nullptr, "", "https://store/x", false); },
         "22 ,,https://store/x,0"},
        {[] { ZTUtils::firstTimeRating("a", "b", "u"); }, "22 a,b,u,1"},
        {[] { ZTUtils::showChartboost(1, false, false, 3); }, "31 3"},
        {[] { ZTUtils::clearAllLocalNotifications(); }, "49 "},
        {[] { ZTUtils::addLocalNotification("m", 86400, true, nullptr); }, "50 m|86400.000000|1|"},
        {[] { ZTUtils::addLocalNotification("Back?", 3600.5, false, "sound:notifi.mp3"); },
         "50 Back?|3600.500000|0|sound:notifi.mp3"},
        {[] { ZTUtils::setMoreGameEventCallbackEnabled(); }, "89 "},
        {[] { ZTUtils::registerNotification(); }, "123 "},
        {[] { ZTUtils::showMessage("Hello"); }, "7 -1 Hello"},
        {[] { ZTUtils::showMessage("Title", "Hello"); }, "7 -1 Title|Hello"},
    };
    for (const auto& [call, expected] : cases) {
        call();
        // The whole list is compared, so a call that sends a second line fails too.
        EXPECT_EQ(sentAndClear(), std::vector<std::string>{expected});
    }
}

TEST_F(BridgeTest, AMissingAppIdShowsAMessageFirst) {
    for (const char* id : {"", "debug_appid"}) {
        // The message is a warning and not a refusal: the update follows it, with the id as given.
        ZTUtils::updateMoreGameData("", true, id);
        EXPECT_EQ(sentAndClear(), (std::vector<std::string>{"7 -1 ERROR|please set APPID",
                                                            std::string("21 ,1,") + id}));
    }
    // Kept out of the loop because building a std::string from a null pointer is undefined. The
    // bridge sends null as an empty id.
    ZTUtils::updateMoreGameData("", true, nullptr);
    EXPECT_EQ(sentAndClear(), (std::vector<std::string>{"7 -1 ERROR|please set APPID", "21 ,1,"}));
}

// Before ZTUtils::start: the debug line names the function, nothing reaches the host and the
// application ends.
void expectStartAsked(Harness& harness, const std::function<void()>& call, const std::string& line,
                      RecordingHost::Log& log) {
    // Undoes the start made in SetUp.
    ZTUtils::resetForTesting();
    std::vector<std::string> lines;
    // Logging is global, so the priority is saved here and put back once the call has been made.
    const engine::LogPriority priority = engine::getLogPriority();
    engine::setLogPriority(engine::LogPriority::Debug);
    engine::setLogSink(
        [&](engine::LogPriority level, const std::string& tag, const std::string& text) {
            if (level == engine::LogPriority::Debug && tag == "ZTUtils") {
                lines.push_back(text);
            }
        });
    call();
    // The sink refers to local variables and has to be removed before this function returns.
    engine::setLogSink(nullptr);
    engine::setLogPriority(priority);
    EXPECT_EQ(lines, std::vector<std::string>{line});
    EXPECT_TRUE(log.sent.empty());
    // The end of the application is looked for after one frame has run.
    harness.step();
    EXPECT_TRUE(harness.director()->isEnded());
}

TEST_F(BridgeTest, BannersBeforeStartEndTheApplication) {
    expectStartAsked(
        harness, [] { ZTUtils::showAds("unit", '5', -2, -1, 0, 0); },
        "showAds: please call ::start", *log);
}

TEST_F(BridgeTest, MoreGamesBeforeStartEndTheApplication) {
    // This id would normally bring up the APPID message. The empty log shows that the missing
    // start is noticed before the id is looked at.
    expectStartAsked(
        harness, [] { ZTUtils::updateMoreGameData("", true, "debug_appid"); },
        "updateMoreGameData: please call ::start", *log);
}

TEST_F(BridgeTest, ChartboostPassesEveryNthRequest) {
    // With 3 as the first argument, six requests give 6 / 3 = 2 sends. The test fixes how many get
    // through, not which ones.
    for (int i = 0; i < 6; ++i) {
        ZTUtils::showChartboost(3, true, false, 3);
    }
    EXPECT_EQ(sentAndClear(), (std::vector<std::string>{"31 3", "31 3"}));
}

TEST_F(BridgeTest, WithAdvertisingDisabledNoAdIsAskedFor) {
    // The host says an advert is ready, so the false below can only come from the disabled flag.
    log->answers[118] = "1";
    ZTUtils::setAdsDisabled(true);
    ZTUtils::showAds("unit", '5', -2, -2, 0, 0);
    ZTUtils::showChartboost(1, false, false, 3);
    EXPECT_FALSE(ZTUtils::isInterstitialReady(3));
    ZTUtils::hideAds();  // hiding is always fine
    EXPECT_EQ(sentAndClear(), std::vector<std::string>{"13 "});
    ZTUtils::setAdsDisabled(false);
    // The host's answer has not changed; lifting the flag is enough to let it through again.
    EXPECT_TRUE(ZTUtils::isInterstitialReady(3));
}

TEST_F(BridgeTest, WithoutAHostActionsDoNothingAndQuestionsAnswerEmpty) {
    // Takes away the host installed by SetUp; the calls below have to manage without one.
    host::setHost(nullptr);
    ZTUtils::openURL("x");
    EXPECT_EQ(ZTUtils::getAppVersion(), "");
    EXPECT_FALSE(ZTUtils::isNetworkAvailable());
    EXPECT_EQ(ZTUtils::getDeviceType(), "");
}

TEST_F(BridgeTest, QuestionsAreReadAsTheHostMeansThem) {
    // Keys are the question codes. Yes is spelt "Y" for the network questions and "1" for the
    // interstitial. Code 105, the first user id, is missing from the table, so the host answers it
    // with an empty string.
    log->answers = {{18, "1.0.7"},      {64, "Y"},  {104, "N"},
                    {112, "second-id"}, {118, "1"}, {111, "referrer"}};
    EXPECT_EQ(ZTUtils::getAppVersion(), "1.0.7");
    EXPECT_TRUE(ZTUtils::isNetworkAvailable());
    EXPECT_FALSE(ZTUtils::isWifiNetworkAvailable());
    EXPECT_TRUE(ZTUtils::isInterstitialReady(3));
    EXPECT_EQ(ZTUtils::getInstallTrackInfo(), "referrer");
    // The first id is empty: the second is used.
    EXPECT_EQ(ZTUtils::getUserId(), "second-id");
    log->answers[105] = "first-id";
    EXPECT_EQ(ZTUtils::getUserId(), "first-id");
    log->answers[64] = "y";  // only "Y" means yes
    EXPECT_FALSE(ZTUtils::isNetworkAvailable());
}

TEST_F(BridgeTest, DeviceTypeAndStoreNameAreKeptAfterTheFirstNonEmptyAnswer) {
    // An empty answer must not be kept, or the real one set below would never be seen.
    EXPECT_EQ(ZTUtils::getDeviceType(), "");
    EXPECT_EQ(ZTUtils::getPlatformStoreName(), "");
    log->answers = {{33, "Android SM-G960F"}, {78, "Google"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ZTUtils::getDeviceType(), "Android SM-G960F");
        EXPECT_EQ(ZTUtils::getPlatformStoreName(), "Google");
    }
    // Four calls but two questions: the last two rounds of the loop are served from the kept
    // value.
    EXPECT_EQ(log->asked[33], 2);  // the empty answer, then the kept one
    EXPECT_EQ(log->asked[78], 2);
    // A different answer from the host no longer matters once a value is kept.
    log->answers[33] = "iPhone";
    EXPECT_EQ(ZTUtils::getDeviceType(), "Android SM-G960F");
}

TEST_F(BridgeTest, ActionCallbackRunsOnTheNextFrameAndStaysUntilReplacedOrCleared) {
    std::vector<std::string> answers;
    ZTUtils::callaction_void_callback(40, 5, "ask", [&](int result, const char* text) {
        answers.push_back(std::to_string(result) + ":" + text);
    });
    EXPECT_EQ(ZTUtils::getLastActionCallbackType(), 40);
    EXPECT_EQ(sentAndClear(), std::vector<std::string>{"40 5 ask"});

    // Two answers before a frame: both arrive, in order (one slot would have lost the first).
    ZTUtils::cppcallback(1, "one", 40);
    ZTUtils::cppcallback(2, "two", 40);
    // cppcallback just queues the answer; the callback runs inside the frame.
    EXPECT_TRUE(answers.empty());
    harness.step();
    EXPECT_EQ(answers, (std::vector<std::string>{"1:one", "2:two"}));
    // The pending fields hold the latest answer, here the second of the two.
    EXPECT_EQ(ZTUtils::getPendingResult(), 2);
    EXPECT_EQ(ZTUtils::getPendingAction(), 40);
    EXPECT_EQ(ZTUtils::getPendingText(), "two");

    // Still there after running; a showMessage empties the slot.
    ZTUtils::cppcallback(3, "three", 40);
    harness.step();
    EXPECT_EQ(answers.back(), "3:three");
    // A message is itself a callback action, with code 7 and no callback, so it takes the place of
    // the one for 40.
    ZTUtils::showMessage("note");
    EXPECT_EQ(ZTUtils::getLastActionCallbackType(), 7);
    ZTUtils::cppcallback(4, "four", 40);
    harness.step();
    // The fourth answer found no callback and was dropped, leaving the three from before.
    EXPECT_EQ(answers.size(), 3u);

    // Replaced and cleared.
    std::vector<int> second;
    ZTUtils::callaction_void_callback(41, -1, "",
                                      [&](int result, const char*) { second.push_back(result); });
    ZTUtils::cppcallback(5, "", 41);
    harness.step();
    ZTUtils::clearActionCallback();
    ZTUtils::cppcallback(6, "", 41);
    harness.step();
    // The 6 came after the slot was cleared, so just the 5 was received.
    EXPECT_EQ(second, std::vector<int>{5});
    EXPECT_EQ(answers.size(), 3u);
}

TEST_F(BridgeTest, LowMemorySignalAndCustomEventsNeverReachTheActionCallback) {
    int calls = 0;
    ZTUtils::callaction_void_callback(40, 0, "", [&](int, const char*) { ++calls; });
    // The empty name is listened to as well, so that ",bar" would show up if it were sent as an
    // event without a name.
    listen({"foo", "", "name"});
    const uint8_t texel[4] = {255, 255, 255, 255};
    engine::Image image;
    ASSERT_TRUE(image.initWithRawData(texel, 1, 1));
    engine::TextureCache::getInstance().addImage(image, "unused-by-anyone");
    // Lets go of temporary references, so that the cache alone holds the texture and it counts as
    // unused. The next line makes sure that this step did not already remove it.
    engine::AutoreleasePool::getInstance().clear();
    ASSERT_NE(engine::TextureCache::getInstance().getTextureForKey("unused-by-anyone"), nullptr);

    // The code 40 matches the installed callback, but the result 15 marks the call as a memory
    // warning, which is handled before the callback is considered.
    ZTUtils::cppcallback(15, "low memory", 40);
    ZTUtils::cppcallback(0, "foo,bar", 56);
    ZTUtils::cppcallback(0, ",bar", 56);      // comma first: no event
    ZTUtils::cppcallback(0, "no comma", 56);  // no event
    ZTUtils::cppcallback(0, "name,a,b", 56);  // the first comma splits
    harness.step();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"foo:bar", "name:a,b"}));
    EXPECT_EQ(engine::TextureCache::getInstance().getTextureForKey("unused-by-anyone"), nullptr)
        << "low memory drops unused textures";
}

TEST_F(BridgeTest, HostNotificationsBecomeEventsATenthOfASecondLater) {
    int callbackCalls = 0;
    ZTUtils::callaction_void_callback(40, 0, "", [&](int, const char*) { ++callbackCalls; });
    listen({"qnMoreGameEvent", "qnInterstitialFailNotif", "qnAdsClick"});

    // Codes 68 to 70 share one event name and differ in the value, which the bridge supplies.
    // Codes 121 and 122 have a name each and pass on the host's text.
    ZTUtils::cppcallback(0, "", 68);
    ZTUtils::cppcallback(0, "", 69);
    ZTUtils::cppcallback(0, "", 70);
    ZTUtils::cppcallback(0, "3", 121);
    ZTUtils::cppcallback(0, "2", 122);
    harness.step(2);  // delivered and armed; the 0.1 s has not passed
    EXPECT_TRUE(events.empty());
    harness.step(3);
    // The events come out in the order the host reported them.
    EXPECT_EQ(events, (std::vector<std::string>{"qnMoreGameEvent:show", "qnMoreGameEvent:close",
                                                "qnMoreGameEvent:selected",
                                                "qnInterstitialFailNotif:3", "qnAdsClick:2"}));
    EXPECT_EQ(callbackCalls, 0);
}

TEST_F(BridgeTest, AFullScreenAdStopsTheGameAndItsCloseStartsItAgain) {
    listen({"_qnGetFreeStartedZTBase", "qnInterstitialStartedNotif", "qnInterstitialClosedNotif"});
    // Starts from a known volume, so the 0 and the later 1 are changes made by the bridge.
    engine::AudioEngine::setMasterEffectVolume(1.0f, engine::AudioEngine::INVALID_AUDIO_ID);
    engine::Director* director = harness.director();

    ZTUtils::cppcallback(0, "3", 119);
    harness.step();
    EXPECT_FALSE(director->isAnimating());
    EXPECT_EQ(engine::AudioEngine::getMasterEffectVolume(), 0.0f);

    // Ten frames are 0.5 s, far beyond the event delay, yet the events wait because the director
    // is stopped.
    harness.step(10);  // the ad is up: nothing moves
    EXPECT_TRUE(events.empty());

    ZTUtils::cppcallback(0, "3", 120);
    // Host callbacks have to be delivered even while the director is stopped; otherwise the close
    // would never be handled and the game would stay frozen.
    harness.step();
    EXPECT_TRUE(director->isAnimating());
    EXPECT_EQ(engine::AudioEngine::getMasterEffectVolume(), 1.0f);
    harness.step(5);
    // The events held back by the advert arrive now, still ahead of the one for its close.
    EXPECT_EQ(events,
              (std::vector<std::string>{"_qnGetFreeStartedZTBase:-", "qnInterstitialStartedNotif:3",
                                        "qnInterstitialClosedNotif:3"}));
}

TEST_F(BridgeTest, SoundPauseAndResumeAndTheEndOfTheApplication) {
    ZTUtils::cppcallback(0, "", 94);
    harness.step();
    EXPECT_EQ(engine::AudioEngine::getMasterEffectVolume(), 0.0f);
    ZTUtils::cppcallback(0, "", 95);
    harness.step();
    EXPECT_EQ(engine::AudioEngine::getMasterEffectVolume(), 1.0f);
    ZTUtils::cppcallback(0, "", 94);
    // Code 76 also brings the volume back, even when it is queued right behind a 94 in the same
    // frame.
    ZTUtils::cppcallback(0, "", 76);
    harness.step();
    EXPECT_EQ(engine::AudioEngine::getMasterEffectVolume(), 1.0f);

    ZTUtils::cppcallback(0, "", 16);
    // Code 16 ends the application; two frames are allowed for it to take effect.
    harness.step(2);
    EXPECT_TRUE(harness.director()->isEnded());
}

// Run under ThreadSanitizer too: host threads report while the main thread runs frames.
TEST_F(BridgeTest, CallbacksFromEightHostThreadsAreEachDeliveredOnce) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 1000;
    // One list per host thread, without a lock: the callback is expected to run on the main thread
    // alone, which offMain checks.
    std::vector<std::vector<int>> seen(kThreads);
    const std::thread::id mainThread = std::this_thread::get_id();
    bool offMain = false;
    ZTUtils::callaction_void_callback(300, 0, "", [&](int result, const char* text) {
        // Once true it stays true, so a single call on a wrong thread is remembered to the end.
        offMain = offMain || std::this_thread::get_id() != mainThread;
        // The result carries the sending thread's index and the text its counter; at() throws if
        // the index is not one of the eight.
        seen.at(static_cast<size_t>(result)).push_back(std::stoi(text));
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i) {
                // The text lives in a temporary that is gone when the call returns, so cppcallback
                // has to copy it before queueing.
                ZTUtils::cppcallback(t, std::to_string(i).c_str(), 300);
            }
        });
    }
    // These frames run while the threads are still posting, so that queueing and delivery can
    // overlap.
    for (int frame = 0; frame < 20; ++frame) {
        harness.step();
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Picks up what was queued after the twentieth frame. A single frame is enough because it
    // delivers everything waiting.
    harness.step();
    EXPECT_FALSE(offMain);
    for (int t = 0; t < kThreads; ++t) {
        // Stops here on a wrong count, before the loop below indexes the list.
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread)) << "thread " << t;
        for (int i = 0; i < kPerThread; ++i) {
            // Calls from one thread keep their order; how the threads mix with each other is left
            // open.
            ASSERT_EQ(seen[t][i], i);
        }
    }
}

TEST_F(BridgeTest, SocialEventsGoToTheHost) {
    // Name and parameters reach the host unchanged, "||" included; the space between them is added
    // by the recording host.
    ZTUtils::logSocialEvent("Played game", "number||3");
    EXPECT_EQ(log->social, std::vector<std::string>{"Played game number||3"});
}

}  // namespace
