#pragma once

#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/drawables/LabelLayout.h"
#include "engine/renderer/Vertex.h"
#include "engine/scene/Node.h"

namespace engine {

class BMFontConfiguration;
class FontAtlas;
class Texture2D;

// A TrueType font file at a size, with the outline width baked into its glyph atlas.
struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12;
    int outlineSize = 0;

    TTFConfig() = default;
    TTFConfig(std::string path, float size = 12, int outline = 0)  // NOLINT: like a font name
        : fontFilePath(std::move(path)), fontSize(size), outlineSize(outline) {}
};

// Text drawn from a TrueType font, the system font or a bitmap font, as textured quads that
// batch like sprites. The content size is the text box: the dimensions when set, else the
// lines (plus the outline width around them). Layout happens at once on every change, so the
// content size is right straight after a setter.
class Label : public Node {
public:
    enum class Type { TTF, BMFONT, SYSTEM };

    static Label* create();
    static Label* createWithTTF(const std::string& text, const std::string& fontFile,
                                float fontSize, const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                float maxLineWidth = 0);
    // `fontName` may be a font file; any other name gives the system font.
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName,
                                       float fontSize, const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    // Null (one log line) when the .fnt file or its page cannot be read.
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT,
                                   float maxLineWidth = 0, const Vec2& imageOffset = Vec2::ZERO);

    bool init() override;

    // --- font ---
    // A font file that cannot be loaded logs one line and leaves the system font (returns false).
    bool setTTFConfig(const TTFConfig& config);
    const TTFConfig& getTTFConfig() const { return ttfConfig_; }
    bool setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO,
                           float fontSize = 0);
    const std::string& getBMFontFilePath() const { return bmFontPath_; }
    void setSystemFontName(const std::string& fontName);
    const std::string& getSystemFontName() const { return systemFontName_; }
    void setSystemFontSize(float fontSize);
    float getSystemFontSize() const { return systemFontSize_; }
    Type getLabelType() const { return type_; }
    // The size text is drawn at, whatever the kind of font.
    float getRenderingFontSize() const;

    // --- text and box ---
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    int getStringLength() const { return static_cast<int>(codes_.size()); }
    int getStringNumLines() const { return static_cast<int>(layout_.lineWidths.size()); }
    void setDimensions(float width, float height);
    Size getDimensions() const { return Size(width_, height_); }
    void setWidth(float width) { setDimensions(width, height_); }
    void setHeight(float height) { setDimensions(width_, height); }
    float getWidth() const { return width_; }
    float getHeight() const { return height_; }
    void setMaxLineWidth(float width) { setDimensions(width, height_); }
    void setAlignment(TextHAlignment h) { setHorizontalAlignment(h); }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h);
    void setVerticalAlignment(TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
    TextVAlignment getVerticalAlignment() const { return vAlignment_; }
    // Distance between baselines; 0 goes back to the font's own.
    void setLineHeight(float height);
    float getLineHeight() const;

    // --- look ---
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }
    // TrueType and system fonts only; a size below 1 keeps the current width (at least 1).
    // The width is held to getMaxOutlineSize of the font size (with a log line when cut).
    void enableOutline(const Color4B& color, int outlineSize = -1);
    // Outlines cost the glyph renderer the square of their width, and style files can ask for
    // any number: a quarter of the font size (at least 1, at most 64 pixels) is the most drawn.
    static constexpr float kMaxOutlineToFontSize = 0.25f;
    static constexpr int kMaxOutlineSize = 64;
    static int getMaxOutlineSize(float fontSize);
    int getOutlineSize() const { return outlineSize_; }
    const Color4B& getOutlineColor() const { return outlineColor_; }
    // Blur is accepted for compatibility; shadows are drawn sharp.
    void enableShadow(const Color4B& color = Color4B::BLACK, const Size& offset = Size(2, -2),
                      int blurRadius = 0);
    bool isShadowEnabled() const { return shadowEnabled_; }
    const Color4B& getShadowColor() const { return shadowColor_; }
    const Size& getShadowOffset() const { return shadowOffset_; }
    int getShadowBlurRadius() const { return shadowBlur_; }
    // Removes outline and shadow.
    void disableEffect();

    void setBlendFunc(const BlendFunc& blend);
    const BlendFunc& getBlendFunc() const { return blend_; }
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return true; }

    // --- drawing ---
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // What draw() submits, rebuilt when stale: quads per texture in drawing order (shadow,
    // outline, fill). For tests and for nodes that measure text.
    struct Batch {
        Texture2D* texture = nullptr;
        std::vector<Quad> quads;
    };
    const std::vector<Batch>& getBatches();
    const LabelLayout::Result& getLayout() const { return layout_; }

protected:
    friend class engine::Creator;
    Label();
    ~Label() override;
    void updateColor() override;

private:
    // The one place outline widths are bounded: every path that builds an atlas goes through it.
    static int boundOutline(int outlineSize, float fontSize);
    bool useSystemFont();
    void relayout();
    void rebuildQuads();
    void appendGlyphQuads(int layer, const Color4B& color, const Vec2& shift);
    float advanceOf(char32_t code);

    Type type_ = Type::SYSTEM;
    TTFConfig ttfConfig_;
    std::string systemFontName_;
    float systemFontSize_ = 12;
    std::string bmFontPath_;
    Vec2 bmImageOffset_;
    float bmFontSize_ = 0;
    RefPtr<FontAtlas> atlas_;
    RefPtr<BMFontConfiguration> bmFont_;
    std::vector<RefPtr<Texture2D>> bmPages_;

    std::string text_;
    std::u32string codes_;
    float width_ = 0;
    float height_ = 0;
    TextHAlignment hAlignment_ = TextHAlignment::LEFT;
    TextVAlignment vAlignment_ = TextVAlignment::TOP;
    float lineHeight_ = 0;

    Color4B textColor_ = Color4B::WHITE;
    int outlineSize_ = 0;
    Color4B outlineColor_ = Color4B::WHITE;
    bool shadowEnabled_ = false;
    Color4B shadowColor_ = Color4B::BLACK;
    Size shadowOffset_ = Size(2, -2);
    int shadowBlur_ = 0;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    bool customBlend_ = false;

    LabelLayout::Result layout_;
    std::vector<Batch> batches_;
    bool quadsDirty_ = true;
};

}  // namespace engine
