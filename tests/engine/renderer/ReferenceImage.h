#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/image/Image.h"

namespace engine {
namespace testing {

// Compares a rendered picture with tests/engine/renderer/reference/<name>.png. Channels may
// differ by `tolerance`; a few pixels (edges, rounding of the software rasteriser) may differ
// more. On failure the actual picture is written next to the reference as <name>.actual.png
// and the path is printed. A missing reference fails unless CRUMBVALE_UPDATE_REFERENCES=1, which
// (re)writes it.
::testing::AssertionResult matchesReference(const Image& actual, const std::string& name,
                                            int tolerance = 6, double maxBadFraction = 0.004);

}  // namespace testing
}  // namespace engine
