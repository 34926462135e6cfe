// The mixin's work on the node itself: saved properties, action recipes, coordinates, following,
// cloning and grey.
#include <vector>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/Sequence.h"
#include "engine/drawables/LayerColor.h"
#include "engine/drawables/LayerGradient.h"
#include "engine/drawables/Scale9Sprite.h"
#include "engine/drawables/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scheduler.h"
#include "zt/ZTActionSetEnabled.h"
#include "zt/ZTBase.h"
#include "zt/ZTLayer.h"
#include "zt/ZTSpriteShader.h"
#include "zt/ZTUtils.h"

using engine::DelayTime;
using engine::FiniteTimeAction;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {

// Lets the fade recipes keep one fixed sequence: when there is nothing to show, a delay of zero
// length takes the slot and changes nothing.
FiniteTimeAction* showOrWait(bool show) {
    return show ? static_cast<FiniteTimeAction*>(engine::Show::create()) : DelayTime::create(0);
}

FiniteTimeAction* hideOrWait(bool hide) {
    return hide ? static_cast<FiniteTimeAction*>(engine::Hide::create()) : DelayTime::create(0);
}

// A framework layer that does not cascade opacity has nothing of its own to fade.
bool isFlatLayer(Node* node) {
    return ZTBase::nodeZTInstanceType(node) == ZTBase::kInstanceLayer &&
           !node->isCascadeOpacityEnabled();
}

// These two need declaring first, since the plain recipes below call them for children and they in
// turn call the plain recipes.
void fadeNodeTo(Node* node, float t, int opacity, float delay, bool show, int depth, bool stopOld);
void fadeNodeOut(Node* node, float t, float delay, bool hide, int depth, bool stopOld);

// The fade recipe on a plain node and (unless it cascades) its subtree; -2 means 255 here.
void fadePlainTo(Node* node, float t, int opacity, float delay, bool show, int depth,
                 bool stopOld) {
    // Everything running on the node is stopped, so a move in progress ends here too and the node
    // stays where it had got to.
    if (stopOld) {
        node->stopAllActions();
    }
    // -1 means the opacity the node has now, so this must come before the reset to 0. Other values
    // from 0 to 255 pass through the mask unchanged; 128 stays 128.
    uint8_t target = opacity == -1   ? node->getOpacity()
                     : opacity == -2 ? 255
                                     : static_cast<uint8_t>(opacity & 0xff);
    if (opacity < 0) {
        node->setOpacity(0);
    }
    node->runAction(Sequence::create(DelayTime::create(delay), showOrWait(show),
                                     engine::FadeTo::create(t, target)));
    // A cascading node passes its opacity to its children by itself, so fading them as well would
    // dim them twice.
    if (node->isCascadeOpacityEnabled()) {
        return;
    }
    std::vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        // show is switched off once depth reaches 0, while the fade goes on. With depth 0 the node
        // itself may be shown, but its children only fade and keep their visibility.
        fadeNodeTo(child, t, opacity, delay, show && depth > 0, depth - 1, stopOld);
    }
}

// Chooses the recipe for one node: framework nodes go through their own method, which knows the
// saved opacity and flat layers, and others take the plain version.
void fadeNodeTo(Node* node, float t, int opacity, float delay, bool show, int depth, bool stopOld) {
    if (ZTBase* z = ZTBase::convertToZTBase(node)) {
        z->runActionFadeTo(t, opacity, delay, show, depth, stopOld);
    } else {
        fadePlainTo(node, t, opacity, delay, show, depth, stopOld);
    }
}

void fadePlainOut(Node* node, float t, float delay, bool hide, int depth, bool stopOld) {
    if (stopOld) {
        node->stopAllActions();
    }
    // Hiding comes last, after the fade has run its time, because an earlier Hide would cut the
    // fade short on screen.
    node->runAction(
        Sequence::create(DelayTime::create(delay), engine::FadeOut::create(t), hideOrWait(hide)));
    if (node->isCascadeOpacityEnabled()) {
        return;
    }
    std::vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        // As in the fade in, depth limits only which descendants are hidden at the end; the ones
        // further down fade out but stay visible as nodes.
        fadeNodeOut(child, t, delay, hide && depth > 0, depth - 1, stopOld);
    }
}

