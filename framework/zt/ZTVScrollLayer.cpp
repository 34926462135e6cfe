/*
 * Fixes a scroll layer to vertical movement and answers paging and position queries through
 * helpers shared with the base class.
 */
#include "zt/ZTVScrollLayer.h"

#include <algorithm>

#include "zt/ZTScrollItem.h"

ZTVScrollLayer* ZTVScrollLayer::create() {
    return engine::create<ZTVScrollLayer>();
}

ZTVScrollLayer::ZTVScrollLayer() {
    setHorizontalMove(false);
    setVerticalMove(true);
}

void ZTVScrollLayer::getPageItems(float page, int* first, int* last, float* offset) {
    findPageItems(page, false, first, last, offset);
}

float ZTVScrollLayer::getItemScrollPosition(int index) {
    // Index 0 asks for one item's length, not zero.
    const float s = itemsLength(index + 1, false) * getScaleY();
    return std::min(s, getMaxPosition());
}
