#pragma once

#include <cstdint>

#include "engine/base/Color.h"

namespace engine {

// One vertex as the GPU reads it: position (world space), colour, texture coordinate.
struct Vertex {
    float x = 0;
    float y = 0;
    float z = 0;
    Color4B color;
    float u = 0;
    float v = 0;
};

// Four vertices of a textured rectangle, drawn as triangles (tl, bl, tr) and (tr, bl, br).
struct Quad {
    Vertex tl;
    Vertex bl;
    Vertex tr;
    Vertex br;
};

}  // namespace engine
