#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/base/Random.h"

namespace engine {
namespace {

// A stream is the shared generator's sequence with a state of its own: the same numbers as
// lrand48 from the same seed, and drawing from it leaves the shared sequence where it was.
TEST(RandomStream, DrawsTheSharedSequenceWithoutMovingIt) {
    for (long seed : {0L, 1L, 42L, 1234567L}) {
        SCOPED_TRACE(seed);
        srand48(seed);
        std::vector<long> expected(100);
        for (long& value : expected) {
            value = lrand48();
        }
        Random::seed(seed);
        EXPECT_EQ(Random::next(), expected[0]);
        Random::Stream stream(seed);
        for (long value : expected) {
            EXPECT_EQ(stream.next(), value);
        }
        EXPECT_EQ(Random::next(), expected[1]) << "the stream moved the shared sequence";
    }
    // Unseeded, it starts where lrand48 does before any srand48.
    Random::Stream fresh;
    Random::Stream zero(0);
    std::vector<long> a, b;
    for (int i = 0; i < 3; ++i) {
        a.push_back(fresh.next());
        b.push_back(zero.next());
    }
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace engine
