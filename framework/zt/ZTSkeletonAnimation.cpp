/*
 * Extends the engine's skeleton node with name-based playback, swapped slot pictures, slot fades
 * and nodes that follow bones. On each update the runtime advances first, then bound nodes are
 * placed and fades stepped. Replacement pictures, bindings and fades live in lists made on first
 * use; bindings and fades hold raw pointers into the skeleton, so they are dropped before it. The
 * skeleton's data comes from a shared record, from files or from a caller, and that origin decides
 * how a clone gets its data. A static registry of named textures is consulted by the atlas loader
 * before the texture cache.
 */
#include "zt/ZTSkeletonAnimation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "engine/image/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Attachment.h"
#include "zt/ZTSkeletonData.h"
#include "zt/ZTSkeletonDataCache.h"

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using engine::skeleton::Attachment;
using engine::skeleton::AttachmentType;
using engine::skeleton::Bone;
using engine::skeleton::MeshAttachment;
using engine::skeleton::RegionAttachment;
using engine::skeleton::Slot;

namespace {

const char* const kLogTag = "ZTUtils";
// Registry name of the texture handed to setSlotTexture(slot, texture).
const char* const kSlotTextureKey = "_slotTextureKey_";
// The atlas text and the newAttachment call in setSlotTexture both use this name; the region is
// found by it, so they must agree.
const char* const kReplacementName = "ztattachment";
constexpr float kDegToRad = 3.1415926f / 180;

// Created on the first call, so it is ready however early a caller comes. The pointers are raw:
// whoever registers a texture must keep it alive until it is removed.
std::unordered_map<std::string, engine::Texture2D*>& slotTextures() {
    static std::unordered_map<std::string, engine::Texture2D*> registry;
    return registry;
}

// The one-page, one-region atlas text that shows a whole texture as "ztattachment".
std::string replacementAtlasText(const std::string& textureFile, const std::string& format, float w,
                                 float h, bool flipped) {
    char line[256];
    std::string text = "\n" + textureFile + "\n";
    text += "format: " + format + "\n";
    text += "filter: Linear,Linear\n";
    text += "repeat: none\n";
    text += std::string(kReplacementName) + "\n";
    text += "  rotate: false\n";
    text += "  xy: 0, 0\n";
    std::snprintf(line, sizeof(line), "  size: %f, %f\n", w, h);
    text += line;
    if (!flipped) {
        std::snprintf(line, sizeof(line), "  orig: %f, %f\n", w, h);
        text += line;
        text += "  offset: 0, 0\n";
    } else {
        // The picture is drawn flipped vertically.
        std::snprintf(line, sizeof(line), "  orig: %f, %f\n", w, -h);
        text += line;
        std::snprintf(line, sizeof(line), "  offset: 0, %f\n", -h);
        text += line;
    }
    text += "  index: -1\n";
    return text;
}

}  // namespace

// ---- slot texture registry ----

void ZTSkeletonAnimation::_addSlotAttachmentTexture(const std::string& name,
                                                    engine::Texture2D* texture) {
    // The loader has to be in place before an atlas asks for this name. emplace leaves an existing
    // entry as it is, so a name must be removed before it can stand for another texture.
    installSlotTextureLoader();
    slotTextures().emplace(name, texture);
}

engine::Texture2D* ZTSkeletonAnimation::_getSlotAttachmentTexture(const std::string& name) {
    auto it = slotTextures().find(name);
    return it == slotTextures().end() ? nullptr : it->second;
}

void ZTSkeletonAnimation::_removeSlotAttachmentTexture(const std::string& name) {
    slotTextures().erase(name);
}

void ZTSkeletonAnimation::_clearSlotAttachmentTexture() {
    slotTextures().clear();
}

// The loader belongs to the Atlas class, not to a node, so one installation serves the whole
// program; the static flag makes later calls return at once.
void ZTSkeletonAnimation::installSlotTextureLoader() {
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    engine::skeleton::Atlas::setTextureLoader([](const std::string& path) -> engine::Texture2D* {
        if (engine::Texture2D* registered = _getSlotAttachmentTexture(path)) {
            return registered;
        }
        return engine::TextureCache::getInstance().addImage(path);
    });
}

// ---- creating ----

