#pragma once

#include <functional>
#include <string>

#include "config/ConfigDataTemplate.h"

// Platform strings of the shell and the bridge, keyed "Google:<setting>".
struct CommonTemplate {
    std::string Key;
    std::string Value;

    static void InitData();
    // Where the table learns the host's store name: the bridge's answer unless set here (tests).
    static void setStoreNameSource(std::function<std::string()> source);
};
