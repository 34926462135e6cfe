// The framework mixin's saved copy of the node's state: save the current values, restore them at
// once or through an action.
#include <functional>
#include <vector>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Sequence.h"
#include "engine/scene/Node.h"
#include "zt/ZTActionSetEnabled.h"
#include "zt/ZTBase.h"

using engine::DelayTime;
using engine::Node;
using engine::Sequence;

// ---- Saved properties ------------------------------------------------------------------------

void ZTBase::saveCurrentPosition() {
    // The saved copy is a plain overwrite: a second save replaces the first, and a restore leaves
    // the copy in place so that it can be used again.
    savedPosition_ = nodeInstance()->getPosition();
}

void ZTBase::saveCurrentScale() {
    savedScaleX_ = nodeInstance()->getScaleX();
    savedScaleY_ = nodeInstance()->getScaleY();
}

void ZTBase::saveCurrentZOrder() {
    savedZOrder_ = nodeInstance()->getLocalZOrder();
}

// The global order is kept as a whole number, so the cast cuts off a fraction: 2.7 is saved as 2
// and comes back as 2.0.
void ZTBase::saveCurrentGlobalZOrder() {
    savedGlobalZOrder_ = static_cast<int32_t>(nodeInstance()->getGlobalZOrder());
}

// A single angle is kept, read from the X skew; restoreSavedRotation hands it back as the rotation
// of the whole node.
void ZTBase::saveCurrentRotation() {
    savedRotation_ = nodeInstance()->getRotationSkewX();
}

void ZTBase::saveCurrentVisible() {
    savedVisible_ = nodeInstance()->isVisible();
}

void ZTBase::saveCurrentOpacity() {
    savedOpacity_ = nodeInstance()->getOpacity();
}

void ZTBase::saveCurrentEnabled(bool recursive) {
    savedEnabled_ = isEnabled();
    if (!recursive) {
        return;
    }
    // Children that convertToZTBase does not convert are passed over together with everything
    // below them.
    for (Node* child : nodeInstance()->getChildren()) {
        if (ZTBase* z = convertToZTBase(child)) {
            z->saveCurrentEnabled(true);
        }
    }
}

// Takes a snapshot of this node alone. The enabled flag is saved without recursion, so the flags
// saved in the children stay as they were.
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

// A positive t runs an action that reads the saved value now, so a later save does not redirect
// it. Zero or a negative t sets the value at once; the scale, rotation and opacity versions choose
// in the same way.
void ZTBase::restoreSavedPosition(float t) {
    Node* node = nodeInstance();
    if (t > 0) {
        node->runAction(engine::MoveTo::create(t, savedPosition_));
    } else {
        node->setPosition(savedPosition_);
    }
}

// Queues one sequence: set enabledBefore, wait for delay, move during t, set enabledAfter, then
// call fn. The enabled state is therefore held through both the wait and the move.
void ZTBase::restoreSavedPosition(float t, bool enabledBefore, bool enabledAfter, bool recursive,
                                  float delay, const std::function<void()>& fn) {
    // The lambda needs its own copy, because fn is a reference that may be gone by the time the
    // sequence reaches its last step.
    std::function<void()> done = fn;
    nodeInstance()->runAction(Sequence::create(
        ZTActionSetEnabled::create(enabledBefore, recursive), DelayTime::create(delay),
        engine::MoveTo::create(t, savedPosition_),
        ZTActionSetEnabled::create(enabledAfter, recursive), engine::CallFunc::create([done] {
            // An empty function is allowed and simply ends the sequence without a call.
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

void ZTBase::restoreSavedEnabled(bool recursive) {
    // Passes false because each child has a saved flag of its own, restored by the loop below when
    // recursive is set.
    setEnabled(savedEnabled_, false);
    if (!recursive) {
        return;
    }
    // Works on a copy of the list, so the loop stays valid if enabling a child adds or removes
    // siblings.
    std::vector<Node*> children = nodeInstance()->getChildren();
    for (Node* child : children) {
        if (ZTBase* z = convertToZTBase(child)) {
            z->restoreSavedEnabled(true);
        }
    }
}
