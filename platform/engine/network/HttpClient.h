#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace engine {

class HttpRequest;
class HttpWorker;

// Sends requests without ever holding up a frame: transfers run on a worker thread and each
// request's callback runs exactly once on the main thread (through the scheduler), with the
// answer or with a failed response that says why. A slow, refusing or dead server only ever
// produces a failed response.
//
// Main thread only. destroyInstance() stops the worker and forgets what is still in flight (those
// callbacks never run); tests call it between cases, and it runs by itself at exit.
class HttpClient {
public:
    static constexpr std::chrono::milliseconds kDefaultConnectTimeout{10000};
    static constexpr std::chrono::milliseconds kDefaultReadTimeout{30000};
    // Longest a request may take in all, for requests that do not set their own.
    static constexpr std::chrono::milliseconds kDefaultRequestTimeout{120000};
    // Bodies at least this large are freed on the worker thread after their callback.
    static constexpr std::size_t kFreeOffMainThreadBytes = 256u * 1024u;
    // Requests waiting beyond the ones running are refused (a failed response) past this.
    static constexpr std::size_t kMaxQueuedRequests = 64;
    static constexpr std::size_t kMaxConcurrentRequests = 4;

    static HttpClient* getInstance();
    static void destroyInstance();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Takes a reference to the request until its callback has run.
    void send(HttpRequest* request);

    // Longest wait for the connection to be made.
    void setTimeoutForConnect(std::chrono::milliseconds timeout) { connectTimeout_ = timeout; }
    std::chrono::milliseconds getTimeoutForConnect() const { return connectTimeout_; }
    // Longest silence from the server once connected.
    void setTimeoutForRead(std::chrono::milliseconds timeout) { readTimeout_ = timeout; }
    std::chrono::milliseconds getTimeoutForRead() const { return readTimeout_; }
    // Longest a whole request may take, unless the request sets its own.
    void setTimeoutForRequest(std::chrono::milliseconds timeout) { requestTimeout_ = timeout; }
    std::chrono::milliseconds getTimeoutForRequest() const { return requestTimeout_; }

    // Requests sent whose callbacks have not run yet.
    std::size_t getPendingCount() const;

private:
    struct InFlight;

    HttpClient();
    ~HttpClient();

    std::chrono::milliseconds connectTimeout_ = kDefaultConnectTimeout;
    std::chrono::milliseconds readTimeout_ = kDefaultReadTimeout;
    std::chrono::milliseconds requestTimeout_ = kDefaultRequestTimeout;
    std::uint64_t nextId_ = 1;
    std::shared_ptr<InFlight> inFlight_;
    std::unique_ptr<HttpWorker> worker_;
};

}  // namespace engine
