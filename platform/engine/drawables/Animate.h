#pragma once

#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/base/Ref.h"

namespace engine {

class Animation;
class SpriteFrame;

// Plays an Animation on a Sprite: each frame goes up when its share of the loop begins. The
// duration covers every loop. A target that is not a sprite is left alone.
class Animate : public ActionInterval {
public:
    // Null for a null or empty animation.
    static Animate* create(Animation* animation);

    Animation* getAnimation() const { return animation_.get(); }
    // Index of the frame shown last, -1 before the first.
    int getCurrentFrameIndex() const { return currentFrame_; }

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animate* clone() const override;
    Animate* reverse() const override;  // the frames backwards

private:
    friend class engine::Creator;
    Animate() = default;
    bool initWithAnimation(Animation* animation);

    RefPtr<Animation> animation_;
    std::vector<float> splitTimes_;  // start of each frame within one loop, 0..1
    RefPtr<SpriteFrame> originalFrame_;
    int nextFrame_ = 0;
    int currentFrame_ = -1;
    unsigned int executedLoops_ = 0;
};

}  // namespace engine
