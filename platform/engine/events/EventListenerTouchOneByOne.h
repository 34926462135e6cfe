#pragma once

#include <functional>
#include <vector>

#include "engine/events/EventListener.h"

namespace engine {

class Touch;

// Touches one at a time. A listener claims a touch by returning true from onTouchBegan; only
// claimants get that touch's moves, end or cancel. A claimed touch is swallowed (later listeners
// never see it) when swallowing is on.
class EventListenerTouchOneByOne : public EventListener {
public:
    static const ListenerID LISTENER_ID;

    static EventListenerTouchOneByOne* create();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { swallowTouches_ = swallow; }
    bool isSwallowTouches() const { return swallowTouches_; }

    bool checkAvailable() const override;
    EventListenerTouchOneByOne* clone() const override;

protected:
    friend class engine::Creator;
    EventListenerTouchOneByOne();

private:
    friend class EventDispatcher;
    bool swallowTouches_ = false;
    std::vector<Touch*> claimedTouches_;
};

}  // namespace engine
