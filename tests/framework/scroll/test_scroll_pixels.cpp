// Scroll layers drawn on the offscreen GL context: the window clips the items wherever the layer
// stands.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "backend/testing/PixelTest.h"
#include "engine/base/Color.h"
#include "engine/drawables/LayerColor.h"
#include "engine/image/Image.h"
#include "engine/scene/Scene.h"
#include "zt/ZTHScrollLayer.h"
#include "zt/ZTLayer.h"
#include "zt/ZTScrollItem.h"

namespace {

using engine::Color4B;
using engine::Rect;
using engine::Size;
using engine::Vec2;

constexpr int kWidth = 200;
constexpr int kHeight = 100;
const Color4B kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlack(0, 0, 0, 255);
// A window of two cells; the cells are taller than it.
constexpr Rect kWindow{50, 25, 100, 50};

class ScrollPixels : public engine::testing::PixelTest {
protected:
    ScrollPixels()
        : PixelTestOn({.frameSize = Size(kWidth, kHeight),
                       .designSize = Size(kWidth, kHeight),
                       .policy = engine::ResolutionPolicy::EXACT_FIT}) {}

    // Six cells of 50 x 80, red and green in turn, from the window's start.
    ZTHScrollLayer* stripes(bool clip) {
        std::vector<ZTScrollItem*> items;
        for (int i = 0; i < 6; ++i) {
            ZTLayer* cell = ZTLayer::create();
            cell->setContentSize(Size(50, 80));
            cell->setPositionY(10);
            cell->addChild(engine::LayerColor::create(i % 2 == 0 ? kRed : kGreen, 50, 80));
            items.push_back(ZTScrollItem::create(cell, 50, 80));
        }
        ZTHScrollLayer* layer = ZTHScrollLayer::create();
        layer->initWithItems(items, kWindow, nullptr, false, 255, engine::Color3B::WHITE, false,
                             false, clip, 0, 0);
        scene->addChild(layer);
        return layer;
    }
};

TEST_F(ScrollPixels, OnlyTheWindowShowsItems) {
    struct Probe {
        int x, y;
        Color4B clipped, unclipped;
    };
    // At the first page: cells 0 and 1 fill the window, cell 2 starts right of it.
    const Probe probes[] = {
        {75, 50, kRed, kRed},       // cell 0 in the window
        {125, 50, kGreen, kGreen},  // cell 1 in the window
        {175, 50, kBlack, kRed},    // cell 2, right of the window
        {75, 15, kBlack, kRed},     // cell 0 below the window
        {75, 85, kBlack, kRed},     // cell 0 above the window
    };
    for (bool clip : {true, false}) {
        SCOPED_TRACE(clip ? "clipped" : "unclipped");
        ZTHScrollLayer* layer = stripes(clip);
        std::unique_ptr<engine::Image> frame = gl->grabFrame();
        ASSERT_NE(frame, nullptr);
        for (const Probe& p : probes) {
            const Color4B want = clip ? p.clipped : p.unclipped;
            expectPixel(*frame, p.x, p.y, want);
        }
        layer->removeFromParent();
    }
}

TEST_F(ScrollPixels, TheWindowStaysPutWhileTheLayerMoves) {
    ZTHScrollLayer* layer = stripes(true);
    layer->showPage(1, false, false);
    ASSERT_FLOAT_EQ(layer->getPositionX(), -100);
    std::unique_ptr<engine::Image> frame = gl->grabFrame();
    ASSERT_NE(frame, nullptr);
    // Cells 2 and 3 are in the window now; cell 1 went left of it.
    expectPixel(*frame, 75, 50, kRed);
    expectPixel(*frame, 125, 50, kGreen);
    expectPixel(*frame, 25, 50, kBlack);
    expectPixel(*frame, 175, 50, kBlack);
}

}  // namespace