// The visibility test applies to plain nodes alone. A hidden one is left with its opacity
// untouched, and so is its subtree, so it looks unchanged if it is shown later.
void fadeNodeOut(Node* node, float t, float delay, bool hide, int depth, bool stopOld) {
    if (ZTBase* z = ZTBase::convertToZTBase(node)) {
        z->runActionFadeOut(t, delay, hide, depth, stopOld);
    } else if (node->isVisible()) {
        fadePlainOut(node, t, delay, hide, depth, stopOld);
    }
}

// Plain drawables of the kinds a clone copies; null for the others.
Node* clonePlainNode(Node* child) {
    Node* copy = nullptr;
    // Order matters in this chain, as the first match wins: LayerGradient comes before LayerColor
    // so that a gradient is not reduced to a single colour.
    if (auto* gradient = dynamic_cast<engine::LayerGradient*>(child)) {
        auto* g = engine::LayerGradient::create();
        g->setContentSize(gradient->getContentSize());
        g->setStartColor(gradient->getStartColor());
        g->setEndColor(gradient->getEndColor());
        g->setStartOpacity(gradient->getStartOpacity());
        g->setEndOpacity(gradient->getEndOpacity());
        g->setVector(gradient->getVector());
        copy = g;
    } else if (auto* layer = dynamic_cast<engine::LayerColor*>(child)) {
        auto* c = engine::LayerColor::create();
        c->setContentSize(layer->getContentSize());
        c->setColor(layer->getColor());
        c->setOpacity(layer->getOpacity());
        copy = c;
    } else if (auto* nine = dynamic_cast<engine::Scale9Sprite*>(child)) {
        engine::Scale9Sprite* n = engine::Scale9Sprite::create();
        // Each step down to the texture may be missing. The copy then stays without an inner
        // sprite but still takes the insets, mode and size below.
        if (engine::Sprite* inner = nine->getSprite()) {
            if (engine::Texture2D* texture = inner->getTexture()) {
                auto* source = engine::Sprite::createWithTexture(texture, inner->getTextureRect(),
                                                                 inner->isTextureRectRotated());
                if (source != nullptr) {
                    n->updateWithSprite(source, inner->getTextureRect(),
                                        inner->isTextureRectRotated(), nine->getCapInsets());
                }
            }
        }
        n->setCapInsets(nine->getCapInsets());
        n->setScale9Enabled(nine->isScale9Enabled());
        n->setContentSize(nine->getContentSize());
        copy = n;
    } else if (auto* sprite = dynamic_cast<engine::Sprite*>(child)) {
        // A sprite without a texture is copied as an empty one, so its place in the tree and its
        // children are not lost.
        engine::Sprite* s =
            sprite->getTexture() != nullptr
                ? engine::Sprite::createWithTexture(sprite->getTexture(), sprite->getTextureRect(),
                                                    sprite->isTextureRectRotated())
                : engine::Sprite::create();
        if (s != nullptr) {
            s->setBlendFunc(sprite->getBlendFunc());
        }
        copy = s;
    }
    // Reached for kinds not listed above and when the sprite could not be created; cloneSubNodes
    // then drops this child and its subtree.
    if (copy == nullptr) {
        return nullptr;
    }
    copy->setPosition(child->getPosition());
    copy->setScale(child->getScale());
    copy->setRotationSkewX(child->getRotationSkewX());
    copy->setRotationSkewY(child->getRotationSkewY());
    copy->setVisible(child->isVisible());
    copy->setAnchorPoint(child->getAnchorPoint());
    return copy;
}

// Sprites change their shader program and nine-slice sprites their state; other kinds are left
// alone. setGrayEnabled also calls this for the framework node itself.
void applyGrayToPlain(Node* node, bool on) {
    if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) {
        sprite->setProgram(on ? ZTSpriteShaderGray::getShader() : nullptr);
    } else if (auto* nine = dynamic_cast<engine::Scale9Sprite*>(node)) {
        nine->setState(on ? engine::Scale9Sprite::State::GRAY
                          : engine::Scale9Sprite::State::NORMAL);
    }
}

