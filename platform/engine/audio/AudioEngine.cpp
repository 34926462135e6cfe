/*
 * Keeps the book of live sounds and turns the game's requests into calls on one AudioBackend. All
 * state sits in a single World: the backend, the device state, the sounds by id, the loaded file
 * names and the settings. play2d() opens the device if needed, loads the file, starts a voice and
 * records it; the steering calls look the id up first, so an unknown id ends there. Once a frame
 * update() collects the ended voices, restarts those set to loop and calls the finish callbacks of
 * the rest.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "engine/audio/NullAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace engine {
namespace {

const char* const kTag = "AudioEngine";

struct Sound {
    std::string filePath;
    bool loop = false;
    float volume = 1.0f;
    AudioState state = AudioState::PLAYING;
    AudioEngine::FinishCallback onFinish;
};

struct Settings {
    int maxInstances = AudioEngine::DEFAULT_MAX_INSTANCES;
    float masterVolume = 1.0f;
    float masterEffectVolume = 1.0f;
    int sparedId = AudioEngine::INVALID_AUDIO_ID;
};

// Failed is kept apart from Closed so that a device that would not open is not tried again on each
// play; setBackend() and end() go back to Closed, which allows a new try.
enum class DeviceState { Closed, Open, Failed };

struct World {
    std::unique_ptr<AudioBackend> backend;
    DeviceState device = DeviceState::Closed;
    // An id is in here from a successful start until stop() or the update() that sees its end, so
    // paused sounds count too. An entry implies a backend with an open device, which is why code
    // that finds one uses the backend unchecked.
    std::map<int, Sound> sounds;
    std::set<std::string> loaded;  // files the backend holds decoded
    Settings settings;
    // end() leaves this alone, so numbering carries on afterwards instead of starting at 0 again.
    int nextId = 0;
    bool frameHooked = false;
};

// Never destroyed: closing the device from a static destructor would race SDL's own shutdown.
// A program that wants the device closed calls AudioEngine::end().
World& world() {
    static World* instance = new World();
    return *instance;
}

float clampVolume(float volume) {
    // NaN reads as silence.
    if (!(volume >= 0.0f)) {
        return 0.0f;
    }
    return std::min(volume, 1.0f);
}

// With volume 0.5, master 0.8 and effect volume 0.5 a sound plays at 0.5 x 0.8 x 0.5 = 0.2, while
// the spared one plays at 0.4. Only this product goes to the backend; sound.volume stays as set,
// so getVolume() does not show the masters.
float gainOf(int id, const Sound& sound) {
    const Settings& settings = world().settings;
    float gain = sound.volume * settings.masterVolume;
    if (id != settings.sparedId) {
        gain *= settings.masterEffectVolume;
    }
    return gain;
}

// Needed after each change of a setting that gainOf() reads. Before any sound has started the map
// is empty, so a backend that does not exist yet is not touched.
void applyGains() {
    World& w = world();
    for (const auto& [id, sound] : w.sounds) {
        w.backend->setGain(id, gainOf(id, sound));
    }
}

// Finish callbacks reach the game once a frame, from the director's scheduler. A system-priority
// update survives the scheduler being cleared between scenes.
void hookIntoFrames() {
    World& w = world();
    if (w.frameHooked) {
        return;
    }
    Director::getInstance()->getScheduler()->scheduleUpdate(&w, kPrioritySystem, false,
                                                            [](float) { AudioEngine::update(); });
    w.frameHooked = true;
}

void unhookFromFrames() {
    World& w = world();
    if (w.frameHooked) {
        Director::getInstance()->getScheduler()->unscheduleUpdate(&w);
        w.frameHooked = false;
    }
}

// Opening is put off to the first use. If no backend was set, the silent one is created here. The
// voice limit is passed on now because setMaxAudioInstance() forwards it only to an open device.
bool ensureOpen() {
    World& w = world();
    if (w.device == DeviceState::Open) {
        return true;
    }
    if (w.device == DeviceState::Failed) {
        return false;
    }
    if (!w.backend) {
        w.backend = std::make_unique<NullAudioBackend>();
    }
    std::string error;
    if (!w.backend->open(&error)) {
        // Logged once: without a device every later play quietly gets an invalid id.
        ENGINE_LOGE(kTag, "no audio device, sound is off: %s", error.c_str());
        w.device = DeviceState::Failed;
        return false;
    }
    w.backend->reserveVoices(w.settings.maxInstances);
    w.device = DeviceState::Open;
    hookIntoFrames();
    return true;
}

bool ensureLoaded(const std::string& filePath) {
    World& w = world();
    if (w.loaded.count(filePath) != 0) {
        return true;
    }
    std::string error;
    if (!w.backend->load(filePath, &error)) {
        ENGINE_LOGE(kTag, "cannot play %s: %s", filePath.c_str(), error.c_str());
        return false;
    }
    w.loaded.insert(filePath);
    return true;
}

Sound* find(int id) {
    auto it = world().sounds.find(id);
    return it == world().sounds.end() ? nullptr : &it->second;
}

bool isKept(int id, const std::vector<int>& keptIds) {
    return std::find(keptIds.begin(), keptIds.end(), id) != keptIds.end();
}

// A copy of the ids, since stop() erases from the map that the callers would otherwise be walking.
std::vector<int> liveIds() {
    std::vector<int> ids;
    for (const auto& entry : world().sounds) {
        ids.push_back(entry.first);
    }
    return ids;
}

}  // namespace

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    World& w = world();
    if (w.backend) {
        // The stops must go to the old backend, before it is replaced. The settings and the frame
        // hook stay, and the new backend is opened at its next use.
        stopAll();
        if (w.device == DeviceState::Open) {
            w.backend->close();
        }
    }
    w.sounds.clear();
    w.loaded.clear();
    w.backend = std::move(backend);
    w.device = DeviceState::Closed;
}

bool AudioEngine::lazyInit() {
    return ensureOpen();
}

// Unlike setBackend() this also resets the settings and removes the frame update; a later play
// runs on a new NullAudioBackend unless a backend is set first.
void AudioEngine::end() {
    World& w = world();
    if (w.backend && w.device == DeviceState::Open) {
        w.backend->close();
    }
    w.backend.reset();
    unhookFromFrames();
    w.device = DeviceState::Closed;
    w.sounds.clear();
    w.loaded.clear();
    w.settings = Settings();
}

void AudioEngine::preload(const std::string& filePath, PreloadCallback callback) {
    bool ok = false;
    if (ensureOpen()) {
        ok = ensureLoaded(filePath);
    }
    if (callback) {
        callback(ok);
    }
}

int AudioEngine::play2d(const std::string& filePath, bool loop, float volume, bool asMusic) {
    if (!ensureOpen()) {
        return INVALID_AUDIO_ID;
    }
    World& w = world();
    if (static_cast<int>(w.sounds.size()) >= w.settings.maxInstances) {
        ENGINE_LOGW(kTag, "cannot play %s: already %d sounds at once", filePath.c_str(),
                    w.settings.maxInstances);
        return INVALID_AUDIO_ID;
    }
    if (!ensureLoaded(filePath)) {
        return INVALID_AUDIO_ID;
    }
    // The id is needed before the start, for the gain depends on whether it is the spared one.
    // nextId moves on only after success, so a failed start leaves the number for the next try.
    int id = w.nextId;
    // Music is spared from the start, so music begun while effects are muted is still heard.
    int sparedBefore = w.settings.sparedId;
    if (asMusic) {
        w.settings.sparedId = id;
    }
    Sound sound;
    sound.filePath = filePath;
    sound.loop = loop;
    sound.volume = clampVolume(volume);
    if (!w.backend->start(id, filePath, loop, gainOf(id, sound))) {
        w.settings.sparedId = sparedBefore;
        ENGINE_LOGW(kTag, "cannot play %s: no free voice", filePath.c_str());
        return INVALID_AUDIO_ID;
    }
    // Ids are not reused (for two billion plays), so a stale id cannot steer a newer sound.
    w.nextId = id == std::numeric_limits<int>::max() ? 0 : id + 1;
    w.sounds.emplace(id, std::move(sound));
    // The earlier music has just lost its exemption, so its gain must be sent again. With the
    // effect volume at 0.25, music at volume 1 and master 1 drops from 1 to 0.25.
    if (asMusic && sparedBefore != id) {
        applyGains();
    }
    return id;
}

void AudioEngine::pause(int audioId) {
    Sound* sound = find(audioId);
    if (sound != nullptr && sound->state == AudioState::PLAYING) {
        world().backend->pause(audioId);
        sound->state = AudioState::PAUSED;
    }
}

void AudioEngine::resume(int audioId) {
    Sound* sound = find(audioId);
    if (sound != nullptr && sound->state == AudioState::PAUSED) {
        world().backend->resume(audioId);
        sound->state = AudioState::PLAYING;
    }
}

void AudioEngine::stop(int audioId) {
    World& w = world();
    auto it = w.sounds.find(audioId);
    if (it == w.sounds.end()) {
        return;
    }
    w.backend->stop(audioId);
    w.sounds.erase(it);
}

void AudioEngine::pauseAll() {
    pauseAllExcept({});
}

void AudioEngine::resumeAll() {
    resumeAllExcept({});
}

void AudioEngine::stopAll() {
    stopAllExcept({});
}

void AudioEngine::pauseAllExcept(const std::vector<int>& keptIds) {
    for (int id : liveIds()) {
        if (!isKept(id, keptIds)) {
            pause(id);
        }
    }
}

// resume() takes any paused sound, so this also wakes those the game had paused one by one.
void AudioEngine::resumeAllExcept(const std::vector<int>& keptIds) {
    for (int id : liveIds()) {
        if (!isKept(id, keptIds)) {
            resume(id);
        }
    }
}

void AudioEngine::stopAllExcept(const std::vector<int>& keptIds) {
    for (int id : liveIds()) {
        if (!isKept(id, keptIds)) {
            stop(id);
        }
    }
}

AudioState AudioEngine::getState(int audioId) {
    const Sound* sound = find(audioId);
    return sound == nullptr ? AudioState::ERROR : sound->state;
}

void AudioEngine::setVolume(int audioId, float volume) {
    Sound* sound = find(audioId);
    if (sound == nullptr) {
        return;
    }
    sound->volume = clampVolume(volume);
    world().backend->setGain(audioId, gainOf(audioId, *sound));
}

float AudioEngine::getVolume(int audioId) {
    const Sound* sound = find(audioId);
    return sound == nullptr ? 0.0f : sound->volume;
}

// An unchanged flag is not sent on. If a one-shot voice has already ended when looping is turned
// on, update() sees the flag and starts it again.
void AudioEngine::setLoop(int audioId, bool loop) {
    Sound* sound = find(audioId);
    if (sound == nullptr || sound->loop == loop) {
        return;
    }
    sound->loop = loop;
    world().backend->setLoop(audioId, loop);
}

bool AudioEngine::isLoop(int audioId) {
    const Sound* sound = find(audioId);
    return sound != nullptr && sound->loop;
}

float AudioEngine::getDuration(int audioId) {
    const Sound* sound = find(audioId);
    if (sound == nullptr) {
        return TIME_UNKNOWN;
    }
    float seconds = world().backend->getDuration(sound->filePath);
    return seconds < 0.0f ? TIME_UNKNOWN : seconds;
}

float AudioEngine::getCurrentTime(int audioId) {
    if (find(audioId) == nullptr) {
        return TIME_UNKNOWN;
    }
    float seconds = world().backend->getPosition(audioId);
    return seconds < 0.0f ? TIME_UNKNOWN : seconds;
}

// Replaces any earlier callback. It can be set right after play2d() without missing the end, as
// ended sounds leave the map only in update().
void AudioEngine::setFinishCallback(int audioId, FinishCallback callback) {
    Sound* sound = find(audioId);
    if (sound != nullptr) {
        sound->onFinish = std::move(callback);
    }
}

void AudioEngine::uncache(const std::string& filePath) {
    World& w = world();
    for (int id : liveIds()) {
        if (w.sounds.at(id).filePath == filePath) {
            stop(id);
        }
    }
    // The voices are stopped first, so none is still playing the file when the backend unloads it.
    if (w.loaded.erase(filePath) != 0) {
        w.backend->unload(filePath);
    }
}

void AudioEngine::uncacheAll() {
    World& w = world();
    stopAll();
    if (!w.loaded.empty()) {
        w.backend->unloadAll();
        w.loaded.clear();
    }
}

bool AudioEngine::setMaxAudioInstance(int maxInstances) {
    if (maxInstances < 1) {
        return false;
    }
    World& w = world();
    // Lowering the limit stops nothing: with 10 sounds live and a new limit of 4, plays are
    // refused until fewer than 4 remain.
    w.settings.maxInstances = maxInstances;
    if (w.device == DeviceState::Open) {
        w.backend->reserveVoices(maxInstances);
    }
    return true;
}

int AudioEngine::getMaxAudioInstance() {
    return world().settings.maxInstances;
}

int AudioEngine::getPlayingAudioCount() {
    return static_cast<int>(world().sounds.size());
}

// Sound ids start at 0, so passing INVALID_AUDIO_ID spares no sound.
void AudioEngine::setMasterEffectVolume(float volume, int sparedId) {
    Settings& settings = world().settings;
    settings.masterEffectVolume = clampVolume(volume);
    settings.sparedId = sparedId;
    applyGains();
}

float AudioEngine::getMasterEffectVolume() {
    return world().settings.masterEffectVolume;
}

void AudioEngine::setMasterEffectSparedId(int sparedId) {
    world().settings.sparedId = sparedId;
    applyGains();
}

int AudioEngine::getMasterEffectSparedId() {
    return world().settings.sparedId;
}

void AudioEngine::setMasterVolume(float volume) {
    world().settings.masterVolume = clampVolume(volume);
    applyGains();
}

float AudioEngine::getMasterVolume() {
    return world().settings.masterVolume;
}

void AudioEngine::update() {
    World& w = world();
    if (!w.backend || w.device != DeviceState::Open) {
        return;
    }
    std::vector<std::pair<int, Sound>> ended;
    for (int id : w.backend->takeFinished()) {
        auto it = w.sounds.find(id);
        if (it == w.sounds.end()) {
            continue;
        }
        Sound& sound = it->second;
        // Looping was switched on after a one-shot start: go round again.
        if (sound.loop && w.backend->start(id, sound.filePath, true, gainOf(id, sound))) {
            continue;
        }
        // Also reached when a looping sound could not be started again; it then ends like any
        // other. The entry is erased before its callback runs, so inside the callback the id is
        // already unknown and its place is free for a new play.
        ended.emplace_back(id, std::move(sound));
        w.sounds.erase(it);
    }
    // Callbacks last: they may play, stop or uncache.
    for (auto& [id, sound] : ended) {
        if (sound.onFinish) {
            sound.onFinish(id, sound.filePath);
        }
    }
}

}  // namespace engine
