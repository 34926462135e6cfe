#pragma once

#include <functional>
#include <string>

#include "config/ConfigDataTemplate.h"

// A row of weighted draws: shape libraries and colours, each a list of values with cumulative
// weights. Level001 to Level003 are normal play, Level004 to Level006 the harder draw.
struct LevelTemplate {
    std::string Key;
    int Difficulty = 0;
    std::string LibIds;
    std::string LibIdWeights;
    std::string Colors;
    std::string ColorWeights;

    static void InitData();

    // The weighted draw over a value list and its cumulative weights: a uniform r below the
    // last weight picks the first value whose weight exceeds r. `fallback` answers an empty list
    // and a draw that no weight exceeds.
    // `draw(total)` gives the uniform r; the game draws with ZTUtils::randomInt.
    static int pickWeighted(const std::string& values, const std::string& weights, int fallback,
                            const std::function<int(int)>& draw = defaultDraw);
    static int defaultDraw(int total);
    int pickLibId() const { return pickWeighted(LibIds, LibIdWeights, kDefaultLibId); }
    int pickColor() const { return pickWeighted(Colors, ColorWeights, kDefaultColor); }

    static constexpr int kDefaultLibId = 1;
    static constexpr int kDefaultColor = 6;
};
