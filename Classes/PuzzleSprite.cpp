/*
 * Keeps a block's picture in step with the current theme. A successful load stores the day path,
 * and the themed path is derived from it on each refresh, so switching themes back and forth loses
 * nothing. Entering the scene refreshes the picture and registers a theme listener, and leaving
 * removes it. Pictures come from the sprite frame cache when it has them, otherwise from the
 * texture cache.
 */
#include "PuzzleSprite.h"

#include "PUtils.h"
#include "engine/data/FileUtils.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace {
const char* const kDayFolder = "icon_day";
const char* const kNightFolder = "icon_night";
}  // namespace

PuzzleSprite::PuzzleSprite() = default;

PuzzleSprite::~PuzzleSprite() {
    releaseState();
    if (themeListener_ != nullptr) {
        getEventDispatcher()->removeEventListener(themeListener_);
    }
}

PuzzleSprite* PuzzleSprite::create(const std::string& file, bool premultipliedAlpha) {
    return engine::create<PuzzleSprite>(
        [&](PuzzleSprite& s) { return s.initWithFile(file.c_str(), premultipliedAlpha); });
}

PuzzleSprite* PuzzleSprite::create(ItemColor color) {
    PuzzleSprite* sprite = create(PUtils::getFileNameFromPuzzleColor(color), true);
    if (sprite != nullptr) {
        // Without this the block would report the default colour 4, whatever its picture shows.
        sprite->setBlockColor(color);
    }
    return sprite;
}

PuzzleSprite* PuzzleSprite::create() {
    return engine::create<PuzzleSprite>();
}

std::string PuzzleSprite::applyThemeRule(const std::string& dayPath) {
    if (PUtils::getGameTheme() == static_cast<int>(GameTheme::Day)) {
        return dayPath;
    }
    std::string path = dayPath;
    size_t at = path.find(kDayFolder);
    // A path without the day folder comes back unchanged in the other themes too.
    if (at != std::string::npos) {
        path.replace(at, std::char_traits<char>::length(kDayFolder), kNightFolder);
    }
    return path;
}

std::string PuzzleSprite::getExistingThemeFile(const std::string& dayPath) {
    std::string themed = applyThemeRule(dayPath);
    return engine::FileUtils::getInstance()->isFileExist(themed) ? themed : dayPath;
}

bool PuzzleSprite::initWithFile(const char* file, bool premultiplied) {
    if (file == nullptr || !ZTSprite::initWithFile(file, premultiplied)) {
        return false;
    }
    // Stored only after the load succeeded, so a failed load leaves the previous name in place.
    defaultFileName_ = file;
    return true;
}

std::string PuzzleSprite::getTextureFileFromTheme() const {
    return applyThemeRule(defaultFileName_);
}

void PuzzleSprite::clean() {
    if (PuzzleState* state = getState()) {
        state->clean();
    }
}

void PuzzleSprite::resetTextureFromDefaultFile() {
    resetTextureFromGameTheme();
}

void PuzzleSprite::resetTextureFromGameTheme() {
    // A sprite created without a picture has no day path to derive from.
    if (defaultFileName_.empty()) {
        return;
    }
    const std::string themed = getTextureFileFromTheme();
    if (engine::FileUtils::getInstance()->isFileExist(themed) && !isShowingFile(themed)) {
        loadTextureFile(themed);
    }
}

bool PuzzleSprite::isShowingFile(const std::string& file) const {
    // A picture known to the frame cache is compared by frame; only the others are compared by
    // texture path.
    if (engine::SpriteFrame* frame =
            engine::SpriteFrameCache::getInstance().getPictureFrame(file)) {
        return isFrameDisplayed(frame);
    }
    engine::Texture2D* texture = getTexture();
    if (texture == nullptr) {
        return false;
    }
    const std::string& shown = texture->getPath();
    // The texture may carry the path as it was requested or in its resolved form, so either one
    // counts as a match.
    return shown == file || shown == engine::FileUtils::getInstance()->fullPathForFilename(file);
}

bool PuzzleSprite::loadTextureFile(const std::string& file) {
    if (engine::SpriteFrame* frame =
            engine::SpriteFrameCache::getInstance().getPictureFrame(file)) {
        setSpriteFrame(frame);
        return true;
    }
    engine::Texture2D* texture = engine::TextureCache::getInstance().addImage(file, true);
    if (texture == nullptr) {
        return false;
    }
    setTexture(texture);
    return true;
}

void PuzzleSprite::onEnter() {
    // The theme may have changed while the block was outside the scene and had no listener.
    resetTextureFromGameTheme();
    ZTSprite::onEnter();
    if (themeListener_ == nullptr) {
        themeListener_ = getEventDispatcher()->addCustomEventListener(
            kThemeResetEvent, [this](engine::EventCustom*) { resetTextureFromGameTheme(); });
    }
}

void PuzzleSprite::onExit() {
    if (themeListener_ != nullptr) {
        getEventDispatcher()->removeEventListener(themeListener_);
        // Clearing the pointer lets the next onEnter() register again and keeps the destructor
        // from removing the listener twice.
        themeListener_.reset();
    }
    ZTSprite::onExit();
}
