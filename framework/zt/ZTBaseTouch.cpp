// The touch state machine of the framework mixin: listeners, begin / move / end / cancel,
// two-finger gestures and code-ended touches.
#include "zt/ZTBase.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerTouchAllAtOnce.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Input.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scheduler.h"
#include "zt/ZTUtils.h"

using engine::Node;
using engine::Rect;
using engine::RefPtr;
using engine::Touch;
using engine::Vec2;

// Turns engine touches into clicks, drags, zooms and turns of one node. touchBegan claims a finger
// and records its start, touchMoved measures against that start and the last location, and
// touchEnded picks the callbacks and lets go. A second finger is handled by the touches methods,
// which need a finger already claimed by touchBegan and read the location touchMoved keeps for it.
// Code can end a touch one frame later or cancel it at once; endedByCode_ then makes the engine's
// remaining events for that touch be ignored. The static id is shared by all nodes and holds the
// finger claimed last, or -1.
int ZTBase::globalMovingTouchId = -1;

namespace {

constexpr const char* kLogTag = "ZTUtils";
constexpr float kRadiansToDegrees = 57.29578f;

// Keys of the next-frame end of code-ended touches.
int s_endTouchCounter = 0;

// Direction of the vector in degrees counter-clockwise from +x, in [0, 360).
double fingerAngle(const Vec2& from, const Vec2& to) {
    float dx = to.x - from.x;
    float dy = to.y - from.y;
    if (dx == 0 && dy == 0) {
        return 0;
    }
    // With dx 0 the division gives infinity and atan gives 90 degrees, so vertical lines need no
    // case of their own; both being 0 was handled above. The signs then choose the quadrant: (-1,
    // 1) gives 180 - 45 = 135 and (1, -1) gives 360 - 45 = 315.
    float a = std::atan(std::fabs(dy) / std::fabs(dx)) * kRadiansToDegrees;
    if (dx >= 0 && dy >= 0) {
        return a;
    }
    if (dx < 0 && dy >= 0) {
        return 180.0f - a;
    }
    if (dx < 0) {
        return 180.0f + a;
    }
    // A tiny dy can round the angle to 0; without this test the result would be 360, outside the
    // promised range.
    return a == 0 ? 0.0f : 360.0f - a;
}

// Limits the size of the scale but keeps its sign, so a mirrored node stays mirrored: with a
// minimum of 0.5, -0.2 becomes -0.5.
float clampScale(float scale, float minScale, float maxScale) {
    float magnitude = std::fabs(scale);
    float sign = scale < 0 ? -1.0f : 1.0f;
    if (magnitude < minScale) {
        return sign * minScale;
    }
    if (magnitude > maxScale) {
        return sign * maxScale;
    }
    return scale;
}

// Below the minimum becomes the minimum, else above the maximum the maximum.
float clampToRange(float value, float minimum, float maximum) {
    if (value < minimum) {
        return minimum;
    }
    return value > maximum ? maximum : value;
}

}  // namespace

// ---- Listeners -------------------------------------------------------------------------------

void ZTBase::autoAddTouchEventListener() {
    if (autoRegister_) {
        // One-finger listening serves clicks and drags, two-finger listening serves zoom and
        // rotation. The flags are read at this moment, so they have to be set before the call.
        addTouchEventListener(clickAble_ || moveAble_, zoomAble_ || rotateAble_);
    }
}

