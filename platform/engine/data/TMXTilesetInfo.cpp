/*
 * Finds the tileset that owns a global tile id and the rectangle of its picture; both lookups mask
 * off the flip bits first.
 */
#include "engine/data/TMXTilesetInfo.h"

#include "engine/data/TMXLayerInfo.h"

namespace engine {

const TMXTilesetInfo* TMXTilesetInfo::findForGID(const std::vector<TMXTilesetInfo>& sets,
                                                 uint32_t gid) {
    gid &= kTMXFlippedMask;
    const TMXTilesetInfo* owner = nullptr;
    for (const TMXTilesetInfo& set : sets) {
        // With sets starting at 1 and 101, id 100 stops at the second set and keeps the first.
        if (set.firstGid > gid) {
            break;
        }
        owner = &set;
    }
    return gid == 0 ? nullptr : owner;
}

Rect TMXTilesetInfo::getRectForGID(uint32_t gid) const {
    gid &= kTMXFlippedMask;
    if (gid < firstGid || tileSize.width <= 0 || tileSize.height <= 0) {
        return Rect(0, 0, tileSize.width, tileSize.height);
    }
    uint32_t local = gid - firstGid;
    int perRow = columns;
    if (perRow <= 0) {
        // From the picture's width; a damaged tileset (huge, negative or zero spacing, a missing
        // picture) must not turn into an out-of-range integer.
        float fit = (imageSize.width - 2 * margin + spacing) / (tileSize.width + spacing);
        perRow = fit >= 1 && fit < static_cast<float>(1 << 24) ? static_cast<int>(fit) : 1;
    }
    // With firstGid 1, 5 columns, 64-pixel tiles, spacing 2 and no margin, id 8 is local 7: column
    // 2, row 1, so the corner is (132, 66).
    float x = margin + static_cast<float>(local % perRow) * (tileSize.width + spacing);
    float y = margin + static_cast<float>(local / perRow) * (tileSize.height + spacing);
    return Rect(x, y, tileSize.width, tileSize.height);
}

}  // namespace engine
