// The framework mixin's identity, its event operations, the input switches and settings, and the
// rectangles that take touches. The touch state machine is in ZTBaseTouch.cpp.
#include "zt/ZTBase.h"

#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerTouchAllAtOnce.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scheduler.h"
#include "zt/ZTLayer.h"
#include "zt/ZTSprite.h"

using engine::Color3B;
using engine::Node;
using engine::Rect;
using engine::Vec2;

// Raw touch handling hands its results to the doEvent methods here, which run the matching
// callback if one is set; a subclass can override them instead. The setters keep the input flags
// in step with those callbacks and register listeners once the node is running, while doOnEnter
// and doOnExit cover the moments it enters and leaves the scene. Because this class is not a node,
// anything needing one goes through nodeInstance() and copes with a null answer. The touch id in
// globalMovingTouchId is shared by all framework nodes, so the destructor gives it back if this
// node holds it.
ZTBase::ZTBase() : effectColor_(Color3B::GRAY) {}

ZTBase::~ZTBase() {
    // The node part is gone already: reach the engine through the director.
    engine::Director* director = engine::Director::getInstance();
    // Scheduler entries are looked up by target pointer, and these were made with the mixin's own
    // address, so they have to go before that address becomes invalid.
    director->getScheduler()->unscheduleAllForTarget(this);
    engine::EventDispatcher* dispatcher = director->getEventDispatcher();
    for (engine::EventListener* l :
         {static_cast<engine::EventListener*>(interruptionListener_.get()),
          static_cast<engine::EventListener*>(oneByOneListener_.get()),
          static_cast<engine::EventListener*>(allAtOnceListener_.get())}) {
        if (l != nullptr) {
            dispatcher->removeEventListener(l);
        }
    }
    // The shared id is cleared only when it is this node's own live touch. With
    // globalMovingTouchId 2 and touchId_ 0, another node is being driven and its claim must
    // survive.
    if (globalMovingTouchId != -1 && touching_ && globalMovingTouchId == touchId_) {
        globalMovingTouchId = -1;
    }
}

// A cross cast between two unrelated bases of the same object, resolved at run time. A null node
// gives null, as does a node without the mixin.
ZTBase* ZTBase::convertToZTBase(Node* node) {
    return dynamic_cast<ZTBase*>(node);
}

int ZTBase::nodeZTInstanceType(Node* node) {
    ZTBase* base = convertToZTBase(node);
    if (base == nullptr) {
        return kInstanceNone;
    }
    if (dynamic_cast<ZTSprite*>(node) != nullptr) {
        return kInstanceSprite;
    }
    if (dynamic_cast<ZTLayer*>(node) != nullptr) {
        return kInstanceLayer;
    }
    // Neither sprite nor layer: the class answers for itself through the virtual ztClassType(),
    // which is kInstanceNone unless overridden.
    return base->ztClassType();
}

Node* ZTBase::nodeInstance() const {
    // The cast is asked for on every touch of every node; the node never moves in memory.
    if (nodeCache_ == nullptr) {
        // A failed cast leaves the cache null, so it is tried again on the next call. That matters
        // while the object is being constructed, when the node class is not yet reachable from the
        // mixin.
        nodeCache_ = dynamic_cast<Node*>(const_cast<ZTBase*>(this));
    }
    return nodeCache_;
}

int ZTBase::getZTInstanceType() const {
    return nodeZTInstanceType(nodeInstance());
}

// ---- Event operations ------------------------------------------------------------------------

bool ZTBase::doEventTouchAble(Node* node, ZTTouchEvent* event) {
    // With no callback set the touch is accepted; a callback can only veto it. doEventWillMoveTo
    // follows the same rule for moves.
    return onTouchAble_ ? onTouchAble_(node, event) : true;
}

void ZTBase::doEventClick(Node* node, ZTTouchEvent* event) {
    if (onClick_) {
        onClick_(node, event);
    }
}

void ZTBase::doEventDblClick(Node* node, ZTTouchEvent* event) {
    if (onDoubleClick_) {
        onDoubleClick_(node, event);
    }
}

bool ZTBase::doEventWillMoveTo(Node* node, ZTTouchEvent* event) {
    return onWillMoveTo_ ? onWillMoveTo_(node, event) : true;
}

