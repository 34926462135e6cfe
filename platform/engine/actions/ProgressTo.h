#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Moves a ProgressTimer's percentage to `percentage` (0..100). Other targets are left alone.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percentage);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    ProgressTo* clone() const override;
    ProgressTo* reverse() const override;  // null

private:
    friend class engine::Creator;
    ProgressTo() = default;

    float to_ = 0;
    float from_ = 0;
};

}  // namespace engine
