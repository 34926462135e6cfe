#pragma once

#include <string>
#include <vector>

#include "MapHandle.h"
#include "PuzzleLayer.h"
#include "PuzzleSprite.h"
#include "engine/scene/Node.h"

// Lays out a board written as rows, row 0 first: "." free, "X" a block (or "1".."6" a block of
// that colour), "#" a cell occupied without a block. The blocks go into `layout` at the map's
// scale, as a restored game puts them.
inline void placeBoardRows(const std::vector<std::string>& rows, engine::Node* layout) {
    MapHandle* board = MapHandle::getInstance();
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
        for (int x = 0; x < static_cast<int>(rows[y].size()); ++x) {
            const char c = rows[y][x];
            const CellCoord cell(static_cast<float>(x), static_cast<float>(y));
            if (c == '#') {
                board->setTileIsOccupancyed(cell, true, nullptr);
            } else if (c != '.') {
                PuzzleSprite* block = PuzzleSprite::create(c >= '1' && c <= '6' ? c - '0' : 1);
                block->setPosition(
                    layout->convertToNodeSpace(board->getCenterWorldPosFromTileCoordinate(cell)));
                block->setScale(board->getMapScale());
                layout->addChild(block, PuzzleLayer::kLandedBlockZOrder);
                block->setTileCoordinate(cell);
                board->setTileIsOccupancyed(cell, true, block);
            }
        }
    }
}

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
