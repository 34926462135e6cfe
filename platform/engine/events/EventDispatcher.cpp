/*
 * Delivers touch, keyboard and custom events to listeners grouped by listener ID. dispatchEvent
 * asks orderedListeners for a sorted copy of a group and calls those that canReceive accepts at
 * that moment. Callbacks may add or remove listeners or dispatch again: while inDispatch_ is above
 * zero, such changes wait in toAdd_ and removed_, and cleanupRemoved settles them when the
 * outermost dispatch ends. A reference taken in addListener keeps a listener alive until then, so
 * the raw pointers in the sorted copies stay valid.
 */
#include "engine/events/EventDispatcher.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchAllAtOnce.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/EventTouch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

namespace engine {
namespace {

constexpr const char* kLogTag = "EventDispatcher";

// Scene-graph listeners of running nodes outside the running scene come after all others.
constexpr uint64_t kOutsideScene = 0;

// std::remove only shifts the kept pointers forward; erase then cuts the tail. A listener that is
// not in the list changes nothing.
void eraseFrom(std::vector<EventListener*>& list, const EventListener* listener) {
    list.erase(std::remove(list.begin(), list.end(), listener), list.end());
}

// A listener is added once (a second registration wants a clone) and only with its callbacks set.
bool readyToAdd(const EventListener* listener) {
    if (listener->isRegistered()) {
        ENGINE_LOGE(kLogTag, "listener is already registered; add a clone() instead");
        return false;
    }
    return listener->checkAvailable();
}

}  // namespace

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
    // Nothing is dispatching any more; drop every reference held.
    inDispatch_ = 0;
    // With the counter at zero, listed listeners are detached and released at once. Those still
    // waiting in toAdd_ are only marked unregistered here, and cleanupRemoved then releases them.
    removeAllEventListeners();
    cleanupRemoved();
}

// --- adding ---

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (listener == nullptr || node == nullptr) {
        ENGINE_LOGE(kLogTag, "addEventListenerWithSceneGraphPriority: null listener or node");
        return;
    }
    if (!readyToAdd(listener)) {
        return;
    }
    // A set node_ is what marks a scene-graph listener from here on; fixed-priority listeners have
    // it null.
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    // A node paused by hand has its scheduler target paused too.
    listener->paused_ =
        !node->isRunning() || Director::getInstance()->getScheduler()->isTargetPaused(node);
    addListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener,
                                                        int fixedPriority) {
    if (listener == nullptr) {
        ENGINE_LOGE(kLogTag, "addEventListenerWithFixedPriority: null listener");
        return;
    }
    // Zero is kept out so that orderedListeners can split the fixed listeners cleanly into those
    // before and those after the scene graph.
    if (fixedPriority == 0) {
        ENGINE_LOGE(kLogTag, "fixed priority 0 belongs to the scene graph; listener ignored");
        return;
    }
    if (!readyToAdd(listener)) {
        return;
    }
    listener->node_ = nullptr;
    listener->fixedPriority_ = fixedPriority;
    // Pausing reaches listeners through their node, so a fixed listener has to start unpaused;
    // nothing would resume it later.
    listener->paused_ = false;
    addListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(
    const std::string& eventName, const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    // Priority 1 places the listener after the scene graph and ahead of fixed listeners with a
    // higher number.
    addEventListenerWithFixedPriority(listener, 1);
    // readyToAdd may have refused the listener, in which case the caller gets null instead of one
    // that will not be called.
    return listener->isRegistered() ? listener : nullptr;
}

void EventDispatcher::addListener(EventListener* listener) {
    // This reference belongs to the dispatcher and is given back in removeEventListener or
    // cleanupRemoved.
    listener->retain();
    listener->registered_ = true;
    // The rising number settles ties between equal fixed priorities: first added, first called.
    listener->arrival_ = nextArrival_++;
    // A listener added from a callback gets no events until the outermost dispatch has ended, not
    // even from dispatches nested inside it.
    if (inDispatch_ > 0) {
        toAdd_.push_back(listener);
    } else {
        forceAddListener(listener);
    }
}

// Files the listener under its ID. Only the fixed list has a dirty flag, because scene-graph order
// depends on the nodes and is worked out anew when listeners are gathered.
void EventDispatcher::forceAddListener(EventListener* listener) {
    ListenerList& list = listeners_[listener->listenerID_];
    if (listener->node_ == nullptr) {
        list.fixed.push_back(listener);
        list.fixedDirty = true;
    } else {
        list.sceneGraph.push_back(listener);
        // The second index, by node, serves pausing and removal by target and tells
        // computeSceneGraphOrder which nodes matter.
        nodeListeners_[listener->node_].push_back(listener);
    }
}

// --- removing ---

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (listener == nullptr || !listener->registered_) {
        return;
    }
    // Cleared at once, even if the rest waits, so canReceive turns the listener away for the
    // remainder of a running dispatch and a second removal does nothing.
    listener->registered_ = false;
    auto pending = std::find(toAdd_.begin(), toAdd_.end(), listener);
    if (pending != toAdd_.end()) {
        // Never made it into the lists; the flush after dispatch lets it go.
        return;
    }
    // Dispatch loops further up the stack may still hold this pointer, so detaching and releasing
    // have to wait.
    if (inDispatch_ > 0) {
        removed_.push_back(listener);
        return;
    }
    // Detach comes first because the release may destroy the listener.
    detachListener(listener);
    listener->release();
}

