/*
 * Checks the tracking requests from the JSON body and its signature to the delivery over HTTP. The
 * recording host answers numbered questions about user, version and network, the fixed clock gives
 * the times, and local servers play a service that answers, stays silent, refuses or trickles.
 * Requests run beside the game loop, so tests that need their outcome step frames until a
 * condition holds. SorvaneHelper, HttpClient, clock and host are shared by the whole process, so
 * each test starts and ends with them reset.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../../engine/network/LoopbackHttpServer.h"
#include "../../framework/bridge/RecordingHost.h"
#include "../GameTestEnvironment.h"
#include "FBEventHelper.h"
#include "PUtils.h"
#include "backend/testing/Harness.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/data/UserDefault.h"
#include "engine/network/HttpClient.h"
#include "sorvane/SorvaneHelper.h"
#include "zt/ZTUtils.h"

namespace {

using engine::testing::Harness;
using engine::testing::LoopbackHttpServer;
using namespace std::chrono_literals;

constexpr int64_t kNow = 1800000000;
// Sixteen characters long, a length that draws no complaint; the logging test uses a shorter key
// to provoke one.
constexpr const char* kKey = "k3y-0f-16-chars!";

Harness::Options headless() {
    return {.drawFrames = false};
}

class TrackingTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.setUp();
        log = RecordingHost::install();
        // Answers by question number: 105 gives the user id and 18 the version.
        log->answers = {{105, "user-7"}, {18, "1.2.3"}};
        ZTUtils::resetBridgeForTesting();
        // One millisecond short of the next second, so a time that was rounded and not cut would
        // read 1800000001.
        ZTUtils::setMillisecondClock([] { return kNow * 1000 + 999; });
        SorvaneHelper::configure({});
        // The number of games becomes the "level" of each event, so 4 shows up in the bodies
        // below.
        engine::UserDefault::getInstance()->setIntegerForKey("totalGame", 4);
    }
    void TearDown() override {
        // The client goes first, so that no request outlives the settings, clock and host that
        // follow.
        engine::HttpClient::destroyInstance();
        SorvaneHelper::configure({});
        ZTUtils::setMillisecondClock(nullptr);
        host::setHost(nullptr);
        world.tearDown();
    }

    // Frames until `done`, each leaving the HTTP worker a moment; bounded.
    template <typename Done>
    bool stepUntil(Done done) {
        // The bound ends a wait that can't succeed. With a sleep of at least 1 ms per frame it
        // gives the worker five seconds or more.
        for (int frame = 0; frame < 5000 && !done(); ++frame) {
            harness.step();
            if (!done()) {
                std::this_thread::sleep_for(1ms);
            }
        }
        // Asked once more, so running out of frames returns false unless the condition has just
        // come true.
        return done();
    }

    GameTestEnvironment world;
    Harness harness{headless()};
    std::shared_ptr<RecordingHost::Log> log;
};

TEST_F(TrackingTest, BodyIsOneLineOfJsonInTheFixedOrder) {
    SorvaneEvent login("login");
    SorvaneEvent ads("ads");
    ads.addParam("1");
    ads.addParam(engine::Value(3));
    // An empty parameter keeps its place as "v3", otherwise the parameters after it would move up
    // by one.
    ads.addParam("");
    ads.addParam("ReachableViaLocalAreaNetwork");
    // The whole text is compared, because the order of the members matters here and not just their
    // values. The number 3 goes out as the string "3", and the missing fbid as the word "null".
    EXPECT_EQ(SorvaneHelper::generateRequestData({login, ads}),
              "{\"app\":\"1033\",\"client\":\"Android\",\"uid\":\"user-7\",\"confVersion\":1110,"
              "\"ver\":\"1.2.3\",\"fbid\":\"null\",\"events\":["
              "{\"action\":\"login\",\"level\":\"4\",\"time\":\"1800000000\"},"
              "{\"action\":\"ads\",\"level\":\"4\",\"time\":\"1800000000\",\"v1\":\"1\","
              "\"v2\":\"3\",\"v3\":\"\",\"v4\":\"ReachableViaLocalAreaNetwork\"}]}");
    // The second user id when the first is empty.
    log->answers = {{112, "second"}, {18, "1.2.3"}};
    EXPECT_NE(SorvaneHelper::generateDefaultParams().find("\"uid\":\"second\""), std::string::npos);
}

TEST_F(TrackingTest, TextsFromTheHostCannotChangeTheBodysStructure) {
    log->answers = {{105, "x\",\"app\":\"evil"}, {18, "1\\\n\t\x01"}};
    SorvaneEvent event("levelEnd");
    event.addParam("\"},{\"action\":\"fake");
    const std::string body = SorvaneHelper::generateRequestData({event});
    // Parsing the body back shows that the escaping is right: each text must come out exactly as
    // it went in, quotes and control characters included.
    rapidjson::Document doc;
    doc.Parse(body.c_str());
    ASSERT_FALSE(doc.HasParseError()) << body;
    EXPECT_STREQ(doc["app"].GetString(), "1033");
    EXPECT_STREQ(doc["uid"].GetString(), "x\",\"app\":\"evil");
    EXPECT_STREQ(doc["ver"].GetString(), "1\\\n\t\x01");
    // A parameter that broke out of its string would show up here as a second event.
    ASSERT_EQ(doc["events"].Size(), 1u);
    EXPECT_STREQ(doc["events"][0]["v1"].GetString(), "\"},{\"action\":\"fake");
}

TEST_F(TrackingTest, SignatureIsTheLowerCaseMd5OfBodyAndKey) {
    // RFC 1321 test values, split between body and key.
    EXPECT_EQ(SorvaneHelper::signRequest("", ""), "d41d8cd98f00b204e9800998ecf8427e");
    // The key is the first argument but is hashed last: body "ab" and key "c" give the digest of
    // "abc".
    EXPECT_EQ(SorvaneHelper::signRequest("c", "ab"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(SorvaneHelper::signRequest("", "message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
    SorvaneHelper::configure({"http://127.0.0.1:1", "key"});
    // The signature depends on the body, so the headers have to be made for each request.
    EXPECT_EQ(SorvaneHelper::generateHeaderList("ab"),
              (std::vector<std::string>{"Content-Type:application/json",
                                        "sign:" + SorvaneHelper::signRequest("key", "ab")}));
}

TEST_F(TrackingTest, TheServiceReceivesASignedLevelEndRequest) {
    LoopbackHttpServer server(
        [](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Reply{}; });
    // The extra slash at the end must not turn the path into "//track.do".
    SorvaneHelper::configure({server.url("") + "/", kKey});
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setIntegerForKey("maxScore", 900);
    // No seconds are banked, so the 60 since the start are the whole play time, sent as v3.
    store->setIntegerForKey("startGameTime", static_cast<int>(kNow - 60));

    PUtils::reportLevelEnd(120);
    // The request leaves on the worker, so the server may see it only some frames later.
    ASSERT_TRUE(stepUntil([&] { return !server.requests().empty(); }));
    const LoopbackHttpServer::Request request = server.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/track.do");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    // Signed again from the body as received, which proves that the bytes sent are the bytes that
    // were signed.
    EXPECT_EQ(request.header("sign"), SorvaneHelper::signRequest(kKey, request.body));
    EXPECT_EQ(request.header("sign").size(), 32u);
    // v7 comes from an empty store: begin theme 1, night plus one gives 2, and no theme changes.
    EXPECT_EQ(request.body,
              "{\"app\":\"1033\",\"client\":\"Android\",\"uid\":\"user-7\",\"confVersion\":1110,"
              "\"ver\":\"1.2.3\",\"fbid\":\"null\",\"events\":[{\"action\":\"levelEnd\","
              "\"level\":\"4\",\"time\":\"1800000000\",\"v1\":\"900\",\"v2\":\"120\","
              "\"v3\":\"60\",\"v4\":\"0\",\"v5\":\"0\",\"v6\":\"0\",\"v7\":\"1;2;0\"}]}");
    // The key travels only inside the signature.
    EXPECT_EQ(request.body.find(kKey), std::string::npos);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(TrackingTest, ASlowRefusingOrMissingServiceChangesNothing) {
    LoopbackHttpServer silent([](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Reply reply;
        // The connection is taken but no answer comes, which is a different failure from the
        // refused connection of the port below.
        reply.mode = LoopbackHttpServer::Reply::Mode::Silent;
        return reply;
    });
    engine::testing::RefusingPort refusing;
    for (const std::string& host : {silent.url(""), refusing.url("")}) {
        SorvaneHelper::configure({host, kKey});
        const auto before = std::chrono::steady_clock::now();
        SorvaneHelper::trackSingleEvent("login");
        SorvaneHelper::trackSingleEvent("ads", "1", "3", "", nullptr, "never sent");
        harness.step(10);
        // Covers queueing two events and stepping ten frames. A call that waited for the service
        // would use up the two seconds.
        EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);  // frames never wait
    }
    // Without a host or a key nothing goes out at all.
    engine::HttpClient::destroyInstance();
    // Host and key are both needed: the rows leave out both, then the key, then the host.
    for (const SorvaneHelper::Settings& settings :
         {SorvaneHelper::Settings{}, SorvaneHelper::Settings{silent.url(""), ""},
          SorvaneHelper::Settings{"", kKey}}) {
        SorvaneHelper::configure(settings);
        EXPECT_FALSE(SorvaneHelper::isConfigured());
        SorvaneHelper::trackSingleEvent("login");
        // The client was made anew before the loop, so requests left over from the first half
        // can't be counted here.
        EXPECT_EQ(engine::HttpClient::getInstance()->getPendingCount(), 0u);
    }
}

// A server that answers one byte at a time is never silent, so only the request's own deadline
// frees the request slots; later events still go out.
TEST_F(TrackingTest, ATricklingServiceCannotHoldTheRequestSlots) {
    LoopbackHttpServer trickling(
        [](const LoopbackHttpServer::Request&) {
            LoopbackHttpServer::Reply reply;
            reply.body = std::string(100000, ' ');
            // At one byte every 20 ms the 100000 bytes would take 2000 seconds, far beyond the 300
            // ms deadline set below.
            reply.trickleEvery = 20ms;
            return reply;
        },
        30s);
    SorvaneHelper::configure({trickling.url(""), kKey, 300ms});
    const size_t slots = engine::HttpClient::kMaxConcurrentRequests;
    // Two more requests than can run at once, so the last two only start when a deadline has freed
    // a slot.
    for (size_t i = 0; i < slots + 2; ++i) {
        SorvaneHelper::trackSingleEvent("login");
    }
    EXPECT_TRUE(
        stepUntil([] { return engine::HttpClient::getInstance()->getPendingCount() == 0; }));
    SorvaneHelper::trackSingleEvent("after");
    // The slots + 2 events from the loop and the one sent after them.
    EXPECT_TRUE(stepUntil([&] { return trickling.requests().size() == slots + 3; }));
    // The 300 ms above are for this test only; settings that name no deadline get the helper's
    // constant.
    EXPECT_EQ(SorvaneHelper::Settings{}.requestDeadline, SorvaneHelper::kRequestDeadline);
}

TEST_F(TrackingTest, NeitherTheKeyNorTheServiceAddressIsLogged) {
    engine::testing::RefusingPort refusing;
    std::vector<std::string> lines;
    const engine::LogPriority before = engine::getLogPriority();
    // Lets messages of the lowest priority through too, since nothing at any level may show the
    // key or the address.
    engine::setLogPriority(engine::LogPriority::Verbose);
    engine::setLogSink([&](engine::LogPriority, const std::string& tag, const std::string& text) {
        lines.push_back(tag + " " + text);
    });
    SorvaneHelper::configure({refusing.url(""), "short key"});  // wrong length: pointed out
    SorvaneHelper::trackSingleEvent("login");
    const bool answered =
        stepUntil([] { return engine::HttpClient::getInstance()->getPendingCount() == 0; });
    // The sink writes into a local vector, so it is removed before an ASSERT can leave the test.
    // For that reason the result of the wait is kept and checked only afterwards.
    engine::setLogSink(nullptr);
    engine::setLogPriority(before);
    ASSERT_TRUE(answered);

    // The key's length and the refused request were both pointed out.
    ASSERT_GE(lines.size(), 2u);
    // The refused request ends last, so its message is the last line.
    EXPECT_NE(lines.back().find("request track"), std::string::npos) << lines.back();
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("short key"), std::string::npos) << line;
        EXPECT_EQ(line.find(refusing.url("")), std::string::npos) << line;
    }
}

TEST_F(TrackingTest, NetworkStatusAndSessionTime) {
    // Question 104 is asked for the local network and 64 for a connection of some kind; with
    // neither answered the network counts as not reachable.
    const std::vector<std::pair<std::map<int, std::string>, std::string>> cases = {
        {{{104, "Y"}, {64, "Y"}}, "ReachableViaLocalAreaNetwork"},
        {{{104, "N"}, {64, "Y"}}, "ReachableViaCarrierDataNetwork"},
        {{}, "NotReachable"},
    };
    for (const auto& [answers, status] : cases) {
        log->answers = answers;
        EXPECT_EQ(SorvaneHelper::getNetworkStatus(), status);
    }

    // A start of 0 means that no session has begun, so the time is 0 and not the whole clock
    // value.
    SorvaneHelper::setSorvaneSessionStart(0);
    EXPECT_EQ(SorvaneHelper::getSorvaneSessionTime(), 0);
    SorvaneHelper::setSorvaneSessionStart(kNow - 75);
    // Reading the time also moves the start to now, so each second is handed out once.
    EXPECT_EQ(SorvaneHelper::getSorvaneSessionTime(), 75);
    EXPECT_EQ(SorvaneHelper::getSorvaneSessionTime(), 0);  // the start moved to now
    SorvaneHelper::setSorvaneSessionStart(kNow + 10);      // the clock went back
    // A start ten seconds ahead gives 0 and not -10.
    EXPECT_EQ(SorvaneHelper::getSorvaneSessionTime(), 0);
}

TEST_F(TrackingTest, SocialEventsCarryTheirParameterText) {
    FBEventHelper::logCustomEvent("Click banner");
    FBEventHelper::logCustomEvent("Played game", "number", 12);
    // The map sorts by key, so "a" comes out before "b" whatever the order written here.
    FBEventHelper::logCustomEvent("Day stats", {{"b", "2"}, {"a", "1"}});
    // The type is spelled out so that the call picks the map overload. An empty map leaves the
    // same bare name and space as no parameters.
    FBEventHelper::logCustomEvent("Empty map", std::map<std::string, std::string>{});
    EXPECT_EQ(log->social, (std::vector<std::string>{"Click banner ", "Played game number||12",
                                                     "Day stats a||1||b||2", "Empty map "}));
}

}  // namespace
