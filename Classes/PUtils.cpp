/*
 * Keeps the game's small persistent values in UserDefault and manages the pictures of the day and
 * night looks. The value writers flush at once, and counters go through one saturating add. For a
 * change of look, pictures can be decoded ahead in the background, and a shared marker tells late
 * arrivals whether anyone still wants them. The saved game is looked for both on disk and in the
 * background writer's queue, and its presence also counts as a finished tutorial.
 */
#include "PUtils.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <set>
#include <unordered_set>

#include "config/FontsTemplate.h"
#include "engine/data/BackgroundFileWriter.h"
#include "engine/data/FileUtils.h"
#include "engine/data/UserDefault.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Node.h"
#include "zt/ZTSprite.h"
#include "zt/ZTUtils.h"

namespace {

constexpr const char* kKitchenParticles = "particles/particles_food_kitchen/";
constexpr const char* kCookieParticles = "particles/particles_food_cookie/";
constexpr int kDefaultTheme = static_cast<int>(GameTheme::Night);
const char* const kDayAtlasFile = "game/icon_day/atlas_play.plist";
const char* const kNightAtlasFile = "game/icon_night/atlas_play.plist";
const char* const kDayPictureFolder = "/game/icon_day/";
const char* const kNightPictureFolder = "/game/icon_night/";
// The look whose pictures are being decoded ahead of a switch; none when no panel asks.
constexpr int kNoPreload = -1;
// Set by preloadThemePictures and cleared by cancelThemePreload. The texture callbacks read it
// when they land, which can be long after the call that started them.
int preloadingTheme = kNoPreload;

engine::UserDefault* store() {
    return engine::UserDefault::getInstance();
}

int readInt(const char* key, int fallback = 0) {
    return store()->getIntegerForKey(key, fallback);
}

// Flushing on every write keeps a value from being lost if the app is killed soon afterwards. It
// also means that a run of writes flushes once for each of them.
void writeInt(const char* key, int value) {
    store()->setIntegerForKey(key, value);
    store()->flush();
}

// Counters saturate instead of wrapping into negative numbers.
void addToInt(const char* key, int amount) {
    // The sum is formed in 64 bits because an int addition could overflow before the check. With
    // 2147483647 stored, adding 1 gives 2147483648 here and 2147483647 is written back.
    const int64_t sum = static_cast<int64_t>(readInt(key)) + amount;
    const int64_t low = std::numeric_limits<int>::min();
    const int64_t high = std::numeric_limits<int>::max();
    writeInt(key, static_cast<int>(sum < low ? low : (sum > high ? high : sum)));
}

void writeBool(const char* key, bool value) {
    store()->setBoolForKey(key, value);
    store()->flush();
}

void writeString(const char* key, const std::string& value) {
    store()->setStringForKey(key, value);
    store()->flush();
}

}  // namespace

// ---- Best score -------------------------------------------------------------------------------

int PUtils::getGameMaxScore() {
    return readInt(kKeyMaxScore);
}

// Only a strictly higher score is stored. With a best of 100, a score of 100 returns false and
// writes nothing, while 101 is saved and returns true.
bool PUtils::saveGameMaxScore(int score) {
    if (score <= getGameMaxScore()) {
        return false;
    }
    writeInt(kKeyMaxScore, score);
    return true;
}

// Gives 1 as soon as the score reaches the stored best, equality included. With no best saved yet,
// a score of 0 already counts.
int PUtils::getGameDifficutlyFromScore(int score) {
    return score >= getGameMaxScore() ? 1 : 0;
}

// ---- Theme ------------------------------------------------------------------------------------

int PUtils::getGameTheme() {
    // Returns the stored number unchecked. The folder and atlas lookups treat whatever is not Day
    // as the night look.
    return readInt(kKeyGameTheme, kDefaultTheme);
}

void PUtils::setGameTheme(GameTheme theme) {
    writeInt(kKeyGameTheme, static_cast<int>(theme));
}

std::string PUtils::getParticleFolder(int theme) {
    return theme == static_cast<int>(GameTheme::Day) ? kKitchenParticles : kCookieParticles;
}

std::string PUtils::getParticleFilePathFromName(const char* name) {
    return getParticleFolder(getGameTheme()) + (name != nullptr ? name : "");
}

