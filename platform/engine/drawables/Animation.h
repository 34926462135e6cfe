#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/drawables/AnimationFrame.h"

namespace engine {

class SpriteFrame;

// A frame animation: sprite frames, each shown for its delay units times the delay per unit,
// played `loops` times. The Animate action plays it on a sprite.
class Animation : public Ref {
public:
    static Animation* create();
    // One delay unit per frame; null frames are skipped.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames,
                                             float delayPerUnit = 0, unsigned int loops = 1);
    static Animation* create(const std::vector<AnimationFrame*>& frames, float delayPerUnit,
                             unsigned int loops = 1);

    void addSpriteFrame(SpriteFrame* frame);
    // The whole picture of a file as a frame; false (one log line) when it does not load.
    bool addSpriteFrameWithFile(const std::string& filename);
    void addSpriteFrameWithTexture(class Texture2D* texture, const Rect& rect);
    void setFrames(const std::vector<AnimationFrame*>& frames);
    const std::vector<RefPtr<AnimationFrame>>& getFrames() const { return frames_; }

    float getTotalDelayUnits() const;
    void setDelayPerUnit(float delay) { delayPerUnit_ = delay > 0 ? delay : 0; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    // One loop, in seconds.
    float getDuration() const { return getTotalDelayUnits() * delayPerUnit_; }
    void setLoops(unsigned int loops) { loops_ = loops; }
    unsigned int getLoops() const { return loops_; }
    // Put back the sprite's own frame when the animation ends or is stopped.
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }

    Animation* clone() const;

private:
    friend class engine::Creator;
    Animation() = default;

    std::vector<RefPtr<AnimationFrame>> frames_;
    float delayPerUnit_ = 0;
    unsigned int loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

}  // namespace engine
