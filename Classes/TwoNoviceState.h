#pragma once

#include "GameState.h"

// Tutorial stage 2: the second board, its guide after a short wait.
class TwoNoviceState : public GameState {
public:
    static TwoNoviceState* create();

    void execute() override;
    void doEventNoviceCompletedCallBackBefore() override;
    void doEventNoviceCompletedCallBack() override;
    int getGameStateType() override { return kTypeNoviceTwo; }

protected:
    friend class engine::Creator;
    TwoNoviceState() = default;
};
