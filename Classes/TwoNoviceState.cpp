/*
 * Runs one tutorial stage from its board to the hand-over. execute puts the board up at once and,
 * after the guide delay, adds the shape aimed at the target cell and starts play. The completion
 * callbacks then record stage 2 as done, remove the guide and pass the scene to ThreeNoviceState.
 */
#include "TwoNoviceState.h"

#include <memory>

#include "MapHandle.h"
#include "P001.h"
#include "PUtils.h"
#include "ThreeNoviceState.h"

namespace {
const char* const kBoard = "game/tmx/game_novice_2.tmx";
const char* const kShape = "Shape017";
const CellCoord kTarget(4, 4);
}  // namespace

TwoNoviceState* TwoNoviceState::create() {
    return engine::create<TwoNoviceState>();
}

void TwoNoviceState::execute() {
    GameState::execute();
    if (scene_ == nullptr) {
        return;
    }
    initNoviceNode(kBoard);
    afterDelay(getDelayShowGuideTime(), [this] {
        // The stage may have ended (a new state) before its guide was due.
        if (scene_->getState() != this) {
            return;
        }
        initBlockLayer(
            kShape, MapHandle::getInstance()->getCenterWorldPosFromTileCoordinate(kTarget), true);
        beginPlayNovice();
    });
}

void TwoNoviceState::doEventNoviceCompletedCallBackBefore() {
    PUtils::setNoviceCompleted(2);
    removeGuideLayer();
}

void TwoNoviceState::doEventNoviceCompletedCallBack() {
    if (scene_ == nullptr) {
        return;
    }
    // The points of this stage are cleared before the next state takes over the scene.
    scene_->setGameScoreNum(0);
    resetScoreLabelValue();
    scene_->setState(ThreeNoviceState::create());
}
