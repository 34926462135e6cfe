/*
 * Classifies a touch as a click or as a drag along one axis. The click flag lives in the owner,
 * and without an owner a touch is not a click. The drag tests read only the stored world offsets:
 * each direction compares the signed distance with c and leaves the slope and sideways checks to
 * one of two axis helpers.
 */
#include "zt/ZTTouchEvent.h"

#include <cmath>

#include "zt/ZTBase.h"

bool ZTTouchEvent::isClick() const {
    return owner != nullptr && owner->isClick();
}

void ZTTouchEvent::setIsClick(bool click) {
    if (owner != nullptr) {
        owner->setIsClick(click);
    }
}

namespace {

// Mostly horizontal: less than b across so far, and |x| / |y| above a / b.
bool mostlyAlongX(const ZTTouchEvent& e, float a, float b) {
    float along = std::fabs(e.offsetInWorld.x);
    float across = std::fabs(e.offsetInWorld.y);
    // maxOffset keeps the peak, so a drag that strayed b or more sideways stays rejected even
    // after it comes back.
    if (e.maxOffset.y >= b) {
        return false;
    }
    // along / across > a / b without dividing by a zero offset
    return along * b > a * across;
}

bool mostlyAlongY(const ZTTouchEvent& e, float a, float b) {
    float along = std::fabs(e.offsetInWorld.y);
    float across = std::fabs(e.offsetInWorld.x);
    if (e.maxOffset.x >= b) {
        return false;
    }
    return along * b > a * across;
}

}  // namespace

// With a = 40, b = 20, c = 50, an offset of (-60, 10) and a sideways peak of 12 pass: -60 < -50,
// 12 < 20, and 60 * 20 = 1200 > 40 * 10 = 400.
bool ZTTouchEvent::isDragOutLeft(float a, float b, float c) const {
    return offsetInWorld.x < -c && mostlyAlongX(*this, a, b);
}

bool ZTTouchEvent::isDragOutRight(float a, float b, float c) const {
    return offsetInWorld.x > c && mostlyAlongX(*this, a, b);
}

bool ZTTouchEvent::isDragOutLeftRight(float a, float b, float c) const {
    return std::fabs(offsetInWorld.x) > c && mostlyAlongX(*this, a, b);
}

bool ZTTouchEvent::isDragOutUp(float a, float b, float c) const {
    return offsetInWorld.y > c && mostlyAlongY(*this, a, b);
}

bool ZTTouchEvent::isDragOutDown(float a, float b, float c) const {
    return offsetInWorld.y < -c && mostlyAlongY(*this, a, b);
}

bool ZTTouchEvent::isDragOutUpDown(float a, float b, float c) const {
    return std::fabs(offsetInWorld.y) > c && mostlyAlongY(*this, a, b);
}

bool ZTTouchEvent::isDragOut(float a, float b, float c) const {
    return isDragOutLeftRight(a, b, c) || isDragOutUpDown(a, b, c);
}
