#pragma once

#include "PuzzleState.h"
#include "PuzzleTypes.h"

// The block is being cleared: it flashes in the colour of the piece that completed its line,
// bursts into that colour's particles and shrinks away.
class PuzzleCleanState : public PuzzleState {
public:
    // Event posted once the cells of a clear are free, so the scene re-examines the tray.
    static constexpr const char* kCheckCanPutEvent = "checkCanPutBlockLayer";
    static constexpr float kAnnounceDelay = 0.3f;

    static PuzzleCleanState* create(const std::string& changeFile, ItemColor cleanColor);
    void execute() override;
    int getPuzzleStateType() const override { return kClean; }
    // The clear animation; a block is animated once.
    void clean() override;

    virtual ItemColor getCleanColor() const { return cleanColor_; }
    virtual void setCleanColor(ItemColor color) { cleanColor_ = color; }

private:
    void playFlash();

    ItemColor cleanColor_ = 3;
};
