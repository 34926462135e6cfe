#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Value.h"

namespace engine {

// The top bits of a tile id in a map file are flip flags, not part of the id.
constexpr uint32_t kTMXTileHorizontalFlag = 0x80000000u;
constexpr uint32_t kTMXTileVerticalFlag = 0x40000000u;
constexpr uint32_t kTMXTileDiagonalFlag = 0x20000000u;
constexpr uint32_t kTMXTileRotatedHexagonalFlag = 0x10000000u;  // hexagonal maps: 120 degrees
constexpr uint32_t kTMXFlippedAllFlags = 0xF0000000u;
constexpr uint32_t kTMXFlippedMask = ~kTMXFlippedAllFlags;

// One tile layer of a map, as read. Tiles go row by row from the top-left corner.
struct TMXLayerInfo {
    std::string name;
    Size layerSize;  // in tiles
    bool visible = true;
    uint8_t opacity = 255;
    Vec2 offset;  // in pixels, y down as in the file
    ValueMap properties;
    std::vector<uint32_t> gids;   // global tile ids with the flags cleared; 0 is no tile
    std::vector<uint32_t> flags;  // the flag bits of each tile (kTMXTile...Flag), 0 when none

    int width() const { return static_cast<int>(layerSize.width); }
    int height() const { return static_cast<int>(layerSize.height); }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width() && y < height(); }
    // 0 outside the layer.
    uint32_t getGidAt(int x, int y) const { return contains(x, y) ? gids[index(x, y)] : 0; }
    uint32_t getFlagsAt(int x, int y) const { return contains(x, y) ? flags[index(x, y)] : 0; }
    // The id as written in the file, flags included.
    uint32_t getRawGidAt(int x, int y) const { return getGidAt(x, y) | getFlagsAt(x, y); }

private:
    size_t index(int x, int y) const { return static_cast<size_t>(y) * width() + x; }
};

}  // namespace engine
