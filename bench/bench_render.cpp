// 2,000 moving sprites from one atlas, drawn by our renderer and by SDL_Renderer (its GL ES 2
// driver) from the same pixels on the same offscreen driver. Reports the CPU time per frame of
// each and their ratio (CPU time of the calling thread: Mesa's rasterizer threads are the same
// work for both). That the 2,000 sprites are one draw call is asserted by the renderer tests.
// Run: SDL_VIDEODRIVER=offscreen ./bench_render
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/SdlView.h"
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

backend::SdlViewOptions viewOptions() {
    backend::SdlViewOptions o;
    o.headless = true;
    o.width = FRAME_W;
    o.height = FRAME_H;
    o.vsync = false;
    return o;
}

void BM_OurRenderer(benchmark::State& state) {
    auto view = backend::SdlView::create(viewOptions());
    if (!view) {
        state.SkipWithError("no GL context");
        return;
    }
    Director* director = Director::getInstance();
    director->reset();
    director->setView(view.get());
    director->getRenderer()->setDevice(view->createRenderDevice());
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
    director->mainLoop(DT);
    float t = 0;
    for (auto _ : state) {
        t += DT;
        for (int i = 0; i < SPRITES; ++i) {
            Placement p = place(i, t);
            sprites[i]->setPosition(p.x, p.y);
            sprites[i]->setRotation(p.degrees);
        }
        director->mainLoop(DT);
    }
    state.counters["draw_calls"] = director->getRenderer()->getStats().drawCalls;
    state.counters["quads"] = director->getRenderer()->getStats().quads;
    director->reset();
    view->makeCurrent();
    director->getRenderer()->setDevice(nullptr);
    AutoreleasePool::getInstance().clear();
}

void BM_SdlRenderer(benchmark::State& state) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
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
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    state.SetLabel(std::string("SDL_Renderer ") + info.name);
    std::vector<uint8_t> px = atlasPixels();
    SDL_Texture* atlas = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888,
                                           SDL_TEXTUREACCESS_STATIC, ATLAS, ATLAS);
    SDL_UpdateTexture(atlas, nullptr, px.data(), ATLAS * 4);
    SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
    float t = 0;
    for (auto _ : state) {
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
        SDL_RenderPresent(renderer);
    }
    SDL_DestroyTexture(atlas);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

BENCHMARK(BM_OurRenderer)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_SdlRenderer)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Prints the usual table, then the ratio of the two CPU times.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.iterations > 0) {
                cpuPerFrame[run.benchmark_name()] =
                    run.GetAdjustedCPUTime();  // in the benchmark's unit (microseconds)
                realPerFrame[run.benchmark_name()] = run.GetAdjustedRealTime();
                auto calls = run.counters.find("draw_calls");
                if (calls != run.counters.end()) {
                    drawCalls = calls->second.value;
                }
            }
        }
    }
    std::map<std::string, double> cpuPerFrame;
    std::map<std::string, double> realPerFrame;
    double drawCalls = -1;  // of our renderer's last frame
};

// The first run whose name starts with `prefix` (names carry the run's options after a '/').
std::map<std::string, double>::const_iterator findRun(const std::map<std::string, double>& runs,
                                                      const std::string& prefix) {
    for (auto it = runs.begin(); it != runs.end(); ++it) {
        if (it->first.compare(0, prefix.size(), prefix) == 0) {
            return it;
        }
    }
    return runs.end();
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ours = findRun(reporter.cpuPerFrame, "BM_OurRenderer");
    auto sdl = findRun(reporter.cpuPerFrame, "BM_SdlRenderer");
    if (ours != reporter.cpuPerFrame.end() && sdl != reporter.cpuPerFrame.end()) {
        std::printf(
            "\n%d sprites, CPU time per frame: ours %.0f us, SDL_Renderer %.0f us; "
            "ours / SDL = %.2f\n",
            SPRITES, ours->second, sdl->second, ours->second / sdl->second);
        std::printf("wall time per frame: ours %.0f us, SDL_Renderer %.0f us; ours / SDL = %.2f\n",
                    reporter.realPerFrame[ours->first], reporter.realPerFrame[sdl->first],
                    reporter.realPerFrame[ours->first] / reporter.realPerFrame[sdl->first]);
        std::printf("our renderer drew the %d sprites in %.0f draw call(s)\n", SPRITES,
                    reporter.drawCalls);
    }
    benchmark::Shutdown();
    return 0;
}
