#include "PuzzleChangeColorState.h"

#include "PuzzleSprite.h"

PuzzleChangeColorState* PuzzleChangeColorState::create(const std::string& changeFile) {
    return createWithChangeFile<PuzzleChangeColorState>(changeFile);
}

void PuzzleChangeColorState::execute() {
    PuzzleState::execute();
    // The change file is a day path: a night board previews and clears in night pictures.
    resetPuzzleSpriteFile(changeFileName_);
}
