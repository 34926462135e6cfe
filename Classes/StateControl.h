#pragma once

#include "engine/scene/Node.h"

// Mixed into a node class beside its node base: holds the node's current state of type T and
// switches it. The node releases its state when it goes away (releaseState in its destructor).
template <typename T>
class StateControl {
public:
    // The old state's onExit runs before the new one's onEnter. The state must not be null.
    virtual void setState(T* state) {
        state->retain();  // the old and new state may be the same object
        releaseState();
        state_ = state;
        state_->initContentNode(dynamic_cast<engine::Node*>(this));
        state_->onEnter();
    }
    virtual void releaseState() {
        if (state_ != nullptr) {
            T* old = state_;
            state_ = nullptr;
            old->onExit();
            old->release();
        }
    }
    virtual T* getState() const { return state_; }
    // Declared last so that the three operations above come first in the virtual table.
    virtual ~StateControl() = default;

protected:
    StateControl() = default;

private:
    T* state_ = nullptr;  // retained
};
