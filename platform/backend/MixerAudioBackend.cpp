/*
 * Plays sounds by voice id on mixer channels, from chunks decoded once per path. load fills
 * chunks_, start claims a free channel for an id and plays the chunk on it, and the other
 * per-voice calls find the channel again through the id. Two threads meet here: mutex_ guards
 * channelOwner_ and finished_, while voices_ and chunks_ have no lock and belong to the calling
 * thread. When a sound ends, the hook frees its channel and queues the id, but the voice entry
 * stays until takeFinished collects it. Nothing loads or starts before open has succeeded.
 */
#include "backend/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"

namespace engine::backend {
namespace {

const char* const kTag = "AudioEngine";

// Device format: CD rate, stereo; 1024-frame buffers keep the latency near 23 ms.
constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
constexpr int kBufferFrames = 1024;
constexpr int kInitialVoices = 16;

// The mixer's finished hook is a plain function; it reaches the open backend through here.
// Never destroyed, as the audio thread may still call in while the process exits.
std::mutex& routeMutex() {
    static std::mutex* mutex = new std::mutex();
    return *mutex;
}

// Returns the slot itself, so open and close assign through it. Read or write it only with
// routeMutex held.
MixerAudioBackend*& openBackend() {
    static MixerAudioBackend* backend = nullptr;
    return backend;
}

void SDLCALL channelFinishedHook(int channel) {
    // Held for the whole report, so close cannot clear the pointer and go on tearing down while
    // onChannelFinished runs. The order is routeMutex first, then the backend's mutex_.
    std::lock_guard<std::mutex> lock(routeMutex());
    if (openBackend() != nullptr) {
        openBackend()->onChannelFinished(channel);
    }
}

// Gain 1 gives MIX_MAX_VOLUME (128), 0.5 gives 64 and 0.3 gives 38 (38.4 rounded). There is no
// clamp here: Mix_Volume caps larger values and takes a negative one as a query that changes
// nothing.
int mixerVolume(float gain) {
    return static_cast<int>(std::lround(gain * MIX_MAX_VOLUME));
}

// No sound card: ALSA's library would print its own complaints before our one line says so.
bool hasNoSoundCard() {
    std::FILE* cards = std::fopen("/proc/asound/cards", "r");
    // An absent or unreadable list counts as no card, and so does an empty one below.
    if (cards == nullptr) {
        return true;
    }
    char line[128] = {};
    const bool none = std::fgets(line, sizeof line, cards) == nullptr ||
                      std::strstr(line, "no soundcards") != nullptr;
    std::fclose(cards);
    return none;
}

// SDL's own choice, except that without a sound card only the sound servers are tried (one
// may still play over the network); SDL_AUDIODRIVER, when set, always decides.
bool initAudioDriver(std::string* error) {
    const char* chosen = std::getenv("SDL_AUDIODRIVER");
    // An empty variable counts as unset.
    if ((chosen != nullptr && *chosen != '\0') || !hasNoSoundCard()) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            *error = SDL_GetError();
            return false;
        }
        return true;
    }
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        const std::string driver = SDL_GetAudioDriver(i);
        if (driver != "pulseaudio" && driver != "pipewire") {
            continue;
        }
        // The hint steers the next init to this one driver; after a success it stays set.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, driver.c_str());
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            return true;
        }
    }
    // Clear the last name tried, so it does not steer a later init.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, nullptr);
    *error = "no sound card and no sound server";
    return false;
}

}  // namespace

MixerAudioBackend::~MixerAudioBackend() {
    close();
}

bool MixerAudioBackend::open(std::string* error) {
    if (open_) {
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(routeMutex());
        if (openBackend() != nullptr) {
            *error = "another mixer backend is open";
            return false;
        }
    }
    if (!initAudioDriver(error)) {
        return false;
    }
    // A missing MP3 decoder is only logged, because files in other formats can still load.
    int decoders = Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if ((decoders & MIX_INIT_MP3) == 0) {
        ENGINE_LOGW(kTag, "no MP3 decoder: %s", Mix_GetError());
    }
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kOutputChannels, kBufferFrames) != 0) {
        *error = Mix_GetError();
        // Undo the earlier steps in reverse order, so that a failed open leaves nothing running
        // and can be tried again.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    // The device may run at another rate or channel count than asked for, and chunks are converted
    // to what it really uses, so durations need the queried values. At 44100 Hz, stereo, 16 bits
    // this is 44100 * 2 * 2 = 176400 bytes per second.
    Mix_QuerySpec(&frequency, &format, &channels);
    bytesPerSecond_ = frequency * channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
    {
        std::lock_guard<std::mutex> lock(routeMutex());
        openBackend() = this;
    }
    Mix_ChannelFinished(&channelFinishedHook);
    // Must be set before reserveVoices, which returns at once while the backend is closed. The
    // zero count makes sure the first allocation is not skipped as already big enough.
    open_ = true;
    channelCount_ = 0;
    reserveVoices(kInitialVoices);
    return true;
}

