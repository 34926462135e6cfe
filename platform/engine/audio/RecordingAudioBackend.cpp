/*
 * Stands in for real sound by keeping voices in memory: requests to open, close, load, unload or
 * control a voice each add a line to the call log, then update state that a test can read back. A
 * path must be loaded before a start on it succeeds, and the voice then lives until stop, finish
 * or close removes it. Only finish queues the id for takeFinished, which hands the queue over and
 * empties it.
 */
#include "engine/audio/RecordingAudioBackend.h"

#include <cstdio>

namespace engine {
namespace {

// Fixed two decimals keep log lines comparable as plain text: 0.5 becomes "0.50". The voice itself
// keeps the unrounded gain.
std::string gainText(float gain) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(gain));
    return text;
}

}  // namespace

void RecordingAudioBackend::finish(int id) {
    // Only a live voice is reported, so finishing an id twice, or after stop, queues nothing more.
    if (voices_.erase(id) != 0) {
        finished_.push_back(id);
    }
}

bool RecordingAudioBackend::open(std::string* error) {
    record("open");
    if (!openError_.empty()) {
        *error = openError_;
        return false;
    }
    open_ = true;
    return true;
}

void RecordingAudioBackend::close() {
    record("close");
    // The test's set-up (durations, positions, errors, voice limit) and the call log survive
    // closing, so the log can still be read afterwards.
    voices_.clear();
    loaded_.clear();
    finished_.clear();
    open_ = false;
}

bool RecordingAudioBackend::load(const std::string& path, std::string* error) {
    record("load " + path);
    auto failure = loadErrors_.find(path);
    if (failure != loadErrors_.end()) {
        *error = failure->second;
        return false;
    }
    loaded_.insert(path);
    return true;
}

void RecordingAudioBackend::unload(const std::string& path) {
    record("unload " + path);
    loaded_.erase(path);
}

void RecordingAudioBackend::unloadAll() {
    record("unloadAll");
    loaded_.clear();
}

bool RecordingAudioBackend::start(int id, const std::string& path, bool loop, float gain) {
    record("start " + std::to_string(id) + " " + path + " loop=" + (loop ? "1" : "0") +
           " gain=" + gainText(gain));
    // The request is already logged at this point, so refused starts appear in the log too.
    if (loaded_.count(path) == 0) {
        return false;
    }
    // A negative limit means none. With a limit of 2, a third start fails while two voices live,
    // paused ones included.
    if (voiceLimit_ >= 0 && static_cast<int>(voices_.size()) >= voiceLimit_) {
        return false;
    }
    Voice voice;
    voice.path = path;
    voice.loop = loop;
    voice.gain = gain;
    voices_[id] = voice;
    return true;
}

void RecordingAudioBackend::pause(int id) {
    record("pause " + std::to_string(id));
    auto it = voices_.find(id);
    if (it != voices_.end()) {
        it->second.paused = true;
    }
}

void RecordingAudioBackend::resume(int id) {
    record("resume " + std::to_string(id));
    auto it = voices_.find(id);
    if (it != voices_.end()) {
        it->second.paused = false;
    }
}

void RecordingAudioBackend::stop(int id) {
    record("stop " + std::to_string(id));
    voices_.erase(id);
}

void RecordingAudioBackend::setGain(int id, float gain) {
    record("gain " + std::to_string(id) + " " + gainText(gain));
    auto it = voices_.find(id);
    if (it != voices_.end()) {
        it->second.gain = gain;
    }
}

void RecordingAudioBackend::setLoop(int id, bool loop) {
    record("loop " + std::to_string(id) + (loop ? " 1" : " 0"));
    auto it = voices_.find(id);
    if (it != voices_.end()) {
        it->second.loop = loop;
    }
}

float RecordingAudioBackend::getDuration(const std::string& path) {
    auto it = durations_.find(path);
    return it == durations_.end() ? -1.0f : it->second;
}

float RecordingAudioBackend::getPosition(int id) {
    auto it = positions_.find(id);
    return it == positions_.end() ? 0.0f : it->second;
}

void RecordingAudioBackend::reserveVoices(int count) {
    reserved_ = count;
}

std::vector<int> RecordingAudioBackend::takeFinished() {
    std::vector<int> ids;
    // Swapping leaves the member empty, so each ending is handed out once.
    ids.swap(finished_);
    return ids;
}

}  // namespace engine
