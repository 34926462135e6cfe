#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "zt/ZTLayerJson2x.h"

// The game's scene reader: the second-format reader, except that a text node whose "UserData"
// is a label id of the font table ("fid_...") or a style name of "game/json/fonts.json" takes
// its look (and, for a label id, maybe its text) from those tables instead of from the editor.
class ZTLayerJsonEx : public ZTLayerJson2x {
public:
    // The "UserData" text kept on a styled label as its user object.
    class UserDataString : public engine::Ref {
    public:
        static UserDataString* create(const std::string& text);
        const std::string& getString() const { return text_; }

    private:
        friend class engine::Creator;
        UserDataString() = default;
        std::string text_;
    };

    static ZTLayerJsonEx* create(const char* file);

    engine::Node* readJsonNodeOptionsGeneral(const Json* json, engine::Node* node,
                                             JsonNodeType type) override;
    engine::Node* readJsonNodeOptionsSprite(const Json* json, engine::Node* node) override;
    engine::Node* readJsonNodeOptionsButton(const Json* json, engine::Node* node) override;
    engine::Node* readJsonNodeOptionsLabel(const Json* json, engine::Node* node) override;
    engine::Node* createJsonNodeByType(const char* name, JsonNodeType type,
                                       const char* skeletonFile, const char* atlasFile,
                                       bool horizontal) override;
    // Whether the font table has a row for the label id (a subclass may narrow it).
    virtual bool isFontsTemplateExist(const char* fid);

    // The text a label id stands for: its row's Value, or, when that Value is itself a comma
    // list of label ids, the Values of those rows joined. "" when the row gives no text.
    static std::string getTextFromFontsTemplate(const char* fid);

protected:
    friend class engine::Creator;
    ZTLayerJsonEx() = default;
};
