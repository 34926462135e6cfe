/*
 * Converts between board cells and world points through the map's tile layer, and clamps pairs of
 * values. Cell to world lets the layer place the cell; world to cell first moves the point into
 * the map's own space, then divides by the tile size with a formula chosen by the layer's
 * orientation. Without a map or layer, both return a default value.
 */
#include "HandleBase.h"

#include <algorithm>

#include "FastTmxLayer.h"
#include "TiledMap.h"

engine::Vec2 HandleBase::getWorldPosFromTileCoordinate(TiledMap* map, const CellCoord& cell) const {
    if (map == nullptr || map->getFastTmxLayer() == nullptr) {
        return engine::Vec2();
    }
    FastTmxLayer* layer = map->getFastTmxLayer();
    return layer->convertToWorldSpace(layer->getPositionAt(cell));
}

CellCoord HandleBase::getTileCoordinateFromWorldPos(TiledMap* map,
                                                    const engine::Vec2& worldPos) const {
    if (map == nullptr || map->getFastTmxLayer() == nullptr) {
        return CellCoord();
    }
    engine::Vec2 inMap = map->convertToNodeSpace(worldPos);
    const int xi = static_cast<int>(inMap.x);
    const int yi = static_cast<int>(inMap.y);
    const float mapW = map->getMapSize().width;
    const float mapH = map->getMapSize().height;
    const float tw = map->getTileSize().width;
    const float th = map->getTileSize().height;
    int x = 0;
    int y = 0;
    switch (map->getFastTmxLayer()->getLayerOrientation()) {
        case 0: {
            // The extra -1 offsets truncation toward zero: with tw = 80, xi = -40 gives -1.5 and
            // so column -1, not 0.
            x = xi >= 0 ? static_cast<int>(xi / tw) : static_cast<int>(xi / tw - 1);
            const float top = th * mapH;
            // Rows count down from the top edge: with th = 80 and mapH = 8, yi = 100 gives 540 /
            // 80, row 6.
            y = yi <= top ? static_cast<int>((top - yi) / th)
                          : static_cast<int>((top - yi) / th - 1);
            break;
        }
        case 3: {
            const int step = static_cast<int>(th);
            // A tile height below 1 truncates to step 0, which must not be a divisor.
            y = static_cast<int>(mapH - 1 - (step != 0 ? (2 * yi) / step : 0));
            x = static_cast<int>(xi / tw - (y & 1) * 0.5f);
            break;
        }
        case 2:
            y = static_cast<int>(mapW / 2 + mapH - xi / tw - yi / th);
            x = static_cast<int>(xi / tw - mapW / 2 + mapH - yi / th);
            break;
        default:
            break;
    }
    return CellCoord(static_cast<float>(x), static_cast<float>(y));
}

int HandleBase::limitValueFromMinToMax(int& a, int& b, int maxA, int maxB) const {
    // std::clamp needs an upper bound no lower than 0, so a negative maximum gives 0.
    a = std::clamp(a, 0, std::max(0, maxA));
    b = std::clamp(b, 0, std::max(0, maxB));
    return a;
}
