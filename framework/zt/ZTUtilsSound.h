#pragma once

#include <functional>
#include <string>
#include <vector>

// The sound layer under the audio controller: loaded effects, background music and the two
// mute switches. Reached as ZTUtils::... (ZTUtils derives from this). Main thread only.
//
// Effects are registered under a key (the file name without folder and extension) and played by
// that key. Background music is one looping sound that the effect mute leaves alone. The mute
// switches live in the settings store ("isBGMusicMute", "isEffectMute", 1 = muted).
class ZTUtilsSound {
public:
    ZTUtilsSound() = delete;

    static constexpr const char* kKeyBGMusicMute = "isBGMusicMute";
    static constexpr const char* kKeyEffectMute = "isEffectMute";

    // ---- Registry of loaded effects -----------------------------------------------------------

    // "sound/put.mp3" -> "put": between the last "/" and the last "." (to the end without ".").
    static std::string getEffectKeyByFileName(const std::string& path);
    // Preloads and registers the file. A missing file gets one log line and is not registered,
    // nor is a file the engine cannot decode (the engine logs that one).
    static void addEffect(const std::string& key, const std::string& path);
    // Under its file-name key; a second call adds a second entry.
    static void addEffect(const std::string& path);
    // Only when the file-name key is not registered yet.
    static void addEffectOnce(const std::string& path);
    // First entry with the key, -1 when none.
    static int getEffectIndexByKey(const std::string& key);
    // Its path, "" when none.
    static std::string getEffectFileNameByKey(const std::string& key);
    // Number of registry entries (for tests and diagnostics).
    static int getEffectCount();

    // ---- Effects ------------------------------------------------------------------------------

    // Honours the effect mute (the master effect volume goes to 0 first when muted); -1 when the
    // key is not registered.
    static int playEffect(const std::string& key, bool loop = false, float volume = 1.0f);
    // The same without the mute step.
    static int playEffectForce(const std::string& key, bool loop = false, float volume = 1.0f);
    // -1 for an index outside the registry.
    static int playEffectForceByIndex(int index, bool loop = false, float volume = 1.0f);
    static void stopEffect(int id);
    static void pauseEffect(int id);
    static void resumeEffect(int id);
    // Every sound but the background music.
    static void stopAllEffect();
    static void pauseAllEffect();
    static void resumeAllEffect();
    // Starting or playing.
    static bool isEffectPlaying(int id);
    static bool isEffectPaused(int id);
    // Anything but the engine's error state (an unknown id is in the error state).
    static bool isEffectPlayingOrPaused(int id);

    // Uncaches and unregisters every registered file not among `paths`.
    static void clearAllEffectExcept(const std::vector<std::string>& paths);
    // The same with a null-terminated list of paths (a null `first` keeps nothing).
    static void clearAllEffectExcept(const char* first, ...);
    static void clearEffect();
    static void clearAllEffect();
    // Uncaches the file (the registry keeps its entry).
    static void releaseEffect(const std::string& path);

    // ---- Background music ---------------------------------------------------------------------

    // Starts `path` looping as music (silent while music is muted). The same path already
    // playing or paused is left alone and keeps its id.
    static int playBackgroundMusic(const std::string& path, float volume = 1.0f);
    static void stopBackgroundMusic();
    static void pauseBackgroundMusic();
    static void resumeBackgroundMusic();
    // Kept for later plays; applied now unless music is muted.
    static void setBackgroundMusicVolume(float volume);
    static float getBackgroundMusicVolume();
    static int getBackgroundMusicId();
    static const std::string& getCurrentBackgroundMusic();
    static bool isBackgroundMusicPlaying();

    // ---- Mute switches ------------------------------------------------------------------------

    // Read from the settings store on first use, then cached.
    static bool getIsBGMusicMute();
    static void setIsBGMusicMute(bool mute);
    static bool getIsEffectMute();
    static void setIsEffectMute(bool mute);

    // ---- Whole-game pause and resume ----------------------------------------------------------

    // Music back to its volume and effects back to full, each unless muted.
    static void resumeGameSound();
    // Pause or resume every engine sound (the app going to and coming back from the background).
    static void pauseSound3x();
    static void resumeSound();

    // ---- Volume fades -------------------------------------------------------------------------

    // Moves the sound's volume from where it is to `toVolume` over `duration` seconds, starting
    // `delay` seconds from now, on the director's scheduler. At the end: optionally stopped, then
    // `done`. Returns the fade's timer key for breakEffectVolumeFade.
    static std::string setEffectVolumeFadeTo(int id, float duration, float toVolume, float delay,
                                             bool stopAtEnd,
                                             const std::function<void()>& done = nullptr);
    static std::string stopEffectFadeOut(int id, float duration, float delay = 0.0f,
                                         const std::function<void()>& done = nullptr);
    // Cancels a running fade (its `done` is not called); an unknown key does nothing.
    static void breakEffectVolumeFade(const std::string& timerKey);

    // ---- For tests ----------------------------------------------------------------------------

    // Forgets the registry, the music, the cached mute switches and every fade.
    static void resetSoundForTesting();

protected:
    // Registry: key and path at the same index.
    static std::vector<std::string> s_effectKeyVector;
    static std::vector<std::string> s_effectVector;
    static std::string s_currentBGMusic;
    static int s_bgMusicEffectId;
    static bool s_bgMusicIsPlaying;
    static bool s_bgMusicChanged;
    static float s_bgMusicVolume;
    // -1 until first read, then 0 or 1.
    static int s_bgMusicMute;
    static int s_effectMute;
};
