// The framework mixin's coordinates: position, scale and rotation between spaces, and following
// another node every frame.
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scheduler.h"
#include "zt/ZTBase.h"
#include "zt/ZTUtils.h"

using engine::Node;
using engine::Vec2;

// ---- Coordinates -----------------------------------------------------------------------------

Vec2 ZTBase::getPositionWorld() const {
    // A node's position is in its parent's space, so it is the parent that converts it. Without a
    // parent the position already counts as a world position.
    Node* node = nodeInstance();
    Node* parent = node->getParent();
    return parent != nullptr ? parent->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}

// Without a parent there is no space to convert into, and the call leaves the node where it is.
void ZTBase::setPositionWorld(const Vec2& p) {
    Node* node = nodeInstance();
    if (Node* parent = node->getParent()) {
        node->setPosition(parent->convertToNodeSpace(p));
    }
}

// Expresses this node's position in the space of n; a null n gives the world position.
Vec2 ZTBase::getPositionInNode(Node* n) const {
    Vec2 world = getPositionWorld();
    return n != nullptr ? n->convertToNodeSpace(world) : world;
}

// The opposite direction to getPositionInNode: where n stands, expressed in the space of this
// node's parent. The result can go straight into setPosition to put this node on top of n. A null
// n gives zero.
Vec2 ZTBase::getPositionFromNode(Node* n) const {
    if (n == nullptr) {
        return Vec2::ZERO;
    }
    Vec2 world = n->getParent() != nullptr ? n->getParent()->convertToWorldSpace(n->getPosition())
                                           : n->getPosition();
    Node* parent = nodeInstance()->getParent();
    return parent != nullptr ? parent->convertToNodeSpace(world) : world;
}

void ZTBase::setPositionFromNode(Node* n) {
    if (n == nullptr || n->getParent() == nullptr) {
        return;
    }
    nodeInstance()->setPosition(getPositionFromNode(n));
}

Vec2 ZTBase::getScaleInNode(Node* n) const {
    Vec2 mine = ZTUtils::getNodeToWorldScale(nodeInstance());
    Vec2 theirs = n != nullptr ? ZTUtils::getNodeToWorldScale(n) : Vec2(1, 1);
    return Vec2(mine.x / theirs.x, mine.y / theirs.y);
}

// Divides the world scale of n by that of this node's parent, which gives the local scale that
// makes this node look as large as n: 3 under a parent of 2 gives 1.5.
Vec2 ZTBase::getScaleFromNode(Node* n) const {
    Vec2 theirs = ZTUtils::getNodeToWorldScale(n);
    Node* parent = nodeInstance()->getParent();
    Vec2 base = parent != nullptr ? ZTUtils::getNodeToWorldScale(parent) : Vec2(1, 1);
    return Vec2(theirs.x / base.x, theirs.y / base.y);
}

float ZTBase::getRotationInNode(Node* n) const {
    return ZTUtils::getNodeToWorldRotation(nodeInstance()) -
           (n != nullptr ? ZTUtils::getNodeToWorldRotation(n) : 0.0f);
}

// Rotations add up along the tree, so the parent's share is subtracted: n at 90 under a parent at
// 30 gives a local 60.
float ZTBase::getRotationFromNode(Node* n) const {
    Node* parent = nodeInstance()->getParent();
    return ZTUtils::getNodeToWorldRotation(n) -
           (parent != nullptr ? ZTUtils::getNodeToWorldRotation(parent) : 0.0f);
}

Vec2 ZTBase::getRotationInNodeXY(Node* n) const {
    return ZTUtils::getNodeToWorldRotationXY(nodeInstance()) -
           (n != nullptr ? ZTUtils::getNodeToWorldRotationXY(n) : Vec2::ZERO);
}

Vec2 ZTBase::getRotationFromNodeXY(Node* n) const {
    Node* parent = nodeInstance()->getParent();
    return ZTUtils::getNodeToWorldRotationXY(n) -
           (parent != nullptr ? ZTUtils::getNodeToWorldRotationXY(parent) : Vec2::ZERO);
}

// ---- Following -------------------------------------------------------------------------------

void ZTBase::followNode(Node* node, const Vec2& offset, bool followScale, bool followRotation) {
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    // The update is scheduled only on the change from no target to a target, and removed only on
    // the change back. Going from one target to another just replaces the fields below, so a
    // single update keeps running.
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
    // While either node is off the running scene the frame is skipped, but the schedule stays, so
    // following resumes by itself.
    if (self == nullptr || target == nullptr || !self->isRunning() || !target->isRunning()) {
        return;
    }
    // The offset is added after the conversion, so it is measured in the parent's space: a target
    // at (100, 50) with offset (0, 20) puts this node at (100, 70).
    Vec2 position = getPositionFromNode(target) + followOffset_;
    if (position != self->getPosition()) {
        self->setPosition(position);
    }
    if (followScale_) {
        Vec2 scale = getScaleFromNode(target);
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
