#pragma once

#include <functional>
#include <vector>

#include "HandleBase.h"
#include "PuzzleTypes.h"
#include "Singleton.h"

class PuzzleLayer;
class PuzzleSprite;
class Tiled;
class TiledGrid;
class TiledMap;

// The board service: cell <-> world conversion, occupancy, the block on a cell, the shadow
// sprites and the board reset. A coordinate that is not a board cell counts as occupied.
// It keeps the last map and grid it was given but owns neither (the play scene does).
class MapHandle : public HandleBase, public Singleton<MapHandle> {
public:
    // Writes the unfinished game, leaving out the blocks about to be cleared.
    using SaveDataHandler = std::function<void(const std::vector<PuzzleSprite*>& leaveOut)>;

    virtual int getChartBoostType() const { return chartBoostType_; }
    virtual void setChartBoostType(int type) { chartBoostType_ = type; }

    void initProperties(TiledMap* map, TiledGrid* grid);
    TiledMap* getTiledMap() const { return map_; }
    TiledGrid* getTiledGrid() const { return grid_; }

    using HandleBase::getTileCoordinateFromWorldPos;
    using HandleBase::getWorldPosFromTileCoordinate;
    engine::Vec2 getWorldPosFromTileCoordinate(const CellCoord& cell) const;
    CellCoord getTileCoordinateFromWorldPos(const engine::Vec2& worldPos) const;
    engine::Vec2 getCenterWorldPosFromTileCoordinate(const CellCoord& cell) const;
    // Bottom-left corner of cell (0, 7) and top-right corner of cell (7, 0).
    engine::Vec2 getLimitLeftWorldPos() const;
    engine::Vec2 getLimitRightWorldPos() const;
    engine::Size getTilesMapLayerSize() const;
    int getTiledMapLayerOrientation() const;
    float getMapScale() const;
    // The cell's shadow sprite; null only while no board is set.
    PuzzleSprite* getTiledMapSpriteFromCoord(const CellCoord& cell) const;

    bool getTileIsOccupancyed(const CellCoord& cell) const;
    // The block is kept only when the flag is true.
    void setTileIsOccupancyed(const CellCoord& cell, bool occupied, PuzzleSprite* block);
    PuzzleSprite* getTiledOccupancyedBlockSprite(const CellCoord& cell) const;
    bool isInsertGridMap(const CellCoord& cell) const;

    // Takes every block off the board (new game, tutorial board).
    void resetGridAttribute();
    void setTiledMapTtileNodeHide();
    // Blocks showing a clear preview go back to their own look.
    void resetPuzzleIntoNormalState();

    bool isExist(const std::vector<PuzzleSprite*>& list, PuzzleSprite* block) const;
    PuzzleLayer* getBlockLayer(const std::vector<PuzzleLayer*>& pieces, int index) const;

    // The saved game: written by the handler the play scene installs; nothing without one.
    void saveData();
    void saveData(const std::vector<PuzzleSprite*>& leaveOut);
    void setSaveDataHandler(SaveDataHandler handler) { saveDataHandler_ = std::move(handler); }

private:
    friend class Singleton<MapHandle>;
    MapHandle() = default;

    Tiled* tiledAt(const CellCoord& cell) const;
    float mapParentScale() const;

    TiledMap* map_ = nullptr;
    TiledGrid* grid_ = nullptr;
    int chartBoostType_ = 1;
    SaveDataHandler saveDataHandler_;
};
