/*
 * Turns character codes into letters whose coverage bitmaps are packed onto page images and
 * uploaded as textures on request. A lookup goes from the letter map to the open fonts, then to
 * the fallback files, and a glyph found on the way is rendered, placed and remembered. Page
 * images, their packing positions and their textures sit in a reference-counted set that atlases
 * can share, while letters and fonts stay with one atlas. Fetch a page's texture after looking up
 * the letters it must show, since the upload happens there.
 */
#include "engine/drawables/FontAtlas.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

namespace {

constexpr const char* kTag = "FontAtlas";
constexpr int kGlyphPadding = 1;  // keeps bilinear sampling from bleeding between glyphs

}  // namespace

// Glyphs fill a page in shelves, left to right and then downwards. shelfX and shelfY mark the next
// free corner; shelfHeight is the tallest padded glyph of the current shelf.
struct FontAtlas::Page {
    Image image{kPageSize, kPageSize, Color4B::TRANSPARENT};
    int shelfX = 0;
    int shelfY = 0;
    int shelfHeight = 0;
    bool dirty = true;
    RefPtr<Texture2D> texture;
};

class FontAtlas::PageSet : public Ref {
public:
    std::vector<std::unique_ptr<Page>> pages;
};

FontAtlas* FontAtlas::create(std::vector<RefPtr<FontFreeType>> fonts, FontAtlas* sharePagesWith) {
    // Null entries go first, so a list of nothing but nulls counts as empty and getFont can rely
    // on a first element.
    fonts.erase(std::remove_if(fonts.begin(), fonts.end(), [](const auto& f) { return !f; }),
                fonts.end());
    if (fonts.empty()) {
        return nullptr;
    }
    auto* atlas = engine::create<FontAtlas>();
    atlas->fonts_ = std::move(fonts);
    if (sharePagesWith != nullptr) {
        atlas->pages_ = sharePagesWith->pages_;
    } else {
        atlas->pages_ = engine::create<PageSet>();
    }
    return atlas;
}

FontAtlas::~FontAtlas() = default;

size_t FontAtlas::getPageCount() const {
    return pages_->pages.size();
}

const Image& FontAtlas::getPageImage(size_t page) const {
    return pages_->pages.at(page)->image;
}

FontAtlas::Piece FontAtlas::place(const GlyphBitmap& bitmap) {
    Piece piece;
    if (bitmap.width <= 0 || bitmap.height <= 0) {
        return piece;
    }
    const int w = bitmap.width + kGlyphPadding;
    const int h = bitmap.height + kGlyphPadding;
    if (w > kPageSize || h > kPageSize) {
        ENGINE_LOGW(kTag, "glyph of %dx%d does not fit a page", bitmap.width, bitmap.height);
        return piece;
    }
    auto& pages = pages_->pages;
    if (pages.empty()) {
        pages.push_back(std::make_unique<Page>());
    }
    Page* page = pages.back().get();
    // With shelfX at 500, a glyph 19 pixels wide takes 20 with its padding and would end at 520,
    // past 512, so it opens a new shelf below the tallest glyph of this one.
    if (page->shelfX + w > kPageSize) {
        page->shelfY += page->shelfHeight;
        page->shelfX = 0;
        page->shelfHeight = 0;
    }
    // Only the last page is filled; room left on earlier pages is not revisited. The new page
    // starts at 0,0, where the size check above guarantees a fit.
    if (page->shelfY + h > kPageSize) {
        pages.push_back(std::make_unique<Page>());
        page = pages.back().get();
    }
    const int x = page->shelfX;
    const int y = page->shelfY;
    page->shelfX += w;
    page->shelfHeight = std::max(page->shelfHeight, h);
    uint8_t* pixels = page->image.getData();
    for (int row = 0; row < bitmap.height; ++row) {
        for (int col = 0; col < bitmap.width; ++col) {
            const uint8_t a = bitmap.pixels[static_cast<size_t>(row) * bitmap.width + col];
            uint8_t* p = pixels + (static_cast<size_t>(y + row) * kPageSize + (x + col)) * 4;
            p[0] = p[1] = p[2] = p[3] = a;
        }
    }
    page->dirty = true;
    piece.page = static_cast<int>(pages.size() - 1);
    piece.rect = Rect(static_cast<float>(x), static_cast<float>(y),
                      static_cast<float>(bitmap.width), static_cast<float>(bitmap.height));
    piece.offset = Vec2(static_cast<float>(bitmap.left), static_cast<float>(bitmap.top));
    return piece;
}

// The returned pointer stays valid while more letters are added, because unordered_map does not
// move its elements when it rehashes. Misses are remembered too, so set the fallback paths before
// the first lookup that may need them.
const FontAtlas::Letter* FontAtlas::getLetter(char32_t code) {
    auto it = letters_.find(code);
    if (it != letters_.end()) {
        return &it->second;
    }
    if (missing_.count(code) != 0) {
        return nullptr;
    }
    for (const auto& font : fonts_) {
        if (tryFont(*font, code)) {
            return &letters_[code];
        }
    }
    while (!pendingFallbacks_.empty()) {
        const std::string path = pendingFallbacks_.front();
        // Removed before it is tried, so an entry that fails to load is not opened again for the
        // next missing glyph.
        pendingFallbacks_.erase(pendingFallbacks_.begin());
        if (path == getFont()->getFontPath()) {
            continue;
        }
        RefPtr<FontFreeType> font =
            FontFreeType::create(path, getFont()->getFontSize(), getFont()->getOutlineSize());
        if (!font) {
            continue;
        }
        // Kept even when it lacks this glyph: later lookups search it along with the other open
        // fonts, and Letter::font points to it without owning it.
        fonts_.push_back(font);
        if (tryFont(*font, code)) {
            return &letters_[code];
        }
    }
    if (code > U' ') {
        ENGINE_LOGD(kTag, "no font has U+%04X", static_cast<unsigned>(code));
    }
    missing_[code] = true;
    return nullptr;
}

Texture2D* FontAtlas::getTexture(size_t index) {
    if (index >= pages_->pages.size()) {
        return nullptr;
    }
    Page& page = *pages_->pages[index];
    if (!page.texture) {
        page.texture = Texture2D::createWithData(page.image.getData(), kPageSize, kPageSize, true);
        page.dirty = false;
    } else if (page.dirty) {
        page.texture->updateWithData(page.image.getData(), 0, 0, kPageSize, kPageSize);
        page.dirty = false;
    }
    return page.texture.get();
}

bool FontAtlas::tryFont(const FontFreeType& font, char32_t code) {
    RenderedGlyph rendered;
    if (!font.renderGlyph(code, rendered)) {
        return false;
    }
    Letter letter;
    letter.advance = rendered.advance;
    letter.font = &font;
    // Fill and outline are packed separately and can land on different pages. A space has an empty
    // bitmap and gets page -1, but the letter is still stored for its advance.
    letter.fill = place(rendered.fill);
    letter.outline = place(rendered.outline);
    letters_[code] = letter;
    return true;
}

float FontAtlas::getKerning(char32_t left, char32_t right) const {
    // Only the first font is asked, so a pair with a letter that font lacks gets 0.
    return getFont()->getKerning(left, right);
}

}  // namespace engine
