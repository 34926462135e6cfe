#pragma once

#include <string>

#include "config/ConfigDataTemplate.h"

// Label ids ("fid_...") with their style, text and the scoring constants read from `Value`.
struct FontsTemplate {
    std::string Key;
    int FontSizeFromJson = 0;
    std::string CssStyle;
    int TextFromValue = 0;
    std::string Value;

    static void InitData();
};
