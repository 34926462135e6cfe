/*
 * Turns a scene's JSON into a tree of engine nodes and plays the animation timeline stored beside
 * it. Loading goes from initFromJsonFile through initFromJson, which limits nesting, to readScene,
 * which walks the element tree: createAndReadJsonNode makes a node or leaves that to an option
 * reader, readJsonNodeOptions fills it by kind, and readJsonNode attaches its children. The
 * timeline is built last because it poses the finished tree. The play methods run clones of that
 * stored timeline, and the clones share one action tag so that they can be found and stopped.
 * Scenes nested in a scene are loaded by further objects of the same class, and one list of files
 * in progress keeps them from recursing without end.
 */
#include "zt/ZTLayerJson2x.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/drawables/Label.h"
#include "engine/drawables/LayerColor.h"
#include "engine/drawables/LayerGradient.h"
#include "engine/drawables/ParticleSystem.h"
#include "engine/drawables/Scale9Sprite.h"
#include "engine/drawables/Sprite.h"
#include "zt/ZTActionTimeline.h"
#include "zt/ZTButton.h"
#include "zt/ZTLayerJsonNodes.h"
#include "zt/ZTSprite.h"
#include "zt/ZTSpriteImageView.h"

namespace {

const char* const kLogTag = "ZTUtils";
// Nested scenes deeper than this are not loaded (a file that names itself would never end).
constexpr size_t kMaxNestedScenes = 8;
// Rotation-skews closer than this are one rotation; the editor writes tiny differences.
constexpr float kSkewSnapDegrees = 0.25f;

struct KindName {
    const char* ctype;
    JsonNodeType type;
};

// Several ctypes share one kind: panels, layers and single nodes all become layers. The lookup is
// an exact, case-sensitive match, so an element whose ctype is not listed here is left out
// together with its children; the scene's root is the exception and is read as a layer.
const KindName kKinds[] = {
    {"SpriteObjectData", JsonNodeTypeSprite},
    {"QNSpriteObjectData", JsonNodeTypeSprite},
    {"ImageViewObjectData", JsonNodeTypeImageView},
    {"PanelObjectData", JsonNodeTypeLayer},
    {"LayerObjectData", JsonNodeTypeLayer},
    {"SingleNodeObjectData", JsonNodeTypeLayer},
    {"QNSpineObjectData", JsonNodeTypeSkeleton},
    {"ButtonObjectData", JsonNodeTypeButton},
    {"TextObjectData", JsonNodeTypeLabel},
    {"TextBMFontObjectData", JsonNodeTypeBMFont},
    {"ScrollViewObjectData", JsonNodeTypeScrollView},
    {"ListViewObjectData", JsonNodeTypeListView},
    {"PageViewObjectData", JsonNodeTypePageView},
    {"ParticleObjectData", JsonNodeTypeParticle},
    {"ProjectNodeObjectData", JsonNodeTypeProjectNode},
    {"GameMapObjectData", JsonNodeTypeGameMap},
};

// Files being loaded right now, outermost first (nested scenes load inside their parent).
std::vector<std::string>& loadingFiles() {
    // A nested scene is loaded by a different object than its parent, so the list cannot be a
    // member. Access takes no lock, so scenes have to be loaded by one thread at a time.
    static std::vector<std::string> files;
    return files;
}

// Converting a double outside float's range is undefined behaviour, so the value is limited first:
// 1e300 becomes FLT_MAX.
float clampToFloat(double value) {
    return static_cast<float>(
        std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

// Cuts to two decimals toward zero. A value written with two decimals keeps them exactly: 30.4
// is 30.399999... in binary, which must not become 30.39.
float round2(double value) {
    // Two cases: 30.4 scales to about 3040, lies within the tolerance of a whole number and stays
    // 30.4; 1.239 scales to 123.9, is too far from 124 and is cut to 1.23. Negative values are cut
    // toward zero as well, so -1.239 gives -1.23.
    double scaled = value * 100.0;
    double nearest = std::round(scaled);
    // The tolerance grows with the value, as binary rounding error does: about 0.003 at 3040, and
    // 1e-6 for anything scaled below 1. If the multiplication overflowed to infinity, the
    // difference is NaN, the test fails and clampToFloat returns the largest float.
    if (std::fabs(scaled - nearest) < 1e-6 * std::max(1.0, std::fabs(scaled))) {
        scaled = nearest;
    }
    return clampToFloat(std::trunc(scaled) / 100.0);
}

// Without the clamp the cast would wrap: 300 would become 44 instead of 255.
uint8_t toByte(int value) {
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

engine::Color4B opaque(const engine::Color3B& c) {
    return engine::Color4B(c.r, c.g, c.b, 255);
}

// The default fills in at two levels: for both values when the object is absent, and for a single
// absent member. With a default of 1, {"ScaleX": 2} gives (2, 1). The member names are parameters
// because positions use X and Y while scales and anchors use ScaleX and ScaleY.
engine::Vec2 parsePair(const Json* json, const char* name, const char* x, const char* y,
                       float defaultValue) {
    const Json* item = Json_getObject(json, name);
    if (item == nullptr) {
        return engine::Vec2(defaultValue, defaultValue);
    }
    return engine::Vec2(ZTLayerJson2x::Json_getFloatRound2(item, x, defaultValue),
                        ZTLayerJson2x::Json_getFloatRound2(item, y, defaultValue));
}

// The editor's anchor is (0, 0) by default; a layer honours it only when it is not.
void centreBackground(engine::Node* background, engine::Node* layer) {
    // The anchor has to count in positioning, or the half-size position below would place the
    // background's corner in the middle of the layer. For a 200 by 100 layer the centre goes to
    // (100, 50). The layer's size is read once, so it must be final before this call.
    background->setIgnoreAnchorPointForPosition(false);
    background->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    const engine::Size& size = layer->getContentSize();
    background->setPosition(size.width * 0.5f, size.height * 0.5f);
}

// A view's nine-slice image covers its content from the corner; loading a picture into the
// image re-initialises it with a centred anchor, so it is put back after every load here.
void keepImageAtCorner(ZTSpriteImageView* view) {
    if (view != nullptr && view->getScale9Sprite() != nullptr) {
        view->getScale9Sprite()->setAnchorPoint(engine::Vec2::ZERO);
    }
}

}  // namespace

ZTLayerJson2x::~ZTLayerJson2x() {
    setActionTimeline(nullptr);
}

ZTLayerJson2x* ZTLayerJson2x::create(const char* file) {
    return createReader<ZTLayerJson2x>(file, &ZTLayerJson2x::initFromJsonFile, file);
}

// An absent ctype and an unlisted one give the same result, JsonNodeTypeNone, which
// createAndReadJsonNode takes as "skip this element".
JsonNodeType ZTLayerJson2x::getJsonNodeType(const Json* json) {
    const char* ctype = Json_getString(json, "ctype", nullptr);
    if (ctype == nullptr) {
        return JsonNodeTypeNone;
    }
    for (const KindName& kind : kKinds) {
        if (std::strcmp(kind.ctype, ctype) == 0) {
            return kind.type;
        }
    }
    return JsonNodeTypeNone;
}

bool ZTLayerJson2x::initFromJsonFile(const char* file) {
    if (file == nullptr || *file == '\0') {
        return false;
    }
    // The parsed document is freed when this method returns, so anything kept from the scene must
    // be a copy and not a pointer into the JSON.
    std::unique_ptr<JsonDocument> document = readJsonSceneFile(file);
    return document != nullptr && initFromJson(document.get(), file);
}

// Refuses a scene that is already being loaded further out, or one more level once
// kMaxNestedScenes files are open. If A nests B and B nests A, the list is [A, B] when A comes up
// again, and that inner load returns false. Using the same file twice side by side is fine, since
// the first use has left the list by then. A null file counts as the empty name.
bool ZTLayerJson2x::initFromJson(const Json* json, const char* file) {
    std::string name = file != nullptr ? file : "";
    std::vector<std::string>& loading = loadingFiles();
    if (std::find(loading.begin(), loading.end(), name) != loading.end() ||
        loading.size() >= kMaxNestedScenes) {
        ENGINE_LOGD(kLogTag, "%s: %s: nested inside itself or too deep; not loaded",
                    "ZTLayerJson2x::initFromJson", name.c_str());
        return false;
    }
    // The push and the pop must stay paired, or the file would be refused for the rest of the run.
    // The loading itself sits in readScene so that its early returns cannot skip the pop.
    loading.push_back(name);
    bool ok = readScene(json, file);
    loading.pop_back();
    return ok;
}

bool ZTLayerJson2x::readScene(const Json* json, const char* file) {
    if (!ZTLayer::init() || !ZTLayerJson::initFromJson(json, file)) {
        return false;
    }
    // Drops the timeline of an earlier load. buildTimeline leaves the member alone when the new
    // scene has no timeline, so without this the old one would stay and be played on the new
    // nodes.
    setActionTimeline(nullptr);
    const Json* content = Json_getObject(Json_getObject(json, "Content"), "Content");
    const Json* root = Json_getObject(content, "ObjectData");
    if (root == nullptr) {
        ENGINE_LOGD(kLogTag, "%s: %s: no Content/Content/ObjectData; not a scene",
                    "ZTLayerJson2x::initFromJson", file != nullptr ? file : "");
        return false;
    }
    // The root element describes this layer itself, so `this` is passed as the node to fill and no
    // child is made for it.
    if (readJsonNode(root, this) == nullptr) {
        return false;
    }
    // Must follow the tree, because the frame-0 pose is applied to the elements just read. A scene
    // without a timeline still loads successfully.
    buildTimeline(content);
    return true;
}

// ---- Elements ----

engine::Node* ZTLayerJson2x::readJsonNode(const Json* json, engine::Node* node) {
    // The node passed in may be null or may be swapped: readers for some kinds make the node
    // themselves or return a different one. From here on only the returned node counts. A null
    // result stops before the children are looked at, so the subtree goes with it.
    JsonNodeType type = JsonNodeTypeNone;
    node = readJsonNodeOptions(json, node, &type);
    if (node == nullptr) {
        return nullptr;
    }
    const Json* children = Json_getArray(json, "Children");
    std::vector<engine::Node*> added;
    for (int i = 0; i < Json_getSize(children); ++i) {
        const Json* childJson = Json_getItemAt(children, i);
        // A refusal ends the loop, so the remaining siblings are left out too. A successful
        // enterElement has to be matched by leaveElement, which is why the latter comes straight
        // after the child is read and before any `continue`.
        if (!enterElement("ZTLayerJson2x::readJsonNode")) {
            break;
        }
        JsonNodeType childType = JsonNodeTypeNone;
        engine::Node* child = createAndReadJsonNode(childJson, &childType);
        leaveElement();
        if (child == nullptr) {
            continue;
        }
        // Children are stacked in file order, counting those actually added. If the second of
        // three is dropped, the third gets twice the step, not three times.
        int z = kChildZOrderStep * static_cast<int>(added.size() + 1);
        node->addChild(child, z);
        added.push_back(child);
        // Done once the child is read and attached, so that what is saved reflects the values from
        // the file. alignVerticalListChildren may still move the child and then saves its position
        // again.
        if (ZTBase* base = ZTBase::convertToZTBase(child)) {
            base->saveCurrentProperties();
        }
        // A scroll view can be set up only after its own children exist, and createAndReadJsonNode
        // has read them by now. The clip flag comes from "ClipAble", which the layer reader has
        // applied.
        if (isJsonNodeTypeScroll(childType)) {
            ZTLayer* layer = dynamic_cast<ZTLayer*>(child);
            ZTLayerJsonNodes::scrollInitWithSubNodes(
                child, layer != nullptr && layer->isClipAreaEnabled());
        }
    }
    // The items are shifted before this list is returned, hence before its parent's loop calls
    // scrollInitWithSubNodes on it.
    if (type == JsonNodeTypeListView &&
        std::string(Json_getString(json, "DirectionType", "")) == "Vertical") {
        alignVerticalListChildren(node, added);
    }
    return node;
}

void ZTLayerJson2x::alignVerticalListChildren(engine::Node* list,
                                              const std::vector<engine::Node*>& children) {
    if (children.empty()) {
        return;
    }
    engine::Node* first = children.front();
    // The top edge is the position plus the part of the height above the anchor. The item's scale
    // is not taken into account.
    float top =
        first->getPositionY() + first->getContentSize().height * (1.0f - first->getAnchorPoint().y);
    float excess = top - list->getContentSize().height;
    if (excess <= 0) {
        return;
    }
    // The first item's top edge goes to the list's top.
    for (engine::Node* child : children) {
        child->setPositionY(child->getPositionY() - excess);
        // readJsonNode saved the position before the shift, so it has to be saved again or the old
        // one would remain.
        if (ZTBase* base = ZTBase::convertToZTBase(child)) {
            base->saveCurrentPosition();
        }
    }
}

// Makes a child element's node, reads it with its whole subtree and returns it without attaching
// it; readJsonNode does that. Null means the element is left out.
engine::Node* ZTLayerJson2x::createAndReadJsonNode(const Json* json, JsonNodeType* type) {
    *type = getJsonNodeType(json);
    if (*type == JsonNodeTypeNone) {
        return nullptr;
    }
    const char* name = Json_getString(json, "Name", "");
    engine::Node* node = nullptr;
    // The kinds listed first need values from their options, such as a file name or a scroll
    // direction, before they can be made, so they go to readJsonNode with a null node.
    switch (*type) {
        case JsonNodeTypeSkeleton:
        case JsonNodeTypeScrollView:
        case JsonNodeTypeListView:
        case JsonNodeTypePageView:
        case JsonNodeTypeParticle:
        case JsonNodeTypeGameMap:
            break;  // made by their option readers
        default:
            node = createJsonNodeByType(name, *type, nullptr, nullptr, false);
            if (node == nullptr) {
                return nullptr;
            }
            break;
    }
    // Keeps a node made here alive while it is read; a reader may replace it.
    engine::RefPtr<engine::Node> made(node);
    node = readJsonNode(json, node);
    // readJsonNodeCompleted runs when the child's subtree is complete but before the child is
    // added to its parent. The scene's root does not pass through here, so it gets no such call.
    if (node != nullptr) {
        readJsonNodeCompleted(name, node);
    }
    return node;
}

engine::Node* ZTLayerJson2x::readJsonNodeOptions(const Json* json, engine::Node* node,
                                                 JsonNodeType* type) {
    *type = getJsonNodeType(json);
    const char* name = Json_getString(json, "Name", "");
    bool isRoot = node == this;
    // The root of an editor file is a scene or layer node whatever its ctype says.
    if (isRoot && *type != JsonNodeTypeLayer) {
        *type = JsonNodeTypeLayer;
    }
    // Readers of kinds made in advance receive that node; the skeleton, scroll, particle and map
    // readers take the name instead and create the node. Each returns the node to go on with, or
    // null to leave the element out.
    switch (*type) {
        case JsonNodeTypeLayer:
            node = readJsonNodeOptionsLayer(json, node);
            break;
        case JsonNodeTypeSprite:
            node = readJsonNodeOptionsSprite(json, node);
            break;
        case JsonNodeTypeButton:
            node = readJsonNodeOptionsButton(json, node);
            break;
        case JsonNodeTypeLabel:
            node = readJsonNodeOptionsLabel(json, node);
            break;
        case JsonNodeTypeSkeleton:
            node = readJsonNodeOptionsSpine(json, name);
            break;
        case JsonNodeTypeBMFont:
            node = readJsonNodeOptionsBMFont(json, node);
            break;
        case JsonNodeTypeScrollView:
        case JsonNodeTypeListView:
        case JsonNodeTypePageView:
            node = readJsonNodeOptionsScrollLayer(json, name, *type);
            break;
        case JsonNodeTypeImageView:
            node = readJsonNodeOptionsImageView(json, node);
            break;
        case JsonNodeTypeParticle:
            node = readJsonNodeOptionsParticle(json, name);
            break;
        case JsonNodeTypeProjectNode:
            node = readJsonNodeOptionsLayerJson(json, node);
            break;
        case JsonNodeTypeGameMap:
            node = readJsonNodeOptionsTMXTiledMap(json, name);
            break;
        default:
            node = nullptr;
            break;
    }
    if (node == nullptr) {
        return nullptr;
    }
    node->setName(name);
    // The shared options come after the kind's own because the tap rectangle is taken from the
    // content size, which those may set.
    node = readJsonNodeOptionsGeneral(json, node, *type);
    // The root is this reader itself and is not registered as its own sub-node. Elements of a
    // nested scene are registered with the nested reader, not with the outer one.
    if (node != nullptr && node != this) {
        addSubNode(name, node);
    }
    return node;
}

engine::Node* ZTLayerJson2x::readJsonNodeOptionsGeneral(const Json* json, engine::Node* node,
                                                        JsonNodeType type) {
    if (node == nullptr) {
        return nullptr;
    }
    node->setTag(Json_getInt(json, "Tag", -1));
    engine::Vec2 anchor = parseJsonAnchorPoint(json, "AnchorPoint");
    node->setAnchorPoint(anchor);
    // With an anchor of (0, 0) the position means the lower left corner either way, so the switch
    // is needed just for other anchors. With anchor (0.5, 0.5) and position (100, 100), the
    // layer's centre then lies at (100, 100).
    if (type == JsonNodeTypeLayer && (anchor.x != 0 || anchor.y != 0)) {
        node->setIgnoreAnchorPointForPosition(false);
    }
    node->setPosition(parseJsonPosition(json, "Position"));
    engine::Vec2 scale = parseJsonScale(json, "Scale");
    node->setScaleX(scale.x);
    node->setScaleY(scale.y);
    node->setRotation(Json_getFloatRound2(json, "Rotation", 0));
    float skewX = Json_getFloatRound2(json, "RotationSkewX", 0);
    float skewY = Json_getFloatRound2(json, "RotationSkewY", 0);
    node->setRotationSkewX(skewX);
    // With 45 and 45.1 the difference is 0.1, so both become 45; with 45 and 45.5 they stay apart,
    // which shears the node.
    float difference = skewY - skewX;
    node->setRotationSkewY(difference > -kSkewSnapDegrees && difference < kSkewSnapDegrees ? skewX
                                                                                           : skewY);
    // A label's "CColor" is its text colour and is set by readJsonNodeOptionsLabel. Tinting the
    // node as well would apply the colour twice. Bitmap-font labels do get their colour here.
    if (type != JsonNodeTypeLabel) {
        node->setColor(parseJsonColor(json, "CColor"));
    }
    node->setVisible(Json_getBool(json, "VisibleForFrame", true));
    node->setOpacity(toByte(Json_getInt(json, "Alpha", 255)));
    int actionTag = Json_getInt(json, "ActionTag", 0);
    ZTBase* base = ZTBase::convertToZTBase(node);
    // This early return also means that "UserData" and "CallBackName" have no effect on a plain
    // engine node, such as the stand-alone node a "LayoutOnly" element becomes.
    if (base == nullptr) {
        // Plain engine nodes keep the timeline's action tag in their user-data slot.
        node->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(actionTag)));
        return node;
    }
    base->setUserString(Json_getString(json, "UserData", ""));
    base->setAnimationActionTag(actionTag);
    // The member's presence is what counts; its value is not read here.
    if (Json_getItem(json, "CallBackName") != nullptr) {
        // A tap target: the whole content rectangle takes taps, transparent pixels too.
        base->setTouchSwallowsTouches(true);
        base->setClickAble(true);
        base->noClickMoveEffect();
        const engine::Size& size = node->getContentSize();
        base->setCustomizeTouchRect(engine::Rect(0, 0, size.width, size.height), true);
    }
    return node;
}

// Sets the size, clipping and background of a layer, and also serves the root and the scroll
// kinds. lastLayerHadBackground_ reports to readJsonNodeOptionsScrollLayer whether a background
// was added. It is reset first, and the next layer read overwrites it, so it must be checked right
// after the call.
engine::Node* ZTLayerJson2x::readJsonNodeOptionsLayer(const Json* json, engine::Node* node) {
    lastLayerHadBackground_ = false;
    auto* layer = dynamic_cast<ZTLayer*>(node);
    if (layer == nullptr) {
        return node;
    }
    bool hasSize = false;
    engine::Size size = parseJsonSize(json, "Size", &hasSize);
    if (hasSize) {
        layer->setContentSize(size);
    }
    // Read back from the layer because without a "Size" member it keeps the size it had. The clip
    // rectangle and the backgrounds below are fitted to this value once and do not follow later
    // changes.
    size = layer->getContentSize();
    if (Json_getBool(json, "ClipAble", false)) {
        layer->setClipArea(engine::Rect(0, 0, size.width, size.height), false);
    }
    engine::Node* background = nullptr;
    int alpha = toByte(Json_getInt(json, "BackColorAlpha", 255));
    // 1 gives a single colour, 2 a gradient, and any other value no colour background.
    switch (Json_getInt(json, "ComboBoxIndex", 0)) {
        case 1: {
            engine::Color3B c = parseJsonColor(json, "SingleColor");
            background = engine::LayerColor::create(
                engine::Color4B(c.r, c.g, c.b, static_cast<uint8_t>(alpha)), size.width,
                size.height);
            break;
        }
        case 2: {
            engine::Color3B from = parseJsonColor(json, "FirstColor");
            engine::Color3B to = parseJsonColor(json, "EndColor");
            // This create call takes no size, so the gradient is sized afterwards, before
            // centreBackground places it. An absent "ColorVector" gives the direction (1, 1), the
            // default of parseJsonScale.
            auto* gradient = engine::LayerGradient::create(
                engine::Color4B(from.r, from.g, from.b, static_cast<uint8_t>(alpha)),
                engine::Color4B(to.r, to.g, to.b, static_cast<uint8_t>(alpha)),
                parseJsonScale(json, "ColorVector"));
            if (gradient != nullptr) {
                gradient->setContentSize(size);
            }
            background = gradient;
            break;
        }
        default:
            break;
    }
    if (background != nullptr) {
        centreBackground(background, layer);
        // Backgrounds go into the protected node, apart from the children the file lists. A colour
        // and a picture can both be present; they share one z-order and tag, and the picture is
        // added second.
        layer->getProtectedNode()->addChild(background, 0, kBackgroundTag);
        lastLayerHadBackground_ = true;
    }
    std::string image = parseJsonFilePath(json, "FileData");
    if (!image.empty()) {
        engine::Node* picture = nullptr;
        // A nine-slice picture is stretched to the layer's size. An ordinary one keeps its own
        // size and is just centred, so it may leave a border or reach over the edge.
        if (Json_getBool(json, "Scale9Enable", false)) {
            engine::Rect insets(
                Json_getFloat(json, "Scale9OriginX", 0), Json_getFloat(json, "Scale9OriginY", 0),
                Json_getFloat(json, "Scale9Width", 0), Json_getFloat(json, "Scale9Height", 0));
            auto* nine = engine::Scale9Sprite::create(image);
            if (nine != nullptr) {
                nine->setCapInsets(insets);
                nine->setContentSize(size);
            }
            picture = nine;
        } else {
            picture = engine::Sprite::create(image);
        }
        if (picture != nullptr) {
            centreBackground(picture, layer);
            layer->getProtectedNode()->addChild(picture, 0, kBackgroundTag);
            lastLayerHadBackground_ = true;
        } else {
            ENGINE_LOGD(kLogTag, "%s: %s: background %s does not load",
                        "ZTLayerJson2x::readJsonNodeOptionsLayer", getJsonFileName().c_str(),
                        image.c_str());
        }
    }
    return node;
}

engine::Node* ZTLayerJson2x::readJsonNodeOptionsSprite(const Json* json, engine::Node* node) {
    // "EditorOnly" removes the element and its children from the scene. "LayoutOnly" swaps it for
    // an empty node that still gets the name, position and children, so things placed relative to
    // it stay where they belong.
    if (Json_getBool(json, "EditorOnly", false)) {
        return nullptr;
    }
    if (Json_getBool(json, "LayoutOnly", false)) {
        return engine::Node::create();
    }
    auto* sprite = dynamic_cast<ZTSprite*>(node);
    if (sprite == nullptr) {
        return node;
    }
    std::string file = parseJsonFilePath(json, "FileData");
    // A picture that does not load is logged, and the sprite stays in the tree without it, so its
    // children and its name remain usable.
    if (!file.empty() && !initSpritePicture(sprite, file)) {
        ENGINE_LOGD(kLogTag, "%s: %s: picture %s does not load",
                    "ZTLayerJson2x::readJsonNodeOptionsSprite", getJsonFileName().c_str(),
                    file.c_str());
    }
    sprite->setFlippedX(Json_getBool(json, "FlipX", false));
    sprite->setFlippedY(Json_getBool(json, "FlipY", false));
    engine::BlendFunc blend = parseJsonBlendFunc(json, "BlendFunc");
    // The call goes through the view's own type so that a setBlendFunc declared there is the one
    // chosen. Through ZTSprite it would be reached only if it were virtual.
    if (auto* view = dynamic_cast<ZTSpriteImageView*>(sprite)) {
        view->setBlendFunc(blend);
    } else {
        sprite->setBlendFunc(blend);
    }
    return node;
}

// Builds on the sprite reader, which may return null or a plain node for "EditorOnly" and
// "LayoutOnly" elements. The cast then yields null and that result is passed on unchanged.
engine::Node* ZTLayerJson2x::readJsonNodeOptionsImageView(const Json* json, engine::Node* node) {
    node = readJsonNodeOptionsSprite(json, node);
    auto* view = dynamic_cast<ZTSpriteImageView*>(node);
    if (view == nullptr) {
        return node;
    }
    bool hasSize = false;
    engine::Size size = parseJsonSize(json, "Size", &hasSize);
    // Applied after the picture is loaded, so that the size from the file is the one that stays.
    if (hasSize) {
        view->setContentSize(size);
    }
    if (Json_getBool(json, "Scale9Enable", false)) {
        view->setCapInsets(engine::Rect(
            Json_getFloat(json, "Scale9OriginX", 0), Json_getFloat(json, "Scale9OriginY", 0),
            Json_getFloat(json, "Scale9Width", 0), Json_getFloat(json, "Scale9Height", 0)));
        view->setScale9Enabled(true);
    }
    // The sprite reader may have loaded a picture, which centres the image's anchor.
    keepImageAtCorner(view);
    return node;
}

// Runs the image view reader first, and through it the sprite reader, then adds the state pictures
// and the title. "NormalFileData" is loaded after, and so on top of, any picture "FileData" gave.
engine::Node* ZTLayerJson2x::readJsonNodeOptionsButton(const Json* json, engine::Node* node) {
    node = readJsonNodeOptionsImageView(json, node);
    auto* button = dynamic_cast<ZTButton*>(node);
    if (button == nullptr) {
        return node;
    }
    std::string normal = parseJsonFilePath(json, "NormalFileData");
    if (!normal.empty()) {
        if (!button->initWithFile(normal.c_str(), true)) {
            ENGINE_LOGD(kLogTag, "%s: %s: picture %s does not load",
                        "ZTLayerJson2x::readJsonNodeOptionsButton", getJsonFileName().c_str(),
                        normal.c_str());
        }
        // The name is stored even if the picture did not load, and it is not touched when the path
        // is empty.
        button->setNormalFileName(normal);
    }
    std::string disabled = parseJsonFilePath(json, "DisabledFileData");
    if (!disabled.empty()) {
        button->setDisabledFileName(disabled);
    }
    std::string pressed = parseJsonFilePath(json, "PressedFileData");
    if (!pressed.empty()) {
        button->setSelectedFileName(pressed);
        // The same picture keeps the press effect; another one is swapped in instead.
        if (pressed != normal) {
            button->noClickMoveEffect();
        }
    }
    std::string text = Json_getString(json, "ButtonText", "");
    std::string font = parseJsonFilePath(json, "FontResource");
    engine::Color3B color = parseJsonColor(json, "TextColor");
    // Sizes outside 1 to 1024 are pulled in: 0 becomes 1 and 5000 becomes 1024. The label reader
    // uses the same limits.
    int size = std::clamp(Json_getInt(json, "FontSize", 14), 1, 1024);
    // With a font file everything goes in one call. Without one, the title is set first and keeps
    // its default font while size and colour are changed after it.
    if (!font.empty()) {
        button->setTitle(text.c_str(), font, static_cast<float>(size), color);
    } else {
        button->setTitle(text.c_str());
        button->setTitleFontSize(static_cast<float>(size));
        button->setTitleColor(color);
    }
    // Comes after the picture names, so that the names for the other states are already stored
    // when the state is set. An absent "DisplayState" means enabled.
    button->setEnabled(Json_getBool(json, "DisplayState", true), true);
    // Loading the normal picture has undone what the image view reader did with the anchor, so
    // this must come after that load.
    keepImageAtCorner(button);
    return node;
}

engine::Node* ZTLayerJson2x::readJsonNodeOptionsParticle(const Json* json, const char* name) {
    std::string file = parseJsonFilePath(json, "FileData");
    engine::Node* node =
        createJsonNodeByType(name, JsonNodeTypeParticle, file.c_str(), nullptr, false);
    // The cast also covers a null node, which is returned as it is and drops the element. Without
    // a "BlendFunc" object the premultiplied default is set, replacing the blending the system was
    // created with.
    if (auto* particles = dynamic_cast<engine::ParticleSystem*>(node)) {
        particles->setBlendFunc(parseJsonBlendFunc(json, "BlendFunc"));
    }
    return node;
}

engine::Node* ZTLayerJson2x::readJsonNodeOptionsSpine(const Json* json, const char* name) {
    if (Json_getBool(json, "EditorOnly", false)) {
        return nullptr;
    }
    if (Json_getBool(json, "LayoutOnly", false)) {
        return engine::Node::create();
    }
    // The file names just the skeleton; the atlas is expected beside it under the same name, so
    // "hero.json" gives "hero.atlas". The 5 is the length of ".json". A path without ".json" is
    // passed unchanged as both names.
    std::string skeletonFile = parseJsonFilePath(json, "JsonFile");
    std::string atlasFile = skeletonFile;
    size_t json_at = atlasFile.find(".json");
    if (json_at != std::string::npos) {
        atlasFile.replace(json_at, 5, ".atlas");
    }
    engine::Node* node = createJsonNodeByType(name, JsonNodeTypeSkeleton, skeletonFile.c_str(),
                                              atlasFile.c_str(), false);
    if (node == nullptr) {
        return nullptr;
    }
    // The skin is chosen before the animation starts. An empty or absent name leaves the node's
    // skin as it is.
    const char* skin = Json_getString(json, "Skin", "");
    if (*skin != '\0') {
        ZTLayerJsonNodes::setSkeletonSkin(node, skin);
    }
    const char* animation = Json_getString(json, "Animation", "");
    // "AutoPlay" and "Loop" are on when absent, so naming an animation is enough to make it run in
    // a loop.
    if (Json_getBool(json, "AutoPlay", true) && *animation != '\0') {
        ZTLayerJsonNodes::setSkeletonAnimation(node, animation, Json_getBool(json, "Loop", true));
    }
    return node;
}

engine::Node* ZTLayerJson2x::readJsonNodeOptionsLabel(const Json* json, engine::Node* node) {
    auto* label = dynamic_cast<engine::Label*>(node);
    if (label == nullptr) {
        return node;
    }
    bool hasSize = false;
    engine::Size size = parseJsonSize(json, "Size", &hasSize);
    // "Size" fixes the text box only when "IsCustomSize" is set as well; otherwise the label's
    // dimensions are left alone.
    if (Json_getBool(json, "IsCustomSize", false) && hasSize) {
        label->setDimensions(size.width, size.height);
    }
    label->setHorizontalAlignment(parseJsonTextHAlignment(json));
    label->setVerticalAlignment(parseJsonTextVAlignment(json));
    int fontSize = std::clamp(Json_getInt(json, "FontSize", 14), 1, 1024);
    std::string font = parseJsonFilePath(json, "FontResource");
    if (!font.empty()) {
        // The label's present configuration is changed and put back, so settings other than path
        // and size survive.
        engine::TTFConfig config = label->getTTFConfig();
        config.fontFilePath = font;
        config.fontSize = static_cast<float>(fontSize);
        label->setTTFConfig(config);
        // The outline is read for labels with a font file; on a system font "OutlineEnabled" has
        // no effect here. The shadow below applies to both.
        if (Json_getBool(json, "OutlineEnabled", false)) {
            label->enableOutline(opaque(parseJsonColor(json, "OutlineColor")),
                                 Json_getInt(json, "OutlineSize", 1));
        }
    } else {
        label->setSystemFontSize(static_cast<float>(fontSize));
    }
    if (Json_getBool(json, "ShadowEnabled", false)) {
        label->enableShadow(
            opaque(parseJsonColor(json, "ShadowColor")),
            engine::Size(static_cast<float>(Json_getInt(json, "ShadowOffsetX", 2)),
                         static_cast<float>(Json_getInt(json, "ShadowOffsetY", -2))),
            0);
    }
    label->setTextColor(opaque(parseJsonColor(json, "CColor")));
    // Null tells an absent text from an empty one: an absent "LabelText" leaves the string alone,
    // while "" sets an empty string.
    const char* text = Json_getString(json, "LabelText", nullptr);
    if (text != nullptr) {
        label->setString(text);
    }
    return node;
}

engine::Node* ZTLayerJson2x::readJsonNodeOptionsBMFont(const Json* json, engine::Node* node) {
    auto* label = dynamic_cast<engine::Label*>(node);
    if (label == nullptr) {
        return node;
    }
    std::string font = parseJsonFilePath(json, "LabelBMFontFile_CNB");
    // The font is set before the text.
    if (!font.empty()) {
        label->setBMFontFilePath(font, engine::Vec2::ZERO);
    }
    const char* text = Json_getString(json, "LabelText", nullptr);
    if (text != nullptr) {
        label->setString(text);
    }
    return node;
}

// Creates the view, then lets the layer reader give it size, clipping and background.
engine::Node* ZTLayerJson2x::readJsonNodeOptionsScrollLayer(const Json* json, const char* name,
                                                            JsonNodeType type) {
    const char* member = type == JsonNodeTypeScrollView ? "ScrollDirectionType" : "DirectionType";
    // Only the exact text "Vertical" gives a vertical view; an absent or different value means
    // horizontal.
    bool horizontal = std::string(Json_getString(json, member, "")) != "Vertical";
    engine::Node* node = createJsonNodeByType(name, type, nullptr, nullptr, horizontal);
    if (node == nullptr) {
        return nullptr;
    }
    readJsonNodeOptionsLayer(json, node);
    // Must follow the layer reader directly, while the flag still belongs to this view.
    if (lastLayerHadBackground_) {
        ZTLayerJsonNodes::scrollLockBackground(node);
    }
    ZTLayerJsonNodes::scrollSetPagingEnabled(node, type == JsonNodeTypePageView);
    return node;
}

engine::Node* ZTLayerJson2x::readJsonNodeOptionsTMXTiledMap(const Json* json, const char* name) {
    std::string file = parseJsonFilePath(json, "FileData");
    return createJsonNodeByType(name, JsonNodeTypeGameMap, file.c_str(), nullptr, false);
}

// Fills the empty reader that createJsonNodeByType made. The outer element's general options are
// applied after this, so its name, position, scale and the like replace those the nested file gave
// its own root.
engine::Node* ZTLayerJson2x::readJsonNodeOptionsLayerJson(const Json* json, engine::Node* node) {
    auto* nested = dynamic_cast<ZTLayerJson2x*>(node);
    if (nested == nullptr) {
        return node;
    }
    std::string file = parseJsonFilePath(json, "FileData");
    // A failed load, including a refusal for nesting, does not fail the outer scene: the nested
    // layer stays in place.
    if (!file.empty() && !nested->initFromJsonFile(file.c_str())) {
        ENGINE_LOGD(kLogTag, "%s: %s: nested scene %s does not load; left empty",
                    "ZTLayerJson2x::readJsonNodeOptionsLayerJson", getJsonFileName().c_str(),
                    file.c_str());
    }
    return node;
}

// Extends the base class's factory with the kinds of this format. For particles and tiled maps,
// skeletonFile carries the path of their own file.
engine::Node* ZTLayerJson2x::createJsonNodeByType(const char* name, JsonNodeType type,
                                                  const char* skeletonFile, const char* atlasFile,
                                                  bool horizontal) {
    engine::Node* node = nullptr;
    switch (type) {
        case JsonNodeTypeImageView:
            node = ZTSpriteImageView::create();
            break;
        case JsonNodeTypeParticle:
            if (skeletonFile != nullptr && *skeletonFile != '\0') {
                node = engine::ParticleSystem::create(skeletonFile);
            }
            if (node == nullptr) {
                ENGINE_LOGD(kLogTag, "%s: %s: particle file %s does not load",
                            "ZTLayerJson2x::createJsonNodeByType", getJsonFileName().c_str(),
                            skeletonFile != nullptr ? skeletonFile : "");
            }
            break;
        case JsonNodeTypeProjectNode: {
            // The nested reader is only initialised as an empty layer, since its path is not among
            // the arguments; readJsonNodeOptionsLayerJson loads the scene into it.
            node = engine::create<ZTLayerJson2x>(
                [](ZTLayerJson2x& nested) { return nested.ZTLayer::init(); });
            break;
        }
        case JsonNodeTypeGameMap:
            node = ZTLayerJsonNodes::createTiledMap(skeletonFile);
            break;
        default:
            node =
                ZTLayerJson::createJsonNodeByType(name, type, skeletonFile, atlasFile, horizontal);
            break;
    }
    // Lets an element's colour and opacity reach its children. This covers nodes made by this
    // method, not the root or the empty nodes of "LayoutOnly" elements.
    if (node != nullptr) {
        node->setCascadeColorEnabled(true);
        node->setCascadeOpacityEnabled(true);
    }
    return node;
}

// ---- Value shapes ----

float ZTLayerJson2x::Json_getFloatRound2(const Json* json, const char* name, float defaultValue) {
    const Json* item = Json_getItem(json, name);
    // A value of another type, such as the string "12", counts as absent. The default is rounded
    // in the same way as a value.
    if (item == nullptr || !item->IsNumber()) {
        return round2(defaultValue);
    }
    return round2(item->GetDouble());
}

// An absent object gives white and an absent channel gives 255, so {"R": 0} is (0, 255, 255).
// Channels outside 0 to 255 are clamped.
engine::Color3B ZTLayerJson2x::parseJsonColor(const Json* json, const char* name) {
    const Json* item = Json_getObject(json, name);
    if (item == nullptr) {
        return engine::Color3B::WHITE;
    }
    return engine::Color3B(toByte(Json_getInt(item, "R", 255)), toByte(Json_getInt(item, "G", 255)),
                           toByte(Json_getInt(item, "B", 255)));
}

// An empty result stands for "no file given", and callers test for it before loading.
std::string ZTLayerJson2x::parseJsonFilePath(const Json* json, const char* name) {
    return Json_getString(Json_getObject(json, name), "Path", "");
}

// There are two defaults: without the object the engine's premultiplied constant is used, while an
// object with only one of the two members gets the number given here for the other.
engine::BlendFunc ZTLayerJson2x::parseJsonBlendFunc(const Json* json, const char* name) {
    const Json* item = Json_getObject(json, name);
    engine::BlendFunc blend = engine::BlendFunc::ALPHA_PREMULTIPLIED;
    if (item != nullptr) {
        blend.src = static_cast<uint32_t>(Json_getInt(item, "Src", 1));
        blend.dst = static_cast<uint32_t>(Json_getInt(item, "Dst", 771));
    }
    return blend;
}

engine::Vec2 ZTLayerJson2x::parseJsonPosition(const Json* json, const char* name) {
    return parsePair(json, name, "X", "Y", 0);
}

// hasSize lets a caller tell an absent member from a size of zero, since both return zero; it may
// be null when that does not matter. A size of (-5, 20) becomes (0, 20).
engine::Size ZTLayerJson2x::parseJsonSize(const Json* json, const char* name, bool* hasSize) {
    const Json* item = Json_getObject(json, name);
    if (hasSize != nullptr) {
        *hasSize = item != nullptr;
    }
    if (item == nullptr) {
        return engine::Size::ZERO;
    }
    // A negative size means nothing to a node; it is taken as zero.
    return engine::Size(std::max(0.0f, Json_getFloatRound2(item, "X", 0)),
                        std::max(0.0f, Json_getFloatRound2(item, "Y", 0)));
}

engine::Vec2 ZTLayerJson2x::parseJsonScale(const Json* json, const char* name) {
    return parsePair(json, name, "ScaleX", "ScaleY", 1);
}

// An anchor uses the same member names as a scale, but an absent value means 0 here and 1 there.
engine::Vec2 ZTLayerJson2x::parseJsonAnchorPoint(const Json* json, const char* name) {
    return parsePair(json, name, "ScaleX", "ScaleY", 0);
}

// Left alignment is expressed by leaving the member out. If present, "HT_Center" centres the text,
// and any other value, even one that is not a string, aligns it right.
engine::TextHAlignment ZTLayerJson2x::parseJsonTextHAlignment(const Json* json) {
    const Json* item = Json_getItem(json, "HorizontalAlignmentType");
    if (item == nullptr) {
        return engine::TextHAlignment::LEFT;
    }
    return item->IsString() && std::strcmp(item->GetString(), "HT_Center") == 0
               ? engine::TextHAlignment::CENTER
               : engine::TextHAlignment::RIGHT;
}

// Follows the horizontal pattern: absent means top, "VT_Center" means centre, and anything else
// means bottom.
engine::TextVAlignment ZTLayerJson2x::parseJsonTextVAlignment(const Json* json) {
    const Json* item = Json_getItem(json, "VerticalAlignmentType");
    if (item == nullptr) {
        return engine::TextVAlignment::TOP;
    }
    return item->IsString() && std::strcmp(item->GetString(), "VT_Center") == 0
               ? engine::TextVAlignment::CENTER
               : engine::TextVAlignment::BOTTOM;
}

// ---- Timeline ----

void ZTLayerJson2x::setActionTimeline(ZTActionTimeline* timeline) {
    actionTimeline_ = timeline;
}

void ZTLayerJson2x::buildTimeline(const Json* content) {
    ZTActionTimeline* timeline = ZTActionTimeline::createActionTimeline(content);
    // The member then stays null as readScene left it, and the play methods return null.
    if (timeline == nullptr) {
        return;
    }
    timeline->setTag(kTimelineActionTag);
    setActionTimeline(timeline);
    // Every element starts in its frame-0 pose; plays run clones of this timeline.
    timeline->gotoFrame(this, 0);
}

// Prepares a clone and puts it on the target, or on this layer if there is none, but does not
// start playback; the caller does that with the result. The caller must have checked that
// actionTimeline_ is not null. `name` is used only with stripOthers, so it may be null otherwise.
ZTActionTimeline* ZTLayerJson2x::startClone(const char* name, bool stopAll, engine::Node* target,
                                            const AnimationCallback& callback, bool dropFrames,
                                            bool stripOthers) {
    // The tag search covers actions on this layer, so a clone running on another target is not
    // found by it.
    if (stopAll) {
        stopAllActionsByTag(kTimelineActionTag);
        actionTimeline_->stopAllNodeAction(this);
    }
    ZTActionTimeline* clone = actionTimeline_->clone();
    clone->setTag(kTimelineActionTag);
    // The clone is trimmed and given its target before it runs. The stored timeline stays whole
    // for later plays.
    if (stripOthers) {
        clone->removeOtherAnimationTimeline(name, dropFrames);
    }
    if (target != nullptr) {
        clone->setAnimationTarget(target);
        target->runAction(clone);
    } else {
        runAction(clone);
    }
    // Called before the caller starts playback, so the callback can set up the clone before its
    // first frame plays.
    if (callback) {
        callback(clone);
    }
    return clone;
}

// Needs a timeline; both callers check for null first.
bool ZTLayerJson2x::hasRange(const char* name) const {
    return actionTimeline_->getAnimationInfo(name) != nullptr;
}

ZTActionTimeline* ZTLayerJson2x::playAllAnimation(bool stopAll, bool loop, engine::Node* target,
                                                  const AnimationCallback& callback) {
    if (actionTimeline_ == nullptr) {
        return nullptr;
    }
    // Nothing is stripped, so the null name is not used.
    ZTActionTimeline* clone = startClone(nullptr, stopAll, target, callback, false, false);
    clone->gotoFrameAndPlay(0, loop);
    return clone;
}

// The common path of the named plays. dropFrames and stripOthers are handed to startClone, but an
// empty name plays the whole timeline and ignores both.
ZTActionTimeline* ZTLayerJson2x::playRange(const char* name, bool stopAll, bool loop,
                                           engine::Node* target, const AnimationCallback& callback,
                                           bool dropFrames, bool stripOthers) {
    if (actionTimeline_ == nullptr) {
        return nullptr;
    }
    if (name == nullptr || *name == '\0') {
        return playAllAnimation(stopAll, loop, target, callback);
    }
    // A name without a range would leave a clone on the node that never plays.
    if (!hasRange(name)) {
        return nullptr;
    }
    // Reached only for a known range, so a misspelt name does not stop what is already running,
    // even with stopAll set.
    ZTActionTimeline* clone = startClone(name, stopAll, target, callback, dropFrames, stripOthers);
    clone->play(name, loop);
    return clone;
}

ZTActionTimeline* ZTLayerJson2x::playAnimation(const char* name, bool stopAll, bool loop,
                                               engine::Node* target,
                                               const AnimationCallback& callback) {
    // The clone keeps the keyframes of the other ranges; the two "Only" variants remove them.
    return playRange(name, stopAll, loop, target, callback, false, false);
}

ZTActionTimeline* ZTLayerJson2x::playAnimationOnly(const char* name, bool stopAll, bool loop,
                                                   engine::Node* target,
                                                   const AnimationCallback& callback) {
    // The last argument is what separates this from playAnimationFramesOnly with five arguments:
    // it passes false for dropFrames, the other passes true.
    return playAnimationFramesOnly(name, stopAll, loop, target, callback, false);
}

ZTActionTimeline* ZTLayerJson2x::playAnimationFramesOnly(const char* name, bool stopAll, bool loop,
                                                         engine::Node* target,
                                                         const AnimationCallback& callback) {
    return playAnimationFramesOnly(name, stopAll, loop, target, callback, true);
}

ZTActionTimeline* ZTLayerJson2x::playAnimationFramesOnly(const char* name, bool stopAll, bool loop,
                                                         engine::Node* target,
                                                         const AnimationCallback& callback,
                                                         bool dropFrames) {
    return playRange(name, stopAll, loop, target, callback, dropFrames, true);
}

// Plays on one given node instead of the scene, and cannot use startClone because the position
// step has to come between setting the target and running the clone. An empty name plays the whole
// timeline; an unknown one returns null before anything is stopped.
ZTActionTimeline* ZTLayerJson2x::playAnimationRelative(engine::Node* node, const char* name,
                                                       bool stopAll, bool loop,
                                                       const AnimationCallback& callback) {
    if (actionTimeline_ == nullptr || node == nullptr) {
        return nullptr;
    }
    bool named = name != nullptr && *name != '\0';
    if (named && !hasRange(name)) {
        return nullptr;
    }
    // Stops every action on that node, including ones unrelated to timelines, and leaves this
    // layer's own clones running.
    if (stopAll) {
        node->stopAllActions();
    }
    ZTActionTimeline* clone = actionTimeline_->clone();
    clone->setTag(kTimelineActionTag);
    if (named) {
        clone->removeOtherAnimationTimeline(name, true);
    }
    clone->setAnimationTarget(node);
    // Position keyframes become offsets from where the node stands.
    clone->setPositionFrameRelative(node);
    node->runAction(clone);
    // As in startClone, the callback comes before playback starts.
    if (callback) {
        callback(clone);
    }
    if (named) {
        clone->play(name, loop);
    } else {
        clone->gotoFrameAndPlay(0, loop);
    }
    return clone;
}

// Ends the clones that run on this layer. Those started on another target, or by
// playAnimationRelative on another node, carry on until that node stops them.
void ZTLayerJson2x::stopAllAnimation() {
    stopAllActionsByTag(kTimelineActionTag);
}

// Asks the stored timeline, so it works whether or not anything is playing; without a timeline the
// answer is 0.
float ZTLayerJson2x::getAnimationDuration(const char* name) {
    if (actionTimeline_ == nullptr) {
        return 0;
    }
    return actionTimeline_->getAnimationDuration(name);
}
