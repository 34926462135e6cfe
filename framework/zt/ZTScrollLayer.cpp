/*
 * Lays out items in a row or column and scrolls them by moving the whole layer along one axis
 * behind a fixed window. Items come from initWithItems, which places them, or from
 * initWithSubNodes, which measures children already placed; both end in updatePageCount. Drags,
 * inserts, removals and window changes meet in updateScrollPosition, which turns a page or lets
 * ZTScrollModel plan a settle that runSettle plays. The window and touch rects are in the parent's
 * space, so they stand still while the layer moves. Item tags mirror their index in items_.
 */
#include "zt/ZTScrollLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "zt/ZTScrollItem.h"
#include "zt/ZTTrackBar.h"
#include "zt/ZTUtils.h"

using engine::Node;
using engine::Rect;
using engine::Vec2;

namespace {

const char* const kLogTag = "ZTUtils";
const char* const kInsertKey = "scrollInsertItemKey";
const char* const kRemoveKey = "scrollRemoveItemKey";
const char* const kResumeKey = "scrollResumeKey";

// Where a node's position sits inside its content: a node that ignores its anchor for
// positioning is placed by its bottom-left corner.
Vec2 placementAnchor(const Node* node) {
    return node->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : node->getAnchorPoint();
}

// `rect`, given in the node's parent space, in the node's own space.
Rect parentRectToNode(const Node* node, const Rect& rect) {
    // Two opposite corners are converted and then ordered with min and fabs, because a mirrored
    // node swaps them and would otherwise give a negative size.
    const engine::Mat4 toNode = node->getParentToNodeTransform();
    const Vec2 a = toNode.transformPoint(rect.origin);
    const Vec2 b = toNode.transformPoint(Vec2(rect.getMaxX(), rect.getMaxY()));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

engine::ActionInterval* easedMove(const ZTScrollModel::Move& move, float from,
                                  const std::function<void(float)>& apply) {
    // The tween feeds each value to `apply` instead of moving a node itself. A move holds only its
    // target, so the start must come from the caller.
    engine::ActionInterval* tween =
        engine::ActionFloat::create(move.duration, from, move.target, apply);
    switch (move.ease) {
        case ZTScrollModel::Ease::SineIn:
            return engine::EaseSineIn::create(tween);
        case ZTScrollModel::Ease::SineOut:
            return engine::EaseSineOut::create(tween);
        case ZTScrollModel::Ease::Linear:
            break;
    }
    return tween;
}

}  // namespace

// Shared by all layers and raised before each insert or removal. The number goes into the schedule
// key, so two operations that overlap in time do not use the same key.
int ZTScrollLayer::s_itemOperations = 0;

ZTScrollLayer::ZTScrollLayer() {
    setMoveAble(true);
    // Absolute drags: the layer stands at its begin position plus the finger's offset.
    setRelativeMove(false);
    setClickAble(false);
    setHorizontalMove(true);
    setVerticalMove(false);
    setMoveEffect(false);
    setTouchSwallowsTouches(true);
}

ZTScrollLayer::~ZTScrollLayer() = default;

// ---- Geometry ----------------------------------------------------------------------------------

ZTScrollModel::Axis ZTScrollLayer::axis() const {
    // Built anew on each call from the current fields, so the model works with the latest window,
    // content length and end spaces. The content length already includes the layer's scale.
    ZTScrollModel::Axis a;
    a.horizontal = isHScrollbox();
    a.firstPagePosition = a.horizontal ? firstPagePosition_.x : firstPagePosition_.y;
    a.viewLength = a.horizontal ? scrollRect_.size.width : scrollRect_.size.height;
    a.contentLength = a.horizontal ? contentWidth_ : contentHeight_;
    a.firstSpace = firstSpace_;
    a.lastSpace = lastSpace_;
    return a;
}

std::vector<float> ZTScrollLayer::itemExtents(bool horizontal) const {
    std::vector<float> extents;
    // Sizes are in the items' own units, without the layer's scale; findPageItems passes the scale
    // to the model separately.
    extents.reserve(items_.size());
    for (const ZTScrollItem* item : items_) {
        extents.push_back(horizontal ? item->getWidth() : item->getHeight());
    }
    return extents;
}

float ZTScrollLayer::axisPosition() const {
    return isHScrollbox() ? getPositionX() : getPositionY();
}

void ZTScrollLayer::setAxisPosition(float position) {
    if (isHScrollbox()) {
        setPositionX(position);
    } else {
        setPositionY(position);
    }
}

float ZTScrollLayer::getMinPosition() const {
    return axis().minPosition();
}

float ZTScrollLayer::getMaxPosition() const {
    return axis().maxPosition();
}

Vec2 ZTScrollLayer::getLastPagePosition() const {
    if (isHScrollbox()) {
        // A row shows its end when the layer has moved furthest left, at the smallest x. A column
        // moves up to reveal its lower items, so its end is the largest y.
        return Vec2(getMinPosition(), getPositionY());
    }
    return Vec2(getPositionX(), getMaxPosition());
}

Vec2 ZTScrollLayer::touchInParent(engine::Touch* touch) const {
    // The parent's space is the one shared by the layer's position, scrollRect_ and touchRect_, so
    // the result can be compared with them directly.
    const Vec2 world = touch != nullptr ? touch->getLocation() : Vec2::ZERO;
    return getParent() != nullptr ? getParent()->convertToNodeSpace(world) : world;
}

void ZTScrollLayer::findPageItems(float page, bool horizontal, int* first, int* last,
                                  float* offset) {
    ZTScrollModel::Axis a = axis();
    a.horizontal = horizontal;
    a.firstPagePosition = horizontal ? firstPagePosition_.x : firstPagePosition_.y;
    a.viewLength = horizontal ? scrollRect_.size.width : scrollRect_.size.height;
    const float scale = horizontal ? getScaleX() : getScaleY();
    ZTScrollModel::PageItems found =
        ZTScrollModel::pageItems(itemExtents(horizontal), itemSpacing_, scale, page, a);
    if (found.first == -1) {
        // No item starts this page: an empty layer stands at its first page, a page past the
        // content at the last page position.
        const int lastIndex = getItemCount() - 1;
        // With no items this is -1 for both ends, and callers that loop from first to last touch
        // nothing.
        found.first = found.last = lastIndex;
        if (lastIndex < 0) {
            // Offsets for a row are negated positions, and showPage negates them back; a column
            // uses the position as it is. A first page at x = 40 gives -40 here and 40 again as
            // the target.
            found.offset = horizontal ? -a.firstPagePosition : a.firstPagePosition;
        } else {
            found.offset = horizontal ? -a.minPosition() : a.maxPosition();
        }
    }
    if (first != nullptr) {
        *first = found.first;
    }
    if (last != nullptr) {
        *last = found.last;
    }
    if (offset != nullptr) {
        *offset = found.offset;
    }
}

void ZTScrollLayer::getPageItems(float page, int* first, int* last, float* offset) {
    findPageItems(page, true, first, last, offset);
}

float ZTScrollLayer::getPageFromPosition(float position) {
    return axis().pageFromPosition(position, pageCount_);
}

float ZTScrollLayer::getCurrentPage() {
    // In page mode the stored page is the answer, even while the layer is still sliding towards
    // it; otherwise the page follows from where the layer stands now.
    return pageViewMode_ ? currentPage_ : getPageFromPosition(axisPosition());
}

int ZTScrollLayer::getCurrentPageFirstItem() {
    int first = -1;
    getPageItems(getCurrentPage(), &first, nullptr, nullptr);
    return first;
}

// Adds the first `count` items, each with the spacing after it, the last one included: three items
// of 100 with spacing 10 give 330. The result is unscaled, and a count beyond the list is cut to
// the list.
float ZTScrollLayer::itemsLength(int count, bool horizontal) const {
    float length = 0;
    for (int i = 0; i < count && i < getItemCount(); ++i) {
        const ZTScrollItem* item = items_[static_cast<size_t>(i)];
        length += (horizontal ? item->getWidth() : item->getHeight()) + itemSpacing_;
    }
    return length;
}

void ZTScrollLayer::updatePageCount() {
    const bool horizontal = isHScrollbox();
    pageCount_ =
        ZTScrollModel::pageCount(horizontal ? contentWidth_ : contentHeight_,
                                 horizontal ? scrollRect_.size.width : scrollRect_.size.height);
    // Paging starts over after each layout. Clearing firstPageLoaded_ lets loadFirstPageOnce show
    // the first page again.
    currentPage_ = 0;
    previousPage_ = 0;
    firstPageLoaded_ = false;
}

// ---- Building ----------------------------------------------------------------------------------

void ZTScrollLayer::setupItemTouch(ZTBase* base) {
    // An item must not swallow the touch, or the layer would not see the finger and could not
    // drag.
    base->setTouchSwallowsTouches(false);
    // Items answer before the layer, so their clicks are seen while the layer drags.
    if (getTouchPriority() != 0) {
        // One less than the layer's own priority; a layer priority of 0 leaves the item's priority
        // as it is.
        base->setTouchPriority(getTouchPriority() - 1);
    }
}

// Lays the items out from scratch inside scrollRect, replacing whatever the layer held. Both rects
// are in the parent's space, and a null touchRect means the scroll rect. The item pointers must
// not be null, though an item may lack a node.
void ZTScrollLayer::initWithItems(const std::vector<ZTScrollItem*>& items, const Rect& scrollRect,
                                  const Rect* touchRect, bool lazyLoad, uint8_t effectOpacity,
                                  const engine::Color3B& effectColor, bool clickable,
                                  bool itemTouchRect, bool clip, float spacing, float offset) {
    // insertItem reads this to decide where the first cell begins.
    builtFromSubNodes_ = false;
    scrollRect_ = scrollRect;
    touchRect_ = touchRect != nullptr ? *touchRect : scrollRect;
    lazyLoad_ = lazyLoad;
    // Neither value is a valid index, so nothing counts as selected, and the two differ from each
    // other until a selection is made.
    preSelectedItem_ = -2;
    selectedItem_ = -1;
    setCustomizeTouchRect(touchRect_, true);
    itemSpacing_ = std::max(0.0f, spacing);
    // Full opacity with white would change nothing on a press, so this pair stands for no press
    // effect at all.
    const bool noEffect = effectOpacity == 255 && effectColor == engine::Color3B::WHITE;

    // The new items may be children already (a second layout of the same items): held
    // before the old ones go, so removing the children cannot free them.
    {
        std::vector<engine::RefPtr<ZTScrollItem>> held(items.begin(), items.end());
        // After the swap `held` owns the previous items and releases them at the end of this
        // block, when items_ already holds the new ones.
        items_.swap(held);
    }
    // Every child goes, not just old items, so a background given to setBackground before this
    // call is taken out of the layer as well.
    removeAllChildrenWithCleanup(true);
    if (items_.empty()) {
        return;
    }
    if (clip) {
        setClipArea(scrollRect_, true);
    }

    const bool horizontal = isHScrollbox();
    // The start edge of the next cell. A row runs right from the left edge; a column runs down
    // from the top edge, since y grows upwards. With a window top of 300, offset 10, height 50 and
    // spacing 5, the first cell starts at 290 and the second at 235.
    float cursor = horizontal ? scrollRect.origin.x + offset : scrollRect.getMaxY() - offset;
    contentWidth_ = horizontal ? 0 : scrollRect.size.width;
    contentHeight_ = horizontal ? scrollRect.size.height : 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        ZTScrollItem* item = items_[i];
        const float w = item->getWidth();
        const float h = item->getHeight();
        const float cellStart = cursor;
        if (horizontal) {
            cursor += w + itemSpacing_;
            // The spacing after the last item counts too, which matches itemsLength;
            // refreshScrollContent therefore arrives at the same length later.
            contentWidth_ += w + itemSpacing_;
        } else {
            cursor -= h + itemSpacing_;
            contentHeight_ += h + itemSpacing_;
        }
        ZTBase* base = item->getContentBase();
        Node* node = item->getContentNode();
        // The cursor has moved on already, so an item without a node still takes up its room and
        // its index.
        if (node == nullptr) {
            ENGINE_LOGD(kLogTag, "%s: %s", "initWithItems", "an item without a node");
            continue;
        }
        node->setTag(static_cast<int>(i));
        placeItem(node, cellStart, w, h, horizontal);

        // Comes after placeItem, so the saved state has the item at its place in the layout.
        base->saveCurrentProperties();
        setupItemTouch(base);
        base->setClickAble(clickable);
        if (noEffect) {
            base->noClickMoveEffect();
        } else {
            base->setEffectOpacity(effectOpacity);
            base->setEffectColor(effectColor);
        }
        // The suffix is handed to the items here, so setSpriteItemSelectedSuffix has to be called
        // before this method.
        if (selectedSuffix_ != nullptr) {
            base->setSelectedSpriteSuffix(selectedSuffix_, selectedText_, false);
        }
        if (itemTouchRect && base->getZTInstanceType() == ZTBase::kInstanceLayer) {
            // The item's cell across the row, and the whole touch window the other way.
            const Rect cell =
                horizontal ? Rect(cellStart, touchRect_.origin.y, w, touchRect_.size.height)
                           : Rect(touchRect_.origin.x, cellStart - h, touchRect_.size.width, h);
            // The conversion uses the node's own transform and so needs the node to be placed
            // already.
            base->setCustomizeTouchRect(parentRectToNode(node, cell), true);
        }
        if (clickable) {
            Node* self = this;
            base->setOnClick([this, self](Node* clicked, ZTTouchEvent* event) {
                // Only while the item is still in this layer.
                if (clicked != nullptr && clicked->getParent() == self) {
                    itemClicked(clicked, event);
                }
            });
        }
        // The item holds a reference to its node, which keeps the node alive between leaving the
        // old parent and joining this layer.
        if (node->getParent() != nullptr) {
            node->removeFromParentAndCleanup(false);
        }
        addChild(node);
    }
    // Summed in unscaled units above and scaled once here: two items of 100 with spacing 10 make
    // 220, or 110 in a layer at scale 0.5.
    contentWidth_ *= getScaleX();
    contentHeight_ *= getScaleY();
    updatePageCount();
}

