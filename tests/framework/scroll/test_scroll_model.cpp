/*
 * Checks scroll arithmetic as plain numbers, with no scene or layer: each test feeds positions,
 * drags and extents to a static function or an axis and compares the result. The axis helpers set
 * the direction, and most signs follow from it: a row shows later content at smaller positions, a
 * column at larger ones. Bounds, page lookup, page items and page turns depend on that. The
 * release tests go on from the bounds and read a settle as timed moves, sampled by position at a
 * given time.
 */
#include <gtest/gtest.h>

#include <vector>

#include "zt/ZTScrollModel.h"

namespace {

using Axis = ZTScrollModel::Axis;

// The position falls as a row scrolls: with a view of 400 and content of 2000 it runs from first
// down to first - 1600. The last space lowers the minimum and the first space raises the maximum.
Axis row(float first, float view, float content, float firstSpace = 0, float lastSpace = 0) {
    return Axis{true, first, view, content, firstSpace, lastSpace};
}

// The position rises as a column scrolls, so the spaces swap sides: the first space lowers the
// minimum and the last space raises the maximum.
Axis column(float first, float view, float content, float firstSpace = 0, float lastSpace = 0) {
    return Axis{false, first, view, content, firstSpace, lastSpace};
}

TEST(ScrollModel, PageCountRoundsUpOnlyPastFivePercentOfAWindow) {
    struct Case {
        float content, view, pages;
    };
    const Case cases[] = {
        {816, 400, 2},  // 2.04 windows
        {824, 400, 3},  // 2.06 windows
        {400, 400, 1},  //
        {399, 400, 1},  // almost one window
        {10, 400, 0},   // under five percent of a window: no page
        {0, 400, 0},    //
        {-50, 400, 0},  // broken content: no pages, not negative ones
        {100, 0, 1},    // no window: everything is one page
    };
    // The counts are floats and are compared exactly, so a result such as 2.04 would fail: the
    // function must return whole pages.
    for (const Case& c : cases) {
        EXPECT_EQ(ZTScrollModel::pageCount(c.content, c.view), c.pages)
            << c.content << " in " << c.view;
    }
}

TEST(ScrollModel, BoundsKeepTheFirstPageAndAllowTheExtraSpaces) {
    struct Case {
        Axis axis;
        float min, max;
    };
    const Case cases[] = {
        // A row moves left to show later items.
        {row(0, 400, 2000), -1600, 0},
        {row(0, 400, 2000, 20, 30), -1630, 20},
        // Content shorter than the window does not move.
        {row(50, 400, 300), 50, 50},
        // A column moves up.
        {column(0, 400, 1000), 0, 600},
        {column(0, 400, 1000, 20, 30), -20, 630},
        {column(10, 400, 100), 10, 10},
    };
    // With spaces of 20 and 30, the row's range is 0 - 1600 - 30 = -1630 to 0 + 20 = 20, and the
    // column's is -20 to 600 + 30 = 630.
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.axis.minPosition(), c.min);
        EXPECT_FLOAT_EQ(c.axis.maxPosition(), c.max);
    }
}

TEST(ScrollModel, PageFromPositionIsFractionalAndStopsAtTheLastPage) {
    // A row's page is (first - position) / view: 600 / 400 = 1.5 here. At -5000 the quotient is
    // 12.5, which is held at the last of five pages, index 4.
    EXPECT_FLOAT_EQ(row(0, 400, 2000).pageFromPosition(-600, 5), 1.5f);
    EXPECT_FLOAT_EQ(row(0, 400, 2000).pageFromPosition(-5000, 5), 4);
    // The start counts: (100 + 300) / 400 = 1.
    EXPECT_FLOAT_EQ(row(100, 400, 2000).pageFromPosition(-300, 5), 1);
    EXPECT_FLOAT_EQ(column(0, 400, 1200).pageFromPosition(800, 3), 2);
    EXPECT_FLOAT_EQ(column(0, 400, 1200).pageFromPosition(1200, 3), 2);
    // A window of zero gives page 0 instead of a division by zero.
    EXPECT_FLOAT_EQ(column(0, 0, 1200).pageFromPosition(1200, 3), 0);
}

