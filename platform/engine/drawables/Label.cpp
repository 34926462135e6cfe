/*
 * Turns a string into textured quads in three stages. A font source is chosen first, either a
 * glyph atlas or a bitmap font with its page textures; where the two could compete, the bitmap
 * font is tested first. relayout() then hands the decoded text, the box and the font's metrics to
 * LabelLayout, stores the placed glyphs and marks the quads stale. getBatches(), which draw()
 * calls, rebuilds stale quads in the order shadow, outline, fill. A font change has to be followed
 * by relayout(), whereas a colour or shadow change needs just the stale flag.
 */
#include "engine/drawables/Label.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/drawables/BMFontConfiguration.h"
#include "engine/drawables/FontAtlas.h"
#include "engine/drawables/FontAtlasCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine {

namespace {

constexpr const char* kTag = "Label";
constexpr float kDefaultFontSize = 12;
constexpr const char* kShippedFontFolder = "fonts/";

enum Layer { LAYER_FILL, LAYER_OUTLINE };

// The name's characters alone are lowered, so the suffixes below must be written in lower case:
// "Title.TTF" matches ".ttf".
bool looksLikeFontFile(const std::string& name) {
    auto endsWith = [&name](const char* suffix) {
        const size_t n = std::char_traits<char>::length(suffix);
        if (name.size() < n)
            return false;
        for (size_t i = 0; i < n; ++i) {
            if (std::tolower(static_cast<unsigned char>(name[name.size() - n + i])) != suffix[i]) {
                return false;
            }
        }
        return true;
    };
    return endsWith(".ttf") || endsWith(".otf") || endsWith(".ttc");
}

// Multiplies two 0..255 fractions and rounds to nearest: 128 and 128 give (16384 + 127) / 255 =
// 64, and 255 leaves the other value unchanged. The product is computed as int, so it does not
// overflow.
uint8_t scale(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((a * b + 127) / 255);
}

// Vertex colour for a texture: premultiplied textures want premultiplied colour.
Color4B vertexColor(Color4B c, uint8_t opacity, bool premultiplied) {
    // Opacity goes into alpha first, because the colour channels are then multiplied by the
    // resulting alpha: red 255 with alpha 128 at opacity 128 becomes alpha 64 and red 64.
    c.a = scale(c.a, opacity);
    if (premultiplied) {
        c.r = scale(c.r, c.a);
        c.g = scale(c.g, c.a);
        c.b = scale(c.b, c.a);
    }
    return c;
}

// y grows upward in the label while texture rows run downward, so the top corners take the smaller
// v. A 32-texel rect starting at 64 on a 256-wide page spans u 0.25 to 0.375.
Quad makeQuad(float left, float top, float width, float height, const Rect& texRect, float texWidth,
              float texHeight, const Color4B& color) {
    const float u0 = texRect.getMinX() / texWidth;
    const float u1 = texRect.getMaxX() / texWidth;
    const float v0 = texRect.getMinY() / texHeight;  // rows top first
    const float v1 = texRect.getMaxY() / texHeight;
    Quad q;
    q.tl = {left, top, 0, color, u0, v0};
    q.bl = {left, top - height, 0, color, u0, v1};
    q.tr = {left + width, top, 0, color, u1, v0};
    q.br = {left + width, top - height, 0, color, u1, v1};
    return q;
}

}  // namespace

Label::Label() = default;
Label::~Label() = default;

Label* Label::create() {
    return engine::create<Label>();
}

bool Label::init() {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    useSystemFont();
    relayout();
    return true;
}