// Greys the descendants but not the node passed in, which the caller has dealt with already.
void grayChildren(Node* node, bool on) {
    std::vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        if (ZTBase* z = ZTBase::convertToZTBase(child)) {
            z->setGrayEnabled(on, true);
        } else {
            applyGrayToPlain(child, on);
            grayChildren(child, on);
        }
    }
}

}  // namespace

// ---- Saved properties ------------------------------------------------------------------------

void ZTBase::saveCurrentPosition() {
    savedPosition_ = nodeInstance()->getPosition();
}

void ZTBase::saveCurrentScale() {
    savedScaleX_ = nodeInstance()->getScaleX();
    savedScaleY_ = nodeInstance()->getScaleY();
}

void ZTBase::saveCurrentZOrder() {
    savedZOrder_ = nodeInstance()->getLocalZOrder();
}

// The global order is a float in the node but is saved as a whole number, so a fraction is cut
// off: 2.7 is saved as 2 and comes back as 2.0.
void ZTBase::saveCurrentGlobalZOrder() {
    savedGlobalZOrder_ = static_cast<int32_t>(nodeInstance()->getGlobalZOrder());
}

// One angle stands for the whole rotation here: the X value is read, and restoreSavedRotation
// gives it to setRotation or RotateTo.
void ZTBase::saveCurrentRotation() {
    savedRotation_ = nodeInstance()->getRotationSkewX();
}

void ZTBase::saveCurrentVisible() {
    savedVisible_ = nodeInstance()->isVisible();
}

// This is also the value that runActionFadeTo fades to when it is given -2.
void ZTBase::saveCurrentOpacity() {
    savedOpacity_ = nodeInstance()->getOpacity();
}

// The recursive form goes down through framework children, each storing its own state. A plain
// child ends the descent on its branch, because it has nowhere to store the flag.
void ZTBase::saveCurrentEnabled(bool recursive) {
    savedEnabled_ = isEnabled();
    if (!recursive) {
        return;
    }
    for (Node* child : nodeInstance()->getChildren()) {
        if (ZTBase* z = convertToZTBase(child)) {
            z->saveCurrentEnabled(true);
        }
    }
}

// The enabled state is saved for this node alone, so flags saved earlier in the children survive a
// call to this.
void ZTBase::saveCurrentProperties() {
    saveCurrentPosition();
    saveCurrentRotation();
    saveCurrentScale();
    saveCurrentZOrder();
    saveCurrentGlobalZOrder();
    saveCurrentVisible();
    saveCurrentEnabled(false);
    saveCurrentOpacity();
}

// Writes the stored flag without changing the present enabled state; restoreSavedEnabled applies
// it later. With recursive, the direct framework children get the same value.
void ZTBase::setSavedEnabled(bool value, bool recursive) {
    savedEnabled_ = value;
    if (!recursive) {
        return;
    }
    for (Node* child : nodeInstance()->getChildren()) {
        if (ZTBase* z = convertToZTBase(child)) {
            z->savedEnabled_ = value;
        }
    }
}

// A t of zero or less places the node at once, without an action; a positive t animates from
// wherever the node stands.
void ZTBase::restoreSavedPosition(float t) {
    Node* node = nodeInstance();
    if (t > 0) {
        node->runAction(engine::MoveTo::create(t, savedPosition_));
    } else {
        node->setPosition(savedPosition_);
    }
}

void ZTBase::restoreSavedPosition(float t, bool enabledBefore, bool enabledAfter, bool recursive,
                                  float delay, const std::function<void()>& fn) {
    std::function<void()> done = fn;
    // The enabled state is set first and holds through the delay and the move, then the second
    // state is applied before the callback, so the callback already sees the final state. The
    // saved position is read now, so saving again during the delay does not alter this move.
    nodeInstance()->runAction(Sequence::create(
        ZTActionSetEnabled::create(enabledBefore, recursive), DelayTime::create(delay),
        engine::MoveTo::create(t, savedPosition_),
        ZTActionSetEnabled::create(enabledAfter, recursive), engine::CallFunc::create([done] {
            if (done) {
                done();
            }
        })));
}

