#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "zt/ZTLayer.h"
#include "zt/ZTScrollItem.h"
#include "zt/ZTScrollModel.h"

class ZTTrackBar;

// A layer showing a row (ZTHScrollLayer) or a column (ZTVScrollLayer) of framework nodes, the
// items, through a window. The layer itself moves, dragged along its one axis: a quick release
// throws it, it bounces back at both ends, and in page view mode it snaps to whole pages. With
// lazy loading only the items around the current page are shown and loaded.
class ZTScrollLayer : public ZTLayer {
public:
    using ItemClickCallback = std::function<void(engine::Node*, ZTTouchEvent*)>;
    using PageChangeCallback = std::function<void(engine::Node*, int newPage, int oldPage)>;
    using ScrollStopedCallback = std::function<void(ZTScrollLayer*)>;
    // Handed the layer once an inserted or removed item has settled.
    using ItemMovedCallback = std::function<void(ZTScrollLayer*)>;

    // Tag of every settling action (page moves, throws, bounces): a touch stops it.
    static constexpr int kSettleActionTag = 3101;
    // Local z-order of the background set by setBackground.
    static constexpr int kBackgroundZOrder = -1000;
    // Tag of the scene background that lockLayerJsonBackground keeps behind the window.
    static constexpr int kJsonBackgroundTag = 32020;
    // resumeScroll takes effect this much later, so the touch that asked for it cannot drag.
    static constexpr float kResumeDelay = 0.1f;

    // ---- Touch hooks of the mixin, and the layer's own operations -----------------------------
    bool doEventTouchAble(engine::Node* node, ZTTouchEvent* event) override;
    bool doEventWillMoveTo(engine::Node* node, ZTTouchEvent* event) override;
    void doEventMoveEnded(engine::Node* node, ZTTouchEvent* event) override;
    // The items shown by `page` and where that page stands (see ZTScrollModel::PageItems).
    virtual void getPageItems(float page, int* first, int* last, float* offset);
    // Every settle ends here, animated or not.
    virtual void doEventScrollStoped(engine::Node* node);
    virtual bool isHScrollbox() const = 0;
    virtual float getItemScrollPosition(int index) = 0;
    // The touch window stays put while the layer moves: a rect in node space is tested in the
    // parent's space.
    bool containsTouchLocation(engine::Touch* touch) override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // ---- Building -----------------------------------------------------------------------------
    // Lays `items` out from the start of `scrollRect` (the window, in the parent's space with the
    // layer at its first page): items get no press effect when effectOpacity is 255 and
    // effectColor white; `clickable` items report clicks inside the touch rect (null: the window)
    // through setOnItemClick; `itemTouchRect` gives layer items a touch rect across the window.
    void initWithItems(const std::vector<ZTScrollItem*>& items, const engine::Rect& scrollRect,
                       const engine::Rect* touchRect = nullptr, bool lazyLoad = false,
                       uint8_t effectOpacity = 255,
                       const engine::Color3B& effectColor = engine::Color3B::WHITE,
                       bool clickable = false, bool itemTouchRect = false, bool clip = true,
                       float spacing = 0, float offset = 0);
    // Makes items of the framework children already in the layer (a scene file's scroll view);
    // the window is the layer's bounding box.
    void initWithSubNodes(bool clip);

    // The item slides in at `index` (clamped) after `delay`, the items after it make room in
    // `duration`; the callback runs once it stands. Returns where it will stand.
    engine::Vec2 insertItem(int index, ZTScrollItem* item, float duration = 0.3f,
                            const ItemMovedCallback& callback = nullptr, float delay = 0);
    engine::Vec2 addItem(ZTScrollItem* item, float duration = 0.3f,
                         const ItemMovedCallback& callback = nullptr, float delay = 0);
    // The items after `index` close the gap in `duration`; with removeNode the node goes at once.
    // An index out of range does nothing.
    void removeItem(int index, float duration = 0.3f, bool removeNode = true,
                    const ItemMovedCallback& callback = nullptr);
    void removeItem(ZTScrollItem* item, float duration = 0.3f, bool removeNode = true,
                    const ItemMovedCallback& callback = nullptr);
    void removeItem(engine::Node* node, float duration = 0.3f, bool removeNode = true,
                    const ItemMovedCallback& callback = nullptr);

    // Content length along the axis from the items (the page count stays), then settles.
    void refreshScrollContent();
    void setScrollContentLength(float length);
    void setScrollRect(const engine::Rect& rect);
    // The layer's position becomes the first page position and its bounding box the window.
    void resetScrollRectWithBoundingBox();
    void setScrollFirstLastSpace(float first, float last);
    // On: no rubber band; the layer cannot leave [min - extraBelowMin, max + extraAboveMax].
    void setLimitScroll(bool limit, float extraAboveMax = 0, float extraBelowMin = 0);
    bool isLimitScroll() const { return limitScroll_; }
    // Replaces the background (the old one is removed); drawn under the items.
    void setBackground(ZTBase* base, float x, float y);
    ZTBase* getBackground() const { return background_; }
    // Keeps the scene file's background (tag 32020 in the protected node) behind the window.
    void lockLayerJsonBackground();
    // Borrowed texts, handed to every item by the next initWithItems.
    void setSpriteItemSelectedSuffix(const char* suffix, const char* text);
    void setPageChangedTrackbar(ZTTrackBar* trackbar);
    ZTTrackBar* getPageChangedTrackbar() const { return pageIndicator_; }