// Sets only the coordinate along the scroll axis; the other one stays as the caller left it.
// cellStart is the left edge of a cell in a row and the top edge in a column.
void ZTScrollLayer::placeItem(Node* node, float cellStart, float w, float h, bool horizontal) {
    const Vec2 anchor = placementAnchor(node);
    if (horizontal) {
        if (itemSpacing_ > 0) {
            // With spacing, the node's anchor is moved to the cell's start edge for good, so the
            // node can sit exactly on cellStart.
            node->setAnchorPoint(Vec2(0, node->getAnchorPoint().y));
            node->setPositionX(cellStart);
        } else {
            // Without spacing the anchor is kept and the position is shifted to suit it: cellStart
            // 100, width 50 and anchor 0.5 give x = 125.
            node->setPositionX(cellStart + w * anchor.x);
        }
    } else {
        if (itemSpacing_ > 0) {
            node->setAnchorPoint(Vec2(node->getAnchorPoint().x, 1));
            node->setPositionY(cellStart);
        } else {
            // Measured down from the top edge: cellStart 300, height 50 and anchor 0.5 give y =
            // 275.
            node->setPositionY(cellStart - h * (1 - anchor.y));
        }
    }
}

// Turns the children already in the layer into items without moving them. Each cell's size comes
// from the gaps between neighbours, and the layer's bounding box becomes both the scroll and the
// touch window.
void ZTScrollLayer::initWithSubNodes(bool clip) {
    builtFromSubNodes_ = true;
    scrollRect_ = getBoundingBox();
    if (clip) {
        setClipArea(scrollRect_, true);
    }
    touchRect_ = scrollRect_;
    setCustomizeTouchRect(touchRect_, true);
    preSelectedItem_ = -2;
    selectedItem_ = -1;
    items_.clear();

    const bool horizontal = isHScrollbox();
    // A copy, so sorting by position leaves the layer's own child list, and with it the drawing
    // order, alone.
    std::vector<Node*> children = getChildren();
    if (horizontal) {
        std::stable_sort(children.begin(), children.end(), [](const Node* a, const Node* b) {
            return a->getPositionX() < b->getPositionX();
        });
    } else {
        std::stable_sort(children.begin(), children.end(), [](const Node* a, const Node* b) {
            return a->getPositionY() < b->getPositionY();
        });
        // A column is read from top to bottom, so the highest y has to come first.
        std::reverse(children.begin(), children.end());
    }

    const engine::Size size = getContentSize();
    const Node* previous = nullptr;
    float largestMaxX = 0;
    float smallestMinY = size.height;
    for (size_t i = 0; i < children.size(); ++i) {
        Node* child = children[i];
        ZTBase* base = ZTBase::convertToZTBase(child);
        // A child that is no framework object stays in the layer but gets no item and no tag.
        if (base == nullptr) {
            continue;
        }
        setupItemTouch(base);
        const Rect box = child->getBoundingBox();
        const Node* next = i + 1 < children.size() ? children[i + 1] : nullptr;
        float w = 0;
        float h = 0;
        // Each cell reaches halfway to its neighbours.
        if (horizontal) {
            // Half of the gap belongs to each side. If the previous box ends at 100, this one
            // spans 120 to 200 and the next starts at 230, the cell runs from 110 to 215 and is
            // 105 wide. The first cell starts at 0 and the last ends at its own box.
            const float start = previous != nullptr
                                    ? previous->getBoundingBox().getMaxX() +
                                          (box.getMinX() - previous->getBoundingBox().getMaxX()) / 2
                                    : 0;
            const float end =
                next != nullptr
                    ? box.getMaxX() + (next->getBoundingBox().getMinX() - box.getMaxX()) / 2
                    : box.getMaxX();
            w = end - start;
            h = size.height;
        } else {
            const float start = previous != nullptr
                                    ? previous->getBoundingBox().getMinY() -
                                          (previous->getBoundingBox().getMinY() - box.getMaxY()) / 2
                                    : size.height;
            const float end =
                next != nullptr
                    ? box.getMinY() - (box.getMinY() - next->getBoundingBox().getMaxY()) / 2
                    : box.getMinY();
            w = size.width;
            h = start - end;
        }
        // The first item replaces the starting values, so a box left of zero or above the layer's
        // top is measured by its own edges.
        if (items_.empty()) {
            largestMaxX = box.getMaxX();
            smallestMinY = box.getMinY();
        }
        largestMaxX = std::max(largestMaxX, box.getMaxX());
        smallestMinY = std::min(smallestMinY, box.getMinY());
        // Read before push_back, so the tag equals the index the item is about to get.
        child->setTag(getItemCount());
        items_.push_back(ZTScrollItem::create(base, w, h));
        previous = child;
    }

    if (horizontal) {
        // The content reaches from the layer's left edge to the rightmost box; a largest edge of
        // 500 at scale 0.5 gives 250.
        contentWidth_ = items_.empty() ? 0 : largestMaxX * getScaleX();
        contentHeight_ = scrollRect_.size.height;
    } else {
        contentWidth_ = scrollRect_.size.width;
        // Without items the content is empty (smallestMinY is the layer's own height).
        contentHeight_ = scrollRect_.size.height - smallestMinY * getScaleY();
    }
    // The place where the layer stands now counts as its first page, and the scroll limits are
    // worked out from it.
    firstPagePosition_ = getPosition();
    updatePageCount();
}

