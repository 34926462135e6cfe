// Feeds arbitrary bytes to the HTTP client as a server's whole answer (status line, headers and
// body, then the connection closes), through a loopback server of its own: the worker must
// finish every request once, with a bounded body, and the response's readers must take whatever
// came. Half of the requests keep only a few bytes of the body, as tracking does.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "../tests/engine/network/LoopbackSocket.h"
#include "FuzzWorld.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/network/HttpWorker.h"

namespace {

// Answers each connection with the current input and closes it. Lives for the whole run.
class RawServer {
public:
    RawServer() {
        listener_ = engine::testing::openLoopbackSocket(16, port_);
        std::thread([this] { serve(); }).detach();
    }

    void setAnswer(std::string answer) {
        std::lock_guard<std::mutex> lock(mutex_);
        answer_ = std::move(answer);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/fuzz"; }

private:
    void serve() {
        for (;;) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) {
                continue;
            }
            // The request head, read until its blank line (bounded).
            std::string head;
            char chunk[2048];
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (head.find("\r\n\r\n") == std::string::npos &&
                   std::chrono::steady_clock::now() < until) {
                pollfd entry{client, POLLIN, 0};
                if (::poll(&entry, 1, 20) <= 0) {
                    continue;
                }
                const ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
                if (got <= 0) {
                    break;
                }
                head.append(chunk, static_cast<size_t>(got));
            }
            std::string answer;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                answer = answer_;
            }
            size_t sent = 0;
            while (sent < answer.size()) {
                const ssize_t wrote =
                    ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (wrote <= 0) {
                    break;
                }
                sent += static_cast<size_t>(wrote);
            }
            ::shutdown(client, SHUT_WR);
            ::close(client);
        }
    }

    int listener_ = -1;
    uint16_t port_ = 0;
    std::mutex mutex_;
    std::string answer_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::world();
    static RawServer* server = new RawServer();  // never stopped: its thread serves every input
    static engine::HttpWorker* worker = new engine::HttpWorker();
    server->setAnswer(std::string(reinterpret_cast<const char*>(data), size));

    engine::HttpJob job;
    job.method = size % 2 == 0 ? "GET" : "POST";
    job.url = server->url();
    job.body = {'{', '}'};
    job.connectTimeout = std::chrono::milliseconds(1000);
    job.readTimeout = std::chrono::milliseconds(1000);
    job.totalTimeout = std::chrono::milliseconds(3000);
    job.maxResponseBytes = 32 * 1024;
    if (size % 3 == 0) {
        job.keptResponseBytes = 16;
    }
    const size_t kept = job.keptResponseBytes;

    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    engine::HttpResult result;
    if (!worker->submit(job, [&](engine::HttpResult got) {
            std::lock_guard<std::mutex> lock(mutex);
            result = std::move(got);
            finished = true;
            done.notify_all();
        })) {
        std::abort();
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Well past the request's own deadline: a request that never finishes is a finding.
        if (!done.wait_for(lock, std::chrono::seconds(10), [&] { return finished; })) {
            std::abort();
        }
    }
    if (result.body.size() > kept || result.body.size() > job.maxResponseBytes) {
        std::abort();
    }
    if (result.succeeded != result.error.empty()) {
        std::abort();
    }

    engine::HttpRequest* request = engine::HttpRequest::create();
    auto* response = new engine::HttpResponse(request, std::move(result));
    for (const char* name : {"Content-Type", "content-length", "Location", "", "X"}) {
        (void)response->getResponseHeader(name);
    }
    (void)response->getResponseDataString();
    (void)response->isResponseTruncated();
    response->release();
    fuzz::world().clear();
    return 0;
}
