/*
 * Scene node that plays skeletal animations and draws the result as batched triangles. Setup
 * builds a Skeleton, the mix data and an AnimationState over one SkeletonData, which the node
 * either owns through owned_ or borrows from the caller. While the node is in a running scene,
 * update advances the state, applies it to the bones and refreshes world transforms; draw then
 * reads that pose slot by slot. Animation events reach node-wide listeners through the state and
 * per-entry listeners through trackListeners_. One of the init methods must succeed before the
 * animation, pose or frame methods are used, as they dereference these objects unchecked.
 */
#include "engine/skeleton/SkeletonAnimation.h"

#include <algorithm>
#include <cfloat>

#include "engine/base/Log.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Attachment.h"
#include "engine/skeleton/SkeletonJson.h"

namespace engine::skeleton {

namespace {

const char* const kLogTag = "Skeleton";
// Batch indices are 16 bits wide, so a batch must stay small enough for them to reach its last
// vertex. A batch holding 65533 vertices can't take a quad, since 65537 is over the limit, and is
// flushed first.
constexpr size_t kMaxBatchVertices = 65535;

// Premultiplied textures already carry alpha in their colours, so Additive and Normal must not
// multiply by source alpha again. Multiply and Screen use the same factors for both kinds of
// texture.
BlendFunc blendFor(BlendMode mode, bool premultiplied) {
    switch (mode) {
        case BlendMode::Additive:
            return {premultiplied ? blend::ONE : blend::SRC_ALPHA, blend::ONE};
        case BlendMode::Multiply:
            return {blend::DST_COLOR, blend::ONE_MINUS_SRC_ALPHA};
        case BlendMode::Screen:
            return {blend::ONE, blend::ONE_MINUS_SRC_COLOR};
        case BlendMode::Normal:
            break;
    }
    return premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

// Clamps before scaling, because colour products can leave 0 to 1 and would not fit a byte. Adding
// 0.5 rounds to nearest: 0.25 gives 63.75, then 64.25, which is cut to 64.
uint8_t toByte(float value) {
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255 + 0.5f);
}

}  // namespace

SkeletonAnimation::OwnedFiles::~OwnedFiles() = default;

SkeletonAnimation::SkeletonAnimation() = default;

SkeletonAnimation::~SkeletonAnimation() {
    // The state goes first: its entries point into the data; the data goes last.
    state_.reset();
    stateData_.reset();
    skeleton_.reset();
    // Null for a node made with createWithData, so the caller's data is left alone and must
    // outlive the node.
    owned_.reset();
}

SkeletonAnimation* SkeletonAnimation::createWithData(SkeletonData* data) {
    return engine::create<SkeletonAnimation>(&SkeletonAnimation::initWithData, data);
}

SkeletonAnimation* SkeletonAnimation::createWithJsonFile(const std::string& skeletonFile,
                                                         Atlas* atlas, float scale) {
    return engine::create<SkeletonAnimation>(
        [&](SkeletonAnimation& n) { return n.initWithJsonFile(skeletonFile, atlas, scale); });
}

SkeletonAnimation* SkeletonAnimation::createWithJsonFile(const std::string& skeletonFile,
                                                         const std::string& atlasFile,
                                                         float scale) {
    return engine::create<SkeletonAnimation>(
        [&](SkeletonAnimation& n) { return n.initWithJsonFile(skeletonFile, atlasFile, scale); });
}

bool SkeletonAnimation::initWithData(SkeletonData* data) {
    if (data == nullptr || !Node::init()) {
        return false;
    }
    setupWithData(data);
    return true;
}

// The atlas stays the caller's and must outlive the node, because attachments point at its regions
// and draw reads them. The file is parsed before Node::init, so a bad file fails early and leaves
// owned_ unset.
bool SkeletonAnimation::initWithJsonFile(const std::string& skeletonFile, Atlas* atlas,
                                         float scale) {
    if (atlas == nullptr) {
        ENGINE_LOGW(kLogTag, "no atlas for %s", skeletonFile.c_str());
        return false;
    }
    auto loader = std::make_unique<AtlasAttachmentLoader>(atlas);
    SkeletonJson json(loader.get());
    json.setScale(scale);
    std::unique_ptr<SkeletonData> data = json.readSkeletonDataFile(skeletonFile);
    if (data == nullptr) {
        ENGINE_LOGW(kLogTag, "%s: %s", skeletonFile.c_str(), json.getError().c_str());
        return false;
    }
    if (!Node::init()) {
        return false;
    }
    // The loader and data move into owned_ before setup, so the raw data pointer handed to
    // setupWithData has an owner for as long as the node uses it.
    owned_ = std::make_shared<OwnedFiles>();
    owned_->loader = std::move(loader);
    owned_->data = std::move(data);
    setupWithData(owned_->data.get());
    return true;
}

bool SkeletonAnimation::initWithJsonFile(const std::string& skeletonFile,
                                         const std::string& atlasFile, float scale) {
    std::string error;
    std::unique_ptr<Atlas> atlas = Atlas::createFromFile(atlasFile, &error);
    if (atlas == nullptr) {
        ENGINE_LOGW(kLogTag, "%s: %s", atlasFile.c_str(), error.c_str());
        return false;
    }
    // The other overload borrows the atlas while it loads. If it fails, the local unique_ptr frees
    // the atlas on return.
    if (!initWithJsonFile(skeletonFile, atlas.get(), scale)) {
        return false;
    }
    // owned_ exists by now because the call above succeeded. Moving the unique_ptr leaves the
    // Atlas at the same address, so the pointers taken during loading stay valid.
    owned_->atlas = std::move(atlas);
    return true;
}

// Drops the playing objects in dependency order: the state uses the mix data, and both refer to
// the skeleton data. data_ and owned_ are kept, but setupWithData has to run again before the node
// is updated or drawn.
void SkeletonAnimation::releaseSkeleton() {
    state_.reset();
    stateData_.reset();
    skeleton_.reset();
}

void SkeletonAnimation::setupWithData(SkeletonData* data) {
    data_ = data;
    skeleton_ = std::make_unique<Skeleton>(data);
    stateData_ = std::make_unique<AnimationStateData>(data);
    // The state keeps a pointer to stateData_, which is why stateData_ is created first and
    // released after it.
    state_ = std::make_unique<AnimationState>(stateData_.get());
    // Capturing this is enough because the node owns the state that holds the callback.
    state_->listener = [this](int trackIndex, TrackEntry* entry, EventType type, const Event* event,
                              int loopCount) {
        onAnimationStateEvent(trackIndex, entry, type, event, loopCount);
    };
    skeleton_->updateWorldTransform();
}

// ---- animations ----

TrackEntry* SkeletonAnimation::setAnimation(int trackIndex, const std::string& name, bool loop) {
    // An unknown name returns null before the state is touched, so whatever the track is playing
    // carries on.
    Animation* animation = findAnimation(name);
    if (animation == nullptr) {
        ENGINE_LOGD(kLogTag, "animation not found: %s", name.c_str());
        return nullptr;
    }
    return state_->setAnimation(trackIndex, animation, loop);
}

TrackEntry* SkeletonAnimation::addAnimation(int trackIndex, const std::string& name, bool loop,
                                            float delay) {
    Animation* animation = findAnimation(name);
    if (animation == nullptr) {
        ENGINE_LOGD(kLogTag, "animation not found: %s", name.c_str());
        return nullptr;
    }
    return state_->addAnimation(trackIndex, animation, loop, delay);
}

Animation* SkeletonAnimation::findAnimation(const std::string& name) const {
    return data_->findAnimation(name);
}

bool SkeletonAnimation::setMix(const std::string& fromAnimation, const std::string& toAnimation,
                               float duration) {
    return stateData_->setMix(fromAnimation, toAnimation, duration);
}

TrackEntry* SkeletonAnimation::getCurrent(int trackIndex) const {
    return state_->getCurrent(trackIndex);
}

void SkeletonAnimation::clearTrack(int trackIndex) {
    state_->clearTrack(trackIndex);
}

void SkeletonAnimation::clearTracks() {
    state_->clearTracks();
}

// ---- pose ----

bool SkeletonAnimation::setSkin(const std::string& skinName) {
    return skeleton_->setSkin(skinName);
}

Bone* SkeletonAnimation::findBone(const std::string& name) const {
    return skeleton_->findBone(name);
}

Slot* SkeletonAnimation::findSlot(const std::string& name) const {
    return skeleton_->findSlot(name);
}

bool SkeletonAnimation::setAttachment(const std::string& slotName,
                                      const std::string& attachmentName) {
    return skeleton_->setAttachment(slotName, attachmentName);
}

Attachment* SkeletonAnimation::getAttachment(const std::string& slotName,
                                             const std::string& attachmentName) const {
    // Goes through the slot's index because skins are keyed by slot and name. This is a lookup
    // that doesn't change what the slot shows; null means an unknown slot or a name in neither
    // skin.
    int index = data_->findSlotIndex(slotName);
    return index < 0 ? nullptr : skeleton_->getAttachment(index, attachmentName);
}

void SkeletonAnimation::setToSetupPose() {
    skeleton_->setToSetupPose();
}

void SkeletonAnimation::setBonesToSetupPose() {
    skeleton_->setBonesToSetupPose();
}

void SkeletonAnimation::setSlotsToSetupPose() {
    skeleton_->setSlotsToSetupPose();
}

// Needed after moving bones by hand if world positions are read or drawn before the next update.
// That update starts again from the setup pose, so hand-made bone changes don't outlast it.
void SkeletonAnimation::updateWorldTransform() {
    skeleton_->updateWorldTransform();
}

// ---- listeners ----

SkeletonAnimation::TrackListeners& SkeletonAnimation::listenersOf(TrackEntry* entry) {
    // Finds the entry's listener record or makes one. Records are keyed by the entry's address, so
    // they have to go when the entry ends.
    for (auto& pair : trackListeners_) {
        if (pair.first == entry) {
            return *pair.second;
        }
    }
    trackListeners_.emplace_back(entry, std::make_shared<TrackListeners>());
    // Done once per record: the entry's single listener slot is pointed at this node, replacing
    // whatever was there, and onTrackEntryEvent fans the calls out to the four callbacks.
    entry->listener = [this](TrackEntry* e, EventType type, const Event* event, int loopCount) {
        onTrackEntryEvent(e->trackIndex, e, type, event, loopCount);
    };
    // The reference is to the object behind the shared_ptr, so it stays good when the vector
    // reallocates.
    return *trackListeners_.back().second;
}

void SkeletonAnimation::setTrackStartListener(TrackEntry* entry, EntryListener listener) {
    // A null entry is ignored, so the result of setAnimation can be passed straight in even when
    // the name was not found. Setting a listener again replaces the earlier one.
    if (entry != nullptr) {
        listenersOf(entry).start = std::move(listener);
    }
}

void SkeletonAnimation::setTrackEndListener(TrackEntry* entry, EntryListener listener) {
    if (entry != nullptr) {
        listenersOf(entry).end = std::move(listener);
    }
}

void SkeletonAnimation::setTrackCompleteListener(TrackEntry* entry, CompleteListener listener) {
    if (entry != nullptr) {
        listenersOf(entry).complete = std::move(listener);
    }
}

void SkeletonAnimation::setTrackEventListener(TrackEntry* entry, EventListener listener) {
    if (entry != nullptr) {
        listenersOf(entry).event = std::move(listener);
    }
}

// Serves the node-wide listeners, whichever track the entry is on. An Event without event data is
// dropped, so eventListener_ can rely on a non-null pointer.
void SkeletonAnimation::onAnimationStateEvent(int, TrackEntry* entry, EventType type,
                                              const Event* event, int loopCount) {
    switch (type) {
        case EventType::Start:
            if (startListener_) {
                startListener_(entry);
            }
            break;
        case EventType::End:
            if (endListener_) {
                endListener_(entry);
            }
            break;
        case EventType::Complete:
            if (completeListener_) {
                completeListener_(entry, loopCount);
            }
            break;
        case EventType::Event:
            if (eventListener_ && event != nullptr) {
                eventListener_(entry, event);
            }
            break;
    }
}

void SkeletonAnimation::onTrackEntryEvent(int, TrackEntry* entry, EventType type,
                                          const Event* event, int loopCount) {
    // A shared copy, not a reference into the vector: a callback may set listeners on another
    // entry and reallocate the list, and the running callback must stay alive meanwhile.
    std::shared_ptr<TrackListeners> listeners;
    size_t at = 0;
    for (; at < trackListeners_.size(); ++at) {
        if (trackListeners_[at].first == entry) {
            listeners = trackListeners_[at].second;
            break;
        }
    }
    if (listeners == nullptr) {
        return;
    }
    switch (type) {
        case EventType::Start:
            if (listeners->start) {
                listeners->start(entry);
            }
            break;
        case EventType::End:
            // The callback runs before the record is erased. The erase then searches by entry
            // afresh, since the callback may have changed the list. Without it, a later entry
            // allocated at the same address would inherit these callbacks.
            if (listeners->end) {
                listeners->end(entry);
            }
            // The end is an entry's last call.
            trackListeners_.erase(
                std::remove_if(trackListeners_.begin(), trackListeners_.end(),
                               [entry](const auto& pair) { return pair.first == entry; }),
                trackListeners_.end());
            break;
        case EventType::Complete:
            if (listeners->complete) {
                listeners->complete(entry, loopCount);
            }
            break;
        case EventType::Event:
            if (listeners->event && event != nullptr) {
                listeners->event(entry, event);
            }
            break;
    }
}

// ---- frame ----

void SkeletonAnimation::onEnter() {
    Node::onEnter();
    // Ties updates to being in the running scene: onExit unschedules them, so the animation stands
    // still while the node is out and resumes from the same point on return.
    scheduleUpdate();
}

void SkeletonAnimation::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

// The order matters: time first, then the pose, then world transforms, which draw and
// getSkeletonBounds read.
void SkeletonAnimation::update(float dt) {
    RefPtr<SkeletonAnimation> keep(this);  // a listener may remove the node
    // timeScale_ stretches time for all tracks: at 0.5 a 0.02 s frame advances them by 0.01 s. At
    // 0 time stands still, though the pose is still rebuilt.
    state_->update(dt * timeScale_);
    // Bones restart from the setup pose so that those the animations leave alone don't keep values
    // from earlier frames. Slots are not reset, so attachments and colours set by hand last until
    // something overwrites them.
    skeleton_->setBonesToSetupPose();
    state_->apply(*skeleton_);
    skeleton_->updateWorldTransform();
}

// Boxes the current world vertices of regions and meshes, in the node's own space. Slots count
// whatever their alpha, while bounding-box attachments are skipped. Corners from (-10, 0) to (30,
// 50) give a Rect at (-10, 0) sized 40 by 50.
Rect SkeletonAnimation::getSkeletonBounds() const {
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    std::vector<float> vertices;
    for (Slot* slot : skeleton_->getDrawOrder()) {
        Attachment* attachment = slot->attachment;
        if (attachment == nullptr) {
            continue;
        }
        if (attachment->getType() == AttachmentType::Region) {
            vertices.resize(8);
            static_cast<RegionAttachment*>(attachment)
                ->computeWorldVertices(*slot->bone, vertices.data());
        } else if (auto* mesh = dynamic_cast<MeshAttachment*>(attachment)) {
            vertices.resize(size_t(mesh->getVertexCount()) * 2);
            mesh->computeWorldVertices(*skeleton_, *slot, vertices.data());
        } else {
            continue;
        }
        for (size_t i = 0; i + 1 < vertices.size(); i += 2) {
            minX = std::min(minX, vertices[i]);
            maxX = std::max(maxX, vertices[i]);
            minY = std::min(minY, vertices[i + 1]);
            maxY = std::max(maxY, vertices[i + 1]);
        }
    }
    // The limits start inverted, so min above max means no vertex was seen. An empty Rect is
    // returned then, not one built from FLT_MAX.
    if (minX > maxX) {
        return Rect();
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Rect SkeletonAnimation::getBoundingBox() const {
    // Moves the skeleton's box into the parent's space.
    return getNodeToParentTransform().transformRect(getSkeletonBounds());
}

// Hands the gathered triangles to the renderer as one call and empties the buffers for the next
// batch. With nothing gathered, as on the first call in a draw, it just clears them.
void SkeletonAnimation::flush(Renderer* renderer, const Mat4& transform) {
    if (batchIndices_.empty() || batchTexture_ == nullptr) {
        batchVertices_.clear();
        batchIndices_.clear();
        return;
    }
    Material material;
    material.texture = batchTexture_;
    material.blend = blendFor(batchBlend_, batchTexture_->hasPremultipliedAlpha());
    renderer->addTriangles(getGlobalZOrder(), material, batchVertices_.data(),
                           batchVertices_.size(), batchIndices_.data(), batchIndices_.size(),
                           transform);
    batchVertices_.clear();
    batchIndices_.clear();
}

void SkeletonAnimation::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    // Corners come as bottom left, top left, top right, bottom right, so these two triangles share
    // the diagonal from 0 to 2.
    static const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 3, 0};
    const Color3B& nodeColor = getDisplayedColor();
    float nodeAlpha = float(getDisplayedOpacity()) / 255;
    // Forgetting the last frame's texture makes the first visible slot open a new batch, which
    // also sets batchBlend_.
    batchTexture_ = nullptr;
    // Slots are taken back to front, so only neighbours in draw order can share a batch. Textures
    // A, A, B, A give three batches, because merging the last A with the first two would put it
    // behind B.
    for (Slot* slot : skeleton_->getDrawOrder()) {
        Attachment* attachment = slot->attachment;
        if (attachment == nullptr) {
            continue;
        }
        const AtlasRegion* region = nullptr;
        const float* uvs = nullptr;
        const uint16_t* indices = nullptr;
        size_t vertexCount = 0;
        size_t indexCount = 0;
        Color4F attachmentColor;
        if (attachment->getType() == AttachmentType::Region) {
            auto* r = static_cast<RegionAttachment*>(attachment);
            region = r->region;
            worldVertices_.resize(8);
            r->computeWorldVertices(*slot->bone, worldVertices_.data());
            uvs = r->uvs;
            indices = kQuadIndices;
            vertexCount = 4;
            indexCount = 6;
            attachmentColor = r->color;
        } else if (auto* mesh = dynamic_cast<MeshAttachment*>(attachment)) {
            // Linked and weighted meshes come through here too; computeWorldVertices is given the
            // skeleton because weighted vertices depend on several bones.
            region = mesh->region;
            vertexCount = size_t(mesh->getVertexCount());
            worldVertices_.resize(vertexCount * 2);
            mesh->computeWorldVertices(*skeleton_, *slot, worldVertices_.data());
            uvs = mesh->uvs.data();
            indices = mesh->triangles.data();
            indexCount = mesh->triangles.size();
            attachmentColor = mesh->color;
        } else {
            continue;
        }
        Texture2D* texture =
            region != nullptr && region->page != nullptr ? region->page->texture.get() : nullptr;
        // Skipping before the batch test keeps a slot without a picture from splitting the batch
        // around it.
        if (texture == nullptr || vertexCount == 0 || indexCount == 0) {
            continue;
        }
        if (texture != batchTexture_ || slot->data->blendMode != batchBlend_ ||
            batchVertices_.size() + vertexCount > kMaxBatchVertices) {
            // flush reads batchTexture_ and batchBlend_, so it has to run before they are
            // overwritten for the new batch.
            flush(renderer, transform);
            batchTexture_ = texture;
            batchBlend_ = slot->data->blendMode;
        }
        const Color4F& sk = skeleton_->color;
        // The node's opacity multiplies in with the skeleton, slot and attachment alphas, so a
        // zero in one of them hides the picture.
        float a = sk.a * slot->color.a * attachmentColor.a * nodeAlpha;
        // Premultiplied textures need the vertex colour scaled by alpha as well. With a red
        // product of 0.5 and alpha 0.5, red becomes 0.25, or byte 64; for other textures it stays
        // 0.5, or byte 128.
        float m = texture->hasPremultipliedAlpha() ? a : 1;
        Color4B color(toByte(sk.r * slot->color.r * attachmentColor.r * nodeColor.r / 255 * m),
                      toByte(sk.g * slot->color.g * attachmentColor.g * nodeColor.g / 255 * m),
                      toByte(sk.b * slot->color.b * attachmentColor.b * nodeColor.b / 255 * m),
                      toByte(a));
        // Taken before the vertices are added, to shift the slot's own indices to its place in the
        // batch. With 4 vertices already there, a quad's indices become 4, 5, 6, 6, 7, 4.
        auto base = static_cast<uint16_t>(batchVertices_.size());
        for (size_t i = 0; i < vertexCount; ++i) {
            Vertex v;
            v.x = worldVertices_[i * 2];
            v.y = worldVertices_[i * 2 + 1];
            v.color = color;
            v.u = uvs[i * 2];
            v.v = uvs[i * 2 + 1];
            batchVertices_.push_back(v);
        }
        for (size_t i = 0; i < indexCount; ++i) {
            batchIndices_.push_back(static_cast<uint16_t>(base + indices[i]));
        }
    }
    // The loop flushes when a new batch starts, so the last one is still waiting here.
    flush(renderer, transform);
}

}  // namespace engine::skeleton