// Takes the listener out of both indexes without touching its reference count; the caller releases
// it. node_ is needed as the key to the second index and so is cleared only after that lookup.
void EventDispatcher::detachListener(EventListener* listener) {
    auto found = listeners_.find(listener->listenerID_);
    if (found != listeners_.end()) {
        eraseFrom(found->second.fixed, listener);
        eraseFrom(found->second.sceneGraph, listener);
        // Empty groups are dropped, as are empty node entries below, so the presence of a node in
        // nodeListeners_ means it has listeners.
        if (found->second.fixed.empty() && found->second.sceneGraph.empty()) {
            listeners_.erase(found);
        }
    }
    if (listener->node_ != nullptr) {
        auto byNode = nodeListeners_.find(listener->node_);
        if (byNode != nodeListeners_.end()) {
            eraseFrom(byNode->second, listener);
            if (byNode->second.empty()) {
                nodeListeners_.erase(byNode);
            }
        }
        listener->node_ = nullptr;
    }
    if (listener->type_ == EventListener::Type::TOUCH_ONE_BY_ONE) {
        // Forgets claimed touches, so a listener that is added again does not start out owning old
        // ones.
        static_cast<EventListenerTouchOneByOne*>(listener)->claimedTouches_.clear();
    }
}

void EventDispatcher::removeListenersIf(const std::function<bool(EventListener*)>& predicate) {
    // Matches are gathered first because removeEventListener can erase from the very lists and map
    // being walked.
    std::vector<EventListener*> matching;
    for (auto& [id, list] : listeners_) {
        for (EventListener* l : list.fixed) {
            if (l->registered_ && predicate(l)) {
                matching.push_back(l);
            }
        }
        for (EventListener* l : list.sceneGraph) {
            if (l->registered_ && predicate(l)) {
                matching.push_back(l);
            }
        }
    }
    // Listeners waiting to be added are in neither index, so they are searched separately.
    for (EventListener* l : toAdd_) {
        if (l->registered_ && predicate(l)) {
            matching.push_back(l);
        }
    }
    for (EventListener* l : matching) {
        removeEventListener(l);
    }
}

