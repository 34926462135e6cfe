/*
 * Passes sound keys to the shared audio controller, either at the caller's volume or only after a
 * sound-table check.
 */
#include "PuzzleSound.h"

#include "Common.h"
#include "config/ConfigDataTemplate.h"
#include "config/SoundTemplate.h"

namespace PuzzleSound {

void play(const char* key, float volume) {
    Common::sound->play(key, 0, 0, false, nullptr, volume);
}

void playIfKnown(const char* key) {
    if (ConfigDataTemplate<SoundTemplate>::isExist(key)) {
        Common::sound->play(key);
    }
}

}  // namespace PuzzleSound
