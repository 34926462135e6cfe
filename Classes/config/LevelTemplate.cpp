#include "config/LevelTemplate.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "zt/ZTUtils.h"

int LevelTemplate::defaultDraw(int total) {
    return ZTUtils::randomInt(total);
}

int LevelTemplate::pickWeighted(const std::string& values, const std::string& weights, int fallback,
                                const std::function<int(int)>& draw) {
    std::vector<std::string> items = ZTUtils::split(values, ",");
    std::vector<std::string> bounds = ZTUtils::split(weights, ",");
    // An empty cell splits into one empty piece; it has nothing to pick from all the same.
    auto blank = [](const std::vector<std::string>& list) {
        return list.empty() || (list.size() == 1 && list.front().empty());
    };
    if (blank(items) || blank(bounds)) {
        return fallback;
    }
    if (bounds.size() == 1) {
        return std::atoi(items.front().c_str());
    }
    int r = draw(std::atoi(bounds.back().c_str()));
    // A weight list longer than its value list picks nothing beyond the values.
    size_t usable = std::min(items.size(), bounds.size());
    for (size_t i = 0; i < usable; ++i) {
        if (r < std::atoi(bounds[i].c_str())) {
            return std::atoi(items[i].c_str());
        }
    }
    return fallback;
}

void LevelTemplate::InitData() {
    using Table = ConfigDataTemplate<LevelTemplate>;
    if (!Table::beginFill()) {
        return;
    }
    const char* const colours = "1,2,3,4,5,6";
    const char* const colourWeights = "1000,2000,3000,4000,5000,6000";
    // Level001's trailing comma is part of the data; splitting ignores it.
    const LevelTemplate rows[] = {
        {"Level001", 0, "1,2,3,4", "500,2000,3500,5000,", colours, colourWeights},
        {"Level002", 0, "1,2,3,4,5", "500,2000,3500,5000,6000", colours, colourWeights},
        {"Level003", 0, "1,2,3,4,5,6", "500,2000,3500,5000,6500,8000", colours, colourWeights},
        {"Level004", 1, "1,2,3,4", "500,2000,3500,5000", colours, colourWeights},
        {"Level005", 1, "1,2,3,4,5", "500,2000,3500,5000,6500", colours, colourWeights},
        {"Level006", 1, "1,2,3,4,5,6", "0,2000,4000,6000,8500,11000", colours, colourWeights},
    };
    for (const LevelTemplate& row : rows) {
        Table::insert(std::make_unique<LevelTemplate>(row));
    }
}