ZTSkeletonAnimation::ZTSkeletonAnimation() {
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

ZTSkeletonAnimation::~ZTSkeletonAnimation() {
    // The slots may show our replacement pictures: put them out of reach first.
    if (replacedAttachments_ != nullptr && getSkeleton() != nullptr) {
        for (const auto& slot : getSkeleton()->getSlots()) {
            for (const auto& record : *replacedAttachments_) {
                if (slot->attachment == record.attachment.get()) {
                    slot->attachment = nullptr;
                }
            }
        }
    }
    // The pictures can go now that no slot shows them. Bindings and fades point to bones and
    // slots, so they go before the skeleton is released below.
    replacedAttachments_.reset();
    boneBindings_.reset();
    slotFades_.reset();
    if (dataRecord_ != nullptr) {
        // The runtime node's skeleton points into the record's data: drop it while it lives.
        engine::skeleton::SkeletonAnimation::releaseSkeleton();
        dataRecord_.reset();
    }
}

// The record owns the skeleton data and the node keeps hold of the record, so the node is marked
// as not owning the data; otherwise it could be freed while other nodes of the record use it.
ZTSkeletonAnimation* ZTSkeletonAnimation::createWithData(ZTSkeletonData* data) {
    if (data == nullptr) {
        return nullptr;
    }
    return engine::create<ZTSkeletonAnimation>([data](ZTSkeletonAnimation& node) {
        if (!node.initWithData(data->getSkeletonData())) {
            return false;
        }
        node.ownsSkeletonData_ = false;
        node.dataRecord_ = data;
        return true;
    });
}

// Nothing here keeps `data` alive: the caller must hold it for as long as the node lives, or share
// ownership afterwards, as clone does with shareOwnedDataOf.
ZTSkeletonAnimation* ZTSkeletonAnimation::createWithData(engine::skeleton::SkeletonData* data) {
    return engine::create<ZTSkeletonAnimation>([data](ZTSkeletonAnimation& node) {
        const bool ok = node.initWithData(data);
        node.ownsSkeletonData_ = false;
        return ok;
    });
}

ZTSkeletonAnimation* ZTSkeletonAnimation::createWithFile(const std::string& skeletonFile,
                                                         const std::string& atlasFile, float) {
    return createWithData(
        ZTSkeletonDataCache::getInstance()->addSkeletonData(skeletonFile, atlasFile));
}

ZTSkeletonAnimation* ZTSkeletonAnimation::createWithFile(const std::string& name, float scale) {
    return createWithFile(name + ".json", name + ".atlas", scale);
}

ZTSkeletonAnimation* ZTSkeletonAnimation::createWithFile(const std::string& skeletonFile,
                                                         engine::skeleton::Atlas* atlas,
                                                         float scale) {
    installSlotTextureLoader();
    return engine::create<ZTSkeletonAnimation>([&](ZTSkeletonAnimation& node) {
        return node.initWithJsonFile(skeletonFile, atlas, scale);
    });
}

// ---- playing ----

ZTSkeletonAnimation::TrackEntry* ZTSkeletonAnimation::playAnimation(const std::string& name,
                                                                    bool loop, int track) {
    // playAnimationReverse leaves the node's time scale at -1, so a forward start turns it
    // positive again. A scale of 0 from pauseAllAnimation is kept, and the new animation waits for
    // resumeAllAnimation.
    if (getTimeScale() < 0) {
        setTimeScale(-getTimeScale());
    }
    return setAnimation(track, name, loop);
}

ZTSkeletonAnimation::TrackEntry* ZTSkeletonAnimation::addAnimation(const std::string& name,
                                                                   bool loop, int track,
                                                                   float delay) {
    return engine::skeleton::SkeletonAnimation::addAnimation(track, name, loop, delay);
}

// Starts forward on track 0, jumps close to the end in one step, then lets time run backwards. The
// time scale belongs to the whole node, so other tracks run backwards as well.
ZTSkeletonAnimation::TrackEntry* ZTSkeletonAnimation::playAnimationReverse(const std::string& name,
                                                                           bool loop) {
    TrackEntry* entry = playAnimation(name, loop, 0);
    if (entry == nullptr) {
        return nullptr;
    }
    float duration = entry->animation->getDuration();
    if (loop) {
        // A loop gets 10000 rounds to run back through: a 2 s animation starts near 20000 s.
        duration *= 10000;
    }
    setTimeScale(1);
    // The base update is called directly, since our own would hand this large step to the slot
    // fades and finish them. Stopping 0.01 s early leaves the entry just short of its end, at 1.99
    // s of 2.
    engine::skeleton::SkeletonAnimation::update(duration - 0.01f);
    setTimeScale(-1);
    return entry;
}

void ZTSkeletonAnimation::stopAnimation(int track) {
    clearTrack(track);
}

void ZTSkeletonAnimation::stopAllAnimation() {
    clearTracks();
}

void ZTSkeletonAnimation::pauseAllAnimation() {
    setTimeScale(0);
}

void ZTSkeletonAnimation::resumeAllAnimation(float scale) {
    setTimeScale(scale);
}

// Stops this entry alone, while pauseAllAnimation works on the scale of the whole node. The old
// entry scale is not remembered, so resumeAnimation needs it passed in.
void ZTSkeletonAnimation::pauseAnimation(TrackEntry* entry) {
    if (entry != nullptr) {
        entry->timeScale = 0;
    }
}

void ZTSkeletonAnimation::resumeAnimation(TrackEntry* entry, float scale) {
    if (entry != nullptr) {
        entry->timeScale = scale;
    }
}

void ZTSkeletonAnimation::seekAnimation(TrackEntry* entry, float time) {
    if (entry != nullptr) {
        entry->time = time;
    }
}

void ZTSkeletonAnimation::setAnimationMix(const std::string& from, const std::string& to,
                                          float duration) {
    setMix(from, to, duration);
}

void ZTSkeletonAnimation::setAnimationMix(const char* const* names, int count, float duration) {
    if (names == nullptr) {
        return;
    }
    // Mixes have a direction, so each ordered pair is set: three names give six calls. Null names
    // are passed over, and a count of zero or less sets nothing.
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            if (i != j && names[i] != nullptr && names[j] != nullptr) {
                setMix(names[i], names[j], duration);
            }
        }
    }
}

