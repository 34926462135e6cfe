/*
 * Implements the scene tree: ownership of children, their order, transforms, cascading colour and
 * opacity, and the enter and exit lifecycle. A parent holds one reference to each child, while
 * parent_ is a plain back pointer. Setters only mark state dirty; visit() later sorts the
 * children, refreshes the matrices and draws, handing the flags down so that a moved parent
 * updates its subtree. Timers, actions and listeners live in the director's services under the
 * node's address, paused while the node is not running. Callbacks may change the tree, so the
 * lifecycle loops work on retained copies of the child list.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

constexpr const char* kLogTag = "Node";

// Shared by every node so that a re-ordered node sorts after all earlier arrivals.
uint32_t nextOrderOfArrival() {
    static uint32_t counter = 0;
    // The first value handed out is 1. A larger value means added or re-ordered later, across all
    // parents.
    return ++counter;
}

// std::sort does not keep equal elements in order, so the arrival number breaks ties. Siblings
// with the same z therefore draw in the order they were added or last re-ordered.
bool drawsBefore(const Node* a, const Node* b) {
    if (a->getLocalZOrder() != b->getLocalZOrder()) {
        return a->getLocalZOrder() < b->getLocalZOrder();
    }
    return a->getOrderOfArrival() < b->getOrderOfArrival();
}

// A plain statistic: relaxed ordering is enough because no other data is published through it.
std::atomic<size_t> g_liveNodes{0};

}  // namespace

size_t Node::getLiveCount() {
    return g_liveNodes.load(std::memory_order_relaxed);
}

// The service pointers are taken once, here. Creating the first node also creates the director if
// nothing has asked for it before.
Node::Node()
    : scheduler_(Director::getInstance()->getScheduler()),
      actionManager_(Director::getInstance()->getActionManager()),
      eventDispatcher_(Director::getInstance()->getEventDispatcher()) {
    g_liveNodes.fetch_add(1, std::memory_order_relaxed);
}

Node::~Node() {
    g_liveNodes.fetch_sub(1, std::memory_order_relaxed);
    // Children get neither onExit nor cleanup from here. One that somebody else still retains
    // lives on, so its back pointer has to be cleared.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    if (userObject_ != nullptr) {
        userObject_->release();
    }
    // The services know this node by its raw address. Entries left behind would be called on freed
    // memory.
    stopAllActions();
    scheduler_->unscheduleAllForTarget(this);
    eventDispatcher_->removeEventListenersForTarget(this);
}

Node* Node::create() {
    return engine::create<Node>();
}

bool Node::init() {
    return true;
}

// --- hierarchy ---

void Node::addChild(Node* child) {
    // The child's own z and name are read here, so null has to be caught before the helper, which
    // would otherwise log it.
    if (child != nullptr) {
        addChild(child, child->localZOrder_, child->name_);
    }
}

void Node::addChild(Node* child, int localZOrder) {
    if (child != nullptr) {
        addChild(child, localZOrder, child->name_);
    }
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // The empty name is a filler: with setTag true the helper leaves the child's name alone.
    addChildHelper(child, localZOrder, tag, std::string(), true);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    // Here the tag is the filler: with setTag false the child keeps the tag it had.
    addChildHelper(child, localZOrder, kNodeInvalidTag, name, false);
}

void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name,
                          bool setTag) {
    if (child == nullptr) {
        ENGINE_LOGE(kLogTag, "addChild: null child ignored");
        return;
    }
    // Moving a node takes an explicit removal first. Otherwise two lists would hold it while
    // parent_ could name only one of them.
    if (child->parent_ != nullptr) {
        ENGINE_LOGE(kLogTag, "addChild: child already has a parent; ignored");
        return;
    }
    if (child == this) {
        ENGINE_LOGE(kLogTag, "addChild: a node cannot be its own child; ignored");
        return;
    }
    insertChild(child, localZOrder);
    if (setTag) {
        child->setTag(tag);
    } else {
        child->setName(name);
    }
    // Linked before the colour update and onEnter, so that both already see the parent.
    child->setParent(this);
    // 255 and white are the neutral values: without cascading the child shows just its own opacity
    // and colour. This also drops what it had inherited from an earlier parent.
    child->updateDisplayedOpacity(cascadeOpacityEnabled_ ? displayedOpacity_ : 255);
    child->updateDisplayedColor(cascadeColorEnabled_ ? displayedColor_ : Color3B::WHITE);
    // Entering comes last, when the child is fully set up. Under a parent that is not running it
    // waits for the parent's own onEnter.
    if (running_) {
        child->onEnter();
        // A node added after the scene's transition ended sees the end at once.
        child->onEnterTransitionDidFinish();
    }
}

void Node::insertChild(Node* child, int localZOrder) {
    reorderChildDirty_ = true;
    // The list's own reference; detachChild(), removeAllChildrenWithCleanup() and the destructor
    // give it back.
    child->retain();
    children_.push_back(child);
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextOrderOfArrival();
    // The matrix cached from the last visit may belong to another parent and has to be computed
    // again.
    child->markTransformDirty();
}

void Node::removeChild(Node* child, bool cleanup) {
    auto found = std::find(children_.begin(), children_.end(), child);
    // Null or a node that is not a direct child is not found, and nothing happens.
    if (found != children_.end()) {
        detachChild(child, static_cast<size_t>(found - children_.begin()), cleanup);
    }
}

// The exit callbacks and cleanup run while the child is still linked, so they can use
// getParent-style lookups such as getScene(). Unlinking and the release follow.
void Node::detachChild(Node* child, size_t index, bool cleanup) {
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) {
        child->cleanup();
    }
    // The callbacks above may have changed the list; find the child again.
    if (index >= children_.size() || children_[index] != child) {
        auto found = std::find(children_.begin(), children_.end(), child);
        if (found == children_.end()) {
            // A callback has already removed the child, and that removal released the list's
            // reference; a second release would be one too many.
            return;
        }
        index = static_cast<size_t>(found - children_.begin());
    }
    child->setParent(nullptr);
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    // May destroy the child, so nothing touches it afterwards.
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanup);
    }
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) {
        removeChild(child, cleanup);
    }
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> children;
    // Emptying the list first shields the loop from callbacks. A child that calls
    // removeFromParent() in its onExit is not found and so not released twice, and nodes added by
    // a callback go into the new list and stay.
    children.swap(children_);
    for (Node* child : children) {
        if (running_) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) {
            child->cleanup();
        }
        child->setParent(nullptr);
        child->release();
    }
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_ != nullptr) {
        // The parent may hold the last reference, so this node can be gone when the call returns.
        parent_->removeChild(this, cleanup);
    }
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (child == nullptr || child->parent_ != this) {
        return;
    }
    reorderChildDirty_ = true;
    // A new arrival number puts the child in front of siblings with the same z, even if its z did
    // not change. The list itself is sorted at the next visit.
    child->orderOfArrival_ = nextOrderOfArrival();
    child->localZOrder_ = localZOrder;
}

void Node::sortAllChildren() {
    // Many changes between two frames cost a single sort.
    if (reorderChildDirty_) {
        std::sort(children_.begin(), children_.end(), drawsBefore);
        reorderChildDirty_ = false;
    }
}

Node* Node::getChildByTag(int tag) const {
    // Direct children only. With duplicate tags the first one in the current list order wins, and
    // sorting can change that order.
    for (Node* child : children_) {
        if (child->tag_ == tag) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    // Unnamed nodes have an empty name, so searching for one would return an arbitrary child.
    if (name.empty()) {
        return nullptr;
    }
    for (Node* child : children_) {
        if (child->name_ == name) {
            return child;
        }
    }
    return nullptr;
}

Scene* Node::getScene() const {
    const Node* node = this;
    while (node->parent_ != nullptr) {
        node = node->parent_;
    }
    // The root of a detached subtree is usually not a Scene; the cast then gives null.
    return dynamic_cast<Scene*>(const_cast<Node*>(node));
}

void Node::setUserObject(Ref* object) {
    // Retained before the old one is released, so passing the object already held cannot destroy
    // it in between.
    if (object != nullptr) {
        object->retain();
    }
    if (userObject_ != nullptr) {
        userObject_->release();
    }
    userObject_ = object;
}

// --- ordering ---

void Node::setLocalZOrder(int z) {
    // Setting the same z again keeps the node's place among its siblings; reorderChild() would
    // move it to the front.
    if (localZOrder_ == z) {
        return;
    }
    if (parent_ != nullptr) {
        parent_->reorderChild(this, z);
    } else {
        localZOrder_ = z;
    }
}

void Node::setGlobalZOrder(float z) {
    globalZOrder_ = z;
}

// --- geometry ---

void Node::markTransformDirty() {
    transformDirty_ = true;
    transformUpdated_ = true;
}

void Node::setPosition(const Vec2& position) {
    if (position_ == position) {
        return;
    }
    position_ = position;
    markTransformDirty();
}

void Node::setPosition(float x, float y) {
    setPosition(Vec2(x, y));
}

void Node::getPosition(float* x, float* y) const {
    *x = position_.x;
    *y = position_.y;
}

void Node::setPositionX(float x) {
    setPosition(Vec2(x, position_.y));
}
void Node::setPositionY(float y) {
    setPosition(Vec2(position_.x, y));
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchorPoint_ == anchor) {
        return;
    }
    anchorPoint_ = anchor;
    // The anchor in points depends on the size as well, so setContentSize() computes it again. A
    // 200x100 node with anchor (0.5, 0.5) gets (100, 50).
    anchorPointInPoints_ = Vec2(contentSize_.width * anchor.x, contentSize_.height * anchor.y);
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignoreAnchorPointForPosition_ != ignore) {
        ignoreAnchorPointForPosition_ = ignore;
        markTransformDirty();
    }
}

void Node::setContentSize(const Size& size) {
    if (contentSize_ == size) {
        return;
    }
    contentSize_ = size;
    anchorPointInPoints_ =
        Vec2(contentSize_.width * anchorPoint_.x, contentSize_.height * anchorPoint_.y);
    contentSizeDirty_ = true;
    markTransformDirty();
}

void Node::setScale(float scale) {
    setScale(scale, scale);
}

void Node::setScale(float scaleX, float scaleY) {
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    markTransformDirty();
}

void Node::setScaleX(float scaleX) {
    setScale(scaleX, scaleY_);
}
void Node::setScaleY(float scaleY) {
    setScale(scaleX_, scaleY);
}

void Node::setRotation(float degrees) {
    rotationX_ = rotationY_ = degrees;
    markTransformDirty();
}

void Node::setRotationSkewX(float degrees) {
    rotationX_ = degrees;
    markTransformDirty();
}

void Node::setRotationSkewY(float degrees) {
    rotationY_ = degrees;
    markTransformDirty();
}

void Node::setSkewX(float degrees) {
    skewX_ = degrees;
    markTransformDirty();
}

void Node::setSkewY(float degrees) {
    skewY_ = degrees;
    markTransformDirty();
}

Rect Node::getBoundingBox() const {
    // In the parent's coordinates, and for this node's own content size only; children that stick
    // out are not included.
    return getNodeToParentTransform().transformRect(Rect(Vec2::ZERO, contentSize_));
}

// --- transforms ---

// T(position) * R(rotation x/y) * S(scale) * K(skew) * T(-anchor). The rotation columns are
// separate so that rotation skew turns each axis on its own; angles are clockwise.
const Mat4& Node::getNodeToParentTransform() const {
    if (!transformDirty_) {
        return transform_;
    }
    Vec2 anchor = anchorPointInPoints_;
    Vec2 origin = position_;
    // Position then means the corner, while rotation and scale still turn around the anchor. A
    // 960x640 layer at (0, 0) with a middle anchor gets origin (480, 320), and the translation
    // below brings it back to 0.
    if (ignoreAnchorPointForPosition_) {
        origin += anchor;
    }
    // The matrix turns counter-clockwise for positive angles, hence the minus. With 90 degrees a
    // becomes 0 and b becomes -1: the x axis points down.
    const float rx = -degreesToRadians(rotationX_);
    const float ry = -degreesToRadians(rotationY_);
    // x axis follows the y rotation and y axis the x rotation, as editors define rotation skew.
    float a = std::cos(ry) * scaleX_;
    float b = std::sin(ry) * scaleX_;
    float c = -std::sin(rx) * scaleY_;
    float d = std::cos(rx) * scaleY_;
    // Skips two tangents for the usual unskewed node. With skewX 45 on an otherwise plain node c
    // becomes 1, so a point at height 10 moves 10 to the right.
    if (skewX_ != 0 || skewY_ != 0) {
        const float tx = std::tan(degreesToRadians(skewX_));
        const float ty = std::tan(degreesToRadians(skewY_));
        // [a c] * [1  tx]
        // [b d]   [ty  1]
        const float na = a + c * ty, nb = b + d * ty;
        const float nc = a * tx + c, nd = b * tx + d;
        // Stored only now, because each of the four results needs the old values.
        a = na;
        b = nb;
        c = nc;
        d = nd;
    }
    Mat4 t;
    t.m[0] = a;
    t.m[1] = b;
    t.m[4] = c;
    t.m[5] = d;
    // Chosen so that the anchor lands exactly on origin. For a 200x100 node with a middle anchor,
    // scale 2 and position (300, 200) this is 300 - 2 * 100 = 100, and y is 200 - 2 * 50 = 100.
    // The anchor (100, 50) then maps to (300, 200).
    t.m[12] = origin.x - (a * anchor.x + c * anchor.y);
    t.m[13] = origin.y - (b * anchor.x + d * anchor.y);
    transform_ = t;
    // The cache members are written from a const method, so even a plain query changes the node's
    // state.
    transformDirty_ = false;
    return transform_;
}

Mat4 Node::getParentToNodeTransform() const {
    return getNodeToParentTransform().getInversed();
}

Mat4 Node::getNodeToWorldTransform() const {
    Mat4 t = getNodeToParentTransform();
    for (const Node* p = parent_; p != nullptr; p = p->parent_) {
        // Each ancestor is multiplied on the left, so a point passes through the node's own matrix
        // first and the root's last. The matrix from the last visit is not used, so the result is
        // current even before the node has been drawn.
        t = p->getNodeToParentTransform() * t;
    }
    return t;
}

Mat4 Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().getInversed();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().transformPoint(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().transformPoint(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // Measured from the anchor instead of the corner: with an anchor at (100, 50), the node point
    // (120, 50) comes out as (20, 0).
    return convertToNodeSpace(worldPoint) - anchorPointInPoints_;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    // The anchor is added before the transform, since it is given in node space.
    return convertToWorldSpace(nodePoint + anchorPointInPoints_);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return convertToNodeSpaceAR(touch->getLocation());
}

// --- visibility and colour ---

void Node::setVisible(bool visible) {
    if (visible_ != visible) {
        visible_ = visible;
        // A hidden node is skipped by visit() and misses its parents' dirty flags meanwhile.
        // Marking it here makes the next visit compute its matrix afresh.
        if (visible) {
            markTransformDirty();
        }
    }
}

// realOpacity_ keeps what was asked for, and displayedOpacity_ is that value scaled by the parent.
// Keeping both lets the node follow later changes of the parent without losing its own setting.
void Node::setOpacity(uint8_t opacity) {
    realOpacity_ = opacity;
    uint8_t parentOpacity = 255;
    if (parent_ != nullptr && parent_->isCascadeOpacityEnabled()) {
        parentOpacity = parent_->getDisplayedOpacity();
    }
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Computed in int, so the product cannot overflow, and rounded down: 128 under a parent of 128
    // gives 16384 / 255 = 64.
    displayedOpacity_ = static_cast<uint8_t>(realOpacity_ * parentOpacity / 255);
    updateColor();
    if (cascadeOpacityEnabled_) {
        for (Node* child : children_) {
            // Children receive the displayed value, so opacity multiplies down through every level
            // that cascades.
            child->updateDisplayedOpacity(displayedOpacity_);
        }
    }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (cascadeOpacityEnabled_ == enabled) {
        return;
    }
    cascadeOpacityEnabled_ = enabled;
    if (enabled) {
        updateCascadeOpacity();
    } else {
        // This node's own displayed value does not change; only the children have to let go of
        // what they inherited.
        disableCascadeOpacity();
    }
}

void Node::updateCascadeOpacity() {
    uint8_t parentOpacity = 255;
    if (parent_ != nullptr && parent_->isCascadeOpacityEnabled()) {
        parentOpacity = parent_->getDisplayedOpacity();
    }
    updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity() {
    for (Node* child : children_) {
        // A child that cascades itself still passes its new value on to its own children.
        child->updateDisplayedOpacity(255);
    }
}

void Node::setColor(const Color3B& color) {
    realColor_ = color;
    Color3B parentColor = Color3B::WHITE;
    if (parent_ != nullptr && parent_->isCascadeColorEnabled()) {
        parentColor = parent_->getDisplayedColor();
    }
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    // Each channel scales like opacity: 200 under a parent channel of 128 gives 25600 / 255 = 100.
    // White changes nothing.
    displayedColor_.r = static_cast<uint8_t>(realColor_.r * parentColor.r / 255);
    displayedColor_.g = static_cast<uint8_t>(realColor_.g * parentColor.g / 255);
    displayedColor_.b = static_cast<uint8_t>(realColor_.b * parentColor.b / 255);
    updateColor();
    if (cascadeColorEnabled_) {
        for (Node* child : children_) {
            child->updateDisplayedColor(displayedColor_);
        }
    }
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (cascadeColorEnabled_ == enabled) {
        return;
    }
    cascadeColorEnabled_ = enabled;
    if (enabled) {
        updateCascadeColor();
    } else {
        disableCascadeColor();
    }
}

void Node::updateCascadeColor() {
    Color3B parentColor = Color3B::WHITE;
    if (parent_ != nullptr && parent_->isCascadeColorEnabled()) {
        parentColor = parent_->getDisplayedColor();
    }
    updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor() {
    for (Node* child : children_) {
        // White stands for no parent tint, so the children return to their own colours.
        child->updateDisplayedColor(Color3B::WHITE);
    }
}

// --- lifecycle ---

void Node::onEnter() {
    // Copy: a child's onEnter may add or remove siblings.
    std::vector<Node*> children = children_;
    for (Node* child : children) {
        // The copy alone is not enough: a sibling removed by a callback could be destroyed before
        // the loop reaches it.
        child->retain();
    }
    for (Node* child : children) {
        // Passes over children that have left this parent in the meantime or have been entered
        // already.
        if (child->parent_ == this && !child->running_) {
            child->onEnter();
        }
        child->release();
    }
    // Wakes the timers, actions and listeners that were registered while the node was not running.
    // It comes after the children, so they are entered before their parent's callbacks can run.
    resume();
    running_ = true;
}

void Node::onEnterTransitionDidFinish() {
    std::vector<Node*> children = children_;
    for (Node* child : children) {
        child->retain();
    }
    for (Node* child : children) {
        // Only the parent is checked, not running_: this call is a notification and leaves the
        // running state alone.
        if (child->parent_ == this) {
            child->onEnterTransitionDidFinish();
        }
        child->release();
    }
}

void Node::onExitTransitionDidStart() {
    std::vector<Node*> children = children_;
    for (Node* child : children) {
        child->retain();
    }
    for (Node* child : children) {
        if (child->parent_ == this) {
            child->onExitTransitionDidStart();
        }
        child->release();
    }
}

void Node::onExit() {
    // The reverse order of onEnter(): the node itself stops before its children do. Its timers and
    // actions are paused, not dropped, so a node removed without cleanup can carry on when it is
    // added again.
    pause();
    running_ = false;
    std::vector<Node*> children = children_;
    for (Node* child : children) {
        child->retain();
    }
    for (Node* child : children) {
        if (child->parent_ == this && child->running_) {
            child->onExit();
        }
        child->release();
    }
}

// Drops timers and actions in the whole subtree for good, whether the nodes are running or not.
// Event listeners are not touched here; the destructor removes them.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    std::vector<Node*> children = children_;
    for (Node* child : children) {
        child->retain();
    }
    for (Node* child : children) {
        child->cleanup();
        child->release();
    }
}

// --- scheduling ---

void Node::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority) {
    // The third argument is the paused state: an update scheduled before the node has entered
    // waits for the resume() in onEnter(). The lambda holds a bare this, which is why the
    // destructor has to unschedule.
    scheduler_->scheduleUpdate(this, priority, !running_, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() {
    scheduler_->unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::schedule(const SchedulerFunc& callback, float interval, unsigned int repeat, float delay,
                    const std::string& key) {
    scheduler_->schedule(callback, this, interval, repeat, delay, !running_, key);
}

void Node::schedule(const SchedulerFunc& callback, float interval, const std::string& key) {
    scheduler_->schedule(callback, this, interval, kRepeatForever, 0, !running_, key);
}

void Node::schedule(const SchedulerFunc& callback, const std::string& key) {
    schedule(callback, 0, key);
}

void Node::scheduleOnce(const SchedulerFunc& callback, float delay, const std::string& key) {
    scheduler_->schedule(callback, this, 0, 0, delay, !running_, key);
}

void Node::unschedule(const std::string& key) {
    scheduler_->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return scheduler_->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() {
    scheduler_->unscheduleAllForTarget(this);
}

// The three services are switched together. Since onEnter() calls resume(), a pause made by hand
// does not survive leaving and entering the tree again.
void Node::pause() {
    scheduler_->pauseTarget(this);
    actionManager_->pauseTarget(this);
    eventDispatcher_->pauseEventListenersForTarget(this);
}

void Node::resume() {
    scheduler_->resumeTarget(this);
    actionManager_->resumeTarget(this);
    eventDispatcher_->resumeEventListenersForTarget(this);
}

// --- actions ---

Action* Node::runAction(Action* action) {
    if (action == nullptr) {
        ENGINE_LOGE(kLogTag, "runAction: null action ignored");
        return nullptr;
    }
    // Like timers, an action given to a node that is not running starts out paused.
    actionManager_->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    actionManager_->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    // The action is looked up by itself; whether it runs on this node is not checked.
    actionManager_->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    actionManager_->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    actionManager_->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return actionManager_->getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
    return static_cast<size_t>(actionManager_->getNumberOfRunningActionsInTarget(this));
}

// --- drawing ---

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags) {
    uint32_t flags = parentFlags;
    if (transformUpdated_) {
        flags |= FLAGS_TRANSFORM_DIRTY;
    }
    if (contentSizeDirty_) {
        flags |= FLAGS_CONTENT_SIZE_DIRTY;
    }
    if (flags & FLAGS_TRANSFORM_DIRTY) {
        modelViewTransform_ = parentTransform * getNodeToParentTransform();
    }
    // Cleared once the flags are collected, so one change is reported by one visit. The children
    // learn of it through the returned value.
    transformUpdated_ = false;
    contentSizeDirty_ = false;
    return flags;
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Hides the whole subtree. The dirty flags stay set and are handled when the node is visible
    // again.
    if (!visible_) {
        return;
    }
    uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // The split below relies on the order: negative z values have to stand at the front of the
    // list.
    sortAllChildren();
    size_t i = 0;
    // With children at z -1, 0 and 2, the one at -1 is drawn first, then this node, then 0 and 2.
    // A child at z 0 thus appears on top of its parent.
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) {
        children_[i]->visit(renderer, modelViewTransform_, flags);
    }
    draw(renderer, modelViewTransform_, flags);
    for (; i < children_.size(); ++i) {
        children_[i]->visit(renderer, modelViewTransform_, flags);
    }
}

void Node::draw(Renderer*, const Mat4&, uint32_t) {}

}  // namespace engine
