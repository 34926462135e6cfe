#pragma once

#include <vector>

#include "engine/actions/ActionInterval.h"

namespace engine {

// Runs its parts at the same time; its duration is the longest part's. A shorter part ends at
// its own time and then stays finished, as if padded with a delay.
class Spawn : public ActionInterval {
public:
    // Spawn::create(a, b, c) or (a, b, c, nullptr); null parts are skipped.
    template <typename... More>
    static Spawn* create(FiniteTimeAction* first, More... more) {
        return create(
            std::vector<FiniteTimeAction*>{first, static_cast<FiniteTimeAction*>(more)...});
    }
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

    size_t getActionCount() const { return actions_.size(); }

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void abandon() override;
    Spawn* clone() const override;
    // Null when one of the parts has no reverse.
    Spawn* reverse() const override;

private:
    friend class engine::Creator;
    Spawn() = default;

    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<char> finished_;
};

}  // namespace engine
