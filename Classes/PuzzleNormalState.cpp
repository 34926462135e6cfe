/*
 * Runs the base state first, because that resolves block_, then restores the block's default
 * picture.
 */
#include "PuzzleNormalState.h"

#include "PuzzleSprite.h"

PuzzleNormalState* PuzzleNormalState::create() {
    return createWithChangeFile<PuzzleNormalState>("");
}

void PuzzleNormalState::execute() {
    PuzzleState::execute();
    if (block_ != nullptr) {
        block_->resetTextureFromDefaultFile();
    }
}