// Can be called again: a listener that already exists is kept, so a later call adds just the
// missing kind. The callbacks hold a bare this, so the listeners must be removed before this
// object goes away.
void ZTBase::addTouchEventListener(bool single, bool multi) {
    Node* node = nodeInstance();
    if (node == nullptr) {
        return;
    }
    engine::EventDispatcher* dispatcher = node->getEventDispatcher();
    auto registerListener = [&](engine::EventListener* l) {
        // Priority 0 stands for scene graph order; another value registers with that fixed
        // priority.
        if (touchPriority_ != 0) {
            dispatcher->addEventListenerWithFixedPriority(l, touchPriority_);
        } else {
            dispatcher->addEventListenerWithSceneGraphPriority(l, node);
        }
    };
    if (single && oneByOneListener_ == nullptr) {
        auto* l = engine::EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallowsTouches_);
        l->onTouchBegan = [this](Touch* t, engine::Event* e) { return touchBegan(t, e); };
        l->onTouchMoved = [this](Touch* t, engine::Event* e) { touchMoved(t, e); };
        l->onTouchEnded = [this](Touch* t, engine::Event* e) { touchEnded(t, e); };
        l->onTouchCancelled = [this](Touch* t, engine::Event* e) { touchCancelled(t, e); };
        oneByOneListener_ = l;
        registerListener(l);
        // The interruption listener comes with the one-finger listener, since that is the one
        // which claims touches, and it follows scene graph order whatever touchPriority_ says.
        if (interruptionListener_ == nullptr) {
            auto* custom = engine::EventListenerCustom::create(
                kInterruptEventName, [this](engine::EventCustom*) { onInterrupted(); });
            interruptionListener_ = custom;
            dispatcher->addEventListenerWithSceneGraphPriority(custom, node);
        }
    }
    if (multi && allAtOnceListener_ == nullptr) {
        auto* l = engine::EventListenerTouchAllAtOnce::create();
        using Touches = const std::vector<Touch*>&;
        l->onTouchesBegan = [this](Touches t, engine::Event* e) { touchesBegan(t, e); };
        l->onTouchesMoved = [this](Touches t, engine::Event* e) { touchesMoved(t, e); };
        l->onTouchesEnded = [this](Touches t, engine::Event* e) { touchesEnded(t, e); };
        l->onTouchesCancelled = [this](Touches t, engine::Event* e) { touchesCancelled(t, e); };
        allAtOnceListener_ = l;
        registerListener(l);
    }
}

void ZTBase::removeTouchEventListener() {
    // The director's dispatcher is the fallback, so the listeners can still be removed when there
    // is no node.
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    if (Node* node = nodeInstance()) {
        dispatcher = node->getEventDispatcher();
    }
    // Resetting the pointer after removal lets addTouchEventListener create the listener anew and
    // makes a second removal do nothing.
    auto drop = [dispatcher](auto& l) {
        if (l != nullptr) {
            dispatcher->removeEventListener(l);
            l.reset();
        }
    };
    drop(interruptionListener_);
    drop(oneByOneListener_);
    drop(allAtOnceListener_);
}

void ZTBase::onInterrupted() {
    // Nothing to end without a claimed touch, and a touch already ended by code has its end under
    // way.
    if (!touching_ || endedByCode_) {
        return;
    }
    std::vector<Touch*> touches = engine::Director::getInstance()->getInput()->getAllTouches();
    if (touches.empty()) {
        return;
    }
    // Our own finger when it is still down, else the first one.
    Touch* chosen = touches.front();
    for (Touch* t : touches) {
        if (t->getID() == touchId_) {
            chosen = t;
        }
    }
    endThisTouch(chosen);
}

// ---- One finger ------------------------------------------------------------------------------

Vec2 ZTBase::toParentSpace(const Vec2& world) const {
    Node* node = nodeInstance();
    if (node == nullptr || node->getParent() == nullptr) {
        return world;
    }
    return node->getParent()->convertToNodeSpace(world);
}

// Builds the event for the callbacks and raises the running maximum offset on the way. Call it
// before the last location is updated, or delta would be zero. maxOffset keeps the peak for each
// axis: a finger that goes 30 right and returns to 10 has offsetInWorld.x 10 but maxOffset.x 30.
ZTTouchEvent ZTBase::makeEvent(Touch* touch, const Vec2& world, const Vec2& inParent) {
    Node* node = nodeInstance();
    ZTTouchEvent event(touch, this);
    event.location =
        node != nullptr && node->getParent() != nullptr ? inParent : lastLocationInParent_;
    event.offsetInParent = event.location - beginLocationInParent_;
    event.offsetInWorld = world - beginLocationInWorld_;
    largestOffset_.x = std::max(largestOffset_.x, std::fabs(event.offsetInWorld.x));
    largestOffset_.y = std::max(largestOffset_.y, std::fabs(event.offsetInWorld.y));
    event.maxOffset = largestOffset_;
    event.delta = world - lastLocationInWorld_;
    event.offsetSinceTurn = world - turnAnchor_;
    event.elapsedTime = ZTUtils::millisecond() - beginTime_;
    return event;
}

// A custom rectangle replaces the content rectangle entirely. customRectInNodeSpace_ decides
// whether the point is converted to the node's space first or tested in world coordinates.
bool ZTBase::containsTouchLocation(Touch* touch) {
    Node* node = nodeInstance();
    if (node == nullptr || touch == nullptr) {
        return false;
    }
    Vec2 world = touch->getLocation();
    if (customRectOn_) {
        return customRectInNodeSpace_
                   ? customizeTouchRect_.containsPoint(node->convertToNodeSpace(world))
                   : customizeTouchRect_.containsPoint(world);
    }
    return getContentRectInNode().containsPoint(node->convertToNodeSpace(world));
}

