#pragma once

#include <utility>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

// Mixed into a node class beside its node base: holds the node's current state of type T and
// switches it. The node releases its state when it goes away (releaseState in its destructor).
template <typename T>
class StateControl {
public:
    // The old state's onExit runs before the new one's onEnter. The state must not be null.
    virtual void setState(T* state) {
        engine::RefPtr<T> next(state);  // the old and new state may be the same object
        releaseState();
        state_ = std::move(next);
        state_->initContentNode(dynamic_cast<engine::Node*>(this));
        state_->onEnter();
    }
    virtual void releaseState() {
        if (state_ != nullptr) {
            engine::RefPtr<T> old = std::move(state_);
            old->onExit();
        }
    }
    virtual T* getState() const { return state_.get(); }
    // Declared last so that the three operations above come first in the virtual table.
    virtual ~StateControl() = default;

protected:
    StateControl() = default;

private:
    engine::RefPtr<T> state_;
};
