/*
 * Name lookups over loaded skeleton data, done as linear scans that return the first match, plus a
 * skin's map of attachments keyed by slot index and name. Pointers handed out are borrowed from
 * the unique_ptr owners, and an unknown name gives null or -1.
 */
#include "engine/skeleton/SkeletonData.h"

#include "engine/skeleton/Animation.h"

namespace engine::skeleton {

void Skin::addAttachment(int slotIndex, const std::string& name, std::unique_ptr<Attachment> a) {
    // Assigning through operator[] replaces an attachment already stored under the same slot and
    // name; the old one is destroyed, so pointers to it dangle.
    attachments_[{slotIndex, name}] = std::move(a);
}

Attachment* Skin::getAttachment(int slotIndex, const std::string& name) const {
    auto it = attachments_.find({slotIndex, name});
    return it == attachments_.end() ? nullptr : it->second.get();
}

// Defined here, where Animation.h is included: the header only forward-declares Animation, and
// destroying the vector of unique_ptr<Animation> needs the complete type.
SkeletonData::SkeletonData() = default;
SkeletonData::~SkeletonData() = default;

BoneData* SkeletonData::findBone(const std::string& name) const {
    int index = findBoneIndex(name);
    return index < 0 ? nullptr : bones[size_t(index)].get();
}

int SkeletonData::findBoneIndex(const std::string& name) const {
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i]->name == name) {
            return int(i);
        }
    }
    return -1;
}

SlotData* SkeletonData::findSlot(const std::string& name) const {
    int index = findSlotIndex(name);
    return index < 0 ? nullptr : slots[size_t(index)].get();
}

int SkeletonData::findSlotIndex(const std::string& name) const {
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i]->name == name) {
            return int(i);
        }
    }
    return -1;
}

Skin* SkeletonData::findSkin(const std::string& name) const {
    for (const auto& skin : skins) {
        if (skin->getName() == name) {
            return skin.get();
        }
    }
    return nullptr;
}

EventData* SkeletonData::findEvent(const std::string& name) const {
    for (const auto& event : events) {
        if (event->name == name) {
            return event.get();
        }
    }
    return nullptr;
}

Animation* SkeletonData::findAnimation(const std::string& name) const {
    for (const auto& animation : animations) {
        if (animation->getName() == name) {
            return animation.get();
        }
    }
    return nullptr;
}

}  // namespace engine::skeleton
