#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "backend/testing/Harness.h"
#include "engine/data/FileUtils.h"
#include "engine/scene/Scene.h"
#include "zt/ZTBase.h"
#include "zt/ZTHScrollLayer.h"
#include "zt/ZTLayer.h"
#include "zt/ZTScrollItem.h"
#include "zt/ZTUtils.h"
#include "zt/ZTVScrollLayer.h"

namespace scrolltest {

using engine::Rect;
using engine::Vec2;

// Frames of the harness (1/60 s).
constexpr float kFrame = 1.0f / 60;

// A running scene on a fresh harness with the framework's clock on simulated time. The usual
// world: a row or column of square cells behind a window of four cells.
class ScrollTest : public ::testing::Test {
protected:
    static constexpr float kCell = 100;
    // The row's window: four cells wide, in the middle of the screen.
    static constexpr Rect kRowWindow{0, 500, 400, 200};
    // The column's window: four cells high.
    static constexpr Rect kColumnWindow{100, 300, 200, 400};

    void SetUp() override {
        savedPaths_ = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->addSearchPath(std::string(CRUMBVALE_RESOURCES_DIR) + "/",
                                                        true);
        ZTBase::globalMovingTouchId = -1;
        ZTUtils::setMillisecondClock(
            [this] { return int64_t(5000000) + std::llround(harness.now() * 1000.0); });
        scene = engine::Scene::create();
        harness.runScene(scene);
    }

    void TearDown() override {
        ZTUtils::setMillisecondClock({});
        ZTBase::globalMovingTouchId = -1;
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths_);
    }

    // A framework layer of w x h (placed by its bottom-left corner) wrapped in an item.
    static ZTScrollItem* cell(float w = kCell, float h = kCell) {
        ZTLayer* layer = ZTLayer::create();
        layer->setContentSize(engine::Size(w, h));
        return ZTScrollItem::create(layer, w, h);
    }

    static std::vector<ZTScrollItem*> cells(int n, float w = kCell, float h = kCell) {
        std::vector<ZTScrollItem*> items;
        for (int i = 0; i < n; ++i) {
            items.push_back(cell(w, h));
        }
        return items;
    }

    // A row of n cells at its first page, in the scene.
    ZTHScrollLayer* row(int n, bool clickable = false, float spacing = 0) {
        ZTHScrollLayer* layer = ZTHScrollLayer::create();
        std::vector<ZTScrollItem*> items = cells(n);
        for (ZTScrollItem* item : items) {
            item->getContentNode()->setPositionY(kRowWindow.origin.y);
        }
        layer->initWithItems(items, kRowWindow, nullptr, false, 255, engine::Color3B::WHITE,
                             clickable, false, true, spacing, 0);
        watch(layer);
        scene->addChild(layer);
        harness.step();
        return layer;
    }

    ZTVScrollLayer* column(int n) {
        ZTVScrollLayer* layer = ZTVScrollLayer::create();
        std::vector<ZTScrollItem*> items = cells(n);
        for (ZTScrollItem* item : items) {
            item->getContentNode()->setPositionX(kColumnWindow.origin.x);
        }
        layer->initWithItems(items, kColumnWindow, nullptr, false, 255, engine::Color3B::WHITE,
                             false, false, true, 0, 0);
        watch(layer);
        scene->addChild(layer);
        harness.step();
        return layer;
    }

    // Counts settles and remembers when the last one ended.
    void watch(ZTScrollLayer* layer) {
        layer->setOnScrollStoped([this](ZTScrollLayer*) {
            ++stops;
            lastStopTime = harness.now();
        });
    }

    // Down at `from`, a move every frame for `frames` frames, up at the last point in the same
    // frame: the release comes frames / 60 s after the touch began.
    void swipe(const Vec2& from, const Vec2& to, int frames) {
        harness.touchDown(0, from);
        for (int i = 1; i <= frames; ++i) {
            harness.step();
            harness.touchMove(0, from.lerp(to, static_cast<float>(i) / frames));
        }
        harness.touchUp(0, to);
    }

    static std::vector<bool> visibility(const ZTScrollLayer* layer) {
        std::vector<bool> shown;
        for (ZTScrollItem* item : layer->getItems()) {
            shown.push_back(item->getContentNode()->isVisible());
        }
        return shown;
    }

    engine::testing::Harness harness;
    engine::Scene* scene = nullptr;
    int stops = 0;
    double lastStopTime = -1;

private:
    std::vector<std::string> savedPaths_;
};

}  // namespace scrolltest
