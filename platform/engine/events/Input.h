#pragma once

#include <map>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/events/KeyCode.h"
#include "engine/events/TouchPhase.h"

namespace engine {

class Touch;

// Where a backend hands in raw input. Touch positions are frame pixels with the origin top-left
// (as SDL and the phone give them); they become world points through the design resolution and
// are dispatched at once. Each finger keeps one Touch object from down to up.
class Input {
public:
    Input();
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Fingers in one phase, dispatched as one touch event. A down for a finger already down, or
    // a move or lift of one that is not, is dropped.
    void handleTouches(TouchPhase phase, int count, const int ids[], const float xs[],
                       const float ys[]);
    void handleTouch(TouchPhase phase, int id, float x, float y) {
        handleTouches(phase, 1, &id, &x, &y);
    }
    // One finger, spelled out.
    void touchBegin(int id, float x, float y) { handleTouch(TouchPhase::BEGAN, id, x, y); }
    void touchMove(int id, float x, float y) { handleTouch(TouchPhase::MOVED, id, x, y); }
    void touchEnd(int id, float x, float y) { handleTouch(TouchPhase::ENDED, id, x, y); }
    void touchCancel(int id, float x, float y) { handleTouch(TouchPhase::CANCELLED, id, x, y); }

    void keyPressed(KeyCode key);
    void keyReleased(KeyCode key);

    // The fingers down now, in order of id.
    std::vector<Touch*> getAllTouches() const;
    // Cancels nothing; just forgets every finger (reset).
    void clear();

private:
    std::map<int, RefPtr<Touch>> touches_;
};

}  // namespace engine