void EventDispatcher::removeEventListenersForType(EventListener::Type type) {
    removeListenersIf([type](EventListener* l) { return l->type_ == type; });
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    if (target == nullptr) {
        return;
    }
    std::vector<Node*> targets;
    collectTargets(target, recursive, targets);
    for (Node* node : targets) {
        std::vector<EventListener*> matching;
        auto byNode = nodeListeners_.find(node);
        if (byNode != nodeListeners_.end()) {
            // A copy, since removing a listener outside a dispatch edits this vector and may erase
            // its map entry.
            matching = byNode->second;
        }
        for (EventListener* l : toAdd_) {
            if (l->node_ == node) {
                matching.push_back(l);
            }
        }
        for (EventListener* l : matching) {
            removeEventListener(l);
        }
    }
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    removeListenersIf([&eventName](EventListener* l) {
        // The ID of a custom listener is its event name. The type is checked as well so that
        // another kind of listener with an equal ID stays.
        return l->type_ == EventListener::Type::CUSTOM && l->listenerID_ == eventName;
    });
}

void EventDispatcher::removeAllEventListeners() {
    removeListenersIf([](EventListener*) { return true; });
}

// Settles the changes put off during a dispatch and must run only when no dispatch loop is active.
// Each queue is swapped into a local first, so code run by a release cannot alter the vector being
// walked.
void EventDispatcher::cleanupRemoved() {
    std::vector<EventListener*> removed;
    removed.swap(removed_);
    for (EventListener* l : removed) {
        detachListener(l);
        l->release();
    }
    std::vector<EventListener*> added;
    added.swap(toAdd_);
    for (EventListener* l : added) {
        if (l->registered_) {
            forceAddListener(l);
        } else {
            // Removed before it was ever listed: there is nothing to detach, only the node pointer
            // to clear and the reference to give back.
            l->node_ = nullptr;
            l->release();
        }
    }
}

// --- pausing and priorities ---

void EventDispatcher::collectTargets(Node* target, bool recursive, std::vector<Node*>& out) const {
    // The target comes first, then each child followed by its own descendants.
    out.push_back(target);
    if (recursive) {
        for (Node* child : target->getChildren()) {
            collectTargets(child, true, out);
        }
    }
}

// Sets the flag on listeners that exist now, listed or waiting. One added later takes its state
// from the node when it is added. canReceive reads the flag before each call, so a pause made in a
// callback already affects listeners further down the same dispatch.
void EventDispatcher::setPausedForTarget(Node* target, bool recursive, bool paused) {
    if (target == nullptr) {
        return;
    }
    std::vector<Node*> targets;
    collectTargets(target, recursive, targets);
    for (Node* node : targets) {
        auto byNode = nodeListeners_.find(node);
        if (byNode != nodeListeners_.end()) {
            for (EventListener* l : byNode->second) {
                l->paused_ = paused;
            }
        }
        for (EventListener* l : toAdd_) {
            if (l->node_ == node) {
                l->paused_ = paused;
            }
        }
    }
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    setPausedForTarget(target, recursive, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    setPausedForTarget(target, recursive, false);
}

void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    if (listener == nullptr || !listener->registered_) {
        return;
    }
    if (listener->node_ != nullptr) {
        ENGINE_LOGE(kLogTag, "setPriority: a scene-graph listener has no fixed priority");
        return;
    }
    if (fixedPriority == 0) {
        ENGINE_LOGE(kLogTag, "setPriority: 0 belongs to the scene graph; ignored");
        return;
    }
    listener->fixedPriority_ = fixedPriority;
    // The sort happens at the next gathering, and a dispatch loop already running keeps its old
    // order. A listener still waiting in toAdd_ needs no mark, because forceAddListener sets one.
    auto found = listeners_.find(listener->listenerID_);
    if (found != listeners_.end()) {
        found->second.fixedDirty = true;
    }
}

bool EventDispatcher::hasEventListener(const EventListener::ListenerID& listenerID) const {
    return getListenerCount(listenerID) > 0;
}

