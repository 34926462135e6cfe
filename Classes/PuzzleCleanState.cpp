/*
 * Takes a block off the board in two steps: execute puts on the picture of the clearing colour,
 * and clean later frees the cell, starts the shrink and the flash, and hands over to
 * afterCleanEnd. The split lets a caller put all the blocks of a clear into this state before the
 * first cell becomes free. One block of a clear can carry a mark, and that one announces the end
 * of the clear for all.
 */
#include "PuzzleCleanState.h"

#include <cstdio>
#include <memory>

#include "MapHandle.h"
#include "PUtils.h"
#include "PuzzleSprite.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "zt/ZTUtils.h"

namespace {

const char* const kFlashFile = "game/icon_day/texiao.png";
constexpr int kCleaningZOrder = 3000;
constexpr float kCleaningScaleUp = 1.3f;
constexpr float kFlashStartScale = 0.01f;
constexpr float kFlashParticleDelay = 0.1f;
constexpr float kFlashGrowTime = 0.6f;
constexpr float kFlashFadeDelay = 0.4f;
constexpr float kFlashFadeTime = 0.3f;
constexpr float kShrinkTime = 0.5f;
constexpr float kShrinkScale = 0.01f;

}  // namespace

PuzzleCleanState* PuzzleCleanState::create(const std::string& changeFile, ItemColor cleanColor) {
    PuzzleCleanState* state = createWithChangeFile<PuzzleCleanState>(changeFile);
    if (state != nullptr) {
        state->setCleanColor(cleanColor);
    }
    return state;
}

void PuzzleCleanState::execute() {
    PuzzleState::execute();
    // The change file is a day path: a night board previews and clears in night pictures.
    resetPuzzleSpriteFile(changeFileName_);
}

void PuzzleCleanState::clean() {
    PuzzleState::clean();
    // The completed flag makes a second call do nothing, so the scale-up and the shrink are
    // applied once.
    if (block_ == nullptr || block_->getIsCompletedClean()) {
        return;
    }
    isBeginFuse_ = false;
    block_->setIsCompletedClean(true);

    block_->setLocalZOrder(kCleaningZOrder);
    block_->setScale(block_->getScaleX() * kCleaningScaleUp,
                     block_->getScaleY() * kCleaningScaleUp);
    // This must stay ahead of the runAction calls below, as it would cancel the shrink and the
    // announcement too.
    block_->stopAllActions();

    playFlash();

    // The callback holds the state, so it survives until the shrink ends even if the block is
    // given another state meanwhile.
    const engine::RefPtr<PuzzleCleanState> self(this);
    block_->runAction(engine::Sequence::create(
        engine::EaseSineInOut::create(engine::ScaleTo::create(kShrinkTime, kShrinkScale)),
        engine::CallFunc::create([self] { self->afterCleanEnd(); })));

    // The cell is free at once, while the block is still shrinking on screen.
    MapHandle::getInstance()->setTileIsOccupancyed(block_->getTileCoordinate(), false, nullptr);

    // The announcement runs on the block at 0.3 s, before the 0.5 s shrink reaches afterCleanEnd.
    // A longer delay would depend on what the block does after its end.
    if (block_->getIsPushNotifiIfClean()) {
        block_->runAction(engine::Sequence::create(
            engine::DelayTime::create(kAnnounceDelay), engine::CallFunc::create([] {
                engine::Director* director = engine::Director::getInstance();
                director->getEventDispatcher()->dispatchCustomEvent(kCheckCanPutEvent);
                // The clear is over: pictures nobody shows any more may go.
                director->purgeCachedData();
            })));
    }
}

void PuzzleCleanState::playFlash() {
    engine::Node* parent = block_->getParent();
    if (parent == nullptr) {
        return;
    }
    PuzzleSprite* flash = PuzzleSprite::create(kFlashFile, true);
    if (flash == nullptr) {
        return;
    }
    const engine::Vec2 at = block_->getPosition();
    const int z = block_->getLocalZOrder();
    flash->setScale(kFlashStartScale);
    flash->setPosition(at);
    parent->addChild(flash, z + 1);

    char name[32];
    std::snprintf(name, sizeof name, "broke_s%02i.plist", cleanColor_);
    const std::string particle = PUtils::getParticleFilePathFromName(name);
    // The two sequences run side by side and both last 0.7 s: 0.1 + 0.6 for the burst and growth,
    // 0.4 + 0.3 for the wait and fade. Change one and the other must follow, or the flash is
    // removed while still growing. The particles get the flash's parent, not the flash, which
    // starts at a hundredth of its size.
    flash->runAction(engine::Sequence::create(
        engine::DelayTime::create(kFlashParticleDelay),
        engine::CallFuncN::create([particle, at, z](engine::Node* node) {
            ZTUtils::playParticle(particle, node->getParent(), z, true, false, at);
        }),
        engine::ScaleTo::create(kFlashGrowTime, 1.0f)));
    flash->runAction(engine::Sequence::create(
        engine::DelayTime::create(kFlashFadeDelay), engine::FadeOut::create(kFlashFadeTime),
        engine::Hide::create(), engine::RemoveSelf::create()));
}
