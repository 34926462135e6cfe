#pragma once

#include "PuzzleTypes.h"
#include "engine/base/Ref.h"

class GridAttribute;

// One playable cell of the board.
class Tiled : public engine::Ref {
public:
    // A free cell with an empty attribute.
    static Tiled* create(const CellCoord& cell);

    virtual const CellCoord& getPosition() const { return position_; }
    virtual void setPosition(const CellCoord& cell) { position_ = cell; }
    virtual bool getIsOccupancyed() const { return isOccupancyed_; }
    virtual void setIsOccupancyed(bool occupied) { isOccupancyed_ = occupied; }

    GridAttribute* getGridAttribute() const { return attribute_; }
    // Drops the attribute early (the grid does this when it leaves the scene).
    void releaseGridAttribute();

protected:
    friend class engine::Creator;
    Tiled();
    ~Tiled() override;

private:
    engine::RefPtr<GridAttribute> attribute_;
    CellCoord position_;
    bool isOccupancyed_ = false;
};