engine::skeleton::Animation* ZTSkeletonAnimation::getAnimation(const std::string& name) const {
    return findAnimation(name);
}

engine::skeleton::EventData* ZTSkeletonAnimation::getEvent(const std::string& name) const {
    return getSkeletonData()->findEvent(name);
}

// An empty track counts as completed. The loop flag is not looked at, only the time against one
// length of the animation.
bool ZTSkeletonAnimation::isSkeletonAniCompleted(int track) const {
    TrackEntry* entry = getCurrent(track);
    return entry == nullptr || entry->time >= entry->animation->getDuration();
}

bool ZTSkeletonAnimation::isAnimationLoop(int track) const {
    if (track < 0 || track >= getState()->getTrackCount()) {
        return false;
    }
    TrackEntry* entry = getCurrent(track);
    return entry != nullptr && entry->loop;
}

std::string ZTSkeletonAnimation::getPlayingAnimationName(int track) const {
    TrackEntry* entry = getCurrent(track);
    return entry != nullptr ? entry->animation->getName() : std::string();
}

// Unlike getPlayingAnimationName, this reads the name noted by onAnimationStateEvent at the last
// start, so it still answers after the track has emptied.
std::string ZTSkeletonAnimation::getAnimationName(int track) const {
    auto it = startedAnimationNames_.find(track);
    return it == startedAnimationNames_.end() ? std::string() : it->second;
}

// Returns the time of the first matching key, or -1 when the animation, the timeline or the event
// is missing. A null `eventString` matches any string.
float ZTSkeletonAnimation::getAnimationEventTime(const std::string& animation,
                                                 const std::string& eventName,
                                                 const char* eventString, int timeline) const {
    engine::skeleton::Animation* found = findAnimation(animation);
    if (found == nullptr) {
        return -1;
    }
    const auto& timelines = found->getTimelines();
    for (size_t i = 0; i < timelines.size(); ++i) {
        // The index counts timelines of all kinds: 3 means the fourth timeline, and if that one
        // holds no events the search finds nothing.
        if (timeline != -1 && int(i) != timeline) {
            continue;
        }
        auto* events = dynamic_cast<const engine::skeleton::EventTimeline*>(timelines[i].get());
        if (events == nullptr) {
            continue;
        }
        for (const auto& key : events->events) {
            if (key.data != nullptr && key.data->name == eventName &&
                (eventString == nullptr || key.stringValue == eventString)) {
                return key.time;
            }
        }
    }
    return -1;
}

// ---- slot pictures ----

Attachment* ZTSkeletonAnimation::pickAttachment(Slot* slot, const std::string& name) const {
    // Three sources in order: the named attachment, what the slot shows now, then its setup
    // picture. An unknown name is no failure; it falls through to the next source.
    if (!name.empty()) {
        if (Attachment* named = getSkeleton()->getAttachment(slot->data->index, name)) {
            return named;
        }
    }
    if (slot->attachment != nullptr) {
        return slot->attachment;
    }
    if (slot->data->attachmentName.empty()) {
        return nullptr;
    }
    return getSkeleton()->getAttachment(slot->data->index, slot->data->attachmentName);
}

// Lets go of the replacement picture the slot shows, leaving the slot empty; a slot showing
// anything else is untouched. The slot and the bindings are cleared before the erase, because the
// erase frees the picture they point to.
void ZTSkeletonAnimation::dropReplacedAttachmentOf(Slot* slot) {
    if (replacedAttachments_ == nullptr) {
        return;
    }
    auto& list = *replacedAttachments_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (slot->attachment == it->attachment.get()) {
            slot->attachment = nullptr;
            // A binding that follows this picture goes on with the bone alone.
            if (boneBindings_ != nullptr) {
                for (auto& binding : *boneBindings_) {
                    if (binding.attachment == it->attachment.get()) {
                        binding.attachment = nullptr;
                    }
                }
            }
            list.erase(it);
            return;
        }
    }
}

