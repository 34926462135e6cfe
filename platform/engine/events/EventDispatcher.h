#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/events/EventListener.h"

namespace engine {

class Event;
class EventCustom;
class EventListenerCustom;
class EventTouch;
class Node;

// Delivers events to listeners in priority order: fixed priorities below 0 (lowest first), then
// scene-graph listeners (the node drawn on top first: higher global z, then later in visit
// order), then fixed priorities above 0. Listeners of paused or not-running nodes get nothing.
// Adding or removing listeners while an event is being dispatched is safe: additions take part
// from the next event on, removed listeners get nothing more.
class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // The listener follows the node's place in the scene graph. Retained.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Priority 0 is the scene graph's and is refused. Retained.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // A fixed-priority (1) listener for a custom event name.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForType(EventListener::Type type);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeCustomEventListeners(const std::string& eventName);
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);

    // For fixed-priority listeners only.
    void setPriority(EventListener* listener, int fixedPriority);

    // While disabled no touch or key reaches a listener (scene transitions switch it off).
    // Custom events still go out: host and game notifications must not be lost to a fade.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    bool hasEventListener(const EventListener::ListenerID& listenerID) const;
    // Registered listeners (scene-graph and fixed) for an id, in no particular order.
    size_t getListenerCount(const EventListener::ListenerID& listenerID) const;

private:
    struct ListenerList {
        std::vector<EventListener*> fixed;       // sorted by priority, then arrival
        std::vector<EventListener*> sceneGraph;  // in order of arrival
        bool fixedDirty = false;
    };

    void addListener(EventListener* listener);
    void forceAddListener(EventListener* listener);
    void detachListener(EventListener* listener);
    void removeListenersIf(const std::function<bool(EventListener*)>& predicate);
    void cleanupRemoved();
    std::vector<EventListener*> orderedListeners(const EventListener::ListenerID& id);
    void computeSceneGraphOrder();
    void dispatchTouchEvent(EventTouch* event);
    void collectTargets(Node* target, bool recursive, std::vector<Node*>& out) const;
    // Pauses or resumes the listeners of target (and its subtree when recursive), queued ones too.
    void setPausedForTarget(Node* target, bool recursive, bool paused);
    static bool canReceive(const EventListener* listener);

    std::unordered_map<EventListener::ListenerID, ListenerList> listeners_;
    std::unordered_map<const Node*, std::vector<EventListener*>> nodeListeners_;
    std::vector<EventListener*> toAdd_;
    std::vector<EventListener*> removed_;
    std::unordered_map<const Node*, uint64_t> nodeOrder_;
    // The order is worked out once per outermost dispatch.
    bool nodeOrderValid_ = false;
    int inDispatch_ = 0;
    bool enabled_ = true;
    uint64_t nextArrival_ = 0;
};

}  // namespace engine
