#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Value.h"

namespace engine {

// An object layer, read loosely. Each object is a map with "id", "name", "type", "x", "y",
// "width", "height", "rotation", "gid" (when it is a tile object), "visible", optional
// "ellipse"/"point" flags and "points" (polygon or polyline: a list of {"x", "y"}), then its
// own properties under their names.
struct TMXObjectGroupInfo {
    std::string name;
    bool visible = true;
    uint8_t opacity = 255;
    Vec2 offset;
    ValueMap properties;
    ValueVector objects;
};

}  // namespace engine