std::string PUtils::getThemeAtlasFile(int theme) {
    return theme == static_cast<int>(GameTheme::Day) ? kDayAtlasFile : kNightAtlasFile;
}

// Reads the stored theme, so setGameTheme has to come first. The other look's atlas is removed
// before this one is added, which leaves the frames of one look registered.
void PUtils::loadThemeAtlas() {
    const bool day = getGameTheme() == static_cast<int>(GameTheme::Day);
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::getInstance();
    frames.removePictureAtlas(day ? kNightAtlasFile : kDayAtlasFile);
    frames.addPictureAtlas(day ? kDayAtlasFile : kNightAtlasFile);
}

// Collects the textures that the other look will need and starts decoding them in the background.
// Asking for the current look, or passing no root, does nothing and leaves an earlier preload
// marker as it was.
void PUtils::preloadThemePictures(engine::Node* root, int theme,
                                  const std::vector<std::string>& alsoFiles) {
    const bool day = theme == static_cast<int>(GameTheme::Day);
    if (theme == getGameTheme() || root == nullptr) {
        return;
    }
    // Must be set before the first request, since a callback that finds another value here may
    // throw its texture away.
    preloadingTheme = theme;
    std::string atlasTexture;
    std::unordered_set<std::string> inAtlas;
    std::set<std::string> wanted;
    if (engine::SpriteFrameCache::readPictureAtlasContents(getThemeAtlasFile(theme), &atlasTexture,
                                                           &inAtlas)) {
        wanted.insert(atlasTexture);
    }
    // The brackets make the + 1 apply to the chosen pointer and skip its leading slash. What
    // remains, "game/icon_day/" for instance, also matches relative names such as those from
    // getFileNameFromPuzzleColor.
    const std::string folder = (day ? kDayPictureFolder : kNightPictureFolder) + 1;  // no '/'
    // A std::function is used so that the lambda can call itself. Capturing by reference is fine
    // because the walk ends before this function returns.
    std::function<void(engine::Node*)> visit = [&](engine::Node* node) {
        if (auto* sprite = dynamic_cast<ZTSprite*>(node)) {
            const std::string& file = sprite->getSpriteFileName();
            // Skips sprites that already have their texture, files of the other folder, and
            // pictures that the atlas texture supplies. The set keeps a file shared by ten sprites
            // down to one request.
            if (!sprite->isSpriteLoaded() && file.find(folder) != std::string::npos &&
                inAtlas.count(file) == 0) {
                wanted.insert(file);
            }
        }
        for (engine::Node* child : node->getChildren()) {
            visit(child);
        }
    };
    visit(root);
    // These names are taken as given, without the folder and atlas checks above.
    wanted.insert(alsoFiles.begin(), alsoFiles.end());
    for (const std::string& file : wanted) {
        engine::TextureCache::getInstance().addImageAsync(
            file, [theme](engine::Texture2D* texture) {
                // Decoded after the panel closed with no switch to this look: nothing shows it.
                if (texture != nullptr && preloadingTheme != theme && getGameTheme() != theme) {
                    engine::TextureCache::getInstance().removeTexture(texture);
                }
            });
    }
}

// The marker is cleared before the release: textures already decoded go now if unused, and those
// still being decoded are dropped by their own callback when they arrive. Without an active
// preload nothing is released.
void PUtils::cancelThemePreload() {
    if (preloadingTheme == kNoPreload) {
        return;
    }
    preloadingTheme = kNoPreload;
    releaseUnusedThemePictures();
}

// Frees the texture but keeps the node in place. restorePicture relies on the sprite still knowing
// its file name afterwards.
void PUtils::releasePicture(ZTSprite* sprite) {
    if (sprite == nullptr || sprite->getSpriteFileName().empty() || !sprite->isSpriteLoaded()) {
        return;
    }
    // The size is copied before unloading and set again after it, so that layout depending on the
    // sprite's box does not shift while the picture is gone.
    const engine::Size box = sprite->getContentSize();
    sprite->unloadSpriteTexture();
    sprite->setContentSize(box);
}

void PUtils::restorePicture(ZTSprite* sprite) {
    if (sprite == nullptr || sprite->getSpriteFileName().empty()) {
        return;
    }
    const std::string file = sprite->getSpriteFileName();
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance().getPictureFrame(file);
    // Reloads in two cases: the texture was released, or the current atlas has a frame of this
    // name that the sprite is not showing. A loaded sprite without such a frame is left alone.
    if (!sprite->isSpriteLoaded() || (frame != nullptr && !sprite->isFrameDisplayed(frame))) {
        sprite->loadSpriteTexture(file.c_str(), false, true);
    }
}

