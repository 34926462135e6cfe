#include "GameNormalState.h"

GameNormalState* GameNormalState::create() {
    auto* state = new GameNormalState();
    if (!state->init()) {
        delete state;
        return nullptr;
    }
    state->autorelease();
    return state;
}
