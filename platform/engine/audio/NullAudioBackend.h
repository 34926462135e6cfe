#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

// The device AudioEngine plays on until a program installs a real one: it always opens and
// sounds nothing. A file loads when FileUtils finds it, so a missing sound is still reported. A
// sound ends at once (reported by the next takeFinished()), so callers waiting for its end go on
// and voices never pile up; a looping one runs until it is stopped or told to stop looping.
class NullAudioBackend : public AudioBackend {
public:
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
    std::set<std::string> loaded_;
    std::set<int> looping_;
    std::vector<int> finished_;
};

}  // namespace engine
