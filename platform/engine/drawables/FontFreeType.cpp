/*
 * Loads a font file through FreeType at one size and renders single glyphs to 8-bit coverage
 * bitmaps, with a second, grown bitmap when an outline is wanted. init reads the file, opens the
 * face and stores the line metrics; renderGlyph and getKerning then work on that face. The outline
 * comes from FreeType's stroker where possible and otherwise from dilate, which grows the finished
 * fill bitmap. Rendering goes through the face's single glyph slot, so calls on one object must
 * not overlap, even though the methods are const.
 */
#include "engine/drawables/FontFreeType.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"

namespace engine {

namespace {

constexpr const char* kTag = "FontFreeType";

// FreeType's 26.6 fixed point counts 64ths of a pixel: 96 becomes 1.5.
float fromFixed26_6(FT_Pos value) {
    return static_cast<float>(value) / 64.0f;
}

std::vector<uint8_t> readWholeFile(const std::string& path) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    return full.empty()
               ? std::vector<uint8_t>()
               : FileUtils::getInstance()->getDataFromFile(full, FileUtils::kMaxFontFileBytes);
}

// Copies a rendered 8-bit bitmap (rows may be padded, pitch may be negative).
void copyBitmap(const FT_Bitmap& bitmap, int left, int top, GlyphBitmap& out) {
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = left;
    out.top = top;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
    // An unexpected pixel mode leaves a blank bitmap of the right size, so the glyph keeps its
    // place and measurements.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.buffer == nullptr) {
        return;
    }
    for (int y = 0; y < out.height; ++y) {
        // With a negative pitch the bottom row comes first in memory. For 3 rows and a pitch of
        // -8, row 0 is read at buffer + 16 and row 2 at buffer + 0.
        const unsigned char* row =
            bitmap.pitch >= 0
                ? bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch
                : bitmap.buffer + static_cast<ptrdiff_t>(out.height - 1 - y) * -bitmap.pitch;
        std::copy(row, row + out.width, out.pixels.begin() + static_cast<ptrdiff_t>(y) * out.width);
    }
}

// Renders a glyph object to a bitmap (consuming it) and copies the result.
bool glyphToBitmap(FT_Glyph glyph, GlyphBitmap& out) {
    // The last argument makes FreeType destroy the source glyph on success and put the bitmap
    // glyph in its place. On failure the source is still there, so either way exactly one glyph is
    // left to release.
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
        FT_Done_Glyph(glyph);
        return false;
    }
    auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
    copyBitmap(bitmapGlyph->bitmap, bitmapGlyph->left, bitmapGlyph->top, out);
    FT_Done_Glyph(glyph);
    return true;
}

}  // namespace

struct FontFreeType::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Stroker stroker = nullptr;
    std::vector<uint8_t> fileData;  // FreeType reads the face from this memory for its lifetime

    // The stroker and the face belong to the library and go before it; fileData is freed after
    // this body, once the face no longer reads it. The null checks cover an init that stopped
    // halfway.
    ~Impl() {
        if (stroker != nullptr) {
            FT_Stroker_Done(stroker);
        }
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
};

FontFreeType* FontFreeType::create(const std::string& fontPath, float size, int outlineSize) {
    return engine::create<FontFreeType>(fontPath, size, outlineSize);
}

FontFreeType::~FontFreeType() = default;

