#pragma once

#include "PuzzleTypes.h"

class TiledMap;

// Conversions between cells of a map and world positions.
class HandleBase {
public:
    virtual ~HandleBase() = default;

    // World position of the cell's bottom-left corner.
    engine::Vec2 getWorldPosFromTileCoordinate(TiledMap* map, const CellCoord& cell) const;
    // The cell under a world point; left of the map gives a negative column, above it a
    // negative row.
    CellCoord getTileCoordinateFromWorldPos(TiledMap* map, const engine::Vec2& worldPos) const;
    // Clamps a to [0, maxA] and b to [0, maxB] in place; returns the clamped a.
    int limitValueFromMinToMax(int& a, int& b, int maxA, int maxB) const;
};
