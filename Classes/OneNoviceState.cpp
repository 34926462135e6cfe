/*
 * Runs the first tutorial stage on its own board with one piece and one target cell. When the
 * stage is completed, the scene calls the "before" hook, which records the stage, and then the
 * completion hook, which clears the score and hands the scene to TwoNoviceState.
 */
#include "OneNoviceState.h"

#include "MapHandle.h"
#include "P001.h"
#include "PUtils.h"
#include "ThemeLayer.h"
#include "TwoNoviceState.h"

namespace {
const char* const kBoard = "game/tmx/game_novice_1.tmx";
const char* const kShape = "Shape018";
const CellCoord kTarget(3, 4);
constexpr float kNextGuideDelay = 0.6f;
}  // namespace

OneNoviceState* OneNoviceState::create() {
    return engine::create<OneNoviceState>();
}

void OneNoviceState::execute() {
    GameState::execute();
    if (scene_ == nullptr) {
        return;
    }
    // The player may pick a look before the first drop.
    if (ThemeLayer* theme = scene_->getGameThemeLayer()) {
        theme->show();
    }
    initNoviceNode(kBoard);
    initBlockLayer(kShape, MapHandle::getInstance()->getCenterWorldPosFromTileCoordinate(kTarget),
                   true);
}

void OneNoviceState::doEventNoviceCompletedCallBackBefore() {
    // Recorded before the change of state, so a player who leaves in between starts at stage 2
    // next time.
    PUtils::setNoviceCompleted(1);
    removeGuideLayer();
}

void OneNoviceState::doEventNoviceCompletedCallBack() {
    if (scene_ == nullptr) {
        return;
    }
    // Points from the practice drop do not carry into the next stage.
    scene_->setGameScoreNum(0);
    resetScoreLabelValue();
    TwoNoviceState* next = TwoNoviceState::create();
    next->setDelayShowGuideTime(kNextGuideDelay);
    scene_->setState(next);
}
