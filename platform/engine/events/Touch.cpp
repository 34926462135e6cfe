/*
 * Keeps a finger's start, previous and current positions in view points and converts them to world
 * points on each read.
 */
#include "engine/events/Touch.h"

#include "engine/scene/Director.h"

namespace engine {

Touch* Touch::create() {
    auto* touch = engine::create<Touch>();
    return touch;
}

Vec2 Touch::getLocation() const {
    return Director::getInstance()->convertToGL(point_);
}

Vec2 Touch::getPreviousLocation() const {
    return Director::getInstance()->convertToGL(previousPoint_);
}

Vec2 Touch::getStartLocation() const {
    return Director::getInstance()->convertToGL(startPoint_);
}

Vec2 Touch::getDelta() const {
    return getLocation() - getPreviousLocation();
}

void Touch::setTouchInfo(int id, float viewX, float viewY) {
    id_ = id;
    // After (10, 20) and then (13, 24), previous is (10, 20). On the first call it equals the
    // current point, so getDelta starts at zero.
    previousPoint_ = started_ ? point_ : Vec2(viewX, viewY);
    point_ = Vec2(viewX, viewY);
    if (!started_) {
        startPoint_ = point_;
        started_ = true;
    }
}

}  // namespace engine
