/*
 * Keeps a list of entries, one per node with actions, and steps them in order once a frame.
 * addAction files an action under its target and starts it; update steps, stops and detaches what
 * has finished. Removal happens in stages: detachAt or dropEntry takes actions out of the
 * bookkeeping, compact closes the gaps, and releaseDetached gives up the references. While
 * updating_ is set the last two stages wait, so indices and pointers held by the running loop stay
 * usable when a call-back changes the lists.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

constexpr const char* kLogTag = "ActionManager";

}  // namespace

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    // During an update settle returns early, so the explicit releaseDetached that follows gives up
    // whatever this call left queued.
    removeAllActions();
    releaseDetached();
}

// A null target finds nothing, because addAction refuses null and dropEntry erases the key before
// clearing the entry's target.
ActionManager::Entry* ActionManager::find(const Node* target) const {
    auto it = byTarget_.find(target);
    return it != byTarget_.end() ? it->second : nullptr;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (action == nullptr || target == nullptr) {
        ENGINE_LOGE(kLogTag, "addAction needs an action and a target");
        return;
    }
    // The original target leads to the entry that would already hold this action. Starting it
    // twice would reset its progress in mid-run and list it in two places.
    if (Entry* owner = find(action->getOriginalTarget())) {
        if (std::find(owner->actions.begin(), owner->actions.end(), action) !=
            owner->actions.end()) {
            ENGINE_LOGE(kLogTag, "addAction: the action is already running; clone it instead");
            return;
        }
    }
    Entry* entry = find(target);
    if (entry == nullptr) {
        // Entries are held by pointer, so growing this vector during an update moves the pointers
        // but not the Entry objects that update and byTarget_ refer to.
        entries_.push_back(std::make_unique<Entry>());
        entry = entries_.back().get();
        entry->target = target;
        entry->paused = paused;
        // Balanced by the release of releasedTargets_: one reference per entry, however many
        // actions it holds.
        target->retain();
        byTarget_.emplace(target, entry);
    }
    action->retain();
    entry->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::detachAt(Entry* entry, size_t index) {
    Action* action = entry->actions[index];
    // The action is cut off from its run here, while the manager's reference to it lives on in
    // releasedActions_ until releaseDetached.
    action->abandon();
    if (updating_) {
        // The update loop may be inside this very action; keep the slots where they are.
        entry->actions[index] = nullptr;
        entry->holes = true;
        needsCompact_ = true;
    } else {
        entry->actions.erase(entry->actions.begin() + static_cast<std::ptrdiff_t>(index));
    }
    releasedActions_.push_back(action);
}

// The Entry object itself stays in entries_ with a null target until compact runs. If the node
// gets a new action before then, addAction makes a fresh entry at the end of the stepping order.
void ActionManager::dropEntry(Entry* entry) {
    for (Action* action : entry->actions) {
        if (action != nullptr) {
            action->abandon();
            releasedActions_.push_back(action);
        }
    }
    // An update loop standing in this entry sees the size drop to 0 and ends, which is why its
    // condition tests the current size as well as the saved count.
    entry->actions.clear();
    byTarget_.erase(entry->target);
    releasedTargets_.push_back(entry->target);
    entry->target = nullptr;
    needsCompact_ = true;
}

// Called after a removal, with null when no single entry needs checking. During an update it does
// nothing, since update compacts and releases at its end.
void ActionManager::settle(Entry* entry) {
    if (updating_) {
        return;
    }
    if (entry != nullptr && entry->target != nullptr && entry->actions.empty()) {
        dropEntry(entry);
    }
    releaseDetached();
}

void ActionManager::removeAllActions() {
    for (auto& entry : entries_) {
        if (entry->target != nullptr) {
            dropEntry(entry.get());
        }
    }
    settle(nullptr);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (Entry* entry = find(target)) {
        dropEntry(entry);
        settle(nullptr);
    }
}

void ActionManager::removeAction(Action* action) {
    if (action == nullptr) {
        return;
    }
    Entry* entry = find(action->getOriginalTarget());
    if (entry == nullptr) {
        return;
    }
    auto it = std::find(entry->actions.begin(), entry->actions.end(), action);
    if (it != entry->actions.end()) {
        detachAt(entry, static_cast<size_t>(it - entry->actions.begin()));
        settle(entry);
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* entry = find(target);
    if (entry == nullptr) {
        return;
    }
    for (size_t i = 0; i < entry->actions.size(); ++i) {
        Action* action = entry->actions[i];
        if (action != nullptr && action->getTag() == tag) {
            detachAt(entry, i);
            settle(entry);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Entry* entry = find(target);
    if (entry == nullptr) {
        return;
    }
    for (size_t i = 0; i < entry->actions.size();) {
        Action* action = entry->actions[i];
        if (action != nullptr && action->getTag() == tag) {
            // Outside an update the erase moves the next action into slot i, so i must not
            // advance. With tags 5, 5, 7 and tag 5 removed, i stays at 0 twice and moves on at the
            // 7.
            detachAt(entry, i);
            if (updating_) {
                ++i;  // the slot stays, emptied
            }
        } else {
            ++i;
        }
    }
    settle(entry);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (Entry* entry = find(target)) {
        for (Action* action : entry->actions) {
            if (action != nullptr && action->getTag() == tag) {
                return action;
            }
        }
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Entry* entry = find(target);
    if (entry == nullptr) {
        return 0;
    }
    // Slots emptied during the current update are still in the vector, so its size would count
    // removed actions too.
    return static_cast<size_t>(std::count_if(entry->actions.begin(), entry->actions.end(),
                                             [](Action* action) { return action != nullptr; }));
}

size_t ActionManager::getNumberOfRunningActionsByTag(const Node* target, int tag) const {
    Entry* entry = find(target);
    if (entry == nullptr) {
        return 0;
    }
    return static_cast<size_t>(std::count_if(
        entry->actions.begin(), entry->actions.end(),
        [tag](Action* action) { return action != nullptr && action->getTag() == tag; }));
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t count = 0;
    for (const auto& [target, entry] : byTarget_) {
        count += getNumberOfRunningActionsInTarget(target);
    }
    return count;
}

void ActionManager::pauseTarget(Node* target) {
    if (Entry* entry = find(target)) {
        entry->paused = true;
    }
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* entry = find(target)) {
        entry->paused = false;
    }
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Entry* entry = find(target);
    return entry != nullptr && entry->paused;
}

// Targets that were already paused are left out of the result, so handing it to resumeTargets does
// not wake them. The pointers carry no reference of their own.
std::vector<Node*> ActionManager::pauseAllRunningActions() {
    std::vector<Node*> paused;
    for (auto& entry : entries_) {
        if (entry->target != nullptr && !entry->paused &&
            getNumberOfRunningActionsInTarget(entry->target) > 0) {
            entry->paused = true;
            paused.push_back(entry->target);
        }
    }
    return paused;
}

void ActionManager::resumeTargets(const std::vector<Node*>& targets) {
    for (Node* target : targets) {
        // The pointer serves purely as a lookup key, so a node whose entry has gone since the
        // pause is skipped without being touched.
        resumeTarget(target);
    }
}

void ActionManager::update(float dt) {
    // A nested call would compact the lists under the outer loop and step actions twice in one
    // frame.
    if (updating_) {
        ENGINE_LOGE(kLogTag, "update called from inside an action: ignored");
        return;
    }
    if (needsCompact_) {
        compact();
    }
    updating_ = true;
    // Entries and actions added from here on wait for the next frame.
    const size_t entryCount = entries_.size();
    for (size_t i = 0; i < entryCount; ++i) {
        Entry* entry = entries_[i].get();
        if (entry->target == nullptr || entry->paused) {
            continue;
        }
        const size_t actionCount = entry->actions.size();
        // Removed slots stay in place as null, so if action 0 removes action 1, k = 1 finds null
        // and action 2 is still stepped at k = 2.
        for (size_t k = 0; k < actionCount && k < entry->actions.size(); ++k) {
            Action* action = entry->actions[k];
            if (action == nullptr) {
                continue;
            }
            action->step(dt);
            // The step may have removed this action, or every action of the target.
            if (k < entry->actions.size() && entry->actions[k] == action && action->isDone()) {
                action->stop();
                // stop() can run code that removes the action, so the slot is checked again;
                // detaching it twice would queue two releases for one retain. Comparing the
                // pointer is enough because the queued reference keeps the action alive until the
                // update is over.
                if (k < entry->actions.size() && entry->actions[k] == action) {
                    detachAt(entry, k);
                }
            }
            // A target paused or dropped by one of its own actions takes no further steps this
            // frame, even for actions later in its list.
            if (entry->target == nullptr || entry->paused) {
                break;
            }
        }
    }
    // Cleared before releasing, so that removals made by destructors take the direct path instead
    // of leaving holes for the next frame.
    updating_ = false;
    if (needsCompact_) {
        compact();
    }
    releaseDetached();
}

void ActionManager::compact() {
    for (auto& entry : entries_) {
        if (entry->target != nullptr && entry->holes) {
            auto& actions = entry->actions;
            actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
            entry->holes = false;
            if (actions.empty()) {
                // Sets the entry's target to null, so the erase below collects it in the same
                // pass. This also raises needsCompact_ again, which is why the flag is cleared
                // last.
                dropEntry(entry.get());
            }
        }
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const std::unique_ptr<Entry>& entry) {
                                      return entry->target == nullptr;
                                  }),
                   entries_.end());
    needsCompact_ = false;
}

void ActionManager::releaseDetached() {
    // Releasing may destroy nodes and actions whose destructors call back in here; the outer
    // call picks up whatever they add.
    if (releasing_) {
        return;
    }
    releasing_ = true;
    // Releasing an action can queue more actions or targets, so the loop runs until both lists are
    // empty.
    while (!releasedActions_.empty() || !releasedTargets_.empty()) {
        // The swap leaves the incoming list empty for call-backs to append to; appending to the
        // vector being walked could invalidate the iteration.
        releasingActions_.swap(releasedActions_);
        for (Action* action : releasingActions_) {
            action->release();
        }
        releasingActions_.clear();
        releasingTargets_.swap(releasedTargets_);
        for (Node* target : releasingTargets_) {
            target->release();
        }
        releasingTargets_.clear();
    }
    releasing_ = false;
}

}  // namespace engine