// Only textures that nothing uses are dropped, so sprites must let go of their pictures before
// this call for it to free them.
void PUtils::releaseUnusedThemePictures() {
    engine::TextureCache& textures = engine::TextureCache::getInstance();
    textures.removeUnusedTextures(kDayPictureFolder);
    textures.removeUnusedTextures(kNightPictureFolder);
}

std::string PUtils::getFileNameFromPuzzleColor(int color) {
    char name[48];
    // Colour 7 gives "game/icon_day/s07.png" and 12 gives s12.png. Even the longest int needs 30
    // characters, so the 48-byte buffer cannot cut the name.
    std::snprintf(name, sizeof name, "game/icon_day/s%02i.png", color);
    return name;
}

// Stored one higher than the theme number, so subtract one before comparing it with getGameTheme.
// A missing key reads as 1, which stands for theme 0.
void PUtils::setBeginGameTheme() {
    writeInt(kKeyBeginGameTheme, getGameTheme() + 1);
}

int PUtils::getBeginGameTheme() {
    return readInt(kKeyBeginGameTheme, 1);
}

int PUtils::getThemeChangeTime() {
    return readInt(kKeyThemeChangeTime);
}

void PUtils::addThemeChangeTime() {
    addToInt(kKeyThemeChangeTime, 1);
}

void PUtils::cleanThemeChangeTime() {
    writeInt(kKeyThemeChangeTime, 0);
}

// ---- Games and per-game counters --------------------------------------------------------------

void PUtils::addGameTimeNumber() {
    // The total runs on across games, while the values after it start afresh. Start time and saved
    // seconds have to be reset together, or the new game would begin with play time from the last
    // one.
    addToInt(kKeyTotalGame, 1);
    cleanThemeChangeTime();
    saveGameStartTime();
    setBeginGameTheme();
    writeInt(kKeyCleanRowAndColNum, 0);
    writeInt(kKeyDoubleCleanNum, 0);
    writeInt(kKeyCostTiledNum, 0);
    writeInt(kKeyCostInGameTime, 0);
    setGameCompleted(false);
}

int PUtils::getGameTimeNumber() {
    return readInt(kKeyTotalGame);
}

// Adds to the running count instead of replacing it: calls with 2 and then 3 leave 5. The next two
// save methods work the same way.
void PUtils::saveOneGameCleanRowAndColoumNum(int lines) {
    addToInt(kKeyCleanRowAndColNum, lines);
}

int PUtils::getOneGameCleanRowAndColoumNum() {
    return readInt(kKeyCleanRowAndColNum);
}

void PUtils::saveHighTwoCleanNum(int n) {
    addToInt(kKeyDoubleCleanNum, n);
}

int PUtils::getHighTwoCleanNum() {
    return readInt(kKeyDoubleCleanNum);
}

void PUtils::saveCostTiledNumber(int n) {
    addToInt(kKeyCostTiledNum, n);
}

int PUtils::getCostTiledNumber() {
    return readInt(kKeyCostTiledNum);
}

void PUtils::setGameCompleted(bool completed) {
    writeBool(kKeyCompGame, completed);
}

bool PUtils::isGameCompleted() {
    return store()->getBoolForKey(kKeyCompGame, false);
}

// ---- Play time --------------------------------------------------------------------------------

int PUtils::getNowSeconds() {
    // Whole seconds, rounded down and held between 0 and the 32-bit maximum so that they fit the
    // int that is stored.
    const int64_t seconds = ZTUtils::millisecond() / 1000;
    if (seconds < 0) {
        return 0;
    }
    return seconds > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                         : static_cast<int>(seconds);
}

void PUtils::saveGameStartTime() {
    writeInt(kKeyStartGameTime, getNowSeconds());
}

// Without a stored start the present moment is used, so a game that never recorded one shows no
// elapsed time.
int PUtils::getGameStartTime() {
    return readInt(kKeyStartGameTime, getNowSeconds());
}