Vec2 ZTScrollLayer::addItem(ZTScrollItem* item, float duration, const ItemMovedCallback& callback,
                            float delay) {
    return insertItem(getItemCount(), item, duration, callback, delay);
}

// Enters the item into items_ at once and makes room by sliding the later items, but adds and
// places the node only when delay and duration have passed. Returns the position the node will
// get, or zero when there is nothing to insert.
Vec2 ZTScrollLayer::insertItem(int index, ZTScrollItem* item, float duration,
                               const ItemMovedCallback& callback, float delay) {
    if (item == nullptr || item->getContentNode() == nullptr) {
        ENGINE_LOGD(kLogTag, "%s: %s", "insertItem", "no item to insert");
        return Vec2::ZERO;
    }
    // An index outside the list is pulled to its nearer end: -3 inserts first, and a value past
    // the end appends.
    index = std::clamp(index, 0, getItemCount());
    items_.insert(items_.begin() + index, item);
    Node* node = item->getContentNode();
    ZTBase* base = item->getContentBase();

    const bool horizontal = isHScrollbox();
    // Cells made from sub nodes start at the layer's own top left corner, cells from initWithItems
    // at the scroll rect's.
    const float x0 = builtFromSubNodes_ ? 0 : scrollRect_.origin.x;
    const float y0 = builtFromSubNodes_ ? getContentSize().height : scrollRect_.getMaxY();
    // The cells before it, with their spacing, so it lands where a fresh layout puts it.
    const float before = itemsLength(index, horizontal);
    const float w = item->getWidth();
    const float h = item->getHeight();
    const engine::Size shown = base->getContentScaleSize();
    Vec2 centre;
    // The new item is counted already, so the last index is getItemCount() - 1. With x0 = 0, 200
    // before it, a cell of 100 and a picture of 60, the centre is 270 for the last item and 250
    // for one in the middle. A lone item follows the first rule.
    if (index == 0) {
        // The first item lines up with the start of its cell, the last with the end, others
        // sit in the middle.
        centre = Vec2(x0 + shown.width / 2, y0 - shown.height / 2);
    } else if (index == getItemCount() - 1) {
        centre = Vec2(x0 + before + w - shown.width / 2, y0 - before - h + shown.height / 2);
    } else {
        centre = Vec2(x0 + before + w / 2, y0 - before - h / 2);
    }
    const Vec2 anchor = placementAnchor(node);
    // Goes from the centre to the point that setPosition expects: a centre of 250 with width 60
    // stays 250 for anchor 0.5 and becomes 220 for anchor 0.
    const Vec2 placed(centre.x + (anchor.x - 0.5f) * shown.width,
                      centre.y + (anchor.y - 0.5f) * shown.height);
    Vec2 position = node->getPosition();
    if (horizontal) {
        position.x = placed.x;
    } else {
        position.y = placed.y;
    }
    node->setTag(index);

    const Vec2 room = horizontal ? Vec2(w + itemSpacing_, 0) : Vec2(0, -(h + itemSpacing_));
    // Followers are tagged with their new index and pushed along by the new cell plus its spacing,
    // to the right in a row and down in a column.
    for (int i = index + 1; i < getItemCount(); ++i) {
        moveFollower(items_[static_cast<size_t>(i)], i, room, delay, duration);
    }

    ++s_itemOperations;
    // The closure owns a reference, so the node is still there when the timer fires even if its
    // item has been removed meanwhile.
    engine::RefPtr<Node> held(node);
    scheduleOnce(
        [this, held, base, position, callback](float) {
            Node* inserted = held.get();
            if (inserted->getParent() != this) {
                if (inserted->getParent() != nullptr) {
                    inserted->removeFromParentAndCleanup(false);
                }
                addChild(inserted);
            }
            inserted->setPosition(position);
            base->saveCurrentPosition();
            // Waits for the timer so that the settle starts when the followers' moves are due to
            // end; the callback comes after it and sees the new content length.
            refreshScrollContent();
            if (callback) {
                callback(this);
            }
        },
        delay + duration, ZTUtils::stringAddInt(kInsertKey, s_itemOperations, 0));
    return position;
}

