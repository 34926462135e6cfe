/*
 * Answers questions about the board through the map and grid given to initProperties, and turns
 * the board and play scene into a saved game and back. A cell's occupancy has two parts, the flag
 * on its Tiled and the block pointer in its GridAttribute, and setTileIsOccupancyed writes them
 * together. Saving gathers block colours, tray and score into one value map; restoring puts the
 * blocks back first, then the tray, the hint and the score. Without a grid, saving and restoring
 * do nothing.
 */
#include "MapHandle.h"

#include <algorithm>
#include <cstdio>

#include "FastTmxLayer.h"
#include "GridAttribute.h"
#include "PUtils.h"
#include "PuzzleLayer.h"
#include "PuzzleNormalState.h"
#include "PuzzlePlayHost.h"
#include "PuzzleSprite.h"
#include "Tiled.h"
#include "TiledGrid.h"
#include "TiledMap.h"
#include "engine/base/Log.h"
#include "engine/data/BackgroundFileWriter.h"
#include "engine/data/FileUtils.h"
#include "engine/data/Plist.h"

namespace {

// The next round's pieces are numbered from three times this count: a damaged save must not
// make that overflow.
constexpr int kMaxSavedBlockInitTime = 100000000;

// Row 7 is the bottom row because rows count down from the top.
const CellCoord kBottomLeftCell(0, 7);
const CellCoord kTopRightCell(7, 0);
const char* const kLogTag = "ZTUtils";

// The coordinates are floats and are cut to int for the pattern: cell (3, 4) gives "row_3_col_4".
std::string cellKey(const CellCoord& cell) {
    char key[64];
    std::snprintf(key, sizeof key, MapHandle::kSaveCellKey, static_cast<int>(cell.x),
                  static_cast<int>(cell.y));
    return key;
}

// The pattern must hold exactly one %i: slot 2 with kSaveSlotColorKey gives "block2_color".
std::string slotKey(const char* pattern, int slot) {
    char key[32];
    std::snprintf(key, sizeof key, pattern, slot);
    return key;
}

// A missing key reads as an empty value (0, false, "").
const engine::Value& valueOf(const engine::ValueMap& map, const std::string& key) {
    // Static, so that the returned reference stays valid after the call.
    static const engine::Value kNone;
    auto it = map.find(key);
    return it != map.end() ? it->second : kNone;
}

}  // namespace

void MapHandle::initProperties(TiledMap* map, TiledGrid* grid) {
    map_ = map;
    grid_ = grid;
}

// Null stands both for a missing grid and for a coordinate outside it; the occupancy methods build
// on that.
Tiled* MapHandle::tiledAt(const CellCoord& cell) const {
    return grid_ != nullptr ? grid_->getTiled(cell) : nullptr;
}

engine::Vec2 MapHandle::worldPosInCell(const CellCoord& cell, const engine::Vec2& inCell) const {
    if (map_ == nullptr || map_->getFastTmxLayer() == nullptr) {
        // With no board the offset itself comes back, so the result is then not a world position.
        return inCell;
    }
    // Through the layer's whole transform, so a scaled layout or window moves nothing off centre.
    FastTmxLayer* layer = map_->getFastTmxLayer();
    return layer->convertToWorldSpace(layer->getPositionAt(cell) + inCell);
}

engine::Vec2 MapHandle::getWorldPosFromTileCoordinate(const CellCoord& cell) const {
    return HandleBase::getWorldPosFromTileCoordinate(map_, cell);
}

CellCoord MapHandle::getTileCoordinateFromWorldPos(const engine::Vec2& worldPos) const {
    return HandleBase::getTileCoordinateFromWorldPos(map_, worldPos);
}

engine::Vec2 MapHandle::getCenterWorldPosFromTileCoordinate(const CellCoord& cell) const {
    const float half = puzzle::kCellSize / 2;
    return worldPosInCell(cell, engine::Vec2(half, half));
}

engine::Vec2 MapHandle::getLimitLeftWorldPos() const {
    return getWorldPosFromTileCoordinate(kBottomLeftCell);
}

