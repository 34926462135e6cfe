#pragma once

#include <cstdlib>
#include <string>

#include "engine/image/Image.h"

namespace drawables_test {

// How two pictures of the same size differ: pixels whose largest channel difference exceeds
// `tolerance`, and the largest difference seen. A size mismatch counts every pixel.
struct ImageDifference {
    int differingPixels = 0;
    int largestDifference = 0;
    int totalPixels = 0;
};

inline ImageDifference compareImages(const engine::Image& a, const engine::Image& b,
                                     int tolerance) {
    ImageDifference d;
    d.totalPixels = a.getWidth() * a.getHeight();
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) {
        d.differingPixels = d.totalPixels;
        d.largestDifference = 255;
        return d;
    }
    for (int y = 0; y < a.getHeight(); ++y) {
        for (int x = 0; x < a.getWidth(); ++x) {
            const engine::Color4B p = a.getPixel(x, y);
            const engine::Color4B q = b.getPixel(x, y);
            const int diff = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g),
                                       std::abs(p.b - q.b), std::abs(p.a - q.a)});
            d.largestDifference = std::max(d.largestDifference, diff);
            d.differingPixels += diff > tolerance;
        }
    }
    return d;
}

}  // namespace drawables_test
