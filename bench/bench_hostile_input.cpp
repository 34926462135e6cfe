// Cost of inputs a damaged install or a hostile server can hand the game, by input size: the
// fallback outline of a large capital at growing radii, word wrap of growing texts in a wide label,
// and tracking requests against a server that floods its answer (frame time of the main thread
// while they finish, and the bytes kept per response).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "backend/testing/Harness.h"
#include "engine/drawables/FontFreeType.h"
#include "engine/drawables/LabelLayout.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/scene/Scene.h"

namespace {

// A filled capital of about the size a 200-pixel font gives.
engine::GlyphBitmap capital() {
    engine::GlyphBitmap glyph;
    glyph.width = 140;
    glyph.height = 150;
    glyph.pixels.assign(static_cast<size_t>(glyph.width) * glyph.height, 0);
    for (int y = 0; y < glyph.height; ++y) {
        for (int x = 0; x < glyph.width; ++x) {
            const bool stem = x < 30 || x >= glyph.width - 30;
            const bool bar = y >= 60 && y < 90;
            glyph.pixels[static_cast<size_t>(y) * glyph.width + x] = stem || bar ? 255 : 0;
        }
    }
    return glyph;
}

void BM_FallbackOutline(benchmark::State& state) {
    const engine::GlyphBitmap glyph = capital();
    const int radius = static_cast<int>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::FontFreeType::dilate(glyph, radius).pixels.data());
    }
    state.counters["radius"] = radius;
}
BENCHMARK(BM_FallbackOutline)->Arg(4)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

float advance(char32_t c) {
    return c == U' ' ? 5.0f : 10.0f;
}

void BM_WordWrap(benchmark::State& state) {
    const auto length = static_cast<size_t>(state.range(0));
    engine::LabelLayout::Input input;
    for (size_t i = 0; i < length; ++i) {
        input.text.push_back(i % 7 == 6 ? U' ' : U'a');
    }
    input.width = 1.0e6f;  // a wide label: the text fits on one line
    input.lineHeight = 20;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            engine::LabelLayout::layout(input, advance, nullptr).glyphs.data());
    }
    state.SetComplexityN(static_cast<int64_t>(length));
}
BENCHMARK(BM_WordWrap)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// Answers every request with a status line and then as many bytes as it can for `seconds`.
class FloodingServer {
public:
    explicit FloodingServer(std::chrono::milliseconds floodFor) : floodFor_(floodFor) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 64);
        socklen_t size = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~FloodingServer() {
        stop_ = true;
        acceptor_.join();
        for (std::thread& t : connections_) {
            t.join();
        }
        ::close(listener_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/track"; }

private:
    void acceptLoop() {
        while (!stop_) {
            pollfd entry{listener_, POLLIN, 0};
            if (::poll(&entry, 1, 10) <= 0) {
                continue;
            }
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client >= 0) {
                connections_.emplace_back([this, client] { flood(client); });
            }
        }
    }
    void flood(int client) {
        char request[4096];
        ::recv(client, request, sizeof request, 0);
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 1000000000\r\n\r\n";
        ::send(client, head.data(), head.size(), MSG_NOSIGNAL);
        const std::vector<char> chunk(64 * 1024, 'x');
        const auto end = std::chrono::steady_clock::now() + floodFor_;
        while (!stop_ && std::chrono::steady_clock::now() < end) {
            if (::send(client, chunk.data(), chunk.size(), MSG_NOSIGNAL) <= 0) {
                break;
            }
        }
        ::close(client);
    }

    std::chrono::milliseconds floodFor_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread acceptor_;
    std::vector<std::thread> connections_;
};

// Four tracking-like requests (their call-back reads nothing) against a flooding server: the
// longest frame while their answers are handed over, and the largest body a response kept.
void BM_FloodedTrackingRequests(benchmark::State& state) {
    const auto responseLimit = static_cast<size_t>(state.range(0));
    engine::testing::Harness harness;
    harness.runScene(engine::Scene::create());
    FloodingServer server(std::chrono::milliseconds(1500));
    double worstFrameMs = 0;
    size_t largestBody = 0;
    for (auto _ : state) {
        int done = 0;
        for (int i = 0; i < 4; ++i) {
            engine::HttpRequest* request = engine::HttpRequest::create();
            request->setRequestType(engine::HttpRequest::Type::POST);
            request->setUrl(server.url());
            request->setRequestData("{}");
            if (responseLimit > 0) {
                request->setResponseLimit(responseLimit);
            }
            request->setResponseCallback([&](engine::HttpClient*, engine::HttpResponse* response) {
                largestBody = std::max(largestBody, response->getResponseData().size());
                ++done;
            });
            engine::HttpClient::getInstance()->send(request);
        }
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (done < 4 && std::chrono::steady_clock::now() < giveUp) {
            const auto start = std::chrono::steady_clock::now();
            harness.step(1);
            const std::chrono::duration<double, std::milli> frame =
                std::chrono::steady_clock::now() - start;
            worstFrameMs = std::max(worstFrameMs, frame.count());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    engine::HttpClient::destroyInstance();
    state.counters["worst_frame_ms"] = worstFrameMs;
    state.counters["largest_body_bytes"] = static_cast<double>(largestBody);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
// 0: the client's default limit; 4096: the tracking limit. Peak memory is the whole program's,
// so each size is best run alone (--benchmark_filter).
BENCHMARK(BM_FloodedTrackingRequests)
    ->Arg(0)
    ->Arg(4096)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
