/*
 * Fills the sound table from a list compiled into the program, so no file is read here. Rows
 * differ in key, file and volume and share the remaining settings.
 */
#include "config/SoundTemplate.h"

void SoundTemplate::InitData() {
    using Table = ConfigDataTemplate<SoundTemplate>;
    if (!Table::beginFill()) {
        return;
    }
    struct Row {
        const char* key;
        const char* file;
        float volume;
    };
    const Row rows[] = {
        {"Common:button", "sound/button.mp3", 1.0f},   {"Common:clean", "sound/clean.mp3", 1.0f},
        {"Common:click", "sound/click.mp3", 1.0f},     {"Common:put", "sound/put.mp3", 1.0f},
        {"Common:back", "sound/back.mp3", 1.0f},       {"Common:score", "sound/score.mp3", 1.0f},
        {"Common:refresh", "sound/refresh.mp3", 1.0f}, {"Common:New", "sound/New.mp3", 0.8f},
        {"Common:death", "sound/death.mp3", 1.0f},     {"Common:star", "sound/star.mp3", 0.8f},
    };
    for (const Row& row : rows) {
        // The braces fill the fields by position, so the order here must follow the struct's
        // declaration.
        Table::insert(std::make_unique<SoundTemplate>(
            SoundTemplate{row.key, row.file, "NoRepetitionRandom", 0, 0, false, "", row.volume}));
    }
}