// A press look exists if the effect flag for the gesture is on or a selected suffix is set;
// callers use it to avoid calling setEffect on nodes without one.
bool ZTBase::hasPressLook(bool forClick) const {
    bool effect = forClick ? clickEffect_ : moveEffect_;
    return effect || selectedSuffix_ != nullptr;
}

// Frees the shared id only if this node's finger still holds it, so another node's later claim
// survives. twoFingerStarted_ is left alone here; touchesEnded or resetVariable clears it.
void ZTBase::releaseTouchState() {
    if (globalMovingTouchId == touchId_) {
        globalMovingTouchId = -1;
    }
    touchId_ = -1;
    touching_ = false;
    twoFingerActive_ = false;
}

bool ZTBase::touchBegan(Touch* touch, engine::Event*) {
    Node* node = nodeInstance();
    if (node == nullptr || touch == nullptr) {
        return false;
    }
    if ((!clickAble_ && !moveAble_) || !enabled_) {
        return false;
    }
    if (!invisibleTouchAble_ && !ZTUtils::isVisibleInParent(node)) {
        return false;
    }
    // While one finger is registered in the shared id, a node with touchOneNodeOnce_ refuses every
    // other finger. The same finger may still be claimed by several nodes.
    if (globalMovingTouchId != -1 && globalMovingTouchId != touch->getID() && touchOneNodeOnce_) {
        return false;
    }
    // One finger at a time: a second finger is refused here and reaches the node through
    // touchesBegan instead.
    if (touching_ || twoFingerActive_) {
        return false;
    }
    if (!containsTouchLocation(touch)) {
        return false;
    }
    // Callbacks may remove the node; keep it alive until we are done with it.
    RefPtr<Node> keep(node);
    Vec2 world = touch->getLocation();
    Vec2 inParent = toParentSpace(world);
    // The serial tells this touch from later ones, even if the engine reuses the finger id;
    // endThisTouch compares it a frame later.
    ++touchSerial_;
    touchId_ = touch->getID();
    globalMovingTouchId = touchId_;
    firstTouchId_ = touchId_;
    secondTouchId_ = -1;
    // Must be cleared before doEventTouchAble, because the test after that call has to see only an
    // end or cancel made inside it.
    endedByCode_ = false;
    touching_ = true;
    beginNodePosition_ = node->getPosition();
    // Start, last and turn locations all begin at the same point, so the first event reports zero
    // offsets and a zero delta.
    beginLocationInParent_ = lastLocationInParent_ = inParent;
    beginLocationInWorld_ = lastLocationInWorld_ = turnAnchor_ = world;
    largestOffset_ = Vec2::ZERO;
    previousFingerDistance_ = 0;
    previousFingerAngle_ = 0;
    beginTime_ = ZTUtils::millisecond();
    firstMovePending_ = true;
    isClick_ = true;

    ZTTouchEvent event = makeEvent(touch, world, inParent);
    bool able = doEventTouchAble(node, &event);
    if (endedByCode_) {
        // Claimed but frozen; a code end delivers its callbacks next frame (the touch state
        // stays for it), a cancel has already let go.
        return able;
    }
    // The callback turned the touch down, so the claim made above is undone and the shared id is
    // free for other nodes.
    if (!able) {
        releaseTouchState();
        return false;
    }
    // The click look is tried first; the drag look is used when the node is not clickable or has
    // no click look.
    if (clickAble_ && hasPressLook(true)) {
        setEffect(true);
    } else if (moveAble_ && hasPressLook(false)) {
        setEffect(true);
    }
    return true;
}

// Tracks the finger's vertical and horizontal direction. A step within kDirectionStep either way
// keeps the old direction, so small jitter does not count as a turn.
void ZTBase::updateDirection(const Vec2& step) {
    bool vertical = verticalDirection_;
    bool horizontal = horizontalDirection_;
    if (step.y > kDirectionStep) {
        vertical = true;
    } else if (step.y < -kDirectionStep) {
        vertical = false;
    }
    if (step.x > kDirectionStep) {
        horizontal = true;
    } else if (step.x < -kDirectionStep) {
        horizontal = false;
    }
    // A change of direction moves the turn anchor to where the finger was.
    if (!firstMovePending_ &&
        (vertical != verticalDirection_ || horizontal != horizontalDirection_)) {
        turnAnchor_ = lastLocationInWorld_;
    }
    verticalDirection_ = vertical;
    horizontalDirection_ = horizontal;
    // On the first move the flags may still hold the previous touch's direction, so a difference
    // there must not shift the anchor; from the second move on it does.
    firstMovePending_ = false;
}