// Slides one item by `by` after the delay. The item's tag changes immediately, in step with
// items_, while its position is saved only at the end of the move, when it is final.
void ZTScrollLayer::moveFollower(ZTScrollItem* item, int newIndex, const Vec2& by, float delay,
                                 float duration) {
    Node* node = item->getContentNode();
    if (node == nullptr) {
        return;
    }
    node->setTag(newIndex);
    ZTBase* base = item->getContentBase();
    std::vector<engine::FiniteTimeAction*> steps;
    if (delay > 0) {
        steps.push_back(engine::DelayTime::create(delay));
    }
    steps.push_back(engine::MoveBy::create(duration, by));
    steps.push_back(engine::CallFunc::create([base] { base->saveCurrentPosition(); }));
    node->runAction(engine::Sequence::create(steps));
}

void ZTScrollLayer::removeItem(int index, float duration, bool removeNode,
                               const ItemMovedCallback& callback) {
    // The overloads pass -1 for an item or node they cannot find; that ends here, and the callback
    // is not called.
    if (index < 0 || index >= getItemCount()) {
        return;
    }
    // Held past its erasure below.
    const engine::RefPtr<ZTScrollItem> item = items_[static_cast<size_t>(index)];
    const bool horizontal = isHScrollbox();
    // The reverse of the room made by insertItem: followers move left in a row and up in a column.
    const Vec2 gap = horizontal ? Vec2(-(item->getWidth() + itemSpacing_), 0)
                                : Vec2(0, item->getHeight() + itemSpacing_);
    for (int i = index + 1; i < getItemCount(); ++i) {
        // items_ still has its old order in this loop, so each follower is read at i and told i -
        // 1.
        moveFollower(items_[static_cast<size_t>(i)], i - 1, gap, 0, duration);
    }
    // Without removeNode the node stays a child of the layer and only its item is forgotten.
    if (removeNode) {
        if (Node* node = item->getContentNode()) {
            node->removeFromParentAndCleanup(true);
        }
    }
    items_.erase(items_.begin() + index);

    ++s_itemOperations;
    // The content length shrinks once the followers have had time to close the gap, so the settle
    // does not run against their move.
    scheduleOnce(
        [this, callback](float) {
            refreshScrollContent();
            if (callback) {
                callback(this);
            }
        },
        duration, ZTUtils::stringAddInt(kRemoveKey, s_itemOperations, 0));
}

