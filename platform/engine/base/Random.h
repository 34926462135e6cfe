#pragma once

#include <cstdint>

namespace engine {

// The project's one random source. Every draw of the engine, the framework and the game comes
// from here, so a game replays from its seed and its moves. It is the 48-bit linear congruential
// generator of lrand48 (same constants, same output), with a state of its own.
class Random {
public:
    // One sequence of the same generator, apart from the shared one: for draws that happen once
    // a frame (a particle emitter's), which would otherwise move the game's sequence with the
    // frame rate. Seed it from Random::next() so the shared seed still decides it. One thread.
    class Stream {
    public:
        // The state lrand48 has before any seed.
        Stream() = default;
        explicit Stream(long value) { seed(value); }

        // As srand48.
        void seed(long value);
        // 0 to 2^31 - 1, as lrand48.
        long next();

    private:
        uint64_t state_ = 0x1234ABCD330EULL;
    };

    // As srand48.
    static void seed(long value);
    // 0 to 2^31 - 1, as lrand48.
    static long next();
};

}  // namespace engine
