/*
 * Makes, checks and copies listeners that take the touches of an event as one group, with a
 * handler for each phase. A new listener has no handlers, so the caller sets them before
 * registering it.
 */
#include "engine/events/EventListenerTouchAllAtOnce.h"

#include "engine/base/Log.h"

namespace engine {

const EventListener::ListenerID EventListenerTouchAllAtOnce::LISTENER_ID = "__touch_all_at_once";

EventListenerTouchAllAtOnce::EventListenerTouchAllAtOnce()
    : EventListener(Type::TOUCH_ALL_AT_ONCE, LISTENER_ID) {}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* listener = engine::create<EventListenerTouchAllAtOnce>();
    return listener;
}

bool EventListenerTouchAllAtOnce::checkAvailable() const {
    // Any one phase is enough, so a listener with only onTouchesEnded passes.
    if (!onTouchesBegan && !onTouchesMoved && !onTouchesEnded && !onTouchesCancelled) {
        ENGINE_LOGE("EventDispatcher", "an all-at-once touch listener needs a handler");
        return false;
    }
    return true;
}

// Takes the handlers as they are now; assigning new ones to either listener later leaves the other
// unchanged.
EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() const {
    auto* copy = create();
    copy->onTouchesBegan = onTouchesBegan;
    copy->onTouchesMoved = onTouchesMoved;
    copy->onTouchesEnded = onTouchesEnded;
    copy->onTouchesCancelled = onTouchesCancelled;
    copy->setEnabled(isEnabled());
    return copy;
}

}  // namespace engine
