#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Action;
class Node;

// Runs the actions of every node, keyed by target. Targets are stepped in the order they got
// their first action, and each target's actions in the order they were added. A target and its
// actions are retained while it has any.
//
// Everything may be called from inside an action (a call-back): removing the running action,
// other actions, or whole targets only marks them, and they are released after the frame's
// update; actions added during an update get their first step in the next one.
class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    // Starts `action` on `target`. `paused` applies only when the target has no actions yet.
    void addAction(Action* action, Node* target, bool paused);

    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    // The first action with the tag.
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);

    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActionsByTag(const Node* target, int tag) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;
    // Pauses every target that is running actions and returns them, for resumeTargets.
    std::vector<Node*> pauseAllRunningActions();
    void resumeTargets(const std::vector<Node*>& targets);

    // One frame: steps every action of every target that is not paused; finished actions stop
    // and are removed.
    void update(float dt);

private:
    struct Entry {
        Node* target = nullptr;        // null once the entry is dropped
        std::vector<Action*> actions;  // null slots are removed actions, compacted after update
        bool paused = false;
        bool holes = false;
    };

    Entry* find(const Node* target) const;
    // Takes the action out of its entry; its reference is given up later by releaseDetached().
    void detachAt(Entry* entry, size_t index);
    // Forgets the target and all its actions.
    void dropEntry(Entry* entry);
    // Outside an update: drops an emptied entry and gives up the references at once.
    void settle(Entry* entry);
    // Removes empty action slots and dropped entries.
    void compact();
    void releaseDetached();

    // Entries in stepping order; dropped ones are removed by compact().
    std::vector<std::unique_ptr<Entry>> entries_;
    std::unordered_map<const Node*, Entry*> byTarget_;
    // References to give up once no update is running (actions first, then targets).
    std::vector<Action*> releasedActions_;
    std::vector<Node*> releasedTargets_;
    // Swapped with the lists above while releasing, so their memory is reused frame after frame.
    std::vector<Action*> releasingActions_;
    std::vector<Node*> releasingTargets_;
    bool updating_ = false;
    bool releasing_ = false;
    bool needsCompact_ = false;
};

}  // namespace engine
