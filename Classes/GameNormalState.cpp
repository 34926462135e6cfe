/*
 * Makes the normal-play state through the engine's creation helper.
 */
#include "GameNormalState.h"

GameNormalState* GameNormalState::create() {
    return engine::create<GameNormalState>();
}
