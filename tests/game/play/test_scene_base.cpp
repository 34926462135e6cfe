// The scene base under the play scene: its layouts, the banner, the host's advertisement
// notifications and their reports.

#include <chrono>
#include <thread>

#include "../../engine/network/LoopbackHttpServer.h"
#include "PlayTestWorld.h"
#include "engine/base/Value.h"
#include "engine/network/HttpClient.h"

namespace {

using engine::testing::LoopbackHttpServer;
using namespace std::chrono_literals;

// Tests of this fixture call start() themselves: SetUp only gets the tutorial out of the way, so a
// test can still point the tracking at its own server or replace the clock first.
class SceneBase : public PlayWorld {
protected:
    void SetUp() override {
        PlayWorld::SetUp();
        completeTutorial();
    }
    // The HTTP client goes first, while the base fixture's world still stands. The empty
    // configuration then replaces a server address set by a test, so the next test doesn't inherit
    // it.
    void TearDown() override {
        engine::HttpClient::destroyInstance();
        SorvaneHelper::configure({});
        PlayWorld::TearDown();
    }

    // A host notification as the host sends it: queued, handed to the main thread, and posted
    // as its event a moment later.
    void notify(int action, const char* text = "") {
        ZTUtils::cppcallback(0, text, action);
        harness.advance(0.2f);
    }

    // Hands over the log and leaves it empty in one step, so each comparison sees only what was
    // logged since the last call.
    std::vector<std::string> socialAndClear() { return std::exchange(host->social, {}); }
};

TEST_F(SceneBase, TheLayoutsAreLoadedOnceTheFirstShownTheSecondHidden) {
    start();
    ZTLayerJsonEx* first = play->getFirstSceneJson();
    ZTLayerJsonEx* second = play->getSecondSceneJson();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getLocalZOrder(), 0);
    EXPECT_EQ(second->getLocalZOrder(), -10);
    EXPECT_FLOAT_EQ(first->getPositionX(), play->getWinSize().width / 2);
    EXPECT_FLOAT_EQ(first->getScale(), TO_SCALE_HEIGHT);
    const size_t children = play->getChildrenCount();
    // Neither call may load again, not even the one that names other files: the two pointers and
    // the child count taken above must stay the same.
    play->initSceneJson();
    play->initSceneJson("game/json/pause_day.json", "game/json/pause_night.json");
    EXPECT_EQ(play->getFirstSceneJson(), first);
    EXPECT_EQ(play->getSecondSceneJson(), second);
    EXPECT_EQ(play->getChildrenCount(), children);
}

TEST_F(SceneBase, TheBannerIsAskedForOnEntryAndHiddenOnExit) {
    start();
    EXPECT_EQ(sent(host::code::kShowAds).size(), 1u);
    EXPECT_TRUE(sent(host::code::kHideAds).empty());
    play->removeFromParent();
    EXPECT_EQ(sent(host::code::kHideAds).size(), 1u);
}

// The click reports: the banner always, an interstitial by the reason it was asked for.
TEST_F(SceneBase, AdvertisementClicksLogTheirCustomEvents) {
    start();
    // A row is the notification's value, the stored reason and the exact log expected, trailing
    // space included. The last three rows expect nothing: an interstitial click with the resume
    // reason, and values other than 1 and 2.
    const struct {
        const char* value;
        int reason;
        std::vector<std::string> logged;
    } cases[] = {
        {"1", PBase::kAdsReasonResume, {"Click banner "}},
        {"2", PBase::kAdsReasonNewGame, {"Click inter refresh "}},
        {"2", PBase::kAdsReasonGameOver, {"Click inter end game "}},
        {"2", PBase::kAdsReasonResume, {}},
        {"3", PBase::kAdsReasonGameOver, {}},
        {"", PBase::kAdsReasonGameOver, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("value \"") + c.value + "\", reason " + std::to_string(c.reason));
        // The notification carries no reason, so it has to be in the map handle before the click
        // arrives.
        MapHandle::getInstance()->setChartBoostType(c.reason);
        notify(host::code::kAdClicked, c.value);
        EXPECT_EQ(socialAndClear(), c.logged);
    }
}

// Each notification goes to the tracking service as an "ads" event: action, placement, reason
// and the network status.
TEST_F(SceneBase, AdvertisementNotificationsAreTrackedWithTheirFields) {
    LoopbackHttpServer server(
        [](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Reply{}; });
    // Has to come before start(), because the first deal already sends an event to this address.
    SorvaneHelper::configure({server.url("") + "/", "k3y-0f-16-chars!"});
    start();
    MapHandle::getInstance()->setChartBoostType(PBase::kAdsReasonResume);
    // Here v1 numbers the action from 1 to 4 (started, closed, failed, clicked). v2 is 2 for a
    // click with value 1 and 3 in the other rows; v3 is filled only by the failure.
    const struct {
        const char* event;
        const char* value;
        const char* fields;
    } cases[] = {
        {PBase::kInterstitialStartedEvent, "", R"("v1":"1","v2":"3","v3":"","v4":"NotReachable")"},
        {PBase::kInterstitialClosedEvent, "", R"("v1":"2","v2":"3","v3":"","v4":"NotReachable")"},
        {PBase::kInterstitialFailEvent, "",
         R"("v1":"3","v2":"3","v3":"NetworkNotReachable","v4":"NotReachable")"},
        {PBase::kAdsClickEvent, "1", R"("v1":"4","v2":"2","v3":"","v4":"NotReachable")"},
        {PBase::kAdsClickEvent, "2", R"("v1":"4","v2":"3","v3":"","v4":"NotReachable")"},
    };
    // The first deal's "levelStart" goes first.
    for (int frame = 0; frame < 3000 && server.requests().empty(); ++frame) {
        // Stepping runs the game's side and the sleep gives the network real time, so a missing
        // request fails after at least three seconds instead of hanging.
        harness.step();
        std::this_thread::sleep_for(1ms);
    }
    size_t seen = server.requests().size();
    ASSERT_EQ(seen, 1u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        engine::Value value(c.value);
        harness.postCustomEvent(c.event, &value);
        for (int frame = 0; frame < 3000 && server.requests().size() == seen; ++frame) {
            harness.step();
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_EQ(server.requests().size(), seen + 1);
        const std::string body = server.requests().back().body;
        EXPECT_NE(body.find(R"("action":"ads")"), std::string::npos) << body;
        EXPECT_NE(body.find(c.fields), std::string::npos) << body;
        seen = server.requests().size();
    }
}

TEST_F(SceneBase, TheBackKeyLeavesTheDecisionToTheHost) {
    // Far from any earlier press, whatever the debounce of the toolbars remembers.
    ZTUtils::setMillisecondClock([] { return int64_t{1} << 50; });
    start();
    host->sent.clear();
    harness.pressKey(engine::KeyCode::BACK);
    harness.step();
    ZTUtils::setMillisecondClock(nullptr);
    EXPECT_EQ(sent(host::code::kBackKey), std::vector<std::string>{"16 "});
}

}  // namespace
