#pragma once

#include "zt/ZTScrollLayer.h"

// A scroll layer whose items stand in a row, left to right; it moves left to show later items.
class ZTHScrollLayer : public ZTScrollLayer {
public:
    static ZTHScrollLayer* create();

    bool isHScrollbox() const override { return true; }
    float getItemScrollPosition(int index) override;

protected:
    friend class engine::Creator;
    ZTHScrollLayer() = default;
};
