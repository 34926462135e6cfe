#pragma once

#include "GameState.h"

// Tutorial stage 1: the theme panel first, then the first board with the guide at once.
class OneNoviceState : public GameState {
public:
    static OneNoviceState* create();

    void execute() override;
    void doEventNoviceCompletedCallBackBefore() override;
    void doEventNoviceCompletedCallBack() override;
    int getGameStateType() override { return kTypeNoviceOne; }

protected:
    friend class engine::Creator;
    OneNoviceState() = default;
};
