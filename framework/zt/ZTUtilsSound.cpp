/*
 * Plays effects by key from a registry of preloaded files, runs one looping music track, and fades
 * volumes with scheduler timers. An effect must be added before its key plays anything. Music is
 * told from effects only by s_bgMusicEffectId, which the bulk effect calls pass as their exception
 * and the fades compare against. Effects are muted through the master volume, whereas music is
 * muted through its own volume while s_bgMusicVolume remembers the wanted level. Both mute
 * switches are read from UserDefault on first use and written back when they change.
 */
#include "zt/ZTUtilsSound.h"

#include <algorithm>
#include <cstdarg>
#include <memory>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/data/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

using engine::AudioEngine;
using engine::AudioState;

// Keys and paths are paired by index with the vector below, so every insertion or removal has to
// change both.
std::vector<std::string> ZTUtilsSound::s_effectKeyVector;
std::vector<std::string> ZTUtilsSound::s_effectVector;
std::string ZTUtilsSound::s_currentBGMusic;
int ZTUtilsSound::s_bgMusicEffectId = AudioEngine::INVALID_AUDIO_ID;
bool ZTUtilsSound::s_bgMusicIsPlaying = false;
bool ZTUtilsSound::s_bgMusicChanged = false;
// The level the music should have, kept apart from what is heard. While music is muted the engine
// plays it at 0 and this value waits for the unmute.
float ZTUtilsSound::s_bgMusicVolume = 1.0f;
// -1 means not yet read from the store. After the first question this holds 0 or 1, and the same
// goes for the effect switch.
int ZTUtilsSound::s_bgMusicMute = -1;
int ZTUtilsSound::s_effectMute = -1;

namespace {

constexpr const char* kLogTag = "ZTUtils";
constexpr const char* kFadeTimerPrefix = "_effectTimer";

// The scheduler target every fade timer hangs on.
int g_fadeTarget = 0;
// Raised before each use, so the first fade gets "_effectTimer1". Unique keys let several fades
// run at once, even on the same sound.
int g_fadeCounter = 0;

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

bool isValidId(int id) {
    return id != AudioEngine::INVALID_AUDIO_ID;
}

// Reads until a null pointer, so the caller's list must end with one. If the first argument is
// already null, the result is empty.
std::vector<std::string> collectPaths(const char* first, va_list rest) {
    std::vector<std::string> paths;
    for (const char* path = first; path != nullptr; path = va_arg(rest, const char*)) {
        paths.emplace_back(path);
    }
    return paths;
}

int readMuteSwitch(const char* key) {
    // A missing key reads as 0, and any stored number other than 1 also means not muted.
    return engine::UserDefault::getInstance()->getIntegerForKey(key, 0) == 1 ? 1 : 0;
}

void storeMuteSwitch(const char* key, bool mute) {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setIntegerForKey(key, mute ? 1 : 0);
    // Written out at once, so the choice does not depend on a later save.
    store->flush();
}

}  // namespace

// ---- Registry of loaded effects -----------------------------------------------------------------

std::string ZTUtilsSound::getEffectKeyByFileName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder. "sfx.v1/hit" gives "hit", and
    // "sfx/hit.v2.mp3" gives "hit.v2", since only the last extension is cut.
    if (dot == std::string::npos || dot < start) {
        dot = path.size();
    }
    return path.substr(start, dot - start);
}

void ZTUtilsSound::addEffect(const std::string& key, const std::string& path) {
    if (!engine::FileUtils::getInstance()->isFileExist(path)) {
        ENGINE_LOGD(kLogTag, "WARNING addEffect: Not found sound file: %s", path.c_str());
        return;
    }
    // A file that does not decode stays out of the registry: the engine has said why once, and
    // its key then plays nothing instead of failing (and logging) on every play.
    bool decoded = false;
    // The lambda sets a local variable by reference, so the registration depends on preload
    // calling it before it returns.
    AudioEngine::preload(path, [&decoded](bool ok) { decoded = ok; });
    if (!decoded) {
        return;
    }
    // Duplicates are not rejected. A second entry with the same key is stored, but lookups by key
    // keep finding the first one.
    s_effectKeyVector.push_back(key);
    s_effectVector.push_back(path);
}