void ZTBase::restoreSavedScale(float t) {
    Node* node = nodeInstance();
    if (t > 0) {
        node->runAction(engine::ScaleTo::create(t, savedScaleX_, savedScaleY_));
    } else {
        node->setScale(savedScaleX_, savedScaleY_);
    }
}

// Uses the same rule as the other timed restores: the saved angle is set directly unless t is
// positive.
void ZTBase::restoreSavedRotation(float t) {
    Node* node = nodeInstance();
    if (t > 0) {
        node->runAction(engine::RotateTo::create(t, savedRotation_));
    } else {
        node->setRotation(savedRotation_);
    }
}

void ZTBase::restoreSavedOpacity(float t) {
    Node* node = nodeInstance();
    if (t > 0) {
        node->runAction(engine::FadeTo::create(t, savedOpacity_));
    } else {
        node->setOpacity(savedOpacity_);
    }
}

void ZTBase::restoreSavedZOrder() {
    nodeInstance()->setLocalZOrder(savedZOrder_);
}

void ZTBase::restoreSavedGlobalZOrder() {
    nodeInstance()->setGlobalZOrder(static_cast<float>(savedGlobalZOrder_));
}

void ZTBase::restoreSavedVisible() {
    nodeInstance()->setVisible(savedVisible_);
}

// Each framework child gets back the flag it saved itself, not the one of this node, so a child
// that was disabled on its own stays disabled when its parent is enabled again.
void ZTBase::restoreSavedEnabled(bool recursive) {
    setEnabled(savedEnabled_, false);
    if (!recursive) {
        return;
    }
    // The loop runs over a copy of the child list, so a change to the list while states are being
    // restored does not disturb the iteration.
    std::vector<Node*> children = nodeInstance()->getChildren();
    for (Node* child : children) {
        if (ZTBase* z = convertToZTBase(child)) {
            z->restoreSavedEnabled(true);
        }
    }
}

// ---- Action recipes --------------------------------------------------------------------------

void ZTBase::runActionMoveTo(float t, const Vec2& position, float delay) {
    Node* node = nodeInstance();
    // Without a delay the move is run by itself; a negative delay is treated the same way as zero.
    if (delay > 0) {
        node->runAction(
            Sequence::create(DelayTime::create(delay), engine::MoveTo::create(t, position)));
    } else {
        node->runAction(engine::MoveTo::create(t, position));
    }
}

void ZTBase::runActionMoveIn(float t, const Vec2& offset, float delay) {
    Node* node = nodeInstance();
    // The present position is the destination, so it is taken before the offset is applied. The
    // node must therefore already stand where it should end up; called in the middle of another
    // move, it would settle at that halfway point.
    Vec2 home = node->getPosition();
    node->setPosition(home + offset);
    node->setVisible(false);
    node->runAction(Sequence::create(DelayTime::create(delay), engine::Show::create(),
                                     engine::MoveTo::create(t, home)));
}

void ZTBase::runActionMoveOut(float t, const Vec2& offset, float delay) {
    Node* node = nodeInstance();
    Vec2 home = node->getPosition();
    // For a node at (100, 50) and offset (200, 0), the move ends at (300, 50), the node is hidden,
    // and only then is it put back at (100, 50), ready to be shown again.
    node->runAction(Sequence::create(DelayTime::create(delay),
                                     engine::MoveTo::create(t, home + offset),
                                     engine::Hide::create(), engine::MoveTo::create(0, home)));
}

void ZTBase::runActionDelayRemoveSelf(float delay) {
    nodeInstance()->runAction(
        Sequence::create(DelayTime::create(delay), engine::RemoveSelf::create(true)));
}

void ZTBase::runActionDelay(float delay, const std::function<void()>& fn) {
    // The function is held by value in the callback because it is needed long after the caller's
    // argument may be gone, and it is tested when called, so an empty one does no harm.
    std::function<void()> call = fn;
    nodeInstance()->runAction(
        Sequence::create(DelayTime::create(delay), engine::CallFunc::create([call] {
                             if (call) {
                                 call();
                             }
                         })));
}

