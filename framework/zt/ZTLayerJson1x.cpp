/*
 * Builds a node tree from the "widgetTree" of a scene file and turns its "actionlist" into actions
 * stored by name. The order in initFromJson() matters: sprite sheets come first because pictures
 * may be looked up in them, then the elements, then the animations, whose tracks find their nodes
 * by name and need the parents' sizes. Reading is recursive: createAndReadJsonNode() makes a node,
 * readJsonNode() applies its options and reads its children, and the parent then attaches and
 * places it. Playback runs clones of the stored actions and finds them again by tag.
 */
#include "zt/ZTLayerJson1x.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/base/Log.h"
#include "engine/drawables/Label.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "zt/ZTButton.h"
#include "zt/ZTLayerJsonNodes.h"
#include "zt/ZTSprite.h"
#include "zt/ZTUtils.h"

namespace {

const char* const kLogTag = "ZTUtils";

struct ClassName {
    const char* classname;
    JsonNodeType type;
};

// Names are matched exactly. An element with a name not in this table is dropped together with
// everything below it.
const ClassName kClasses[] = {
    {"Panel", JsonNodeTypeLayer},           {"ImageView", JsonNodeTypeSprite},
    {"Button", JsonNodeTypeButton},         {"Label", JsonNodeTypeLabel},
    {"QNSpineView", JsonNodeTypeSkeleton},  {"LabelBMFont", JsonNodeTypeBMFont},
    {"ScrollView", JsonNodeTypeScrollView}, {"ListView", JsonNodeTypeListView},
    {"PageView", JsonNodeTypePageView},
};

uint8_t toByte(int value) {
    // A bare cast would wrap: 300 would become 44, where clamping gives 255.
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

engine::Color3B readColor(const Json* json, const char* r, const char* g, const char* b) {
    // A missing channel counts as 255, so an element without colour keys is white, which leaves a
    // picture untinted.
    return engine::Color3B(toByte(Json_getInt(json, r, 255)), toByte(Json_getInt(json, g, 255)),
                           toByte(Json_getInt(json, b, 255)));
}

std::string filePath(const Json* json, const char* name) {
    // Files are given as an object with a "path" inside. A missing one reads as an empty string,
    // which callers take as no file.
    return Json_getString(Json_getObject(json, name), "path", "");
}

engine::TextHAlignment hAlignment(int value) {
    switch (value) {
        case 0:
            return engine::TextHAlignment::LEFT;
        case 2:
            return engine::TextHAlignment::RIGHT;
        default:
            return engine::TextHAlignment::CENTER;
    }
}

// The element's size; "ignoreSize" (on unless given) keeps a picture's or font's own size.
engine::Size optionsSize(const Json* options) {
    // Negative sizes become 0.
    return engine::Size(std::max(0.0f, Json_getFloat(options, "width", 0)),
                        std::max(0.0f, Json_getFloat(options, "height", 0)));
}

bool ignoresSize(const Json* options) {
    return Json_getBool(options, "ignoreSize", true);
}

// Colour, opacity, flips and (unless ignored) size of a picture or button element.
void readSpriteLook(const Json* options, ZTSprite* sprite) {
    sprite->setColor(readColor(options, "colorR", "colorG", "colorB"));
    sprite->setOpacity(toByte(Json_getInt(options, "opacity", 255)));
    sprite->setFlippedX(Json_getBool(options, "flipX", false));
    sprite->setFlippedY(Json_getBool(options, "flipY", false));
    if (!ignoresSize(options)) {
        // Callers load the picture before this, so the size from the file replaces the one the
        // picture brought.
        sprite->setContentSize(optionsSize(options));
    }
}

engine::TextVAlignment vAlignment(int value) {
    switch (value) {
        case 0:
            return engine::TextVAlignment::TOP;
        case 2:
            return engine::TextVAlignment::BOTTOM;
        default:
            return engine::TextVAlignment::CENTER;
    }
}

// Eases an inner action by a curve chosen at run time (the file's "tweenType").
class TweenTypeEase final : public engine::ActionEase {
public:
    static TweenTypeEase* create(engine::ActionInterval* action, engine::tween::Type type) {
        auto* eased = engine::create<TweenTypeEase>();
        eased->initWithAction(action);
        eased->type_ = type;
        return eased;
    }
    // Copies the inner action as well, so a clone shares no running state with the stored track.
    // playAnimation() relies on this.
    TweenTypeEase* clone() const override { return create(inner_->clone(), type_); }
    // There is no reversed form, so a track with eased steps must not be reversed.
    engine::ActionEase* reverse() const override { return nullptr; }

protected:
    float ease(float t) const override { return engine::tween::apply(type_, t); }

private:
    friend class engine::Creator;
    TweenTypeEase() = default;
    engine::tween::Type type_ = engine::tween::Type::Linear;
};

// The file's tween numbers: 1..22 follow the engine's curve numbers, then back out, back in-out
// and the three bounces; 0 and anything else is no easing.
engine::ActionInterval* easeByTweenType(engine::ActionInterval* action, int tweenType) {
    using engine::tween::Type;
    Type type = Type::Linear;
    if (tweenType >= 1 && tweenType <= 22) {
        // The cast ties the file's numbers to the order of the engine's enum, and the bounce case
        // below also needs its three values in a row: 26 becomes BounceIn + 1. Reordering the enum
        // would change how existing scenes move.
        type = static_cast<Type>(tweenType);
    } else if (tweenType == 23) {
        type = Type::BackOut;
    } else if (tweenType == 24) {
        type = Type::BackInOut;
    } else if (tweenType >= 25 && tweenType <= 27) {
        type = static_cast<Type>(static_cast<int>(Type::BounceIn) + tweenType - 25);
    }
    if (type == Type::Linear) {
        // No wrapper is made when the curve would change nothing.
        return action;
    }
    return TweenTypeEase::create(action, type);
}

}  // namespace

ZTLayerJson1x::~ZTLayerJson1x() = default;

ZTLayerJson1x* ZTLayerJson1x::create(const char* file) {
    // Goes through createReader(), so a file that yields no layer leaves a line in the log.
    return createReader<ZTLayerJson1x>(file, &ZTLayerJson1x::initFromJsonFile, file);
}

JsonNodeType ZTLayerJson1x::getJsonNodeType(const char* classname) {
    if (classname == nullptr) {
        return JsonNodeTypeNone;
    }
    for (const ClassName& entry : kClasses) {
        if (std::strcmp(entry.classname, classname) == 0) {
            return entry.type;
        }
    }
    return JsonNodeTypeNone;
}

bool ZTLayerJson1x::initFromJsonFile(const char* file) {
    if (file == nullptr) {
        return false;
    }
    std::unique_ptr<JsonDocument> document = readJsonSceneFile(file);
    return document != nullptr && initFromJson(document.get(), file);
}

bool ZTLayerJson1x::initFromJson(const Json* json, const char* file) {
    // The base call removes the children and registry of an earlier scene, so one layer can be
    // read into more than once.
    if (!ZTLayer::init() || !ZTLayerJson::initFromJson(json, file)) {
        return false;
    }
    // The stored animations hold nodes of the previous scene, so they go too. The flag is reset
    // because each file decides anew where its pictures come from.
    animations_.clear();
    texturesFromSheets_ = false;
    const Json* tree = Json_getObject(json, "widgetTree");
    if (tree == nullptr) {
        ENGINE_LOGD(kLogTag, "%s: %s: no widgetTree; not a scene", "ZTLayerJson1x::initFromJson",
                    file != nullptr ? file : "");
        return false;
    }
    loadSpriteSheets(json, file);
    if (readJsonNode(tree, this) == nullptr) {
        return false;
    }
    // Must follow the elements: a track whose node is not registered yet would be skipped.
    readAnimations(Json_getObject(json, "animation"));
    return true;
}

void ZTLayerJson1x::loadSpriteSheets(const Json* json, const char* file) {
    const Json* plists = Json_getArray(json, "textures");
    const Json* pngs = Json_getArray(json, "texturesPng");
    int count = Json_getSize(plists);
    // Entry i of one list belongs to entry i of the other, so lists of different lengths cannot be
    // paired and none is loaded. Pictures are then read as single files.
    if (count == 0 || count != Json_getSize(pngs)) {
        return;
    }
    count = std::min(count, kJsonSceneMaxElements);
    // From here on every picture path in this scene is taken as a frame name. That holds even if a
    // sheet fails to load; its pictures then fail one by one in loadPicture().
    texturesFromSheets_ = true;
    // Sheet names are relative to the folder of the scene file.
    std::string folder = ZTUtils::getFilePath(file != nullptr ? file : "");
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    for (int i = 0; i < count; ++i) {
        const Json* plist = Json_getItemAt(plists, i);
        const Json* png = Json_getItemAt(pngs, i);
        if (!plist->IsString() || !png->IsString()) {
            continue;
        }
        if (!cache.addSpriteFramesWithFile(folder + plist->GetString(),
                                           folder + png->GetString())) {
            ENGINE_LOGD(kLogTag, "%s: %s: sprite sheet %s does not load",
                        "ZTLayerJson1x::loadSpriteSheets", getJsonFileName().c_str(),
                        plist->GetString());
        }
    }
}

// ---- Elements ----

engine::Node* ZTLayerJson1x::readJsonNode(const Json* json, engine::Node* node) {
    JsonNodeType type = JsonNodeTypeNone;
    // For skeletons and scrolling types the node passed in is null and is made in this call, so
    // the returned pointer is the one to use.
    node = readJsonNodeOptions(Json_getObject(json, "options"), node, &type);
    if (node == nullptr) {
        return nullptr;
    }
    const Json* children = Json_getArray(json, "children");
    std::vector<engine::Node*> added;
    for (int i = 0; i < Json_getSize(children); ++i) {
        if (!enterElement("ZTLayerJson1x::readJsonNode")) {
            // Stopping is enough: the following siblings have the same depth and the element count
            // never falls, so they would be refused as well.
            break;
        }
        engine::Node* child = createAndReadJsonNode(Json_getItemAt(children, i));
        // Comes before the null test, so an element that was dropped gives its depth back too.
        leaveElement();
        if (child == nullptr) {
            continue;
        }
        node->addChild(child, child->getLocalZOrder());
        added.push_back(child);
        // The editor places children relative to the parent's anchor.
        const engine::Size& size = node->getContentSize();
        const engine::Vec2& anchor = node->getAnchorPoint();
        // A child at (10, 20) in a 200 by 100 parent with anchor (0.5, 0.5) ends up at (110, 70).
        // The parent's size and anchor are already set, because its options are read before its
        // children.
        child->setPosition(child->getPositionX() + size.width * anchor.x,
                           child->getPositionY() + size.height * anchor.y);
        if (ZTBase* base = ZTBase::convertToZTBase(child)) {
            // The position saved while reading the options was the one before this shift, so it is
            // saved again.
            base->saveCurrentPosition();
        }
        JsonNodeType childType =
            getJsonNodeType(Json_getString(Json_getItemAt(children, i), "classname", nullptr));
        if (isJsonNodeTypeScroll(childType)) {
            auto* layer = dynamic_cast<ZTLayer*>(child);
            // Waits until the scrolling child has all its own children in their final places and
            // stands at its own position.
            ZTLayerJsonNodes::scrollInitWithSubNodes(
                child, layer != nullptr && layer->isClipAreaEnabled());
        }
    }
    const Json* options = Json_getObject(json, "options");
    // Direction 1 is a vertical list. If its first child sticks out above the list, all children
    // move down by the excess. With the first child at y 380, height 60 and anchor 0.5, the top is
    // 410; in a list 300 high, every child moves down by 110.
    if (type == JsonNodeTypeListView && Json_getInt(options, "direction", 2) == 1 &&
        !added.empty()) {
        engine::Node* first = added.front();
        float top = first->getPositionY() +
                    first->getContentSize().height * (1.0f - first->getAnchorPoint().y);
        float excess = top - node->getContentSize().height;
        if (excess > 0) {
            for (engine::Node* child : added) {
                child->setPositionY(child->getPositionY() - excess);
                if (ZTBase* base = ZTBase::convertToZTBase(child)) {
                    // Saved once more, or the stored position would be the one before the move.
                    base->saveCurrentPosition();
                }
            }
        }
    }
    return node;
}

engine::Node* ZTLayerJson1x::createAndReadJsonNode(const Json* json) {
    JsonNodeType type = getJsonNodeType(Json_getString(json, "classname", nullptr));
    if (type == JsonNodeTypeNone) {
        return nullptr;
    }
    const char* name = Json_getString(Json_getObject(json, "options"), "name", "");
    engine::Node* node = nullptr;
    // These types need their files or direction at creation, so their nodes are made later, while
    // the options are read.
    if (type != JsonNodeTypeSkeleton && !isJsonNodeTypeScroll(type)) {
        node = createJsonNodeByType(name, type, nullptr, nullptr, false);
        if (node == nullptr) {
            return nullptr;
        }
    }
    // Holds the new node during the read, when no parent owns it yet.
    engine::RefPtr<engine::Node> made(node);
    node = readJsonNode(json, node);
    if (node != nullptr) {
        // Runs after the node's own children are read but before its parent adds it, so the hook
        // sees no parent and the position without the anchor shift. The root layer does not pass
        // through here.
        readJsonNodeCompleted(name, node);
    }
    return node;
}

engine::Node* ZTLayerJson1x::readJsonNodeOptions(const Json* options, engine::Node* node,
                                                 JsonNodeType* type) {
    *type = getJsonNodeType(Json_getString(options, "classname", nullptr));
    if (node == this) {
        *type = JsonNodeTypeLayer;  // the tree's root is this layer whatever it says
    }
    const char* name = Json_getString(options, "name", "");
    // A type reader that gets a node of a class it cannot use returns it unchanged, and the
    // general options below still apply. A null from a reader drops the element.
    switch (*type) {
        case JsonNodeTypeSprite:
            node = readJsonNodeOptionsSprite(options, node);
            break;
        case JsonNodeTypeButton:
            node = readJsonNodeOptionsButton(options, node);
            break;
        case JsonNodeTypeLayer:
            node = readJsonNodeOptionsLayer(options, node);
            break;
        case JsonNodeTypeScrollView:
        case JsonNodeTypeListView:
        case JsonNodeTypePageView:
            node = readJsonNodeOptionsScrollLayer(options, name, *type);
            break;
        case JsonNodeTypeLabel:
            node = readJsonNodeOptionsLabel(options, node);
            break;
        case JsonNodeTypeSkeleton:
            node = readJsonNodeOptionsSpine(options, name);
            break;
        case JsonNodeTypeBMFont:
            node = readJsonNodeOptionsBMFont(options, node);
            break;
        default:
            return nullptr;
    }
    if (node == nullptr) {
        return nullptr;
    }
    // Follows the type's own reader, so the properties saved at its end include the size, colour
    // and opacity set there.
    readJsonNodeOptionsGeneral(options, node, *type);
    if (node != this) {
        node->setName(name);
        // Registered before its children are read, so a parent comes ahead of them in the
        // registry. The root is left out: looking up its name does not return this layer.
        addSubNode(name, node);
    }
    return node;
}

void ZTLayerJson1x::readJsonNodeOptionsGeneral(const Json* options, engine::Node* node,
                                               JsonNodeType type) {
    // The node has no parent yet; readJsonNode() passes this order on when it adds the node.
    node->setLocalZOrder(Json_getInt(options, "ZOrder", 0));
    node->setPosition(Json_getFloat(options, "x", 0), Json_getFloat(options, "y", 0));
    node->setScaleX(Json_getFloat(options, "scaleX", 1));
    node->setScaleY(Json_getFloat(options, "scaleY", 1));
    node->setAnchorPoint(engine::Vec2(Json_getFloat(options, "anchorPointX", 0.5f),
                                      Json_getFloat(options, "anchorPointY", 0.5f)));
    node->setRotation(Json_getFloat(options, "rotation", 0));
    node->setTag(Json_getInt(options, "tag", 0));
    node->setVisible(Json_getBool(options, "visible", true));
    if (type == JsonNodeTypeSkeleton && !ignoresSize(options)) {
        engine::Size size = optionsSize(options);
        // For a skeleton the size in the file sets the touch area.
        ZTLayerJsonNodes::setSkeletonTouchSize(node, size.width, size.height);
    }
    if (ZTBase* base = ZTBase::convertToZTBase(node)) {
        // Last, so that it records everything set above.
        base->saveCurrentProperties();
    }
}

void ZTLayerJson1x::loadPicture(ZTSprite* sprite, const std::string& path) {
    // With sprite sheets the path names a frame in the shared cache, and the box-only folder plays
    // no part. Otherwise the path is a file.
    bool ok = texturesFromSheets_ ? sprite->initWithSpriteFrameName(path.c_str())
                                  : initSpritePicture(sprite, path);
    // A missing picture is logged and no more: the element stays in the scene and in the registry,
    // so look-ups by name and animations still work.
    if (!ok) {
        ENGINE_LOGD(kLogTag, "%s: %s: picture %s does not load",
                    "ZTLayerJson1x::readJsonNodeOptions", getJsonFileName().c_str(), path.c_str());
    }
}

engine::Node* ZTLayerJson1x::readJsonNodeOptionsSprite(const Json* options, engine::Node* node) {
    auto* sprite = dynamic_cast<ZTSprite*>(node);
    if (sprite == nullptr) {
        return node;
    }
    std::string path = filePath(options, "fileNameData");
    if (!path.empty()) {
        loadPicture(sprite, path);
    }
    readSpriteLook(options, sprite);
    return node;
}

engine::Node* ZTLayerJson1x::readJsonNodeOptionsButton(const Json* options, engine::Node* node) {
    auto* sprite = dynamic_cast<ZTSprite*>(node);
    if (sprite == nullptr) {
        return node;
    }
    if (auto* button = dynamic_cast<ZTButton*>(node)) {
        std::string normal = filePath(options, "normalData");
        if (!normal.empty()) {
            // The normal picture is the one shown at first, so it is loaded as well as named. The
            // pressed and disabled ones are just named here.
            button->setNormalFileName(normal);
            loadPicture(button, normal);
        }
        std::string pressed = filePath(options, "pressedData");
        if (!pressed.empty()) {
            button->setSelectedFileName(pressed);
            // With a picture of its own for the pressed state, the button does without the move
            // effect.
            button->noClickMoveEffect();
        }
        std::string disabled = filePath(options, "disabledData");
        if (!disabled.empty()) {
            button->setDisabledFileName(disabled);
        }
        const char* text = Json_getString(options, "text", nullptr);
        const char* font = Json_getString(options, "fontName", nullptr);
        // A title needs both a text and a font. The size defaults to 20 and is held between 1 and
        // 1024.
        if (text != nullptr && font != nullptr) {
            button->setTitle(text, font,
                             std::clamp(Json_getFloat(options, "fontSize", 20), 1.0f, 1024.0f),
                             readColor(options, "textColorR", "textColorG", "textColorB"));
        }
    }
    // After the picture, so that a size given in the file is the one that stays.
    readSpriteLook(options, sprite);
    return node;
}

engine::Node* ZTLayerJson1x::readJsonNodeOptionsLayer(const Json* options, engine::Node* node) {
    if (auto* layer = dynamic_cast<ZTLayer*>(node)) {
        engine::Size size = optionsSize(options);
        layer->setContentSize(size);
        if (Json_getBool(options, "clipAble", false)) {
            // The area is in the layer's own space, so it follows the layer when it moves. The
            // root layer can be clipped this way too.
            layer->setClipArea(engine::Rect(0, 0, size.width, size.height), false);
        }
    }
    return node;
}

engine::Node* ZTLayerJson1x::readJsonNodeOptionsScrollLayer(const Json* options, const char* name,
                                                            JsonNodeType type) {
    // 1 is vertical and any other number horizontal, as is a missing key, which reads as 2.
    bool horizontal = Json_getInt(options, "direction", 2) != 1;
    engine::Node* node = createJsonNodeByType(name, type, nullptr, nullptr, horizontal);
    if (node == nullptr) {
        return nullptr;
    }
    // Set before the clip below, which is taken from this size.
    node->setContentSize(optionsSize(options));
    if (Json_getBool(options, "editorClipAble", false)) {
        ZTLayerJsonNodes::scrollSetClipToSize(node);
    }
    // Paging is what sets a page view apart here; the other two scrolling types have it turned
    // off.
    ZTLayerJsonNodes::scrollSetPagingEnabled(node, type == JsonNodeTypePageView);
    return node;
}

engine::Node* ZTLayerJson1x::readJsonNodeOptionsLabel(const Json* options, engine::Node* node) {
    auto* label = dynamic_cast<engine::Label*>(node);
    if (label == nullptr) {
        return node;
    }
    float areaWidth = Json_getFloat(options, "areaWidth", 0);
    float areaHeight = Json_getFloat(options, "areaHeight", 0);
    // Both sides must be given, or the label keeps no fixed area. Fractions are cut off, so 120.7
    // becomes 120, and negative values become 0.
    if (areaWidth != 0 && areaHeight != 0) {
        label->setDimensions(std::trunc(std::max(0.0f, areaWidth)),
                             std::trunc(std::max(0.0f, areaHeight)));
    }
    engine::Color3B c = readColor(options, "colorR", "colorG", "colorB");
    // The text colour is opaque; transparency comes from the opacity on the next line.
    label->setTextColor(engine::Color4B(c.r, c.g, c.b, 255));
    label->setOpacity(toByte(Json_getInt(options, "opacity", 255)));
    float fontSize = std::clamp(std::trunc(Json_getFloat(options, "fontSize", 20)), 1.0f, 1024.0f);
    label->setHorizontalAlignment(hAlignment(Json_getInt(options, "hAlignment", 1)));
    label->setVerticalAlignment(vAlignment(Json_getInt(options, "vAlignment", 1)));
    // Starts from the label's present settings, so those not named in the file are kept.
    engine::TTFConfig config = label->getTTFConfig();
    config.fontSize = fontSize;
    const char* font = Json_getString(options, "fontName", nullptr);
    if (font != nullptr) {
        config.fontFilePath = font;
    }
    if (!config.fontFilePath.empty() && label->setTTFConfig(config)) {
        // a TrueType font
    } else {
        // Reached when there is no font path or the font does not load as TrueType. The text then
        // appears in a system font of the same size.
        label->setSystemFontSize(fontSize);
    }
    label->setString(Json_getString(options, "text", ""));
    return node;
}

engine::Node* ZTLayerJson1x::readJsonNodeOptionsSpine(const Json* options, const char* name) {
    // This property is a string that itself contains JSON, so it is parsed a second time. The
    // names taken from it point into that document, which therefore has to live until the end of
    // the method.
    const char* property = Json_getString(options, "customProperty", "");
    std::unique_ptr<JsonDocument> custom =
        parseJsonSceneText(property, std::strlen(property), name);
    const char* skeletonFile = Json_getString(custom.get(), "JsonFile", nullptr);
    const char* atlasFile = Json_getString(custom.get(), "AtlasFile", nullptr);
    // A skeleton cannot be made from one of the two files alone, so the element is dropped.
    if (skeletonFile == nullptr || atlasFile == nullptr) {
        ENGINE_LOGD(kLogTag, "%s: %s: skeleton %s names no JsonFile and AtlasFile",
                    "ZTLayerJson1x::readJsonNodeOptions", getJsonFileName().c_str(), name);
        return nullptr;
    }
    engine::Node* node =
        createJsonNodeByType(name, JsonNodeTypeSkeleton, skeletonFile, atlasFile, false);
    if (node == nullptr) {
        return nullptr;
    }
    const char* skin = Json_getString(custom.get(), "Skin", nullptr);
    if (skin != nullptr) {
        ZTLayerJsonNodes::setSkeletonSkin(node, skin);
    }
    const char* animation = Json_getString(custom.get(), "Animation", nullptr);
    if (animation != nullptr && *animation != '\0') {
        // Plays once unless "AniLoop" asks for a loop.
        ZTLayerJsonNodes::setSkeletonAnimation(node, animation,
                                               Json_getBool(custom.get(), "AniLoop", false));
    }
    return node;
}

engine::Node* ZTLayerJson1x::readJsonNodeOptionsBMFont(const Json* options, engine::Node* node) {
    if (auto* label = dynamic_cast<engine::Label*>(node)) {
        // Coloured through the node colour, where the other label type uses the text colour.
        label->setColor(readColor(options, "colorR", "colorG", "colorB"));
        label->setOpacity(toByte(Json_getInt(options, "opacity", 255)));
        std::string font = filePath(options, "fileNameData");
        if (!font.empty()) {
            label->setBMFontFilePath(font);
        }
        label->setString(Json_getString(options, "text", ""));
        // The size from the file comes last, after the font and text that would give the label its
        // own.
        if (!ignoresSize(options)) {
            label->setContentSize(optionsSize(options));
        }
    }
    return node;
}

engine::Node* ZTLayerJson1x::createJsonNodeByType(const char* name, JsonNodeType type,
                                                  const char* skeletonFile, const char* atlasFile,
                                                  bool horizontal) {
    engine::Node* node =
        ZTLayerJson::createJsonNodeByType(name, type, skeletonFile, atlasFile, horizontal);
    if (node != nullptr) {
        // Makes a fade or tint of any element reach the elements inside it. Skeletons and
        // scrolling nodes are created through this override as well.
        node->setCascadeColorEnabled(true);
        node->setCascadeOpacityEnabled(true);
    }
    return node;
}

// ---- Animations ----

void ZTLayerJson1x::readAnimations(const Json* json) {
    const Json* list = Json_getArray(json, "actionlist");
    for (int i = 0; i < Json_getSize(list); ++i) {
        const Json* entry = Json_getItemAt(list, i);
        const char* name = Json_getString(entry, "name", nullptr);
        const Json* tracks = Json_getArray(entry, "actionnodelist");
        // An entry without a name could not be played, and one without tracks would do nothing.
        if (name == nullptr || Json_getSize(tracks) == 0) {
            continue;
        }
        ZTJsonAnimation animation;
        animation.loop = Json_getBool(entry, "loop", false);
        // The length of one frame, by which frame numbers are multiplied. A negative value becomes
        // 0, which turns all steps into jumps.
        float unitTime = std::max(0.0f, Json_getFloat(entry, "unittime", 0.1f));
        for (int t = 0; t < Json_getSize(tracks); ++t) {
            const Json* track = Json_getItemAt(tracks, t);
            engine::Node* node = getSubNode(Json_getString(track, "name", nullptr));
            // A track for an unknown node is skipped, and the rest of the animation still plays.
            if (node == nullptr) {
                continue;
            }
            float lastFrameTime = 0;
            engine::Action* action =
                createTrackAction(track, node, unitTime, animation.loop, &lastFrameTime);
            if (action == nullptr) {
                continue;
            }
            // The two lists stay parallel: actions[i] runs on nodes[i].
            animation.nodes.emplace_back(node);
            animation.actions.emplace_back(action);
            // The animation lasts as long as its longest track.
            animation.duration = std::max(animation.duration, lastFrameTime);
        }
        // A later animation with the same name replaces the earlier one.
        animations_[name] = std::move(animation);
    }
}

engine::Action* ZTLayerJson1x::createTrackAction(const Json* track, engine::Node* node,
                                                 float unitTime, bool loop, float* lastFrameTime) {
    const Json* frames = Json_getArray(track, "actionframelist");
    int count = std::min(Json_getSize(frames), kJsonSceneMaxElements);
    if (count == 0) {
        return nullptr;
    }
    engine::Node* parent = node->getParent();
    engine::Vec2 shift;
    if (parent != nullptr) {
        // The same anchor shift readJsonNode() applies to positions. Without it an animated node
        // would jump as soon as its track started.
        shift = engine::Vec2(parent->getAnchorPoint().x * parent->getContentSize().width,
                             parent->getAnchorPoint().y * parent->getContentSize().height);
    }
    std::vector<engine::FiniteTimeAction*> steps;
    int previousFrame = 0;
    for (int k = 0; k < count; ++k) {
        const Json* frame = Json_getItemAt(frames, k);
        int frameId = Json_getInt(frame, "frameid", 0);
        // A step lasts from the previous frame to this one. Frames 0, 10 and 25 at 0.1 per frame
        // give steps of 0, 1.0 and 1.5, and a track length of 2.5. The step of 0 puts the node in
        // its starting pose at once.
        float time = static_cast<float>(std::max(0, frameId - previousFrame)) * unitTime;
        previousFrame = frameId;
        *lastFrameTime = static_cast<float>(frameId) * unitTime;
        engine::Vec2 position(Json_getFloat(frame, "positionx", 0) + shift.x,
                              Json_getFloat(frame, "positiony", 0) + shift.y);
        // The four changes run side by side. A key missing from a frame does not keep the current
        // value: rotation goes to 0, scale to 1, opacity to 255 and position to the parent's
        // anchor.
        auto* step = engine::Spawn::create(
            engine::MoveTo::create(time, position),
            engine::RotateTo::create(time, Json_getFloat(frame, "rotation", 0)),
            engine::ScaleTo::create(time, Json_getFloat(frame, "scalex", 1),
                                    Json_getFloat(frame, "scaley", 1)),
            engine::FadeTo::create(time, toByte(Json_getInt(frame, "opacity", 255))));
        // The easing wraps the whole step, so all four changes follow one curve.
        steps.push_back(easeByTweenType(step, Json_getInt(frame, "tweenType", 0)));
    }
    engine::ActionInterval* sequence = engine::Sequence::create(steps);
    if (sequence == nullptr) {
        return nullptr;
    }
    engine::Action* action = sequence;
    if (loop) {
        action = engine::RepeatForever::create(sequence);
    }
    // Set on the outermost action, which is the one the node runs. Stopping and the playing test
    // find the track by this tag.
    action->setTag(Json_getInt(track, "ActionTag", 0));
    return action;
}

ZTActionTimeline* ZTLayerJson1x::playAnimation(const char* name, bool stopAll, bool /*loop*/,
                                               engine::Node* /*target*/,
                                               const AnimationCallback& /*callback*/) {
    if (name == nullptr) {
        return nullptr;
    }
    auto it = animations_.find(name);
    if (it == animations_.end()) {
        return nullptr;
    }
    // Whether it loops was built into the actions when the file was read, so the loop argument
    // changes nothing; target and callback are not used either. The result is null on success too,
    // so it says nothing about whether the name was found.
    ZTJsonAnimation& animation = it->second;
    for (size_t i = 0; i < animation.nodes.size(); ++i) {
        engine::Node* node = animation.nodes[i].get();
        engine::Action* action = animation.actions[i].get();
        // Stops everything running on the nodes of this animation, not on the rest of the layer.
        // Without stopAll, the track's own earlier run makes way and other actions go on.
        if (stopAll) {
            node->stopAllActions();
        } else {
            node->stopActionByTag(action->getTag());
        }
        // A fresh copy each time, so the track starts from its first frame.
        engine::Action* copy = action->clone();
        // Tagged again explicitly, since the stop and playing checks depend on it.
        copy->setTag(action->getTag());
        node->runAction(copy);
    }
    return nullptr;
}

ZTActionTimeline* ZTLayerJson1x::playAllAnimation(bool stopAll, bool loop, engine::Node* target,
                                                  const AnimationCallback& callback) {
    for (auto& entry : animations_) {
        // With stopAll on, an animation started later in this loop stops an earlier one on any
        // node they share.
        playAnimation(entry.first.c_str(), stopAll, loop, target, callback);
    }
    return nullptr;
}

void ZTLayerJson1x::stopAnimation(const char* name) {
    if (name == nullptr) {
        return;
    }
    auto it = animations_.find(name);
    if (it == animations_.end()) {
        return;
    }
    ZTJsonAnimation& animation = it->second;
    for (size_t i = 0; i < animation.nodes.size(); ++i) {
        // The node stays in the pose it had reached; nothing brings it back to the start.
        animation.nodes[i]->stopActionByTag(animation.actions[i]->getTag());
    }
}

void ZTLayerJson1x::stopAllAnimation() {
    for (auto& entry : animations_) {
        stopAnimation(entry.first.c_str());
    }
}

bool ZTLayerJson1x::isAnimationPlaying(const char* name) {
    if (name == nullptr) {
        return false;
    }
    auto it = animations_.find(name);
    if (it == animations_.end()) {
        return false;
    }
    const ZTJsonAnimation& animation = it->second;
    for (size_t i = 0; i < animation.nodes.size(); ++i) {
        // One running track is enough, so the animation counts as playing until its longest track
        // ends. A looping one counts until it is stopped.
        if (animation.nodes[i]->getActionByTag(animation.actions[i]->getTag()) != nullptr) {
            return true;
        }
    }
    return false;
}

bool ZTLayerJson1x::isAnimationLoop(const char* name) {
    if (name == nullptr) {
        return false;
    }
    auto it = animations_.find(name);
    return it != animations_.end() && it->second.loop;
}

float ZTLayerJson1x::getAnimationDuration(const char* name) {
    if (name == nullptr) {
        return 0;
    }
    auto it = animations_.find(name);
    // The length of one pass, even for a looping animation; 0 for an unknown name.
    return it != animations_.end() ? it->second.duration : 0;
}
