/*
 * Poses one instance of shared skeleton data. The constructor builds bones and slots from the
 * data, and the setup-pose methods copy the data's local values back into them.
 * updateWorldTransform turns local values into world matrices, so it has to run after a bone
 * changes and before world values are read. A slot's attachment is looked up by name in the
 * current skin, then in the default one. The data is held by raw pointer and must outlive the
 * skeleton.
 */
#include "engine/skeleton/Skeleton.h"

#include <cmath>

namespace engine::skeleton {

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979f;

}  // namespace

// --- Bone ---

void Bone::setToSetupPose() {
    x = data->x;
    y = data->y;
    rotation = data->rotation;
    scaleX = data->scaleX;
    scaleY = data->scaleY;
}

// The columns (a, c) and (b, d) are the bone's x and y axes in skeleton space. A root turned 90
// degrees with scaleX 2 gets a = 0 and c = 2: its x axis points up at twice the length. The
// parent's world values must already be current.
void Bone::updateWorldTransform() {
    float r = rotation * kDegToRad;
    float cosR = std::cos(r);
    float sinR = std::sin(r);
    if (parent == nullptr) {
        a = cosR * scaleX;
        b = -sinR * scaleY;
        c = sinR * scaleX;
        d = cosR * scaleY;
        worldX = x;
        worldY = y;
        return;
    }
    const Bone& p = *parent;
    // The origin goes through the parent's full matrix whatever the inherit flags say. Under a
    // parent at (10, 0) turned 90 degrees, a child at x = 5, y = 0 lands at (10, 5).
    worldX = p.a * x + p.b * y + p.worldX;
    worldY = p.c * x + p.d * y + p.worldY;
    if (data->inheritRotation && data->inheritScale) {
        float la = cosR * scaleX, lb = -sinR * scaleY, lc = sinR * scaleX, ld = cosR * scaleY;
        a = p.a * la + p.b * lc;
        b = p.a * lb + p.b * ld;
        c = p.c * la + p.d * lc;
        d = p.c * lb + p.d * ld;
        return;
    }
    // With a flag off, the parent's matrix can't be multiplied in whole, so its scale or rotation
    // is read back separately and applied where wanted.
    float sx = scaleX;
    float sy = scaleY;
    float angle = r;
    if (data->inheritScale) {
        sx *= p.getWorldScaleX();
        sy *= p.getWorldScaleY();
    }
    if (data->inheritRotation) {
        angle += p.getWorldRotation() * kDegToRad;
    }
    float cosA = std::cos(angle);
    float sinA = std::sin(angle);
    a = cosA * sx;
    b = -sinA * sy;
    c = sinA * sx;
    d = cosA * sy;
}

void Bone::localToWorld(float localX, float localY, float* outX, float* outY) const {
    *outX = a * localX + b * localY + worldX;
    *outY = c * localX + d * localY + worldY;
}

void Bone::worldToLocal(float inX, float inY, float* localX, float* localY) const {
    // Inverts localToWorld. A zero determinant, as from a zero scale, has no inverse; the result
    // is then (0, 0).
    float det = a * d - b * c;
    if (det == 0) {
        *localX = *localY = 0;
        return;
    }
    float dx = inX - worldX;
    float dy = inY - worldY;
    *localX = (d * dx - b * dy) / det;
    *localY = (a * dy - c * dx) / det;
}

float Bone::getWorldRotation() const {
    return std::atan2(c, a) * kRadToDeg;
}

float Bone::getWorldScaleX() const {
    // This is the length of the x axis, so a negative scaleX comes out positive here and as a half
    // turn in getWorldRotation.
    return std::sqrt(a * a + c * c);
}

float Bone::getWorldScaleY() const {
    return std::sqrt(b * b + d * d);
}

// --- Skeleton ---

