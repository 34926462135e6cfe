/*
 * Turns a map layer into playable cells and answers look-ups by coordinate. init scans the layer
 * and passes each board tile to insertIntoMap, which files it in cells_ and, if it lies on the
 * layer, in the flat array dense_ too. getTiled reads the array and turns to the map only when
 * cells outside the layer exist. cells_ owns the cells while dense_ holds plain pointers to them,
 * so both must be emptied together.
 */
#include "TiledGrid.h"

#include <algorithm>
#include <cmath>

#include "FastTmxLayer.h"
#include "GridAttribute.h"
#include "PuzzleSprite.h"
#include "Tiled.h"
#include "TiledMap.h"
#include "engine/drawables/TMXLayer.h"

namespace {
// A board cell is a tile of exactly this id (flip flags make it something else).
constexpr uint32_t kBoardCellGid = 1;
}  // namespace

TiledGrid* TiledGrid::create(TiledMap* map) {
    return engine::create<TiledGrid>(map);
}

TiledGrid::~TiledGrid() {
    releaseCells();
}

bool TiledGrid::init(TiledMap* map) {
    if (!engine::Node::init() || map == nullptr) {
        return false;
    }
    engine::TMXLayer* layer = map->getLayer(TiledMap::kLayerName);
    if (layer == nullptr) {
        return false;
    }
    const engine::TMXLayerInfo& info = layer->getInfo();
    denseWidth_ = info.width();
    denseHeight_ = info.height();
    // Sized before the scan, because insertIntoMap writes into it.
    dense_.assign(static_cast<size_t>(denseWidth_) * denseHeight_, nullptr);
    FastTmxLayer* fast = map->getFastTmxLayer();
    for (int y = 0; y < denseHeight_; ++y) {
        for (int x = 0; x < denseWidth_; ++x) {
            if (info.getRawGidAt(x, y) != kBoardCellGid) {
                continue;
            }
            CellCoord cell(static_cast<float>(x), static_cast<float>(y));
            insertIntoMap(Tiled::create(cell));
            if (fast != nullptr) {
                fast->getTileAt(cell)->setVisible(false);
            }
            // The bounds start at 100 and 0, so cells (3, 2) and (7, 9) leave minimums of 3 and 2
            // and maximums of 7 and 9. With no cells at all the minimums stay above the maximums.
            minX_ = std::min(minX_, cell.x);
            minY_ = std::min(minY_, cell.y);
            maxX_ = std::max(maxX_, cell.x);
            maxY_ = std::max(maxY_, cell.y);
        }
    }
    return true;
}

void TiledGrid::insertIntoMap(Tiled* tiled) {
    if (tiled == nullptr || cells_.count(tiled->getPosition()) != 0) {
        return;
    }
    cells_.emplace(tiled->getPosition(), tiled);
    int index = denseIndex(tiled->getPosition());
    if (index >= 0) {
        dense_[static_cast<size_t>(index)] = tiled;
    } else {
        ++cellsOutsideLayer_;
    }
}

// Gives the row-major index, or -1 for a coordinate that is off the layer or fractional. On a
// layer 10 wide, (3, 2) gives 2 * 10 + 3 = 23, while (2.5, 2) gives -1 instead of being cut down
// to cell (2, 2).
int TiledGrid::denseIndex(const CellCoord& cell) const {
    if (cell.x < 0 || cell.y < 0 || cell.x >= static_cast<float>(denseWidth_) ||
        cell.y >= static_cast<float>(denseHeight_) || std::floor(cell.x) != cell.x ||
        std::floor(cell.y) != cell.y) {
        return -1;
    }
    return static_cast<int>(cell.y) * denseWidth_ + static_cast<int>(cell.x);
}

Tiled* TiledGrid::getTiled(const CellCoord& cell) const {
    int index = denseIndex(cell);
    if (index >= 0) {
        return dense_[static_cast<size_t>(index)];
    }
    // Spares the map search for the usual miss, when every cell lies on the layer.
    if (cellsOutsideLayer_ == 0) {
        return nullptr;
    }
    // Cells inserted by hand may lie outside the layer.
    auto it = cells_.find(cell);
    return it == cells_.end() ? nullptr : it->second.get();
}

void TiledGrid::onExit() {
    releaseCells();
    engine::Node::onExit();
}

void TiledGrid::releaseCells() {
    for (auto& entry : cells_) {
        // Drops the attribute even of a cell that something else still holds.
        entry.second->releaseGridAttribute();
    }
    cells_.clear();
    cellsOutsideLayer_ = 0;
    // The array keeps its size, so a look-up after the release gives null and not a stale pointer.
    std::fill(dense_.begin(), dense_.end(), nullptr);
}
