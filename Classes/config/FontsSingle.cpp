/*
 * Builds labels from named styles. A label id is first turned into a style name by the font table,
 * the name is then searched in the style text, and the resulting settings are applied to a new
 * label. Each step has a fallback, so a missing row, style or font file still ends in a label. The
 * style text is loaded by the constructor and shared by all look-ups.
 */
#include "config/FontsSingle.h"

#include <rapidjson/document.h>

#include <utility>

#include "config/FontsTemplate.h"
#include "config/RapidJsonUtils.h"
#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/data/JsonReader.h"
#include "engine/drawables/Label.h"

namespace {

constexpr const char* kLogTag = "ZTUtils";
constexpr const char* kMissingRowText = "error";

using Json = RapidJsonUtils;

// Numbers follow _fontsConfig: 1 is centre, 2 is right, and anything else counts as left.
engine::TextHAlignment toHAlignment(int alignment) {
    switch (alignment) {
        case 1:
            return engine::TextHAlignment::CENTER;
        case 2:
            return engine::TextHAlignment::RIGHT;
        default:
            return engine::TextHAlignment::LEFT;
    }
}

engine::TextVAlignment toVAlignment(int alignment) {
    switch (alignment) {
        case 1:
            return engine::TextVAlignment::CENTER;
        case 2:
            return engine::TextVAlignment::BOTTOM;
        default:
            return engine::TextVAlignment::TOP;
    }
}

// Constructing a std::string from a null pointer is undefined, so null texts and ids pass through
// here first.
const char* orEmpty(const char* text) {
    return text != nullptr ? text : "";
}

// The style's members, each with its default.
_fontsConfig readStyle(const rapidjson::Value& node) {
    _fontsConfig config;
    config.isCustomSize = Json::rapidJson_getBool(node, "IsCustomSize", false);
    config.size = Json::parseJsonSize(node, "Size");
    config.hAlignment = Json::parseJsonTextHAlignment(node);
    config.vAlignment = Json::parseJsonTextVAlignment(node);
    config.fontSize = Json::rapidJson_getInt(node, "FontSize", 14);
    // The font path sits one level down, in the "FontResource" object. A style without that object
    // keeps the empty path, which later selects the system font.
    if (const rapidjson::Value* font = Json::findMember(node, "FontResource")) {
        config.fontFile = Json::rapidJson_getString(*font, "Path", "");
    }
    config.outlineEnabled = Json::rapidJson_getBool(node, "OutlineEnabled", false);
    config.outlineColor = Json::parseJsonColor(node, "OutlineColor");
    config.outlineSize = Json::rapidJson_getInt(node, "OutlineSize", 1);
    config.shadowEnabled = Json::rapidJson_getBool(node, "ShadowEnabled", false);
    config.shadowColor = Json::parseJsonColor(node, "ShadowColor");
    // The default offset of 2 and -2 applies to each axis separately, so a style may give just one
    // of them.
    config.shadowOffset =
        engine::Vec2(static_cast<float>(Json::rapidJson_getDouble(node, "ShadowOffsetX", 2)),
                     static_cast<float>(Json::rapidJson_getDouble(node, "ShadowOffsetY", -2)));
    config.textColor = Json::parseJsonColor(node, "CColor");
    config.anchorPoint = Json::parseJsonAchor(node, "AnchorPoint");
    return config;
}

}  // namespace

FontsSingle::FontsSingle() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (files->isFileExist(kStyleFile)) {
        // Remembered apart from the text, because an empty text alone cannot tell an absent file
        // from a damaged one.
        styleFileFound_ = true;
        styleText_ = files->getStringFromFile(kStyleFile, engine::FileUtils::kMaxTextFileBytes);
    } else {
        ENGINE_LOGD(kLogTag, "%s: %s", "FontsSingle",
                    "no style file game/json/fonts.json: labels use the system font");
    }
}

// The text counts as a found file, so an empty or malformed one is reported as damage.
FontsSingle::FontsSingle(std::string styleText)
    : styleText_(std::move(styleText)), styleFileFound_(true) {}

FontsSingle::~FontsSingle() = default;

// Parses the text, walks down to the style nodes and copies the first one with the wanted name
// into `config`. The parsed document is local and the node pointers refer into it, so nothing but
// copied values may leave this method.
bool FontsSingle::getFontsConfig(const char* name, _fontsConfig& config) {
    if (name == nullptr) {
        return false;
    }
    rapidjson::Document document;
    std::string parseError;
    // A style file that is there but empty (or was refused as too large) is damage too.
    const bool parsed =
        !styleText_.empty() && engine::parseJson(document, styleText_.data(), styleText_.size(),
                                                 engine::JsonLimits::styles(), &parseError);
    // An absent file was already logged by the constructor, so this case ends without a warning.
    if (styleText_.empty() && !styleFileFound_) {
        return false;
    }
    const rapidjson::Value* children = nullptr;
    if (parsed) {
        // The path is Content, Content, ObjectData, Children. A missing step leaves the pointer
        // null, and the later steps are then skipped.
        const rapidjson::Value* content = Json::findMember(document, "Content");
        content = content != nullptr ? Json::findMember(*content, "Content") : nullptr;
        const rapidjson::Value* root =
            content != nullptr ? Json::findMember(*content, "ObjectData") : nullptr;
        children = root != nullptr ? Json::findMember(*root, "Children") : nullptr;
    }
    if (children == nullptr || !children->IsArray()) {
        // One line per style file, not one per label.
        if (!reportedBadFile_) {
            reportedBadFile_ = true;
            const std::string reason =
                styleText_.empty() ? std::string("is empty or unreadable")
                : !parsed          ? "does not parse (" + parseError + ")"
                          : std::string("has no Content/Content/ObjectData/Children array");
            ENGINE_LOGW(kLogTag, "%s: style file %s %s: labels use the system font",
                        "getFontsConfig", kStyleFile, reason.c_str());
        }
        return false;
    }
    for (const rapidjson::Value& node : children->GetArray()) {
        // A node without a name reads as "", so the second test keeps it from matching a request
        // for an empty name.
        if (Json::rapidJson_getString(node, "Name", "") == name &&
            Json::findMember(node, "Name") != nullptr) {
            config = readStyle(node);
            return true;
        }
    }
    return false;
}

