#pragma once

#include <string>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/drawables/LabelLayout.h"
#include "zt/ZTActionTimeline.h"
#include "zt/ZTLayerJson.h"

// The reader of the UI editor's second export format (every file without "widgetTree"): the
// element tree of "Content"/"Content"/"ObjectData" and one animation timeline for the file.
class ZTLayerJson2x : public ZTLayerJson {
public:
    // Tag of the file's timeline and of every clone played from it.
    static constexpr int kTimelineActionTag = 32019;
    // Tag of the colour, gradient or image background a layer element adds behind its content.
    static constexpr int kBackgroundTag = 32020;
    // Children are added at 10, 20, 30 ... so the file's order decides the drawing order.
    static constexpr int kChildZOrderStep = 10;

    static ZTLayerJson2x* create(const char* file);
    static JsonNodeType getJsonNodeType(const Json* json);

    // ---- Own virtual operations ----
    // With dropFrames, frames outside the named range are stripped from the played clone too.
    virtual ZTActionTimeline* playAnimationFramesOnly(const char* name, bool stopAll, bool loop,
                                                      engine::Node* target,
                                                      const AnimationCallback& callback,
                                                      bool dropFrames);
    virtual engine::Node* readJsonNodeOptionsGeneral(const Json* json, engine::Node* node,
                                                     JsonNodeType type);
    virtual engine::Node* readJsonNodeOptionsLayer(const Json* json, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsSprite(const Json* json, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsImageView(const Json* json, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsButton(const Json* json, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsParticle(const Json* json, const char* name);
    virtual engine::Node* readJsonNodeOptionsSpine(const Json* json, const char* name);
    virtual engine::Node* readJsonNodeOptionsLabel(const Json* json, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsBMFont(const Json* json, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsScrollLayer(const Json* json, const char* name,
                                                         JsonNodeType type);
    virtual engine::Node* readJsonNodeOptionsTMXTiledMap(const Json* json, const char* name);
    virtual engine::Node* readJsonNodeOptionsLayerJson(const Json* json, engine::Node* node);
    // Reads, builds and frees the tree; false when the file cannot be read or is no scene.
    virtual bool initFromJsonFile(const char* file);

    // ---- Base operations ----
    engine::Node* createJsonNodeByType(const char* name, JsonNodeType type,
                                       const char* skeletonFile, const char* atlasFile,
                                       bool horizontal) override;
    ZTActionTimeline* playAllAnimation(bool stopAll, bool loop, engine::Node* target,
                                       const AnimationCallback& callback) override;
    ZTActionTimeline* playAnimation(const char* name, bool stopAll, bool loop, engine::Node* target,
                                    const AnimationCallback& callback) override;
    ZTActionTimeline* playAnimationOnly(const char* name, bool stopAll, bool loop,
                                        engine::Node* target,
                                        const AnimationCallback& callback) override;
    ZTActionTimeline* playAnimationFramesOnly(const char* name, bool stopAll, bool loop,
                                              engine::Node* target,
                                              const AnimationCallback& callback) override;
    ZTActionTimeline* playAnimationRelative(engine::Node* node, const char* name, bool stopAll,
                                            bool loop, const AnimationCallback& callback) override;
    void stopAllAnimation() override;
    float getAnimationDuration(const char* name) override;
    ZTActionTimeline* getActionTimeline() override { return actionTimeline_; }
    bool initFromJson(const Json* json, const char* file) override;

    // ---- Value shapes of the format ----
    // Value x 100 cut to an integer toward zero, then / 100.
    static float Json_getFloatRound2(const Json* json, const char* name, float defaultValue);
    // {"R","G","B"}, 255 each; a missing object is white.
    static engine::Color3B parseJsonColor(const Json* json, const char* name);
    // {"Path"}; "" when no file is given.
    static std::string parseJsonFilePath(const Json* json, const char* name);
    // {"Src","Dst"}; missing gives the premultiplied-alpha blend (1, 771).
    static engine::BlendFunc parseJsonBlendFunc(const Json* json, const char* name);
    static engine::Vec2 parseJsonPosition(const Json* json, const char* name);
    // hasSize (when given) tells whether the object was there.
    static engine::Size parseJsonSize(const Json* json, const char* name, bool* hasSize = nullptr);
    static engine::Vec2 parseJsonScale(const Json* json, const char* name);
    static engine::Vec2 parseJsonAnchorPoint(const Json* json, const char* name);
    // "HT_Center" centre, any other present value right, missing left.
    static engine::TextHAlignment parseJsonTextHAlignment(const Json* json);
    // "VT_Center" centre, any other present value bottom, missing top.
    static engine::TextVAlignment parseJsonTextVAlignment(const Json* json);

protected:
    friend class engine::Creator;
    ZTLayerJson2x() = default;
    ~ZTLayerJson2x() override;
    friend class ZTLayerJson;

    // initFromJson once the file is known not to be loading already (a scene nested in itself).
    bool readScene(const Json* json, const char* file);
    // Applies the element's options to `node`, then reads its children into it. Null drops it.
    engine::Node* readJsonNode(const Json* json, engine::Node* node);
    engine::Node* createAndReadJsonNode(const Json* json, JsonNodeType* type);
    engine::Node* readJsonNodeOptions(const Json* json, engine::Node* node, JsonNodeType* type);
    void alignVerticalListChildren(engine::Node* list, const std::vector<engine::Node*>& children);
    void buildTimeline(const Json* content);
    // Stops (with stopAll), clones the file's timeline, strips other ranges when asked, runs the
    // clone on the target (or this layer) and hands it to the callback before it plays.
    ZTActionTimeline* startClone(const char* name, bool stopAll, engine::Node* target,
                                 const AnimationCallback& callback, bool dropFrames,
                                 bool stripOthers);
    bool hasRange(const char* name) const;
    // Plays one named range (the whole timeline when name is empty); null when there is no
    // timeline or no such range.
    ZTActionTimeline* playRange(const char* name, bool stopAll, bool loop, engine::Node* target,
                                const AnimationCallback& callback, bool dropFrames,
                                bool stripOthers);
    // Retains the new timeline and releases the old one.
    void setActionTimeline(ZTActionTimeline* timeline);

private:
    engine::RefPtr<ZTActionTimeline> actionTimeline_;
    // Whether the last layer reader call added a background (scroll layers lock it in place).
    bool lastLayerHadBackground_ = false;
};