void ZTScrollLayer::removeItem(ZTScrollItem* item, float duration, bool removeNode,
                               const ItemMovedCallback& callback) {
    // A pointer comparison; a null or unknown item ends up as index -1 and nothing is removed.
    const auto found = std::find(items_.begin(), items_.end(), item);
    removeItem(found != items_.end() ? static_cast<int>(found - items_.begin()) : -1, duration,
               removeNode, callback);
}

void ZTScrollLayer::removeItem(Node* node, float duration, bool removeNode,
                               const ItemMovedCallback& callback) {
    removeItem(getItemIndex(node), duration, removeNode, callback);
}

// Works out the length along the scroll axis again from the item sizes and then settles the layer
// within its new limits. A paused layer gets the new length but is not moved.
void ZTScrollLayer::refreshScrollContent() {
    if (isHScrollbox()) {
        contentWidth_ = itemsLength(getItemCount(), true) * getScaleX();
    } else {
        contentHeight_ = itemsLength(getItemCount(), false) * getScaleY();
    }
    if (!scrollPaused_) {
        updateScrollPosition(0, 0);
    }
}

// Expects a length with the layer's scale included, as contentWidth_ and contentHeight_ hold it.
// The next insert or removal replaces it with the sum of the items.
void ZTScrollLayer::setScrollContentLength(float length) {
    if (isHScrollbox()) {
        contentWidth_ = length;
    } else {
        contentHeight_ = length;
    }
}

void ZTScrollLayer::setScrollRect(const Rect& rect) {
    scrollRect_ = rect;
    touchRect_ = rect;
    // Clipping is resized but not switched on here; a zero clip area set earlier gets its real
    // size this way.
    if (isClipAreaEnabled()) {
        setClipArea(rect, true);
    }
    setCustomizeTouchRect(touchRect_, true);
    updateScrollPosition(0, 0);
}

void ZTScrollLayer::resetScrollRectWithBoundingBox() {
    // Has to come before setScrollRect, which settles the layer at once with limits that depend on
    // this position.
    firstPagePosition_ = getPosition();
    setScrollRect(getBoundingBox());
}