void MixerAudioBackend::close() {
    if (!open_) {
        return;
    }
    // Unhooked before the halt below, so the voices it cuts off are not reported as finished.
    Mix_ChannelFinished(nullptr);
    {
        std::lock_guard<std::mutex> lock(routeMutex());
        openBackend() = nullptr;
    }
    Mix_HaltChannel(-1);
    // The mixer plays straight from chunk memory, so the chunks go only after every channel is
    // halted, and while the device is still open.
    freeChunks();
    voices_.clear();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        channelOwner_.clear();
        finished_.clear();
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
    channelCount_ = 0;
}

bool MixerAudioBackend::load(const std::string& path, std::string* error) {
    // The key is the path as given, not the resolved one, so two spellings of one file are decoded
    // twice.
    if (chunks_.count(path) != 0) {
        return true;
    }
    if (!open_) {
        *error = "audio device is not open";
        return false;
    }
    FileUtils* files = FileUtils::getInstance();
    std::string fullPath = files->fullPathForFilename(path);
    if (fullPath.empty()) {
        *error = "file not found";
        return false;
    }
    Data bytes = files->getDataFromFile(fullPath, FileUtils::kMaxAudioFileBytes);
    // SDL_RWFromConstMem takes the size as an int, hence the upper limit.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) {
        *error = bytes.empty() ? "empty or unreadable file" : "file too large";
        return false;
    }
    // The chunk is decoded whole, so the bytes may go once it is made.
    SDL_RWops* memory = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (memory == nullptr) {
        *error = SDL_GetError();
        return false;
    }
    // The 1 hands the stream over: the mixer closes it, also when decoding fails.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(memory, 1);
    if (chunk == nullptr) {
        *error = std::string("cannot decode: ") + Mix_GetError();
        return false;
    }
    Chunk entry;
    entry.chunk = chunk;
    // alen counts bytes in the device format: 352800 bytes at 176400 per second last 2 seconds.
    entry.seconds = bytesPerSecond_ > 0 ? static_cast<float>(chunk->alen) / bytesPerSecond_ : 0.0f;
    chunks_.emplace(path, entry);
    return true;
}

void MixerAudioBackend::unload(const std::string& path) {
    auto it = chunks_.find(path);
    if (it == chunks_.end()) {
        return;
    }
    // No voice may outlive its chunk: setLoop and getPosition index chunks_ by the voice's path,
    // which would insert an empty entry for a missing one.
    haltVoices(path);
    Mix_FreeChunk(it->second.chunk);
    chunks_.erase(it);
}

void MixerAudioBackend::unloadAll() {
    for (const auto& entry : chunks_) {
        haltVoices(entry.first);
    }
    freeChunks();
}

bool MixerAudioBackend::start(int id, const std::string& path, bool loop, float gain) {
    auto chunk = chunks_.find(path);
    if (!open_ || chunk == chunks_.end()) {
        return false;
    }
    // Restarting an id first frees its old channel, which the search below can then pick. If the
    // start fails later, the old voice is gone all the same.
    stop(id);
    int channel = -1;
    {
        // Claim the channel before it plays, so even a very short sound's end finds its owner.
        std::lock_guard<std::mutex> lock(mutex_);
        for (int c = 0; c < static_cast<int>(channelOwner_.size()); ++c) {
            // A negative owner means free, so voice ids must be zero or more.
            if (channelOwner_[c] < 0) {
                channel = c;
                channelOwner_[c] = id;
                break;
            }
        }
    }
    if (channel < 0) {
        return false;
    }
    // Volume belongs to the channel and outlasts a sound, so it is set before playing, or the
    // start would be heard at the previous voice's level.
    Mix_Volume(channel, mixerVolume(gain));
    if (Mix_PlayChannel(channel, chunk->second.chunk, loop ? -1 : 0) < 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (channelOwner_[channel] == id) {
            channelOwner_[channel] = -1;
        }
        return false;
    }
    Voice voice;
    voice.channel = channel;
    voice.path = path;
    voice.loop = loop;
    // Positions are measured from this moment by the clock, not asked of the mixer. A sound that
    // has ended by now already has its id in finished_, and the next takeFinished removes this
    // entry.
    voice.startedAt = Clock::now();
    voices_[id] = voice;
    return true;
}

void MixerAudioBackend::pause(int id) {
    int channel = ownedChannel(id);
    if (channel < 0 || voices_[id].paused) {
        return;
    }
    Mix_Pause(channel);
    if (Mix_Paused(channel) == 0 && Mix_Playing(channel) != 0) {
        // The mixer marks a pause with the tick count, so a pause at tick 0 (SDL's first
        // millisecond, or the 49-day wrap) does not hold: ask again once the clock moved on.
        SDL_Delay(1);
        Mix_Pause(channel);
    }
    voices_[id].paused = true;
    // getPosition reads this time while the voice is paused, so the position stands still.
    voices_[id].pausedAt = Clock::now();
}

