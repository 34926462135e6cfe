#include "ThreeNoviceState.h"

#include "FBEventHelper.h"
#include "GameNormalState.h"
#include "MapHandle.h"
#include "P001.h"
#include "PUtils.h"

namespace {
const char* const kBoard = "game/tmx/game_novice_3.tmx";
const char* const kShape = "Shape023";
const CellCoord kTarget(5, 4);
}  // namespace

ThreeNoviceState* ThreeNoviceState::create() {
    return engine::create<ThreeNoviceState>();
}

bool ThreeNoviceState::init() {
    if (!GameState::init()) {
        return false;
    }
    // The first real game follows the last stage at once.
    setDelayChangeState(0);
    return true;
}

void ThreeNoviceState::execute() {
    GameState::execute();
    if (scene_ == nullptr) {
        return;
    }
    initNoviceNode(kBoard);
    initBlockLayer(kShape, MapHandle::getInstance()->getCenterWorldPosFromTileCoordinate(kTarget),
                   false);
}

void ThreeNoviceState::doEventNoviceCompletedCallBack() {
    if (scene_ == nullptr) {
        return;
    }
    FBEventHelper::logCustomEvent("Tutorial Complete");
    PUtils::setNoviceCompleted(3);
    P001* play = scene_;
    play->initFirstBlockLayer(0);
    // Last: this state ends here.
    play->setState(GameNormalState::create());
}

void ThreeNoviceState::doEventNovice3ResetCallBack() {
    if (scene_ == nullptr) {
        return;
    }
    // A restart from the pause dialog: the tutorial ends as after the stage, but the new game
    // that follows deals and counts the first tray itself, so it is not dealt (and counted) here.
    FBEventHelper::logCustomEvent("Tutorial Complete");
    PUtils::setNoviceCompleted(3);
    scene_->setState(GameNormalState::create());
}
