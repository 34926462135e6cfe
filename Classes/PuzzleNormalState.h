#pragma once

#include "PuzzleState.h"

// The block shows its own colour, in the current theme.
class PuzzleNormalState : public PuzzleState {
public:
    static PuzzleNormalState* create();
    void execute() override;
    int getPuzzleStateType() const override { return kNormal; }
};
