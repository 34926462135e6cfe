#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

// Lays text out into lines and pen positions, knowing nothing of fonts beyond advances and line
// metrics, so labels can be checked without a GL context. Coordinates are the label's own: origin
// at the bottom-left of its content box, y up.
class LabelLayout {
public:
    struct Input {
        std::u32string text;
        float width = 0;   // wrapping width; 0 = lines only break at '\n'
        float height = 0;  // box height; 0 = as tall as the lines
        TextHAlignment hAlignment = TextHAlignment::LEFT;
        TextVAlignment vAlignment = TextVAlignment::TOP;
        float lineHeight = 0;
        float ascender = 0;
        float descender = 0;  // negative, below the baseline
        float padding = 0;    // room kept around automatic sizes (the outline width)
    };
    struct PlacedGlyph {
        char32_t code = 0;
        Vec2 pen;  // the glyph's origin on its baseline
        int line = 0;
    };
    struct Result {
        std::vector<PlacedGlyph> glyphs;
        std::vector<float> lineWidths;
        Size contentSize;
    };
    // Advance of a code point in pixels; a negative value means the font lacks it (not placed).
    using AdvanceFn = std::function<float(char32_t)>;
    using KerningFn = std::function<float(char32_t, char32_t)>;

    static Result layout(const Input& input, const AdvanceFn& advance, const KerningFn& kerning);

    // Invalid sequences become U+FFFD, so any byte string lays out.
    static std::u32string decodeUtf8(const std::string& text);
    // Scripts written without spaces: a line may break before or after any of these.
    static bool isBreakAnywhere(char32_t code);
};

}  // namespace engine
