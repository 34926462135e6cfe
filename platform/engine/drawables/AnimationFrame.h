#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Value.h"

namespace engine {

class SpriteFrame;

// One picture of a frame animation and how many delay units it stays on screen.
class AnimationFrame : public Ref {
public:
    // Null for a null frame.
    static AnimationFrame* create(SpriteFrame* spriteFrame, float delayUnits,
                                  const ValueMap& userInfo = ValueMap());

    SpriteFrame* getSpriteFrame() const { return spriteFrame_.get(); }
    void setSpriteFrame(SpriteFrame* frame) { spriteFrame_ = frame; }
    float getDelayUnits() const { return delayUnits_; }
    void setDelayUnits(float units) { delayUnits_ = units; }
    const ValueMap& getUserInfo() const { return userInfo_; }
    void setUserInfo(const ValueMap& info) { userInfo_ = info; }
    AnimationFrame* clone() const;

private:
    friend class engine::Creator;
    AnimationFrame() = default;

    RefPtr<SpriteFrame> spriteFrame_;
    float delayUnits_ = 1;
    ValueMap userInfo_;
};

}  // namespace engine
