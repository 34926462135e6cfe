/*
 * Turns raw finger and key input into events and dispatches them before returning. The map from
 * finger id to Touch is what ties a move or lift to its down: a down adds an entry, a move updates
 * it, and an end or cancel removes it before the listeners run.
 */
#include "engine/events/Input.h"

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventTouch.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"

namespace engine {

Input::Input() = default;
Input::~Input() = default;

void Input::handleTouches(TouchPhase phase, int count, const int ids[], const float xs[],
                          const float ys[]) {
    // Held here until dispatch is over, even for fingers that are lifting.
    std::vector<RefPtr<Touch>> touches;
    const Director* director = Director::getInstance();
    for (int i = 0; i < count; ++i) {
        const Vec2 view = director->convertFramePointToView(Vec2(xs[i], ys[i]));
        auto found = touches_.find(ids[i]);
        if (phase == TouchPhase::BEGAN) {
            if (found != touches_.end()) {
                // A platform that repeats a down without an up: keep the finger we know.
                continue;
            }
            RefPtr<Touch> touch(new Touch());
            touch->release();  // RefPtr holds the one reference
            touch->setTouchInfo(ids[i], view.x, view.y);
            // Stored at once, so an id repeated within one call is caught too: for a down with ids
            // {4, 4} the second finds this entry and is skipped.
            touches_[ids[i]] = touch;
            touches.push_back(touch);
        } else {
            if (found == touches_.end()) {
                continue;  // a finger that never went down (or was already lifted)
            }
            found->second->setTouchInfo(ids[i], view.x, view.y);
            touches.push_back(found->second);
            if (phase == TouchPhase::ENDED || phase == TouchPhase::CANCELLED) {
                // Removed before dispatch, so a listener calling getAllTouches no longer sees this
                // finger, while the local vector keeps its Touch alive.
                touches_.erase(found);
            }
        }
    }
    // Every finger was dropped, or count was 0, so listeners hear nothing.
    if (touches.empty()) {
        return;
    }
    // The event lives on the stack and must not be kept past dispatch; a listener that needs a
    // Touch for longer has to retain it.
    EventTouch event;
    event.setPhase(phase);
    std::vector<Touch*> raw;
    raw.reserve(touches.size());
    for (const auto& t : touches) {
        raw.push_back(t.get());
    }
    event.setTouches(raw);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void Input::keyPressed(KeyCode key) {
    EventKeyboard event(key, true);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void Input::keyReleased(KeyCode key) {
    EventKeyboard event(key, false);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

// The pointers are borrowed: a later lift or clear may drop the last reference.
std::vector<Touch*> Input::getAllTouches() const {
    std::vector<Touch*> all;
    all.reserve(touches_.size());
    for (const auto& [id, touch] : touches_) {
        all.push_back(touch.get());
    }
    return all;
}

// Later moves and lifts of these fingers are dropped until each goes down again.
void Input::clear() {
    touches_.clear();
}

}  // namespace engine
