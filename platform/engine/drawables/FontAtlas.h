#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/drawables/FontFreeType.h"

namespace engine {

class Image;
class Texture2D;

// Glyphs of one font at one size and outline width, rendered once into texture pages. Pages hold
// white with premultiplied coverage, so one page serves any text, outline or shadow colour (the
// vertex colour tints it). Atlases of one font file at other sizes may fill the same pages, so
// the labels of one font batch into one draw call whatever their sizes.
class FontAtlas : public Ref {
public:
    // Where one coverage bitmap of a glyph sits: `rect` on its page (pixels, top-left origin) and
    // the quad relative to the pen (`offset` = left edge and top edge above the baseline).
    struct Piece {
        int page = -1;  // -1: nothing to draw (spaces)
        Rect rect;
        Vec2 offset;
    };
    struct Letter {
        float advance = 0;
        Piece fill;
        Piece outline;
        const FontFreeType* font = nullptr;  // which face drew it (the primary or a fallback)
    };

    static constexpr int kPageSize = 512;

    // `fonts` in order of preference; glyphs missing from the first come from the next. Null
    // when the list is empty. With `sharePagesWith`, glyphs go to that atlas's pages.
    static FontAtlas* create(std::vector<RefPtr<FontFreeType>> fonts,
                             FontAtlas* sharePagesWith = nullptr);
    ~FontAtlas() override;

    // Font files opened (at this atlas's size and outline) only when a glyph is missing from all
    // fonts so far; large fallback fonts cost nothing for text that does not need them.
    void setFallbackFontPaths(std::vector<std::string> paths) {
        pendingFallbacks_ = std::move(paths);
    }

    FontFreeType* getFont() const { return fonts_.front().get(); }
    float getAscender() const { return getFont()->getAscender(); }
    float getDescender() const { return getFont()->getDescender(); }
    float getLineHeight() const { return getFont()->getLineHeight(); }
    int getOutlineSize() const { return getFont()->getOutlineSize(); }

    // Renders the glyph on first use; null when no font has it.
    const Letter* getLetter(char32_t code);
    float getKerning(char32_t left, char32_t right) const;

    size_t getPageCount() const;
    // Whether this atlas fills the same pages as `other`.
    bool sharesPagesWith(const FontAtlas& other) const { return pages_ == other.pages_; }
    const Image& getPageImage(size_t page) const;
    // The page as a texture, brought up to date with glyphs added since the last call.
    Texture2D* getTexture(size_t page);

private:
    friend class engine::Creator;
    FontAtlas() = default;
    struct Page;
    class PageSet;
    Piece place(const GlyphBitmap& bitmap);

    bool tryFont(const FontFreeType& font, char32_t code);

    std::vector<RefPtr<FontFreeType>> fonts_;
    std::vector<std::string> pendingFallbacks_;
    std::unordered_map<char32_t, Letter> letters_;
    std::unordered_map<char32_t, bool> missing_;
    RefPtr<PageSet> pages_;
};

}  // namespace engine