// Builds a one-region atlas around the texture, makes an attachment from it and gives it the
// placement of the picture it stands in for. An early return discards the local record, so nothing
// half-built enters the list.
void ZTSkeletonAnimation::setSlotTexture(const std::string& slotName,
                                         const std::string& textureFile, const std::string& format,
                                         bool flipped) {
    Slot* slot = findSlot(slotName);
    if (slot == nullptr) {
        return;
    }
    if (replacedAttachments_ == nullptr) {
        replacedAttachments_ = std::make_unique<std::vector<ReplacedAttachment>>();
    }
    dropReplacedAttachmentOf(slot);
    installSlotTextureLoader();
    engine::Texture2D* texture = _getSlotAttachmentTexture(textureFile);
    if (texture == nullptr) {
        texture = engine::TextureCache::getInstance().addImage(textureFile);
    }
    if (texture == nullptr) {
        ENGINE_LOGD(kLogTag, "%s: %s", "setSlotTexture", textureFile.c_str());
        return;
    }
    Size size = texture->getContentSize();
    std::string error;
    ReplacedAttachment record;
    record.atlas = engine::skeleton::Atlas::parse(
        replacementAtlasText(textureFile, format, size.width, size.height, flipped), "", &error);
    if (record.atlas == nullptr) {
        ENGINE_LOGD(kLogTag, "%s: %s", "setSlotTexture", error.c_str());
        return;
    }
    record.loader = std::make_unique<engine::skeleton::AtlasAttachmentLoader>(record.atlas.get());
    std::unique_ptr<Attachment> made = record.loader->newAttachment(
        AttachmentType::Region, kReplacementName, kReplacementName, &error);
    if (made == nullptr) {
        ENGINE_LOGD(kLogTag, "%s: %s", "setSlotTexture", error.c_str());
        return;
    }
    // A Region was asked for, which makes the downcast valid; release hands the object over so
    // that it has one owner.
    record.attachment.reset(static_cast<RegionAttachment*>(made.release()));
    // Placement comes from the slot's setup picture, else from what it shows now.
    Attachment* old = nullptr;
    if (!slot->data->attachmentName.empty()) {
        old = getSkeleton()->getAttachment(slot->data->index, slot->data->attachmentName);
    }
    if (old == nullptr) {
        old = slot->attachment;
    }
    auto* oldRegion = dynamic_cast<RegionAttachment*>(old);
    if (old == nullptr) {
        return;
    }
    RegionAttachment& region = *record.attachment;
    // The region takes the old width and height instead of the texture's: a 200 by 200 texture in
    // place of an 80 by 60 region is drawn 80 by 60.
    if (oldRegion != nullptr) {
        region.x = oldRegion->x;
        region.y = oldRegion->y;
        region.scaleX = oldRegion->scaleX;
        region.scaleY = oldRegion->scaleY;
        region.rotation = oldRegion->rotation;
        region.width = oldRegion->width;
        region.height = oldRegion->height;
    } else if (auto* mesh = dynamic_cast<MeshAttachment*>(old)) {
        // A mesh passes on its size only; position, scale and rotation stay as the loader made
        // them.
        region.width = mesh->width;
        region.height = mesh->height;
    }
    // The corner offsets are computed from the fields above, so this must come after they are set.
    region.updateOffset();
    // The slot takes the raw pointer before the record is moved. The move hands over ownership
    // without relocating the attachment itself, so the pointer stays good, also when the vector
    // grows.
    slot->attachment = record.attachment.get();
    replacedAttachments_->push_back(std::move(record));
}

void ZTSkeletonAnimation::setSlotTexture(const std::string& slot, engine::Texture2D* texture,
                                         bool flipped) {
    if (texture == nullptr) {
        return;
    }
    // The texture is lent to the registry under a fixed name for the length of one call. The
    // removal matters: emplace keeps an existing entry, so a leftover would make the next call
    // show this texture again.
    _addSlotAttachmentTexture(kSlotTextureKey, texture);
    setSlotTexture(slot, kSlotTextureKey, "RGBA8888", flipped);
    _removeSlotAttachmentTexture(kSlotTextureKey);
}

void ZTSkeletonAnimation::clearSlotTexture(const std::string& slotName) {
    if (Slot* slot = findSlot(slotName)) {
        dropReplacedAttachmentOf(slot);
    }
}

// Writes into the atlas page itself, so everything drawn from that part of the texture changes,
// not this slot alone. A null `image` blanks the region. A picture must match the region's size
// exactly, since the write covers just that rectangle.
bool ZTSkeletonAnimation::setSlotAttachmentTexture(const std::string& slotName,
                                                   const std::string& attachmentName,
                                                   const engine::Image* image) {
    Slot* slot = findSlot(slotName);
    if (slot == nullptr) {
        return false;
    }
    Attachment* attachment = pickAttachment(slot, attachmentName);
    const engine::skeleton::AtlasRegion* region = nullptr;
    if (auto* r = dynamic_cast<RegionAttachment*>(attachment)) {
        region = r->region;
    } else if (auto* m = dynamic_cast<MeshAttachment*>(attachment)) {
        region = m->region;
    }
    if (region == nullptr || region->page == nullptr || region->page->texture == nullptr) {
        return false;
    }
    engine::Texture2D* texture = region->page->texture.get();
    int width = region->width;
    int height = region->height;
    if (image != nullptr && (image->getWidth() != width || image->getHeight() != height)) {
        ENGINE_LOGD(kLogTag, "%s: %s", "setSlotAttachmentTexture", "picture size differs");
        return false;
    }
    // Adding 0.5 rounds to the nearest pixel: 1024 wide with u = 0.25 gives 256, and a product of
    // 255.99 still gives 256 instead of 255.
    int x = int(float(texture->getPixelsWide()) * region->u + 0.5f);
    int y = int(float(texture->getPixelsHigh()) * region->v + 0.5f);
    std::vector<uint8_t> zeros;
    const uint8_t* pixels = nullptr;
    if (image != nullptr) {
        pixels = image->getData();
    } else {
        // Four zero bytes per pixel, 8192 for 64 by 32. The vector is declared outside the branch
        // so the pixels last until the upload.
        zeros.assign(size_t(width) * size_t(height) * 4, 0);
        pixels = zeros.data();
    }
    return texture->updateWithData(pixels, x, y, width, height);
}

