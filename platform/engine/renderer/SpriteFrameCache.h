#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/renderer/SpriteFrame.h"

namespace engine {

class Texture2D;

// Sprite frames by name, filled from sprite-sheet property lists (formats 0 to 3: frame
// rectangle, offset, rotation and source size; aliases of format 3). Main thread only.
class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();

    // The texture is the sheet's own (metadata textureFileName, beside the plist), else the plist
    // name with .png. False, with one log line, when the file or its texture cannot be read.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // Frames of an already parsed sheet.
    void addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null (with one log line) when there is none.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const;

    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromTexture(Texture2D* texture);
    void removeSpriteFrames();
    // Drops frames nobody else holds (low memory).
    void removeUnusedSpriteFrames();
    size_t getSpriteFrameCount() const { return frames_.size(); }

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache() = delete;

    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
    std::unordered_map<std::string, std::string> aliases_;
    // Full plist path -> names of the frames it added.
    std::unordered_map<std::string, std::unordered_set<std::string>> loadedFiles_;
};

}  // namespace engine