void ZTBase::runActionRepeat(float interval, unsigned times, const std::function<void()>& fn) {
    std::function<void()> call = fn;
    // The delay is part of what is repeated, so the first call comes after one interval and the
    // whole takes about interval times times: 2 seconds with 5 rounds makes 10.
    nodeInstance()->runAction(engine::Repeat::create(
        Sequence::create(DelayTime::create(interval), engine::CallFunc::create([call] {
                             if (call) {
                                 call();
                             }
                         })),
        times));
}

void ZTBase::runActionRepeatForever(float interval, const std::function<void()>& fn) {
    std::function<void()> call = fn;
    // Has no count to end it; it goes on until the action is stopped, for instance by a fade on
    // this node with stopOld set.
    nodeInstance()->runAction(engine::RepeatForever::create(
        Sequence::create(DelayTime::create(interval), engine::CallFunc::create([call] {
                             if (call) {
                                 call();
                             }
                         }))));
}

void ZTBase::runActionFadeTo(float t, int opacity, float delay, bool show, int depth,
                             bool stopOld) {
    Node* node = nodeInstance();
    // A flat layer skips this whole block, stopOld included, so actions already running on the
    // layer itself carry on while its children are faded.
    if (!isFlatLayer(node)) {
        if (stopOld) {
            node->stopAllActions();
        }
        // The three cases are the present opacity, the saved one, and a given value. For -1 the
        // node must already have the opacity it should end with, since that is what is read here
        // before it is cleared.
        uint8_t target = opacity == -1   ? node->getOpacity()
                         : opacity == -2 ? savedOpacity_
                                         : static_cast<uint8_t>(opacity & 0xff);
        if (opacity < 0) {
            node->setOpacity(0);
        }
        node->runAction(Sequence::create(DelayTime::create(delay), showOrWait(show),
                                         engine::FadeTo::create(t, target)));
    } else if (show && !node->isVisible()) {
        // The layer has no opacity of its own to animate, so showing it after the same delay is
        // enough; the children start their fades at that moment.
        node->runAction(Sequence::create(DelayTime::create(delay), engine::Show::create()));
    }
    if (node->isCascadeOpacityEnabled()) {
        return;
    }
    std::vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        // The opacity code itself is passed on, not the target worked out above, so with -1 or -2
        // each child finds its own target instead of taking this node's.
        fadeNodeTo(child, t, opacity, delay, show && depth > 0, depth - 1, stopOld);
    }
}

// Both steps are needed: the subtree is made transparent at once, so nothing shows during the
// delay, and then it fades to full opacity whatever it had before.
void ZTBase::runActionFadeIn(float t, float delay, bool show, int depth, bool stopOld) {
    setOpacityAndChildren(0);
    runActionFadeTo(t, 255, delay, show, depth, stopOld);
}

// Each node returns to the opacity it has at the moment of the call, so differences within the
// subtree are kept.
void ZTBase::runActionFadeInCurrentOpacity(float t, float delay, bool show, int depth,
                                           bool stopOld) {
    runActionFadeTo(t, -1, delay, show, depth, stopOld);
}

// Framework nodes return to what they saved, while plain nodes, which have no saved value, go to
// 255.
void ZTBase::runActionFadeInSavedOpacity(float t, float delay, bool show, int depth, bool stopOld) {
    runActionFadeTo(t, -2, delay, show, depth, stopOld);
}

void ZTBase::runActionFadeOut(float t, float delay, bool hide, int depth, bool stopOld) {
    Node* node = nodeInstance();
    if (!isFlatLayer(node)) {
        if (stopOld) {
            node->stopAllActions();
        }
        node->runAction(Sequence::create(DelayTime::create(delay), engine::FadeOut::create(t),
                                         hideOrWait(hide)));
    } else if (hide) {
        // Matches the end of the children's fades. With delay 1 and t 0.5 the layer hides after
        // 1.5 seconds; hiding it after the delay alone would take the children off the screen
        // before they had faded.
        node->runAction(Sequence::create(DelayTime::create(delay + t), engine::Hide::create()));
    }
    if (node->isCascadeOpacityEnabled()) {
        return;
    }
    std::vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        fadeNodeOut(child, t, delay, hide && depth > 0, depth - 1, stopOld);
    }
}

// ---- Coordinates -----------------------------------------------------------------------------