void ZTScrollLayer::setScrollFirstLastSpace(float first, float last) {
    firstSpace_ = first;
    lastSpace_ = last;
    // The two spaces enter the limits through axis(), so the layer is settled again in case it now
    // stands outside them.
    updateScrollPosition(0, 0);
}

// Fences the drag in with a rect made from the current limits. With limits of -300 and 0 and 50
// extra on both sides, a row may move from -350 to 50, a span of 400. The rect is a snapshot, so
// call this again when the content or window changes.
void ZTScrollLayer::setLimitScroll(bool limit, float extraAboveMax, float extraBelowMin) {
    limitScroll_ = limit;
    if (!limit) {
        setMoveAbleRect(Rect::ZERO);
        return;
    }
    const float lo = getMinPosition();
    const float hi = getMaxPosition();
    const float span = (hi - lo) + extraBelowMin + extraAboveMax;
    // The other axis is pinned by the drag itself; the rect only has to be wide there.
    if (isHScrollbox()) {
        setMoveAbleRect(Rect(lo - extraBelowMin, -10000, span, 20000));
    } else {
        setMoveAbleRect(Rect(-10000, lo - extraBelowMin, 20000, span));
    }
}

void ZTScrollLayer::setBackground(ZTBase* base, float x, float y) {
    if (Node* old = backgroundNode_.get()) {
        if (old->getParent() != nullptr) {
            old->removeFromParentAndCleanup(true);
        }
    }
    background_ = base;
    backgroundNode_ = nullptr;
    Node* node = base != nullptr ? base->nodeInstance() : nullptr;
    if (node == nullptr) {
        background_ = nullptr;
        return;
    }
    // Held before it leaves its old parent, so that the removal cannot free it.
    backgroundNode_ = node;
    node->setPosition(x, y);
    if (node->getParent() != nullptr) {
        node->removeFromParentAndCleanup(false);
    }
    addChild(node, kBackgroundZOrder);
}

void ZTScrollLayer::lockLayerJsonBackground() {
    // Does nothing unless a protected node exists already. Clearing backgroundPlaced_ forces one
    // placement on the next update, even if the layer has not moved.
    if (hasProtectedNode()) {
        backgroundPlaced_ = false;
        scheduleUpdate();
    }
}

void ZTScrollLayer::setSpriteItemSelectedSuffix(const char* suffix, const char* text) {
    // Only the pointers are kept, so both strings have to stay valid until initWithItems has
    // passed them to the items.
    selectedSuffix_ = suffix;
    selectedText_ = text;
}

void ZTScrollLayer::setPageChangedTrackbar(ZTTrackBar* trackbar) {
    pageIndicator_ = trackbar;
    if (trackbar == nullptr) {
        return;
    }
    // The page count is read once here, so the indicator should be attached after the items are
    // laid out. showPage moves its selection later on.
    trackbar->setCount(static_cast<int>(pageCount_));
    trackbar->setSelectIndex(static_cast<int>(currentPage_));
    trackbar->setVisible(pageCount_ > 1);
}

// ---- Paging and settling -----------------------------------------------------------------------

void ZTScrollLayer::showPage(float page, bool async, bool animated) {
    // Requested pages may lie outside the content, as those from showNextPage and showPrevPage
    // can; from here on only the clamped page is used.
    page = ZTScrollModel::clampPage(page, pageCount_, pageScrollAni_);
    currentPage_ = page;
    float offset = 0;
    getPageItems(page, nullptr, nullptr, &offset);
    // Textures are asked for before the layer moves, so they can be loading while the page slides
    // in.
    if (lazyLoad_) {
        lazyLoadPage(page, async);
    }
    // The offset measures how far into the content the page begins. A row shows it by moving left,
    // hence the minus, and a column by moving up.
    const float target = isHScrollbox() ? -offset : offset;
    if (pageScrollAni_ && animated) {
        ZTScrollModel::Settle settle;
        settle.moves.push_back(
            {ZTScrollModel::kPageMoveTime, target, ZTScrollModel::Ease::SineOut});
        settle.finalPosition = target;
        runSettle(settle);
    } else {
        // A settle still running would go on writing the position and pull the layer away from the
        // page.
        stopActionByTag(kSettleActionTag);
        setAxisPosition(target);
        doEventScrollStoped(this);
    }

    // Both members are brought up to date before the callback, so a handler that turns the page
    // again starts from the right state.
    const float previous = previousPage_;
    previousPage_ = currentPage_;
    firstPageLoaded_ = true;
    // Snapping back to the same page reports nothing. For an animated turn the change is reported
    // as the slide starts, and the stop event follows when it ends.
    if (currentPage_ != previous) {
        if (pageIndicator_ != nullptr) {
            pageIndicator_->setSelectIndex(static_cast<int>(currentPage_));
        }
        if (onPageChange_) {
            onPageChange_(this, static_cast<int>(currentPage_), static_cast<int>(previous));
        }
    }
}

void ZTScrollLayer::showCurrPage(bool animated) {
    showPage(currentPage_, true, animated);
}

void ZTScrollLayer::showNextPage() {
    showPage(currentPage_ + 1, true, true);
}

void ZTScrollLayer::showPrevPage() {
    showPage(currentPage_ - 1, true, true);
}

void ZTScrollLayer::loadFirstPageOnce(bool async, bool animated) {
    // updatePageCount clears the flag, so this acts once per layout however often the layer is
    // entered.
    if (!firstPageLoaded_) {
        showPage(currentPage_, async, animated);
    }
}

