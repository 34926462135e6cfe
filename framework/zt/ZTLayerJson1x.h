#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Ref.h"
#include "zt/ZTLayerJson.h"

class ZTSprite;

// One animation of a first-format file: a track action per element.
struct ZTJsonAnimation {
    // Retained, so a track never runs on a node that was taken out and destroyed.
    std::vector<engine::RefPtr<engine::Node>> nodes;
    std::vector<engine::RefPtr<engine::Action>> actions;
    float duration = 0;
    bool loop = false;
};

// The reader of the UI editor's first export format (files whose root has "widgetTree").
class ZTLayerJson1x : public ZTLayerJson {
public:
    static ZTLayerJson1x* create(const char* file);

    // ---- Own virtual operations ----
    virtual void stopAnimation(const char* name);
    virtual bool isAnimationLoop(const char* name);
    virtual bool isAnimationPlaying(const char* name);
    virtual bool initFromJsonFile(const char* file);

    // ---- Base operations ----
    engine::Node* createJsonNodeByType(const char* name, JsonNodeType type,
                                       const char* skeletonFile, const char* atlasFile,
                                       bool horizontal) override;
    // Only `stopAll` counts in this format; the other arguments are ignored.
    ZTActionTimeline* playAllAnimation(bool stopAll, bool loop, engine::Node* target,
                                       const AnimationCallback& callback) override;
    ZTActionTimeline* playAnimation(const char* name, bool stopAll, bool loop, engine::Node* target,
                                    const AnimationCallback& callback) override;
    void stopAllAnimation() override;
    float getAnimationDuration(const char* name) override;
    bool initFromJson(const Json* json, const char* file) override;

    bool isTexturesFromSpriteSheets() const { return texturesFromSheets_; }
    const std::map<std::string, ZTJsonAnimation>& getAnimations() const { return animations_; }
    // The "classname" table.
    static JsonNodeType getJsonNodeType(const char* classname);

protected:
    friend class engine::Creator;
    ZTLayerJson1x() = default;
    ~ZTLayerJson1x() override;
    friend class ZTLayerJson;

    void loadSpriteSheets(const Json* json, const char* file);
    engine::Node* readJsonNode(const Json* json, engine::Node* node);
    engine::Node* createAndReadJsonNode(const Json* json);
    // Applies the element's options per kind, then the ones every kind shares. Null drops it.
    engine::Node* readJsonNodeOptions(const Json* options, engine::Node* node, JsonNodeType* type);
    // Z-order, position, scale, anchor, rotation, tag and visibility; then saves the properties.
    void readJsonNodeOptionsGeneral(const Json* options, engine::Node* node, JsonNodeType type);
    engine::Node* readJsonNodeOptionsSprite(const Json* options, engine::Node* node);
    engine::Node* readJsonNodeOptionsButton(const Json* options, engine::Node* node);
    engine::Node* readJsonNodeOptionsLayer(const Json* options, engine::Node* node);
    // Makes the scroll layer itself: the element's node is not made before its options are read.
    engine::Node* readJsonNodeOptionsScrollLayer(const Json* options, const char* name,
                                                 JsonNodeType type);
    engine::Node* readJsonNodeOptionsLabel(const Json* options, engine::Node* node);
    // Makes the skeleton node from the files its "customProperty" names.
    engine::Node* readJsonNodeOptionsSpine(const Json* options, const char* name);
    engine::Node* readJsonNodeOptionsBMFont(const Json* options, engine::Node* node);
    // The picture from the sprite sheets or a file; a log line when it does not load.
    void loadPicture(ZTSprite* sprite, const std::string& path);
    void readAnimations(const Json* json);
    engine::Action* createTrackAction(const Json* track, engine::Node* node, float unitTime,
                                      bool loop, float* lastFrameTime);

private:
    bool texturesFromSheets_ = false;
    std::map<std::string, ZTJsonAnimation> animations_;
};
