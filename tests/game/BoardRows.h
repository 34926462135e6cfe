#pragma once

#include <string>
#include <vector>

#include "MapHandle.h"

// The board as eight strings, row 0 first: "." free, "X" a block, "#" a cell that is occupied
// without a block (as tutorial boards have).
inline std::vector<std::string> boardRows() {
    MapHandle* handle = MapHandle::getInstance();
    std::vector<std::string> rows(8, std::string(8, '.'));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const CellCoord cell(static_cast<float>(x), static_cast<float>(y));
            if (handle->getTiledOccupancyedBlockSprite(cell) != nullptr) {
                rows[y][x] = 'X';
            } else if (handle->getTileIsOccupancyed(cell)) {
                rows[y][x] = '#';
            }
        }
    }
    return rows;
}
