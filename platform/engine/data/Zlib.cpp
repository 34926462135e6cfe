#include "engine/data/Zlib.h"

#include <zlib.h>

#include <climits>
#include <cstdint>

namespace engine {

namespace {

// Window bits 15 with 32 added: zlib detects a zlib or a gzip header by itself.
constexpr int kAutoDetectWindowBits = 15 + 32;
constexpr size_t kChunk = 64 * 1024;

}  // namespace

bool Zlib::inflate(const uint8_t* bytes, size_t size, size_t maxSize, std::vector<uint8_t>& out) {
    out.clear();
    if (maxSize >= SIZE_MAX) {
        maxSize = SIZE_MAX - 1;
    }
    if (size > UINT_MAX) {
        return false;
    }
    z_stream stream{};
    if (inflateInit2(&stream, kAutoDetectWindowBits) != Z_OK) {
        return false;
    }
    stream.next_in = const_cast<Bytef*>(bytes);
    stream.avail_in = static_cast<uInt>(size);
    int rc = Z_OK;
    while (rc == Z_OK) {
        // One byte more than allowed is room enough to notice a stream that is too long.
        size_t room = maxSize + 1 - out.size();
        size_t step = room < kChunk ? room : kChunk;
        if (step == 0) {
            break;
        }
        size_t used = out.size();
        out.resize(used + step);
        stream.next_out = out.data() + used;
        stream.avail_out = static_cast<uInt>(step);
        rc = ::inflate(&stream, Z_NO_FLUSH);
        out.resize(used + (step - stream.avail_out));
        if (rc == Z_BUF_ERROR && stream.avail_in == 0) {
            break;  // truncated input
        }
    }
    inflateEnd(&stream);
    if (rc != Z_STREAM_END || out.size() > maxSize) {
        out.clear();
        return false;
    }
    return true;
}

}  // namespace engine
