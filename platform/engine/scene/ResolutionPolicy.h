#pragma once

namespace engine {

// How the design area maps onto the frame.
enum class ResolutionPolicy {
    EXACT_FIT,     // stretch both axes to the frame; no borders, no cropping, aspect not kept
    NO_BORDER,     // uniform scale that covers the frame; what overflows is cropped
    SHOW_ALL,      // uniform scale that fits inside the frame; borders where aspects differ
    FIXED_HEIGHT,  // uniform scale by height; the design width grows or shrinks to the frame
    FIXED_WIDTH,   // uniform scale by width; the design height grows or shrinks to the frame
    UNKNOWN,       // no design resolution yet: one point per pixel
};

}  // namespace engine
