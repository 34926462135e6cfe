#pragma once

#include <gtest/gtest.h>

#include "backend/testing/HarnessTest.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace engine {
namespace testing {

// A private action manager stepped by hand in 1/60 s frames, and one node to act on.
class ActionsTest : public HarnessTest {
protected:
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override {
        manager = new ActionManager();
        node = Node::create();
    }
    void TearDown() override {
        manager->release();
        node.reset();
    }

    Action* run(Action* action) { return run(action, node); }
    Action* run(Action* action, Node* target) {
        manager->addAction(action, target, false);
        return action;
    }
    void frames(int count, float dt = kFrame) {
        for (int i = 0; i < count; ++i) {
            manager->update(dt);
        }
    }
    // Steps until the target has no actions left (at most `limit` frames); returns the frames.
    int runToEnd(float dt = kFrame, Node* target = nullptr, int limit = 100000) {
        Node* t = target != nullptr ? target : node.get();
        int count = 0;
        while (manager->getNumberOfRunningActionsInTarget(t) > 0 && count < limit) {
            manager->update(dt);
            ++count;
        }
        return count;
    }
    size_t running(Node* target = nullptr) const {
        return manager->getNumberOfRunningActionsInTarget(target != nullptr ? target : node.get());
    }

    ActionManager* manager = nullptr;
    RefPtr<Node> node;
};

// A node that tells when it is destroyed.
class TrackedNode : public Node {
public:
    static TrackedNode* create(bool* destroyed) {
        auto* node = new TrackedNode(destroyed);
        node->init();
        node->autorelease();
        return node;
    }
    ~TrackedNode() override { *destroyed_ = true; }

private:
    explicit TrackedNode(bool* destroyed) : destroyed_(destroyed) { *destroyed_ = false; }
    bool* destroyed_;
};

}  // namespace testing
}  // namespace engine
