#pragma once

#include <cstdint>

#include "engine/base/Geometry.h"

namespace engine {
class Touch;
}

class ZTBase;

// What a framework node hands to its touch callbacks. Made fresh for each callback and gone once
// it returns: keep the values, never the record.
class ZTTouchEvent {
public:
    ZTTouchEvent() = default;
    ZTTouchEvent(engine::Touch* touch, ZTBase* owner) : touch(touch), owner(owner) {}

    // Touch location in the parent's space; while a movable node is dragged, the position the
    // node is about to take (limits applied).
    engine::Vec2 location;
    // location minus the begin location in the parent's space.
    engine::Vec2 offsetInParent;
    // World location minus the begin world location.
    engine::Vec2 offsetInWorld;
    // Largest |offsetInWorld| per axis seen so far in this touch.
    engine::Vec2 maxOffset;
    // World location minus the world location of the previous event.
    engine::Vec2 delta;
    // World location minus the point where the drag last turned.
    engine::Vec2 offsetSinceTurn;
    // Milliseconds since the touch began.
    int64_t elapsedTime = 0;
    engine::Touch* touch = nullptr;
    ZTBase* owner = nullptr;

    // The owner's "still a click" flag.
    bool isClick() const;
    void setIsClick(bool click);

    // Drags that left the begin point mostly along one axis: farther than `c` along it, less than
    // `b` across it so far, and steeper than a / b.
    bool isDragOutLeft(float a, float b, float c) const;
    bool isDragOutRight(float a, float b, float c) const;
    bool isDragOutLeftRight(float a, float b, float c) const;
    bool isDragOutUp(float a, float b, float c) const;
    bool isDragOutDown(float a, float b, float c) const;
    bool isDragOutUpDown(float a, float b, float c) const;
    bool isDragOut(float a, float b, float c) const;
};
