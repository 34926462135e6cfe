#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

// One coverage bitmap (8-bit alpha, rows top to bottom) and where it sits relative to the pen:
// `left` to the right of the pen, `top` above the baseline.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    std::vector<uint8_t> pixels;
};

// A rendered glyph: its advance, its fill and, for outlined fonts, the fill grown by the outline
// width (drawn under the fill so that the outline shows around it).
struct RenderedGlyph {
    float advance = 0;
    GlyphBitmap fill;
    GlyphBitmap outline;
};

// A TrueType/OpenType face at one pixel size, rendering glyphs with an optional outline.
class FontFreeType : public Ref {
public:
    // Null (and one log line) when the file cannot be read or is not a font.
    static FontFreeType* create(const std::string& fontPath, float size, int outlineSize);
    ~FontFreeType() override;

    const std::string& getFontPath() const { return fontPath_; }
    float getFontSize() const { return fontSize_; }
    int getOutlineSize() const { return outlineSize_; }

    // Line metrics in pixels; the descender is negative (below the baseline).
    float getAscender() const { return ascender_; }
    float getDescender() const { return descender_; }
    float getLineHeight() const { return lineHeight_; }

    bool hasGlyph(char32_t code) const;
    // False when the face has no glyph for the code point (the caller may use a fallback glyph).
    bool renderGlyph(char32_t code, RenderedGlyph& out) const;
    float getKerning(char32_t left, char32_t right) const;

    // Widest outline the fallback below draws; wider asks are cut to it with a log line.
    static constexpr int kMaxFallbackOutline = 64;
    // Grows a coverage bitmap by `radius` pixels (a round max filter); the outline for glyphs the
    // stroker cannot handle (bitmap-only faces). Public for its tests and benchmark.
    static GlyphBitmap dilate(const GlyphBitmap& in, int radius);

private:
    friend class engine::Creator;
    FontFreeType() = default;
    bool init(const std::string& fontPath, float size, int outlineSize);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string fontPath_;
    float fontSize_ = 0;
    int outlineSize_ = 0;
    float ascender_ = 0;
    float descender_ = 0;
    float lineHeight_ = 0;
};

}  // namespace engine
