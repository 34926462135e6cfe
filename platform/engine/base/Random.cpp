#include "engine/base/Random.h"

#include <mutex>

namespace engine {

namespace {

constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
constexpr uint64_t kIncrement = 0xB;
constexpr uint64_t kMask = (1ULL << 48) - 1;
// The low 16 bits that srand48 puts under the seed, and the state before any seed.
constexpr uint64_t kSeedLow = 0x330E;
constexpr uint64_t kUnseeded = 0x1234ABCD330EULL;

struct State {
    std::mutex mutex;
    uint64_t x = kUnseeded;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void Random::seed(long value) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.x = ((static_cast<uint64_t>(value) << 16) | kSeedLow) & kMask;
}

long Random::next() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.x = (kMultiplier * s.x + kIncrement) & kMask;
    return static_cast<long>(s.x >> 17);
}

}  // namespace engine
