/*
 * Reads sprite sheets into named SpriteFrames and answers lookups by name. Loading a sheet
 * resolves its path, fetches its texture when none is passed in, and has readFrames turn the
 * dictionary's entries into frames, where a name already present keeps its frame. Two collections
 * are held apart: ordinary frames, with their aliases and a record of loaded sheets, and picture
 * atlases, whose frames are found only through getPictureFrame. The record of loaded sheets makes
 * a second load of the same path return at once, which is why removing ordinary frames has to
 * touch it too.
 */
#include "engine/renderer/SpriteFrameCache.h"

#include <cstdlib>
#include <vector>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/image/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine {
namespace {

constexpr const char* TAG = "SpriteFrameCache";

// All numbers of a string such as "{{1,2},{3,4}}", in order.
std::vector<float> numbersIn(const std::string& text) {
    std::vector<float> out;
    const char* p = text.c_str();
    while (*p != '\0') {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            float v = std::strtof(p, &end);
            // A lone sign or dot parses as nothing and leaves end at p; the scan then steps over
            // that one character instead of looping on it.
            if (end != p) {
                out.push_back(v);
                p = end;
                continue;
            }
        }
        ++p;
    }
    return out;
}

Rect rectFrom(const Value& v) {
    std::vector<float> n = numbersIn(v.asString());
    // Fewer than four numbers give a default rectangle; numbers after the fourth are ignored.
    return n.size() >= 4 ? Rect(n[0], n[1], n[2], n[3]) : Rect();
}

Vec2 pointFrom(const Value& v) {
    std::vector<float> n = numbersIn(v.asString());
    return n.size() >= 2 ? Vec2(n[0], n[1]) : Vec2();
}

Size sizeFrom(const Value& v) {
    Vec2 p = pointFrom(v);
    return Size(p.x, p.y);
}

// A missing key yields the shared Value::Null rather than a new object, so the returned reference
// stays valid and lookups can be chained. Otherwise the reference points into `map` and lives no
// longer than it does.
const Value& field(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? Value::Null : it->second;
}

// Keeps the trailing slash so that a file name can be appended directly: "ui/a.plist" gives "ui/",
// and a bare "a.plist" gives an empty string.
std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string replaceExtension(const std::string& path, const std::string& ext) {
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a directory, not to an extension: "ui.v2/sheet"
    // becomes "ui.v2/sheet.png", while "ui/sheet.plist" becomes "ui/sheet.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return path + ext;
    }
    return path.substr(0, dot) + ext;
}

}  // namespace

SpriteFrameCache& SpriteFrameCache::getInstance() {
    // Created on first use and never deleted, so no destructor releases the frames and textures
    // during program exit.
    static SpriteFrameCache* cache = new SpriteFrameCache();
    return *cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    FileUtils* files = FileUtils::getInstance();
    // The resolved path is the key, so different spellings that resolve to one file count as the
    // same sheet.
    std::string full = files->fullPathForFilename(plist);
    if (loadedFiles_.count(full) != 0) {
        return true;
    }
    ValueMap dict = files->getValueMapFromFile(full);
    if (dict.empty()) {
        ENGINE_LOGW(TAG, "no sprite sheet in %s", plist.c_str());
        return false;
    }
    std::string textureFile;
    const ValueMap& meta = field(dict, "metadata").asValueMap();
    // The order matters: realTextureFileName wins when both names are present. The name is taken
    // relative to the sheet's own directory.
    for (const char* key : {"realTextureFileName", "textureFileName"}) {
        std::string name = field(meta, key).asString();
        if (!name.empty()) {
            textureFile = directoryOf(plist) + name;
            break;
        }
    }
    if (textureFile.empty()) {
        textureFile = replaceExtension(plist, ".png");
    }
    Texture2D* texture = TextureCache::getInstance().addImage(textureFile);
    if (texture == nullptr) {
        ENGINE_LOGW(TAG, "sprite sheet %s: texture %s cannot be loaded", plist.c_str(),
                    textureFile.c_str());
        return false;
    }
    // The sheet is recorded only once its texture is there, so a call that returned false leaves
    // no mark and can be repeated. removeSpriteFramesFromFile and removeSpriteFrameByName go by
    // the names stored here.
    auto& names = loadedFiles_[full];
    for (const auto& entry : field(dict, "frames").asValueMap()) {
        names.insert(entry.first);
    }
    addSpriteFramesWithDictionary(dict, texture);
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist,
                                               const std::string& textureFile) {
    // The texture is fetched before the loaded check in the overload below, so a texture that
    // cannot be loaded gives false even for a sheet that is already in.
    Texture2D* texture = TextureCache::getInstance().addImage(textureFile);
    if (texture == nullptr) {
        ENGINE_LOGW(TAG, "sprite sheet %s: texture %s cannot be loaded", plist.c_str(),
                    textureFile.c_str());
        return false;
    }
    return addSpriteFramesWithFile(plist, texture);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    FileUtils* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(plist);
    // For a sheet already loaded the given texture is ignored, and its frames keep the one they
    // were made with.
    if (loadedFiles_.count(full) != 0) {
        return true;
    }
    ValueMap dict = files->getValueMapFromFile(full);
    if (dict.empty() || texture == nullptr) {
        ENGINE_LOGW(TAG, "no sprite sheet in %s", plist.c_str());
        return false;
    }
    auto& names = loadedFiles_[full];
    for (const auto& entry : field(dict, "frames").asValueMap()) {
        names.insert(entry.first);
    }
    addSpriteFramesWithDictionary(dict, texture);
    return true;
}