bool ZTSkeletonAnimation::setSlotAttachmentTexture(const std::string& slot,
                                                   const std::string& attachmentName,
                                                   const std::string& imageFile) {
    std::unique_ptr<engine::Image> image = engine::Image::createFromFile(imageFile);
    if (image == nullptr) {
        return false;
    }
    return setSlotAttachmentTexture(slot, attachmentName, image.get());
}

// ---- slot opacity and fades ----

void ZTSkeletonAnimation::setSlotOpacity(const std::string& slotName, uint8_t opacity) {
    if (Slot* slot = findSlot(slotName)) {
        slot->color.a = float(opacity) / 255;
    }
}

uint8_t ZTSkeletonAnimation::getSlotOpacity(const std::string& slotName) const {
    Slot* slot = findSlot(slotName);
    if (slot == nullptr) {
        return 255;
    }
    // The clamp comes first because converting a float outside the range of uint8_t is undefined.
    // The result is cut, not rounded: an alpha of 0.5 gives 127.
    return static_cast<uint8_t>(std::clamp(slot->color.a, 0.0f, 1.0f) * 255);
}

void ZTSkeletonAnimation::slotFadeTo(const std::string& slotName, float duration, uint8_t opacity) {
    Slot* slot = findSlot(slotName);
    // Written as a negation so that a NaN duration is refused along with zero and negative ones;
    // the division below needs a positive value.
    if (slot == nullptr || !(duration > 0)) {
        return;
    }
    if (getSlotOpacity(slotName) == opacity) {
        return;
    }
    // One fade per slot: a running one is removed, and the new one starts from the alpha reached
    // so far.
    stopSlotFadeTo(slotName);
    if (slotFades_ == nullptr) {
        slotFades_ = std::make_unique<std::vector<SlotFade>>();
    }
    float target = float(opacity) / 255;
    // Speed is alpha per second with its sign: from 1 to 0 in 2 s gives -0.5.
    slotFades_->push_back({slot, (target - slot->color.a) / duration, target});
}

void ZTSkeletonAnimation::stopSlotFadeTo(const std::string& slotName) {
    Slot* slot = findSlot(slotName);
    if (slot == nullptr || slotFades_ == nullptr) {
        return;
    }
    auto it = std::find_if(slotFades_->begin(), slotFades_->end(),
                           [slot](const SlotFade& fade) { return fade.slot == slot; });
    if (it != slotFades_->end()) {
        slotFades_->erase(it);
    }
}

void ZTSkeletonAnimation::clearSlotFadeTo() {
    if (slotFades_ != nullptr) {
        slotFades_->clear();
    }
}

void ZTSkeletonAnimation::updateSlotFades(float dt) {
    if (slotFades_ == nullptr || slotFades_->empty() || !(dt > 0)) {
        return;
    }
    for (auto& fade : *slotFades_) {
        float alpha = fade.slot->color.a + fade.speed * dt;
        // The sign of the speed tells from which side the target is reached. Alpha 0.1 at speed
        // -0.5 over 0.3 s gives -0.05, past a target of 0, and is set to exactly 0.
        bool ended = fade.speed >= 0 ? alpha >= fade.target : alpha <= fade.target;
        if (ended) {
            alpha = fade.target;
            fade.speed = 0;
        }
        fade.slot->color.a = alpha;
        if (ended) {
            fade.slot = nullptr;  // removed after the pass
        }
    }
    slotFades_->erase(std::remove_if(slotFades_->begin(), slotFades_->end(),
                                     [](const SlotFade& fade) { return fade.slot == nullptr; }),
                      slotFades_->end());
}

// ---- bone bindings ----

bool ZTSkeletonAnimation::bindNodeToBone(Node* node, const std::string& boneName,
                                         const Vec2& offset, bool followRotation,
                                         float rotationOffset, bool followScale,
                                         float scaleFactor) {
    // Only records the binding; the node is first placed by the next updateBindings. A node may be
    // bound more than once, each binding with its own entry.
    Bone* bone = findBone(boneName);
    if (bone == nullptr || node == nullptr) {
        return false;
    }
    if (boneBindings_ == nullptr) {
        boneBindings_ = std::make_unique<std::vector<BoneBinding>>();
    }
    // A skeleton without a bone named root stores null here, and updateBindings then uses zero
    // position, zero rotation and scale 1 for it.
    boneBindings_->push_back({node, findBone("root"), bone, offset.x, offset.y, followRotation,
                              rotationOffset, followScale, scaleFactor, nullptr});
    return true;
}