Skeleton::Skeleton(const SkeletonData* data) : data_(data) {
    // Parents must precede children in the data, because a parent is looked up among the bones
    // already built. The unique_ptr keeps those pointers valid while the vector grows.
    for (const auto& boneData : data->bones) {
        Bone* parent =
            boneData->parent != nullptr ? bones_[size_t(boneData->parent->index)].get() : nullptr;
        bones_.push_back(std::make_unique<Bone>(boneData.get(), parent));
    }
    for (const auto& slotData : data->slots) {
        slots_.push_back(
            std::make_unique<Slot>(slotData.get(), bones_[size_t(slotData->bone->index)].get()));
        drawOrder_.push_back(slots_.back().get());
    }
    setToSetupPose();
    updateWorldTransform();
}

void Skeleton::updateWorldTransform() {
    // Bones come parents first, so each parent is done before its children read it.
    for (auto& bone : bones_) {
        bone->updateWorldTransform();
        // Adding the skeleton's position to a root inside the loop lets its children inherit it.
        // It doesn't pile up over calls, since the bone's own update has just rewritten worldX and
        // worldY.
        if (bone->parent == nullptr) {
            bone->worldX += x;
            bone->worldY += y;
        }
    }
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (auto& bone : bones_) {
        bone->setToSetupPose();
    }
}

void Skeleton::setSlotsToSetupPose() {
    drawOrder_.clear();
    for (auto& slot : slots_) {
        drawOrder_.push_back(slot.get());
        slot->color = slot->data->color;
        slot->attachment = slot->data->attachmentName.empty()
                               ? nullptr
                               : getAttachment(slot->data->index, slot->data->attachmentName);
    }
}

Bone* Skeleton::findBone(const std::string& name) const {
    for (const auto& bone : bones_) {
        if (bone->data->name == name) {
            return bone.get();
        }
    }
    return nullptr;
}

Slot* Skeleton::findSlot(const std::string& name) const {
    for (const auto& slot : slots_) {
        if (slot->data->name == name) {
            return slot.get();
        }
    }
    return nullptr;
}

bool Skeleton::setSkin(const std::string& name) {
    if (name.empty()) {
        setSkin(static_cast<const Skin*>(nullptr));
        return true;
    }
    const Skin* skin = data_->findSkin(name);
    if (skin == nullptr) {
        return false;
    }
    setSkin(skin);
    return true;
}

// A slot whose name is in neither skin keeps its present attachment, even one from the old skin. A
// slot emptied earlier gets its setup attachment back if that name is found.
void Skeleton::setSkin(const Skin* skin) {
    if (skin == skin_) {
        return;
    }
    for (auto& slot : slots_) {
        // Keep what each slot shows, by name, in the new skin; else its setup attachment.
        std::string name =
            slot->attachment != nullptr ? slot->attachment->getName() : slot->data->attachmentName;
        if (name.empty()) {
            continue;
        }
        Attachment* found =
            skin != nullptr ? skin->getAttachment(slot->data->index, name) : nullptr;
        if (found == nullptr && data_->defaultSkin != nullptr) {
            found = data_->defaultSkin->getAttachment(slot->data->index, name);
        }
        if (found != nullptr) {
            slot->attachment = found;
        }
    }
    skin_ = skin;
}

Attachment* Skeleton::getAttachment(int slotIndex, const std::string& name) const {
    if (skin_ != nullptr) {
        if (Attachment* a = skin_->getAttachment(slotIndex, name)) {
            return a;
        }
    }
    return data_->defaultSkin != nullptr ? data_->defaultSkin->getAttachment(slotIndex, name)
                                         : nullptr;
}

bool Skeleton::setAttachment(const std::string& slotName, const std::string& attachmentName) {
    Slot* slot = findSlot(slotName);
    if (slot == nullptr) {
        return false;
    }
    if (attachmentName.empty()) {
        slot->attachment = nullptr;
        return true;
    }
    Attachment* attachment = getAttachment(slot->data->index, attachmentName);
    if (attachment == nullptr) {
        return false;
    }
    slot->attachment = attachment;
    return true;
}

}  // namespace engine::skeleton
