#pragma once

#include <vector>

#include "engine/actions/ActionInterval.h"

namespace engine {

// Runs its parts one after another; its duration is their sum. Parts that start at the same
// moment (instants, zero-length intervals) all run, once each and in order, in the frame that
// reaches them, however small or large that frame's delta.
class Sequence : public ActionInterval {
public:
    // Sequence::create(a, b, c) or (a, b, c, nullptr); null parts are skipped.
    template <typename... More>
    static Sequence* create(FiniteTimeAction* first, More... more) {
        return create(
            std::vector<FiniteTimeAction*>{first, static_cast<FiniteTimeAction*>(more)...});
    }
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

    size_t getActionCount() const { return parts_.size(); }

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void abandon() override;
    Sequence* clone() const override;
    // The reversed parts in reverse order, or null when one of them has no reverse.
    Sequence* reverse() const override;

private:
    friend class engine::Creator;
    Sequence() = default;
    // The part that owns this moment: the first that ends after it.
    size_t findPart(double time) const;
    void startPart(size_t index);
    // Ends a part at t; false when a call-back interrupted this sequence meanwhile.
    bool finishPart(size_t index, float t, unsigned runId);

    struct Part {
        RefPtr<FiniteTimeAction> action;
        double end;  // from the sequence's start
    };
    // One array for both, so a frame touches one block of memory per sequence.
    std::vector<Part> parts_;
    int current_ = -1;  // the part running now, -1 before the first
};

}  // namespace engine
