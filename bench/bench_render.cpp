// 2,000 moving sprites from one atlas, drawn by our renderer and by SDL_Renderer (its GL ES 2
// driver) from the same pixels on the same offscreen driver. Reports the CPU time per frame of
// each and their ratio (CPU time of the calling thread: Mesa's rasterizer threads are the same
// work for both) beside the wall time, medians when run with repetitions. Both wait for each
// frame to be drawn before the next, as a shown frame does; the wall time splits into submit_ms
// (the frame's work up to the wait, GL calls included) and finish_ms (the wait for the software
// rasterizer's threads to draw it, and the swap). That the 2,000 sprites are one draw call is
// asserted by the renderer tests.
// Run: SDL_VIDEODRIVER=offscreen ./bench_render [--benchmark_repetitions=5]
//      [--benchmark_format=json]
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/testing/TimedView.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/drawables/Sprite.h"
#include "engine/renderer/RenderDevice.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

constexpr int SPRITES = 2000;
constexpr int FRAME_W = 1024;
constexpr int FRAME_H = 768;
constexpr int ATLAS = 256;  // 4 x 4 cells of 64 x 64
constexpr int CELL = 64;
constexpr float SPRITE_SIZE = 32;
constexpr float DT = 1.0f / 60;

std::vector<uint8_t> atlasPixels() {
    std::vector<uint8_t> px(ATLAS * ATLAS * 4);
    for (int y = 0; y < ATLAS; ++y) {
        for (int x = 0; x < ATLAS; ++x) {
            int cell = (y / CELL) * 4 + x / CELL;
            int dx = x % CELL - CELL / 2, dy = y % CELL - CELL / 2;
            bool inside = dx * dx + dy * dy < (CELL / 2 - 2) * (CELL / 2 - 2);
            uint8_t* p = &px[(y * ATLAS + x) * 4];
            // Opaque discs on a clear ground: premultiplied and straight are the same bytes.
            p[0] = inside ? uint8_t(60 + cell * 12) : 0;
            p[1] = inside ? uint8_t(250 - cell * 10) : 0;
            p[2] = inside ? uint8_t((cell * 53) % 256) : 0;
            p[3] = inside ? 255 : 0;
        }
    }
    return px;
}

// Where sprite i is at time t: the same path for both renderers.
struct Placement {
    float x, y, degrees;
};
Placement place(int i, float t) {
    float phase = i * 0.37f;
    return {FRAME_W / 2 + std::cos(phase + t * (0.5f + (i % 7) * 0.1f)) * (100 + (i % 400)),
            FRAME_H / 2 + std::sin(phase * 1.3f + t * 0.8f) * (60 + (i % 300)), t * 90 + i};
}

void BM_OurRenderer(benchmark::State& state) {
    Director* director = Director::getInstance();
    director->reset();
    // Times the frame's parts: the work up to the swap, and the wait for the drawing.
    auto view = testing::TimedView::create(Size(FRAME_W, FRAME_H));
    if (!view) {
        state.SkipWithError("no GL context");
        return;
    }
    director->setView(view.get());
    director->setDesignResolutionSize(FRAME_W, FRAME_H, ResolutionPolicy::EXACT_FIT);
    std::vector<uint8_t> px = atlasPixels();
    Texture2D* atlas = Texture2D::createWithData(px.data(), ATLAS, ATLAS, true);
    Scene* scene = Scene::create();
    std::vector<Sprite*> sprites;
    for (int i = 0; i < SPRITES; ++i) {
        int cell = i % 16;
        Sprite* s = Sprite::createWithTexture(
            atlas, Rect(float(cell % 4 * CELL), float(cell / 4 * CELL), CELL, CELL));
        s->setScale(SPRITE_SIZE / CELL);
        scene->addChild(s);
        sprites.push_back(s);
    }
    director->runWithScene(scene);
    view->pollEvents();
    director->mainLoop(DT);
    float t = 0;
    double submit = 0;
    double wait = 0;
    for (auto _ : state) {
        view->pollEvents();  // the frame's start
        t += DT;
        for (int i = 0; i < SPRITES; ++i) {
            Placement p = place(i, t);
            sprites[i]->setPosition(p.x, p.y);
            sprites[i]->setRotation(p.degrees);
        }
        director->mainLoop(DT);
        const testing::TimedView::Frame& f = view->lastFrame();
        submit += f.wallMs - f.ms[testing::TimedView::Swap];
        wait += f.ms[testing::TimedView::Swap];
    }
    state.counters["draw_calls"] = director->getRenderer()->getStats().drawCalls;
    state.counters["quads"] = director->getRenderer()->getStats().quads;
    state.counters["submit_ms"] = benchmark::Counter(submit, benchmark::Counter::kAvgIterations);
    state.counters["finish_ms"] = benchmark::Counter(wait, benchmark::Counter::kAvgIterations);
    director->reset();
    view.reset();
    AutoreleasePool::getInstance().clear();
}

