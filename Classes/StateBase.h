#pragma once

#include "engine/base/Ref.h"

namespace engine {
class Node;
}

// A behaviour of a node that gets a per-frame update while it is the node's current state.
class StateBase : public engine::Ref {
public:
    ~StateBase() override;
    virtual bool init() { return true; }
    // Starts the per-frame update, then runs execute().
    virtual void onEnter();
    // Elapsed time back to 0; the update stops.
    virtual void onExit();
    virtual void execute() {}
    virtual void initContentNode(engine::Node* node) { contentNode_ = node; }
    virtual void update(float dt) { elapsedTime_ += dt; }

    float getElapsedTime() const { return elapsedTime_; }
    engine::Node* getContentNode() const { return contentNode_; }
    bool isUpdating() const { return updating_; }

protected:
    StateBase() = default;

private:
    float elapsedTime_ = 0;
    engine::Node* contentNode_ = nullptr;  // the owner; not retained
    bool updating_ = false;
};
