#pragma once

#include <functional>
#include <vector>

#include "HandleBase.h"
#include "PuzzleTypes.h"
#include "Singleton.h"
#include "engine/base/Value.h"

class PuzzleLayer;
class PuzzlePlayHost;
class PuzzleSprite;
class Tiled;
class TiledGrid;
class TiledMap;

// The board service: cell <-> world conversion, occupancy, the block on a cell, the shadow
// sprites, the board reset, and the saved game. A coordinate that is not a board cell counts as
// occupied. It keeps the last map and grid it was given but owns neither (the play scene does).
class MapHandle : public HandleBase, public Singleton<MapHandle> {
public:
    // Told after every save which blocks it left out.
    using SaveDataHandler = std::function<void(const std::vector<PuzzleSprite*>& leaveOut)>;

    // Keys of the saved game.
    static constexpr const char* kSaveCellKey = "row_%i_col_%i";  // column, then row
    static constexpr const char* kSaveSlotKey = "block%i";
    static constexpr const char* kSaveSlotColorKey = "block%i_color";
    static constexpr const char* kSaveScoreKey = "gameScore";
    static constexpr const char* kSaveNewRecordKey = "isNewRecord";
    static constexpr const char* kSaveBlockInitTimeKey = "blockInitTime";
    static constexpr int kTraySlots = 3;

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

    // Empties every cell, blocked ones too, so nothing of an earlier board is left (new game,
    // tutorial board).
    void resetGridAttribute();
    void setTiledMapTtileNodeHide();
    // Blocks showing a clear preview go back to their own look.
    void resetPuzzleIntoNormalState();

    bool isExist(const std::vector<PuzzleSprite*>& list, PuzzleSprite* block) const;
    PuzzleLayer* getBlockLayer(const std::vector<PuzzleLayer*>& pieces, int index) const;

    // The saved game ("map_data.plist" in the writable folder), replaced atomically. Cells whose
    // block is in `leaveOut` (the blocks a drop is clearing) are written as empty.
    void saveData();
    void saveData(const std::vector<PuzzleSprite*>& leaveOut);
    // Adds the tray, the score, the record flag and the tray counter of the play scene.
    void saveBlockLayer(engine::ValueMap& map);
    // Rebuilds the saved game on the board and in the play scene, unless there is none, it is
    // finished ("CompGame") or it cannot be read (then the scene starts a new game).
    void initBlockFromSavePList();
    void setSaveDataHandler(SaveDataHandler handler) { saveDataHandler_ = std::move(handler); }

private:
    friend class Singleton<MapHandle>;
    MapHandle() = default;

    Tiled* tiledAt(const CellCoord& cell) const;
    // The board cell's point at `inCell` from its bottom-left corner, in world space.
    engine::Vec2 worldPosInCell(const CellCoord& cell, const engine::Vec2& inCell) const;
    // The play scene: the board map's parent's parent.
    PuzzlePlayHost* findPlayHost() const;
    void restoreBlocks(const engine::ValueMap& saved);

    TiledMap* map_ = nullptr;
    TiledGrid* grid_ = nullptr;
    int chartBoostType_ = 1;
    SaveDataHandler saveDataHandler_;
};
