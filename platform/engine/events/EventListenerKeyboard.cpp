/*
 * Makes, checks and copies listeners for key presses and releases, which all share one listener
 * id. Handlers are assigned after create, so checkAvailable tells something useful only once that
 * is done.
 */
#include "engine/events/EventListenerKeyboard.h"

#include "engine/base/Log.h"

namespace engine {

const EventListener::ListenerID EventListenerKeyboard::LISTENER_ID = "__keyboard";

EventListenerKeyboard::EventListenerKeyboard() : EventListener(Type::KEYBOARD, LISTENER_ID) {}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = engine::create<EventListenerKeyboard>();
    return listener;
}

bool EventListenerKeyboard::checkAvailable() const {
    // Either handler is enough: a listener with only onKeyReleased passes.
    if (!onKeyPressed && !onKeyReleased) {
        ENGINE_LOGE("EventDispatcher", "a keyboard listener needs a handler");
        return false;
    }
    return true;
}

EventListenerKeyboard* EventListenerKeyboard::clone() const {
    auto* copy = create();
    copy->onKeyPressed = onKeyPressed;
    copy->onKeyReleased = onKeyReleased;
    copy->setEnabled(isEnabled());
    return copy;
}

}  // namespace engine