bool FontFreeType::init(const std::string& fontPath, float size, int outlineSize) {
    fontPath_ = fontPath;
    fontSize_ = size;
    outlineSize_ = std::max(0, outlineSize);
    // Written as a negation so that NaN is refused along with zero and negative sizes.
    if (!(size > 0)) {
        ENGINE_LOGE(kTag, "font size %g is not usable for %s", static_cast<double>(size),
                    fontPath.c_str());
        return false;
    }
    impl_ = std::make_unique<Impl>();
    impl_->fileData = readWholeFile(fontPath);
    if (impl_->fileData.empty()) {
        ENGINE_LOGE(kTag, "cannot read font file %s", fontPath.c_str());
        return false;
    }
    if (FT_Init_FreeType(&impl_->library) != 0) {
        ENGINE_LOGE(kTag, "FreeType did not start");
        return false;
    }
    // FreeType does not copy the buffer, so fileData must not be changed or resized while the face
    // is open. Index 0 picks the first face of a collection file.
    if (FT_New_Memory_Face(impl_->library, impl_->fileData.data(),
                           static_cast<FT_Long>(impl_->fileData.size()), 0, &impl_->face) != 0) {
        impl_->face = nullptr;
        ENGINE_LOGE(kTag, "%s is not a font FreeType can read", fontPath.c_str());
        return false;
    }
    FT_Select_Charmap(impl_->face, FT_ENCODING_UNICODE);
    // At 72 dpi one point is one pixel, so size is in pixels: 12.5 is passed as 800 64ths. The
    // width of 0 means the same as the height.
    const auto pixelSize = static_cast<FT_F26Dot6>(std::lround(size * 64.0f));
    if (FT_Set_Char_Size(impl_->face, 0, pixelSize, 72, 72) != 0) {
        ENGINE_LOGE(kTag, "%s cannot be set to size %g", fontPath.c_str(),
                    static_cast<double>(size));
        return false;
    }
    const FT_Size_Metrics& metrics = impl_->face->size->metrics;
    ascender_ = fromFixed26_6(metrics.ascender);
    descender_ = fromFixed26_6(metrics.descender);
    lineHeight_ = fromFixed26_6(metrics.height);
    if (lineHeight_ <= 0) {
        // The descender is normally negative, so an ascender of 10 and a descender of -3 give a
        // line of 13.
        lineHeight_ = ascender_ - descender_;
    }
    // The stroker's radius is in 64ths of a pixel, so an outline of 2 is passed as 128. A stroker
    // that cannot be made does not fail the font; renderGlyph then falls back to dilate.
    if (outlineSize_ > 0 && FT_Stroker_New(impl_->library, &impl_->stroker) == 0) {
        FT_Stroker_Set(impl_->stroker, static_cast<FT_Fixed>(outlineSize_) * 64,
                       FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    }
    return true;
}

bool FontFreeType::hasGlyph(char32_t code) const {
    return impl_ && impl_->face && FT_Get_Char_Index(impl_->face, code) != 0;
}

bool FontFreeType::renderGlyph(char32_t code, RenderedGlyph& out) const {
    out = RenderedGlyph();
    if (!impl_ || impl_->face == nullptr) {
        return false;
    }
    const FT_UInt index = FT_Get_Char_Index(impl_->face, code);
    // Index 0 is the font's missing-glyph box. Returning false instead of drawing it lets the
    // atlas go on to the next font.
    if (index == 0) {
        return false;
    }
    // Bitmaps embedded in the font are skipped, since the stroker needs a vector outline.
    if (FT_Load_Glyph(impl_->face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) {
        return false;
    }
    FT_GlyphSlot slot = impl_->face->glyph;
    out.advance = fromFixed26_6(slot->advance.x);

    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(slot, &glyph) != 0) {
        return false;
    }
    FT_Glyph strokeSource = nullptr;
    const bool wantOutline = outlineSize_ > 0;
    // The copy has to be made before the fill is rendered, because glyphToBitmap consumes its
    // glyph.
    if (wantOutline && impl_->stroker != nullptr && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Glyph_Copy(glyph, &strokeSource);
    }
    if (!glyphToBitmap(glyph, out.fill)) {
        if (strokeSource != nullptr) {
            FT_Done_Glyph(strokeSource);
        }
        return false;
    }
    if (!wantOutline) {
        return true;
    }
    // The outer border of the stroke encloses the glyph grown by the outline width.
    bool stroked = false;
    if (strokeSource != nullptr) {
        // The arguments 0 and 1 ask for the outside border and for the source to be replaced. On
        // failure the source remains and is released here.
        if (FT_Glyph_StrokeBorder(&strokeSource, impl_->stroker, 0, 1) == 0) {
            stroked = glyphToBitmap(strokeSource, out.outline);
        } else {
            FT_Done_Glyph(strokeSource);
        }
    }
    if (!stroked) {
        out.outline = dilate(out.fill, outlineSize_);
    }
    return true;
}

// Grows coverage by a disc, keeping the result aligned with the fill. A 10x12 bitmap at left 1,
// top 9 with radius 2 becomes 14x16 at left -1, top 11. Input without pixels gives a fully
// transparent result.
GlyphBitmap FontFreeType::dilate(const GlyphBitmap& in, int radius) {
    if (radius > kMaxFallbackOutline) {
        ENGINE_LOGW(kTag, "fallback outline of %d pixels cut to %d", radius, kMaxFallbackOutline);
        radius = kMaxFallbackOutline;
    }
    radius = std::max(0, radius);
    GlyphBitmap out;
    out.width = in.width + 2 * radius;
    out.height = in.height + 2 * radius;
    out.left = in.left - radius;
    out.top = in.top + radius;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
    if (in.width <= 0 || in.height <= 0) {
        return out;
    }
    // The disc is cut into rows: each row of the disc is a horizontal max filter of its own
    // half-width over one source row, done in linear time (van Herk / Gil-Werman), so the cost
    // per pixel grows with the radius, not with its square.
    std::vector<uint8_t> padded;
    std::vector<uint8_t> prefix;
    std::vector<uint8_t> suffix;
    for (int dy = -radius; dy <= radius; ++dy) {
        int half = 0;
        // Finds the widest half-row that stays inside the disc: for radius 3 and dy 2, 4 + 4 fits
        // within 9 but 9 + 4 does not, so half is 2.
        while ((half + 1) * (half + 1) + dy * dy <= radius * radius) {
            ++half;
        }
        const int window = 2 * half + 1;
        // Places the source so that the window starting at padded[x] is centred on output column
        // x. The zero margins let windows run past the glyph's edges, and the last one ends
        // exactly at length - 1.
        const int offset = radius + half;
        const size_t length = static_cast<size_t>(out.width) + 2 * half;
        padded.assign(length, 0);
        prefix.resize(length);
        suffix.resize(length);
        for (int sy = 0; sy < in.height; ++sy) {
            const int y = sy + radius - dy;
            if (y < 0 || y >= out.height) {
                continue;
            }
            const uint8_t* source = in.pixels.data() + static_cast<size_t>(sy) * in.width;
            std::copy(source, source + in.width, padded.begin() + offset);
            for (size_t i = 0; i < length; ++i) {
                // Cells are grouped in blocks of window cells: prefix holds the maximum from the
                // block's start up to i, and suffix, filled backwards, the maximum from i to the
                // block's end.
                prefix[i] = i % window == 0 ? padded[i] : std::max(prefix[i - 1], padded[i]);
            }
            for (size_t i = length; i-- > 0;) {
                suffix[i] = (i + 1) % window == 0 || i + 1 == length
                                ? padded[i]
                                : std::max(suffix[i + 1], padded[i]);
            }
            uint8_t* row = out.pixels.data() + static_cast<size_t>(y) * out.width;
            for (int x = 0; x < out.width; ++x) {
                // A window touches at most two blocks, so two values cover it. With window 5 and x
                // 3, suffix[3] covers cells 3 to 4 and prefix[7] covers 5 to 7.
                const uint8_t best = std::max(suffix[x], prefix[x + window - 1]);
                // Several source rows reach the same output row, one for each dy, so the maximum
                // is accumulated rather than overwritten.
                row[x] = std::max(row[x], best);
            }
        }
    }
    return out;
}

float FontFreeType::getKerning(char32_t left, char32_t right) const {
    if (!impl_ || impl_->face == nullptr || !FT_HAS_KERNING(impl_->face)) {
        return 0;
    }
    FT_Vector delta{};
    const FT_UInt a = FT_Get_Char_Index(impl_->face, left);
    const FT_UInt b = FT_Get_Char_Index(impl_->face, right);
    // A character the face lacks yields no kerning, which keeps the missing-glyph box from being
    // paired with real letters.
    if (a == 0 || b == 0 || FT_Get_Kerning(impl_->face, a, b, FT_KERNING_DEFAULT, &delta) != 0) {
        return 0;
    }
    return fromFixed26_6(delta.x);
}

}  // namespace engine
