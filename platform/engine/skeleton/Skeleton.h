#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine::skeleton {

// A posed bone. Local values are relative to the parent; world values (a, b, c, d and the
// position) are in skeleton space, y up, after updateWorldTransform.
class Bone {
public:
    Bone(const BoneData* data, Bone* parent) : data(data), parent(parent) { setToSetupPose(); }

    void setToSetupPose();
    void updateWorldTransform();

    // Skeleton space <-> this bone's space.
    void localToWorld(float localX, float localY, float* worldX, float* worldY) const;
    void worldToLocal(float worldX, float worldY, float* localX, float* localY) const;

    // Degrees, counter-clockwise.
    float getWorldRotation() const;
    float getWorldScaleX() const;
    float getWorldScaleY() const;

    const BoneData* data;
    Bone* parent;
    float x = 0;
    float y = 0;
    float rotation = 0;
    float scaleX = 1;
    float scaleY = 1;
    float a = 1;
    float b = 0;
    float c = 0;
    float d = 1;
    float worldX = 0;
    float worldY = 0;
};

class Slot {
public:
    Slot(const SlotData* data, Bone* bone) : data(data), bone(bone) {}

    const SlotData* data;
    Bone* bone;
    Color4F color{1, 1, 1, 1};
    // Not owned: attachments belong to skins or to whoever set them.
    Attachment* attachment = nullptr;
};

// One posable instance of skeleton data.
class Skeleton {
public:
    explicit Skeleton(const SkeletonData* data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    const SkeletonData* getData() const { return data_; }

    void updateWorldTransform();
    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();

    Bone* getRootBone() const { return bones_.empty() ? nullptr : bones_.front().get(); }
    Bone* findBone(const std::string& name) const;
    Slot* findSlot(const std::string& name) const;
    const std::vector<std::unique_ptr<Bone>>& getBones() const { return bones_; }
    const std::vector<std::unique_ptr<Slot>>& getSlots() const { return slots_; }
    const std::vector<Slot*>& getDrawOrder() const { return drawOrder_; }
    // Every slot once (draw-order keys make sure of it).
    void setDrawOrder(std::vector<Slot*> order) { drawOrder_ = std::move(order); }

    // False when the skeleton has no skin of that name ("" or "default" picks none/default).
    bool setSkin(const std::string& name);
    void setSkin(const Skin* skin);
    const Skin* getSkin() const { return skin_; }
    // From the current skin, then the default skin; null when neither has it.
    Attachment* getAttachment(int slotIndex, const std::string& name) const;
    // False when the slot is missing or, for a non-empty name, no skin has that attachment.
    bool setAttachment(const std::string& slotName, const std::string& attachmentName);

    Color4F color{1, 1, 1, 1};
    float x = 0;
    float y = 0;

private:
    const SkeletonData* data_;
    std::vector<std::unique_ptr<Bone>> bones_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<Slot*> drawOrder_;
    const Skin* skin_ = nullptr;
};

}  // namespace engine::skeleton
