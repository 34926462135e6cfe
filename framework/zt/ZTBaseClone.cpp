// The framework mixin's cloning: a copy of the node with its settings, its framework children and,
// on request, the plain drawables under it.
#include <vector>

#include "engine/drawables/LayerColor.h"
#include "engine/drawables/LayerGradient.h"
#include "engine/drawables/Scale9Sprite.h"
#include "engine/drawables/Sprite.h"
#include "engine/scene/Node.h"
#include "zt/ZTBase.h"

using engine::Node;
using engine::Vec2;

namespace {

// Plain drawables of the kinds a clone copies; null for the others.
Node* clonePlainNode(Node* child) {
    Node* copy = nullptr;
    // The first cast that matches decides the copy, so the more specific kind is tested first; a
    // gradient that is also a LayerColor would otherwise be copied as one flat colour.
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
        // The inner sprite is rebuilt from the same texture, rectangle and rotation flag. Without
        // an inner sprite or a texture this step is left out, and the copy still gets its insets,
        // scaling mode and size.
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
        // The size is set after the sprite and insets are in place, so it is the source's size
        // that stands at the end.
        n->setContentSize(nine->getContentSize());
        copy = n;
    } else if (auto* sprite = dynamic_cast<engine::Sprite*>(child)) {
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
    // Null tells cloneSubNodes to leave this child out, and with it whatever hangs below.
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

}  // namespace

// ---- Cloning ---------------------------------------------------------------------------------

ZTBase* ZTBase::cloneToNode(Node* target, int zOrder, bool withTouch, bool cloneChildren) {
    // The clone is returned even when target is null; it then has no parent from here and keeps
    // the properties that clone gave it.
    ZTBase* copy = clone(withTouch, cloneChildren);
    if (copy == nullptr || target == nullptr) {
        return copy;
    }
    Node* node = nodeInstance();
    Node* copyNode = copy->nodeInstance();
    // Position, rotation and scale are converted into the target's space so that the copy appears
    // where the original stands. With a world scale of 2 under a target of world scale 4, the copy
    // gets 0.5.
    copyNode->setPosition(getPositionInNode(target));
    copyNode->setRotation(getRotationInNode(target));
    Vec2 scale = getScaleInNode(target);
    copyNode->setScale(scale.x, scale.y);
    target->addChild(copyNode, zOrder == kSameZOrder ? node->getLocalZOrder() : zOrder);
    return copy;
}

// Framework children are cloned in either mode and take care of their own subtree through clone.
// Plain children are copied only with cloneChildren; without it, framework nodes below a plain
// child are not reached either.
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
                // The copy's subtree is filled before the copy joins dst, so dst receives a
                // finished branch.
                cloneSubNodes(child, copy, withTouch, cloneChildren);
                dst->addChild(copy, child->getLocalZOrder(), child->getTag());
            }
        }
    }
}

void ZTBase::copyProperties(ZTBase* src, ZTBase* dst, bool withTouch) {
    if (src == nullptr || dst == nullptr) {
        return;
    }
    // Without withTouch the handlers and gesture settings of dst stay as they are, but transform,
    // visibility, name, selection and enabled state are still copied.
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
    // When the source has no custom rectangle, dst keeps whatever touch rectangle it already has.
    if (src->customRectOn_) {
        dst->setCustomizeTouchRect(src->customizeTouchRect_, src->customRectInNodeSpace_);
    }
    // The suffix must be in place before setIsSelected, which runs setEffect and there reads the
    // suffix and text. The effect colour and opacity are copied above for the same reason.
    dst->setSelectedSpriteSuffix(src->selectedSuffix_, src->selectedText_.c_str(), false);
    dst->setIsSelected(src->isSelected_);
    if (withTouch) {
        dst->setZoomAble(src->zoomAble_, src->pivotBetweenFingers_);
        dst->setZoomMinScale(src->getZoomMinScale());
        dst->setZoomMaxScale(src->getZoomMaxScale());
        dst->setRotateAble(src->rotateAble_, src->pivotBetweenFingers_);
        // The selection handler is handed over after setIsSelected, so dst does not yet hold the
        // source's handler while the copied state raises its selected event.
        dst->setOnSelected(src->onSelected_);
    }
    dst->setEnabled(src->isEnabled(), false);
    dst->setInvisibleTouchAble(src->invisibleTouchAble_);
    dst->setRelativeMove(src->relativeMove_);
    dst->setUserTag(src->userTag_);
}
