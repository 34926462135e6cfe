/*
 * Computes the scroll offset for an item as minus the scaled items length, stopping at the minimum
 * position: -600 becomes -450 if that is the minimum.
 */
#include "zt/ZTHScrollLayer.h"

#include <algorithm>

#include "zt/ZTScrollItem.h"

ZTHScrollLayer* ZTHScrollLayer::create() {
    return engine::create<ZTHScrollLayer>();
}

float ZTHScrollLayer::getItemScrollPosition(int index) {
    const float s = itemsLength(index + 1, true) * getScaleX();
    return std::max(-s, getMinPosition());
}
