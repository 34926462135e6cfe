#pragma once

#include <string>

#include "config/SoundTemplate.h"
#include "qn/QNAudioControllerT.h"

// The controller finds sound keys in the game's compiled sound table.
template <>
struct QNSoundTable<SoundTemplate> {
    static SoundTemplate* find(const std::string& key);
};

using GameAudioController = QNAudioControllerT<SoundTemplate>;

// Game-wide services: the one audio controller (and, beside it, the shell's screen metrics,
// advertisement and rating calls).
class Common {
public:
    Common() = delete;

    // The game's only audio controller: Common::sound->play("Common:put"). Lives until the
    // process ends.
    static GameAudioController* const sound;

    // Preloads every sound whose key starts with "Common:".
    static void loadCommonEffect();
};
