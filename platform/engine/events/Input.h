#pragma once

#include <map>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/events/KeyCode.h"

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

    void touchesBegin(int count, const int ids[], const float xs[], const float ys[]);
    void touchesMove(int count, const int ids[], const float xs[], const float ys[]);
    void touchesEnd(int count, const int ids[], const float xs[], const float ys[]);
    void touchesCancel(int count, const int ids[], const float xs[], const float ys[]);
    // One finger.
    void touchBegin(int id, float x, float y) { touchesBegin(1, &id, &x, &y); }
    void touchMove(int id, float x, float y) { touchesMove(1, &id, &x, &y); }
    void touchEnd(int id, float x, float y) { touchesEnd(1, &id, &x, &y); }
    void touchCancel(int id, float x, float y) { touchesCancel(1, &id, &x, &y); }

    void keyPressed(KeyCode key);
    void keyReleased(KeyCode key);

    // The fingers down now, in order of id.
    std::vector<Touch*> getAllTouches() const;
    // Cancels nothing; just forgets every finger (reset).
    void clear();

private:
    enum class Phase { BEGAN, MOVED, ENDED, CANCELLED };
    void handle(Phase phase, int count, const int ids[], const float xs[], const float ys[]);

    std::map<int, RefPtr<Touch>> touches_;
};

}  // namespace engine
