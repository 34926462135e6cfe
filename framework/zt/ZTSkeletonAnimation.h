#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "zt/ZTBase.h"
#include "zt/ZTSkeletonData.h"

namespace engine {
class Image;
class Texture2D;
class Touch;
}  // namespace engine

class ZTSkeletonData;

// A skeleton node that takes part in touch handling, cloning and the JSON scenes. Besides
// playing it can show any texture in a slot, write pixels into a slot's atlas picture, fade
// single slots and make ordinary nodes follow bones.
class ZTSkeletonAnimation : public engine::skeleton::SkeletonAnimation, public ZTBase {
public:
    using TrackEntry = engine::skeleton::TrackEntry;

    // ---- creating (autoreleased; null when the data cannot be loaded) ----
    static ZTSkeletonAnimation* createWithData(ZTSkeletonData* data);
    // Bare runtime data, not owned: it must outlive the node.
    static ZTSkeletonAnimation* createWithData(engine::skeleton::SkeletonData* data);
    // Through the cache, read at scale 1 whatever `scale` says; file names are not recorded.
    static ZTSkeletonAnimation* createWithFile(const std::string& skeletonFile,
                                               const std::string& atlasFile, float scale = 1);
    // name + ".json" and name + ".atlas".
    static ZTSkeletonAnimation* createWithFile(const std::string& name, float scale = 1);
    // Reads the file with `atlas` at `scale`; the node owns its data.
    static ZTSkeletonAnimation* createWithFile(const std::string& skeletonFile,
                                               engine::skeleton::Atlas* atlas, float scale);

    bool isOwnsSkeletonData() const { return ownsSkeletonData_; }
    ZTSkeletonData* getSkeletonDataRecord() const { return dataRecord_.get(); }
    void setSkeletonDataFile(const std::string& file) { skeletonDataFile_ = file; }
    const std::string& getSkeletonDataFile() const { return skeletonDataFile_; }
    void setAtlasFile(const std::string& file) { atlasFile_ = file; }
    const std::string& getAtlasFile() const { return atlasFile_; }

    // ---- playing ----
    TrackEntry* playAnimation(const std::string& name, bool loop, int track = 0);
    TrackEntry* addAnimation(const std::string& name, bool loop, int track, float delay);
    // Plays from the end towards the start (time scale -1 afterwards).
    TrackEntry* playAnimationReverse(const std::string& name, bool loop);
    void stopAnimation(int track);
    void stopAllAnimation();
    void pauseAllAnimation();
    void resumeAllAnimation(float scale = 1);
    void pauseAnimation(TrackEntry* entry);
    void resumeAnimation(TrackEntry* entry, float scale = 1);
    void seekAnimation(TrackEntry* entry, float time);
    void setAnimationMix(const std::string& from, const std::string& to, float duration);
    // The mix for every ordered pair of distinct names.
    void setAnimationMix(const char* const* names, int count, float duration);

    engine::skeleton::Animation* getAnimation(const std::string& name) const;
    engine::skeleton::EventData* getEvent(const std::string& name) const;
    bool isSkeletonAniCompleted(int track) const;
    bool isAnimationLoop(int track) const;
    // The current entry's animation ("" when none).
    std::string getPlayingAnimationName(int track) const;
    // The animation started last on the track ("" when none).
    std::string getAnimationName(int track) const;
    // Time of the first key of the event (with that string, when given); -1 when none. Scans
    // every timeline for -1, else only the one at that index.
    float getAnimationEventTime(const std::string& animation, const std::string& eventName,
                                const char* eventString = nullptr, int timeline = -1) const;

    // ---- slot pictures ----
    void setSlotTexture(const std::string& slot, const std::string& textureFile,
                        const std::string& format = "RGBA8888", bool flipped = false);
    void setSlotTexture(const std::string& slot, engine::Texture2D* texture, bool flipped = false);
    void clearSlotTexture(const std::string& slot);
    // Writes RGBA pixels of exactly the region's size (null: transparent) into the atlas page.
    bool setSlotAttachmentTexture(const std::string& slot, const std::string& attachmentName,
                                  const engine::Image* image);
    bool setSlotAttachmentTexture(const std::string& slot, const std::string& attachmentName,
                                  const std::string& imageFile);

    // ---- slot opacity and fades ----
    void setSlotOpacity(const std::string& slot, uint8_t opacity);
    uint8_t getSlotOpacity(const std::string& slot) const;
    void slotFadeTo(const std::string& slot, float duration, uint8_t opacity);
    void slotFadeIn(const std::string& slot, float duration) { slotFadeTo(slot, duration, 255); }
    void slotFadeOut(const std::string& slot, float duration) { slotFadeTo(slot, duration, 0); }
    void stopSlotFadeTo(const std::string& slot);
    void clearSlotFadeTo();

