#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Value.h"

namespace engine {

// One tileset of a map: which global ids it owns and where their pictures are.
struct TMXTilesetInfo {
    std::string name;
    uint32_t firstGid = 1;
    Size tileSize;  // in pixels
    int spacing = 0;
    int margin = 0;
    int tileCount = 0;  // 0 when the file does not say
    int columns = 0;    // 0 when the file does not say
    Vec2 tileOffset;
    std::string sourceImage;  // full path (relative names resolved against the map or .tsx folder)
    Size imageSize;
    // Properties of tiles by their id within the set (global id - firstGid).
    std::unordered_map<uint32_t, ValueMap> tileProperties;

    // The picture of a global id inside the tileset image, in pixels from the top-left corner.
    Rect getRectForGID(uint32_t gid) const;

    // The set owning a global id (flags ignored) among sets sorted by rising firstGid, or null.
    static const TMXTilesetInfo* findForGID(const std::vector<TMXTilesetInfo>& sets, uint32_t gid);
};

}  // namespace engine