// Relative mode adds the last step to the node's present position and so keeps moves made by
// others; otherwise the target is the start position plus the whole offset. With the node starting
// at 100, since moved to 200, and the finger going 10, 15, 18, relative gives 203 and the other
// mode 108.
Vec2 ZTBase::dragTarget(const Vec2& inParent) const {
    Vec2 target;
    Vec2 step;
    if (relativeMove_) {
        target = nodeInstance()->getPosition();
        step = inParent - lastLocationInParent_;
    } else {
        target = beginNodePosition_;
        step = inParent - beginLocationInParent_;
    }
    if (horizontalMove_) {
        target.x += step.x;
    }
    if (verticalMove_) {
        target.y += step.y;
    }
    const Rect& limit = moveAbleRect_;
    // A rectangle with zero width and height means no limit. If just one of them is zero, the
    // limit applies and pins that axis to a single value.
    if (limit.size.width != 0 || limit.size.height != 0) {
        target.x = clampToRange(target.x, limit.getMinX(), limit.getMaxX());
        target.y = clampToRange(target.y, limit.getMinY(), limit.getMaxY());
    }
    return target;
}

void ZTBase::touchMoved(Touch* touch, engine::Event*) {
    Node* node = nodeInstance();
    if (node == nullptr || touch == nullptr) {
        return;
    }
    RefPtr<Node> keep(node);
    Vec2 world = touch->getLocation();
    Vec2 inParent = toParentSpace(world);
    // Runs on every exit below, ignored moves included: the next delta starts from here, and the
    // two-finger code takes the first finger's place from lastLocationInWorld_.
    auto remember = [&] {
        lastLocationInParent_ = inParent;
        lastLocationInWorld_ = world;
    };
    // The drag rests during a two-finger gesture, which moves the node by its own rules.
    if (!touching_ || twoFingerStarted_ || endedByCode_ || touch->getID() != touchId_) {
        remember();
        return;
    }
    // Once lost, the click stays lost: a finger that leaves the zone and comes back no longer
    // clicks.
    if (isClick_) {
        isClick_ = !twoFingerActive_ && std::fabs(world.x - beginLocationInWorld_.x) < kClickZone &&
                   std::fabs(world.y - beginLocationInWorld_.y) < kClickZone;
    }
    if (moveAble_) {
        ZTTouchEvent event = makeEvent(touch, world, inParent);
        // Comes after makeEvent, so an event in which the finger turns still carries the offset
        // from the old anchor.
        updateDirection(event.delta);
        if (horizontalMove_ || verticalMove_) {
            // From here the event carries the node's target instead of the finger's location. The
            // callback gets a pointer to it and may change the target before the node is placed.
            event.location = dragTarget(inParent);
            bool go = doEventWillMoveTo(node, &event);
            // The callback may also refuse the step, switch dragging off or end the touch; in each
            // case the node stays put and doEventMoving is not sent.
            if (!go || !moveAble_ || endedByCode_) {
                remember();
                return;
            }
            node->setPosition(event.location);
        }
        doEventMoving(node, &event);
        if (endedByCode_) {
            remember();
            return;
        }
    }
    // A click-only node loses its press look once the finger leaves the click zone.
    if (clickAble_ && !isClick_ && !moveAble_ && hasPressLook(true)) {
        setEffect(isSelected_);
    }
    remember();
}

