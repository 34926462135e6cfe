#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

// A backend that plays nothing and writes down what it was asked, for tests of code that plays
// sound. Every file loads unless told otherwise; voices end only when finish() says so.
// The call log reads like "start 3 sound/put.mp3 loop=0 gain=0.50".
class RecordingAudioBackend : public AudioBackend {
public:
    struct Voice {
        std::string path;
        bool loop = false;
        float gain = 1.0f;
        bool paused = false;
    };

    // Test set-up.
    void failOpen(const std::string& reason) { openError_ = reason; }
    void failLoad(const std::string& path, const std::string& reason) {
        loadErrors_[path] = reason;
    }
    void setDuration(const std::string& path, float seconds) { durations_[path] = seconds; }
    void setPosition(int id, float seconds) { positions_[id] = seconds; }
    // Voices beyond this many at once are refused (no limit by default).
    void setVoiceLimit(int count) { voiceLimit_ = count; }
    // The voice ends as if it had played through; AudioEngine hears of it at its next update().
    void finish(int id);

    // What happened.
    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    const std::map<int, Voice>& voices() const { return voices_; }
    const std::set<std::string>& loaded() const { return loaded_; }
    bool isOpen() const { return open_; }
    int reservedVoices() const { return reserved_; }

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

private:
    void record(const std::string& call) { calls_.push_back(call); }

    std::string openError_;
    std::map<std::string, std::string> loadErrors_;
    std::map<std::string, float> durations_;
    std::map<int, float> positions_;
    int voiceLimit_ = -1;

    std::vector<std::string> calls_;
    std::map<int, Voice> voices_;
    std::set<std::string> loaded_;
    std::vector<int> finished_;
    bool open_ = false;
    int reserved_ = 0;
};

}  // namespace engine
