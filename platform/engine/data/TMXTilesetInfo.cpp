#include "engine/data/TMXTilesetInfo.h"

#include "engine/data/TMXLayerInfo.h"

namespace engine {

Rect TMXTilesetInfo::getRectForGID(uint32_t gid) const {
    gid &= kTMXFlippedMask;
    if (gid < firstGid || tileSize.width <= 0 || tileSize.height <= 0) {
        return Rect(0, 0, tileSize.width, tileSize.height);
    }
    uint32_t local = gid - firstGid;
    int perRow = columns;
    if (perRow <= 0) {
        perRow =
            static_cast<int>((imageSize.width - 2 * margin + spacing) / (tileSize.width + spacing));
    }
    if (perRow <= 0) {
        perRow = 1;
    }
    float x = margin + static_cast<float>(local % perRow) * (tileSize.width + spacing);
    float y = margin + static_cast<float>(local / perRow) * (tileSize.height + spacing);
    return Rect(x, y, tileSize.width, tileSize.height);
}

}  // namespace engine