void ZTBase::touchEnded(Touch* touch, engine::Event*) {
    Node* node = nodeInstance();
    if (node == nullptr || touch == nullptr || endedByCode_ || !touching_) {
        return;
    }
    RefPtr<Node> keep(node);
    // The press look goes before any callback runs, back to the look that matches isSelected_.
    if ((clickAble_ && hasPressLook(true)) || (moveAble_ && hasPressLook(false))) {
        setEffect(isSelected_);
    }
    Vec2 world = touch->getLocation();
    ZTTouchEvent event = makeEvent(touch, world, toParentSpace(world));
    // A callback that ends or cancels the touch skips the rest of it.
    auto stopped = [this] {
        if (!endedByCode_) {
            return false;
        }
        // A callback may have asked for an end on the next frame. Letting go now makes that
        // scheduled end find touching_ false and return, so the callbacks are not sent twice.
        if (touching_) {
            releaseTouchState();
        }
        return true;
    };
    if (clickAble_ && isClick_ && !twoFingerActive_ && enabled_) {
        int64_t now = ZTUtils::millisecond();
        int64_t elapsed = now - lastClickTime_;
        lastClickTime_ = now;
        // With doubleClickSpeed_ at 300, a click 200 ms after the previous one is a double click
        // and one after 400 ms is a plain click. Without a double click handler, quick clicks all
        // arrive as plain ones.
        if (elapsed <= doubleClickSpeed_ && onDoubleClick_) {
            doEventDblClick(node, &event);
        } else {
            doEventClick(node, &event);
        }
        if (stopped()) {
            return;
        }
    }
    // A node that can both click and drag sends the move end only if the finger left the click
    // zone; a node that can only drag sends it even for a still finger.
    if (moveAble_ && (!isClick_ || !clickAble_)) {
        doEventMoveEnded(node, &event);
        if (stopped()) {
            return;
        }
    }
    // State is released before the last callback, so that callback sees the node free and the
    // shared id cleared.
    releaseTouchState();
    doEventTouchEnded(node, &event);
}

void ZTBase::touchCancelled(Touch* touch, engine::Event* e) {
    ENGINE_LOGD(kLogTag, "%s: %s", "touchCancelled", "touch cancelled");
    Node* node = nodeInstance();
    if (node == nullptr || touch == nullptr || endedByCode_ || !touching_) {
        return;
    }
    RefPtr<Node> keep(node);
    Vec2 world = touch->getLocation();
    ZTTouchEvent event = makeEvent(touch, world, toParentSpace(world));
    // The cancel callback comes first, then the usual end path clears the look and state. If the
    // callback ends or cancels the touch itself, touchEnded returns at once.
    doEventTouchCancelled(node, &event);
    touchEnded(touch, e);
}

// ---- Two fingers -----------------------------------------------------------------------------

void ZTBase::touchesBegan(const std::vector<Touch*>& touches, engine::Event*) {
    Node* node = nodeInstance();
    // secondTouchId_ is reset only by touchBegan, so one claimed touch takes at most one second
    // finger, and a third is ignored.
    if (node == nullptr || !touching_ || !(zoomAble_ || rotateAble_) || secondTouchId_ != -1) {
        return;
    }
    for (Touch* t : touches) {
        if (t->getID() == firstTouchId_) {
            continue;
        }
        twoFingerStarted_ = true;
        twoFingerActive_ = true;
        secondTouchId_ = t->getID();
        // A touch that has seen two fingers can no longer become a click, even after the second
        // one lifts.
        isClick_ = false;
        const engine::Size& size = node->getContentSize();
        if (pivotBetweenFingers_ && !node->isIgnoreAnchorPointForPosition() && size.width != 0 &&
            size.height != 0) {
            // The node turns and zooms about the middle of the fingers without jumping.
            Vec2 a = node->convertToNodeSpace(lastLocationInWorld_);
            Vec2 b = node->convertToNodeSpace(t->getLocation());
            Vec2 middle = (a + b) * 0.5f;
            // The position must be worked out before the anchor changes, while the conversion
            // still uses the old placement. The anchor is a fraction of the size: a middle x of 50
            // in a width of 200 gives 0.25.
            Vec2 position = toParentSpace(node->convertToWorldSpace(middle));
            node->setAnchorPoint(Vec2(middle.x / size.width, middle.y / size.height));
            node->setPosition(position);
        }
        return;
    }
}

