#include "MapHandle.h"

#include <algorithm>

#include "FastTmxLayer.h"
#include "GridAttribute.h"
#include "PuzzleLayer.h"
#include "PuzzleNormalState.h"
#include "PuzzleSprite.h"
#include "Tiled.h"
#include "TiledGrid.h"
#include "TiledMap.h"

namespace {
const CellCoord kBottomLeftCell(0, 7);
const CellCoord kTopRightCell(7, 0);
}  // namespace

void MapHandle::initProperties(TiledMap* map, TiledGrid* grid) {
    map_ = map;
    grid_ = grid;
}

Tiled* MapHandle::tiledAt(const CellCoord& cell) const {
    return grid_ != nullptr ? grid_->getTiled(cell) : nullptr;
}

float MapHandle::mapParentScale() const {
    return map_ != nullptr && map_->getParent() != nullptr ? map_->getParent()->getScale() : 1.0f;
}

engine::Vec2 MapHandle::getWorldPosFromTileCoordinate(const CellCoord& cell) const {
    return HandleBase::getWorldPosFromTileCoordinate(map_, cell);
}

CellCoord MapHandle::getTileCoordinateFromWorldPos(const engine::Vec2& worldPos) const {
    return HandleBase::getTileCoordinateFromWorldPos(map_, worldPos);
}

engine::Vec2 MapHandle::getCenterWorldPosFromTileCoordinate(const CellCoord& cell) const {
    const float half = puzzle::kCellSize * mapParentScale() / 2;
    return getWorldPosFromTileCoordinate(cell) + engine::Vec2(half, half);
}

engine::Vec2 MapHandle::getLimitLeftWorldPos() const {
    return getWorldPosFromTileCoordinate(kBottomLeftCell);
}

engine::Vec2 MapHandle::getLimitRightWorldPos() const {
    const float side = puzzle::kCellSize * mapParentScale();
    return getWorldPosFromTileCoordinate(kTopRightCell) + engine::Vec2(side, side);
}

engine::Size MapHandle::getTilesMapLayerSize() const {
    if (map_ == nullptr || map_->getFastTmxLayer() == nullptr) {
        return engine::Size();
    }
    return map_->getFastTmxLayer()->getLayerSize();
}

int MapHandle::getTiledMapLayerOrientation() const {
    if (map_ == nullptr || map_->getFastTmxLayer() == nullptr) {
        return 0;
    }
    return map_->getFastTmxLayer()->getLayerOrientation();
}

float MapHandle::getMapScale() const {
    return map_ != nullptr ? map_->getScale() : 1.0f;
}

PuzzleSprite* MapHandle::getTiledMapSpriteFromCoord(const CellCoord& cell) const {
    if (map_ == nullptr || map_->getFastTmxLayer() == nullptr) {
        return nullptr;
    }
    return map_->getFastTmxLayer()->getTileAt(cell);
}

bool MapHandle::getTileIsOccupancyed(const CellCoord& cell) const {
    Tiled* tiled = tiledAt(cell);
    return tiled == nullptr || tiled->getIsOccupancyed();
}

void MapHandle::setTileIsOccupancyed(const CellCoord& cell, bool occupied, PuzzleSprite* block) {
    Tiled* tiled = tiledAt(cell);
    if (tiled == nullptr) {
        return;
    }
    tiled->setIsOccupancyed(occupied);
    if (GridAttribute* attribute = tiled->getGridAttribute()) {
        attribute->setGridBlock(occupied ? block : nullptr);
    }
}

PuzzleSprite* MapHandle::getTiledOccupancyedBlockSprite(const CellCoord& cell) const {
    Tiled* tiled = tiledAt(cell);
    if (tiled == nullptr || tiled->getGridAttribute() == nullptr) {
        return nullptr;
    }
    return tiled->getGridAttribute()->getGridBlock();
}

bool MapHandle::isInsertGridMap(const CellCoord& cell) const {
    return tiledAt(cell) != nullptr;
}

void MapHandle::resetGridAttribute() {
    if (grid_ == nullptr) {
        return;
    }
    for (const auto& entry : grid_->getCells()) {
        Tiled* tiled = entry.second;
        GridAttribute* attribute = tiled->getGridAttribute();
        PuzzleSprite* block = attribute != nullptr ? attribute->getGridBlock() : nullptr;
        if (block == nullptr) {
            continue;
        }
        attribute->setGridBlock(nullptr);
        tiled->setIsOccupancyed(false);
        block->removeFromParentAndCleanup(true);
    }
}

void MapHandle::setTiledMapTtileNodeHide() {
    if (grid_ == nullptr) {
        return;
    }
    for (const auto& entry : grid_->getCells()) {
        if (PuzzleSprite* shadow = getTiledMapSpriteFromCoord(entry.first)) {
            shadow->setVisible(false);
        }
    }
}

void MapHandle::resetPuzzleIntoNormalState() {
    if (grid_ == nullptr) {
        return;
    }
    for (const auto& entry : grid_->getCells()) {
        PuzzleSprite* block = getTiledOccupancyedBlockSprite(entry.first);
        if (block != nullptr && block->getState() != nullptr &&
            block->getState()->getPuzzleStateType() == PuzzleState::kChangeColor) {
            block->setState(PuzzleNormalState::create());
        }
    }
}

bool MapHandle::isExist(const std::vector<PuzzleSprite*>& list, PuzzleSprite* block) const {
    return std::find(list.begin(), list.end(), block) != list.end();
}

PuzzleLayer* MapHandle::getBlockLayer(const std::vector<PuzzleLayer*>& pieces, int index) const {
    for (PuzzleLayer* piece : pieces) {
        if (piece != nullptr && piece->getLayerIndex() == index) {
            return piece;
        }
    }
    return nullptr;
}

void MapHandle::saveData() {
    saveData({});
}

void MapHandle::saveData(const std::vector<PuzzleSprite*>& leaveOut) {
    if (saveDataHandler_) {
        saveDataHandler_(leaveOut);
    }
}