TEST(ScrollModel, PageItemsStartWithTheFirstItemMostlyInsideThePage) {
    const std::vector<float> ten(10, 100);
    const std::vector<float> wide(4, 150);
    const std::vector<float> five(5, 100);
    struct Case {
        const char* what;
        std::vector<float> extents;
        float spacing, scale, page;
        Axis axis;
        int first, last;
        // Scroll distance that brings the first item to the page start. Item 4 begins at 400, so a
        // row starting at 30 gives 400 - 30 = 370 and a column 400 + 30 = 430.
        float offset;
    };
    const Case cases[] = {
        {"first page", ten, 0, 1, 0, row(0, 400, 1000), 0, 3, 0},
        {"second page", ten, 0, 1, 1, row(0, 400, 1000), 4, 7, 400},
        {"short last page", ten, 0, 1, 2, row(0, 400, 1000), 8, 9, 800},
        {"row away from the origin", ten, 0, 1, 1, row(30, 400, 1000), 4, 7, 370},
        {"column away from the origin", ten, 0, 1, 1, column(30, 400, 1000), 4, 7, 430},
        // Item 2 spans 300..450: only a third of it is on page 1.
        {"item cut by the page start", wide, 0, 1, 1, row(0, 400, 600), 3, 3, 450},
        // Cells of 240 (100 + 20 spacing, doubled); the extents alone decide the first.
        {"spacing and scale", five, 20, 2, 1, row(0, 400, 1200), 2, 3, 480},
        {"past the content", ten, 0, 1, 2.5f, row(0, 400, 1000), -1, -1, 0},
        {"no items", {}, 0, 1, 0, row(0, 400, 0), -1, -1, 0},
    };
    for (const Case& c : cases) {
        const ZTScrollModel::PageItems items =
            ZTScrollModel::pageItems(c.extents, c.spacing, c.scale, c.page, c.axis);
        EXPECT_EQ(items.first, c.first) << c.what;
        EXPECT_EQ(items.last, c.last) << c.what;
        // When no item is found both indices are -1, and the offset is left unchecked because
        // there is no item to line up with.
        if (c.first >= 0) {
            EXPECT_FLOAT_EQ(items.offset, c.offset) << c.what;
        }
    }
}

TEST(ScrollModel, ReleaseThrowsBouncesSnapsBackOrStops) {
    // A row of 2000 behind a window of 400 (bounds -1600..0) on a 768-wide screen.
    struct Case {
        const char* what;
        float position, drag;
        int64_t ms;
        bool limit;
        size_t moves;
        // Total seconds of the moves, and the position at which the layer comes to rest.
        float duration, final;
    };
    const Case cases[] = {
        {"throw: 200 / 50 ms = 4 times the drag", -40, -40, 50, false, 1, 0.3f, -200},
        {"slow release: no gain, settles in place", -40, -40, 250, false, 1, 0.3f, -40},
        {"last throwing moment", -40, -31, 299, false, 1, 0.3f, -40},
        {"too late to throw", -40, -40, 300, false, 0, 0, -40},
        {"no time at all", -40, -40, 0, false, 0, 0, -40},
        {"short drag stops at once", -20, -20, 50, false, 0, 0, -20},
        {"thirty is still short", -30, -30, 50, false, 0, 0, -30},
        {"short drag past the start slides back", 30, 20, 50, false, 1, 0.2f, 0},
        {"short drag past the end slides back", -1650, -20, 50, false, 1, 0.2f, -1600},
        {"throw past the start bounces", 20, 40, 50, false, 2, 0.4f, 0},
        {"limited layer skips the overshoot", 20, 40, 50, true, 1, 0.3f, 0},
        {"far throw past the end bounces", -1500, -300, 20, false, 2, 0.4f, -1600},
    };
    // The gain is 200 / ms in whole steps, so 50 ms gives 4 and -40 - 40 * 4 = -200, while 250 ms
    // gives none. A throw needs a drag longer than 30 and a time above 0 and below 300 ms. A
    // target outside the bounds ends on the nearer bound.
    for (const Case& c : cases) {
        const ZTScrollModel::Settle settle =
            ZTScrollModel::settleFreeScroll(c.position, c.drag, c.ms, -1600, 0, 768, c.limit);
        EXPECT_EQ(settle.moves.size(), c.moves) << c.what;
        EXPECT_NEAR(settle.duration(), c.duration, 1e-6) << c.what;
        EXPECT_FLOAT_EQ(settle.finalPosition, c.final) << c.what;
        // Ten seconds is past the end of the longest settle, so sampling there must hold the final
        // position, even with no moves.
        EXPECT_FLOAT_EQ(settle.positionAt(c.position, 10), c.final) << c.what;
        EXPECT_FLOAT_EQ(settle.positionAt(c.position, 0), c.position) << c.what;
    }
}

