#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// zlib and gzip streams (the header tells which) inflated into memory.
class Zlib {
public:
    // Inflates one stream. False when the stream is damaged, ends early, or would give more
    // than `maxSize` bytes (so a small hostile file cannot claim gigabytes).
    static bool inflate(const uint8_t* bytes, size_t size, size_t maxSize,
                        std::vector<uint8_t>& out);
};

}  // namespace engine
