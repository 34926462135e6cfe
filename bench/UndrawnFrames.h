#pragma once

#include "backend/testing/Harness.h"

// Harness options for a bench that times the game's work: frames run the scheduler and scene
// switches but draw nothing.
inline engine::testing::Harness::Options undrawnFrames() {
    return {.drawFrames = false};
}
