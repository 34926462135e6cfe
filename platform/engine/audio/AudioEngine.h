#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

enum class AudioState { ERROR = -1, INITIALIZING, PLAYING, PAUSED };

// The game's sound player: every sound started gets an id to steer it by. Main thread only.
// File names go through FileUtils' search paths; a file is cached under the name it was played
// by. A file that is missing or cannot be decoded gets
// INVALID_AUDIO_ID and one log line (tag "AudioEngine"); an unknown id reads as ERROR and every
// call on it does nothing.
//
// Loudness of a sound = its own volume x the master volume x the master effect volume, except
// for the one spared id (the background music), which the master effect volume leaves alone.
class AudioEngine {
public:
    static constexpr int INVALID_AUDIO_ID = -1;
    static constexpr float TIME_UNKNOWN = -1.0f;
    static constexpr int DEFAULT_MAX_INSTANCES = 32;

    using FinishCallback = std::function<void(int audioId, const std::string& filePath)>;
    using PreloadCallback = std::function<void(bool isSuccess)>;

    // Plays through `backend` from now on (stopping whatever the old one played). Without a call,
    // the null device is used, which sounds nothing; the program installs its real one.
    static void setBackend(std::unique_ptr<AudioBackend> backend);
    // Opens the device now instead of at the first sound; false when there is none.
    static bool lazyInit();
    // Stops everything, frees every file, closes the device and forgets every setting.
    static void end();

    // Decodes the file ahead of its first play; the callback (optional) runs before returning.
    static void preload(const std::string& filePath, PreloadCallback callback = nullptr);
    // A sound played as music becomes the one the master effect volume spares. Files decode
    // before this returns, so a new sound is PLAYING at once (INITIALIZING is never seen).
    static int play2d(const std::string& filePath, bool loop = false, float volume = 1.0f,
                      bool asMusic = false);

    static void pause(int audioId);
    static void resume(int audioId);
    // Ends the sound at once; its finish callback is not called.
    static void stop(int audioId);
    static void pauseAll();
    static void resumeAll();
    static void stopAll();
    static void pauseAllExcept(const std::vector<int>& keptIds);
    static void resumeAllExcept(const std::vector<int>& keptIds);
    static void stopAllExcept(const std::vector<int>& keptIds);

    static AudioState getState(int audioId);
    // Volumes are clamped to 0..1.
    static void setVolume(int audioId, float volume);
    // 0 for an unknown id.
    static float getVolume(int audioId);
    static void setLoop(int audioId, bool loop);
    static bool isLoop(int audioId);
    // Seconds; TIME_UNKNOWN for an unknown id.
    static float getDuration(int audioId);
    static float getCurrentTime(int audioId);

    // Runs on the main thread (from update()) when the sound ends by itself, not when stopped.
    static void setFinishCallback(int audioId, FinishCallback callback);

    // Stops every sound of the file and frees it.
    static void uncache(const std::string& filePath);
    static void uncacheAll();

    // Sounds beyond this many at once are refused. False for a count below 1.
    static bool setMaxAudioInstance(int maxInstances);
    static int getMaxAudioInstance();
    static int getPlayingAudioCount();

    // Scales every sound but `sparedId`; the spared id stays until set again.
    static void setMasterEffectVolume(float volume, int sparedId);
    static float getMasterEffectVolume();
    static void setMasterEffectSparedId(int sparedId);
    static int getMasterEffectSparedId();
    // Scales every sound, the spared one included.
    static void setMasterVolume(float volume);
    static float getMasterVolume();

    // Delivers finish callbacks for sounds that ended. Called once a frame by the director; safe
    // to call any time on the main thread.
    static void update();
};

}  // namespace engine
