/*
 * Declares a listener with separate handlers for a key going down and coming up.
 */
#pragma once

#include <functional>

#include "engine/events/EventListener.h"
#include "engine/events/KeyCode.h"

namespace engine {

class EventListenerKeyboard : public EventListener {
public:
    static const ListenerID LISTENER_ID;

    static EventListenerKeyboard* create();

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

    bool checkAvailable() const override;
    EventListenerKeyboard* clone() const override;

protected:
    // Lets Creator reach the protected constructor; other code goes through create.
    friend class engine::Creator;
    EventListenerKeyboard();
};

}  // namespace engine
