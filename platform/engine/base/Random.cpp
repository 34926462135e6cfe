/*
 * Steps a 48-bit linear congruential generator, either in a caller's own stream or in one
 * process-wide stream whose mutex covers each reseed and each draw.
 */
#include "engine/base/Random.h"

#include <mutex>

namespace engine {

namespace {

constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
constexpr uint64_t kIncrement = 0xB;
constexpr uint64_t kMask = (1ULL << 48) - 1;
// The low 16 bits that srand48 puts under the seed.
constexpr uint64_t kSeedLow = 0x330E;

struct Shared {
    std::mutex mutex;
    Random::Stream stream;
};

Shared& shared() {
    // Built on first use, so a draw made while other globals are still being set up finds it
    // ready.
    static Shared s;
    return s;
}

}  // namespace

void Random::Stream::seed(long value) {
    // Only the low 32 bits of the seed survive the mask: seed 1 gives state 0x1330E.
    state_ = ((static_cast<uint64_t>(value) << 16) | kSeedLow) & kMask;
}

long Random::Stream::next() {
    // The product may wrap at 64 bits without harm, as only its low 48 bits are kept.
    state_ = (kMultiplier * state_ + kIncrement) & kMask;
    // Dropping 17 of the 48 bits leaves the top 31, hence the range of the result.
    return static_cast<long>(state_ >> 17);
}

void Random::seed(long value) {
    Shared& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.stream.seed(value);
}

long Random::next() {
    Shared& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.stream.next();
}

}  // namespace engine
