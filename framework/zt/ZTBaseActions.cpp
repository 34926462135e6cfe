// The framework mixin's action recipes: moves, delays, repeats and fades through the subtree.
#include <functional>
#include <vector>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/Sequence.h"
#include "engine/scene/Node.h"
#include "zt/ZTBase.h"

using engine::DelayTime;
using engine::FiniteTimeAction;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {

// A sequence slot needs an action either way, so a zero-length delay stands in when the node is
// not to be shown, and callers can build the same steps for both cases.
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

// Declared ahead because the recursion is mutual: fadePlainTo hands its children to fadeNodeTo,
// which may come back to fadePlainTo.
void fadeNodeTo(Node* node, float t, int opacity, float delay, bool show, int depth, bool stopOld);
void fadeNodeOut(Node* node, float t, float delay, bool hide, int depth, bool stopOld);

// The fade recipe on a plain node and (unless it cascades) its subtree; -2 means 255 here.
void fadePlainTo(Node* node, float t, int opacity, float delay, bool show, int depth,
                 bool stopOld) {
    if (stopOld) {
        // This stops moves and delays on the node as well, not just an earlier fade.
        node->stopAllActions();
    }
    // The target has to be read before the opacity is zeroed below. With -1 on a node at 200 the
    // target is 200, the node drops to 0 and fades back up to 200; in the other order the target
    // would be 0.
    uint8_t target = opacity == -1   ? node->getOpacity()
                     : opacity == -2 ? 255
                                     : static_cast<uint8_t>(opacity & 0xff);
    if (opacity < 0) {
        node->setOpacity(0);
    }
    node->runAction(Sequence::create(DelayTime::create(delay), showOrWait(show),
                                     engine::FadeTo::create(t, target)));
    if (node->isCascadeOpacityEnabled()) {
        return;
    }
    std::vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        // depth limits the showing, not the fade. Starting with depth 1, the children still get a
        // Show while their own children get show as false, yet the fade itself carries on down.
        fadeNodeTo(child, t, opacity, delay, show && depth > 0, depth - 1, stopOld);
    }
}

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
    node->runAction(
        Sequence::create(DelayTime::create(delay), engine::FadeOut::create(t), hideOrWait(hide)));
    if (node->isCascadeOpacityEnabled()) {
        return;
    }
    std::vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        fadeNodeOut(child, t, delay, hide && depth > 0, depth - 1, stopOld);
    }
}

// A plain node that is already hidden is skipped together with its subtree, while a framework node
// gets the call whether it is visible or not.
void fadeNodeOut(Node* node, float t, float delay, bool hide, int depth, bool stopOld) {
    if (ZTBase* z = ZTBase::convertToZTBase(node)) {
        z->runActionFadeOut(t, delay, hide, depth, stopOld);
    } else if (node->isVisible()) {
        fadePlainOut(node, t, delay, hide, depth, stopOld);
    }
}

}  // namespace

// ---- Action recipes --------------------------------------------------------------------------

void ZTBase::runActionMoveTo(float t, const Vec2& position, float delay) {
    Node* node = nodeInstance();
    if (delay > 0) {
        node->runAction(
            Sequence::create(DelayTime::create(delay), engine::MoveTo::create(t, position)));
    } else {
        node->runAction(engine::MoveTo::create(t, position));
    }
}

void ZTBase::runActionMoveIn(float t, const Vec2& offset, float delay) {
    Node* node = nodeInstance();
    // Home is read before the shift because the move ends there: at (100, 50) with offset (0, -30)
    // the node waits hidden at (100, 20), then appears and moves to (100, 50).
    Vec2 home = node->getPosition();
    node->setPosition(home + offset);
    node->setVisible(false);
    node->runAction(Sequence::create(DelayTime::create(delay), engine::Show::create(),
                                     engine::MoveTo::create(t, home)));
}

void ZTBase::runActionMoveOut(float t, const Vec2& offset, float delay) {
    Node* node = nodeInstance();
    Vec2 home = node->getPosition();
    // Hiding comes before the zero-time move home, so the jump back is not seen and a later show
    // finds the node where it started.
    node->runAction(Sequence::create(DelayTime::create(delay),
                                     engine::MoveTo::create(t, home + offset),
                                     engine::Hide::create(), engine::MoveTo::create(0, home)));
}

void ZTBase::runActionDelayRemoveSelf(float delay) {
    nodeInstance()->runAction(
        Sequence::create(DelayTime::create(delay), engine::RemoveSelf::create(true)));
}

void ZTBase::runActionDelay(float delay, const std::function<void()>& fn) {
    // The action keeps its own copy of the function, since it runs after this call has returned.
    // An empty function is accepted: the delay simply runs out without a call.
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
    // Each round waits first, so interval 0.5 with times 3 calls at about 0.5, 1.0 and 1.5
    // seconds, not at the start.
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
    if (!isFlatLayer(node)) {
        if (stopOld) {
            node->stopAllActions();
        }
        // Unlike on a plain node, -2 here takes savedOpacity_, so the value must have been saved
        // before this runs. As there, the target is read before the node is zeroed.
        uint8_t target = opacity == -1   ? node->getOpacity()
                         : opacity == -2 ? savedOpacity_
                                         : static_cast<uint8_t>(opacity & 0xff);
        if (opacity < 0) {
            node->setOpacity(0);
        }
        node->runAction(Sequence::create(DelayTime::create(delay), showOrWait(show),
                                         engine::FadeTo::create(t, target)));
    } else if (show && !node->isVisible()) {
        // A flat layer gets no fade of its own, but it must still become visible or the fading
        // children under it would stay unseen.
        node->runAction(Sequence::create(DelayTime::create(delay), engine::Show::create()));
    }
    if (node->isCascadeOpacityEnabled()) {
        return;
    }
    std::vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        fadeNodeTo(child, t, opacity, delay, show && depth > 0, depth - 1, stopOld);
    }
}

void ZTBase::runActionFadeIn(float t, float delay, bool show, int depth, bool stopOld) {
    // An explicit 255 does not make runActionFadeTo start from zero, as the negative codes do, so
    // the opacity is cleared here first.
    setOpacityAndChildren(0);
    runActionFadeTo(t, 255, delay, show, depth, stopOld);
}

void ZTBase::runActionFadeInCurrentOpacity(float t, float delay, bool show, int depth,
                                           bool stopOld) {
    runActionFadeTo(t, -1, delay, show, depth, stopOld);
}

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
        // With no fade to wait for, the layer waits delay + t instead, so it disappears as its
        // children finish: delay 0.5 and t 0.3 hide it at 0.8 seconds.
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
