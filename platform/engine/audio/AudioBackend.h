#pragma once

#include <string>
#include <vector>

namespace engine {

// What AudioEngine needs from a sound device: decoded files kept by path, and voices started and
// steered by the ids AudioEngine hands out. Paths are the game's file names; a backend finds the
// files itself. Everything here is called on the main thread only; a backend whose device
// reports from another thread queues those reports for takeFinished().
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Opens the device. False (with the reason in `error`) when there is none to play on.
    virtual bool open(std::string* error) = 0;
    // Stops every voice, frees every decoded file and closes the device.
    virtual void close() = 0;

    // Reads and decodes the file once. False (with the reason in `error`) when it cannot.
    virtual bool load(const std::string& path, std::string* error) = 0;
    virtual void unload(const std::string& path) = 0;
    virtual void unloadAll() = 0;

    // Starts a loaded file as voice `id` at `gain` (0..1). False when no voice can be had.
    virtual bool start(int id, const std::string& path, bool loop, float gain) = 0;
    virtual void pause(int id) = 0;
    virtual void resume(int id) = 0;
    // A stopped voice is never reported by takeFinished().
    virtual void stop(int id) = 0;
    virtual void setGain(int id, float gain) = 0;
    // A looping voice told to stop looping ends after its current pass.
    virtual void setLoop(int id, bool loop) = 0;

    // Seconds; negative when unknown.
    virtual float getDuration(const std::string& path) = 0;
    virtual float getPosition(int id) = 0;

    // Makes room for at least `count` voices at once.
    virtual void reserveVoices(int count) = 0;

    // Ids of voices that reached their end since the last call, in the order they ended.
    virtual std::vector<int> takeFinished() = 0;
};

}  // namespace engine
