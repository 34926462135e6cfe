/*
 * Checks the HTTP client end to end: requests go over real loopback sockets to scripted servers,
 * and the results come back while the test steps frames by hand. Each test builds requests through
 * the fixture, sends them, then steps until its callbacks have recorded enough to compare. The
 * cases cover a normal exchange, three kinds of failure, many requests at once, overflow with
 * shutdown, and limits on time and size. Callbacks write to the test's local variables, so none
 * may run after the test body has ended.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackHttpServer.h"
#include "backend/testing/Harness.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

namespace engine {
namespace {

using testing::Harness;
using testing::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;
using namespace std::chrono_literals;

Harness::Options headless() {
    return {.drawFrames = false};
}

// GoogleTest calls TearDown() before it destroys the fixture, so the client is shut down while
// harness_ still exists.
class HttpClientTest : public ::testing::Test {
protected:
    // Before the harness resets the director: no transfer may outlive the scheduler it reports to.
    void TearDown() override { HttpClient::destroyInstance(); }

    void step(int frames = 1) {
        // Raised only while the harness runs frames, so a callback can tell whether it was called
        // from a frame or from elsewhere, such as send().
        insideFrame_ = true;
        harness_.step(frames);
        insideFrame_ = false;
    }

    // Runs frames until `done` holds; each frame leaves the worker a moment. Bounded.
    template <typename Done>
    bool stepUntil(Done done) {
        // At most 5000 frames with a 1 ms sleep after each unfinished one, so a lost answer fails
        // the test after five seconds or more instead of hanging it.
        for (int frame = 0; frame < 5000 && !done(); ++frame) {
            step();
            if (!done()) {
                std::this_thread::sleep_for(1ms);
            }
        }
        return done();
    }

    static HttpRequest* makeRequest(HttpRequest::Type type, const std::string& url,
                                    HttpRequest::Callback callback) {
        HttpRequest* request = HttpRequest::create();
        request->setRequestType(type);
        request->setUrl(url);
        request->setResponseCallback(std::move(callback));
        return request;
    }

    Harness harness_{headless()};
    bool insideFrame_ = false;
};

TEST_F(HttpClientTest, AnswerReachesTheCallbackOnTheMainThreadDuringAFrame) {
    LoopbackHttpServer server([](const LoopbackHttpServer::Request& request) {
        Reply reply;
        // Echoes a request header and the body, so that the callback's results show what really
        // went over the wire.
        reply.headers = {"X-Seen: " + request.header("sign")};
        reply.body = "ok " + request.body;
        return reply;
    });
    const std::thread::id mainThread = std::this_thread::get_id();
    int calls = 0;
    bool onMainThread = false;
    bool duringFrame = false;
    long code = 0;
    std::string body, seen, tag, error;
    HttpRequest* answeredRequest = nullptr;
    void* userData = nullptr;
    int marker = 0;

    HttpRequest* request = makeRequest(HttpRequest::Type::POST, server.url("/track.do"),
                                       [&](HttpClient* client, HttpResponse* response) {
                                           ++calls;
                                           onMainThread = std::this_thread::get_id() == mainThread;
                                           duringFrame = insideFrame_;
                                           EXPECT_EQ(client, HttpClient::getInstance());
                                           EXPECT_TRUE(response->isSucceed());
                                           code = response->getResponseCode();
                                           body = response->getResponseDataString();
                                           // Sent as "X-Seen" and asked for in lower case, so this
                                           // also checks that the lookup ignores case.
                                           seen = response->getResponseHeader("x-seen");
                                           error = response->getErrorBuffer();
                                           answeredRequest = response->getHttpRequest();
                                           tag = answeredRequest->getTag();
                                           userData = answeredRequest->getUserData();
                                       });
    request->setHeaders({"Content-Type:application/json", "sign:abc123"});
    request->setRequestData("{\"app\":\"1033\"}");
    request->setTag("login");
    request->setUserData(&marker);

    HttpClient::getInstance()->send(request);
    // Changing the request after sending changes nothing on the wire.
    request->setRequestData("changed");
    // Must hold whatever the server has done by now: callbacks wait for a frame, and none has been
    // stepped since send().
    EXPECT_EQ(calls, 0);

    ASSERT_TRUE(stepUntil([&] { return calls > 0; }));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onMainThread);
    EXPECT_TRUE(duringFrame);
    EXPECT_EQ(code, 200);
    EXPECT_EQ(body, "ok {\"app\":\"1033\"}");
    EXPECT_EQ(seen, "abc123");
    EXPECT_EQ(error, "");
    EXPECT_EQ(answeredRequest, request);
    EXPECT_EQ(tag, "login");
    EXPECT_EQ(userData, &marker);
    EXPECT_EQ(HttpClient::getInstance()->getPendingCount(), 0u);

    ASSERT_EQ(server.requests().size(), 1u);
    // A copy, because requests() returns a temporary vector that is gone after this statement.
    const auto received = server.requests()[0];
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.header("Content-Type"), "application/json");
    EXPECT_EQ(received.body, "{\"app\":\"1033\"}");

    step(5);
    EXPECT_EQ(calls, 1);
}

TEST_F(HttpClientTest, RefusedUnansweredAndSilentServersGiveFailedResponsesWithAReason) {
    // Reads the request and then holds the line for up to its 5 s connection limit, far longer
    // than the 100 ms read timeout set below, so the client has to give up first.
    LoopbackHttpServer silent([](const LoopbackHttpServer::Request&) {
        Reply reply;
        reply.mode = Reply::Mode::Silent;
        return reply;
    });
    testing::RefusingPort refusing;
    testing::UnansweredPort unanswered;
    HttpClient* client = HttpClient::getInstance();
    client->setTimeoutForConnect(100ms);
    client->setTimeoutForRead(100ms);

    // Keyed by tag, as the three failures may come in any order.
    std::map<std::string, std::string> errors;
    std::map<std::string, bool> succeeded;
    auto record = [&](HttpClient*, HttpResponse* response) {
        const std::string& tag = response->getHttpRequest()->getTag();
        errors[tag] = response->getErrorBuffer();
        succeeded[tag] = response->isSucceed();
    };
    HttpRequest* refused = makeRequest(HttpRequest::Type::GET, refusing.url("/"), record);
    refused->setTag("refused");
    HttpRequest* timedOut = makeRequest(HttpRequest::Type::GET, silent.url("/"), record);
    timedOut->setTag("timeout");
    HttpRequest* notConnected = makeRequest(HttpRequest::Type::GET, unanswered.url("/"), record);
    notConnected->setTag("connect");
    client->send(refused);
    client->send(timedOut);
    client->send(notConnected);

    // The map grows only with a new tag, so size 3 means each request has been answered at least
    // once.
    ASSERT_TRUE(stepUntil([&] { return errors.size() == 3; }));
    EXPECT_FALSE(succeeded["refused"]);
    EXPECT_FALSE(succeeded["timeout"]);
    EXPECT_FALSE(succeeded["connect"]);
    EXPECT_FALSE(errors["refused"].empty());
    EXPECT_NE(errors["connect"].find("Timeout"), std::string::npos) << errors["connect"];
    EXPECT_NE(errors["timeout"].find("100 ms"), std::string::npos) << errors["timeout"];
}

TEST_F(HttpClientTest, ManyConcurrentRequestsAreEachAnsweredOnce) {
    LoopbackHttpServer server([](const LoopbackHttpServer::Request& request) {
        Reply reply;
        // Sends the path back, so an answer given to the wrong request would show as a body that
        // differs from the captured path.
        reply.body = request.target;
        return reply;
    });
    constexpr int kRequests = 48;
    std::map<std::string, int> answers;
    int failures = 0;
    for (int i = 0; i < kRequests; ++i) {
        const std::string path = "/r" + std::to_string(i);
        // `path` is captured by value because it ends with the loop pass, before the frames are
        // stepped; the counters outlive the loop and are captured by reference.
        HttpRequest* request = makeRequest(HttpRequest::Type::GET, server.url(path),
                                           [&, path](HttpClient*, HttpResponse* response) {
                                               failures += response->isSucceed() ? 0 : 1;
                                               EXPECT_EQ(response->getResponseDataString(), path);
                                               ++answers[path];
                                           });
        HttpClient::getInstance()->send(request);
    }
    // Counts distinct paths: a second answer to the same path raises its count, not the size, and
    // is caught by the check at the end.
    ASSERT_TRUE(stepUntil([&] { return answers.size() == kRequests; }));
    // A few frames more: nothing is answered twice.
    step(5);
    EXPECT_EQ(failures, 0);
    for (const auto& [path, count] : answers) {
        EXPECT_EQ(count, 1) << path;
    }
}

TEST_F(HttpClientTest, OverflowIsRefusedAndShutdownForgetsWhatIsInFlight) {
    LoopbackHttpServer silent([](const LoopbackHttpServer::Request&) {
        Reply reply;
        reply.mode = Reply::Mode::Silent;
        return reply;
    });
    HttpClient* client = HttpClient::getInstance();
    // As many as can wait and run together. Two more are sent, so at least two must be refused
    // even when every running slot has been taken.
    const std::size_t capacity =
        HttpClient::kMaxQueuedRequests + HttpClient::kMaxConcurrentRequests;
    int refused = 0;
    int answered = 0;
    for (std::size_t i = 0; i < capacity + 2; ++i) {
        client->send(makeRequest(
            HttpRequest::Type::GET, silent.url("/"), [&](HttpClient*, HttpResponse* response) {
                ++answered;
                if (response->getErrorBuffer() == "too many requests waiting") {
                    ++refused;
                }
            }));
    }
    EXPECT_EQ(answered, 0);  // even a refusal waits for the next frame
    step();
    // A minimum only: the queue fills sooner when waiting requests have not yet moved to a running
    // slot, and then more are refused.
    EXPECT_GE(refused, 2);
    EXPECT_EQ(answered, refused);

    // The rest hang on the silent server; shutting down drops them without calling back.
    HttpClient::destroyInstance();
    step(3);
    EXPECT_EQ(answered, refused);
}

// A server that trickles its answer (never silent long enough for the silence limit) or floods
// it: each request ends by its own deadline, keeps only the bytes it asked for, and a large body
// is not freed on the main thread.
TEST_F(HttpClientTest, DeadlineAndResponseLimitBoundWhatAServerCanHold) {
    LoopbackHttpServer server(
        [](const LoopbackHttpServer::Request& request) {
            Reply reply;
            if (request.target == "/trickle") {
                // At 10 ms a byte the body alone takes 100000 * 10 ms = 1000 s, so the answer
                // cannot finish, yet bytes arrive far more often than the 1000 ms read timeout
                // requires.
                reply.body = std::string(100000, 't');
                reply.trickleEvery = 10ms;
            } else {
                reply.body = std::string(2u << 20, 'f');
            }
            return reply;
        },
        20s);
    HttpClient* client = HttpClient::getInstance();
    // Longer than the 300 ms deadline and the 900 ms bound below, so when the trickle case passes,
    // the read timeout cannot have been what ended it.
    client->setTimeoutForRead(1000ms);

    // One request and what must become of it. `kept` is the number of body bytes the response must
    // hold, and a `limit` of 0 stands for no limit, as the last case keeps the whole flood.
    struct Case {
        const char* name;
        const char* path;
        std::chrono::milliseconds timeout;
        std::size_t limit;
        bool succeeded;
        std::size_t kept;
        const char* errorPart;
    };
    const Case cases[] = {
        {"trickle past its deadline", "/trickle", 300ms, 0, false, 0, "no complete answer within"},
        {"flood cut to the limit", "/flood", 0ms, 4096, true, 4096, ""},
        {"flood kept whole without a limit", "/flood", 0ms, 0, true, 2u << 20, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool done = false;
        HttpRequest* request = makeRequest(
            HttpRequest::Type::POST, server.url(c.path), [&](HttpClient*, HttpResponse* response) {
                done = true;
                EXPECT_EQ(response->isSucceed(), c.succeeded);
                EXPECT_EQ(response->getResponseData().size(), c.kept);
                // Truncation is expected only in the second case; there 2097152 - 4096 = 2093056
                // bytes must be reported as dropped.
                EXPECT_EQ(response->isResponseTruncated(), c.limit > 0 && c.succeeded);
                if (response->isResponseTruncated()) {
                    EXPECT_EQ(response->getDroppedByteCount(), (2u << 20) - c.kept);
                }
                EXPECT_NE(response->getErrorBuffer().find(c.errorPart), std::string::npos)
                    << response->getErrorBuffer();
            });
        request->setTimeout(c.timeout);
        request->setResponseLimit(c.limit);
        const auto before = std::chrono::steady_clock::now();
        client->send(request);
        ASSERT_TRUE(stepUntil([&] { return done; }));
        // well before the server's own 20 s or the 1 s silence limit would end it
        EXPECT_LT(std::chrono::steady_clock::now() - before, 900ms);
        EXPECT_EQ(client->getPendingCount(), 0u);
    }
}

}  // namespace
}  // namespace engine