Vec2 ZTBase::getPositionWorld() const {
    // The parent's space is used, not the node's own, because that is where the position is
    // measured.
    Node* node = nodeInstance();
    Node* parent = node->getParent();
    return parent != nullptr ? parent->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}

void ZTBase::setPositionWorld(const Vec2& p) {
    Node* node = nodeInstance();
    if (Node* parent = node->getParent()) {
        node->setPosition(parent->convertToNodeSpace(p));
    }
}

// Goes by way of world space, so the two nodes need not share a parent. cloneToNode uses it to
// place the copy.
Vec2 ZTBase::getPositionInNode(Node* n) const {
    Vec2 world = getPositionWorld();
    return n != nullptr ? n->convertToNodeSpace(world) : world;
}

// Takes the position of n through world space into the space of this node's parent, where this
// node's own position is measured. followUpdate relies on this to place the follower directly.
Vec2 ZTBase::getPositionFromNode(Node* n) const {
    if (n == nullptr) {
        return Vec2::ZERO;
    }
    Vec2 world = n->getParent() != nullptr ? n->getParent()->convertToWorldSpace(n->getPosition())
                                           : n->getPosition();
    Node* parent = nodeInstance()->getParent();
    return parent != nullptr ? parent->convertToNodeSpace(world) : world;
}

// Stricter than the getter: a node without a parent is ignored here, whereas getPositionFromNode
// would treat its position as a world one.
void ZTBase::setPositionFromNode(Node* n) {
    if (n == nullptr || n->getParent() == nullptr) {
        return;
    }
    nodeInstance()->setPosition(getPositionFromNode(n));
}

// Gives the local scale a child of n would need to look the size this node has now. A null n
// counts as scale 1, which leaves the world scale.
Vec2 ZTBase::getScaleInNode(Node* n) const {
    Vec2 mine = ZTUtils::getNodeToWorldScale(nodeInstance());
    Vec2 theirs = n != nullptr ? ZTUtils::getNodeToWorldScale(n) : Vec2(1, 1);
    return Vec2(mine.x / theirs.x, mine.y / theirs.y);
}

Vec2 ZTBase::getScaleFromNode(Node* n) const {
    Vec2 theirs = ZTUtils::getNodeToWorldScale(n);
    Node* parent = nodeInstance()->getParent();
    Vec2 base = parent != nullptr ? ZTUtils::getNodeToWorldScale(parent) : Vec2(1, 1);
    return Vec2(theirs.x / base.x, theirs.y / base.y);
}

// A plain difference of world angles: this node at 45 and n at 30 gives 15, the local angle a
// child of n needs to point the same way.
float ZTBase::getRotationInNode(Node* n) const {
    return ZTUtils::getNodeToWorldRotation(nodeInstance()) -
           (n != nullptr ? ZTUtils::getNodeToWorldRotation(n) : 0.0f);
}

float ZTBase::getRotationFromNode(Node* n) const {
    Node* parent = nodeInstance()->getParent();
    return ZTUtils::getNodeToWorldRotation(n) -
           (parent != nullptr ? ZTUtils::getNodeToWorldRotation(parent) : 0.0f);
}

Vec2 ZTBase::getRotationInNodeXY(Node* n) const {
    return ZTUtils::getNodeToWorldRotationXY(nodeInstance()) -
           (n != nullptr ? ZTUtils::getNodeToWorldRotationXY(n) : Vec2::ZERO);
}

// Keeps the two axes apart, so a skewed target can be followed; the single-angle version could not
// carry the difference between them.
Vec2 ZTBase::getRotationFromNodeXY(Node* n) const {
    Node* parent = nodeInstance()->getParent();
    return ZTUtils::getNodeToWorldRotationXY(n) -
           (parent != nullptr ? ZTUtils::getNodeToWorldRotationXY(parent) : Vec2::ZERO);
}

// ---- Following -------------------------------------------------------------------------------

void ZTBase::followNode(Node* node, const Vec2& offset, bool followScale, bool followRotation) {
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    // followingNode_ doubles as the record of whether an update is scheduled, so it has to be
    // compared before it is overwritten below.
    if (node != nullptr && followingNode_ == nullptr) {
        scheduler->scheduleUpdate(this, 0, false, [this](float dt) { followUpdate(dt); });
    } else if (node == nullptr && followingNode_ != nullptr) {
        scheduler->unscheduleUpdate(this);
    }
    followingNode_ = node;
    followOffset_ = offset;
    followScale_ = followScale;
    followRotation_ = followRotation;
}

