#pragma once

#include <string>

#include "PUtils.h"

// --theme picks the look for this run only: the stored choice comes back at the end, unless the
// player chose a look of their own meanwhile. Made once the data folder is chosen, so it reads and
// puts back the look of the folder the run plays in.
class RunTheme {
public:
    explicit RunTheme(const std::string& theme) {
        if (theme.empty()) {
            return;
        }
        active_ = true;
        stored_ = PUtils::getGameTheme();
        forced_ = theme == "night" ? int(GameTheme::Night) : int(GameTheme::Day);
        PUtils::setGameTheme(GameTheme(forced_));
    }
    ~RunTheme() {
        if (active_ && PUtils::getGameTheme() == forced_) {
            PUtils::setGameTheme(GameTheme(stored_));
        }
    }
    RunTheme(const RunTheme&) = delete;
    RunTheme& operator=(const RunTheme&) = delete;

private:
    bool active_ = false;
    int stored_ = 0;
    int forced_ = 0;
};