// The fields are written directly, not through setters, so that the text is laid out once, by
// setTTFConfig() at the end. Dimensions that are not positive count as unset in the layout.
Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment,
                            TextVAlignment vAlignment) {
    Label* label = create();
    label->width_ = dimensions.width;
    label->height_ = dimensions.height;
    label->hAlignment_ = hAlignment;
    label->vAlignment_ = vAlignment;
    label->text_ = text;
    label->codes_ = LabelLayout::decodeUtf8(text);
    label->setTTFConfig(TTFConfig(fontFile, fontSize));
    return label;
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text,
                            TextHAlignment hAlignment, float maxLineWidth) {
    Label* label = create();
    label->width_ = maxLineWidth;
    label->hAlignment_ = hAlignment;
    label->text_ = text;
    label->codes_ = LabelLayout::decodeUtf8(text);
    label->setTTFConfig(config);
    return label;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName,
                                   float fontSize, const Size& dimensions,
                                   TextHAlignment hAlignment, TextVAlignment vAlignment) {
    Label* label = create();
    label->width_ = dimensions.width;
    label->height_ = dimensions.height;
    label->hAlignment_ = hAlignment;
    label->vAlignment_ = vAlignment;
    label->text_ = text;
    label->codes_ = LabelLayout::decodeUtf8(text);
    // The name has to be in place before setSystemFontSize(), which picks the atlas from name and
    // size together.
    label->systemFontName_ = fontName;
    label->setSystemFontSize(fontSize);
    return label;
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text,
                               TextHAlignment hAlignment, float maxLineWidth,
                               const Vec2& imageOffset) {
    Label* label = create();
    label->width_ = maxLineWidth;
    label->hAlignment_ = hAlignment;
    label->text_ = text;
    label->codes_ = LabelLayout::decodeUtf8(text);
    if (!label->setBMFontFilePath(fntFile, imageOffset)) {
        return nullptr;  // the autorelease pool frees it
    }
    return label;
}

// --- font ---

int Label::getMaxOutlineSize(float fontSize) {
    // The quarter is rounded down and then held to the range: size 40 gives 10, size 12 gives 3,
    // size 3 gives 0 and so 1, size 1000 gives 250 and so 64. The upper bound is applied while the
    // value is still a float, because converting a float beyond int's range is undefined.
    const float scaled = std::floor(std::max(0.0f, fontSize) * kMaxOutlineToFontSize);
    return std::clamp(static_cast<int>(std::min(scaled, static_cast<float>(kMaxOutlineSize))), 1,
                      kMaxOutlineSize);
}

// At font size 12 a width of 5 is cut to 3 with a log line, and a negative width becomes 0,
// meaning no outline.
int Label::boundOutline(int outlineSize, float fontSize) {
    const int limit = getMaxOutlineSize(fontSize);
    if (outlineSize > limit) {
        ENGINE_LOGW(kTag, "outline size %d is too wide for font size %g: drawn at %d", outlineSize,
                    static_cast<double>(fontSize), limit);
        return limit;
    }
    return std::max(0, outlineSize);
}

// Tries the name as a font file or as a shipped font, and takes the system atlas when that gives
// none. It neither sets type_ nor lays out, so callers must run relayout() afterwards.
bool Label::useSystemFont() {
    const float size = systemFontSize_ > 0 ? systemFontSize_ : kDefaultFontSize;
    // The bounded width is written back, so a smaller font narrows the outline lastingly: 10 at
    // size 40 becomes 3 at size 12 and stays 3 when the size goes back up.
    outlineSize_ = boundOutline(outlineSize_, size);
    FontAtlas* atlas = nullptr;
    if (looksLikeFontFile(systemFontName_)) {
        atlas = FontAtlasCache::getFontAtlasTTF(systemFontName_, size, outlineSize_);
    } else if (!systemFontName_.empty()) {
        // a family name: a font of that name shipped with the game, if there is one
        const std::string shipped = std::string(kShippedFontFolder) + systemFontName_ + ".ttf";
        if (FileUtils::getInstance()->isFileExist(shipped)) {
            atlas = FontAtlasCache::getFontAtlasTTF(shipped, size, outlineSize_);
        }
    }
    if (atlas == nullptr) {
        atlas = FontAtlasCache::getFontAtlasSystem(size, outlineSize_);
    }
    atlas_ = atlas;
    bmFont_.reset();
    bmPages_.clear();
    return atlas != nullptr;
}

bool Label::setTTFConfig(const TTFConfig& config) {
    ttfConfig_ = config;
    // Written as a negation so that NaN gets the default too, along with zero and negative sizes.
    if (!(ttfConfig_.fontSize > 0)) {
        ttfConfig_.fontSize = kDefaultFontSize;
    }
    ttfConfig_.outlineSize = boundOutline(ttfConfig_.outlineSize, ttfConfig_.fontSize);
    outlineSize_ = ttfConfig_.outlineSize;
    // The type stays TTF even when the system atlas stands in below, so a later change of outline
    // width comes back here and asks for the file again.
    type_ = Type::TTF;
    bmFont_.reset();
    bmPages_.clear();
    FontAtlas* atlas =
        FontAtlasCache::getFontAtlasTTF(config.fontFilePath, ttfConfig_.fontSize, outlineSize_);
    bool ok = atlas != nullptr;
    if (!ok) {
        ENGINE_LOGW(kTag, "font %s unusable, label falls back to the system font",
                    config.fontFilePath.c_str());
        atlas = FontAtlasCache::getFontAtlasSystem(ttfConfig_.fontSize, outlineSize_);
    }
    atlas_ = atlas;
    relayout();
    return ok;
}