bool ZTSkeletonAnimation::bindNodeToSlotAttachment(Node* node, const std::string& slotName,
                                                   const std::string& attachmentName,
                                                   bool followRotation, bool followScale,
                                                   const Vec2& offset, float rotationOffset,
                                                   float scaleFactor) {
    Slot* slot = findSlot(slotName);
    if (slot == nullptr) {
        return false;
    }
    // Only a region is accepted, since updateBindings reads its position, rotation and scale.
    auto* region = dynamic_cast<RegionAttachment*>(pickAttachment(slot, attachmentName));
    if (region == nullptr) {
        return false;
    }
    if (!bindNodeToBone(node, slot->bone->data->name, offset, followRotation, rotationOffset,
                        followScale, scaleFactor)) {
        return false;
    }
    // bindNodeToBone has just appended the entry, so back() is ours. The attachment makes the node
    // follow the picture instead of the bone's origin.
    boneBindings_->back().attachment = region;
    return true;
}

bool ZTSkeletonAnimation::bindNodeToSlotAttachment(Node* node, const std::string& slot,
                                                   bool followRotation, bool followScale,
                                                   const Vec2& offset, float rotationOffset,
                                                   float scaleFactor) {
    return bindNodeToSlotAttachment(node, slot, "", followRotation, followScale, offset,
                                    rotationOffset, scaleFactor);
}

void ZTSkeletonAnimation::removeBindNode(Node* node) {
    if (boneBindings_ == nullptr) {
        return;
    }
    // Only the first binding of the node goes; a node bound twice needs two calls.
    auto it = std::find_if(boneBindings_->begin(), boneBindings_->end(),
                           [node](const BoneBinding& b) { return b.node.get() == node; });
    if (it != boneBindings_->end()) {
        boneBindings_->erase(it);
    }
}

void ZTSkeletonAnimation::updateBindings() {
    if (boneBindings_ == nullptr || boneBindings_->empty()) {
        return;
    }
    // Our own turn and scale on screen, worked out once for every binding.
    float ownRotation = 0;
    float ownScaleX = 1;
    float ownScaleY = 1;
    for (Node* n = this; n != nullptr; n = n->getParent()) {
        ownRotation += n->getRotation();
        ownScaleX *= n->getScaleX();
        ownScaleY *= n->getScaleY();
    }
    // Copy: moving a node may not change the list, but a binding may be removed meanwhile.
    std::vector<BoneBinding> bindings = *boneBindings_;
    for (const BoneBinding& binding : bindings) {
        Node* node = binding.node.get();
        Node* parent = node->getParent();
        // A node without a parent has no space to be placed in; its binding stays and takes effect
        // once it is added somewhere.
        if (parent == nullptr) {
            continue;
        }
        const Bone& bone = *binding.bone;
        Vec2 root = binding.rootBone != nullptr
                        ? Vec2(binding.rootBone->worldX, binding.rootBone->worldY)
                        : Vec2();
        Vec2 local;
        if (binding.attachment != nullptr) {
            // The picture's x and y are relative to its bone, so the bone carries them into
            // skeleton space.
            bone.localToWorld(binding.attachment->x, binding.attachment->y, &local.x, &local.y);
        } else {
            local = Vec2(bone.worldX, bone.worldY);
        }
        local += root + Vec2(binding.offsetX, binding.offsetY);
        // From this node's space to the world, then into the parent's space, as setPosition
        // expects. The bound node may therefore hang elsewhere in the scene.
        node->setPosition(parent->convertToNodeSpace(convertToWorldSpace(local)));
        float parentRotation = 0;
        float parentScaleX = 1;
        float parentScaleY = 1;
        for (Node* n = parent; n != nullptr; n = n->getParent()) {
            parentRotation += n->getRotation();
            parentScaleX *= n->getScaleX();
            parentScaleY *= n->getScaleY();
        }
        if (binding.followRotation) {
            float rootRotation =
                binding.rootBone != nullptr ? binding.rootBone->getWorldRotation() : 0;
            // Bone angles enter with a minus because bones and nodes count rotation in opposite
            // directions.
            float r = -bone.getWorldRotation() - rootRotation + binding.rotationOffset;
            if (binding.attachment != nullptr) {
                r -= binding.attachment->rotation;
            }
            // Adding our own turn and taking off the parents' cancels what the node inherits: bone
            // at 30 degrees, ourselves at 10 and the parent at 10 give -30.
            node->setRotation(r + ownRotation - parentRotation);
        }
        if (binding.followScale) {
            float rootX = binding.rootBone != nullptr ? binding.rootBone->getWorldScaleX() : 1;
            float rootY = binding.rootBone != nullptr ? binding.rootBone->getWorldScaleY() : 1;
            float sx = bone.getWorldScaleX() * rootX;
            float sy = bone.getWorldScaleY() * rootY;
            if (binding.attachment != nullptr) {
                sx *= binding.attachment->scaleX;
                sy *= binding.attachment->scaleY;
            }
            // A parent scaled to 0 would mean division by zero, so 1 stands in.
            float px = parentScaleX != 0 ? parentScaleX : 1;
            float py = parentScaleY != 0 ? parentScaleY : 1;
            node->setScale(sx * ownScaleX / px * binding.scaleFactor,
                           sy * ownScaleY / py * binding.scaleFactor);
        }
    }
}

// ---- geometry ----