void ZTScrollLayer::showPageAndHideOther(float page) {
    showPage(page, lazyLoad_, false);
    int first = -1;
    int last = -1;
    // Asks for currentPage_ instead of `page`, because showPage may have clamped it.
    getPageItems(currentPage_, &first, &last, nullptr);
    for (int i = 0; i < getItemCount(); ++i) {
        if (Node* node = items_[static_cast<size_t>(i)]->getContentNode()) {
            // Only hides. Lazy loading also makes the neighbouring pages visible, and this takes
            // them out again.
            if (i < first || i > last) {
                node->setVisible(false);
            }
        }
    }
}

void ZTScrollLayer::showLast(bool async, bool animated) {
    if (pageViewMode_) {
        showPage(pageCount_ - 1, async, animated);
        return;
    }
    // A free scroll jumps straight to its end and leaves the loading of items to
    // updateScrollPosition; `async` and `animated` matter in page mode only.
    if (isHScrollbox()) {
        setPositionX(getMinPosition());
    } else {
        setPositionY(getMaxPosition());
    }
    updateScrollPosition(0, 0);
}

// Brings the layer to rest after a drag or a change of content or window. Callers without a drag
// pass 0 for both arguments. Nothing happens when setIsPageScrollAni has switched this motion off.
void ZTScrollLayer::updateScrollPosition(float dragOffset, int64_t elapsedMs) {
    if (!pageScrollAni_) {
        return;
    }
    const bool horizontal = isHScrollbox();
    if (pageViewMode_) {
        // The sign of the result picks the direction; 0 means the drag turned no page, and the
        // layer slides back to the current one.
        const int turn = ZTScrollModel::pageTurn(dragOffset, horizontal);
        if (turn > 0) {
            showNextPage();
        } else if (turn < 0) {
            showPrevPage();
        } else {
            showCurrPage(true);
        }
        return;
    }
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    const ZTScrollModel::Settle settle = ZTScrollModel::settleFreeScroll(
        axisPosition(), dragOffset, elapsedMs, getMinPosition(), getMaxPosition(),
        horizontal ? window.width : window.height, limitScroll_);
    if (lazyLoad_) {
        // Loads around the place where the scroll will end, not where it is now, so the items are
        // requested before they come into view.
        lazyLoadPage(getPageFromPosition(settle.finalPosition), true);
    }
    runSettle(settle);
}

void ZTScrollLayer::runSettle(const ZTScrollModel::Settle& settle) {
    stopActionByTag(kSettleActionTag);
    // Nothing to play, so the stop event is sent directly and listeners hear of the end either
    // way.
    if (settle.moves.empty()) {
        doEventScrollStoped(this);
        return;
    }
    const auto apply = [this](float value) { setAxisPosition(value); };
    std::vector<engine::FiniteTimeAction*> steps;
    float from = axisPosition();
    for (const ZTScrollModel::Move& move : settle.moves) {
        steps.push_back(easedMove(move, from, apply));
        // Each tween starts where the one before it ends: from 0 with targets -120 and -100, the
        // second runs from -120 to -100.
        from = move.target;
    }
    steps.push_back(engine::CallFunc::create([this] { doEventScrollStoped(this); }));
    engine::Action* action = engine::Sequence::create(steps);
    // The tag lets a new touch, a page jump or the next settle stop this action.
    action->setTag(kSettleActionTag);
    runAction(action);
}

// Loads and shows the items of the page and of its two neighbours and hides the rest. For page 3
// of 10, that is from the first item of page 2 to the last of page 4; at either end the missing
// neighbour is replaced by the page itself.
void ZTScrollLayer::lazyLoadPage(float page, bool async) {
    const float before = page <= 0 ? page : page - 1;
    const float after = page >= pageCount_ - 1 ? page : page + 1;
    int first = -1;
    int last = -1;
    getPageItems(before, &first, nullptr, nullptr);
    getPageItems(after, nullptr, &last, nullptr);
    for (int i = 0; i < getItemCount(); ++i) {
        ZTScrollItem* item = items_[static_cast<size_t>(i)];
        Node* node = item->getContentNode();
        if (node == nullptr) {
            continue;
        }
        if (i >= first && i <= last) {
            item->getContentBase()->loadSpriteTexture(async);
            node->setVisible(true);
        } else {
            // Hidden only: the texture stays for when the page comes back.
            node->setVisible(false);
        }
    }
}

void ZTScrollLayer::doEventScrollStoped(Node* /*node*/) {
    if (onScrollStoped_) {
        onScrollStoped_(this);
    }
}

// ---- Touches -----------------------------------------------------------------------------------

bool ZTScrollLayer::doEventTouchAble(Node* node, ZTTouchEvent* event) {
    // A finger on the layer catches a throw where it is.
    stopActionByTag(kSettleActionTag);
    // The starting point for the first step that doEventWillMoveTo measures.
    lastTouchPoint_ = touchInParent(event->touch);
    return ZTLayer::doEventTouchAble(node, event);
}

bool ZTScrollLayer::doEventWillMoveTo(Node* node, ZTTouchEvent* event) {
    // Resistance applies only without a scroll limit; with one, the rect from setLimitScroll
    // bounds the drag.
    if (!limitScroll_) {
        const bool horizontal = isHScrollbox();
        const Vec2 point = touchInParent(event->touch);
        const float step = horizontal ? point.x - lastTouchPoint_.x : point.y - lastTouchPoint_.y;
        // Updated inside the limits too, so that a step is just the distance since the last move
        // event.
        lastTouchPoint_ = point;
        const float position = axisPosition();
        const float lo = getMinPosition();
        const float hi = getMaxPosition();
        // Outside its limits the layer does not follow the finger fully: the proposed position is
        // replaced by one the model derives from this step. The base class then handles the
        // changed event.
        if (position < lo || position > hi) {
            const float banded = ZTScrollModel::rubberBand(position, step, lo, hi);
            if (horizontal) {
                event->location.x = banded;
            } else {
                event->location.y = banded;
            }
        }
    }
    return ZTLayer::doEventWillMoveTo(node, event);
}

