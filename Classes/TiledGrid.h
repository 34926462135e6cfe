#pragma once

#include <map>
#include <vector>

#include "PuzzleTypes.h"
#include "Tiled.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

class TiledMap;

// The playable cells of a board map and their occupancy. It sits in the scene so that leaving
// the scene drops the cells.
class TiledGrid : public engine::Node {
public:
    using Cells = std::map<CellCoord, engine::RefPtr<Tiled>, puzzle::CellLess>;

    static TiledGrid* create(TiledMap* map);

    virtual float getMinX() const { return minX_; }
    virtual void setMinX(float v) { minX_ = v; }
    virtual float getMinY() const { return minY_; }
    virtual void setMinY(float v) { minY_ = v; }
    virtual float getMaxX() const { return maxX_; }
    virtual void setMaxX(float v) { maxX_ = v; }
    virtual float getMaxY() const { return maxY_; }
    virtual void setMaxY(float v) { maxY_ = v; }
    // Keeps the first cell of a coordinate: a second one is ignored (and not held).
    virtual void insertIntoMap(Tiled* tiled);
    virtual bool init(TiledMap* map);
    using engine::Node::init;

    void onExit() override;

    // Column by column from the left, each column from the top.
    const Cells& getCells() const { return cells_; }
    // The cell at a coordinate, or null when the coordinate is not a board cell.
    Tiled* getTiled(const CellCoord& cell) const;

protected:
    friend class engine::Creator;
    TiledGrid() = default;
    ~TiledGrid() override;

private:
    void releaseCells();
    int denseIndex(const CellCoord& cell) const;

    float minX_ = 100;
    float minY_ = 100;
    float maxX_ = 0;
    float maxY_ = 0;
    Cells cells_;
    // The same cells by row-major index over the layer: the rules ask about cells thousands of
    // times per drop, and a flat look-up keeps the tray's fit test cheap.
    std::vector<Tiled*> dense_;
    int denseWidth_ = 0;
    int denseHeight_ = 0;
    int cellsOutsideLayer_ = 0;
};