Vec2 ZTSkeletonAnimation::getBonePosition(const std::string& boneName) const {
    // The result is in this node's space. A missing bone gives (0, 0), which a caller cannot tell
    // from a bone at that point.
    Bone* bone = findBone(boneName);
    if (bone == nullptr) {
        return Vec2();
    }
    Bone* root = findBone("root");
    Vec2 rootPosition = root != nullptr ? Vec2(root->worldX, root->worldY) : Vec2();
    return rootPosition + Vec2(bone->worldX, bone->worldY);
}

Vec2 ZTSkeletonAnimation::getSlotPosition(const std::string& slotName) const {
    Slot* slot = findSlot(slotName);
    return slot != nullptr ? getBonePosition(slot->bone->data->name) : Vec2();
}

Vec2 ZTSkeletonAnimation::getSlotWorldPosition(const std::string& slot) const {
    // Without this check a missing slot would give the node's own origin in the world, not (0, 0).
    if (findSlot(slot) == nullptr) {
        return Vec2();
    }
    return convertToWorldSpace(getSlotPosition(slot));
}

Vec2 ZTSkeletonAnimation::getBoneWorldPosition(const std::string& bone) const {
    if (findBone(bone) == nullptr) {
        return Vec2();
    }
    return convertToWorldSpace(getBonePosition(bone));
}

Vec2 ZTSkeletonAnimation::getSlotAnchorPoint(const std::string& slotName) const {
    Slot* slot = findSlot(slotName);
    auto* region = slot != nullptr ? dynamic_cast<RegionAttachment*>(slot->attachment) : nullptr;
    if (region == nullptr || region->width == 0 || region->height == 0 || region->scaleX == 0 ||
        region->scaleY == 0) {
        return Vec2();
    }
    float r = region->rotation * kDegToRad;
    float c = std::cos(r);
    float s = std::sin(r);
    float x = region->x;
    float y = region->y;
    return Vec2((-x * c - y * s) / (region->width * region->scaleX) + 0.5f,
                (-y * c + x * s) / (region->height * region->scaleY) + 0.5f);
}

// Fills in just the outputs whose pointers are given, so callers pass null for what they do not
// need. On an unknown slot it returns false and writes nothing.
bool ZTSkeletonAnimation::getSlotInfo(const std::string& slotName, Vec2* anchor, Vec2* position,
                                      Size* size, float* rotation) const {
    Slot* slot = findSlot(slotName);
    if (slot == nullptr) {
        return false;
    }
    if (anchor != nullptr) {
        *anchor = getSlotAnchorPoint(slotName);
    }
    if (position != nullptr) {
        *position = getPosition() + getSlotPosition(slotName);
    }
    if (size != nullptr) {
        auto* region = dynamic_cast<RegionAttachment*>(slot->attachment);
        *size = region != nullptr ? Size(region->width, region->height) : Size();
    }
    // The bone's rotation relative to its parent bone, not its world rotation.
    if (rotation != nullptr) {
        *rotation = slot->bone->rotation;
    }
    return true;
}

// ---- mixin ----

void ZTSkeletonAnimation::setTouchAbleSize(const Size& size) {
    const Vec2& anchor = getAnchorPoint();
    // The rect is laid around the anchor: 100 by 50 with anchor (0.5, 0.5) starts at (-50, -25).
    setCustomizeTouchRect(
        Rect(-size.width * anchor.x, -size.height * anchor.y, size.width, size.height), true);
}

void ZTSkeletonAnimation::loadSpriteTexture(bool) {}

void ZTSkeletonAnimation::unloadSpriteTexture() {}

void ZTSkeletonAnimation::loadSpriteTextureAddSuffix(const char*, const char*, bool) {}

void ZTSkeletonAnimation::loadSpriteTextureRemoveSuffix(const char*, bool) {}

Size ZTSkeletonAnimation::getContentScaleSize() {
    return engine::skeleton::SkeletonAnimation::getBoundingBox().size;
}

Rect ZTSkeletonAnimation::getContentRectInWorld() {
    // The runtime's box is already in the parent's space, so the parent's transform carries it on
    // to the world.
    Rect box = engine::skeleton::SkeletonAnimation::getBoundingBox();
    Node* parent = getParent();
    return parent != nullptr ? parent->getNodeToWorldTransform().transformRect(box) : box;
}

// Undoes this node's position and scale on the runtime's box. The base version is named explicitly
// because our getBoundingBox calls this method for a turned node and would recurse.
Rect ZTSkeletonAnimation::getContentRectInNode() {
    Rect box = engine::skeleton::SkeletonAnimation::getBoundingBox();
    float sx = getScaleX();
    float sy = getScaleY();
    if (sx < 0) {
        // On a mirrored axis the box's far edge becomes the near one in node space, so the origin
        // moves there before its sign is turned. A box from 40 to 120 with position 100 and scale
        // -2 gives 120 - 100 = 20, then -20, then -10, with width 40.
        box.origin.x += box.size.width;
    }
    if (sy < 0) {
        box.origin.y += box.size.height;
    }
    box.origin -= getPosition();
    if (sx < 0) {
        box.origin.x = -box.origin.x;
    }
    if (sy < 0) {
        box.origin.y = -box.origin.y;
    }
    float ax = std::fabs(sx);
    float ay = std::fabs(sy);
    // A node scaled to nothing has no inverse, so the result is an empty rect.
    if (ax == 0 || ay == 0) {
        return Rect();
    }
    return Rect(box.origin.x / ax, box.origin.y / ay, box.size.width / ax, box.size.height / ay);
}