TEST(ScrollModel, BounceOvershootsByFiftyThenComesBack) {
    const ZTScrollModel::Settle settle =
        ZTScrollModel::settleFreeScroll(20, 40, 50, -1600, 0, 768, false);
    ASSERT_EQ(settle.moves.size(), 2u);
    // The throw aims at 20 + 40 * 4 = 180, beyond the maximum of 0, so the first move goes out to
    // 50 in 0.1 s and the second returns to 0 by 0.4 s.
    EXPECT_FLOAT_EQ(settle.positionAt(20, 0.1f), 50);
    const float halfOut = settle.positionAt(20, 0.05f);
    EXPECT_GT(halfOut, 20);
    EXPECT_LT(halfOut, 50);
    const float halfBack = settle.positionAt(20, 0.25f);
    EXPECT_GT(halfBack, 0);
    EXPECT_LT(halfBack, 50);
    EXPECT_FLOAT_EQ(settle.positionAt(20, 0.4f), 0);

    // A throw far past the end goes at most a screen past it, then still bounces by 50.
    const ZTScrollModel::Settle far =
        ZTScrollModel::settleFreeScroll(-1500, -300, 20, -1600, 0, 768, false);
    EXPECT_FLOAT_EQ(far.moves.front().target, -1650);
}

TEST(ScrollModel, RubberBandShrinksStepsPastTheEnds) {
    // Past an end the step is scaled by 50 / (50 + overshoot): at 100 past, a step of 10 becomes
    // 3.33.
    EXPECT_NEAR(ZTScrollModel::rubberBand(100, 10, -1600, 0), 100 + 10 * 50.0f / 150, 1e-4);
    EXPECT_NEAR(ZTScrollModel::rubberBand(-1700, -10, -1600, 0), -1700 - 10 * 50.0f / 150, 1e-4);
    // Going back is held just as much.
    EXPECT_NEAR(ZTScrollModel::rubberBand(50, -10, -1600, 0), 45, 1e-4);
    // Inside the bounds the step passes unchanged.
    EXPECT_FLOAT_EQ(ZTScrollModel::rubberBand(-50, 10, -1600, 0), -40);
}

TEST(ScrollModel, PagesAreClampedWhileAnimatingAndWrappedOtherwise) {
    struct Case {
        float page, count;
        bool ani;
        float result;
    };
    const Case cases[] = {
        {-1, 3, true, 0}, {-1, 3, false, 2},     {3, 3, true, 2}, {3, 3, false, 0},
        {1, 3, true, 1},  {1.5f, 3, true, 1.5f}, {0, 0, true, 0}, {5, 0, false, 0},
    };
    // With three pages, animation holds -1 at 0 and 3 at 2, while wrapping sends them to 2 and 0.
    // Fractions survive the clamp, and a count of zero gives page 0 either way.
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(ZTScrollModel::clampPage(c.page, c.count, c.ani), c.result)
            << c.page << " of " << c.count << (c.ani ? " animated" : " wrapped");
    }
}

TEST(ScrollModel, PageTurnsNeedAHundredPointDrag) {
    // The drag must exceed 100, so exactly -100 turns nothing. In a row, a drag to the left
    // (negative) shows the next page.
    EXPECT_EQ(ZTScrollModel::pageTurn(-150, true), 1);
    EXPECT_EQ(ZTScrollModel::pageTurn(-80, true), 0);
    EXPECT_EQ(ZTScrollModel::pageTurn(-100, true), 0);
    EXPECT_EQ(ZTScrollModel::pageTurn(150, true), -1);
    // A column: a finger going up shows the next page.
    EXPECT_EQ(ZTScrollModel::pageTurn(150, false), 1);
    EXPECT_EQ(ZTScrollModel::pageTurn(-150, false), -1);
}

}  // namespace
