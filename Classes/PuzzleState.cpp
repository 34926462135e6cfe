/*
 * Binds a state to its block, swaps the block's themed picture and retires the block after a
 * clear.
 */
#include "PuzzleState.h"

#include "PuzzleSprite.h"

namespace {
constexpr float kRemoveAfterClean = 5.0f;
}  // namespace

void PuzzleState::execute() {
    // Null when the content node is not a PuzzleSprite; the methods below then do nothing.
    block_ = dynamic_cast<PuzzleSprite*>(getContentNode());
    StateBase::execute();
}

void PuzzleState::afterCleanEnd() {
    if (block_ == nullptr) {
        return;
    }
    isBeginFuse_ = false;
    block_->setVisible(false);
    block_->runActionDelayRemoveSelf(kRemoveAfterClean);
}

void PuzzleState::resetPuzzleSpriteFile(const std::string& file) {
    const std::string themed = PuzzleSprite::getExistingThemeFile(file);
    if (block_ != nullptr && !block_->isShowingFile(themed)) {
        block_->loadTextureFile(themed);
    }
}