void ZTBase::followUpdate(float) {
    Node* self = nodeInstance();
    Node* target = followingNode_;
    // The target may be set before either node enters the scene; nothing moves until both are
    // running.
    if (self == nullptr || target == nullptr || !self->isRunning() || !target->isRunning()) {
        return;
    }
    Vec2 position = getPositionFromNode(target) + followOffset_;
    // Setters are called only when a value has changed, so a follower at rest does not touch its
    // node each frame.
    if (position != self->getPosition()) {
        self->setPosition(position);
    }
    if (followScale_) {
        Vec2 scale = getScaleFromNode(target);
        // Both axes are written together if either differs, while the rotation axes below are
        // checked and set one at a time.
        if (scale.x != self->getScaleX() || scale.y != self->getScaleY()) {
            self->setScale(scale.x, scale.y);
        }
    }
    if (followRotation_) {
        Vec2 rotation = getRotationFromNodeXY(target);
        if (rotation.x != self->getRotationSkewX()) {
            self->setRotationSkewX(rotation.x);
        }
        if (rotation.y != self->getRotationSkewY()) {
            self->setRotationSkewY(rotation.y);
        }
    }
}

// ---- Cloning ---------------------------------------------------------------------------------

ZTBase* ZTBase::cloneToNode(Node* target, int zOrder, bool withTouch, bool cloneChildren) {
    // A null target still yields the clone, without a parent, and the caller decides where to put
    // it.
    ZTBase* copy = clone(withTouch, cloneChildren);
    if (copy == nullptr || target == nullptr) {
        return copy;
    }
    Node* node = nodeInstance();
    Node* copyNode = copy->nodeInstance();
    copyNode->setPosition(getPositionInNode(target));
    copyNode->setRotation(getRotationInNode(target));
    Vec2 scale = getScaleInNode(target);
    copyNode->setScale(scale.x, scale.y);
    // kSameZOrder is a marker, not an order: it asks for the original's local order, and other
    // values are used as given.
    target->addChild(copyNode, zOrder == kSameZOrder ? node->getLocalZOrder() : zOrder);
    return copy;
}

// The two kinds of children follow different rules: framework ones clone themselves, and plain
// ones are rebuilt by clonePlainNode, after which this method calls itself for their children.
// Local order and tag are carried over for both.
void ZTBase::cloneSubNodes(Node* src, Node* dst, bool withTouch, bool cloneChildren) {
    if (src == nullptr || dst == nullptr) {
        return;
    }
    std::vector<Node*> children = src->getChildren();
    for (Node* child : children) {
        if (ZTBase* z = convertToZTBase(child)) {
            if (ZTBase* copy = z->clone(withTouch, cloneChildren)) {
                dst->addChild(copy->nodeInstance(), child->getLocalZOrder(), child->getTag());
            }
        } else if (cloneChildren) {
            if (Node* copy = clonePlainNode(child)) {
                cloneSubNodes(child, copy, withTouch, cloneChildren);
                dst->addChild(copy, child->getLocalZOrder(), child->getTag());
            }
        }
    }
}

// Makes a helper node that knows its owner as parent but is not added to the owner's child list,
// so the steps an addChild would bring are done by hand. The owner must not be null.
Node* ZTBase::makeProtectedNode(Node* owner) {
    Node* node = Node::create();
    // Since no child list holds the node, this reference keeps it alive, and whoever receives it
    // has to release it.
    node->retain();
    node->setCascadeColorEnabled(true);
    node->setCascadeOpacityEnabled(true);
    node->setParent(owner);
    // The starting look is taken from the owner if it cascades: an owner displayed at 128 gives
    // 128, and one that does not cascade gives full 255. Colour follows the same pattern with
    // white.
    node->updateDisplayedOpacity(owner->isCascadeOpacityEnabled() ? owner->getDisplayedOpacity()
                                                                  : 255);
    node->updateDisplayedColor(owner->isCascadeColorEnabled() ? owner->getDisplayedColor()
                                                              : engine::Color3B::WHITE);
    // If the owner is already on stage its own enter calls are past, so the new node gets them
    // here, after its parent has been set.
    if (owner->isRunning()) {
        node->onEnter();
        node->onEnterTransitionDidFinish();
    }
    return node;
}

