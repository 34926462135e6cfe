#pragma once

#include <functional>
#include <vector>

#include "engine/events/EventListener.h"

namespace engine {

class Touch;

// All touches of one event together (the ones no one-by-one listener swallowed).
class EventListenerTouchAllAtOnce : public EventListener {
public:
    static const ListenerID LISTENER_ID;

    static EventListenerTouchAllAtOnce* create();

    using Callback = std::function<void(const std::vector<Touch*>&, Event*)>;
    Callback onTouchesBegan;
    Callback onTouchesMoved;
    Callback onTouchesEnded;
    Callback onTouchesCancelled;

    bool checkAvailable() const override;
    EventListenerTouchAllAtOnce* clone() const override;

protected:
    friend class engine::Creator;
    EventListenerTouchAllAtOnce();
};

}  // namespace engine
