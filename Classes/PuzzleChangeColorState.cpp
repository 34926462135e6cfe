#include "PuzzleChangeColorState.h"

#include "PuzzleSprite.h"

PuzzleChangeColorState* PuzzleChangeColorState::create(const std::string& changeFile) {
    return finishCreate(new PuzzleChangeColorState(), changeFile);
}

void PuzzleChangeColorState::execute() {
    PuzzleState::execute();
    if (block_ != nullptr) {
        block_->loadTextureFile(changeFileName_);
    }
}