// Negative spans, as after the clock was set back, add nothing. The start time is not moved here;
// a caller that saves the seconds since the start must also renew it, or they are counted twice.
void PUtils::saveCostInGameTime(int seconds) {
    addToInt(kKeyCostInGameTime, seconds > 0 ? seconds : 0);
}

int PUtils::getSavedCostInGameTime() {
    return readInt(kKeyCostInGameTime);
}

int PUtils::getCurrentGamePlayTime() {
    // With a start of 1000, a present time of 1300 and 60 seconds saved earlier, the result is
    // 1300 + 60 - 1000 = 360. A clock set far enough back would make this negative, and 0 is
    // returned.
    const int64_t seconds =
        static_cast<int64_t>(getNowSeconds()) + getSavedCostInGameTime() - getGameStartTime();
    if (seconds < 0) {
        return 0;
    }
    return seconds > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                     : static_cast<int>(seconds);
}

// ---- Tutorial and saved game ------------------------------------------------------------------

bool PUtils::isNoviceCompleted(int stage) {
    // A saved game counts as proof for each stage, whatever its flag says. Once the save is
    // deleted, the answer depends on the stage's own flag again.
    return isSavedPListData() || getFlag(kKeyNoviceComplete, stage);
}

void PUtils::setNoviceCompleted(int stage) {
    setFlag(kKeyNoviceComplete, stage, true);
}

std::string PUtils::getSavedPListPath() {
    return engine::FileUtils::getInstance()->getWritablePath() + kSavedGameFile;
}

bool PUtils::isSavedPListData() {
    const std::string path = getSavedPListPath();
    // A save still queued in the writer may have no file yet, so checking the disk alone could
    // miss it.
    return engine::BackgroundFileWriter::getInstance()->isPending(path) ||
           engine::FileUtils::getInstance()->isFileExist(path);
}

void PUtils::deleteSavePList() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = getSavedPListPath();
    // A save still on its way to the disk would bring the file back.
    engine::BackgroundFileWriter::getInstance()->discard(path);
    if (files->isFileExist(path)) {
        files->removeFile(path);
    }
}

// ---- Dates ------------------------------------------------------------------------------------

void PUtils::saveLocalTime() {
    writeString(kKeyIntoGameLocalTime, ZTUtils::getSystemYMD());
}

// With nothing saved this returns today's date and does not store it, so the answer moves on from
// day to day until saveLocalTime is called. getInstallDay behaves likewise.
std::string PUtils::getLocalTime() {
    return store()->getStringForKey(kKeyIntoGameLocalTime, ZTUtils::getSystemYMD());
}

// Overwrites an earlier date without asking, so the caller has to make sure that it runs only once
// per installation.
void PUtils::saveInstallDay() {
    writeString(kKeyInstallDay, ZTUtils::getSystemYMD());
}

std::string PUtils::getInstallDay() {
    return store()->getStringForKey(kKeyInstallDay, ZTUtils::getSystemYMD());
}

// ---- Rate prompt ------------------------------------------------------------------------------

bool PUtils::isFirstRateShown() {
    return readInt(kKeyFirstRateShow) != 0;
}

void PUtils::setFirstRateShown() {
    writeInt(kKeyFirstRateShow, 1);
}

// ---- Numbered flags ---------------------------------------------------------------------------

std::string PUtils::formatKey(const char* pattern, int n) {
    // The pattern must contain exactly one int conversion. A key longer than 63 characters would
    // be cut, and two numbers could then share one entry.
    char key[64];
    std::snprintf(key, sizeof key, pattern, n);
    return key;
}

bool PUtils::getFlag(const char* pattern, int n) {
    return store()->getBoolForKey(formatKey(pattern, n), false);
}

void PUtils::setFlag(const char* pattern, int n, bool value) {
    // The temporary string lives until the call ends, so the pointer stays valid throughout
    // writeBool.
    writeBool(formatKey(pattern, n).c_str(), value);
}

// ---- Tuning constants -------------------------------------------------------------------------

int PUtils::getFontsTemplateInitValue(const char* key) {
    const FontsTemplate* row = ConfigDataTemplate<FontsTemplate>::Tem(key != nullptr ? key : "");
    // A missing row gives 0, as does text that does not start with a number, so callers cannot
    // tell either from a real zero. Trailing text is ignored: "12abc" reads as 12.
    return row != nullptr ? std::atoi(row->Value.c_str()) : 0;
}
