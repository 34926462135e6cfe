#include "zt/ZTHScrollLayer.h"

#include <algorithm>

#include "zt/ZTScrollItem.h"

ZTHScrollLayer* ZTHScrollLayer::create() {
    auto* layer = new ZTHScrollLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

float ZTHScrollLayer::getItemScrollPosition(int index) {
    const float s = itemsLength(index + 1, true) * getScaleX();
    return std::max(-s, getMinPosition());
}
