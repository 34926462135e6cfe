/*
 * Reads scene nodes from JSON and restyles text nodes from the font tables. The sprite, button and
 * general readers pass straight to the base class; the work is in readJsonNodeOptionsLabel, which
 * uses "UserData" to find a table row or a style name, loads that style and applies it to the
 * label. When the node is not a label or no style is found, the base reader handles it instead.
 * Text for a label id comes from getTextFromFontsTemplate.
 */
#include "config/ZTLayerJsonEx.h"

#include <algorithm>
#include <vector>

#include "config/ConfigDataTemplate.h"
#include "config/FontsTemplate.h"
#include "engine/base/Log.h"
#include "engine/drawables/Label.h"
#include "zt/ZTUtils.h"

#include "Singleton.h"
#include "config/FontsSingle.h"

namespace {

// A text shorter than three characters compares as different, so an empty "UserData" is simply not
// a label id.
bool startsWithFid(const std::string& text) {
    return text.compare(0, 3, "fid") == 0;
}

// The style record's fields may be points or sizes, three or four channel colours.
[[maybe_unused]] engine::Color4B opaqueColor(const engine::Color4B& c) {
    return engine::Color4B(c.r, c.g, c.b, 255);
}
[[maybe_unused]] engine::Color4B opaqueColor(const engine::Color3B& c) {
    return engine::Color4B(c.r, c.g, c.b, 255);
}
[[maybe_unused]] engine::Size asSize(const engine::Vec2& v) {
    return engine::Size(v.x, v.y);
}
[[maybe_unused]] engine::Size asSize(const engine::Size& s) {
    return s;
}

[[maybe_unused]] engine::TextHAlignment hAlignmentOf(int value) {
    // The number is forced into 0..2 before the cast, so a stray value such as 7 becomes 2 and not
    // an enumerator that does not exist.
    return static_cast<engine::TextHAlignment>(std::clamp(value, 0, 2));
}
[[maybe_unused]] engine::TextVAlignment vAlignmentOf(int value) {
    return static_cast<engine::TextVAlignment>(std::clamp(value, 0, 2));
}

}  // namespace

ZTLayerJsonEx::UserDataString* ZTLayerJsonEx::UserDataString::create(const std::string& text) {
    auto* object = engine::create<UserDataString>();
    object->text_ = text;
    return object;
}

ZTLayerJsonEx* ZTLayerJsonEx::create(const char* file) {
    return createReader<ZTLayerJsonEx>(file, &ZTLayerJsonEx::initFromJsonFile, file);
}

engine::Node* ZTLayerJsonEx::readJsonNodeOptionsGeneral(const Json* json, engine::Node* node,
                                                        JsonNodeType type) {
    return ZTLayerJson2x::readJsonNodeOptionsGeneral(json, node, type);
}

engine::Node* ZTLayerJsonEx::readJsonNodeOptionsSprite(const Json* json, engine::Node* node) {
    return ZTLayerJson2x::readJsonNodeOptionsSprite(json, node);
}

engine::Node* ZTLayerJsonEx::readJsonNodeOptionsButton(const Json* json, engine::Node* node) {
    return ZTLayerJson2x::readJsonNodeOptionsButton(json, node);
}

engine::Node* ZTLayerJsonEx::createJsonNodeByType(const char* name, JsonNodeType type,
                                                  const char* skeletonFile, const char* atlasFile,
                                                  bool horizontal) {
    return ZTLayerJson2x::createJsonNodeByType(name, type, skeletonFile, atlasFile, horizontal);
}

bool ZTLayerJsonEx::isFontsTemplateExist(const char* fid) {
    return fid != nullptr && ConfigDataTemplate<FontsTemplate>::isExist(fid);
}

std::string ZTLayerJsonEx::getTextFromFontsTemplate(const char* fid) {
    const FontsTemplate* row =
        fid != nullptr ? ConfigDataTemplate<FontsTemplate>::Tem(fid) : nullptr;
    // A zero TextFromValue means the row gives only a look, and the text stays with the scene
    // file.
    if (row == nullptr || row->TextFromValue == 0) {
        return "";
    }
    if (!startsWithFid(row->Value)) {
        return row->Value;
    }
    std::string text;
    // With the Value "fid_a,fid_b" and rows holding "Good " and "day" the result is "Good day".
    // Ids without a row are skipped, and the lookup goes one level deep: a part's Value is added
    // as it stands even if it starts with "fid".
    for (const std::string& id : ZTUtils::split(row->Value, ",")) {
        if (const FontsTemplate* part = ConfigDataTemplate<FontsTemplate>::Tem(id)) {
            text += part->Value;
        }
    }
    return text;
}

engine::Node* ZTLayerJsonEx::readJsonNodeOptionsLabel(const Json* json, engine::Node* node) {
    auto* label = dynamic_cast<engine::Label*>(node);
    if (label == nullptr) {
        return ZTLayerJson2x::readJsonNodeOptionsLabel(json, node);
    }
    std::string userData = Json_getString(json, "UserData", "");
    std::string text = Json_getString(json, "LabelText", "");
    // Without a table row the "UserData" text itself is tried as the style name.
    std::string style = userData;
    const FontsTemplate* row = nullptr;
    // The check goes through the virtual isFontsTemplateExist, so a subclass that refuses an id
    // also keeps its row from being used here.
    if (startsWithFid(userData) && isFontsTemplateExist(userData.c_str())) {
        row = ConfigDataTemplate<FontsTemplate>::Tem(userData);
    }
    if (row != nullptr) {
        style = row->CssStyle;
        if (row->TextFromValue != 0) {
            text = getTextFromFontsTemplate(userData.c_str());
        }
    }
    _fontsConfig config;
    // Nothing on the label has been changed up to this point, so the base reader starts from an
    // untouched node.
    if (style.empty() ||
        !Singleton<FontsSingle>::getInstance()->getFontsConfig(style.c_str(), config)) {
        return ZTLayerJson2x::readJsonNodeOptionsLabel(json, node);
    }
    label->setUserObject(UserDataString::create(userData));
    if (Json_getBool(json, "IsCustomSize", false)) {
        engine::Size size = parseJsonSize(json, "Size");
        // Just the width comes from the scene file; the height is passed as 0.
        label->setDimensions(size.width, 0);
    }
    label->setHorizontalAlignment(hAlignmentOf(config.hAlignment));
    label->setVerticalAlignment(vAlignmentOf(config.vAlignment));
    int fontSize = config.fontSize;
    // The size belongs to the style unless the row hands it back to the scene file, where a
    // missing "FontSize" counts as 14.
    if (row != nullptr && row->FontSizeFromJson == 1) {
        fontSize = Json_getInt(json, "FontSize", 14);
    }
    fontSize = std::clamp(fontSize, 1, 1024);
    if (!config.fontFile.empty()) {
        // Starts from the label's present configuration, so fields other than path and size keep
        // their values.
        engine::TTFConfig ttf = label->getTTFConfig();
        ttf.fontFilePath = config.fontFile;
        ttf.fontSize = static_cast<float>(fontSize);
        label->setTTFConfig(ttf);
        if (config.outlineEnabled) {
            label->enableOutline(opaqueColor(config.outlineColor), config.outlineSize);
        }
    } else {
        label->setSystemFontSize(static_cast<float>(fontSize));
    }
    if (config.shadowEnabled) {
        label->enableShadow(config.shadowColor, asSize(config.shadowOffset), 0);
    }
    label->setTextColor(config.textColor);
    // An empty text leaves the string the label already has.
    if (!text.empty()) {
        label->setString(text);
    }
    return node;
}