void ZTBase::copyProperties(ZTBase* src, ZTBase* dst, bool withTouch) {
    if (src == nullptr || dst == nullptr) {
        return;
    }
    // The copy runs in a fixed order: handlers, transform, touch and effect settings, then the
    // selection that depends on them, and the enabled state near the end.
    if (withTouch) {
        dst->setOnTouchAble(src->onTouchAble_);
        dst->setOnClick(src->onClick_);
        dst->setOnDoubleClick(src->onDoubleClick_);
        dst->setOnMoveEnded(src->onMoveEnded_);
        dst->setOnTouchEnded(src->onTouchEnded_);
        dst->setOnMoving(src->onMoving_);
        dst->setOnWillMoveTo(src->onWillMoveTo_);
    }
    Node* from = src->nodeInstance();
    Node* to = dst->nodeInstance();
    to->setScaleX(from->getScaleX());
    to->setScaleY(from->getScaleY());
    to->setRotationSkewX(from->getRotationSkewX());
    to->setRotationSkewY(from->getRotationSkewY());
    to->setAnchorPoint(from->getAnchorPoint());
    to->setPosition(from->getPosition());
    to->setVisible(from->isVisible());
    to->setName(from->getName());
    if (withTouch) {
        dst->setMoveAble(src->moveAble_);
        dst->setHorizontalMove(src->getHorizontalMove());
        dst->setVerticalMove(src->getVerticalMove());
        dst->setClickAble(src->clickAble_);
        dst->setTouchPriority(src->touchPriority_);
        dst->setTouchSwallowsTouches(src->swallowsTouches_);
        dst->setMoveEffect(src->getMoveEffect());
        dst->setClickEffect(src->getClickEffect());
        dst->setEffectColor(src->getEffectColor());
        dst->setEffectOpacity(src->getEffectOpacity());
        dst->setEffectColorEnabled(src->getEffectColorEnabled());
        dst->setEffectOpacityEnabled(src->getEffectOpacityEnabled());
    }
    if (src->customRectOn_) {
        // Copied only when switched on, together with the flag that says which space the rectangle
        // is in.
        dst->setCustomizeTouchRect(src->customizeTouchRect_, src->customRectInNodeSpace_);
    }
    dst->setSelectedSpriteSuffix(src->selectedSuffix_, src->selectedText_.c_str(), false);
    // Applies the look as well as the flag, through setEffect, so suffix, colour and opacity
    // settings have to be copied by now.
    dst->setIsSelected(src->isSelected_);
    if (withTouch) {
        dst->setZoomAble(src->zoomAble_, src->pivotBetweenFingers_);
        dst->setZoomMinScale(src->getZoomMinScale());
        dst->setZoomMaxScale(src->getZoomMaxScale());
        dst->setRotateAble(src->rotateAble_, src->pivotBetweenFingers_);
        // Set later than the other handlers, so that the selection applied above comes before the
        // source's handler is installed in dst.
        dst->setOnSelected(src->onSelected_);
    }
    dst->setEnabled(src->isEnabled(), false);
    dst->setInvisibleTouchAble(src->invisibleTouchAble_);
    dst->setRelativeMove(src->relativeMove_);
    dst->setUserTag(src->userTag_);
}

// ---- Grey ------------------------------------------------------------------------------------

void ZTBase::setGrayEnabled(bool on, bool recursive) {
    Node* node = nodeInstance();
    if (node == nullptr) {
        return;
    }
    // Skipping an unchanged state saves setting the shader or sprite state again on this node.
    if (grayEnabled_ != on) {
        grayEnabled_ = on;
        applyGrayToPlain(node, on);
    }
    // Not tied to the check above: children can differ from this node, for example when they were
    // added after it turned grey, and this call brings them to the same state.
    if (recursive) {
        grayChildren(node, on);
    }
}
