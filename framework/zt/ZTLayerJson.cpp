/*
 * Chooses a reader for a scene file by its root key and holds what both readers share: the
 * registry of elements by name, the limits on nesting and element count, and the node factory. A
 * reader first calls initFromJson() here to empty the old scene, then brackets its elements with
 * enterElement() and leaveElement() and registers nodes through addSubNode(). Names and nodes sit
 * in two parallel vectors in reading order, and the typed getters are a linear name search
 * followed by a cast.
 */
#include "zt/ZTLayerJson.h"

#include <cstring>

#include "engine/base/Log.h"
#include "engine/drawables/Label.h"
#include "engine/drawables/ParticleSystem.h"
#include "engine/drawables/TMXTiledMap.h"
#include "zt/ZTBase.h"
#include "zt/ZTButton.h"
#include "zt/ZTLayerJson1x.h"
#include "zt/ZTLayerJson2x.h"
#include "zt/ZTLayerJsonNodes.h"
#include "zt/ZTSprite.h"
#include "zt/ZTSpriteImageView.h"

namespace {

const char* const kLogTag = "ZTUtils";

}  // namespace

ZTLayerJson::~ZTLayerJson() = default;

ZTLayerJson* ZTLayerJson::create(const char* file) {
    if (file == nullptr) {
        return nullptr;
    }
    // The parsed tree is freed when this function returns, so a reader must copy whatever it wants
    // to keep from it.
    std::unique_ptr<JsonDocument> document = readJsonSceneFile(file);
    if (document == nullptr) {
        return nullptr;
    }
    return createWithJson(document.get(), file);
}

ZTLayerJson* ZTLayerJson::createWithJson(const Json* json, const char* file) {
    if (json == nullptr) {
        return nullptr;
    }
    if (file == nullptr) {
        file = "";
    }
    // initFromJson through the base: each reader overrides it.
    auto init = [json, file](ZTLayerJson& layer) { return layer.initFromJson(json, file); };
    if (isJson1x(json)) {
        return createReader<ZTLayerJson1x>(file, init);
    }
    return createReader<ZTLayerJson2x>(file, init);
}

namespace {

std::string& boxOnlyPictureFolder() {
    // Built on first use, so it can be set at any point of start-up. One value serves every layer.
    static std::string folder;
    return folder;
}

}  // namespace

void ZTLayerJson::setBoxOnlyPictureFolder(const std::string& folder) {
    boxOnlyPictureFolder() = folder;
}

bool ZTLayerJson::initSpritePicture(ZTSprite* sprite, const std::string& file) {
    // Image views keep looks of their own (nine-slice, kept sizes): they always load.
    const std::string& folder = boxOnlyPictureFolder();
    // The folder may stand anywhere in the path: "ui/big" matches "res/ui/big/a.png". The empty
    // test comes first because an empty string is found in any path. If reading the box fails, the
    // full load below is tried.
    if (!folder.empty() && file.find(folder) != std::string::npos &&
        dynamic_cast<ZTSpriteImageView*>(sprite) == nullptr &&
        sprite->initWithFileBoxOnly(file.c_str())) {
        return true;
    }
    return sprite->initWithFile(file.c_str(), true);
}

void ZTLayerJson::logNoLayer(const char* file) {
    ENGINE_LOGD(kLogTag, "%s: %s: no layer", "ZTLayerJson::create", file != nullptr ? file : "");
}

bool ZTLayerJson::isJson1x(const Json* json) {
    // The key's presence is enough here. Whether it holds a usable tree is checked by the first
    // format's reader, which then fails.
    return Json_getItem(json, "widgetTree") != nullptr;
}

bool ZTLayerJson::enterElement(const char* reader) {
    // Depth counts the elements now open, elements_ those accepted since initFromJson(). After
    // true the caller must call leaveElement(); after false it must not, as depth_ was not raised.
    if (depth_ >= kJsonSceneMaxDepth) {
        ENGINE_LOGD(kLogTag, "%s: %s: elements nested deeper than %d are dropped", reader,
                    jsonFileName_.c_str(), kJsonSceneMaxDepth);
        return false;
    }
    if (elements_ >= kJsonSceneMaxElements) {
        if (elements_ == kJsonSceneMaxElements) {
            ENGINE_LOGD(kLogTag, "%s: %s: more than %d elements; the rest are dropped", reader,
                        jsonFileName_.c_str(), kJsonSceneMaxElements);
            // Going one past the limit makes the equality test above fail from now on, so the
            // message is logged once for a file instead of once per dropped element.
            ++elements_;
        }
        return false;
    }
    ++elements_;
    ++depth_;
    return true;
}