// Adds to the ordinary frames without recording a file, so a direct caller's frames are not tied
// to any sheet path.
void SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dictionary,
                                                     Texture2D* texture) {
    readFrames(dictionary, texture, &frames_, &aliases_);
}

// Turns each entry of "frames" into a SpriteFrame, writing only to the two maps passed in;
// addPictureAtlas relies on this to parse into temporaries. Format 0 stores plain numbers under
// separate keys, 1 and 2 store strings such as "{{1,2},{3,4}}", and 3 uses other key names and may
// list aliases. Any other format adds nothing.
void SpriteFrameCache::readFrames(const ValueMap& dictionary, Texture2D* texture, FrameMap* frames,
                                  std::unordered_map<std::string, std::string>* aliases) {
    int format = field(field(dictionary, "metadata").asValueMap(), "format").asInt();
    if (format < 0 || format > 3) {
        ENGINE_LOGW(TAG, "sprite sheet format %d is not known; frames skipped", format);
        return;
    }
    for (const auto& entry : field(dictionary, "frames").asValueMap()) {
        const std::string& name = entry.first;
        const ValueMap& f = entry.second.asValueMap();
        if (frames->count(name) != 0) {
            continue;  // the first sheet that names a frame keeps it
        }
        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size source;
        if (format == 0) {
            rect = Rect(field(f, "x").asFloat(), field(f, "y").asFloat(),
                        field(f, "width").asFloat(), field(f, "height").asFloat());
            offset = Vec2(field(f, "offsetX").asFloat(), field(f, "offsetY").asFloat());
            // The original size is taken by magnitude, so a stored -64 counts as 64.
            source = Size(std::abs(field(f, "originalWidth").asFloat()),
                          std::abs(field(f, "originalHeight").asFloat()));
        } else if (format == 1 || format == 2) {
            rect = rectFrom(field(f, "frame"));
            // Both formats share the same keys, but a "rotated" entry is honoured in format 2
            // only.
            rotated = format == 2 && field(f, "rotated").asBool();
            offset = pointFrom(field(f, "offset"));
            source = sizeFrom(field(f, "sourceSize"));
        } else {
            Size spriteSize = sizeFrom(field(f, "spriteSize"));
            rect = rectFrom(field(f, "textureRect"));
            // spriteSize overrides the size inside textureRect when its width is positive; the
            // origin still comes from textureRect.
            rect.size = spriteSize.width > 0 ? spriteSize : rect.size;
            rotated = field(f, "textureRotated").asBool();
            offset = pointFrom(field(f, "spriteOffset"));
            source = sizeFrom(field(f, "spriteSourceSize"));
            for (const Value& alias : field(f, "aliases").asValueVector()) {
                (*aliases)[alias.asString()] = name;
            }
        }
        if (rect.size.width <= 0 || rect.size.height <= 0) {
            ENGINE_LOGW(TAG, "frame %s has an empty rectangle; skipped", name.c_str());
            continue;
        }
        // Without a usable untrimmed size the picture counts as untrimmed, so a 30x50 rectangle
        // gets an original size of 30x50.
        if (source.width <= 0 || source.height <= 0) {
            source = rect.size;
        }
        (*frames)[name] = SpriteFrame::createWithTexture(texture, rect, rotated, offset, source);
    }
}

