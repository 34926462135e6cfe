#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/renderer/Vertex.h"
#include "engine/scene/Node.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"

namespace engine {
class Texture2D;
}

namespace engine::skeleton {

class Atlas;
class AttachmentLoader;

// A skeleton in the scene: poses it from its animation state every frame and draws its slots
// in draw order as textured triangles (one draw call per run of slots sharing a page and blend).
// Skeleton space is the node's own space: the root bone sits at the node's origin.
class SkeletonAnimation : public Node {
public:
    using EntryListener = std::function<void(TrackEntry*)>;
    using CompleteListener = std::function<void(TrackEntry*, int loopCount)>;
    using EventListener = std::function<void(TrackEntry*, const Event*)>;

    // Shared data, not owned: it must outlive the node.
    static SkeletonAnimation* createWithData(SkeletonData* data);
    // Reads the file with `atlas` (not owned) at `scale`; the node owns the data.
    static SkeletonAnimation* createWithJsonFile(const std::string& skeletonFile, Atlas* atlas,
                                                 float scale = 1);
    // Reads both files; the node owns data and atlas. Null (with a log line) when either fails.
    static SkeletonAnimation* createWithJsonFile(const std::string& skeletonFile,
                                                 const std::string& atlasFile, float scale = 1);

    bool initWithData(SkeletonData* data);
    bool initWithJsonFile(const std::string& skeletonFile, Atlas* atlas, float scale);
    bool initWithJsonFile(const std::string& skeletonFile, const std::string& atlasFile,
                          float scale);

    // True when the node read its files itself (it keeps the data alive, shared with clones).
    bool isOwningData() const { return owned_ != nullptr; }

    Skeleton* getSkeleton() const { return skeleton_.get(); }
    AnimationState* getState() const { return state_.get(); }
    SkeletonData* getSkeletonData() const { return data_; }

    // Multiplies the time of every track (negative plays backwards, 0 holds).
    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    // ---- animations (null entries when the name or track is unknown) ----
    TrackEntry* setAnimation(int trackIndex, const std::string& name, bool loop);
    TrackEntry* addAnimation(int trackIndex, const std::string& name, bool loop, float delay = 0);
    Animation* findAnimation(const std::string& name) const;
    // False when either name is unknown.
    bool setMix(const std::string& fromAnimation, const std::string& toAnimation, float duration);
    TrackEntry* getCurrent(int trackIndex = 0) const;
    void clearTrack(int trackIndex = 0);
    void clearTracks();

    // ---- pose ----
    bool setSkin(const std::string& skinName);
    Bone* findBone(const std::string& name) const;
    Slot* findSlot(const std::string& name) const;
    bool setAttachment(const std::string& slotName, const std::string& attachmentName);
    Attachment* getAttachment(const std::string& slotName, const std::string& attachmentName) const;
    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    void updateWorldTransform();

    // ---- listeners ----
    void setStartListener(EntryListener listener) { startListener_ = std::move(listener); }
    void setEndListener(EntryListener listener) { endListener_ = std::move(listener); }
    void setCompleteListener(CompleteListener listener) { completeListener_ = std::move(listener); }
    void setEventListener(EventListener listener) { eventListener_ = std::move(listener); }
    // Calls for one entry only (through onTrackEntryEvent).
    void setTrackStartListener(TrackEntry* entry, EntryListener listener);
    void setTrackEndListener(TrackEntry* entry, EntryListener listener);
    void setTrackCompleteListener(TrackEntry* entry, CompleteListener listener);
    void setTrackEventListener(TrackEntry* entry, EventListener listener);

    // Every call of the animation state; the default passes it to the listeners above.
    virtual void onAnimationStateEvent(int trackIndex, TrackEntry* entry, EventType type,
                                       const Event* event, int loopCount);
    // Calls for entries given a track listener.
    virtual void onTrackEntryEvent(int trackIndex, TrackEntry* entry, EventType type,
                                   const Event* event, int loopCount);

    // Axis-aligned bounds of every shown attachment, in skeleton (node) space; zero without.
    Rect getSkeletonBounds() const;
    // Those bounds through the node-to-parent transform.
    Rect getBoundingBox() const override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    friend class engine::Creator;
    SkeletonAnimation();
    ~SkeletonAnimation() override;

    // Wires skeleton and state to `data` (shared by every init).
    void setupWithData(SkeletonData* data);
    // Frees skeleton and state now (a subclass whose data goes before the node's end).
    void releaseSkeleton();
    // A node made from another's data keeps that data alive too, whichever goes first.
    void shareOwnedDataOf(const SkeletonAnimation& other) { owned_ = other.owned_; }

    // What a node that read its own files holds; data goes first, the atlas last.
    struct OwnedFiles {
        std::unique_ptr<Atlas> atlas;
        std::unique_ptr<AttachmentLoader> loader;
        std::unique_ptr<SkeletonData> data;
        ~OwnedFiles();
    };
    std::shared_ptr<OwnedFiles> owned_;

private:
    struct TrackListeners {
        EntryListener start;
        EntryListener end;
        CompleteListener complete;
        EventListener event;
    };
    TrackListeners& listenersOf(TrackEntry* entry);
    void flush(Renderer* renderer, const Mat4& transform);

    SkeletonData* data_ = nullptr;
    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<AnimationStateData> stateData_;
    std::unique_ptr<AnimationState> state_;
    float timeScale_ = 1;

    EntryListener startListener_;
    EntryListener endListener_;
    CompleteListener completeListener_;
    EventListener eventListener_;
    std::vector<std::pair<TrackEntry*, std::shared_ptr<TrackListeners>>> trackListeners_;

    // draw batch
    Texture2D* batchTexture_ = nullptr;
    BlendMode batchBlend_ = BlendMode::Normal;
    std::vector<Vertex> batchVertices_;
    std::vector<uint16_t> batchIndices_;
    std::vector<float> worldVertices_;
};

}  // namespace engine::skeleton