bool ZTLayerJson::initFromJson(const Json* /*json*/, const char* file) {
    jsonFileName_ = file != nullptr ? file : "";
    // Starting from an empty layer lets the same object be initialised again. The registry still
    // holds its nodes while they leave the scene.
    removeAllChildrenWithCleanup(true);
    subNodeKeys_.clear();
    subNodes_.clear();
    depth_ = 0;
    elements_ = 0;
    return true;
}

// ---- Registry ----

int ZTLayerJson::getSubNodeIndexByKey(const char* name) const {
    // Comparing a std::string with a null pointer is undefined, so null is turned away before the
    // search.
    if (name == nullptr) {
        return -1;
    }
    // When a name occurs twice, the later nodes can still be reached by index.
    for (size_t i = 0; i < subNodeKeys_.size(); ++i) {
        if (subNodeKeys_[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const char* ZTLayerJson::getSubKeyByIndex(int index) const {
    if (index < 0 || index >= getSubNodeCount()) {
        return nullptr;
    }
    // The text belongs to the registry. Adding or removing an element can invalidate the pointer,
    // so callers that keep it need a copy.
    return subNodeKeys_[static_cast<size_t>(index)].c_str();
}

const char* ZTLayerJson::getSubKeyByNode(const engine::Node* node) const {
    if (node == nullptr) {
        return nullptr;
    }
    for (size_t i = 0; i < subNodes_.size(); ++i) {
        if (subNodes_[i].get() == node) {
            return subNodeKeys_[i].c_str();
        }
    }
    return nullptr;
}

engine::Node* ZTLayerJson::getSubNodeByIndex(int index) const {
    if (index < 0 || index >= getSubNodeCount()) {
        return nullptr;
    }
    return subNodes_[static_cast<size_t>(index)].get();
}

engine::Node* ZTLayerJson::getSubNode(const char* name) const {
    // An absent name gives -1, which the index getter turns into null.
    return getSubNodeByIndex(getSubNodeIndexByKey(name));
}

ZTBase* ZTLayerJson::getSubBase(const char* name) const {
    return dynamic_cast<ZTBase*>(getSubNode(name));
}

ZTSprite* ZTLayerJson::getSubSprite(const char* name) const {
    // The cast also accepts derived classes, so a button, being a sprite, is returned here too.
    return dynamic_cast<ZTSprite*>(getSubNode(name));
}

ZTSpriteImageView* ZTLayerJson::getSubImageView(const char* name) const {
    return dynamic_cast<ZTSpriteImageView*>(getSubNode(name));
}

ZTLayer* ZTLayerJson::getSubLayer(const char* name) const {
    return dynamic_cast<ZTLayer*>(getSubNode(name));
}

ZTButton* ZTLayerJson::getSubButton(const char* name) const {
    return dynamic_cast<ZTButton*>(getSubNode(name));
}

engine::Label* ZTLayerJson::getSubLabel(const char* name) const {
    return dynamic_cast<engine::Label*>(getSubNode(name));
}

ZTSkeletonAnimation* ZTLayerJson::getSubSkeleton(const char* name) const {
    return ZTLayerJsonNodes::asSkeleton(getSubNode(name));
}

ZTScrollLayer* ZTLayerJson::getSubScrollLayer(const char* name) const {
    return ZTLayerJsonNodes::asScrollLayer(getSubNode(name));
}

engine::ParticleSystem* ZTLayerJson::getSubParticle(const char* name) const {
    return dynamic_cast<engine::ParticleSystem*>(getSubNode(name));
}

ZTLayerJson* ZTLayerJson::getSubLayerJson(const char* name) const {
    return dynamic_cast<ZTLayerJson*>(getSubNode(name));
}

engine::TMXTiledMap* ZTLayerJson::getSubTMXTiledMap(const char* name) const {
    return dynamic_cast<engine::TMXTiledMap*>(getSubNode(name));
}

void ZTLayerJson::addSubNode(const char* name, engine::Node* node) {
    // Duplicates are not checked. A null name is stored as an empty one, so both lists grow
    // together; looking up null still finds nothing.
    subNodeKeys_.emplace_back(name != nullptr ? name : "");
    subNodes_.emplace_back(node);
}

void ZTLayerJson::setSubNode(const char* name, engine::Node* node) {
    int index = getSubNodeIndexByKey(name);
    if (index < 0) {
        addSubNode(name, node);
        return;
    }
    // Changes the registry alone: the old node stays in the scene and the new one is not added to
    // it. replaceSubNode() does both.
    subNodes_[static_cast<size_t>(index)] = node;
}

void ZTLayerJson::removeSubNode(const char* name, bool cleanup) {
    int index = getSubNodeIndexByKey(name);
    if (index < 0) {
        return;
    }
    auto at = static_cast<size_t>(index);
    engine::RefPtr<engine::Node> node = subNodes_[at];
    if (node == nullptr) {
        return;
    }
    node->removeFromParentAndCleanup(cleanup);
    // Both lists lose the same position, which keeps them parallel. Elements after it move down by
    // one, so indexes taken earlier are no longer valid.
    subNodeKeys_.erase(subNodeKeys_.begin() + index);
    subNodes_.erase(subNodes_.begin() + index);
}

void ZTLayerJson::replaceSubNode(const char* name, engine::Node* node, bool copyProperties) {
    int index = getSubNodeIndexByKey(name);
    if (index < 0 || node == nullptr) {
        return;
    }
    auto at = static_cast<size_t>(index);
    engine::RefPtr<engine::Node> old = subNodes_[at];
    if (old == nullptr || old.get() == node) {
        return;
    }
    // Holds the new node while it is taken from its former parent, which may have had the last
    // reference.
    engine::RefPtr<engine::Node> keep(node);
    node->setName(old->getName());
    if (copyProperties) {
        node->setPosition(old->getPosition());
        node->setScale(old->getScale());
        node->setRotation(old->getRotation());
        node->setOpacity(old->getOpacity());
        node->setColor(old->getColor());
    }
    engine::Node* parent = old->getParent();
    // An old node outside the scene is exchanged in the registry alone.
    if (parent != nullptr) {
        if (node->getParent() != nullptr) {
            // A node can have one parent at a time. No cleanup here, so the node's running actions
            // survive the move.
            node->removeFromParentAndCleanup(false);
        }
        parent->addChild(node, old->getLocalZOrder(), old->getTag());
        old->removeFromParentAndCleanup(true);
    }
    subNodes_[at] = node;
}

ZTBase* ZTLayerJson::setSubNodeOnClick(const char* name, const ClickCallback& callback, int effect,
                                       int priority, bool swallow) {
    ZTBase* base = getSubBase(name);
    if (base == nullptr) {
        return nullptr;
    }
    base->setOnClick(callback);
    if (effect == 0) {
        base->noClickMoveEffect();
    } else if (effect == 1) {
        base->defaultClickMoveEffect();
    }
    base->setTouchSwallowsTouches(swallow);
    base->setTouchPriority(priority);
    return base;
}

// ---- Shared factory ----

engine::Node* ZTLayerJson::createJsonNodeByType(const char* name, JsonNodeType type,
                                                const char* skeletonFile, const char* atlasFile,
                                                bool horizontal) {
    // The files matter to skeletons alone and the direction to the scrolling types. Both label
    // types give the same class, and the reader sets the font afterwards. Null for any other type
    // tells the reader to drop the element.
    switch (type) {
        case JsonNodeTypeLayer:
            return ZTLayer::create();
        case JsonNodeTypeSprite:
            return ZTSprite::create();
        case JsonNodeTypeButton:
            return ZTButton::create();
        case JsonNodeTypeLabel:
        case JsonNodeTypeBMFont:
            return engine::Label::create();
        case JsonNodeTypeSkeleton:
            return ZTLayerJsonNodes::createSkeleton(name, skeletonFile, atlasFile);
        case JsonNodeTypeScrollView:
        case JsonNodeTypeListView:
        case JsonNodeTypePageView:
            return ZTLayerJsonNodes::createScrollLayer(horizontal);
        default:
            return nullptr;
    }
}

// A hook for subclasses, which can adjust or record an element as it is read.
void ZTLayerJson::readJsonNodeCompleted(const char* /*name*/, engine::Node* /*node*/) {}

ZTActionTimeline* ZTLayerJson::playAnimationOnly(const char*, bool, bool, engine::Node*,
                                                 const AnimationCallback&) {
    // This default and the two below play nothing and do not call the callback; a reader that
    // supports such playback overrides them.
    return nullptr;
}

ZTActionTimeline* ZTLayerJson::playAnimationFramesOnly(const char*, bool, bool, engine::Node*,
                                                       const AnimationCallback&) {
    return nullptr;
}

ZTActionTimeline* ZTLayerJson::playAnimationRelative(engine::Node*, const char*, bool, bool,
                                                     const AnimationCallback&) {
    return nullptr;
}
