#pragma once

#include "PuzzleState.h"

// Clear preview: the block shows the colour of the piece being dragged (a day picture, also at
// night, so both looks preview in the same hue).
class PuzzleChangeColorState : public PuzzleState {
public:
    static PuzzleChangeColorState* create(const std::string& changeFile);
    void execute() override;
    int getPuzzleStateType() const override { return kChangeColor; }
    // A preview is not a clear.
    void clean() override {}
};
