/*
 * Runs HttpWorker against a scripted HTTP server in the same process and checks both ends of each
 * exchange. A test gives the server a handler that picks the reply by request, submits jobs, and
 * blocks on a Collector until the worker has delivered the results. It then compares those results
 * with the expected status, body and error, and often also with the list of requests the server
 * recorded. The Collector is the meeting point of the two threads, so its result list is touched
 * only under its mutex.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "LoopbackHttpServer.h"
#include "engine/network/HttpWorker.h"

namespace engine {
namespace {

using testing::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;
using namespace std::chrono_literals;

// Gathers completions from the worker thread; waits are bounded so a lost one fails, not hangs.
class Collector {
public:
    // The returned function holds a pointer to this collector, so the collector has to outlive
    // every call of it. One collector may serve many jobs; results are then stored in order of
    // arrival, not of submission.
    HttpWorker::Completion completion() {
        return [this](HttpResult result) {
            std::lock_guard<std::mutex> lock(mutex_);
            results_.push_back(std::move(result));
            // Notifying under the lock keeps a waiter from leaving waitFor, and perhaps destroying
            // the collector, before this call is done with arrived_.
            arrived_.notify_all();
        };
    }

    bool waitFor(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate looks at the stored count, so results that came before the wait still
        // count and spurious wakeups do not. Returns false if fewer than count are there after 10
        // seconds.
        return arrived_.wait_for(lock, 10s, [&] { return results_.size() >= count; });
    }

    std::vector<HttpResult> results() {
        std::lock_guard<std::mutex> lock(mutex_);
        // Returns a copy, so the caller can walk it without the lock while more results arrive.
        return results_;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<HttpResult> results_;
};

HttpJob job(std::string method, std::string url) {
    HttpJob job;
    job.method = std::move(method);
    job.url = std::move(url);
    return job;
}

std::string text(const std::vector<char>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The whole line must match exactly, including case and the space after the colon.
bool hasHeader(const HttpResult& result, const std::string& line) {
    return std::find(result.headers.begin(), result.headers.end(), line) != result.headers.end();
}

TEST(HttpWorker, RequestsArriveIntactAndAnswersComeBack) {
    LoopbackHttpServer server([](const LoopbackHttpServer::Request& request) {
        Reply reply;
        reply.status = 201;
        reply.reason = "Created";
        reply.headers = {"X-Echo-Method: " + request.method};
        reply.body = "got:" + request.body;
        return reply;
    });
    // Binary bytes and a body big enough that curl would otherwise ask for "100 Continue".
    std::string binary("a\0b\r\n", 5);
    // The length 5 given above keeps the bytes after the embedded NUL, which a plain C string
    // would cut off. The body is 5 + 3000 = 3005 bytes.
    binary += std::string(3000, 'z');

    struct Case {
        const char* method;
        std::string body;
    };
    // The order matters: the recorded requests are matched to these cases by index below.
    const Case cases[] = {{"GET", ""}, {"POST", binary}, {"PUT", "{\"k\":1}"}, {"DELETE", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        HttpWorker worker;
        Collector collector;
        HttpJob request = job(c.method, server.url("/track.do?x=1"));
        request.headers = {"Content-Type:application/json", "sign:0123abcd"};
        request.body.assign(c.body.begin(), c.body.end());
        ASSERT_TRUE(worker.submit(request, collector.completion()));
        ASSERT_TRUE(collector.waitFor(1));

        const HttpResult result = collector.results().at(0);
        EXPECT_TRUE(result.succeeded) << result.error;
        EXPECT_EQ(result.responseCode, 201);
        EXPECT_EQ(text(result.body), "got:" + c.body);
        EXPECT_TRUE(hasHeader(result, std::string("X-Echo-Method: ") + c.method));
        EXPECT_TRUE(result.error.empty());
    }

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].method, cases[i].method);
        EXPECT_EQ(requests[i].target, "/track.do?x=1");
        EXPECT_EQ(requests[i].header("Content-Type"), "application/json");
        EXPECT_EQ(requests[i].header("sign"), "0123abcd");
        // Matters most for the 3005-byte POST: it must go out without asking the server for
        // permission first.
        EXPECT_EQ(requests[i].header("Expect"), "");
        EXPECT_EQ(requests[i].body, cases[i].body);
    }
}

TEST(HttpWorker, FailuresComeBackAsFailedResultsWithAReason) {
    LoopbackHttpServer server([](const LoopbackHttpServer::Request& request) {
        Reply reply;
        if (request.target == "/missing") {
            reply.status = 404;
            reply.reason = "Not Found";
            reply.body = "nothing here";
        } else if (request.target == "/close") {
            reply.mode = Reply::Mode::Close;
        } else if (request.target == "/silent") {
            reply.mode = Reply::Mode::Silent;
        } else if (request.target == "/trickle") {
            reply.body = std::string(2000, 't');
            // The answer must still be under way when the trickle job's 200 ms limit ends; a much
            // shorter body could finish first.
            reply.trickleEvery = 1ms;
        } else if (request.target == "/big") {
            reply.body = std::string(100, 'b');
        } else if (request.target == "/moved") {
            reply.status = 302;
            reply.reason = "Found";
            reply.headers = {"Location: /elsewhere"};
        }
        return reply;
    });
    testing::RefusingPort refusing;
    testing::UnansweredPort unanswered;

    struct Case {
        const char* name;
        HttpJob job;
        // 0 where no status line was received. A job cut off while the body was arriving keeps its
        // status, hence 200 for the oversized and the trickled answer.
        long code;
        // Looked up as a substring. An empty string matches any text, so for those cases only the
        // check for a non-empty error says something about it.
        const char* errorPart;
        const char* body;
    };
    HttpJob silent = job("GET", server.url("/silent"));
    silent.readTimeout = 100ms;
    HttpJob noConnection = job("GET", unanswered.url("/"));
    noConnection.connectTimeout = 100ms;
    HttpJob big = job("GET", server.url("/big"));
    // The 100-byte answer exceeds this, and the expected body is empty: the part already received
    // is not handed over.
    big.maxResponseBytes = 10;
    HttpJob trickle = job("GET", server.url("/trickle"));
    trickle.totalTimeout = 200ms;
    HttpJob injected = job("POST", server.url("/injected"));
    // Sent as it stands, this one entry would reach the server as two header lines, sign and
    // X-Evil.
    injected.headers = {"sign: x\r\nX-Evil: 1"};
    // "onnect" leaves out the first letter so that both "Connect" and "connect" match.
    const Case cases[] = {
        {"status", job("GET", server.url("/missing")), 404, "HTTP status 404", "nothing here"},
        {"redirect not followed", job("GET", server.url("/moved")), 302, "HTTP status 302", ""},
        {"refused", job("GET", refusing.url("/")), 0, "onnect", ""},
        {"connection never made", noConnection, 0, "Timeout was reached", ""},
        {"closed without answer", job("GET", server.url("/close")), 0, "", ""},
        {"silent server", silent, 0, "no data from the server for 100 ms", ""},
        {"too large", big, 200, "response larger than 10 bytes", ""},
        {"trickle past the deadline", trickle, 200, "no complete answer within 200 ms", ""},
        {"line break in header", injected, 0, "header contains a line break", ""},
        {"not a web address", job("GET", "file:///etc/passwd"), 0, "", ""},
        {"unknown method", job("PATCH", server.url("/")), 0, "unknown request method", ""},
    };
    // One worker serves all the cases, so a failed job must also leave it able to run the next.
    HttpWorker worker;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Collector collector;
        // Even a job that can never be sent, such as PATCH, is accepted here; its refusal arrives
        // through the completion.
        ASSERT_TRUE(worker.submit(c.job, collector.completion()));
        ASSERT_TRUE(collector.waitFor(1));
        const HttpResult result = collector.results().at(0);
        EXPECT_FALSE(result.succeeded);
        EXPECT_EQ(result.responseCode, c.code);
        EXPECT_FALSE(result.error.empty());
        EXPECT_NE(result.error.find(c.errorPart), std::string::npos) << result.error;
        EXPECT_EQ(text(result.body), c.body);
    }
    // Checked from the server's side: the job with the bad header was never sent, and the 302 did
    // not lead to a second request.
    for (const auto& request : server.requests()) {
        EXPECT_NE(request.target, "/injected");
        EXPECT_NE(request.target, "/elsewhere");
    }
}

TEST(HttpWorker, FollowsRedirectsOnlyWhenAsked) {
    LoopbackHttpServer server([](const LoopbackHttpServer::Request& request) {
        Reply reply;
        if (request.target == "/moved") {
            reply.status = 302;
            reply.reason = "Found";
            reply.headers = {"Location: /elsewhere"};
        } else {
            reply.body = "arrived";
        }
        return reply;
    });
    HttpWorker worker;
    Collector collector;
    HttpJob request = job("GET", server.url("/moved"));
    request.followRedirects = true;
    ASSERT_TRUE(worker.submit(request, collector.completion()));
    ASSERT_TRUE(collector.waitFor(1));
    const HttpResult result = collector.results().at(0);
    EXPECT_TRUE(result.succeeded) << result.error;
    EXPECT_EQ(result.responseCode, 200);
    EXPECT_EQ(text(result.body), "arrived");
    // Headers are those of the final answer only.
    EXPECT_FALSE(hasHeader(result, "Location: /elsewhere"));
}

TEST(HttpWorker, ManyConcurrentRequestsAreEachAnsweredOnce) {
    LoopbackHttpServer server([](const LoopbackHttpServer::Request& request) {
        Reply reply;
        reply.body = request.target;
        reply.delay = 2ms;
        return reply;
    });
    constexpr int kRequests = 40;
    // Room for 40 waiting jobs and 6 running at once. The queue must hold them all, since the loop
    // submits without waiting for answers and a refused job fails the test.
    HttpWorker worker(HttpWorker::Limits{kRequests, 6});
    Collector collector;
    for (int i = 0; i < kRequests; ++i) {
        ASSERT_TRUE(worker.submit(job("GET", server.url("/n" + std::to_string(i))),
                                  collector.completion()));
    }
    ASSERT_TRUE(collector.waitFor(kRequests));
    std::vector<std::string> bodies;
    for (const HttpResult& result : collector.results()) {
        EXPECT_TRUE(result.succeeded) << result.error;
        bodies.push_back(text(result.body));
    }
    std::sort(bodies.begin(), bodies.end());
    // std::unique only finds neighbours that are equal, hence the sort. It does not shrink the
    // vector, so the size checked next still counts every result.
    EXPECT_EQ(std::unique(bodies.begin(), bodies.end()), bodies.end());
    EXPECT_EQ(bodies.size(), static_cast<std::size_t>(kRequests));
    EXPECT_EQ(server.requests().size(), static_cast<std::size_t>(kRequests));
}

TEST(HttpWorker, FullQueueRefusesAndStopAbandonsWorkWithoutCompleting) {
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
        Reply reply;
        reply.mode = Reply::Mode::Silent;
        return reply;
    });
    // Declared before the worker, so it is destroyed after it.
    Collector collector;
    HttpWorker worker(HttpWorker::Limits{2, 1});
    HttpJob slow = job("GET", server.url("/slow"));
    // Far longer than the test runs, so no job times out and frees a place or delivers a result.
    slow.readTimeout = 60s;
    // One may be running and two waiting; the fourth cannot fit.
    int accepted = 0;
    for (int i = 0; i < 4; ++i) {
        accepted += worker.submit(slow, collector.completion()) ? 1 : 0;
    }
    // The count depends on timing: 3 if the worker takes the first job off the queue before the
    // submits are over, 2 if all four come before that.
    EXPECT_GE(accepted, 2);
    EXPECT_LE(accepted, 3);

    // The second call checks that stopping twice is allowed.
    worker.stop();
    worker.stop();
    EXPECT_TRUE(collector.results().empty());
    EXPECT_FALSE(worker.submit(slow, collector.completion()));
}

}  // namespace
}  // namespace engine
