#pragma once

#include <gtest/gtest.h>

#include "backend/testing/Harness.h"

namespace engine {
namespace testing {

// Test fixture with a fresh harness per test (default 768x1363 SHOW_ALL). Tests that need other
// options construct their own Harness instead.
class HarnessTest : public ::testing::Test {
protected:
    Harness harness;
};

}  // namespace testing
}  // namespace engine
