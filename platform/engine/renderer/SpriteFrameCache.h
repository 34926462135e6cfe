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

    // A sheet whose frame names are the paths of the picture files it holds
    // ("game/icon_day/s01.png"): a sprite asked for such a file shows the frame instead, so
    // pictures drawn together share one texture. Loaded premultiplied. False, with one log line,
    // when the sheet or its texture cannot be read or no frame fits the texture; the files are
    // used then. Frames that do not fit are left out, with a log line each.
    bool addPictureAtlas(const std::string& plist);
    void removePictureAtlas(const std::string& plist);
    // What a picture atlas holds, read from its sheet without loading it: the pictures it stands
    // for and the texture file addPictureAtlas would read. False when the sheet has no frames.
    static bool readPictureAtlasContents(const std::string& plist, std::string* textureFile,
                                         std::unordered_set<std::string>* pictures);
    // The frame standing for a picture file, or null, without a log line: load the file then.
    // Null too while straight colour is asked for (Image::isPremultiplyOnLoad off).
    SpriteFrame* getPictureFrame(const std::string& file) const;
    size_t getPictureFrameCount() const { return pictureFrames_.size(); }

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null (with one log line) when there is none.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const;

    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromTexture(Texture2D* texture);
    void removeSpriteFrames();
    // Drops frames nobody else holds (low memory); frames of picture atlases stay, as sprites
    // find them by file name.
    void removeUnusedSpriteFrames();
    size_t getSpriteFrameCount() const { return frames_.size(); }

private:
    using FrameMap = std::unordered_map<std::string, RefPtr<SpriteFrame>>;
    SpriteFrameCache() = default;
    ~SpriteFrameCache() = delete;
    static void readFrames(const ValueMap& dictionary, Texture2D* texture, FrameMap* frames,
                           std::unordered_map<std::string, std::string>* aliases);

    FrameMap frames_;
    std::unordered_map<std::string, std::string> aliases_;
    // Full plist path -> names of the frames it added.
    std::unordered_map<std::string, std::unordered_set<std::string>> loadedFiles_;
    // Picture file name -> the atlas frame that stands for it.
    FrameMap pictureFrames_;
    // Full plist path of a picture atlas -> the file names it stands for.
    std::unordered_map<std::string, std::unordered_set<std::string>> pictureAtlases_;
};

}  // namespace engine
