#pragma once

#include "engine/base/Ref.h"

class PuzzleSprite;

// What sits on one board cell. The block is owned by the scene graph, so it is not retained.
class GridAttribute : public engine::Ref {
public:
    static GridAttribute* create();

    virtual PuzzleSprite* getGridBlock() const { return gridBlock_; }
    virtual void setGridBlock(PuzzleSprite* block) { gridBlock_ = block; }

protected:
    friend class engine::Creator;
    GridAttribute() = default;

private:
    PuzzleSprite* gridBlock_ = nullptr;
};
