#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "engine/base/Ref.h"

namespace engine {

class Event;
class Node;

// Something that wants events of one kind (or one custom name). The dispatcher retains it while
// registered. Listeners with scene-graph priority belong to a node and follow its state: paused
// while the node is not running or is paused.
class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, TOUCH_ALL_AT_ONCE, KEYBOARD, CUSTOM };
    using ListenerID = std::string;

    Type getType() const { return type_; }
    const ListenerID& getListenerID() const { return listenerID_; }

    // Whether it has anything to call; the dispatcher refuses listeners that do not.
    virtual bool checkAvailable() const = 0;
    // An unregistered copy with the same callbacks (autoreleased).
    virtual EventListener* clone() const = 0;

    // A disabled listener stays registered but gets nothing.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isPaused() const { return paused_; }
    bool isRegistered() const { return registered_; }
    // Null for fixed-priority listeners.
    Node* getAssociatedNode() const { return node_; }
    // 0 for scene-graph listeners.
    int getFixedPriority() const { return fixedPriority_; }

protected:
    EventListener(Type type, ListenerID id) : type_(type), listenerID_(std::move(id)) {}

private:
    friend class EventDispatcher;

    Type type_;
    ListenerID listenerID_;
    bool enabled_ = true;
    bool paused_ = false;
    bool registered_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    // Sort key among listeners of the same priority, in order of registration.
    uint64_t arrival_ = 0;
};

}  // namespace engine