void BM_SdlRenderer(benchmark::State& state) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // Bilinear sampling, as our textures have by default: SDL's own default (nearest) costs the
    // software rasterizer about a quarter less per frame, which is not the renderers' difference.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, FRAME_W, FRAME_H, SDL_WINDOW_OPENGL);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (renderer == nullptr) {
        state.SkipWithError(SDL_GetError());
        if (window) {
            SDL_DestroyWindow(window);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    using FinishFn = void (*)();
    auto finish = reinterpret_cast<FinishFn>(SDL_GL_GetProcAddress("glFinish"));
    if (finish == nullptr) {
        state.SkipWithError("no glFinish");
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    state.SetLabel(std::string("SDL_Renderer ") + info.name);
    std::vector<uint8_t> px = atlasPixels();
    SDL_Texture* atlas = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888,
                                           SDL_TEXTUREACCESS_STATIC, ATLAS, ATLAS);
    SDL_UpdateTexture(atlas, nullptr, px.data(), ATLAS * 4);
    SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
    float t = 0;
    double submit = 0;
    double wait = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        t += DT;
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (int i = 0; i < SPRITES; ++i) {
            Placement p = place(i, t);
            int cell = i % 16;
            SDL_Rect src{cell % 4 * CELL, cell / 4 * CELL, CELL, CELL};
            // SDL's y runs down; the picture is the same shape either way.
            SDL_FRect dst{p.x - SPRITE_SIZE / 2, FRAME_H - p.y - SPRITE_SIZE / 2, SPRITE_SIZE,
                          SPRITE_SIZE};
            SDL_RenderCopyExF(renderer, atlas, &src, &dst, p.degrees, nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderFlush(renderer);
        const auto flushed = std::chrono::steady_clock::now();
        finish();  // what our offscreen view does before its swap
        SDL_RenderPresent(renderer);
        const auto end = std::chrono::steady_clock::now();
        submit += std::chrono::duration<double, std::milli>(flushed - start).count();
        wait += std::chrono::duration<double, std::milli>(end - flushed).count();
    }
    state.counters["submit_ms"] = benchmark::Counter(submit, benchmark::Counter::kAvgIterations);
    state.counters["finish_ms"] = benchmark::Counter(wait, benchmark::Counter::kAvgIterations);
    SDL_DestroyTexture(atlas);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

BENCHMARK(BM_OurRenderer)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_SdlRenderer)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Hands every run to the reporter the command line asks for (console, or JSON on stdout), and
// keeps each benchmark's summary figures: the median of the repetitions when there are any, the
// single run otherwise.
class SummaryReporter : public benchmark::BenchmarkReporter {
public:
    explicit SummaryReporter(BenchmarkReporter* display) : display_(display) {}

    bool ReportContext(const Context& context) override {
        display_->SetOutputStream(&GetOutputStream());
        display_->SetErrorStream(&GetErrorStream());
        return display_->ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        display_->ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (run.error_occurred || !(median || single)) {
                continue;
            }
            Summary& s = summaries[run.run_name.function_name];
            s.cpu = run.GetAdjustedCPUTime();  // in the benchmark's unit (microseconds)
            s.wall = run.GetAdjustedRealTime();
            auto calls = run.counters.find("draw_calls");
            if (calls != run.counters.end()) {
                s.drawCalls = calls->second.value;
            }
        }
    }
    void Finalize() override { display_->Finalize(); }

    struct Summary {
        double cpu = 0;
        double wall = 0;
        double drawCalls = -1;
    };
    std::map<std::string, Summary> summaries;

private:
    std::unique_ptr<BenchmarkReporter> display_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The summary goes where it cannot spoil a JSON report on stdout.
    auto ours = reporter.summaries.find("BM_OurRenderer");
    auto sdl = reporter.summaries.find("BM_SdlRenderer");
    if (ours != reporter.summaries.end() && sdl != reporter.summaries.end()) {
        const SummaryReporter::Summary& a = ours->second;
        const SummaryReporter::Summary& b = sdl->second;
        std::fprintf(stderr,
                     "\n%d sprites, calling thread's CPU time per frame: ours %.0f us, "
                     "SDL_Renderer %.0f us; ours / SDL = %.2f\n",
                     SPRITES, a.cpu, b.cpu, a.cpu / b.cpu);
        std::fprintf(stderr,
                     "wall time per frame: ours %.0f us, SDL_Renderer %.0f us; ours / SDL = %.2f\n",
                     a.wall, b.wall, a.wall / b.wall);
        std::fprintf(stderr, "our renderer drew the %d sprites in %.0f draw call(s)\n", SPRITES,
                     a.drawCalls);
    }
    benchmark::Shutdown();
    return 0;
}
