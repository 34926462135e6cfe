/*
 * Carries one phase and the touches that share it from Input to the listeners.
 */
#pragma once

#include <vector>

#include "engine/events/Event.h"
#include "engine/events/TouchPhase.h"

namespace engine {

class Touch;

class EventTouch : public Event {
public:
    EventTouch() : Event(Type::TOUCH) {}

    TouchPhase getPhase() const { return phase_; }
    void setPhase(TouchPhase phase) { phase_ = phase; }
    const std::vector<Touch*>& getTouches() const { return touches_; }
    void setTouches(const std::vector<Touch*>& touches) { touches_ = touches; }

private:
    TouchPhase phase_ = TouchPhase::BEGAN;
    // Not retained: whoever fills this keeps the touches alive until dispatch ends, as Input does.
    std::vector<Touch*> touches_;
};

}  // namespace engine