    // ---- nodes following bones ----
    bool bindNodeToBone(engine::Node* node, const std::string& bone,
                        const engine::Vec2& offset = engine::Vec2::ZERO,
                        bool followRotation = false, float rotationOffset = 0,
                        bool followScale = false, float scaleFactor = 1);
    bool bindNodeToSlotAttachment(engine::Node* node, const std::string& slot,
                                  const std::string& attachmentName, bool followRotation,
                                  bool followScale, const engine::Vec2& offset = engine::Vec2::ZERO,
                                  float rotationOffset = 0, float scaleFactor = 1);
    bool bindNodeToSlotAttachment(engine::Node* node, const std::string& slot, bool followRotation,
                                  bool followScale, const engine::Vec2& offset = engine::Vec2::ZERO,
                                  float rotationOffset = 0, float scaleFactor = 1);
    void removeBindNode(engine::Node* node);

    // ---- geometry (node space unless named world) ----
    engine::Vec2 getSlotPosition(const std::string& slot) const;
    engine::Vec2 getBonePosition(const std::string& bone) const;
    engine::Vec2 getSlotWorldPosition(const std::string& slot) const;
    engine::Vec2 getBoneWorldPosition(const std::string& bone) const;
    // The point of the slot's picture that sits on its bone, as an anchor.
    engine::Vec2 getSlotAnchorPoint(const std::string& slot) const;
    bool getSlotInfo(const std::string& slot, engine::Vec2* anchor, engine::Vec2* position,
                     engine::Size* size, float* rotation) const;

    // ---- mixin ----
    void setTouchAbleSize(const engine::Size& size);

    // Own virtual operations.
    void loadSpriteTexture(bool async) override;
    void unloadSpriteTexture() override;
    engine::Size getContentScaleSize() override;
    engine::Rect getContentRectInWorld() override;
    engine::Rect getContentRectInNode() override;
    ZTBase* clone(bool withTouch, bool cloneChildren) override;
    virtual ZTSkeletonAnimation* cloneWithSkeletonData(bool withProperties, bool withTouch);
    void loadSpriteTextureAddSuffix(const char* suffix, const char* text, bool async) override;
    void loadSpriteTextureRemoveSuffix(const char* suffix, bool async) override;
    bool containsTouchLocation(engine::Touch* touch) override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    engine::Rect getBoundingBox() const override;
    void update(float dt) override;
    void onAnimationStateEvent(int trackIndex, TrackEntry* entry, engine::skeleton::EventType type,
                               const engine::skeleton::Event* event, int loopCount) override;
    void onTrackEntryEvent(int trackIndex, TrackEntry* entry, engine::skeleton::EventType type,
                           const engine::skeleton::Event* event, int loopCount) override;

    // ---- slot texture registry (main thread): pictures by made-up name for atlas pages ----
    // An existing name keeps its entry. Textures are not retained.
    static void _addSlotAttachmentTexture(const std::string& name, engine::Texture2D* texture);
    static engine::Texture2D* _getSlotAttachmentTexture(const std::string& name);
    static void _removeSlotAttachmentTexture(const std::string& name);
    static void _clearSlotAttachmentTexture();
    // Makes atlas pages look names up in the registry before the texture cache.
    static void installSlotTextureLoader();

protected:
    friend class engine::Creator;
    ZTSkeletonAnimation();
    ~ZTSkeletonAnimation() override;
    int ztClassType() const override { return kInstanceSkeleton; }

private:
    struct ReplacedAttachment {
        std::unique_ptr<engine::skeleton::Atlas> atlas;
        std::unique_ptr<engine::skeleton::RegionAttachment> attachment;
        std::unique_ptr<engine::skeleton::AttachmentLoader> loader;
    };
    struct BoneBinding {
        engine::RefPtr<engine::Node> node;  // held, so a freed node is never reached
        engine::skeleton::Bone* rootBone;
        engine::skeleton::Bone* bone;
        float offsetX;
        float offsetY;
        bool followRotation;
        float rotationOffset;
        bool followScale;
        float scaleFactor;
        engine::skeleton::RegionAttachment* attachment;
    };
    struct SlotFade {
        engine::skeleton::Slot* slot;
        float speed;   // alpha per second
        float target;  // 0..1
    };

    // The attachment a slot utility works on: the named one, else the current, else the setup.
    engine::skeleton::Attachment* pickAttachment(engine::skeleton::Slot* slot,
                                                 const std::string& name) const;
    void dropReplacedAttachmentOf(engine::skeleton::Slot* slot);
    void updateBindings();
    void updateSlotFades(float dt);
    void copyLookTo(ZTSkeletonAnimation* copy, bool withTouch) const;

    bool ownsSkeletonData_ = true;
    engine::RefPtr<ZTSkeletonData> dataRecord_;
    std::unique_ptr<std::vector<ReplacedAttachment>> replacedAttachments_;
    std::unique_ptr<std::vector<BoneBinding>> boneBindings_;
    std::unique_ptr<std::vector<SlotFade>> slotFades_;
    std::map<int, std::string> startedAnimationNames_;
    std::string skeletonDataFile_;
    std::string atlasFile_;
};
