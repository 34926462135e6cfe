/*
 * Plays the part of a sound device by bookkeeping alone: a started one-shot id goes straight into
 * the finished queue, a looping id waits in a set until stop() or setLoop(false), and
 * takeFinished() hands the queue over. Files are looked up but not decoded.
 */
#include "engine/audio/NullAudioBackend.h"

#include <algorithm>

#include "engine/data/FileUtils.h"

namespace engine {

bool NullAudioBackend::open(std::string* /*error*/) {
    return true;
}

void NullAudioBackend::close() {
    loaded_.clear();
    looping_.clear();
    finished_.clear();
}

bool NullAudioBackend::load(const std::string& path, std::string* error) {
    if (loaded_.count(path) != 0) {
        return true;
    }
    if (FileUtils::getInstance()->fullPathForFilename(path).empty()) {
        *error = "file not found";
        return false;
    }
    loaded_.insert(path);
    return true;
}

void NullAudioBackend::unload(const std::string& path) {
    loaded_.erase(path);
}

void NullAudioBackend::unloadAll() {
    loaded_.clear();
}

bool NullAudioBackend::start(int id, const std::string& path, bool loop, float /*gain*/) {
    if (loaded_.count(path) == 0) {
        return false;
    }
    if (loop) {
        looping_.insert(id);
    } else {
        finished_.push_back(id);
    }
    return true;
}

void NullAudioBackend::pause(int /*id*/) {}

void NullAudioBackend::resume(int /*id*/) {}

void NullAudioBackend::stop(int id) {
    looping_.erase(id);
    // The id leaves the queue as well, since a stopped voice must not be reported as finished.
    finished_.erase(std::remove(finished_.begin(), finished_.end(), id), finished_.end());
}

void NullAudioBackend::setGain(int /*id*/, float /*gain*/) {}

void NullAudioBackend::setLoop(int id, bool loop) {
    // A pass of nothing is over at once.
    if (!loop && looping_.erase(id) != 0) {
        // Reached only by an id that was looping, so a repeated call or a one-shot voice adds no
        // second report.
        finished_.push_back(id);
    }
}

float NullAudioBackend::getDuration(const std::string& /*path*/) {
    return -1.0f;
}

float NullAudioBackend::getPosition(int /*id*/) {
    return 0.0f;
}

void NullAudioBackend::reserveVoices(int /*count*/) {}

std::vector<int> NullAudioBackend::takeFinished() {
    std::vector<int> finished;
    // Swapping empties the queue, so each end is reported once.
    finished.swap(finished_);
    return finished;
}

}  // namespace engine