void ZTBase::touchesMoved(const std::vector<Touch*>& touches, engine::Event*) {
    Node* node = nodeInstance();
    if (node == nullptr || !touching_ || !twoFingerStarted_ || endedByCode_) {
        return;
    }
    Touch* second = nullptr;
    for (Touch* t : touches) {
        if (t->getID() == secondTouchId_) {
            second = t;
        }
    }
    if (second == nullptr) {
        return;
    }
    Vec2 other = second->getLocation();
    double dx = double(other.x) - lastLocationInWorld_.x;
    double dy = double(other.y) - lastLocationInWorld_.y;
    double distance = std::sqrt(dx * dx + dy * dy);
    // Zero means nothing measured yet. The first event only stores the distance, the second can
    // zoom and stores the angle, and the third can rotate.
    if (previousFingerDistance_ != 0) {
        if (zoomAble_) {
            double width = engine::Director::getInstance()->getWinSize().width;
            // Growth is relative to the window width: in a window 1000 wide, fingers going from
            // 200 to 250 apart give 1 + 2 * 50 / 1000 = 1.1. A width of 0 leaves the scale as it
            // is.
            float factor =
                width > 0 ? float(1.0 + 2.0 * (distance - previousFingerDistance_) / width) : 1.0f;
            float scaleX = node->getScaleX();
            float scaleY = node->getScaleY();
            float newX = clampScale(scaleX * factor, zoomMinScale_, zoomMaxScale_);
            if (scaleX == scaleY) {
                node->setScale(newX);
            } else {
                node->setScale(newX, clampScale(scaleY * factor, zoomMinScale_, zoomMaxScale_));
            }
        }
        if (rotateAble_) {
            double angle = fingerAngle(lastLocationInWorld_, other);
            if (previousFingerAngle_ != 0) {
                // The finger angle grows counter-clockwise and is subtracted from the rotation.
                // The wrap below also absorbs a jump over 0: from 350 to 10 the difference is
                // -340, so a rotation of 30 becomes 370 and then 10, a turn of 20.
                float rotation = node->getRotation() - float(angle - previousFingerAngle_);
                if (rotation < 0) {
                    rotation += 360;
                } else if (rotation > 360) {
                    rotation -= 360;
                }
                node->setRotation(rotation);
            }
            previousFingerAngle_ = angle;
        }
    }
    previousFingerDistance_ = distance;
}

// Lifting a finger ends the gesture and lets touchMoved drag again. twoFingerActive_ stays set
// until the touch is released, which keeps touchEnded from sending a click.
void ZTBase::touchesEnded(const std::vector<Touch*>&, engine::Event*) {
    twoFingerStarted_ = false;
    previousFingerDistance_ = 0;
    previousFingerAngle_ = 0;
}

void ZTBase::touchesCancelled(const std::vector<Touch*>& touches, engine::Event* e) {
    ENGINE_LOGD(kLogTag, "%s: %s", "touchesCancelled", "touches cancelled");
    touchesEnded(touches, e);
}

// ---- Ending touches from code ----------------------------------------------------------------

void ZTBase::endThisTouch(Touch* touch) {
    endedByCode_ = true;
    if (touch == nullptr) {
        return;
    }
    // Our own copy: the dispatcher's touch is gone by the next frame.
    RefPtr<Touch> copy(Touch::create());
    // The previous location goes in first and the current one second, in the order the finger
    // passed through them.
    copy->setTouchInfo(touch->getID(), touch->getPreviousLocationInView().x,
                       touch->getPreviousLocationInView().y);
    copy->setTouchInfo(touch->getID(), touch->getLocationInView().x, touch->getLocationInView().y);
    std::string key = ZTUtils::stringAddInt("EndTouchId", ++s_endTouchCounter, 1);
    engine::Director::getInstance()->getScheduler()->schedule(
        [this, copy, serial = touchSerial_](float) {
            // Only the touch that was ended: not one begun after a cancel or a reset.
            if (!touching_ || touchSerial_ != serial) {
                return;
            }
            // The flag is lifted just for this call, because touchEnded returns early while it is
            // set.
            endedByCode_ = false;
            touchEnded(copy.get(), nullptr);
            // The dispatcher's own end of this touch is still to come: ignore it.
            endedByCode_ = true;
        },
        this, 0, 0, 0, false, key);
}

// Drops the touch at once and sends no callbacks. The look is restored first, since resetVariable
// clears the touching_ flag tested here.
void ZTBase::cancelThisTouch(Touch*) {
    if (touching_ && ((clickAble_ && hasPressLook(true)) || (moveAble_ && hasPressLook(false)))) {
        setEffect(isSelected_);
    }
    endedByCode_ = true;
    resetVariable();
}

// Clears the state of both gestures but leaves endedByCode_ as it is; cancelThisTouch relies on
// that to keep the rest of the touch ignored until touchBegan clears the flag.
void ZTBase::resetVariable() {
    if (globalMovingTouchId == touchId_ && touchId_ != -1) {
        globalMovingTouchId = -1;
    }
    touchId_ = -1;
    touching_ = false;
    twoFingerStarted_ = false;
    twoFingerActive_ = false;
    previousFingerDistance_ = 0;
    previousFingerAngle_ = 0;
}