engine::Vec2 MapHandle::getLimitRightWorldPos() const {
    return worldPosInCell(kTopRightCell, engine::Vec2(puzzle::kCellSize, puzzle::kCellSize));
}

engine::Size MapHandle::getTilesMapLayerSize() const {
    if (map_ == nullptr || map_->getFastTmxLayer() == nullptr) {
        return engine::Size();
    }
    return map_->getFastTmxLayer()->getLayerSize();
}

// The 0 returned without a board is also a real orientation, the one HandleBase treats as a plain
// rectangular grid.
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
    // Freeing a cell drops the pointer whatever block is passed in. An occupied cell with a null
    // block is allowed: it is blocked but shows nothing.
    if (GridAttribute* attribute = tiled->getGridAttribute()) {
        attribute->setGridBlock(occupied ? block : nullptr);
    }
}

// Null does not mean that the cell is free, since a blocked cell has no block either. Use
// getTileIsOccupancyed to test for that.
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
        // A blocked tutorial cell has no block but must not stay blocked in the next game.
        tiled->setIsOccupancyed(false);
        GridAttribute* attribute = tiled->getGridAttribute();
        PuzzleSprite* block = attribute != nullptr ? attribute->getGridBlock() : nullptr;
        if (block == nullptr) {
            continue;
        }
        // The cell lets go of its pointer before the block leaves the scene, because the removal
        // can destroy the block.
        attribute->setGridBlock(nullptr);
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
        // Only blocks in the kChangeColor state are switched; a block in another state keeps it.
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
    // Pieces are matched by their stored slot, not by their place in the list: once the piece of
    // slot 1 has been played, the piece of slot 2 is first.
    for (PuzzleLayer* piece : pieces) {
        if (piece != nullptr && piece->getLayerIndex() == index) {
            return piece;
        }
    }
    return nullptr;
}

// ---- Saved game ------------------------------------------------------------------------------

PuzzlePlayHost* MapHandle::findPlayHost() const {
    // The map hangs under a layout and the layout under the scene. The cast gives null when that
    // grandparent is not a play host.
    engine::Node* layout = map_ != nullptr ? map_->getParent() : nullptr;
    return layout != nullptr ? dynamic_cast<PuzzlePlayHost*>(layout->getParent()) : nullptr;
}

void MapHandle::saveData() {
    saveData({});
}

void MapHandle::saveData(const std::vector<PuzzleSprite*>& leaveOut) {
    if (grid_ == nullptr) {
        return;
    }
    engine::ValueMap map;
    for (const auto& entry : grid_->getCells()) {
        PuzzleSprite* block = getTiledOccupancyedBlockSprite(entry.first);
        // Colour 0 marks an empty cell. Blocked cells without a block are saved as 0 too, so the
        // blocking itself is not kept.
        const int colour =
            block != nullptr && !isExist(leaveOut, block) ? block->getBlockColor() : 0;
        map.emplace(cellKey(entry.first), engine::Value(colour));
    }
    saveBlockLayer(map);
    // A synced write takes about a frame's budget of a millisecond or more: the disk's part
    // runs on the writer's thread, and the last save always wins.
    engine::BackgroundFileWriter::getInstance()->write(PUtils::getSavedPListPath(),
                                                       engine::Plist::writeMap(map));
    // Runs once the write has been handed over, which does not mean that the file is already on
    // disk.
    if (saveDataHandler_) {
        saveDataHandler_(leaveOut);
    }
}

void MapHandle::saveBlockLayer(engine::ValueMap& map) {
    PuzzlePlayHost* host = findPlayHost();
    if (host == nullptr) {
        return;
    }
    const std::vector<PuzzleLayer*> tray = host->getPuzzleVector();
    for (int slot = 1; slot <= kTraySlots; ++slot) {
        PuzzleLayer* piece = getBlockLayer(tray, slot);
        if (piece == nullptr) {
            // A slot without a piece writes no keys, and the restore then leaves that slot empty.
            continue;
        }
        char record[256];
        // P001::initPuzzleLayerFromPList splits this record at the commas and accepts exactly five
        // fields, so the order must match there and no key may contain a comma.
        std::snprintf(record, sizeof record, "%s,%i,%s,%i,%i", piece->getShapeKey().c_str(),
                      piece->getBlockLevel(), piece->getLevelKey().c_str(), piece->getLibId(),
                      piece->getLayerIndex());
        map[slotKey(kSaveSlotKey, slot)] = engine::Value(record);
        map[slotKey(kSaveSlotColorKey, slot)] = engine::Value(piece->getShapeColor());
    }
    map[kSaveScoreKey] = engine::Value(host->getGameScoreNum());
    map[kSaveNewRecordKey] = engine::Value(host->getIsNewRecord());
    map[kSaveBlockInitTimeKey] = engine::Value(host->getBlockInitTime());
}