void ZTScrollLayer::doEventMoveEnded(Node* node, ZTTouchEvent* event) {
    ZTLayer::doEventMoveEnded(node, event);
    // A layer that was paused or disabled during the drag is left where it is.
    if (isEnabled() && !scrollPaused_) {
        updateScrollPosition(isHScrollbox() ? event->offsetInWorld.x : event->offsetInWorld.y,
                             event->elapsedTime);
    }
}

bool ZTScrollLayer::containsTouchLocation(engine::Touch* touch) {
    if (isCustomizeTouchRect() && isCustomizeTouchRectInNodeSpace()) {
        // The rect set by this class lies in the parent's space, so the touch is converted to that
        // space as well. The touch window therefore stays put while the layer scrolls under it.
        return getCustomizeTouchRect().containsPoint(touchInParent(touch));
    }
    return ZTLayer::containsTouchLocation(touch);
}

void ZTScrollLayer::itemClicked(Node* node, ZTTouchEvent* event) {
    // Clicks on the parts of items outside the window do not count.
    if (!touchRect_.containsPoint(touchInParent(event->touch))) {
        return;
    }
    if (onItemClick_) {
        onItemClick_(node, event);
    }
}

// ---- Items and selection -----------------------------------------------------------------------

ZTScrollItem* ZTScrollLayer::getItem(int index) const {
    // Callers may pass -1, the value for no selection or an item not found, and get null.
    if (index < 0 || index >= getItemCount()) {
        return nullptr;
    }
    return items_[static_cast<size_t>(index)];
}

ZTScrollItem* ZTScrollLayer::getItem(Node* node) const {
    return getItem(getItemIndex(node));
}

int ZTScrollLayer::getItemIndex(Node* node) const {
    if (node == nullptr) {
        return -1;
    }
    // The tag is the index; look further when the tag is stale.
    const int tagged = node->getTag();
    // The quick way, taken only when the item at that index really holds this node; any code may
    // have changed the tag.
    if (tagged >= 0 && tagged < getItemCount() &&
        items_[static_cast<size_t>(tagged)]->getContentNode() == node) {
        return tagged;
    }
    for (int i = 0; i < getItemCount(); ++i) {
        if (items_[static_cast<size_t>(i)]->getContentNode() == node) {
            return i;
        }
    }
    return -1;
}

void ZTScrollLayer::setSelectedItem(int index) {
    preSelectedItem_ = selectedItem_;
    // The old item is switched off before the new one is switched on, so choosing the same index
    // again leaves it selected. An index outside the list just clears the selection.
    if (ZTScrollItem* old = getItem(selectedItem_)) {
        old->getContentBase()->setIsSelected(false);
    }
    selectedItem_ = index;
    if (ZTScrollItem* item = getItem(index)) {
        item->getContentBase()->setIsSelected(true);
    }
}

// ---- Control and lifecycle ---------------------------------------------------------------------

void ZTScrollLayer::pauseScroll() {
    // While this is set, neither refreshScrollContent nor the end of a drag settles the layer.
    scrollPaused_ = true;
    setHorizontalMove(false);
    setVerticalMove(false);
    setEnabled(false, false);
}

void ZTScrollLayer::resumeScroll() {
    // The layer still counts as paused until the timer fires; the direction of movement is then
    // taken from isHScrollbox.
    scheduleOnce(
        [this](float) {
            scrollPaused_ = false;
            setHorizontalMove(isHScrollbox());
            setVerticalMove(!isHScrollbox());
            setEnabled(true, false);
        },
        kResumeDelay, kResumeKey);
}

void ZTScrollLayer::setIsPageScrollAni(bool on) {
    // Off means more than no animation: updateScrollPosition returns at once, showPage jumps, and
    // the layer cannot be dragged.
    pageScrollAni_ = on;
    setMoveAble(on);
}

void ZTScrollLayer::onEnter() {
    ZTLayer::onEnter();
    // A layer shows its current page the first time it enters.
    loadFirstPageOnce(true, false);
}

void ZTScrollLayer::onExit() {
    ZTLayer::onExit();
}

void ZTScrollLayer::update(float dt) {
    ZTLayer::update(dt);
    keepJsonBackground();
}

void ZTScrollLayer::keepJsonBackground() {
    if (!hasProtectedNode()) {
        return;
    }
    // Any movement of the layer or its ancestors changes this matrix, so an unchanged one means
    // the background is still in place.
    const engine::Mat4 world = getNodeToWorldTransform();
    if (backgroundPlaced_ && world == lastWorldTransform_) {
        return;
    }
    lastWorldTransform_ = world;
    backgroundPlaced_ = true;
    // The window's centre is fixed in the parent's space. Taken through world space into the
    // layer's own, it gives a position that cancels the scrolling: with the layer's origin at x =
    // -200, scale 1 and a centre of 300, the background goes to 500.
    const Vec2 centre(scrollRect_.getMidX(), scrollRect_.getMidY());
    const Vec2 inWorld = getParent() != nullptr ? getParent()->convertToWorldSpace(centre) : centre;
    const Vec2 local = convertToNodeSpace(inWorld);
    for (Node* child : getProtectedNode()->getChildren()) {
        // Other children of the protected node are left alone and move with the layer.
        if (child->getTag() == kJsonBackgroundTag) {
            child->setPosition(local);
        }
    }
}
