/*
 * Setup data for a skeleton: one non-copyable owner holds bones, slots, skins, events and
 * animations through unique_ptr. Links between them (a bone's parent, a slot's bone, the default
 * skin) are raw pointers to those heap objects, so they stay valid while the vectors grow but
 * dangle once the object they point to is destroyed.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/skeleton/Attachment.h"

namespace engine::skeleton {

class Animation;

struct BoneData {
    int index = 0;
    std::string name;
    // Null for the root bone.
    BoneData* parent = nullptr;
    float length = 0;
    float x = 0;
    float y = 0;
    float rotation = 0;
    float scaleX = 1;
    float scaleY = 1;
    bool inheritScale = true;
    bool inheritRotation = true;
};

enum class BlendMode { Normal, Additive, Multiply, Screen };

struct SlotData {
    // Position in SkeletonData::slots; skins key their attachments by this number, so reordering
    // the slots would break those keys.
    int index = 0;
    std::string name;
    BoneData* bone = nullptr;
    Color4F color{1, 1, 1, 1};
    std::string attachmentName;  // shown in the setup pose ("" for none)
    BlendMode blendMode = BlendMode::Normal;
};

struct EventData {
    std::string name;
    // The three values are defaults for event keys that give none of their own.
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

// Attachments by slot and name.
class Skin {
public:
    explicit Skin(std::string name) : name_(std::move(name)) {}
    const std::string& getName() const { return name_; }
    void addAttachment(int slotIndex, const std::string& name, std::unique_ptr<Attachment> a);
    Attachment* getAttachment(int slotIndex, const std::string& name) const;
    const std::map<std::pair<int, std::string>, std::unique_ptr<Attachment>>& getAttachments()
        const {
        return attachments_;
    }

private:
    std::string name_;
    // The pair sorts by slot index first, so iteration visits one slot's attachments together.
    std::map<std::pair<int, std::string>, std::unique_ptr<Attachment>> attachments_;
};

// Everything a skeleton file holds; shared by all skeletons made from it.
class SkeletonData {
public:
    SkeletonData();
    ~SkeletonData();
    SkeletonData(const SkeletonData&) = delete;
    SkeletonData& operator=(const SkeletonData&) = delete;

    std::vector<std::unique_ptr<BoneData>> bones;  // parents before children
    std::vector<std::unique_ptr<SlotData>> slots;  // setup draw order
    std::vector<std::unique_ptr<Skin>> skins;
    // Borrowed from skins; stays null when no skin is set as the default.
    Skin* defaultSkin = nullptr;
    std::vector<std::unique_ptr<EventData>> events;
    std::vector<std::unique_ptr<Animation>> animations;
    float width = 0;
    float height = 0;
    std::string version;

    BoneData* findBone(const std::string& name) const;
    int findBoneIndex(const std::string& name) const;
    SlotData* findSlot(const std::string& name) const;
    int findSlotIndex(const std::string& name) const;
    Skin* findSkin(const std::string& name) const;
    EventData* findEvent(const std::string& name) const;
    Animation* findAnimation(const std::string& name) const;
};

}  // namespace engine::skeleton
