/*
 * Checks how scroll layers place their items and keep index, node tag, position and content size
 * in step when items are laid out, inserted, added or removed. It also covers which pages are
 * shown and loaded, the scroll bounds, the background, selection, layers built from existing child
 * nodes, and the track bar. Small helpers read positions in item order and compare them with an
 * evenly spaced list. Changes to the item list take effect at once, while the nodes slide into
 * place over time, so tests check the index or count first and advance the harness before reading
 * positions.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ScrollTestSupport.h"
#include "engine/drawables/Sprite.h"
#include "zt/ZTSprite.h"
#include "zt/ZTTrackBar.h"

namespace scrolltest {
namespace {

// Positions come in item order, not child order, so a wrong order shows up as well as a wrong
// place.
std::vector<float> xs(const ZTScrollLayer* layer) {
    std::vector<float> out;
    for (ZTScrollItem* item : layer->getItems()) {
        out.push_back(item->getContentNode()->getPositionX());
    }
    return out;
}

std::vector<float> ys(const ZTScrollLayer* layer) {
    std::vector<float> out;
    for (ZTScrollItem* item : layer->getItems()) {
        out.push_back(item->getContentNode()->getPositionY());
    }
    return out;
}

// Compared with xs and ys by exact equality. That works because the tests use whole numbers, which
// float holds exactly; fractional sizes would need a tolerance.
std::vector<float> steps(int n, float first, float step) {
    std::vector<float> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(first + static_cast<float>(i) * step);
    }
    return out;
}

// The tag of a content node has to equal its item's index, so inserting or removing an item means
// renumbering the ones behind it.
void expectTagsAreIndices(const ZTScrollLayer* layer) {
    for (int i = 0; i < layer->getItemCount(); ++i) {
        EXPECT_EQ(layer->getItem(i)->getContentNode()->getTag(), i);
    }
}

TEST_F(ScrollTest, ItemsAreLaidOutFromTheWindowStartWithTheirSpacing) {
    ZTHScrollLayer* plain = row(5);
    EXPECT_EQ(xs(plain), steps(5, 0, 100));
    EXPECT_FLOAT_EQ(plain->getContentWidth(), 500);
    // 500 of content in a window of 400: a started page counts as a whole one.
    EXPECT_FLOAT_EQ(plain->getPageCount(), 2);
    expectTagsAreIndices(plain);

    ZTHScrollLayer* spaced = row(5, false, 10);
    EXPECT_EQ(xs(spaced), steps(5, 0, 110));
    // The last cell's spacing counts too: 5 * 110, not 5 * 100 + 4 * 10.
    EXPECT_FLOAT_EQ(spaced->getContentWidth(), 550);

    // Negative spacing is no spacing.
    ZTHScrollLayer* squeezed = row(5, false, -30);
    EXPECT_EQ(xs(squeezed), steps(5, 0, 100));

    // A column fills its window from the top down.
    ZTVScrollLayer* col = column(5);
    // The window's top is 300 + 400 = 700 and a cell is placed by its bottom corner, so the first
    // one stands at 600.
    EXPECT_EQ(ys(col), steps(5, 600, -100));
    EXPECT_FLOAT_EQ(col->getContentHeight(), 500);
}

TEST_F(ScrollTest, CentredItemsAndScaledLayersKeepTheirCells) {
    // Sprites placed by their centre; the layer at twice the size.
    std::vector<ZTScrollItem*> items;
    for (int i = 0; i < 6; ++i) {
        ZTSprite* sprite = ZTSprite::create();
        sprite->setContentSize(engine::Size(80, 80));
        items.push_back(ZTScrollItem::create(sprite, 100, 100));
    }
    ZTHScrollLayer* layer = ZTHScrollLayer::create();
    // Set before the layout, since the content size measured there takes the scale into account.
    layer->setScale(2);
    layer->initWithItems(items, kRowWindow, nullptr, false, 255, engine::Color3B::WHITE, false,
                         false, false, 0, 20);
    // Positions are in the layer's own unscaled space: the leading 20 plus half a cell, 50, puts
    // the first centre at 70. The cell's 100 counts here, not the sprite's 80.
    EXPECT_EQ(xs(layer), steps(6, 70, 100));
    // The content size is scaled: 6 * 100 * 2 = 1200, which is three windows of 400.
    EXPECT_FLOAT_EQ(layer->getContentWidth(), 1200);
    EXPECT_FLOAT_EQ(layer->getPageCount(), 3);
}

TEST_F(ScrollTest, LayingOutTheSameItemsAgainKeepsThem) {
    std::vector<ZTScrollItem*> items = cells(6);
    ZTHScrollLayer* layer = ZTHScrollLayer::create();
    scene->addChild(layer);
    layer->initWithItems(items, kRowWindow);
    harness.step();
    // The second layout removes the children it is about to add again.
    layer->initWithItems(items, kRowWindow, nullptr, false, 255, engine::Color3B::WHITE, false,
                         false, true, 10, 0);
    harness.step();
    EXPECT_EQ(xs(layer), steps(6, 0, 110));
    // Twelve would mean the first layout's children were kept beside the new ones.
    EXPECT_EQ(layer->getChildrenCount(), 6u);
}

TEST_F(ScrollTest, InsertedItemsSlideInWhereAFreshLayoutPutsThem) {
    struct Case {
        const char* what;
        bool horizontal;
        float spacing;
        int index;
        int landsAt;
    };
    // Each layer starts with four items, so 4 is the append position. Indices outside 0 to 4 are
    // pulled to the nearer end instead of being refused.
    const Case cases[] = {
        {"row, at the start", true, 0, 0, 0},        {"row, in the middle", true, 0, 2, 2},
        {"row, at the end", true, 0, 4, 4},          {"row, index below zero", true, 0, -5, 0},
        {"row, index past the end", true, 0, 99, 4}, {"spaced row, in the middle", true, 10, 1, 1},
        {"spaced row, at the end", true, 10, 4, 4},  {"column, in the middle", false, 0, 1, 1},
        {"column, at the end", false, 0, 4, 4},
    };
    for (const Case& c : cases) {
        ZTScrollLayer* layer = c.horizontal ? static_cast<ZTScrollLayer*>(row(4, false, c.spacing))
                                            : static_cast<ZTScrollLayer*>(column(4));
        ZTScrollItem* added = cell();
        engine::Node* node = added->getContentNode();
        // The position across the scroll axis is set here by the caller, as row and column do for
        // their own cells.
        if (c.horizontal) {
            node->setPositionY(kRowWindow.origin.y);
        } else {
            node->setPositionX(kColumnWindow.origin.x);
        }
        int done = 0;
        // Returns the place where the node will end up, known before anything has moved.
        const Vec2 target = layer->insertItem(
            c.index, added, 0.3f, [&done](ZTScrollLayer*) { ++done; }, 0.1f);
        // The item is in the list at once, although its node joins the layer only later.
        EXPECT_EQ(layer->getItemIndex(node), c.landsAt) << c.what;
        // Still within the insertion: the callback has not run and the node has no parent. At 0.45
        // s in all, both have happened.
        harness.advance(0.2f);
        EXPECT_EQ(done, 0) << c.what;
        EXPECT_EQ(node->getParent(), nullptr) << c.what;
        harness.advance(0.25f);
        EXPECT_EQ(done, 1) << c.what;
        EXPECT_EQ(node->getParent(), layer) << c.what;
        EXPECT_EQ(node->getPosition(), target) << c.what;
        // The spacing belongs to the cell, so it enters both the step between items and the
        // content size.
        const float cellSize = kCell + c.spacing;
        if (c.horizontal) {
            EXPECT_EQ(xs(layer), steps(5, 0, cellSize)) << c.what;
            EXPECT_FLOAT_EQ(layer->getContentWidth(), 5 * cellSize) << c.what;
        } else {
            EXPECT_EQ(ys(layer), steps(5, 600, -cellSize)) << c.what;
            EXPECT_FLOAT_EQ(layer->getContentHeight(), 5 * cellSize) << c.what;
        }
        expectTagsAreIndices(layer);
        layer->removeFromParent();
    }
}

TEST_F(ScrollTest, RemovedItemsCloseTheGap) {
    struct Case {
        const char* what;
        float spacing;
        int index;
        bool removeNode;
        int itemsLeft;
    };
    // An index outside the list leaves all five items and never calls the callback. With
    // removeNode false the item leaves the list but its node remains a child of the layer.
    const Case cases[] = {
        {"first", 0, 0, true, 4},
        {"middle", 0, 2, true, 4},
        {"last", 0, 4, true, 4},
        {"middle of a spaced row", 10, 1, true, 4},
        {"node kept in the layer", 0, 1, false, 4},
        {"index out of range", 0, 7, true, 5},
        {"negative index", 0, -1, true, 5},
    };
    for (const Case& c : cases) {
        ZTHScrollLayer* layer = row(5, false, c.spacing);
        // The reference keeps the node alive after the layer lets go of it, so its parent can be
        // checked below. For an index out of range there is no item to ask and it stays null.
        engine::RefPtr<engine::Node> victim =
            c.index >= 0 && c.index < 5 ? layer->getItem(c.index)->getContentNode() : nullptr;
        int done = 0;
        layer->removeItem(c.index, 0.3f, c.removeNode, [&done](ZTScrollLayer*) { ++done; });
        // The count drops at once; only the closing of the gap takes the 0.3 s.
        EXPECT_EQ(layer->getItemCount(), c.itemsLeft) << c.what;
        if (victim) {
            EXPECT_EQ(victim->getParent() == layer, !c.removeNode) << c.what;
        }
        harness.advance(0.35f);
        const float cellSize = kCell + c.spacing;
        // Covers the refused removals too: there all five cells must still be where they were.
        EXPECT_EQ(xs(layer), steps(c.itemsLeft, 0, cellSize)) << c.what;
        if (c.itemsLeft == 4) {
            EXPECT_EQ(done, 1) << c.what;
            EXPECT_FLOAT_EQ(layer->getContentWidth(), 4 * cellSize) << c.what;
        } else {
            EXPECT_EQ(done, 0) << c.what;
        }
        expectTagsAreIndices(layer);
        layer->removeFromParent();
    }
}

TEST_F(ScrollTest, RemovingByItemOrNodeFindsItsIndex) {
    ZTHScrollLayer* layer = row(4);
    ZTScrollItem* third = layer->getItem(2);
    layer->removeItem(third, 0);
    EXPECT_EQ(layer->getItemCount(), 3);
    // The indices have shifted after the first removal, but item 0 is still the first cell.
    layer->removeItem(layer->getItem(0)->getContentNode(), 0);
    EXPECT_EQ(layer->getItemCount(), 2);
    // Not an item: nothing happens.
    layer->removeItem(scene, 0);
    // The cast picks the overload: a bare nullptr would fit both the item and the node version.
    layer->removeItem(static_cast<ZTScrollItem*>(nullptr), 0);
    EXPECT_EQ(layer->getItemCount(), 2);
    // Even with a duration of 0 the remaining cells get frames to reach their new places before
    // positions are read.
    harness.step(2);
    EXPECT_EQ(xs(layer), steps(2, 0, 100));
}

// Adds a row whose sprites start without their pictures, and a view of which ones have been loaded
// since. Tests compare that, and the visibility of the items, with a range of indices.
class LazyRow : public ScrollTest {
protected:
    // 24 lazy sprites, six pages of four.
    ZTHScrollLayer* lazyRow() {
        std::vector<ZTScrollItem*> items;
        for (int i = 0; i < 24; ++i) {
            ZTSprite* sprite = ZTSprite::spriteWithoutLoad("button/music_def_on.png");
            // The sprites are placed by their centre, and 600 is the middle of the window, which
            // spans 500 to 700.
            sprite->setPositionY(600);
            sprites.push_back(sprite);
            items.push_back(ZTScrollItem::create(sprite, kCell, kCell));
        }
        ZTHScrollLayer* layer = ZTHScrollLayer::create();
        layer->initWithItems(items, kRowWindow, nullptr, true);
        // Shown by hand and synchronously below, not by entering.
        layer->setFirstPageLoaded(true);
        scene->addChild(layer);
        return layer;
    }

    std::vector<bool> loaded() const {
        std::vector<bool> out;
        for (ZTSprite* sprite : sprites) {
            out.push_back(sprite->isSpriteLoaded());
        }
        return out;
    }

    // Items first..last (inclusive) of 24; last < first for none.
    static std::vector<bool> range(int first, int last) {
        std::vector<bool> out(24, false);
        for (int i = first; i <= last; ++i) {
            out[static_cast<size_t>(i)] = true;
        }
        return out;
    }

    // In item order, so entry i is the picture of item i. Plain pointers, which do not keep the
    // sprites alive.
    std::vector<ZTSprite*> sprites;
};

TEST_F(LazyRow, OnlyThePagesAroundTheCurrentOneAreShownAndLoaded) {
    ZTHScrollLayer* layer = lazyRow();
    ASSERT_FLOAT_EQ(layer->getPageCount(), 6);
    // Neither the layout nor entering the scene may load a picture here.
    EXPECT_EQ(loaded(), range(0, -1));

    layer->showPage(0, false, false);
    // Page 0 has a neighbour on one side only, so pages 0 and 1 are shown: items 0 to 7.
    EXPECT_EQ(visibility(layer), range(0, 7));
    EXPECT_EQ(loaded(), range(0, 7));

    layer->showPage(3, false, false);
    // Pages 2 to 4, four items each, are items 8 to 19.
    EXPECT_EQ(visibility(layer), range(8, 19));
    // Pages left behind are hidden but keep their pictures.
    EXPECT_EQ(loaded(), range(0, 19));

    layer->showPage(5, false, false);
    // The last page has no right neighbour, so pages 4 and 5 are shown.
    EXPECT_EQ(visibility(layer), range(16, 23));

    // Free scrolling loads around where the layer comes to rest.
    layer->setPositionX(-800);
    // With no speed given the layer settles where it stands. -800 is page 2, so pages 1 to 3 are
    // shown, items 4 to 15.
    layer->updateScrollPosition(0, 0);
    EXPECT_EQ(visibility(layer), range(4, 15));
}

TEST_F(LazyRow, ShowPageAndHideOtherLeavesOnlyThatPage) {
    ZTHScrollLayer* layer = lazyRow();
    layer->showPageAndHideOther(2);
    // Unlike showPage, this leaves the neighbouring pages hidden as well.
    EXPECT_EQ(visibility(layer), range(8, 11));
    EXPECT_FLOAT_EQ(layer->getPositionX(), -800);
}

TEST_F(ScrollTest, EnteringTheSceneShowsTheCurrentPage) {
    ZTVScrollLayer* layer = ZTVScrollLayer::create();
    layer->initWithItems(cells(8), kColumnWindow);
    // Off its page in both directions: entering corrects y, the scroll axis, and leaves x alone.
    layer->setPosition(25, -40);
    scene->addChild(layer);
    EXPECT_FLOAT_EQ(layer->getPositionY(), 0);
    EXPECT_FLOAT_EQ(layer->getPositionX(), 25);

    // Told the first page is shown already, it stays where it was put.
    ZTVScrollLayer* kept = ZTVScrollLayer::create();
    kept->initWithItems(cells(8), kColumnWindow);
    kept->setFirstPageLoaded(true);
    kept->setPosition(25, -40);
    scene->addChild(kept);
    EXPECT_FLOAT_EQ(kept->getPositionY(), -40);
}

TEST_F(ScrollTest, ShowLastGoesToTheEndOfTheContent) {
    ZTHScrollLayer* free = row(10);
    free->showLast(false, false);
    // The content ends flush with the window: 400 - 1000 = -600.
    EXPECT_FLOAT_EQ(free->getPositionX(), -600);
    EXPECT_EQ(free->getLastPagePosition(), Vec2(-600, 0));

    ZTHScrollLayer* paged = row(10);
    paged->setPageViewMode(true);
    paged->showLast(false, false);
    EXPECT_FLOAT_EQ(paged->getCurrentPage(), 2);
    // Pages keep their full 400 here, so the last one starts at -800, 200 beyond the free end, and
    // is only half filled by its two cells.
    EXPECT_FLOAT_EQ(paged->getPositionX(), -800);
}

TEST_F(ScrollTest, FirstAndLastSpacesWidenTheBounds) {
    ZTHScrollLayer* layer = row(10);
    layer->setScrollFirstLastSpace(40, 60);
    EXPECT_FLOAT_EQ(layer->getMaxPosition(), 40);
    // The plain bounds of -600 and 0 are each moved outwards by the space on their side.
    EXPECT_FLOAT_EQ(layer->getMinPosition(), -660);
    layer->setPositionX(-700);
    // From -700, which is 40 past the widened bound, the layer has to settle on -660 and not on
    // the plain -600.
    layer->updateScrollPosition(0, 0);
    harness.advance(0.3f);
    EXPECT_FLOAT_EQ(layer->getPositionX(), -660);
}

TEST_F(ScrollTest, ScrollRectMovesTheWindowAndItsClip) {
    ZTHScrollLayer* layer = row(10);
    layer->setScrollRect(Rect(0, 450, 300, 250));
    EXPECT_EQ(layer->getTouchRect(), Rect(0, 450, 300, 250));
    EXPECT_EQ(layer->getClipArea(), Rect(0, 450, 300, 250));
    // The narrower window leaves more to scroll: 300 - 1000 = -700.
    EXPECT_FLOAT_EQ(layer->getMinPosition(), -700);

    // Without clipping the window moves but nothing starts clipping.
    ZTHScrollLayer* open = ZTHScrollLayer::create();
    open->setContentSize(engine::Size(300, 100));
    open->setPosition(30, 200);
    // The layer's own box becomes the window, and its present position becomes that of the first
    // page.
    open->resetScrollRectWithBoundingBox();
    EXPECT_FALSE(open->isClipAreaEnabled());
    EXPECT_EQ(open->getScrollRect(), Rect(30, 200, 300, 100));
    EXPECT_EQ(open->getFirstPagePosition(), Vec2(30, 200));
}

TEST_F(ScrollTest, ItemScrollPositionStopsAtTheEnd) {
    ZTHScrollLayer* layer = row(10);
    // The result is the position at which the item has just left the window at its start: -(index
    // + 1) * 100. Item 9 would give -1000, which is held at the end, -600.
    EXPECT_FLOAT_EQ(layer->getItemScrollPosition(0), -100);
    EXPECT_FLOAT_EQ(layer->getItemScrollPosition(3), -400);
    EXPECT_FLOAT_EQ(layer->getItemScrollPosition(9), -600);
    ZTVScrollLayer* col = column(10);
    // A column counts upwards: 3 * 100 for item 2, held at 600 for the last one.
    EXPECT_FLOAT_EQ(col->getItemScrollPosition(2), 300);
    EXPECT_FLOAT_EQ(col->getItemScrollPosition(9), 600);
}

TEST_F(ScrollTest, SelectionMovesFromItemToItem) {
    ZTHScrollLayer* layer = row(4);
    std::vector<std::pair<int, bool>> seen;
    for (int i = 0; i < 4; ++i) {
        layer->getItem(i)->getContentBase()->setOnSelected(
            [&seen, i](engine::Node*, bool on) { seen.emplace_back(i, on); });
    }
    EXPECT_EQ(layer->getSelectedItem(), -1);
    // Before any selection the two values differ from each other, and neither is a valid index.
    EXPECT_EQ(layer->getPreSelectedItem(), -2);
    layer->setSelectedItem(1);
    layer->setSelectedItem(3);
    // An index without an item is still stored. Item 3 is told that it lost the selection, and
    // nobody is told that they gained it.
    layer->setSelectedItem(9);
    EXPECT_EQ(layer->getSelectedItem(), 9);
    EXPECT_EQ(layer->getPreSelectedItem(), 3);
    EXPECT_EQ(seen,
              (std::vector<std::pair<int, bool>>{{1, true}, {1, false}, {3, true}, {3, false}}));
}

TEST_F(ScrollTest, SubNodesBecomeCellsReachingHalfwayToTheirNeighbours) {
    ZTHScrollLayer* layer = ZTHScrollLayer::create();
    layer->setContentSize(engine::Size(600, 200));
    layer->setPosition(50, 300);
    // Added out of order on purpose: the items have to come out sorted by position.
    for (float x : {500.0f, 100.0f, 300.0f}) {
        ZTSprite* box = ZTSprite::create();
        box->setContentSize(engine::Size(100, 100));
        box->setPosition(x, 100);
        layer->addChild(box);
    }
    // Not a framework node: no item.
    layer->addChild(engine::Node::create());
    layer->initWithSubNodes(true);
    scene->addChild(layer);

    ASSERT_EQ(layer->getItemCount(), 3);
    std::vector<float> widths;
    for (ZTScrollItem* item : layer->getItems()) {
        widths.push_back(item->getWidth());
        EXPECT_FLOAT_EQ(item->getHeight(), 200);
    }
    // The first cell runs from the layer's left edge to 200, halfway between the boxes at 100 and
    // 300, and the second to 400. The last one ends at its box's right edge, 550, and so is only
    // 150 wide.
    EXPECT_EQ(widths, (std::vector<float>{200, 200, 150}));
    // The boxes stay where they were; only the cells around them are worked out.
    EXPECT_EQ(xs(layer), (std::vector<float>{100, 300, 500}));
    expectTagsAreIndices(layer);
    EXPECT_EQ(layer->getScrollRect(), Rect(50, 300, 600, 200));
    EXPECT_EQ(layer->getFirstPagePosition(), Vec2(50, 300));
    // The sum of the cells, 200 + 200 + 150, not the layer's width of 600. It fits in the window,
    // hence the single page.
    EXPECT_FLOAT_EQ(layer->getContentWidth(), 550);
    EXPECT_FLOAT_EQ(layer->getPageCount(), 1);
    EXPECT_TRUE(layer->isClipAreaEnabled());
}

TEST_F(ScrollTest, ItemAddedToSubNodesFollowsTheLastCell) {
    ZTHScrollLayer* layer = ZTHScrollLayer::create();
    layer->setContentSize(engine::Size(600, 200));
    for (float x : {100.0f, 300.0f, 500.0f}) {
        ZTSprite* box = ZTSprite::create();
        box->setContentSize(engine::Size(100, 100));
        box->setPosition(x, 100);
        layer->addChild(box);
    }
    layer->initWithSubNodes(false);
    scene->addChild(layer);
    const Vec2 at = layer->addItem(cell(), 0.2f);
    // Lets the 0.2 s slide finish before the node's position is compared with the returned one.
    harness.advance(0.3f);
    // The cells end at 550; a layer cell is placed by its corner.
    EXPECT_FLOAT_EQ(at.x, 550);
    EXPECT_EQ(layer->getItem(3)->getContentNode()->getPosition(), at);
    // The added cell brings its own width of 100 to the 550.
    EXPECT_FLOAT_EQ(layer->getContentWidth(), 650);
}

TEST_F(ScrollTest, ColumnSubNodesRunTopDown) {
    ZTVScrollLayer* layer = ZTVScrollLayer::create();
    layer->setContentSize(engine::Size(200, 600));
    for (float y : {100.0f, 500.0f, 300.0f}) {
        ZTSprite* box = ZTSprite::create();
        box->setContentSize(engine::Size(100, 100));
        box->setPosition(100, y);
        layer->addChild(box);
    }
    layer->initWithSubNodes(false);
    ASSERT_EQ(layer->getItemCount(), 3);
    std::vector<float> heights;
    for (ZTScrollItem* item : layer->getItems()) {
        heights.push_back(item->getHeight());
    }
    // From the layer's top (600) down to the lowest box's bottom (50).
    EXPECT_EQ(heights, (std::vector<float>{200, 200, 150}));
    EXPECT_EQ(ys(layer), (std::vector<float>{500, 300, 100}));
    EXPECT_FLOAT_EQ(layer->getContentHeight(), 550);
    EXPECT_FALSE(layer->isClipAreaEnabled());

    // No framework children: nothing to scroll, no pages.
    ZTVScrollLayer* empty = ZTVScrollLayer::create();
    empty->setContentSize(engine::Size(200, 400));
    empty->initWithSubNodes(false);
    EXPECT_EQ(empty->getItemCount(), 0);
    EXPECT_FLOAT_EQ(empty->getContentHeight(), 0);
    EXPECT_FLOAT_EQ(empty->getPageCount(), 0);
    scene->addChild(empty);
    // Entering the scene shows the current page, which has to work with no pages at all and leave
    // the layer in place.
    EXPECT_FLOAT_EQ(empty->getPositionY(), 0);
}

TEST_F(ScrollTest, SceneBackgroundStaysBehindTheWindow) {
    ZTHScrollLayer* layer = row(12);
    engine::Node* background = engine::Node::create();
    layer->getProtectedNode()->addChild(background, 0, ZTScrollLayer::kJsonBackgroundTag);
    engine::Node* other = engine::Node::create();
    layer->getProtectedNode()->addChild(other, 0, 7);
    layer->lockLayerJsonBackground();
    // The background is put in place during a frame, so a step is needed after the lock and after
    // the page change before its position is read.
    harness.step();
    // The middle of the window: 0 + 400 / 2 and 500 + 200 / 2.
    EXPECT_EQ(background->getPosition(), Vec2(200, 600));
    layer->showPage(1, false, false);
    harness.step();
    // The layer has moved by -400, so the background moves by 400 inside it and keeps its place on
    // the screen.
    EXPECT_EQ(background->getPosition(), Vec2(600, 600));
    EXPECT_EQ(layer->convertToWorldSpace(background->getPosition()), Vec2(200, 600));
    // The lock goes by the tag: a neighbour with another tag is not moved.
    EXPECT_EQ(other->getPosition(), Vec2::ZERO);
}

TEST_F(ScrollTest, BackgroundIsReplacedAndDrawnUnderTheItems) {
    ZTHScrollLayer* layer = row(4);
    ZTLayer* first = ZTLayer::create();
    layer->setBackground(first, 10, 20);
    EXPECT_EQ(first->getParent(), layer);
    EXPECT_EQ(first->getLocalZOrder(), ZTScrollLayer::kBackgroundZOrder);
    EXPECT_EQ(first->getPosition(), Vec2(10, 20));
    engine::RefPtr<ZTLayer> keep(first);
    ZTLayer* second = ZTLayer::create();
    layer->setBackground(second, 0, 0);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(layer->getBackground(), second);
    // Null takes the present background away and puts nothing in its place.
    layer->setBackground(nullptr, 0, 0);
    EXPECT_EQ(second->getParent(), nullptr);
    EXPECT_EQ(layer->getBackground(), nullptr);
}

TEST_F(ScrollTest, PictureItemsAreScaledSpritesTaggedInOrder) {
    const std::vector<ZTScrollItem*> items = ZTScrollItem::create(
        {"button/music_def_on.png", "button/missing.png", "button/music_def_off.png"}, 10, 20,
        0.5f);
    // The missing picture yields no item, and the tags close up: the third path gets tag 1, not 2.
    ASSERT_EQ(items.size(), 2u);
    for (size_t i = 0; i < items.size(); ++i) {
        engine::Node* sprite = items[i]->getContentNode();
        EXPECT_EQ(sprite->getTag(), static_cast<int>(i));
        EXPECT_EQ(sprite->getPosition(), Vec2(10, 20));
        EXPECT_FLOAT_EQ(sprite->getScale(), 0.5f);
        EXPECT_FLOAT_EQ(items[i]->getWidth(), sprite->getContentSize().width * 0.5f);
        EXPECT_FLOAT_EQ(items[i]->getHeight(), sprite->getContentSize().height * 0.5f);
        // A size of 0 would satisfy the two comparisons above even if no picture had been read.
        EXPECT_GT(items[i]->getWidth(), 0);
    }
}

TEST_F(ScrollTest, TrackBarDotsAndSelection) {
    ZTTrackBar* bar = ZTTrackBar::create();
    bar->setSpriteFile("button/music_def_off.png", "button/music_def_on.png", 0.5f, 10);
    EXPECT_EQ(bar->getSelectedIndex(), -1);
    bar->setCount(0);
    EXPECT_EQ(bar->getCount(), 0);
    EXPECT_EQ(bar->getChildrenCount(), 0u);

    bar->setCount(3);
    // Three dots for the unselected state and one for the selected state, which is told apart by
    // its z order of 1.
    ASSERT_EQ(bar->getChildrenCount(), 4u);
    engine::Node* selected = nullptr;
    for (engine::Node* child : bar->getChildren()) {
        if (child->getLocalZOrder() == 1) {
            selected = child;
        }
    }
    ASSERT_NE(selected, nullptr);
    const engine::Size dot = selected->getBoundingBox().size;
    // The dots are measured after scaling, while the gap of 10 is taken as given. There are two
    // gaps between three dots and none at the ends.
    EXPECT_EQ(bar->getContentSize(), engine::Size(3 * dot.width + 2 * 10, dot.height));
    EXPECT_EQ(bar->getSelectedIndex(), 0);
    EXPECT_TRUE(selected->isVisible());
    // The plain dot under the selected one is hidden, so the two pictures do not show through each
    // other.
    EXPECT_FALSE(bar->getChildByTag(0)->isVisible());

    bar->setSelectIndex(2);
    EXPECT_EQ(bar->getSelectedIndex(), 2);
    EXPECT_TRUE(bar->getChildByTag(0)->isVisible());
    EXPECT_FALSE(bar->getChildByTag(2)->isVisible());
    // There is one selected dot, and it is moved to the place of the dot it covers.
    EXPECT_EQ(selected->getPosition(), bar->getChildByTag(2)->getPosition());
    EXPECT_FLOAT_EQ(bar->getChildByTag(2)->getPositionX(), 2 * (dot.width + 10));

    // Neither 3 nor -1 is an index of three dots, so both calls leave the selection at 2.
    bar->setSelectIndex(3);
    bar->setSelectIndex(-1);
    EXPECT_EQ(bar->getSelectedIndex(), 2);

    // A picture that is not there: no dots, no crash.
    ZTTrackBar* broken = ZTTrackBar::create();
    broken->setSpriteFile("button/missing.png", "button/missing_too.png", 1, 0);
    broken->setCount(2);
    EXPECT_EQ(broken->getChildrenCount(), 0u);
    broken->setSelectIndex(1);
    // The index is kept even though there is no dot to move.
    EXPECT_EQ(broken->getSelectedIndex(), 1);
}

}  // namespace
}  // namespace scrolltest
