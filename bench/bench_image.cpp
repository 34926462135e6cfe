// PNG decode time of the game's own pictures, from bytes already in memory to premultiplied RGBA:
// the play look's atlas (the bulk of the play scene's cold open), the largest palette picture,
// and every PNG the game ships one after another.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/image/Image.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector rather than an error, so callers learn of it
// only through what the decode makes of no bytes.
std::vector<uint8_t> readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The benchmark's argument indexes this table, so the range registered below must grow or shrink
// with it.
const char* const kPictures[] = {
    "game/icon_day/atlas_play.png",
    "game/icon_night/atlas_play.png",
    "game/icon_day/p001_bg.png",
};

void BM_DecodePng(benchmark::State& state) {
    const std::string name = kPictures[state.range(0)];
    const std::vector<uint8_t> bytes = readAll(fs::path(CRUMBVALE_RESOURCES_DIR) / name);
    size_t decoded = 0;
    for (auto _ : state) {
        // A new Image each pass, so its allocation and release are timed with the decode.
        engine::Image image;
        if (!image.initWithImageData(bytes.data(), bytes.size(), true)) {
            state.SkipWithError(("cannot decode " + name).c_str());
            return;
        }
        decoded = image.getDataLen();
        benchmark::DoNotOptimize(image.getData());
    }
    state.SetLabel(name);
    // Throughput counts decoded bytes, not the PNG's: 10 passes yielding 4,000,000 bytes each
    // count as 40,000,000.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(decoded));
}
// Both ends are included: 0, 1 and 2 give three runs.
BENCHMARK(BM_DecodePng)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_DecodeEveryShippedPng(benchmark::State& state) {
    std::vector<std::vector<uint8_t>> files;
    // The literals join at compile time, so the macro must be a string literal; a missing folder
    // throws here.
    for (const auto& entry : fs::recursive_directory_iterator(CRUMBVALE_RESOURCES_DIR "/game")) {
        // The match is case-sensitive: "a.PNG" is left out.
        if (entry.path().extension() == ".png") {
            files.push_back(readAll(entry.path()));
        }
    }
    // One iteration is the whole set, so the reported time is their sum.
    for (auto _ : state) {
        for (const std::vector<uint8_t>& bytes : files) {
            engine::Image image;
            if (!image.initWithImageData(bytes.data(), bytes.size(), true)) {
                state.SkipWithError("a shipped picture does not decode");
                return;
            }
            benchmark::DoNotOptimize(image.getData());
        }
    }
    state.SetLabel(std::to_string(files.size()) + " pictures");
}
BENCHMARK(BM_DecodeEveryShippedPng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
