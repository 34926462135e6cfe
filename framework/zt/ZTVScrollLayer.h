#pragma once

#include "zt/ZTScrollLayer.h"

// A scroll layer whose items stand in a column, top to bottom; it moves up to show later items.
class ZTVScrollLayer : public ZTScrollLayer {
public:
    static ZTVScrollLayer* create();

    void getPageItems(float page, int* first, int* last, float* offset) override;
    bool isHScrollbox() const override { return false; }
    float getItemScrollPosition(int index) override;

protected:
    friend class engine::Creator;
    ZTVScrollLayer();
};