void ZTUtilsSound::addEffect(const std::string& path) {
    addEffect(getEffectKeyByFileName(path), path);
}

void ZTUtilsSound::addEffectOnce(const std::string& path) {
    // Compares the derived key, not the path. After "a/hit.mp3" has been added, "b/hit.ogg" is
    // skipped because both give "hit".
    if (getEffectIndexByKey(getEffectKeyByFileName(path)) < 0) {
        addEffect(path);
    }
}

int ZTUtilsSound::getEffectIndexByKey(const std::string& key) {
    auto it = std::find(s_effectKeyVector.begin(), s_effectKeyVector.end(), key);
    return it == s_effectKeyVector.end() ? -1 : static_cast<int>(it - s_effectKeyVector.begin());
}

std::string ZTUtilsSound::getEffectFileNameByKey(const std::string& key) {
    const int index = getEffectIndexByKey(key);
    // An unknown key gives an empty string, which keeps the index -1 from ever reaching the
    // vector.
    return index < 0 ? std::string() : s_effectVector[static_cast<std::size_t>(index)];
}

int ZTUtilsSound::getEffectCount() {
    return static_cast<int>(s_effectVector.size());
}

// ---- Effects ------------------------------------------------------------------------------------

int ZTUtilsSound::playEffect(const std::string& key, bool loop, float volume) {
    // A muted effect is still started, only with the master volume at 0, so the caller gets an id
    // as usual. The music id is passed as the exception and stays audible.
    if (getIsEffectMute()) {
        AudioEngine::setMasterEffectVolume(0.0f, s_bgMusicEffectId);
    }
    return playEffectForceByIndex(getEffectIndexByKey(key), loop, volume);
}

int ZTUtilsSound::playEffectForce(const std::string& key, bool loop, float volume) {
    // Skips the mute check and leaves the master volume as it stands.
    return playEffectForceByIndex(getEffectIndexByKey(key), loop, volume);
}

int ZTUtilsSound::playEffectForceByIndex(int index, bool loop, float volume) {
    // Lookups answer -1 for an unknown key, so such a play ends here with the invalid id and
    // nothing starts.
    if (index < 0 || index >= getEffectCount()) {
        return AudioEngine::INVALID_AUDIO_ID;
    }
    return AudioEngine::play2d(s_effectVector[static_cast<std::size_t>(index)], loop, volume,
                               false);
}

void ZTUtilsSound::stopEffect(int id) {
    AudioEngine::stop(id);
}

void ZTUtilsSound::pauseEffect(int id) {
    AudioEngine::pause(id);
}

void ZTUtilsSound::resumeEffect(int id) {
    AudioEngine::resume(id);
}

void ZTUtilsSound::stopAllEffect() {
    AudioEngine::stopAllExcept({s_bgMusicEffectId});
}

void ZTUtilsSound::pauseAllEffect() {
    AudioEngine::pauseAllExcept({s_bgMusicEffectId});
}

void ZTUtilsSound::resumeAllEffect() {
    AudioEngine::resumeAllExcept({s_bgMusicEffectId});
}

bool ZTUtilsSound::isEffectPlaying(int id) {
    const AudioState state = AudioEngine::getState(id);
    // INITIALIZING counts as playing, so a sound that was just started does not look finished
    // while the engine prepares it.
    return state == AudioState::INITIALIZING || state == AudioState::PLAYING;
}

bool ZTUtilsSound::isEffectPaused(int id) {
    return AudioEngine::getState(id) == AudioState::PAUSED;
}

bool ZTUtilsSound::isEffectPlayingOrPaused(int id) {
    // ERROR is the only state treated as gone, so a sound still initialising counts here too.
    return AudioEngine::getState(id) != AudioState::ERROR;
}