Rect ZTSkeletonAnimation::getBoundingBox() const {
    // For a turned node the rect in node space goes through the full transform. The const_cast is
    // needed because getContentRectInNode is not const, though it only reads the node.
    if (getRotationSkewX() != 0) {
        Rect inNode = const_cast<ZTSkeletonAnimation*>(this)->getContentRectInNode();
        return getNodeToParentTransform().transformRect(inNode);
    }
    return engine::skeleton::SkeletonAnimation::getBoundingBox();
}

bool ZTSkeletonAnimation::containsTouchLocation(engine::Touch* touch) {
    // A custom rect has priority, and a null touch goes to ZTBase so that it is not dereferenced
    // below.
    if (isCustomizeTouchRect() || touch == nullptr) {
        return ZTBase::containsTouchLocation(touch);
    }
    return getContentRectInNode().containsPoint(convertToNodeSpace(touch->getLocation()));
}

// ---- cloning ----

void ZTSkeletonAnimation::copyLookTo(ZTSkeletonAnimation* copy, bool withTouch) const {
    auto* self = const_cast<ZTSkeletonAnimation*>(this);
    ZTBase::copyProperties(self, copy, withTouch);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
}

// Picks the copy's data by its origin: a shared record is used again, a skeleton that owns file
// data is loaded from its files again, and anything else, or a failed load, shares the live data.
ZTBase* ZTSkeletonAnimation::clone(bool withTouch, bool cloneChildren) {
    ZTSkeletonAnimation* copy = nullptr;
    if (dataRecord_ != nullptr) {
        copy = createWithData(dataRecord_);
    } else if (isOwnsSkeletonData() && !skeletonDataFile_.empty() && !atlasFile_.empty()) {
        copy = createWithFile(skeletonDataFile_, atlasFile_);
    }
    if (copy == nullptr) {
        copy = createWithData(getSkeletonData());
        if (copy != nullptr) {
            // createWithData takes no ownership, so the copy must join in ours here, or it could
            // point at freed data once this node is gone.
            copy->shareOwnedDataOf(*this);
        }
    }
    if (copy == nullptr) {
        return nullptr;
    }
    copy->skeletonDataFile_ = skeletonDataFile_;
    copy->atlasFile_ = atlasFile_;
    copyLookTo(copy, withTouch);
    ZTBase::cloneSubNodes(this, copy, withTouch, cloneChildren);
    return copy;
}

// Unlike clone, this never loads from files and leaves the child nodes behind; the look is copied
// only on request.
ZTSkeletonAnimation* ZTSkeletonAnimation::cloneWithSkeletonData(bool withProperties,
                                                                bool withTouch) {
    ZTSkeletonAnimation* copy =
        dataRecord_ != nullptr ? createWithData(dataRecord_) : createWithData(getSkeletonData());
    if (copy == nullptr) {
        return nullptr;
    }
    if (dataRecord_ == nullptr) {
        copy->shareOwnedDataOf(*this);
    }
    copy->skeletonDataFile_ = skeletonDataFile_;
    copy->atlasFile_ = atlasFile_;
    if (withProperties) {
        copyLookTo(copy, withTouch);
    }
    return copy;
}

// ---- lifecycle ----

void ZTSkeletonAnimation::onEnter() {
    doOnEnter();
    engine::skeleton::SkeletonAnimation::onEnter();
}

void ZTSkeletonAnimation::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
}

void ZTSkeletonAnimation::onExit() {
    doOnExit();
    engine::skeleton::SkeletonAnimation::onExit();
}

void ZTSkeletonAnimation::update(float dt) {
    // An animation listener may release this node during the base update; the reference keeps it
    // alive for the two calls after it.
    engine::RefPtr<ZTSkeletonAnimation> keep(this);
    engine::skeleton::SkeletonAnimation::update(dt);
    // Bindings read bone positions, so they come after the runtime has moved the bones.
    updateBindings();
    updateSlotFades(dt);
}

void ZTSkeletonAnimation::onAnimationStateEvent(int trackIndex, TrackEntry* entry,
                                                engine::skeleton::EventType type,
                                                const engine::skeleton::Event* event,
                                                int loopCount) {
    engine::skeleton::SkeletonAnimation::onAnimationStateEvent(trackIndex, entry, type, event,
                                                               loopCount);
    if (type == engine::skeleton::EventType::Start) {
        // A listener may already have changed the track during the base call, so the name is taken
        // from the current entry, which can also be null.
        TrackEntry* current = getCurrent(trackIndex);
        if (current != nullptr) {
            startedAnimationNames_[trackIndex] = current->animation->getName();
        }
    }
}

void ZTSkeletonAnimation::onTrackEntryEvent(int trackIndex, TrackEntry* entry,
                                            engine::skeleton::EventType type,
                                            const engine::skeleton::Event* event, int loopCount) {
    engine::skeleton::SkeletonAnimation::onTrackEntryEvent(trackIndex, entry, type, event,
                                                           loopCount);
}
