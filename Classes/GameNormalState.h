#pragma once

#include "GameState.h"

// Normal play: the base behaviour only.
class GameNormalState : public GameState {
public:
    static GameNormalState* create();

    int getGameStateType() override { return kTypeNormal; }

protected:
    friend class engine::Creator;
    GameNormalState() = default;
};