// Everything is loaded into locals and the members change after the last page has succeeded, so a
// false return leaves the label with the font it had.
bool Label::setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset, float fontSize) {
    RefPtr<BMFontConfiguration> font = BMFontConfiguration::create(fntFile);
    if (!font) {
        return false;
    }
    std::vector<RefPtr<Texture2D>> pages;
    for (const std::string& file : font->getPageFiles()) {
        Texture2D* texture = file.empty() ? nullptr : TextureCache::getInstance().addImage(file);
        if (texture == nullptr) {
            ENGINE_LOGE(kTag, "bitmap font %s: page %s unreadable", fntFile.c_str(), file.c_str());
            return false;
        }
        // Pages keep the order of the font's list, since a glyph's page number is an index into
        // it; skipping a bad page would shift the later ones.
        pages.emplace_back(texture);
    }
    if (pages.empty()) {
        ENGINE_LOGE(kTag, "bitmap font %s names no page", fntFile.c_str());
        return false;
    }
    type_ = Type::BMFONT;
    bmFontPath_ = fntFile;
    bmImageOffset_ = imageOffset;
    bmFontSize_ = fontSize > 0 ? fontSize : font->getFontSize();
    bmFont_ = font;
    bmPages_ = std::move(pages);
    atlas_.reset();
    relayout();
    return true;
}

// While another font type is in use the name is just stored; it takes effect at the next
// setSystemFontSize(), which switches the type.
void Label::setSystemFontName(const std::string& fontName) {
    systemFontName_ = fontName;
    if (type_ == Type::SYSTEM) {
        useSystemFont();
        relayout();
    }
}

void Label::setSystemFontSize(float fontSize) {
    systemFontSize_ = fontSize > 0 ? fontSize : kDefaultFontSize;
    type_ = Type::SYSTEM;
    useSystemFont();
    relayout();
}

float Label::getRenderingFontSize() const {
    switch (type_) {
        case Type::TTF:
            return ttfConfig_.fontSize;
        case Type::BMFONT:
            return bmFontSize_;
        case Type::SYSTEM:
            break;
    }
    return systemFontSize_;
}

// --- text and box ---

void Label::setString(const std::string& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    codes_ = LabelLayout::decodeUtf8(text);
    relayout();
}

void Label::setDimensions(float width, float height) {
    width_ = std::max(0.0f, width);
    height_ = std::max(0.0f, height);
    relayout();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    hAlignment_ = h;
    vAlignment_ = v;
    relayout();
}

void Label::setHorizontalAlignment(TextHAlignment h) {
    setAlignment(h, vAlignment_);
}

void Label::setVerticalAlignment(TextVAlignment v) {
    setAlignment(hAlignment_, v);
}

void Label::setLineHeight(float height) {
    lineHeight_ = std::max(0.0f, height);
    relayout();
}

float Label::getLineHeight() const {
    if (lineHeight_ > 0) {
        return lineHeight_;
    }
    if (bmFont_) {
        return bmFont_->getLineHeight();
    }
    return atlas_ ? atlas_->getLineHeight() : 0;
}

// --- look ---

void Label::setTextColor(const Color4B& color) {
    textColor_ = color;
    quadsDirty_ = true;
}

