/*
 * Keeps animations alive by name and fills itself from plist data. Loading a file first brings in
 * the sprite sheets it names, then hands the dictionary on, where each entry becomes an Animation
 * built from frames found in SpriteFrameCache. A bad frame or entry is skipped without stopping
 * the rest.
 */
#include "engine/drawables/AnimationCache.h"

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/drawables/Animation.h"
#include "engine/renderer/SpriteFrameCache.h"

namespace engine {

namespace {
constexpr const char* kTag = "AnimationCache";
}  // namespace

AnimationCache& AnimationCache::getInstance() {
    // Never destroyed: frames hold textures that must not outlive the GL device at exit.
    static auto* cache = new AnimationCache();
    return *cache;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (animation == nullptr) {
        return;
    }
    // An animation already stored under this name is replaced, and the cache gives up its
    // reference to the old one.
    animations_[name] = animation;
}

// The pointer is borrowed: the cache keeps its own reference, so a caller that needs the animation
// after a removal or replacement must hold one too. An unknown name gives null.
Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second.get();
}

void AnimationCache::removeAnimation(const std::string& name) {
    animations_.erase(name);
}

void AnimationCache::removeAllAnimations() {
    animations_.clear();
}

void AnimationCache::addAnimationsWithDictionary(const ValueMap& dictionary) {
    auto animations = dictionary.find("animations");
    if (animations == dictionary.end()) {
        ENGINE_LOGW(kTag, "animation dictionary has no \"animations\"");
        return;
    }
    for (const auto& [name, value] : animations->second.asValueMap()) {
        const ValueMap& entry = value.asValueMap();
        // A missing key reads as Value::Null, so the optional settings below need no separate
        // lookup checks. Returning a reference avoids copying the frame list.
        auto get = [&entry](const char* key) -> const Value& {
            auto it = entry.find(key);
            return it == entry.end() ? Value::Null : it->second;
        };
        std::vector<AnimationFrame*> frames;
        for (const Value& f : get("frames").asValueVector()) {
            const ValueMap& frameEntry = f.asValueMap();
            auto nameIt = frameEntry.find("spriteframe");
            // A frame entry that names no sprite frame is passed over silently; one whose name is
            // unknown is logged below.
            if (nameIt == frameEntry.end()) {
                continue;
            }
            SpriteFrame* spriteFrame =
                SpriteFrameCache::getInstance().getSpriteFrameByName(nameIt->second.asString());
            if (spriteFrame == nullptr) {
                ENGINE_LOGW(kTag, "animation %s: no sprite frame %s", name.c_str(),
                            nameIt->second.asString().c_str());
                continue;
            }
            auto units = frameEntry.find("delayUnits");
            auto info = frameEntry.find("notification");
            // Without "delayUnits" a frame lasts one unit, and without "notification" its user
            // info is empty. The sprite frame was checked above, so create does not return null
            // here.
            frames.push_back(AnimationFrame::create(
                spriteFrame, units == frameEntry.end() ? 1.0f : units->second.asFloat(),
                info == frameEntry.end() ? ValueMap() : info->second.asValueMap()));
        }
        // Tested after the filtering, so an entry whose frames were all skipped is not stored and
        // an animation already cached under that name stays.
        if (frames.empty()) {
            ENGINE_LOGW(kTag, "animation %s has no usable frame", name.c_str());
            continue;
        }
        // A missing loop count means one loop, whereas a written 0 is kept as 0, which Animate
        // then plays once.
        const Value loops = get("loops");
        Animation* animation =
            Animation::create(frames, get("delayPerUnit").asFloat(),
                              loops.isNull() ? 1u : static_cast<unsigned int>(loops.asInt()));
        animation->setRestoreOriginalFrame(get("restoreOriginalFrame").asBool());
        addAnimation(animation, name);
    }
}

bool AnimationCache::addAnimationsWithFile(const std::string& plist) {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(plist);
    // A file that was not found becomes an empty dictionary, so it fails through the same check as
    // one without animations.
    const ValueMap dictionary =
        path.empty() ? ValueMap() : FileUtils::getInstance()->getValueMapFromFile(path);
    if (dictionary.find("animations") == dictionary.end()) {
        ENGINE_LOGE(kTag, "animation file %s missing or without animations", plist.c_str());
        return false;
    }
    // The sheets must be loaded before the animations are added, because frames are looked up by
    // name at that point and unknown ones are dropped.
    auto properties = dictionary.find("properties");
    if (properties != dictionary.end()) {
        auto sheets = properties->second.asValueMap().find("spritesheets");
        if (sheets != properties->second.asValueMap().end()) {
            for (const Value& sheet : sheets->second.asValueVector()) {
                SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet.asString());
            }
        }
    }
    addAnimationsWithDictionary(dictionary);
    // True means the file had an "animations" entry; single animations may still have been
    // skipped.
    return true;
}

}  // namespace engine