size_t EventDispatcher::getListenerCount(const EventListener::ListenerID& listenerID) const {
    size_t count = 0;
    auto found = listeners_.find(listenerID);
    if (found != listeners_.end()) {
        for (const EventListener* l : found->second.fixed) {
            // Listeners removed during a dispatch stay in the lists until cleanup, so only
            // registered ones count.
            count += l->registered_ ? 1 : 0;
        }
        for (const EventListener* l : found->second.sceneGraph) {
            count += l->registered_ ? 1 : 0;
        }
    }
    for (const EventListener* l : toAdd_) {
        count += (l->registered_ && l->listenerID_ == listenerID) ? 1 : 0;
    }
    return count;
}

// --- ordering ---

// Numbers the nodes that own listeners in drawing order: ascending global z, then visit order
// (negative-z children, the node, the other children). Drawn later = touched first.
void EventDispatcher::computeSceneGraphOrder() {
    // The order is worked out at most once per outermost dispatch, which resets the flag. Nodes
    // moved by a callback take their new place from the next outermost dispatch on.
    if (nodeOrderValid_) {
        return;
    }
    nodeOrderValid_ = true;
    nodeOrder_.clear();
    Scene* scene = Director::getInstance()->getRunningScene();
    // nodeOrder_ is left empty here, so orderedListeners ranks every scene-graph listener as
    // outside the scene.
    if (scene == nullptr || nodeListeners_.empty()) {
        return;
    }
    struct Visited {
        float globalZ;
        uint64_t visitIndex;
        const Node* node;
    };
    std::vector<Visited> visited;
    uint64_t index = 0;
    // Held in a std::function so that the lambda can call itself.
    std::function<void(Node*)> visit = [&](Node* node) {
        // The split below into negative and other children relies on this sort.
        node->sortAllChildren();
        const auto& children = node->getChildren();
        size_t i = 0;
        for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
            visit(children[i]);
        }
        if (nodeListeners_.count(node) != 0) {
            visited.push_back({node->getGlobalZOrder(), index++, node});
        }
        for (; i < children.size(); ++i) {
            visit(children[i]);
        }
    };
    visit(scene);
    // Being stable, the sort keeps visit order among equal global z. If a scene, its child A at
    // local z -1 and its child B at 2 all own listeners, they number A 1, scene 2, B 3; giving A a
    // global z of 5 makes it B 2, A 3 and scene 1.
    std::stable_sort(visited.begin(), visited.end(),
                     [](const Visited& a, const Visited& b) { return a.globalZ < b.globalZ; });
    for (size_t i = 0; i < visited.size(); ++i) {
        // Numbering starts at 1 because 0 is kOutsideScene.
        nodeOrder_[visited[i].node] = i + 1;
    }
}

// Returns a copy in calling order: negative fixed priorities, scene-graph listeners from the
// topmost node down, then positive fixed priorities. Fixed -2, 5 and 1 with nodes numbered 1 and 3
// give -2, node 3, node 1, 1, 5. Being a copy, it is not disturbed when a callback changes the
// lists.
std::vector<EventListener*> EventDispatcher::orderedListeners(const EventListener::ListenerID& id) {
    std::vector<EventListener*> ordered;
    auto found = listeners_.find(id);
    if (found == listeners_.end()) {
        return ordered;
    }
    ListenerList& list = found->second;
    // Sorting waits until the order is needed, so several additions in a row cost one sort.
    if (list.fixedDirty) {
        std::stable_sort(list.fixed.begin(), list.fixed.end(),
                         [](const EventListener* a, const EventListener* b) {
                             if (a->fixedPriority_ != b->fixedPriority_) {
                                 return a->fixedPriority_ < b->fixedPriority_;
                             }
                             return a->arrival_ < b->arrival_;
                         });
        list.fixedDirty = false;
    }
    std::vector<EventListener*> sceneGraph = list.sceneGraph;
    if (!sceneGraph.empty()) {
        computeSceneGraphOrder();
        auto orderOf = [this](const EventListener* l) {
            auto at = nodeOrder_.find(l->node_);
            return at == nodeOrder_.end() ? kOutsideScene : at->second;
        };
        // Descending, so what is drawn last is asked first. Listeners on the same node compare
        // equal and keep the order they were listed in.
        std::stable_sort(sceneGraph.begin(), sceneGraph.end(),
                         [&orderOf](const EventListener* a, const EventListener* b) {
                             return orderOf(a) > orderOf(b);
                         });
    }
    ordered.reserve(list.fixed.size() + sceneGraph.size());
    // No fixed listener has priority 0, so everything before this point is negative. With no
    // positive ones it equals end() and the last insert adds nothing.
    auto firstPositive = std::find_if(list.fixed.begin(), list.fixed.end(),
                                      [](const EventListener* l) { return l->fixedPriority_ > 0; });
    ordered.insert(ordered.end(), list.fixed.begin(), firstPositive);
    ordered.insert(ordered.end(), sceneGraph.begin(), sceneGraph.end());
    ordered.insert(ordered.end(), firstPositive, list.fixed.end());
    return ordered;
}

