// Feeds arbitrary bytes to the picture decoder, straight and premultiplied. A picture that loads
// has a size within bounds and width x height x 4 bytes, and its premultiplied form never has a
// colour above its alpha.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/image/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Image straight;
    engine::Image premultiplied;
    const bool a = straight.initWithImageData(data, size, false);
    const bool b = premultiplied.initWithImageData(data, size, true);
    if (a != b) {
        std::abort();
    }
    if (!a) {
        if (!straight.isEmpty() || !premultiplied.isEmpty()) {
            std::abort();
        }
        return 0;
    }
    const int w = straight.getWidth(), h = straight.getHeight();
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384 ||
        straight.getDataLen() != size_t(w) * size_t(h) * 4 ||
        premultiplied.getDataLen() != straight.getDataLen()) {
        std::abort();
    }
    const uint8_t* p = premultiplied.getData();
    for (size_t i = 0; i < premultiplied.getDataLen(); i += 4) {
        if (p[i] > p[i + 3] || p[i + 1] > p[i + 3] || p[i + 2] > p[i + 3]) {
            std::abort();
        }
    }
    return 0;
}
