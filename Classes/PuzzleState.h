#pragma once

#include <string>

#include "StateBase.h"

class PuzzleSprite;

// The base of a block's states (normal, clear preview, being cleared).
class PuzzleState : public StateBase {
public:
    static constexpr int kNormal = 0;
    static constexpr int kChangeColor = 1;
    static constexpr int kClean = 2;

    // Resolves the block, then the base behaviour.
    void execute() override;
    void update(float dt) override { StateBase::update(dt); }

    virtual const std::string& getChangeFileName() const { return changeFileName_; }
    virtual void setChangeFileName(const std::string& file) { changeFileName_ = file; }
    virtual bool getIsBeginFuse() const { return isBeginFuse_; }
    virtual void setIsBeginFuse(bool on) { isBeginFuse_ = on; }
    virtual bool getIsNextBegin() const { return isNextBegin_; }
    virtual void setIsNextBegin(bool on) { isNextBegin_ = on; }
    // The clear animation has ended: hide the block and let it go 5 s later.
    virtual void afterCleanEnd();
    // Loads the current theme's picture of `file` (a day path) into the block unless it shows
    // it already.
    virtual void resetPuzzleSpriteFile(const std::string& file);
    virtual int getPuzzleStateType() const { return kNormal; }
    // Arms the fuse; the clear state animates.
    virtual void clean() { isBeginFuse_ = true; }

    PuzzleSprite* getBlock() const { return block_; }

protected:
    PuzzleState() = default;
    // The usual state object with its change file (create functions of the subclasses).
    template <typename S>
    static S* createWithChangeFile(const std::string& changeFile) {
        S* state = engine::create<S>();
        if (state != nullptr) {
            state->setChangeFileName(changeFile);
        }
        return state;
    }

    std::string changeFileName_;
    PuzzleSprite* block_ = nullptr;
    bool isBeginFuse_ = false;
    bool isNextBegin_ = false;
};