// Asked right before each call, since an earlier callback may have changed the answer. registered_
// is tested first, so the node of a listener already removed is not dereferenced.
bool EventDispatcher::canReceive(const EventListener* listener) {
    return listener->registered_ && listener->enabled_ && !listener->paused_ &&
           (listener->node_ == nullptr || listener->node_->isRunning());
}

// --- dispatching ---

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    // The event lives on the stack and delivery finishes before this returns, so a listener must
    // not keep the event pointer.
    EventCustom event(eventName);
    event.setUserData(userData);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchEvent(Event* event) {
    // Switching the dispatcher off silences touches and keys, while custom events still go out.
    if (event == nullptr || (!enabled_ && event->getType() != Event::Type::CUSTOM)) {
        return;
    }
    // Only the outermost dispatch discards the node order; nested ones share it.
    if (inDispatch_++ == 0) {
        nodeOrderValid_ = false;
    }
    switch (event->getType()) {
        case Event::Type::TOUCH:
            dispatchTouchEvent(static_cast<EventTouch*>(event));
            break;
        case Event::Type::KEYBOARD: {
            auto* key = static_cast<EventKeyboard*>(event);
            for (EventListener* l : orderedListeners(EventListenerKeyboard::LISTENER_ID)) {
                if (!canReceive(l)) {
                    continue;
                }
                auto* keyboard = static_cast<EventListenerKeyboard*>(l);
                event->setCurrentTarget(l->node_);
                if (key->isPressed() && keyboard->onKeyPressed) {
                    keyboard->onKeyPressed(key->getKeyCode(), event);
                } else if (!key->isPressed() && keyboard->onKeyReleased) {
                    keyboard->onKeyReleased(key->getKeyCode(), event);
                }
                if (event->isStopped()) {
                    break;
                }
            }
            break;
        }
        case Event::Type::CUSTOM: {
            auto* custom = static_cast<EventCustom*>(event);
            for (EventListener* l : orderedListeners(custom->getEventName())) {
                // The group is looked up by event name, which could equal the ID of another
                // listener kind; the type check protects the cast below.
                if (!canReceive(l) || l->type_ != EventListener::Type::CUSTOM) {
                    continue;
                }
                event->setCurrentTarget(l->node_);
                static_cast<EventListenerCustom*>(l)->callback_(custom);
                if (event->isStopped()) {
                    break;
                }
            }
            break;
        }
    }
    // The event can outlive the dispatch, so it must not go on pointing at the last node called.
    event->setCurrentTarget(nullptr);
    // Cleanup waits for the outermost dispatch, because outer loops still walk raw listener
    // pointers.
    if (--inDispatch_ == 0) {
        cleanupRemoved();
    }
}

