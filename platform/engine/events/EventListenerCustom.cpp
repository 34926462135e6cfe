/*
 * Builds listeners for one named custom event around a single callback. The event name doubles as
 * the listener id, which is where checkAvailable and clone read it back from.
 */
#include "engine/events/EventListenerCustom.h"

#include "engine/base/Log.h"

namespace engine {

EventListenerCustom::EventListenerCustom(const std::string& eventName, const Callback& callback)
    : EventListener(Type::CUSTOM, eventName), callback_(callback) {}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const Callback& callback) {
    auto* listener = new EventListenerCustom(eventName, callback);
    listener->autorelease();
    return listener;
}

bool EventListenerCustom::checkAvailable() const {
    if (!callback_) {
        ENGINE_LOGE("EventDispatcher", "custom listener for \"%s\" has no callback",
                    getListenerID().c_str());
        return false;
    }
    return true;
}

EventListenerCustom* EventListenerCustom::clone() const {
    auto* copy = create(getListenerID(), callback_);
    // A new listener starts enabled, so a disabled original has to pass its state on.
    // Registration, node and priority are left at their defaults.
    copy->setEnabled(isEnabled());
    return copy;
}

}  // namespace engine