void MixerAudioBackend::resume(int id) {
    int channel = ownedChannel(id);
    if (channel < 0 || !voices_[id].paused) {
        return;
    }
    Voice& voice = voices_[id];
    // Started at 10 s, paused at 12 s and resumed at 15 s, the start moves to 13 s and the
    // position goes on from 2 s.
    voice.startedAt += Clock::now() - voice.pausedAt;
    voice.paused = false;
    Mix_Resume(channel);
}

void MixerAudioBackend::stop(int id) {
    auto voice = voices_.find(id);
    if (voice == voices_.end()) {
        return;
    }
    int channel = voice->second.channel;
    voices_.erase(voice);
    bool owned = false;
    {
        // Giving the channel up first turns the halt's finished report into a no-op.
        std::lock_guard<std::mutex> lock(mutex_);
        // The sound may have ended and its channel gone to another id since; only a channel still
        // owned by this id is halted.
        if (channel < static_cast<int>(channelOwner_.size()) && channelOwner_[channel] == id) {
            channelOwner_[channel] = -1;
            owned = true;
        }
    }
    if (owned) {
        Mix_HaltChannel(channel);
    }
}

void MixerAudioBackend::setGain(int id, float gain) {
    int channel = ownedChannel(id);
    if (channel >= 0) {
        Mix_Volume(channel, mixerVolume(gain));
    }
}

void MixerAudioBackend::setLoop(int id, bool loop) {
    int channel = ownedChannel(id);
    // A one-shot channel cannot be made to loop; AudioEngine starts it again when it ends.
    if (channel < 0 || !voices_[id].loop) {
        return;
    }
    if (loop) {
        // Removes the timer a previous setLoop(id, false) may have set; the channel itself was
        // started with endless repeats.
        Mix_ExpireChannel(channel, -1);
        return;
    }
    float seconds = chunks_[voices_[id].path].seconds;
    float left = seconds - getPosition(id);
    // Looping ends by a timer at the end of the current pass: 7.5 s into a 3 s sound the position
    // is 1.5 s, so the channel expires in 1500 ms. The minimum of 1 matters because 0 would remove
    // the timer instead of setting it.
    Mix_ExpireChannel(channel, std::max(1, static_cast<int>(std::lround(left * 1000.0f))));
}

float MixerAudioBackend::getDuration(const std::string& path) {
    auto it = chunks_.find(path);
    return it == chunks_.end() ? -1.0f : it->second.seconds;
}

float MixerAudioBackend::getPosition(int id) {
    auto it = voices_.find(id);
    if (it == voices_.end()) {
        return -1.0f;
    }
    const Voice& voice = it->second;
    Clock::time_point now = voice.paused ? voice.pausedAt : Clock::now();
    float elapsed = std::chrono::duration<float>(now - voice.startedAt).count();
    float seconds = chunks_[voice.path].seconds;
    if (seconds <= 0.0f) {
        return 0.0f;
    }
    // After 10 s, a 4 s sound is at 2 s when looping and at 4 s when played once.
    return voice.loop ? std::fmod(elapsed, seconds) : std::min(elapsed, seconds);
}

void MixerAudioBackend::reserveVoices(int count) {
    if (!open_ || count <= channelCount_) {
        return;
    }
    {
        // The pool only grows. Owner slots come first, so a report from a new channel finds its
        // slot.
        std::lock_guard<std::mutex> lock(mutex_);
        channelOwner_.resize(count, -1);
    }
    channelCount_ = Mix_AllocateChannels(count);
}

std::vector<int> MixerAudioBackend::takeFinished() {
    std::vector<int> ids;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The swap empties the shared list under a short lock, so an id is handed out once per
        // ending.
        ids.swap(finished_);
    }
    for (int id : ids) {
        // Erased here and not in the hook, because voices_ may not be touched from the audio
        // thread.
        voices_.erase(id);
    }
    return ids;
}

void MixerAudioBackend::onChannelFinished(int channel) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (channel < 0 || channel >= static_cast<int>(channelOwner_.size())) {
        return;
    }
    int id = channelOwner_[channel];
    // A free channel, such as one that stop has just given up, is not reported.
    if (id >= 0) {
        channelOwner_[channel] = -1;
        finished_.push_back(id);
    }
}

int MixerAudioBackend::ownedChannel(int id) {
    auto voice = voices_.find(id);
    if (voice == voices_.end()) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    int channel = voice->second.channel;
    // The index needs no range check: start took it from this list, which does not shrink while
    // voices exist. A voice that has ended but is not yet collected gets -1.
    return channelOwner_[channel] == id ? channel : -1;
}

void MixerAudioBackend::haltVoices(const std::string& path) {
    // Ids are gathered first because stop erases from voices_, which would invalidate the iterator
    // of the loop above it.
    std::vector<int> ids;
    for (const auto& entry : voices_) {
        if (entry.second.path == path) {
            ids.push_back(entry.first);
        }
    }
    for (int id : ids) {
        stop(id);
    }
}

// Callers stop the voices first; this only releases the memory and forgets the paths.
void MixerAudioBackend::freeChunks() {
    for (auto& entry : chunks_) {
        Mix_FreeChunk(entry.second.chunk);
    }
    chunks_.clear();
}

}  // namespace engine::backend
