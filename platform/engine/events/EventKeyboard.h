/*
 * Tags the base event as KEYBOARD and carries one key change, set only at construction.
 */
#pragma once

#include "engine/events/Event.h"
#include "engine/events/KeyCode.h"

namespace engine {

class EventKeyboard : public Event {
public:
    EventKeyboard(KeyCode key, bool pressed)
        : Event(Type::KEYBOARD), key_(key), pressed_(pressed) {}

    KeyCode getKeyCode() const { return key_; }
    bool isPressed() const { return pressed_; }

private:
    KeyCode key_;
    // False stands for a release.
    bool pressed_;
};

}  // namespace engine
