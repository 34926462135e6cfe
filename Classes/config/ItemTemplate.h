#pragma once

#include <string>

#include "config/ConfigDataTemplate.h"

// One shape: its library (1 to 6) and its map under "game/tmx/".
struct ItemTemplate {
    std::string Key;
    int LibId = 0;
    std::string TmxFile;

    static void InitData();
};
