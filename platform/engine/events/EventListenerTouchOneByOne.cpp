/*
 * Makes, checks and copies listeners that are offered touches singly and claim them through
 * onTouchBegan. That handler is the only required one; the others may stay empty, so a listener
 * can claim a touch and ignore its moves.
 */
#include "engine/events/EventListenerTouchOneByOne.h"

#include "engine/base/Log.h"

namespace engine {

const EventListener::ListenerID EventListenerTouchOneByOne::LISTENER_ID = "__touch_one_by_one";

EventListenerTouchOneByOne::EventListenerTouchOneByOne()
    : EventListener(Type::TOUCH_ONE_BY_ONE, LISTENER_ID) {}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = engine::create<EventListenerTouchOneByOne>();
    return listener;
}

bool EventListenerTouchOneByOne::checkAvailable() const {
    // Without a began handler nothing can ever be claimed.
    if (!onTouchBegan) {
        ENGINE_LOGE("EventDispatcher", "a one-by-one touch listener needs onTouchBegan");
        return false;
    }
    return true;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() const {
    auto* copy = create();
    copy->onTouchBegan = onTouchBegan;
    copy->onTouchMoved = onTouchMoved;
    copy->onTouchEnded = onTouchEnded;
    copy->onTouchCancelled = onTouchCancelled;
    // The swallow setting is copied but claimedTouches_ is not: touches claimed by the original
    // stay its own, and the copy starts with none.
    copy->swallowTouches_ = swallowTouches_;
    copy->setEnabled(isEnabled());
    return copy;
}

}  // namespace engine
