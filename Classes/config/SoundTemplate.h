#pragma once

#include <string>

#include "config/ConfigDataTemplate.h"

// How a sound key plays: its files (":"-separated), pick mode, timing, blocking and volume.
struct SoundTemplate {
    std::string Key;
    std::string Files;
    std::string PlayMode;
    float Duration = 0;
    float Delay = 0;
    bool Loop = false;
    std::string BlockedBy;
    float Volume = 1;

    static void InitData();
};
