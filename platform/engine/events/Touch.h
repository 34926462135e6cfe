#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

// One finger. Locations in view are design points with the origin top-left (as the platform
// reports them); the plain locations are world points (origin bottom-left).
class Touch : public Ref {
public:
    static Touch* create();
    Touch() = default;

    int getID() const { return id_; }
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    // Location minus previous location, in world points.
    Vec2 getDelta() const;
    Vec2 getLocationInView() const { return point_; }
    Vec2 getPreviousLocationInView() const { return previousPoint_; }
    Vec2 getStartLocationInView() const { return startPoint_; }

    // First call for an id sets start, previous and current; later calls move previous along.
    void setTouchInfo(int id, float viewX, float viewY);

private:
    int id_ = 0;
    bool started_ = false;
    Vec2 point_;
    Vec2 previousPoint_;
    Vec2 startPoint_;
};

}  // namespace engine
