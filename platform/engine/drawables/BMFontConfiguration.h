#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

// A bitmap font in the text ".fnt" format of BMFont: glyph rectangles on page images, offsets
// from the top of the line, advances and kerning pairs.
class BMFontConfiguration : public Ref {
public:
    struct Glyph {
        Rect rect;  // on the page image, in pixels, origin top-left
        float xOffset = 0;
        float yOffset = 0;  // from the top of the line down to the top of the rectangle
        float xAdvance = 0;
        int page = 0;
    };

    // Null (one log line) when the file is missing or has no "common" line or no glyph.
    static BMFontConfiguration* create(const std::string& fntPath);
    // Parses text already read; `folder` is where page files are looked up ("" = as written).
    static BMFontConfiguration* createWithString(const std::string& text,
                                                 const std::string& folder);

    float getLineHeight() const { return lineHeight_; }
    float getBase() const { return base_; }  // baseline, from the top of the line
    float getFontSize() const { return fontSize_; }
    const Size& getPageSize() const { return pageSize_; }
    // Page image paths, each joined to the .fnt file's folder.
    const std::vector<std::string>& getPageFiles() const { return pages_; }
    const Glyph* getGlyph(char32_t code) const;
    float getKerning(char32_t left, char32_t right) const;

private:
    friend class engine::Creator;
    BMFontConfiguration() = default;
    bool parse(const std::string& text, const std::string& folder);

    float lineHeight_ = 0;
    float base_ = 0;
    float fontSize_ = 0;
    Size pageSize_;
    std::vector<std::string> pages_;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::map<std::pair<char32_t, char32_t>, float> kerning_;
};

}  // namespace engine