void ZTBase::doEventMoving(Node* node, ZTTouchEvent* event) {
    if (onMoving_) {
        onMoving_(node, event);
    }
}

void ZTBase::doEventMoveEnded(Node* node, ZTTouchEvent* event) {
    if (onMoveEnded_) {
        onMoveEnded_(node, event);
    }
}

void ZTBase::doEventSelected(Node* node, bool selected) {
    if (onSelected_) {
        onSelected_(node, selected);
    }
}

void ZTBase::doEventTouchEnded(Node* node, ZTTouchEvent* event) {
    if (onTouchEnded_) {
        onTouchEnded_(node, event);
    }
}

void ZTBase::doEventTouchCancelled(Node* node, ZTTouchEvent* event) {
    if (onTouchCancelled_) {
        onTouchCancelled_(node, event);
    }
}

void ZTBase::doOnEnter() {
    autoAddTouchEventListener();
}

void ZTBase::doOnExit() {
    // With auto registration off, leaving the scene changes neither the listeners nor the touch
    // state; both are then up to whoever registered them.
    if (autoRegister_) {
        resetVariable();
        removeTouchEventListener();
    }
}

// ---- Enabling input --------------------------------------------------------------------------

void ZTBase::setClickAble(bool able) {
    clickAble_ = able;
    Node* node = nodeInstance();
    // A node that is not running yet only records the flag, and doOnEnter registers it later.
    // Passing false clears the flag but leaves existing listeners in place.
    if (able && node != nullptr && node->isRunning()) {
        autoAddTouchEventListener();
    }
}

void ZTBase::setMoveAble(bool able) {
    moveAble_ = able;
    Node* node = nodeInstance();
    if (able && node != nullptr && node->isRunning()) {
        autoAddTouchEventListener();
    }
}

void ZTBase::setZoomAble(bool able, bool pivot) {
    zoomAble_ = able;
    // Zoom and rotate share this one flag, so the later call wins: setZoomAble(true, true)
    // followed by setRotateAble(true) leaves it false.
    pivotBetweenFingers_ = pivot;
    if (able) {
        setClickAble(true);
    }
}

void ZTBase::setRotateAble(bool able, bool pivot) {
    rotateAble_ = able;
    pivotBetweenFingers_ = pivot;
    if (able) {
        setClickAble(true);
    }
}

void ZTBase::setOnClick(const TouchCallback& fn) {
    onClick_ = fn;
    // Recomputed from both click callbacks, so clearing one keeps the node click able while the
    // other is still set.
    setClickAble(onClick_ || onDoubleClick_);
}

void ZTBase::setOnDoubleClick(const TouchCallback& fn) {
    onDoubleClick_ = fn;
    setClickAble(onClick_ || onDoubleClick_);
}

void ZTBase::setOnMoving(const TouchCallback& fn) {
    onMoving_ = fn;
    // Any one of the three move callbacks is enough to keep the node move able; all three setters
    // recompute the same condition.
    setMoveAble(onMoving_ || onWillMoveTo_ || onMoveEnded_);
}

void ZTBase::setOnMoveEnded(const TouchCallback& fn) {
    onMoveEnded_ = fn;
    setMoveAble(onMoving_ || onWillMoveTo_ || onMoveEnded_);
}

void ZTBase::setOnWillMoveTo(const WillMoveToCallback& fn) {
    onWillMoveTo_ = fn;
    setMoveAble(onMoving_ || onWillMoveTo_ || onMoveEnded_);
}

void ZTBase::setTouchSwallowsTouches(bool swallow) {
    if (swallow != swallowsTouches_ && oneByOneListener_ != nullptr) {
        oneByOneListener_->setSwallowTouches(swallow);
    }
    swallowsTouches_ = swallow;
}

