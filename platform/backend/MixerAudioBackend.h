#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;

namespace engine::backend {

// Plays through SDL2_mixer: every file (found and read through FileUtils) is decoded whole into
// a chunk (WAV, MP3, OGG), every voice is a mixer channel. Runs headless on SDL's dummy audio
// driver. Only one may be open at a time (the mixer's channel-finished hook is global).
class MixerAudioBackend : public AudioBackend {
public:
    MixerAudioBackend() = default;
    ~MixerAudioBackend() override;
    MixerAudioBackend(const MixerAudioBackend&) = delete;
    MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

    bool open(std::string* error) override;
    void close() override;

    bool load(const std::string& path, std::string* error) override;
    void unload(const std::string& path) override;
    void unloadAll() override;

    bool start(int id, const std::string& path, bool loop, float gain) override;
    void pause(int id) override;
    void resume(int id) override;
    void stop(int id) override;
    void setGain(int id, float gain) override;
    void setLoop(int id, bool loop) override;

    float getDuration(const std::string& path) override;
    float getPosition(int id) override;

    void reserveVoices(int count) override;

    std::vector<int> takeFinished() override;

    // The mixer's hook; runs on the audio thread (or inside a halt on the main thread).
    void onChannelFinished(int channel);

private:
    using Clock = std::chrono::steady_clock;

    struct Voice {
        int channel = -1;
        std::string path;
        bool loop = false;
        bool paused = false;
        Clock::time_point startedAt;  // moved forward by the time spent paused
        Clock::time_point pausedAt;
    };

    struct Chunk {
        Mix_Chunk* chunk = nullptr;
        float seconds = 0.0f;
    };

    // The voice's channel when the voice still owns it (it may have ended on the audio thread).
    int ownedChannel(int id);
    void haltVoices(const std::string& path);
    void freeChunks();

    bool open_ = false;
    int channelCount_ = 0;
    int bytesPerSecond_ = 0;
    std::map<std::string, Chunk> chunks_;
    std::unordered_map<int, Voice> voices_;

    // Shared with the audio thread. Never held across a mixer call: the mixer calls back into
    // onChannelFinished with its own lock held.
    std::mutex mutex_;
    std::vector<int> channelOwner_;  // voice id per channel, -1 when free
    std::vector<int> finished_;
};

}  // namespace engine::backend