bool FontsSingle::isFontsTemplateExist(const char* fid) {
    return ConfigDataTemplate<FontsTemplate>::isExist(orEmpty(fid));
}

// Returned as a copy, since the row itself is destroyed when the table is rebuilt for another
// language.
std::string FontsSingle::getCssStyleFromFontsTemplate(const char* fid) {
    const FontsTemplate* row = ConfigDataTemplate<FontsTemplate>::Tem(orEmpty(fid));
    return row != nullptr ? row->CssStyle : kDefaultStyle;
}

std::string FontsSingle::getValueFromFontsTemplate(const char* fid) {
    const FontsTemplate* row = ConfigDataTemplate<FontsTemplate>::Tem(orEmpty(fid));
    return row != nullptr ? row->Value : std::string();
}

// Tries the style's own font first and falls back to a system label in two cases: the style is
// unknown, or its font file is unset or absent.
engine::Label* FontsSingle::initLabelFromCssStyle(const char* style, const char* text, int size) {
    _fontsConfig config;
    if (!getFontsConfig(style, config)) {
        // With no style to follow, the label is centred and black. A size of 0 becomes 18 here,
        // which initSystemLable doubles to 36.
        return initSystemLable(size < 1 ? kMissingStyleFontSize : size, 1, 1, text,
                               engine::Color4B(0, 0, 0, 255));
    }
    const int fontSize = size < 1 ? config.fontSize : size;
    // This fallback keeps the style's alignment, text colour and size, but not its outline,
    // shadow, custom dimensions or anchor. A style size of 14 is drawn at 28.
    if (config.fontFile.empty() ||
        !engine::FileUtils::getInstance()->isFileExist(config.fontFile)) {
        return initSystemLable(fontSize, config.hAlignment, config.vAlignment, text,
                               config.textColor);
    }
    // The dimensions and alignments passed here are placeholders; the style's own values are set
    // below.
    engine::Label* label = engine::Label::createWithTTF(
        orEmpty(text), config.fontFile, static_cast<float>(fontSize), engine::Size::ZERO,
        engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
    if (config.isCustomSize) {
        label->setDimensions(config.size.width, config.size.height);
    }
    label->setHorizontalAlignment(toHAlignment(config.hAlignment));
    label->setVerticalAlignment(toVAlignment(config.vAlignment));
    if (config.outlineEnabled) {
        label->enableOutline(config.outlineColor, config.outlineSize);
    }
    // The offset is stored as a vector but handed over as a Size, x as width and y as height. The
    // last argument leaves the shadow without blur.
    if (config.shadowEnabled) {
        label->enableShadow(config.shadowColor,
                            engine::Size(config.shadowOffset.x, config.shadowOffset.y), 0);
    }
    label->setTextColor(config.textColor);
    label->setAnchorPoint(config.anchorPoint);
    label->setIgnoreAnchorPointForPosition(false);
    return label;
}

engine::Label* FontsSingle::initLabelFromFidAndValue(const char* fid, const char* text, int size) {
    // The temporary string lives until the call returns, so its c_str() stays valid while the
    // label is built.
    return initLabelFromCssStyle(getCssStyleFromFontsTemplate(fid).c_str(), text, size);
}

engine::Label* FontsSingle::initTemValueLabelFromFid(const char* fid, int size) {
    const FontsTemplate* row = ConfigDataTemplate<FontsTemplate>::Tem(orEmpty(fid));
    if (row == nullptr) {
        // The visible text "error" makes an unknown label id show up on screen.
        return initLabelFromCssStyle(kDefaultStyle, kMissingRowText, size);
    }
    // Copies: building the label may look the table up again.
    const std::string style = row->CssStyle;
    const std::string value = row->Value;
    return initLabelFromCssStyle(style.c_str(), value.c_str(), size);
}

engine::Label* FontsSingle::initSystemLable(int size, int hAlignment, int vAlignment,
                                            const char* text, const engine::Color4B& color) {
    engine::Label* label =
        engine::Label::createWithSystemFont(orEmpty(text), "", static_cast<float>(2 * size));
    label->setHorizontalAlignment(toHAlignment(hAlignment));
    label->setVerticalAlignment(toVAlignment(vAlignment));
    label->setString(orEmpty(text));
    label->setTextColor(color);
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    label->setIgnoreAnchorPointForPosition(false);
    return label;
}
