#pragma once

#include <functional>
#include <string>

#include "engine/events/EventListener.h"

namespace engine {

class EventCustom;

// Custom events of one name; the listener id is the event name.
class EventListenerCustom : public EventListener {
public:
    using Callback = std::function<void(EventCustom*)>;

    static EventListenerCustom* create(const std::string& eventName, const Callback& callback);

    bool checkAvailable() const override;
    EventListenerCustom* clone() const override;

protected:
    EventListenerCustom(const std::string& eventName, const Callback& callback);

private:
    friend class EventDispatcher;
    Callback callback_;
};

}  // namespace engine