namespace {

// The texture a sheet names, beside the sheet; the sheet's own name with .png when it names none.
std::string atlasTextureFile(const ValueMap& dict, const std::string& plist) {
    // For example, "ui/atlas.plist" naming "atlas.webp" gives "ui/atlas.webp". Only
    // textureFileName is consulted here, unlike in addSpriteFramesWithFile.
    const std::string named =
        field(field(dict, "metadata").asValueMap(), "textureFileName").asString();
    return named.empty() ? replaceExtension(plist, ".png") : directoryOf(plist) + named;
}

}  // namespace

// Lists what an atlas holds without loading its texture or changing the cache. On failure both
// outputs are left untouched; on success the names are added to whatever `pictures` already
// contains.
bool SpriteFrameCache::readPictureAtlasContents(const std::string& plist, std::string* textureFile,
                                                std::unordered_set<std::string>* pictures) {
    FileUtils* files = FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(plist);
    const ValueMap dict = full.empty() ? ValueMap() : files->getValueMapFromFile(full);
    // This refers into dict, so dict has to stay alive while the frames are walked.
    const ValueMap& frames = field(dict, "frames").asValueMap();
    if (frames.empty()) {
        return false;
    }
    *textureFile = atlasTextureFile(dict, plist);
    for (const auto& frame : frames) {
        pictures->insert(frame.first);
    }
    return true;
}

// Loads an atlas whose frames stand in for single picture files. Frames are parsed into a
// temporary map first, then checked one by one against the texture's bounds and the pictures
// already held. The result is true when at least one frame was taken over, or when the atlas was
// loaded before.
bool SpriteFrameCache::addPictureAtlas(const std::string& plist) {
    FileUtils* files = FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(plist);
    if (pictureAtlases_.count(full) != 0) {
        return true;
    }
    ValueMap dict = full.empty() ? ValueMap() : files->getValueMapFromFile(full);
    const ValueMap& frames = field(dict, "frames").asValueMap();
    if (frames.empty()) {
        ENGINE_LOGW(TAG, "picture atlas %s missing or unreadable; its pictures load one by one",
                    plist.c_str());
        return false;
    }
    const std::string textureFile = atlasTextureFile(dict, plist);
    Texture2D* texture = TextureCache::getInstance().addImage(textureFile, true);
    if (texture == nullptr) {
        ENGINE_LOGW(TAG,
                    "picture atlas %s: texture %s cannot be loaded; its pictures load one by one",
                    plist.c_str(), textureFile.c_str());
        return false;
    }
    // Read apart from the named frames, so that ordinary sheets' frames stay as they are.
    FrameMap parsed;
    std::unordered_map<std::string, std::string> ignoredAliases;
    readFrames(dict, texture, &parsed, &ignoredAliases);
    const Rect bounds(0, 0, float(texture->getPixelsWide()), float(texture->getPixelsHigh()));
    auto& names = pictureAtlases_[full];
    for (const auto& entry : parsed) {
        const SpriteFrame* frame = entry.second.get();
        const Rect& r = frame->getRect();
        // A rotated frame covers its height across and its width down. With a texture 128 wide, a
        // rotated 30x50 frame at x = 90 reaches 140 and is refused, while unrotated it would end
        // at 120 and fit.
        const Size stored = frame->isRotated() ? Size(r.size.height, r.size.width) : r.size;
        if (r.origin.x < 0 || r.origin.y < 0 || r.origin.x + stored.width > bounds.size.width ||
            r.origin.y + stored.height > bounds.size.height) {
            ENGINE_LOGW(TAG,
                        "picture atlas %s: frame %s lies outside its texture; the file is used",
                        plist.c_str(), entry.first.c_str());
            continue;
        }
        if (pictureFrames_.count(entry.first) != 0) {
            continue;  // the first atlas that holds a picture keeps it
        }
        pictureFrames_[entry.first] = entry.second;
        names.insert(entry.first);
    }
    if (names.empty()) {
        ENGINE_LOGW(TAG, "picture atlas %s has no usable frame; its pictures load one by one",
                    plist.c_str());
        // The entry was created above by operator[]; left in place, it would make the next call
        // report this atlas as loaded.
        pictureAtlases_.erase(full);
        return false;
    }
    return true;
}

