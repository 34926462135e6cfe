#pragma once

#include <string>

#include "Singleton.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/drawables/Label.h"

// One text style of the style file, resolved with its defaults.
struct _fontsConfig {
    bool isCustomSize = false;
    engine::Size size{0, 0};
    int hAlignment = 0;  // 0 left, 1 centre, 2 right
    int vAlignment = 0;  // 0 top, 1 centre, 2 bottom
    int fontSize = 14;
    std::string fontFile;  // "" when the style names none
    bool outlineEnabled = false;
    engine::Color4B outlineColor{255, 255, 255, 255};
    int outlineSize = 1;
    bool shadowEnabled = false;
    engine::Color4B shadowColor{255, 255, 255, 255};
    engine::Vec2 shadowOffset{2, -2};
    engine::Color4B textColor{255, 255, 255, 255};
    engine::Vec2 anchorPoint{0.5f, 0.5f};
};

// Labels built from the named text styles of "game/json/fonts.json" (an editor file whose text
// nodes are the styles), directly or through a label id ("fid_...") of the font table. The file
// is read once, on first use; it is parsed again for every look-up (it is small, and labels are
// built rarely). Without the file, or for a style it lacks, labels use the system font.
// Main thread only.
class FontsSingle : public Singleton<FontsSingle> {
public:
    static constexpr const char* kStyleFile = "game/json/fonts.json";
    static constexpr const char* kDefaultStyle = "defaultCssStyle";
    // Font size of a label whose style is missing, before the system font doubles it.
    static constexpr int kMissingStyleFontSize = 18;

    // Reads the style file through the engine's file utilities ("" when it does not exist).
    FontsSingle();
    // With this text as the style file (tests, tools).
    explicit FontsSingle(std::string styleText);
    virtual ~FontsSingle();

    const std::string& getStyleText() const { return styleText_; }

    // True with `config` filled when the style exists; false, `config` untouched, when the text
    // does not parse, has no "Children" array or no node of that name.
    bool getFontsConfig(const char* name, _fontsConfig& config);

    bool isFontsTemplateExist(const char* fid);
    // The row's style, "defaultCssStyle" without a row.
    std::string getCssStyleFromFontsTemplate(const char* fid);
    // The row's value, "" without a row.
    std::string getValueFromFontsTemplate(const char* fid);

    // A label of the style; `size` below 1 means the style's own size.
    engine::Label* initLabelFromCssStyle(const char* style, const char* text, int size);
    engine::Label* initLabelFromFidAndValue(const char* fid, const char* text, int size);
    // The row's style with the row's value as text; "error" in "defaultCssStyle" without a row.
    engine::Label* initTemValueLabelFromFid(const char* fid, int size);
    // A system-font label at twice `size`, centred on its anchor.
    engine::Label* initSystemLable(int size, int hAlignment, int vAlignment, const char* text,
                                   const engine::Color4B& color);

private:
    std::string styleText_;
    bool styleFileFound_ = false;
    bool reportedBadFile_ = false;
};