void Label::enableOutline(const Color4B& color, int outlineSize) {
    outlineColor_ = color;
    if (type_ == Type::BMFONT) {
        ENGINE_LOGW(kTag, "bitmap-font labels have no outline");
        return;
    }
    const float fontSize = type_ == Type::TTF    ? ttfConfig_.fontSize
                           : systemFontSize_ > 0 ? systemFontSize_
                                                 : kDefaultFontSize;
    // The bound is applied before the comparison below: at font size 12 with a width of 3 already
    // drawn, asking for 5 gives 3 again and just recolours. With no outline yet, the default
    // argument gives 1.
    const int size =
        boundOutline(outlineSize >= 1 ? outlineSize : std::max(1, outlineSize_), fontSize);
    if (size == outlineSize_) {
        quadsDirty_ = true;
        return;
    }
    // useSystemFont() reads this member, so it is set first. The width is part of both the atlas
    // lookup and the layout padding, so both are redone.
    outlineSize_ = size;
    if (type_ == Type::TTF) {
        TTFConfig config = ttfConfig_;
        config.outlineSize = size;
        setTTFConfig(config);
    } else {
        useSystemFont();
        relayout();
    }
}

void Label::enableShadow(const Color4B& color, const Size& offset, int blurRadius) {
    shadowEnabled_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
    shadowBlur_ = std::max(0, blurRadius);
    // The shadow takes no part in the layout, so the content size does not grow for it and new
    // quads are enough.
    quadsDirty_ = true;
}

void Label::disableEffect() {
    shadowEnabled_ = false;
    if (outlineSize_ > 0) {
        outlineSize_ = 0;
        if (type_ == Type::TTF) {
            TTFConfig config = ttfConfig_;
            config.outlineSize = 0;
            setTTFConfig(config);
        } else if (type_ == Type::SYSTEM) {
            useSystemFont();
            relayout();
        }
    }
    quadsDirty_ = true;
}

void Label::setBlendFunc(const BlendFunc& blend) {
    blend_ = blend;
    customBlend_ = true;
}

void Label::updateColor() {
    // Displayed colour and opacity are baked into the vertices, so a change of either needs new
    // quads but no new layout.
    quadsDirty_ = true;
}

// --- layout and drawing ---

float Label::advanceOf(char32_t code) {
    // A negative advance tells LabelLayout to leave the character out, both when measuring and
    // when placing.
    if (bmFont_) {
        const BMFontConfiguration::Glyph* glyph = bmFont_->getGlyph(code);
        return glyph ? glyph->xAdvance : -1.0f;
    }
    if (!atlas_) {
        return -1;
    }
    const FontAtlas::Letter* letter = atlas_->getLetter(code);
    return letter ? letter->advance : -1.0f;
}

void Label::relayout() {
    LabelLayout::Input in;
    in.text = codes_;
    in.width = width_;
    in.height = height_;
    in.hAlignment = hAlignment_;
    in.vAlignment = vAlignment_;
    if (bmFont_) {
        // The base is the distance from the line's top down to the baseline. With base 26 and line
        // height 32 the descender is -6, so ascender minus descender is again the full line
        // height.
        in.ascender = bmFont_->getBase();
        in.descender = bmFont_->getBase() - bmFont_->getLineHeight();
    } else if (atlas_) {
        in.ascender = atlas_->getAscender();
        in.descender = atlas_->getDescender();
        in.padding = static_cast<float>(outlineSize_);
    }
    in.lineHeight = getLineHeight();
    LabelLayout::KerningFn kerning;
    if (bmFont_) {
        kerning = [this](char32_t a, char32_t b) { return bmFont_->getKerning(a, b); };
    } else if (atlas_) {
        kerning = [this](char32_t a, char32_t b) { return atlas_->getKerning(a, b); };
    }
    layout_ = LabelLayout::layout(
        in, [this](char32_t c) { return advanceOf(c); }, kerning);
    setContentSize(layout_.contentSize);
    quadsDirty_ = true;
}

