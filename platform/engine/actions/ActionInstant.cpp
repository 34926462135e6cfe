/*
 * Carries out single changes to a node, such as its visibility, position or flip, or calls a
 * function. When stepped, an action marks itself done and calls update, where the effect takes
 * place whatever t is passed. A caller that drives update directly gets the same effect, but done_
 * then stays as it was. Nothing in update checks done_, so calling it twice in one run acts twice.
 */
#include "engine/actions/ActionInstant.h"

#include "engine/drawables/Sprite.h"
#include "engine/scene/Node.h"

namespace engine {

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // Without this reset a restarted action would report itself done before it had acted again.
    done_ = false;
}

void ActionInstant::step(float /*dt*/) {
    // Done first: the update may remove or restart this very action.
    done_ = true;
    update(1);
}

Show* Show::create() {
    return engine::create<Show>();
}

void Show::update(float /*t*/) {
    if (target_ != nullptr) {
        target_->setVisible(true);
    }
}

Show* Show::clone() const {
    return Show::create();
}
ActionInstant* Show::reverse() const {
    return Hide::create();
}

Hide* Hide::create() {
    return engine::create<Hide>();
}

void Hide::update(float /*t*/) {
    if (target_ != nullptr) {
        target_->setVisible(false);
    }
}

Hide* Hide::clone() const {
    return Hide::create();
}
ActionInstant* Hide::reverse() const {
    return Show::create();
}

ToggleVisibility* ToggleVisibility::create() {
    return engine::create<ToggleVisibility>();
}

// Depends on the current state, so unlike Show and Hide a second call undoes the first.
void ToggleVisibility::update(float /*t*/) {
    if (target_ != nullptr) {
        target_->setVisible(!target_->isVisible());
    }
}

ToggleVisibility* ToggleVisibility::clone() const {
    return ToggleVisibility::create();
}
ToggleVisibility* ToggleVisibility::reverse() const {
    return ToggleVisibility::create();
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* action = engine::create<RemoveSelf>();
    action->cleanup_ = cleanup;
    return action;
}

void RemoveSelf::update(float /*t*/) {
    if (target_ != nullptr) {
        // Nothing of this action is read after the call, since a removal with cleanup may stop and
        // release it.
        target_->removeFromParentAndCleanup(cleanup_);
    }
}

RemoveSelf* RemoveSelf::clone() const {
    return RemoveSelf::create(cleanup_);
}
RemoveSelf* RemoveSelf::reverse() const {
    return RemoveSelf::create(cleanup_);
}

Place* Place::create(const Vec2& position) {
    auto* action = engine::create<Place>();
    action->position_ = position;
    return action;
}

void Place::update(float /*t*/) {
    if (target_ != nullptr) {
        target_->setPosition(position_);
    }
}

Place* Place::clone() const {
    return Place::create(position_);
}
// The old position is not recorded, so the reverse places the node at the same point again.
Place* Place::reverse() const {
    return Place::create(position_);
}

FlipX* FlipX::create(bool flipped) {
    auto* action = engine::create<FlipX>();
    action->flipped_ = flipped;
    return action;
}

void FlipX::update(float /*t*/) {
    // The cast also gives null for a null target, so no separate check is needed.
    if (auto* sprite = dynamic_cast<Sprite*>(target_)) {
        sprite->setFlippedX(flipped_);
    }
}

FlipX* FlipX::clone() const {
    return FlipX::create(flipped_);
}
// Sets the opposite flag and does not look at how the sprite was flipped before.
FlipX* FlipX::reverse() const {
    return FlipX::create(!flipped_);
}

FlipY* FlipY::create(bool flipped) {
    auto* action = engine::create<FlipY>();
    action->flipped_ = flipped;
    return action;
}

void FlipY::update(float /*t*/) {
    if (auto* sprite = dynamic_cast<Sprite*>(target_)) {
        sprite->setFlippedY(flipped_);
    }
}

FlipY* FlipY::clone() const {
    return FlipY::create(flipped_);
}
FlipY* FlipY::reverse() const {
    return FlipY::create(!flipped_);
}

CallFunc* CallFunc::create(std::function<void()> function) {
    auto* action = engine::create<CallFunc>();
    action->function_ = std::move(function);
    return action;
}

void CallFunc::update(float /*t*/) {
    // Calling an empty std::function would throw, so an empty one is skipped.
    if (function_) {
        // A copy: the call may drop the last reference to this action.
        auto function = function_;
        function();
    }
}

CallFunc* CallFunc::clone() const {
    return CallFunc::create(function_);
}
// A call cannot be undone; the reverse calls the same function.
CallFunc* CallFunc::reverse() const {
    return CallFunc::create(function_);
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
    auto* action = engine::create<CallFuncN>();
    action->function_ = std::move(function);
    return action;
}

void CallFuncN::update(float /*t*/) {
    if (function_) {
        // Copied for the same reason as in CallFunc. State that a mutable lambda holds by value
        // therefore starts afresh on each run.
        auto function = function_;
        function(target_);
    }
}

CallFuncN* CallFuncN::clone() const {
    return CallFuncN::create(function_);
}
CallFuncN* CallFuncN::reverse() const {
    return CallFuncN::create(function_);
}

}  // namespace engine