void ZTBase::setTouchPriority(int priority) {
    // From here there are three outcomes. Unregistered: the value is just stored. Registered at 5
    // and set to 3: the listeners are re-prioritised in place. Registered at 5 and set to 0: they
    // are removed and added again.
    bool registered = oneByOneListener_ != nullptr || allAtOnceListener_ != nullptr;
    // A listener ordered by the scene graph cannot turn into a fixed-order one.
    if (touchPriority_ == 0 && registered) {
        return;
    }
    touchPriority_ = priority;
    if (!registered) {
        return;
    }
    if (priority != 0) {
        engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
        for (engine::EventListener* l :
             {static_cast<engine::EventListener*>(oneByOneListener_.get()),
              static_cast<engine::EventListener*>(allAtOnceListener_.get())}) {
            if (l != nullptr) {
                dispatcher->setPriority(l, priority);
            }
        }
        return;
    }
    // Back to the scene graph's order: the dispatcher has no fixed priority 0, so register anew.
    bool single = oneByOneListener_ != nullptr;
    // Which kinds were registered has to be noted before the removal, so that the same ones are
    // added back.
    bool multi = allAtOnceListener_ != nullptr;
    removeTouchEventListener();
    addTouchEventListener(single, multi);
}

void ZTBase::setCustomizeTouchRect(const Rect& rect, bool inNodeSpace) {
    customizeTouchRect_ = rect;
    customRectInNodeSpace_ = inNodeSpace;
    customRectOn_ = true;
}

void ZTBase::setAutoRegisterTouchEventListener(bool on, bool recursive) {
    // Only the flag changes; listeners already registered stay as they are until the next enter or
    // exit.
    autoRegister_ = on;
    Node* node = nodeInstance();
    if (!recursive || node == nullptr) {
        return;
    }
    for (Node* child : node->getChildren()) {
        // The walk goes down through framework nodes only. A plain child ends its branch, even if
        // framework nodes sit below it.
        if (ZTBase* z = convertToZTBase(child)) {
            z->setAutoRegisterTouchEventListener(on, true);
        }
    }
}

void ZTBase::setEnabled(bool enabled, bool recursive) {
    enabled_ = enabled;
    Node* node = nodeInstance();
    if (!recursive || node == nullptr) {
        return;
    }
    // Iterates over a copy because setEnabled is virtual, and an override that adds or removes
    // children would invalidate iterators into the live list.
    std::vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        if (ZTBase* z = convertToZTBase(child)) {
            z->setEnabled(enabled, true);
        }
    }
}

void ZTBase::setUserRef(engine::Ref* ref) {
    userRef_ = ref;
}

// ---- Rectangles ------------------------------------------------------------------------------

engine::Size ZTBase::getContentScaleSize() {
    Node* node = nodeInstance();
    // For a 100 x 50 node at scale 2 this gives 200 x 100, while getContentRectInNode stays at 100
    // x 50. Scales of ancestors count only in getContentRectInWorld.
    return node != nullptr ? node->getContentSize() * node->getScale() : engine::Size::ZERO;
}

Rect ZTBase::getContentRectInNode() {
    Node* node = nodeInstance();
    return node != nullptr ? Rect(Vec2::ZERO, node->getContentSize()) : Rect::ZERO;
}

Rect ZTBase::getContentRectInWorld() {
    Node* node = nodeInstance();
    if (node == nullptr) {
        return Rect::ZERO;
    }
    return node->getNodeToWorldTransform().transformRect(Rect(Vec2::ZERO, node->getContentSize()));
}

// ---- Protected node --------------------------------------------------------------------------

Node* ZTBase::makeProtectedNode(Node* owner) {
    Node* node = Node::create();
    node->setCascadeColorEnabled(true);
    node->setCascadeOpacityEnabled(true);
    // Sets the parent link without adding the node to owner's children, so child walks such as
    // setEnabled do not see it.
    node->setParent(owner);
    // An owner that does not cascade passes on the neutral values, 255 and white, so its own look
    // does not tint or fade the node.
    node->updateDisplayedOpacity(owner->isCascadeOpacityEnabled() ? owner->getDisplayedOpacity()
                                                                  : 255);
    node->updateDisplayedColor(owner->isCascadeColorEnabled() ? owner->getDisplayedColor()
                                                              : engine::Color3B::WHITE);
    // A running owner has already had its onEnter, so the node is brought into the running state
    // here, in the usual order of the two calls.
    if (owner->isRunning()) {
        node->onEnter();
        node->onEnterTransitionDidFinish();
    }
    return node;
}
