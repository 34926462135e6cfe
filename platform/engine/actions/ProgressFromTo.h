#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Runs a ProgressTimer's percentage from `from` to `to` (0..100), whatever it showed before.
class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float from, float to);

    void update(float t) override;
    ProgressFromTo* clone() const override;
    ProgressFromTo* reverse() const override;  // from `to` back to `from`

private:
    friend class engine::Creator;
    ProgressFromTo() = default;

    float from_ = 0;
    float to_ = 0;
};

}  // namespace engine
