#pragma once

#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"

namespace engine {

class Animation;

// Frame animations by name, shared across scenes.
class AnimationCache {
public:
    static AnimationCache& getInstance();

    void addAnimation(Animation* animation, const std::string& name);
    Animation* getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name);
    void removeAllAnimations();
    size_t getAnimationCount() const { return animations_.size(); }

    // The "animations" dictionary of an animation plist: name -> {frames: [{spriteframe,
    // delayUnits}], delayPerUnit, loops, restoreOriginalFrame}, frames named in the sprite-frame
    // cache. Animations with no known frame are skipped with a log line.
    void addAnimationsWithDictionary(const ValueMap& dictionary);
    // An animation plist; the sprite sheets its "properties" name are loaded first. False (one
    // log line) when the file is missing or has no animations.
    bool addAnimationsWithFile(const std::string& plist);

private:
    AnimationCache() = default;
    ~AnimationCache() = delete;

    std::unordered_map<std::string, RefPtr<Animation>> animations_;
};

}  // namespace engine
