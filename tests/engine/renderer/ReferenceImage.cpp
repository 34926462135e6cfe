/*
 * Compares a picture with a stored PNG, or overwrites that PNG when the environment asks for it. A
 * comparison goes from cheap to costly: the reference must load, the sizes must agree, and only
 * then are pixels compared and the bad ones counted against an allowance. Each failed comparison
 * saves the actual picture and names its path in the message.
 */
#include "ReferenceImage.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace engine {
namespace testing {
namespace {

std::string referencePath(const std::string& name) {
    return std::string(CRUMBVALE_SOURCE_DIR) + "/tests/engine/renderer/reference/" + name + ".png";
}

bool updating() {
    // Only the exact value "1" counts. It is read on every call, so a test can switch it on and
    // off within one process.
    const char* v = std::getenv("CRUMBVALE_UPDATE_REFERENCES");
    return v != nullptr && std::strcmp(v, "1") == 0;
}

// Next to the reference as <name>.actual.png (ignored by git), so the two sit side by side; in
// the working directory when the source tree cannot be written.
std::string writeActual(const Image& actual, const std::string& name) {
    std::string path = std::string(CRUMBVALE_SOURCE_DIR) + "/tests/engine/renderer/reference/" +
                       name + ".actual.png";
    if (!actual.saveToFile(path, true)) {
        ::mkdir("render-failures", 0755);
        path = "render-failures/" + name + ".png";
        actual.saveToFile(path, true);
    }
    // realpath allocates the result, which is why it is freed below. It gives null if the file
    // does not exist, for example when both saves failed; the path is then reported as built.
    char* cwd = ::realpath(path.c_str(), nullptr);
    std::string full = cwd ? cwd : path;
    std::free(cwd);
    return full;
}

}  // namespace

::testing::AssertionResult matchesReference(const Image& actual, const std::string& name,
                                            int tolerance, double maxBadFraction) {
    std::string refPath = referencePath(name);
    // Comes before loading, so a reference that does not exist yet can be created. Nothing is
    // compared in this mode.
    if (updating()) {
        if (!actual.saveToFile(refPath, true)) {
            return ::testing::AssertionFailure() << "cannot write reference " << refPath;
        }
        return ::testing::AssertionSuccess() << "reference written: " << refPath;
    }
    Image reference;
    if (!reference.initWithImageFile(refPath, false)) {
        return ::testing::AssertionFailure()
               << "no reference " << refPath << " (actual written to " << writeActual(actual, name)
               << "; run with CRUMBVALE_UPDATE_REFERENCES=1 to create it)";
    }
    // The loop below reads both pictures at the same coordinates, so differing sizes must end
    // here.
    if (reference.getWidth() != actual.getWidth() || reference.getHeight() != actual.getHeight()) {
        return ::testing::AssertionFailure()
               << name << ": size " << actual.getWidth() << "x" << actual.getHeight()
               << " but reference is " << reference.getWidth() << "x" << reference.getHeight()
               << " (actual written to " << writeActual(actual, name) << ")";
    }
    // The reference was saved with straight colour; compare like with like.
    Image straight = actual;
    // Done on a copy, because writeActual may still need the picture as it came. Half-transparent
    // white, for example, goes from (128,128,128,128) to (255,255,255,128).
    straight.unpremultiplyAlpha();
    int bad = 0, worst = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < actual.getHeight(); ++y) {
        for (int x = 0; x < actual.getWidth(); ++x) {
            Color4B a = straight.getPixel(x, y), r = reference.getPixel(x, y);
            // Colour of a fully transparent pixel does not matter.
            int d = std::abs(a.a - r.a);
            if (a.a != 0 || r.a != 0) {
                // The largest channel difference decides: (250,10,0,255) against (255,0,0,255)
                // gives 10, which is bad at the default tolerance of 6.
                d = std::max({d, std::abs(a.r - r.r), std::abs(a.g - r.g), std::abs(a.b - r.b)});
            }
            worst = std::max(worst, d);
            if (d > tolerance) {
                if (bad++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
    }
    // Rounds down. With the default 0.004 a 64 x 64 picture may have 16 bad pixels (16.384), an 8
    // x 8 one none (0.256).
    int allowed = int(maxBadFraction * actual.getWidth() * actual.getHeight());
    if (bad > allowed) {
        Color4B a = straight.getPixel(firstX, firstY), r = reference.getPixel(firstX, firstY);
        return ::testing::AssertionFailure()
               << name << ": " << bad << " pixels differ by more than " << tolerance << " (worst "
               << worst << "); first at (" << firstX << "," << firstY << ") actual (" << int(a.r)
               << "," << int(a.g) << "," << int(a.b) << "," << int(a.a) << ") reference ("
               << int(r.r) << "," << int(r.g) << "," << int(r.b) << "," << int(r.a)
               << "); actual written to " << writeActual(actual, name);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace testing
}  // namespace engine
