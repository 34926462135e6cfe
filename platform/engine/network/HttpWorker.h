#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

// One request as the worker thread sees it: plain data only, so the reference-counted objects of
// the main thread never cross over.
struct HttpJob {
    std::string method = "GET";  // GET, POST, PUT or DELETE
    std::string url;
    std::vector<std::string> headers;  // "Name: value" lines
    std::vector<char> body;
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds readTimeout{30000};
    // Longest the whole transfer may take, however steadily the server trickles; 0 = no limit.
    std::chrono::milliseconds totalTimeout{0};
    bool followRedirects = false;
    // A body beyond this fails the transfer at once.
    std::size_t maxResponseBytes = 16u << 20;
    // Bytes of the body kept; the rest is dropped as it arrives and the transfer runs on.
    std::size_t keptResponseBytes = static_cast<std::size_t>(-1);
};

struct HttpResult {
    bool succeeded = false;            // transfer completed with a 2xx status
    long responseCode = 0;             // 0 when no status line arrived
    std::vector<std::string> headers;  // header lines of the final response, without CR/LF
    std::vector<char> body;
    std::size_t droppedBytes = 0;  // body bytes past keptResponseBytes, not kept
    std::string error;             // empty on success
};

// Runs HTTP transfers with curl's multi interface on one thread of its own. A bounded queue feeds
// a bounded set of concurrent transfers; every accepted job completes exactly once, unless the
// worker is stopped first. Completions run on the worker thread.
class HttpWorker {
public:
    using Completion = std::function<void(HttpResult)>;

    struct Limits {
        std::size_t maxQueued = 64;
        std::size_t maxActive = 8;
    };

    explicit HttpWorker(Limits limits);
    HttpWorker() : HttpWorker(Limits{}) {}
    HttpWorker(const HttpWorker&) = delete;
    HttpWorker& operator=(const HttpWorker&) = delete;
    ~HttpWorker();

    // False when the queue is full or the worker stopped; the completion is then never called.
    bool submit(HttpJob job, Completion completion);

    // Frees a buffer on the worker thread (large bodies, so that the frame does not pay for it).
    void dispose(std::vector<char> bytes);

    // Aborts running transfers, drops queued ones without completing them, joins the thread.
    // Safe to call more than once.
    void stop();

private:
    struct Pending {
        HttpJob job;
        Completion completion;
    };
    struct Transfer;

    void run();
    void startTransfer(Pending pending);
    void finishTransfer(Transfer* transfer, int curlCode);
    void abortSilentTransfers();

    const Limits limits_;
    void* multi_ = nullptr;  // CURLM*, kept out of the header

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Pending> queue_;
    std::vector<std::vector<char>> garbage_;
    bool stopping_ = false;

    // Worker thread only.
    std::vector<std::unique_ptr<Transfer>> active_;

    std::thread thread_;
};

}  // namespace engine
