#pragma once

#include "engine/actions/ActionInstant.h"

// Lets the enabled state of a framework node take part in action sequences. A target without
// the framework mixin is left alone.
class ZTActionSetEnabled : public engine::ActionInstant {
public:
    static ZTActionSetEnabled* create(bool enabled, bool recursive);

    void update(float t) override;
    ZTActionSetEnabled* clone() const override;
    ZTActionSetEnabled* reverse() const override;

    bool isEnabledValue() const { return enabled_; }
    bool isRecursive() const { return recursive_; }

private:
    friend class engine::Creator;
    ZTActionSetEnabled() = default;
    bool enabled_ = true;
    bool recursive_ = false;
};
