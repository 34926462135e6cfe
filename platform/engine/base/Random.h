#pragma once

#include <cstdint>

namespace engine {

// The project's one random source. Every draw of the engine, the framework and the game comes
// from here, so a game replays from its seed and its moves. It is the 48-bit linear congruential
// generator of lrand48 (same constants, same output), with a state of its own.
class Random {
public:
    // As srand48.
    static void seed(long value);
    // 0 to 2^31 - 1, as lrand48.
    static long next();
};

}  // namespace engine
