/*
 * Drives rows and columns of cells with simulated touches and checks where the layer comes to
 * rest, when it reports a stop and which pages or item clicks it reports. The usual path is the
 * same: the fixture builds a layer and puts it in the scene, touches move it, and harness.advance
 * lets the throw or settle run on simulated time. A position read before advancing shows the
 * finger's effect alone. The stop counter and last stop time belong to the fixture, so tests that
 * count stops clear the counter after building their layer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ScrollTestSupport.h"
#include "zt/ZTTrackBar.h"

namespace scrolltest {
namespace {

// Twenty cells behind a window of four: the row may stand anywhere from -1600 to 0.
TEST_F(ScrollTest, ReleaseThrowsOrStopsAndAlwaysEndsInsideTheBounds) {
    // dx is the finger's travel, frames the length of the swipe, final the resting x, and
    // settleTime the seconds from release to the stop callback.
    struct Case {
        const char* what;
        float dx;
        int frames;
        float final;
        float settleTime;
    };
    // The throw adds the travel times a whole-number factor: -40 + 4 * -40 = -200. The -20 drag
    // takes the same 50 ms but gets no throw, so the distance counts as well as the time.
    const Case cases[] = {
        // 200 / 50 ms = 4: the layer goes 160 further than the finger.
        {"quick flick", -40, 3, -200, 0.3f},
        // 200 / 250 ms = 0 in whole numbers: a settle in place.
        {"slow drag", -40, 15, -40, 0.3f},
        {"short drag stops at once", -20, 3, -20, 0},
        // Past the start the drag is held back, the throw overshoots and bounces back.
        {"flick past the start", 40, 3, 0, 0.4f},
        // 200 / 17 ms = 11 times 190 goes far past the end: a screen at most, then back.
        {"long flick past the end", -190, 1, -1600, 0.4f},
    };
    for (const Case& c : cases) {
        ZTHScrollLayer* layer = row(20);
        // row() has already stepped the harness with the stop callback attached; clearing here
        // leaves only the stops this swipe causes.
        stops = 0;
        swipe({300, 600}, {300 + c.dx, 600}, c.frames);
        const double released = harness.now();
        // Longer than the slowest settle of 0.4 s, so a second, unwanted stop would be counted
        // too.
        harness.advance(0.6f);
        EXPECT_NEAR(layer->getPositionX(), c.final, 1e-3) << c.what;
        EXPECT_EQ(stops, 1) << c.what;
        // The end of a settle is noticed on a frame, so the time may be off by a frame and a
        // little rounding.
        EXPECT_NEAR(lastStopTime - released, c.settleTime, 1.5 * kFrame) << c.what;
        EXPECT_FLOAT_EQ(layer->getPositionY(), 0) << c.what;
        // The next case builds its row in the same window and must have the touches and the stop
        // counter to itself.
        layer->removeFromParent();
    }
}

TEST_F(ScrollTest, QuickFlickCoversItsDistanceInThreeTenthsOfASecond) {
    ZTHScrollLayer* layer = row(20);
    swipe({300, 600}, {260, 600}, 3);
    // swipe does not step after the release, so the throw has not moved anything yet and the layer
    // stands exactly where the finger left it.
    EXPECT_FLOAT_EQ(layer->getPositionX(), -40);
    harness.advance(0.15f);
    EXPECT_LT(layer->getPositionX(), -40);
    EXPECT_GT(layer->getPositionX(), -200);
    // Now 0.35 s after the release, just past the 0.3 s the throw takes.
    harness.advance(0.2f);
    EXPECT_FLOAT_EQ(layer->getPositionX(), -200);
}

TEST_F(ScrollTest, DragPastAnEndIsHeldBackByTheRubberBand) {
    ZTHScrollLayer* layer = row(20);
    // Puts the layer 100 past its upper bound of 0 directly, so the whole of the next move happens
    // in the held-back range.
    layer->setPositionX(100);
    harness.touchDown(0, {200, 600});
    harness.step();
    harness.touchMove(0, {210, 600});
    // Of the finger's 10 points a third gets through, which puts the layer at about 103.33.
    EXPECT_NEAR(layer->getPositionX(), 100 + 10 * 50.0f / 150, 1e-3);
    harness.touchUp(0, {210, 600});
    harness.advance(0.5f);
    EXPECT_FLOAT_EQ(layer->getPositionX(), 0);
}

TEST_F(ScrollTest, ColumnDragsAlongYOnlyAndBouncesAtItsEnd) {
    // Twelve cells behind a window of four: 0 .. 800.
    ZTVScrollLayer* layer = column(12);
    EXPECT_FLOAT_EQ(layer->getMaxPosition(), 800);
    // The finger also goes 60 sideways, which must leave x at 0.
    swipe({200, 400}, {260, 700}, 10);
    EXPECT_FLOAT_EQ(layer->getPositionX(), 0);
    EXPECT_FLOAT_EQ(layer->getPositionY(), 300);
    harness.advance(0.5f);
    // 167 ms: 200 / 167 = 1, so 300 more.
    EXPECT_FLOAT_EQ(layer->getPositionY(), 600);

    // 300 in 33 ms gives 200 / 33 = 6, a throw far beyond the 200 left before the end, so the
    // layer has to come back to 800.
    swipe({200, 400}, {200, 700}, 2);
    harness.advance(0.6f);
    EXPECT_FLOAT_EQ(layer->getPositionY(), 800);
}

TEST_F(ScrollTest, TouchingTheLayerCatchesAThrowWhereItIs) {
    ZTHScrollLayer* layer = row(20);
    stops = 0;
    swipe({300, 600}, {260, 600}, 3);
    harness.advance(0.1f);
    harness.touchDown(0, {200, 600});
    const float caught = layer->getPositionX();
    EXPECT_LT(caught, -40);
    EXPECT_GT(caught, -200);
    // Longer than the rest of the throw: if the touch had only paused it, the layer would move on
    // or report a stop here.
    harness.advance(0.5f);
    EXPECT_FLOAT_EQ(layer->getPositionX(), caught);
    EXPECT_EQ(stops, 0);
    // Let go without moving: inside the bounds it simply stops.
    harness.touchUp(0, {200, 600});
    // No step in between: the stop is reported from within the release itself.
    EXPECT_EQ(stops, 1);
    EXPECT_FLOAT_EQ(layer->getPositionX(), caught);
}

TEST_F(ScrollTest, LimitedLayerStopsAtItsRectAndSnapsBack) {
    ZTHScrollLayer* layer = row(20);
    // The finger goes 100 to the right, but 30 is as far past the start as the layer may follow.
    layer->setLimitScroll(true, 30, 0);
    harness.touchDown(0, {200, 600});
    harness.step();
    harness.touchMove(0, {300, 600});
    EXPECT_FLOAT_EQ(layer->getPositionX(), 30);
    harness.advance(0.5f);
    harness.touchUp(0, {300, 600});
    harness.advance(0.3f);
    EXPECT_FLOAT_EQ(layer->getPositionX(), 0);

    layer->setLimitScroll(false);
    harness.touchDown(0, {200, 600});
    harness.step();
    harness.touchMove(0, {300, 600});
    // With the limit off, a move that begins at the bound passes in full: the layer goes from 0 to
    // 100. The drag starting at 100 in the rubber band test is held back instead.
    EXPECT_FLOAT_EQ(layer->getPositionX(), 100);
    harness.touchUp(0, {300, 600});
}

TEST_F(ScrollTest, PageViewSnapsToWholePages) {
    struct Case {
        const char* what;
        bool horizontal;
        float drag;  // along the axis
        float page;
        float position;
    };
    // Twelve cells of 100 make three pages of 400. A row turns pages towards negative x, a column
    // towards positive y, hence the opposite signs. Over the same ten frames a drag of 80 is too
    // short to turn the page and 150 is enough.
    const Case cases[] = {
        {"row: a long drag left turns to the next page", true, -150, 1, -400},
        {"row: a short drag snaps back", true, -80, 0, 0},
        {"row: no page before the first", true, 150, 0, 0},
        {"column: a long drag up turns to the next page", false, 150, 1, 400},
        {"column: a short drag snaps back", false, 80, 0, 0},
    };
    for (const Case& c : cases) {
        // The two branches have different pointer types, so both are cast to the common base for
        // the conditional.
        ZTScrollLayer* layer = c.horizontal ? static_cast<ZTScrollLayer*>(row(12))
                                            : static_cast<ZTScrollLayer*>(column(12));
        ASSERT_FLOAT_EQ(layer->getPageCount(), 3) << c.what;
        layer->setPageViewMode(true);
        std::vector<std::pair<int, int>> changes;
        layer->setOnPageChange(
            [&changes](engine::Node*, int now, int before) { changes.emplace_back(now, before); });
        const Vec2 from = c.horizontal ? Vec2(300, 600) : Vec2(200, 400);
        const Vec2 to = c.horizontal ? Vec2(300 + c.drag, 600) : Vec2(200, 400 + c.drag);
        swipe(from, to, 10);
        harness.advance(0.4f);
        EXPECT_FLOAT_EQ(layer->getCurrentPage(), c.page) << c.what;
        const Vec2 at = layer->getPosition();
        EXPECT_NEAR(c.horizontal ? at.x : at.y, c.position, 1e-3) << c.what;
        // Snapping back to page 0 must not be reported as a change; a real turn is reported once,
        // with the new page before the old one.
        if (c.page != 0) {
            ASSERT_EQ(changes.size(), 1u) << c.what;
            EXPECT_EQ(changes[0], std::make_pair(static_cast<int>(c.page), 0)) << c.what;
        } else {
            EXPECT_TRUE(changes.empty()) << c.what;
        }
        layer->removeFromParent();
    }
}

TEST_F(ScrollTest, PageIndicatorFollowsThePages) {
    ZTHScrollLayer* layer = row(12);
    layer->setPageViewMode(true);
    ZTTrackBar* dots = ZTTrackBar::create();
    dots->setSpriteFile("button/music_def_off.png", "button/music_def_on.png", 0.5f, 10);
    scene->addChild(dots);
    layer->setPageChangedTrackbar(dots);
    // The count comes from the layer: 1200 of content in a window of 400 gives three dots.
    EXPECT_EQ(dots->getCount(), 3);
    EXPECT_EQ(dots->getSelectedIndex(), 0);
    EXPECT_TRUE(dots->isVisible());

    int seenByCallback = -1;
    layer->setOnPageChange(
        [&](engine::Node*, int, int) { seenByCallback = dots->getSelectedIndex(); });
    layer->showNextPage();
    // The indicator is updated before the page change is told.
    EXPECT_EQ(seenByCallback, 1);
    layer->showNextPage();
    // Already on the last page: with page animation on, the index stays at 2 and does not wrap to
    // 0.
    layer->showNextPage();
    EXPECT_EQ(dots->getSelectedIndex(), 2);
    layer->showPrevPage();
    EXPECT_EQ(dots->getSelectedIndex(), 1);

    // One page: no indicator.
    ZTHScrollLayer* single = row(3);
    ZTTrackBar* lone = ZTTrackBar::create();
    lone->setSpriteFile("button/music_def_off.png", "button/music_def_on.png", 1, 0);
    single->setPageChangedTrackbar(lone);
    EXPECT_FALSE(lone->isVisible());
}

TEST_F(ScrollTest, WithoutPageAnimationPagesWrapAndTheLayerIgnoresDrags) {
    ZTHScrollLayer* layer = row(12);
    layer->setIsPageScrollAni(false);
    stops = 0;
    // Page -1 wraps to the last page, 2, at -800; page 3 below wraps to 0. Both jumps are done,
    // and their stop reported, before the call returns.
    layer->showPage(-1);
    EXPECT_FLOAT_EQ(layer->getPositionX(), -800);
    EXPECT_EQ(stops, 1);
    layer->showPage(3);
    EXPECT_FLOAT_EQ(layer->getPositionX(), 0);
    EXPECT_EQ(stops, 2);

    swipe({300, 600}, {100, 600}, 3);
    harness.advance(0.5f);
    EXPECT_FLOAT_EQ(layer->getPositionX(), 0);
}

TEST_F(ScrollTest, ItemClicksCountOnlyInsideTheWindow) {
    ZTHScrollLayer* layer = row(8, true);
    std::vector<int> clicked;
    layer->setOnItemClick(
        [&](engine::Node* node, ZTTouchEvent*) { clicked.push_back(layer->getItemIndex(node)); });
    // x 150 falls in item 1, which covers 100 to 200; y 550 is inside the cells, which reach from
    // 500 to 600.
    harness.tap({150, 550});
    // Item 4 stands right of the window: drawn clipped, never clicked.
    harness.tap({450, 550});
    EXPECT_EQ(clicked, std::vector<int>{1});

    // A drag across an item scrolls and clicks nothing.
    swipe({150, 550}, {50, 550}, 5);
    harness.advance(0.5f);
    EXPECT_EQ(clicked, std::vector<int>{1});

    // Scrolled to the second page, the same spot is item 4.
    layer->showPage(1, false, false);
    harness.tap({50, 550});
    EXPECT_EQ(clicked, (std::vector<int>{1, 4}));
}

TEST_F(ScrollTest, ItemTouchRectsSpanTheWholeWindowAcross) {
    // The cells are 100 high at the bottom of a 200 high window.
    struct Case {
        bool itemTouchRect;
        std::vector<int> clicked;
    };
    const Case cases[] = {{false, {}}, {true, {1}}};
    for (const Case& c : cases) {
        std::vector<ZTScrollItem*> items = cells(8);
        for (ZTScrollItem* item : items) {
            item->getContentNode()->setPositionY(kRowWindow.origin.y);
        }
        ZTHScrollLayer* layer = ZTHScrollLayer::create();
        layer->initWithItems(items, kRowWindow, nullptr, false, 255, engine::Color3B::WHITE, true,
                             c.itemTouchRect, true, 0, 0);
        scene->addChild(layer);
        std::vector<int> clicked;
        layer->setOnItemClick([&](engine::Node* node, ZTTouchEvent*) {
            clicked.push_back(layer->getItemIndex(node));
        });
        // The window spans 500 to 700 in y and the cells only 500 to 600, so 650 hits item 1 only
        // when its touch rect is stretched.
        harness.tap({150, 650});
        // Outside the window the rect ends too.
        harness.tap({150, 750});
        EXPECT_EQ(clicked, c.clicked) << c.itemTouchRect;
        layer->removeFromParent();
    }
}

TEST_F(ScrollTest, ItemsGetThePressEffectOnlyWhenOneIsAsked) {
    struct Case {
        uint8_t opacity;
        engine::Color3B color;
        bool effect;
    };
    // Full opacity with white changes nothing on a press, so it counts as no effect. Gray alone is
    // enough to ask for one, even at opacity 255.
    const Case cases[] = {
        {255, engine::Color3B::WHITE, false},
        {180, engine::Color3B::GRAY, true},
        {255, engine::Color3B::GRAY, true},
    };
    for (const Case& c : cases) {
        std::vector<ZTScrollItem*> items = cells(2);
        ZTHScrollLayer* layer = ZTHScrollLayer::create();
        layer->initWithItems(items, kRowWindow, nullptr, false, c.opacity, c.color, true);
        ZTBase* item = items[0]->getContentBase();
        EXPECT_EQ(item->getClickEffect(), c.effect);
        // The item lets the touch through, so a drag that starts on it can still reach the layer.
        EXPECT_FALSE(item->isTouchSwallowsTouches());
        EXPECT_TRUE(item->isClickAble());
        if (c.effect) {
            EXPECT_EQ(item->getEffectOpacity(), c.opacity);
            EXPECT_EQ(item->getEffectColor(), c.color);
        }
    }
}

TEST_F(ScrollTest, PausedLayerTakesNoDragUntilATenthAfterResuming) {
    ZTHScrollLayer* layer = row(20);
    layer->pauseScroll();
    EXPECT_TRUE(layer->isScrollPaused());
    swipe({300, 600}, {100, 600}, 5);
    harness.advance(0.5f);
    EXPECT_FLOAT_EQ(layer->getPositionX(), 0);

    layer->resumeScroll();
    // One frame is 17 ms, well inside the tenth of a second the pause outlasts resumeScroll.
    harness.step();
    EXPECT_TRUE(layer->isScrollPaused());
    harness.advance(0.15f);
    EXPECT_FALSE(layer->isScrollPaused());
    swipe({300, 600}, {100, 600}, 20);
    // Read right after the release, so this is the finger's own 200 and no throw.
    EXPECT_FLOAT_EQ(layer->getPositionX(), -200);
}

}  // namespace
}  // namespace scrolltest