    // ---- Paging and position ------------------------------------------------------------------
    void showPage(float page, bool async = true, bool animated = true);
    void showCurrPage(bool animated);
    void showNextPage();
    void showPrevPage();
    // showPage(current page) until a first page was shown.
    void loadFirstPageOnce(bool async, bool animated);
    void showPageAndHideOther(float page);
    void showLast(bool async, bool animated);
    // Settles after a release (see ZTScrollModel::settleFreeScroll); nothing while page scroll
    // ani is off.
    void updateScrollPosition(float dragOffset, int64_t elapsedMs);
    // Shows and loads the items of the pages around `page`, hides the others.
    void lazyLoadPage(float page, bool async);

    float getCurrentPage();
    float getPageFromPosition(float position);
    int getCurrentPageFirstItem();
    float getMinPosition() const;
    float getMaxPosition() const;
    engine::Vec2 getFirstPagePosition() const { return firstPagePosition_; }
    engine::Vec2 getLastPagePosition() const;
    float getPageCount() const { return pageCount_; }
    const engine::Rect& getScrollRect() const { return scrollRect_; }
    const engine::Rect& getTouchRect() const { return touchRect_; }
    float getContentWidth() const { return contentWidth_; }
    float getContentHeight() const { return contentHeight_; }
    float getItemSpacing() const { return itemSpacing_; }
    bool isLazyLoad() const { return lazyLoad_; }
    bool isBuiltFromSubNodes() const { return builtFromSubNodes_; }
    // Snap to whole pages (page view elements of scene files).
    void setPageViewMode(bool on) { pageViewMode_ = on; }
    bool isPageViewMode() const { return pageViewMode_; }

    // ---- Items and selection ------------------------------------------------------------------
    std::vector<ZTScrollItem*> getItems() const { return {items_.begin(), items_.end()}; }
    ZTScrollItem* getItem(int index) const;
    ZTScrollItem* getItem(engine::Node* node) const;
    // -1 for a node that is no item's.
    int getItemIndex(engine::Node* node) const;
    int getItemCount() const { return static_cast<int>(items_.size()); }
    void setSelectedItem(int index);
    int getSelectedItem() const { return selectedItem_; }
    int getPreSelectedItem() const { return preSelectedItem_; }

    // ---- Control and state --------------------------------------------------------------------
    void pauseScroll();
    void resumeScroll();
    bool isScrollPaused() const { return scrollPaused_; }
    // Master switch: off, the layer neither follows touches nor settles.
    void setIsPageScrollAni(bool on);
    bool getIsPageScrollAni() const { return pageScrollAni_; }
    void setFirstPageLoaded(bool loaded) { firstPageLoaded_ = loaded; }
    bool getFirstPageLoaded() const { return firstPageLoaded_; }

    void setOnItemClick(const ItemClickCallback& fn) { onItemClick_ = fn; }
    void setOnPageChange(const PageChangeCallback& fn) { onPageChange_ = fn; }
    void setOnScrollStoped(const ScrollStopedCallback& fn) { onScrollStoped_ = fn; }

    // Insert and remove operations scheduled so far, by all scroll layers.
    static int getScheduledItemOperations() { return s_itemOperations; }

protected:
    ZTScrollLayer();
    ~ZTScrollLayer() override;

    ZTScrollModel::Axis axis() const;
    std::vector<float> itemExtents(bool horizontal) const;
    // Extents plus spacing of the first `count` items, unscaled.
    float itemsLength(int count, bool horizontal) const;
    float axisPosition() const;
    void setAxisPosition(float position);
    engine::Vec2 touchInParent(engine::Touch* touch) const;
    // getPageItems along either axis; a page no item starts stands at the last page position.
    void findPageItems(float page, bool horizontal, int* first, int* last, float* offset);
    void placeItem(engine::Node* node, float cellStart, float w, float h, bool horizontal);
    void setupItemTouch(ZTBase* base);
    // An item after an inserted or removed one: new tag, then a slide by `by`.
    void moveFollower(ZTScrollItem* item, int newIndex, const engine::Vec2& by, float delay,
                      float duration);
    // Runs the moves of `settle` under the settle tag, then doEventScrollStoped.
    void runSettle(const ZTScrollModel::Settle& settle);
    void itemClicked(engine::Node* node, ZTTouchEvent* event);
    // Page count from the content; back to the first page, not yet shown.
    void updatePageCount();
    void keepJsonBackground();

    bool lazyLoad_ = false;
    std::vector<engine::RefPtr<ZTScrollItem>> items_;
    bool builtFromSubNodes_ = false;
    float contentWidth_ = 0;
    float contentHeight_ = 0;
    float pageCount_ = 0;
    float currentPage_ = 0;
    float previousPage_ = 0;
    engine::Rect scrollRect_;
    engine::Rect touchRect_;
    int32_t selectedItem_ = -1;
    int32_t preSelectedItem_ = -2;
    float itemSpacing_ = 0;
    ZTTrackBar* pageIndicator_ = nullptr;  // borrowed
    ZTBase* background_ = nullptr;
    engine::RefPtr<engine::Node> backgroundNode_;  // the background's node, while it is ours
    ItemClickCallback onItemClick_;
    PageChangeCallback onPageChange_;
    ScrollStopedCallback onScrollStoped_;
    bool pageScrollAni_ = true;
    bool firstPageLoaded_ = false;
    const char* selectedSuffix_ = nullptr;
    const char* selectedText_ = nullptr;
    bool scrollPaused_ = false;
    bool limitScroll_ = false;
    engine::Vec2 firstPagePosition_;
    engine::Vec2 lastTouchPoint_;
    float firstSpace_ = 0;
    float lastSpace_ = 0;
    bool pageViewMode_ = false;

    // Node-to-world transform at the last background fix (update after lockLayerJsonBackground).
    engine::Mat4 lastWorldTransform_;
    bool backgroundPlaced_ = false;

    static int s_itemOperations;
};
