#pragma once

#include "engine/base/Geometry.h"

// Block colour 1..6 (0 is the plain look of a board cell's shadow).
using ItemColor = int;

// 0 normal, 1 gray (a piece that fits nowhere).
enum class BlockType { Normal = 0, Gray = 1 };

// 0 normal, 1 hard (the score has reached the best score).
enum class GameDiffic { Normal = 0, Hard = 1 };

// A cell coordinate: column from the left, row from the top, both whole numbers from 0.
using CellCoord = engine::Vec2;

namespace puzzle {

// Side of a board cell in points at scale 1.
constexpr float kCellSize = 87.0f;
// A block's centre inside a piece, from the corner of its tile.
constexpr float kCellCentreOffset = 43.0f;
// Stands for "no cell".
constexpr float kNoCell = -1000.0f;
inline CellCoord noCell() {
    return CellCoord(kNoCell, kNoCell);
}

// Cells are ordered column by column from the left, each column from the top.
struct CellLess {
    bool operator()(const CellCoord& a, const CellCoord& b) const {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    }
};

}  // namespace puzzle
