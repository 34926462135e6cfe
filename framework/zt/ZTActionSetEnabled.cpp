#include "zt/ZTActionSetEnabled.h"

#include "zt/ZTBase.h"

ZTActionSetEnabled* ZTActionSetEnabled::create(bool enabled, bool recursive) {
    auto* action = engine::create<ZTActionSetEnabled>();
    action->enabled_ = enabled;
    action->recursive_ = recursive;
    return action;
}

void ZTActionSetEnabled::update(float) {
    if (ZTBase* base = ZTBase::convertToZTBase(getTarget())) {
        base->setEnabled(enabled_, recursive_);
    }
}

ZTActionSetEnabled* ZTActionSetEnabled::clone() const {
    return create(enabled_, recursive_);
}

// Setting a state has no natural undo; the reverse sets the same state again.
ZTActionSetEnabled* ZTActionSetEnabled::reverse() const {
    return create(enabled_, recursive_);
}
