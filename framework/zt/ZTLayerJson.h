#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "zt/JsonNodeType.h"
#include "zt/ZTLayer.h"
#include "zt/ZTLayerJsonParser.h"

namespace engine {
class Label;
class Node;
class ParticleSystem;
class TMXTiledMap;
}  // namespace engine

class ZTActionTimeline;
class ZTBase;
class ZTButton;
class ZTScrollLayer;
class ZTSkeletonAnimation;
class ZTSprite;
class ZTSpriteImageView;
class ZTTouchEvent;

// A layer built from a JSON scene file of the UI editor: one framework node per element, a
// registry of the elements by name ("close", "ok_button" ...) and the file's animations, played
// by name. create() picks the reader by the file's format.
class ZTLayerJson : public ZTLayer {
public:
    using AnimationCallback = std::function<void(ZTActionTimeline*)>;
    using ClickCallback = std::function<void(engine::Node*, ZTTouchEvent*)>;

    // Either format: a file whose root has "widgetTree" is read by ZTLayerJson1x, any other by
    // ZTLayerJson2x. Null when the file cannot be read or parsed.
    static ZTLayerJson* create(const char* file);
    // The same from a tree already parsed; `file` names it (and its folder, for the first
    // format's sprite sheets).
    static ZTLayerJson* createWithJson(const Json* json, const char* file);
    static bool isJson1x(const Json* json);
    // While not empty, the readers give plain sprites whose picture path holds `folder` only
    // their box, from the file's header, and leave the picture unloaded: a layout built to stay
    // hidden decodes nothing. ZTSprite::loadSpriteTexture brings a picture when it is shown.
    static void setBoxOnlyPictureFolder(const std::string& folder);

    const std::string& getJsonFileName() const { return jsonFileName_; }

    // ---- Name registry: keys and nodes in the order the elements were read ----
    int getSubNodeCount() const { return static_cast<int>(subNodeKeys_.size()); }
    // -1 when absent; exact, case-sensitive; the first match wins.
    int getSubNodeIndexByKey(const char* name) const;
    const char* getSubKeyByIndex(int index) const;
    // Null when the node is not registered.
    const char* getSubKeyByNode(const engine::Node* node) const;
    engine::Node* getSubNodeByIndex(int index) const;
    engine::Node* getSubNode(const char* name) const;

    // Null when the element is missing or of another class.
    ZTBase* getSubBase(const char* name) const;
    ZTSprite* getSubSprite(const char* name) const;
    ZTSpriteImageView* getSubImageView(const char* name) const;
    ZTLayer* getSubLayer(const char* name) const;
    ZTButton* getSubButton(const char* name) const;
    engine::Label* getSubLabel(const char* name) const;
    ZTSkeletonAnimation* getSubSkeleton(const char* name) const;
    ZTScrollLayer* getSubScrollLayer(const char* name) const;
    engine::ParticleSystem* getSubParticle(const char* name) const;
    ZTLayerJson* getSubLayerJson(const char* name) const;
    engine::TMXTiledMap* getSubTMXTiledMap(const char* name) const;

    void addSubNode(const char* name, engine::Node* node);
    // Replaces the node of an existing key, else appends.
    void setSubNode(const char* name, engine::Node* node);
    // Takes the node out of its parent and forgets the key; nothing when absent.
    void removeSubNode(const char* name, bool cleanup);
    // Puts `node` where the element `name` is (same parent, z-order, tag and name; with
    // copyProperties also its position, scale, rotation, opacity and colour) and drops the old one.
    void replaceSubNode(const char* name, engine::Node* node, bool copyProperties);
    // Effect 0: no press effect, 1: the default one, other values leave it. Null when the element
    // is missing or not a framework node.
    ZTBase* setSubNodeOnClick(const char* name, const ClickCallback& callback, int effect,
                              int priority, bool swallow);

    // ---- Virtual interface shared by both readers ----
    virtual engine::Node* createJsonNodeByType(const char* name, JsonNodeType type,
                                               const char* skeletonFile, const char* atlasFile,
                                               bool horizontal);
    // Called after each element is read.
    virtual void readJsonNodeCompleted(const char* name, engine::Node* node);
    virtual ZTActionTimeline* playAllAnimation(bool stopAll, bool loop, engine::Node* target,
                                               const AnimationCallback& callback) = 0;
    virtual ZTActionTimeline* playAnimation(const char* name, bool stopAll, bool loop,
                                            engine::Node* target,
                                            const AnimationCallback& callback) = 0;
    virtual ZTActionTimeline* playAnimationOnly(const char* name, bool stopAll, bool loop,
                                                engine::Node* target,
                                                const AnimationCallback& callback);
    virtual ZTActionTimeline* playAnimationFramesOnly(const char* name, bool stopAll, bool loop,
                                                      engine::Node* target,
                                                      const AnimationCallback& callback);
    virtual ZTActionTimeline* playAnimationRelative(engine::Node* node, const char* name,
                                                    bool stopAll, bool loop,
                                                    const AnimationCallback& callback);
    virtual void stopAllAnimation() = 0;
    virtual float getAnimationDuration(const char* name) = 0;
    virtual ZTActionTimeline* getActionTimeline() { return nullptr; }
    // Records the file name, removes every child and empties the registry.
    virtual bool initFromJson(const Json* json, const char* file);

protected:
    ZTLayerJson() = default;
    ~ZTLayerJson() override;

    // engine::create for the readers, with a log line when the file gives no layer.
    template <typename T, typename... Args>
    static T* createReader(const char* file, Args&&... args) {
        T* layer = engine::create<T>(std::forward<Args>(args)...);
        if (layer == nullptr) {
            logNoLayer(file);
        }
        return layer;
    }
    static void logNoLayer(const char* file);
    // A sprite's picture as the readers load it, box only under setBoxOnlyPictureFolder.
    static bool initSpritePicture(ZTSprite* sprite, const std::string& file);
    // False (with a log line) past the nesting or element limit: the element is dropped.
    bool enterElement(const char* reader);
    void leaveElement() { --depth_; }

private:
    std::string jsonFileName_;
    // Parallel lists; each node is retained so a look-up never meets a destroyed node, even
    // when game code took the node out of the scene itself.
    std::vector<std::string> subNodeKeys_;
    std::vector<engine::RefPtr<engine::Node>> subNodes_;
    int depth_ = 0;
    int elements_ = 0;
};
