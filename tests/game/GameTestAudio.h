#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Common.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "zt/ZTUtils.h"

// The game's sound for one test: a recording backend in the audio engine, the cached sound
// switches forgotten, and the game's one controller emptied (it outlives tests and would keep
// what it loaded before). Returns the backend, owned by the audio engine.
inline engine::RecordingAudioBackend* startGameTestAudio() {
    auto backend = std::make_unique<engine::RecordingAudioBackend>();
    engine::RecordingAudioBackend* recording = backend.get();
    engine::AudioEngine::setBackend(std::move(backend));
    ZTUtils::resetSoundForTesting();
    Common::sound->clearAllExcept(std::vector<std::string>{});
    return recording;
}

// Undoes startGameTestAudio at the end of the test.
inline void endGameTestAudio() {
    Common::sound->clearAllExcept(std::vector<std::string>{});
    ZTUtils::resetSoundForTesting();
    engine::AudioEngine::end();
}
