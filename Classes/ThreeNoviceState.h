#pragma once

#include "GameState.h"

// Tutorial stage 3: the third board without a guide; its end starts the first real game on
// the board and with the score the stage left.
class ThreeNoviceState : public GameState {
public:
    static ThreeNoviceState* create();

    bool init() override;
    void execute() override;
    void doEventNoviceCompletedCallBack() override;
    void doEventNovice3ResetCallBack() override;
    int getGameStateType() override { return kTypeNoviceThree; }

protected:
    friend class engine::Creator;
    ThreeNoviceState() = default;
};