// Works in two passes. Each touch is first offered to the one-by-one listeners in turn; whatever
// they do not swallow goes to the all-at-once listeners as a group. Both orders are fixed before
// the first callback runs.
void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    const TouchPhase phase = event->getPhase();
    const std::vector<EventListener*> oneByOne =
        orderedListeners(EventListenerTouchOneByOne::LISTENER_ID);
    const std::vector<EventListener*> allAtOnce =
        orderedListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
    std::vector<Touch*> remaining = event->getTouches();

    for (Touch* touch : event->getTouches()) {
        if (event->isStopped()) {
            break;
        }
        for (EventListener* l : oneByOne) {
            if (!canReceive(l)) {
                continue;
            }
            auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
            event->setCurrentTarget(l->node_);
            bool claimed = false;
            if (phase == TouchPhase::BEGAN) {
                // Returning true claims the touch, and only a claim brings this listener the later
                // moves and the end of that touch.
                claimed = listener->onTouchBegan && listener->onTouchBegan(touch, event);
                // A listener that removed itself while answering does not keep the touch.
                claimed = claimed && listener->registered_;
                if (claimed) {
                    listener->claimedTouches_.push_back(touch);
                }
            } else {
                auto& owned = listener->claimedTouches_;
                auto at = std::find(owned.begin(), owned.end(), touch);
                if (at != owned.end()) {
                    claimed = true;
                    if (phase == TouchPhase::MOVED) {
                        if (listener->onTouchMoved) {
                            listener->onTouchMoved(touch, event);
                        }
                    } else {
                        // Erased before the handler runs, because the handler may change the list,
                        // for instance through a nested dispatch, and leave the iterator invalid.
                        owned.erase(at);
                        auto& handler = phase == TouchPhase::ENDED ? listener->onTouchEnded
                                                                   : listener->onTouchCancelled;
                        if (handler) {
                            handler(touch, event);
                        }
                    }
                }
            }
            if (event->isStopped()) {
                break;
            }
            // Swallowing ends the search for this touch and hides it from the second pass. If
            // touches A and B begin and a swallowing listener claims only A, the all-at-once
            // listeners receive just B. A claim without swallowing lets listeners further down
            // claim the same touch too.
            if (claimed && listener->registered_ && listener->swallowTouches_) {
                remaining.erase(std::remove(remaining.begin(), remaining.end(), touch),
                                remaining.end());
                break;
            }
        }
    }

    if (phase == TouchPhase::ENDED || phase == TouchPhase::CANCELLED) {
        // Listeners paused or disabled mid-touch must not keep a finger that is gone.
        for (EventListener* l : oneByOne) {
            // Goes through the whole sorted copy, including listeners that canReceive refused or
            // that a stopped event did not reach.
            auto& owned = static_cast<EventListenerTouchOneByOne*>(l)->claimedTouches_;
            for (Touch* touch : event->getTouches()) {
                owned.erase(std::remove(owned.begin(), owned.end(), touch), owned.end());
            }
        }
    }

    if (remaining.empty() || event->isStopped()) {
        return;
    }
    for (EventListener* l : allAtOnce) {
        if (!canReceive(l)) {
            continue;
        }
        auto* listener = static_cast<EventListenerTouchAllAtOnce*>(l);
        event->setCurrentTarget(l->node_);
        // Points at the listener's own callback instead of copying the function object; which one
        // depends only on the phase.
        const EventListenerTouchAllAtOnce::Callback* handler = nullptr;
        switch (phase) {
            case TouchPhase::BEGAN:
                handler = &listener->onTouchesBegan;
                break;
            case TouchPhase::MOVED:
                handler = &listener->onTouchesMoved;
                break;
            case TouchPhase::ENDED:
                handler = &listener->onTouchesEnded;
                break;
            case TouchPhase::CANCELLED:
                handler = &listener->onTouchesCancelled;
                break;
        }
        // A listener need not handle every phase, so an empty callback is passed over.
        if (*handler) {
            (*handler)(remaining, event);
        }
        if (event->isStopped()) {
            break;
        }
    }
}

}  // namespace engine
