#pragma once

#include "engine/base/Geometry.h"

namespace engine {

// What a backend gives the director: a drawing surface of some size in pixels, with its events.
// Windowed and headless backends each implement it; the director does not own it.
class View {
public:
    virtual ~View() = default;

    // Size of the drawing surface in pixels.
    virtual Size getFrameSize() const = 0;
    // Shows the frame just drawn.
    virtual void swapBuffers() = 0;
    // Pumps the platform's events into the director's input; false once the view is closing.
    virtual bool pollEvents() = 0;
    virtual bool isOpen() const = 0;
    // The director is ending: close the window (if any).
    virtual void end() {}
    // Makes the view's drawing context current before the frame is drawn.
    virtual void makeCurrent() {}
};

}  // namespace engine
