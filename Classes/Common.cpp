#include "Common.h"

SoundTemplate* QNSoundTable<SoundTemplate>::find(const std::string& key) {
    return ConfigDataTemplate<SoundTemplate>::Tem(key);
}

// Never released: the controller outlives every scene and is still wanted at exit.
GameAudioController* const Common::sound = new GameAudioController();

void Common::loadCommonEffect() {
    for (SoundTemplate* row : ConfigDataTemplate<SoundTemplate>::Lis("Common:")) {
        sound->preloadOne(row->Key);
    }
}
