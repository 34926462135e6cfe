/*
 * Turns an action's progress into sprite frame changes. Creation fixes the duration and the start
 * of each frame as a fraction of one loop; startWithTarget rewinds the counters, update moves a
 * cursor over those fractions, and stop puts the saved frame back if one was kept. The cursor only
 * moves forward within a loop, so update relies on progress that does not run backwards between
 * starts.
 */
#include "engine/drawables/Animate.h"

#include <cmath>

#include "engine/drawables/Animation.h"
#include "engine/drawables/Sprite.h"
#include "engine/renderer/SpriteFrame.h"

namespace engine {

Animate* Animate::create(Animation* animation) {
    return engine::create<Animate>(&Animate::initWithAnimation, animation);
}

bool Animate::initWithAnimation(Animation* animation) {
    if (animation == nullptr || animation->getFrames().empty()) {
        return false;
    }
    animation_ = animation;
    // A loop count of 0 plays once, here and in update, which must agree on the count.
    const float loops = static_cast<float>(std::max(1u, animation->getLoops()));
    initWithDuration(animation->getDuration() * loops);
    const float totalUnits = animation->getTotalDelayUnits();
    float units = 0;
    splitTimes_.clear();
    for (const auto& frame : animation->getFrames()) {
        // Delay units of 1, 2 and 1 give starts of 0, 0.25 and 0.75. When the units add up to zero
        // every start is 0, which avoids a division by zero and makes all frames due at once.
        splitTimes_.push_back(totalUnits > 0 ? units / totalUnits : 0.0f);
        units += frame->getDelayUnits();
    }
    return true;
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalFrame_.reset();
    auto* sprite = dynamic_cast<Sprite*>(target);
    if (sprite != nullptr && animation_->getRestoreOriginalFrame()) {
        originalFrame_ = sprite->getSpriteFrame();
    }
    nextFrame_ = 0;
    currentFrame_ = -1;
    executedLoops_ = 0;
}

void Animate::stop() {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (sprite != nullptr && originalFrame_) {
        sprite->setSpriteFrame(originalFrame_.get());
    }
    originalFrame_.reset();
    ActionInterval::stop();
}

void Animate::update(float t) {
    const unsigned int loops = std::max(1u, animation_->getLoops());
    // With 2 loops, t = 0.6 becomes 1.2: loop 1 begins, the cursor returns to frame 0 and the
    // fraction within the loop is 0.2. At t = 1 the scaling is skipped, since it would wrap to 0
    // and show the first frame instead of finishing on the last.
    if (t < 1.0f) {
        t *= static_cast<float>(loops);
        const auto loop = static_cast<unsigned int>(std::floor(t));
        if (loop > executedLoops_) {
            nextFrame_ = 0;
            executedLoops_ = loop;
        }
        t = std::fmod(t, 1.0f);
    }
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_->getFrames();
    const int count = static_cast<int>(frames.size());
    // Walks through every frame that has become due, so after a long step the sprite ends on the
    // latest one.
    for (int i = nextFrame_; i < count; ++i) {
        if (splitTimes_[static_cast<size_t>(i)] > t) {
            break;
        }
        if (sprite != nullptr) {
            sprite->setSpriteFrame(frames[static_cast<size_t>(i)]->getSpriteFrame());
        }
        currentFrame_ = i;
        nextFrame_ = i + 1;
    }
}

Animate* Animate::clone() const {
    return create(animation_->clone());
}

// The cloned animation supplies the delay, loop count and restore flag; its frames are then
// replaced by clones in reverse order, each keeping its own delay units.
Animate* Animate::reverse() const {
    Animation* backwards = animation_->clone();
    std::vector<AnimationFrame*> frames;
    for (auto it = animation_->getFrames().rbegin(); it != animation_->getFrames().rend(); ++it) {
        frames.push_back((*it)->clone());
    }
    backwards->setFrames(frames);
    return create(backwards);
}

}  // namespace engine