void MapHandle::initBlockFromSavePList() {
    PuzzlePlayHost* host = findPlayHost();
    if (host == nullptr || grid_ == nullptr || !PUtils::isSavedPListData() ||
        PUtils::isGameCompleted()) {
        return;
    }
    // Saves are written on another thread. A pending one has to be finished before the file is
    // read, or an older board could come back.
    engine::BackgroundFileWriter::getInstance()->flush();
    const engine::ValueMap saved =
        engine::FileUtils::getInstance()->getValueMapFromFile(PUtils::getSavedPListPath());
    if (saved.empty()) {
        engine::log(engine::LogPriority::Debug, kLogTag, "%s: %s",
                    "MapHandle::initBlockFromSavePList",
                    "the saved game cannot be read; a new game begins");
        return;
    }
    // The blocks go first: adding a tray piece runs autoBlockGrayType, and the hint looks for a
    // piece with a single place left, so both need the filled board.
    restoreBlocks(saved);
    for (int slot = 1; slot <= kTraySlots; ++slot) {
        auto record = saved.find(slotKey(kSaveSlotKey, slot));
        auto colour = saved.find(slotKey(kSaveSlotColorKey, slot));
        // Both keys are needed, since the record alone does not carry the piece's colour.
        if (record != saved.end() && colour != saved.end()) {
            host->initPuzzleLayerFromPList(record->second.asString(), colour->second.asInt(), slot);
        }
    }
    host->resetOnlyOnePuzzleCanPutIntoSceneTips();
    // A hand-edited negative count would ask for level rows that do not exist.
    host->setGameScoreNum(std::max(0, valueOf(saved, kSaveScoreKey).asInt()));
    host->setIsNewRecord(valueOf(saved, kSaveNewRecordKey).asBool());
    // At the upper limit the next tray's last number is 3 * 100000000 + 3 = 300000003, far below
    // the int limit of 2147483647.
    host->setBlockInitTime(
        std::clamp(valueOf(saved, kSaveBlockInitTimeKey).asInt(), 0, kMaxSavedBlockInitTime));
    // Comes after setGameScoreNum, because the labels show the score held by the host.
    host->setScoreLabelGameScoreNum();
}

// Needs a grid and a map with a parent. The caller has checked the grid, and findPlayHost returns
// a host only when the map has a parent.
void MapHandle::restoreBlocks(const engine::ValueMap& saved) {
    engine::Node* layout = map_->getParent();
    for (const auto& entry : grid_->getCells()) {
        const CellCoord& cell = entry.first;
        // A cell whose key is missing from the file reads as 0 and stays empty.
        const int colour = valueOf(saved, cellKey(cell)).asInt();
        // An occupied cell keeps its block rather than hiding it under a second one.
        if (colour == 0 || getTileIsOccupancyed(cell)) {
            continue;
        }
        PuzzleSprite* block = PuzzleSprite::create(colour);
        if (block == nullptr) {
            continue;
        }
        // The block becomes a child of the layout, not of the map, so the cell's centre goes
        // through world space into the layout's.
        block->setPosition(layout->convertToNodeSpace(getCenterWorldPosFromTileCoordinate(cell)));
        block->setTileCoordinate(cell);
        // As a sibling of the map, the block does not inherit the map's scale and has to copy it.
        block->setScale(getMapScale());
        layout->addChild(block, PuzzleLayer::kLandedBlockZOrder);
        // Until this call the cell still counts as free and the next save would write it as empty.
        setTileIsOccupancyed(cell, true, block);
    }
}