void Label::appendGlyphQuads(int layer, const Color4B& color, const Vec2& shift) {
    const uint8_t opacity = getDisplayedOpacity();
    for (const LabelLayout::PlacedGlyph& placed : layout_.glyphs) {
        // Pens are snapped to whole units so that unscaled glyphs do not blur between pixels; the
        // shift is added afterwards and may be fractional.
        const Vec2 pen(std::round(placed.pen.x) + shift.x, std::round(placed.pen.y) + shift.y);
        Texture2D* texture = nullptr;
        Quad quad;
        if (bmFont_) {
            const BMFontConfiguration::Glyph* glyph = bmFont_->getGlyph(placed.code);
            // Glyphs without a picture keep their advance in the layout but make no quad. The page
            // tests guard the index into bmPages_.
            if (glyph == nullptr || glyph->rect.size.width <= 0 ||
                glyph->page >= static_cast<int>(bmPages_.size()) || glyph->page < 0) {
                continue;
            }
            texture = bmPages_[static_cast<size_t>(glyph->page)].get();
            Rect rect = glyph->rect;
            rect.origin += bmImageOffset_;
            // yOffset counts down from the top of the line, while the pen is on the baseline: base
            // 26 and yOffset 4 put the glyph's top 22 above the pen.
            quad = makeQuad(pen.x + glyph->xOffset, pen.y + bmFont_->getBase() - glyph->yOffset,
                            rect.size.width, rect.size.height, rect,
                            static_cast<float>(texture->getPixelsWide()),
                            static_cast<float>(texture->getPixelsHigh()),
                            vertexColor(color, opacity, texture->hasPremultipliedAlpha()));
        } else {
            const FontAtlas::Letter* letter = atlas_->getLetter(placed.code);
            if (letter == nullptr) {
                continue;
            }
            const FontAtlas::Piece& piece = layer == LAYER_OUTLINE ? letter->outline : letter->fill;
            if (piece.page < 0) {
                continue;
            }
            texture = atlas_->getTexture(static_cast<size_t>(piece.page));
            if (texture == nullptr) {
                continue;
            }
            quad = makeQuad(
                pen.x + piece.offset.x, pen.y + piece.offset.y, piece.rect.size.width,
                piece.rect.size.height, piece.rect, static_cast<float>(FontAtlas::kPageSize),
                static_cast<float>(FontAtlas::kPageSize), vertexColor(color, opacity, true));
        }
        // Glyphs join the last batch while the texture stays the same, even across calls for
        // different layers. Pages A A B A make three batches, because merging both runs of A would
        // change the drawing order.
        if (batches_.empty() || batches_.back().texture != texture) {
            batches_.push_back(Batch{texture, {}});
        }
        batches_.back().quads.push_back(quad);
    }
}

void Label::rebuildQuads() {
    batches_.clear();
    quadsDirty_ = false;
    if (!atlas_ && !bmFont_) {
        return;
    }
    // Bitmap fonts ignore outlineSize_, which may still hold the width used with an earlier font.
    const bool outlined = !bmFont_ && outlineSize_ > 0;
    if (shadowEnabled_) {
        // The shadow of an outlined label uses the grown glyphs, so that it matches the whole
        // silhouette.
        appendGlyphQuads(outlined ? LAYER_OUTLINE : LAYER_FILL, shadowColor_,
                         Vec2(shadowOffset_.width, shadowOffset_.height));
    }
    if (outlined) {
        appendGlyphQuads(LAYER_OUTLINE, outlineColor_, Vec2::ZERO);
    }
    // The node's tint multiplies the fill alone; shadow and outline keep their own colours.
    // Opacity reaches all three in appendGlyphQuads().
    const Color3B& tint = getDisplayedColor();
    const Color4B fill(scale(textColor_.r, tint.r), scale(textColor_.g, tint.g),
                       scale(textColor_.b, tint.b), textColor_.a);
    appendGlyphQuads(LAYER_FILL, fill, Vec2::ZERO);
}

const std::vector<Label::Batch>& Label::getBatches() {
    if (quadsDirty_) {
        rebuildQuads();
    } else if (atlas_) {
        // other labels may have added glyphs to a shared page since
        for (size_t page = 0; page < atlas_->getPageCount(); ++page) {
            atlas_->getTexture(page);
        }
    }
    return batches_;
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/) {
    if (renderer == nullptr || codes_.empty()) {
        return;
    }
    for (const Batch& batch : getBatches()) {
        if (batch.quads.empty()) {
            continue;
        }
        Material material;
        material.texture = batch.texture;
        material.blend = blend_;
        // vertexColor() left the colour unmultiplied for such textures, so the blend has to apply
        // alpha. Both go by hasPremultipliedAlpha() and must stay in step. A blend set through
        // setBlendFunc() wins.
        if (!customBlend_ && batch.texture != nullptr && !batch.texture->hasPremultipliedAlpha()) {
            material.blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        }
        renderer->addQuads(getGlobalZOrder(), material, batch.quads.data(), batch.quads.size(),
                           transform);
    }
}

}  // namespace engine