void ZTUtilsSound::clearAllEffectExcept(const std::vector<std::string>& paths) {
    std::size_t i = 0;
    // The index moves on only when an entry is kept, because erasing pulls the next one into its
    // place. With A, B, C and B to keep, A goes at 0, B is then kept at 0, and C goes at 1.
    while (i < s_effectVector.size()) {
        const std::string path = s_effectVector[i];
        if (std::find(paths.begin(), paths.end(), path) != paths.end()) {
            ++i;
            continue;
        }
        AudioEngine::uncache(path);
        // Key and path leave together so the two vectors stay paired.
        s_effectKeyVector.erase(s_effectKeyVector.begin() + static_cast<std::ptrdiff_t>(i));
        s_effectVector.erase(s_effectVector.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void ZTUtilsSound::clearAllEffectExcept(const char* first, ...) {
    va_list rest;
    va_start(rest, first);
    // The paths are copied into strings before va_end, so the vector version does not depend on
    // the argument list.
    const std::vector<std::string> paths = collectPaths(first, rest);
    va_end(rest);
    clearAllEffectExcept(paths);
}

void ZTUtilsSound::clearEffect() {
    // An empty keep list matches no path, so every entry is uncached and removed.
    clearAllEffectExcept(std::vector<std::string>());
}

void ZTUtilsSound::clearAllEffect() {
    clearAllEffectExcept(std::vector<std::string>());
}

void ZTUtilsSound::releaseEffect(const std::string& path) {
    // The registry entry stays, so the key can still be played afterwards and its path goes to
    // play2d again.
    AudioEngine::uncache(path);
}

// ---- Background music ---------------------------------------------------------------------------

int ZTUtilsSound::playBackgroundMusic(const std::string& path, float volume) {
    // Asking for the current track while it plays or is paused returns its id unchanged. The new
    // volume is ignored then, and a paused track stays paused.
    if (path == s_currentBGMusic && isValidId(s_bgMusicEffectId) &&
        (isEffectPlaying(s_bgMusicEffectId) || isEffectPaused(s_bgMusicEffectId))) {
        return s_bgMusicEffectId;
    }
    s_currentBGMusic = path;
    s_bgMusicChanged = true;
    s_bgMusicIsPlaying = true;
    s_bgMusicVolume = volume;
    if (isValidId(s_bgMusicEffectId)) {
        AudioEngine::stop(s_bgMusicEffectId);
    }
    // Muted music is started at volume 0 instead of being held back, so unmuting only has to set
    // the volume and the track is already running.
    s_bgMusicEffectId = AudioEngine::play2d(path, true, getIsBGMusicMute() ? 0.0f : volume, true);
    return s_bgMusicEffectId;
}

void ZTUtilsSound::stopBackgroundMusic() {
    if (isValidId(s_bgMusicEffectId)) {
        AudioEngine::stop(s_bgMusicEffectId);
    }
    s_bgMusicEffectId = AudioEngine::INVALID_AUDIO_ID;
    s_bgMusicIsPlaying = false;
    // Clearing the path and the id makes a later request for the same track start it anew. The
    // remembered volume is left alone.
    s_currentBGMusic.clear();
}

void ZTUtilsSound::pauseBackgroundMusic() {
    if (isValidId(s_bgMusicEffectId)) {
        AudioEngine::pause(s_bgMusicEffectId);
    }
}

void ZTUtilsSound::resumeBackgroundMusic() {
    if (isValidId(s_bgMusicEffectId)) {
        AudioEngine::resume(s_bgMusicEffectId);
    }
}

void ZTUtilsSound::setBackgroundMusicVolume(float volume) {
    // Remembered even while muted or without a track, so the unmute and resumeGameSound use the
    // latest value.
    s_bgMusicVolume = volume;
    if (!getIsBGMusicMute() && isValidId(s_bgMusicEffectId)) {
        AudioEngine::setVolume(s_bgMusicEffectId, volume);
    }
}

float ZTUtilsSound::getBackgroundMusicVolume() {
    return s_bgMusicVolume;
}

int ZTUtilsSound::getBackgroundMusicId() {
    return s_bgMusicEffectId;
}

const std::string& ZTUtilsSound::getCurrentBackgroundMusic() {
    return s_currentBGMusic;
}

bool ZTUtilsSound::isBackgroundMusicPlaying() {
    // True from playBackgroundMusic until stopBackgroundMusic. Pausing does not change it, so it
    // does not tell whether sound is heard.
    return s_bgMusicIsPlaying;
}

// ---- Mute switches ------------------------------------------------------------------------------

bool ZTUtilsSound::getIsBGMusicMute() {
    if (s_bgMusicMute < 0) {
        s_bgMusicMute = readMuteSwitch(kKeyBGMusicMute);
    }
    return s_bgMusicMute == 1;
}

void ZTUtilsSound::setIsBGMusicMute(bool mute) {
    // An unchanged value returns early, which avoids a write to the store. The getter also makes
    // sure that the stored value has been loaded before the comparison.
    if (getIsBGMusicMute() == mute) {
        return;
    }
    s_bgMusicMute = mute ? 1 : 0;
    storeMuteSwitch(kKeyBGMusicMute, mute);
    if (s_bgMusicIsPlaying && isValidId(s_bgMusicEffectId)) {
        // The playing flag survives a pause, so paused music gets its new volume here as well and
        // resumes at the right level.
        AudioEngine::setVolume(s_bgMusicEffectId, mute ? 0.0f : s_bgMusicVolume);
    }
}

bool ZTUtilsSound::getIsEffectMute() {
    if (s_effectMute < 0) {
        s_effectMute = readMuteSwitch(kKeyEffectMute);
    }
    return s_effectMute == 1;
}

void ZTUtilsSound::setIsEffectMute(bool mute) {
    if (getIsEffectMute() == mute) {
        return;
    }
    s_effectMute = mute ? 1 : 0;
    storeMuteSwitch(kKeyEffectMute, mute);
    // The music is left out, so switching effects on or off does not change what it plays at.
    AudioEngine::setMasterEffectVolume(mute ? 0.0f : 1.0f, s_bgMusicEffectId);
}

// ---- Whole-game pause and resume ----------------------------------------------------------------

void ZTUtilsSound::resumeGameSound() {
    // Muted music is skipped and so keeps the volume 0 it was given by the mute.
    if (!getIsBGMusicMute() && isValidId(s_bgMusicEffectId)) {
        AudioEngine::setVolume(s_bgMusicEffectId, s_bgMusicVolume);
    }
    // The pause silenced every sound, music too: the master volume comes back for all but the
    // music, which keeps its own volume, so muted effects no longer keep the music silent.
    AudioEngine::setMasterEffectVolume(getIsEffectMute() ? 0.0f : 1.0f, s_bgMusicEffectId);
}

void ZTUtilsSound::pauseSound3x() {
    // Music is included, since no id is left out. Volumes and the playing flag are not touched
    // here.
    AudioEngine::pauseAll();
}

void ZTUtilsSound::resumeSound() {
    AudioEngine::resumeAll();
}

// ---- Volume fades -------------------------------------------------------------------------------

namespace {

// Progress of one fade, shared by all copies of its step function. Start volume and elapsed time
// are filled in on the first tick, not when the fade is requested.
struct Fade {
    int id = AudioEngine::INVALID_AUDIO_ID;
    float duration = 0;
    float toVolume = 0;
    bool stopAtEnd = false;
    std::function<void()> done;
    bool started = false;
    float elapsed = 0;
    float startVolume = 0;
};

}  // namespace

std::string ZTUtilsSound::setEffectVolumeFadeTo(int id, float duration, float toVolume, float delay,
                                                bool stopAtEnd, const std::function<void()>& done) {
    const std::string timerKey = kFadeTimerPrefix + std::to_string(++g_fadeCounter);
    // The scheduler takes a std::function, which may be copied. A shared pointer makes each copy
    // advance the same fade.
    auto fade = std::make_shared<Fade>();
    fade->id = id;
    fade->duration = duration;
    fade->toVolume = toVolume;
    fade->stopAtEnd = stopAtEnd;
    fade->done = done;

    // The music's volume is remembered rather than heard while music is muted, so a fade never
    // brings muted music back.
    auto currentVolume = [](int soundId) {
        if (soundId == s_bgMusicEffectId && isValidId(soundId) && getIsBGMusicMute()) {
            return s_bgMusicVolume;
        }
        return AudioEngine::getVolume(soundId);
    };
    auto applyVolume = [](int soundId, float volume) {
        if (soundId == s_bgMusicEffectId && isValidId(soundId) && getIsBGMusicMute()) {
            s_bgMusicVolume = volume;
            return;
        }
        AudioEngine::setVolume(soundId, volume);
    };

    auto step = [fade, timerKey, currentVolume, applyVolume](float dt) {
        if (!fade->started) {
            fade->started = true;
            // Read after the delay has passed, so volume changes made while the fade was waiting
            // become its starting point. The time step of this first tick is not counted.
            fade->startVolume = currentVolume(fade->id);
            fade->elapsed = 0;
        } else {
            fade->elapsed += dt;
        }
        // A fade from 1.0 to 0 over 2 seconds stands at 0.75 after 0.5 seconds. A duration of 0 or
        // less fails this test on the first tick, so the target is set at once and nothing is
        // divided by zero.
        if (fade->elapsed < fade->duration) {
            applyVolume(fade->id, fade->startVolume + (fade->toVolume - fade->startVolume) *
                                                          fade->elapsed / fade->duration);
            return;
        }
        // The last tick usually overshoots the duration, so the exact target is set instead of a
        // computed value.
        applyVolume(fade->id, fade->toVolume);
        // Decided before anything is stopped, because stopBackgroundMusic clears the id that this
        // compares with.
        const bool isMusic = isValidId(fade->id) && fade->id == s_bgMusicEffectId;
        if (isMusic) {
            // For unmuted music this is where the remembered volume catches up, so resumeGameSound
            // or a later unmute does not jump back to the level before the fade.
            s_bgMusicVolume = fade->toVolume;
        }
        if (fade->stopAtEnd) {
            if (isMusic) {
                stopBackgroundMusic();
            } else {
                AudioEngine::stop(fade->id);
            }
        }
        // The timer goes first: `done` may start another fade or tear the scene down.
        const std::function<void()> done = fade->done;
        // The callback was copied to a local first, since removing the timer may destroy this step
        // together with what it captured.
        scheduler()->unschedule(timerKey, &g_fadeTarget);
        if (done) {
            done();
        }
    };
    // Repeats until the step removes itself at the end or breakEffectVolumeFade removes it by the
    // returned key.
    scheduler()->schedule(step, &g_fadeTarget, 0.0f, engine::kRepeatForever, delay, false,
                          timerKey);
    return timerKey;
}

std::string ZTUtilsSound::stopEffectFadeOut(int id, float duration, float delay,
                                            const std::function<void()>& done) {
    return setEffectVolumeFadeTo(id, duration, 0.0f, delay, true, done);
}

void ZTUtilsSound::breakEffectVolumeFade(const std::string& timerKey) {
    // Leaves the sound playing at the volume reached so far and does not run the callback. For
    // unmuted music the remembered volume is still the one from before the fade.
    scheduler()->unschedule(timerKey, &g_fadeTarget);
}

// ---- For tests ----------------------------------------------------------------------------------

void ZTUtilsSound::resetSoundForTesting() {
    // Timers go first, so no fade can run against the cleared fields. Sounds that are already
    // playing are not stopped here.
    scheduler()->unscheduleAllForTarget(&g_fadeTarget);
    s_effectKeyVector.clear();
    s_effectVector.clear();
    s_currentBGMusic.clear();
    s_bgMusicEffectId = AudioEngine::INVALID_AUDIO_ID;
    s_bgMusicIsPlaying = false;
    s_bgMusicChanged = false;
    s_bgMusicVolume = 1.0f;
    s_bgMusicMute = -1;
    s_effectMute = -1;
    // Keys start again at 1, which cannot clash because all fade timers were removed above.
    g_fadeCounter = 0;
}
