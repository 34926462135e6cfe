/*
 * Counts references in place, deleting the object when the last one goes.
 */
#include "engine/base/Ref.h"

#include <cassert>

#include "engine/base/AutoreleasePool.h"

namespace engine {

Ref::~Ref() = default;

void Ref::retain() {
    assert(referenceCount_ > 0 && "retain of a released object");
    ++referenceCount_;
}

void Ref::release() {
    assert(referenceCount_ > 0 && "release of a released object");
    // May destroy this object, so no member can be touched afterwards.
    if (--referenceCount_ == 0) {
        delete this;
    }
}

Ref* Ref::autorelease() {
    // The count stays unchanged here.
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

}  // namespace engine