void SpriteFrameCache::removePictureAtlas(const std::string& plist) {
    auto it = pictureAtlases_.find(FileUtils::getInstance()->fullPathForFilename(plist));
    if (it == pictureAtlases_.end()) {
        return;
    }
    // The set holds only names this atlas itself put into pictureFrames_, so pictures supplied by
    // other atlases stay.
    for (const std::string& name : it->second) {
        pictureFrames_.erase(name);
    }
    pictureAtlases_.erase(it);
}

// Null means that no atlas frame applies, which is also the answer for every file while
// premultiplying on load is off. The name has to match the atlas entry exactly, as no path is
// resolved here.
SpriteFrame* SpriteFrameCache::getPictureFrame(const std::string& file) const {
    if (pictureFrames_.empty() || !Image::isPremultiplyOnLoad()) {
        return nullptr;
    }
    auto it = pictureFrames_.find(file);
    return it == pictureFrames_.end() ? nullptr : it->second.get();
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return loadedFiles_.count(FileUtils::getInstance()->fullPathForFilename(plist)) != 0;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame == nullptr) {
        return;
    }
    // Replaces a frame already stored under this name, unlike readFrames, which keeps the earlier
    // one.
    frames_[name] = frame;
}

bool SpriteFrameCache::hasSpriteFrame(const std::string& name) const {
    if (frames_.count(name) != 0) {
        return true;
    }
    auto alias = aliases_.find(name);
    // An alias can outlast its frame, since several removal methods erase frames and leave
    // aliases_ alone, so the target is checked too.
    return alias != aliases_.end() && frames_.count(alias->second) != 0;
}

// A frame's own name takes precedence over an equal alias, and an alias is followed for one step
// only. The cache keeps its own reference to the frame it returns.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    if (it == frames_.end()) {
        auto alias = aliases_.find(name);
        if (alias != aliases_.end()) {
            it = frames_.find(alias->second);
        }
    }
    if (it == frames_.end()) {
        ENGINE_LOGW(TAG, "no sprite frame named %s", name.c_str());
        return nullptr;
    }
    return it->second.get();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    // A name that is an alias takes away the frame it stands for, along with that alias entry.
    auto alias = aliases_.find(name);
    if (alias != aliases_.end()) {
        frames_.erase(alias->second);
        aliases_.erase(alias);
    } else {
        frames_.erase(name);
    }
    // The file must be read again to bring the frame back.
    for (auto it = loadedFiles_.begin(); it != loadedFiles_.end();) {
        it = it->second.count(name) != 0 ? loadedFiles_.erase(it) : std::next(it);
    }
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = loadedFiles_.find(FileUtils::getInstance()->fullPathForFilename(plist));
    if (it == loadedFiles_.end()) {
        return;
    }
    for (const std::string& name : it->second) {
        frames_.erase(name);
    }
    loadedFiles_.erase(it);
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture) {
    for (auto it = frames_.begin(); it != frames_.end();) {
        it = it->second->getTexture() == texture ? frames_.erase(it) : std::next(it);
    }
    // The records hold frame names but not textures, so all of them are dropped. A sheet added
    // again is then read in full, and frames that survived are kept as they are.
    loadedFiles_.clear();
}

void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    aliases_.clear();
    loadedFiles_.clear();
    pictureFrames_.clear();
    pictureAtlases_.clear();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    bool removed = false;
    for (auto it = frames_.begin(); it != frames_.end();) {
        // A count of one means that only the cache still holds the frame. Picture atlas frames are
        // not examined here.
        if (it->second->getReferenceCount() == 1) {
            it = frames_.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed) {
        loadedFiles_.clear();  // partly removed sheets load again in full
    }
}

}  // namespace engine
