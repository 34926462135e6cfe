/*
 * Turns atlas regions and bone poses into the texture coordinates and world positions of vertices.
 * The loader makes an attachment by type and ties it to its region, without setting sizes or mesh
 * data. What does not depend on the pose is worked out ahead: updateOffset and updateUVs store
 * their results and have to run again when their inputs change. computeWorldVertices then combines
 * stored geometry with the current bones, so the bones' world transforms must be up to date before
 * it is called.
 */
#include "engine/skeleton/Attachment.h"

#include <cmath>

#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Skeleton.h"

namespace engine::skeleton {

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

}  // namespace

// --- RegionAttachment ---

void RegionAttachment::setRegion(const AtlasRegion* atlasRegion) {
    // Only the texture coordinates follow from here; the corner positions also depend on the
    // region and need a call to updateOffset. A null region leaves the old coordinates in place.
    region = atlasRegion;
    if (region == nullptr) {
        return;
    }
    // Corners bl, tl, tr, br. A rotated region lies turned a quarter clockwise on its page:
    // the picture's top edge runs down the packed area's right side.
    if (region->rotate) {
        // The picture's bottom-left corner lies at the packed top left, so bl takes u, v, and each
        // further corner is one step clockwise on the page.
        uvs[0] = region->u;
        uvs[1] = region->v;
        uvs[2] = region->u2;
        uvs[3] = region->v;
        uvs[4] = region->u2;
        uvs[5] = region->v2;
        uvs[6] = region->u;
        uvs[7] = region->v2;
    } else {
        uvs[0] = region->u;
        uvs[1] = region->v2;
        uvs[2] = region->u;
        uvs[3] = region->v;
        uvs[4] = region->u2;
        uvs[5] = region->v;
        uvs[6] = region->u2;
        uvs[7] = region->v2;
    }
}

void RegionAttachment::updateOffset() {
    float originalW = region != nullptr ? region->originalWidth : width;
    float originalH = region != nullptr ? region->originalHeight : height;
    float regionW = region != nullptr ? float(region->width) : width;
    float regionH = region != nullptr ? float(region->height) : height;
    float offX = region != nullptr ? region->offsetX : 0;
    float offY = region != nullptr ? region->offsetY : 0;
    // Drawn units per pixel of the untrimmed picture. An original width of 100 drawn 50 wide gives
    // 0.5; a trim offset of 10 and a region 60 wide then span -25 + 5 = -20 to -20 + 30 = 10. A
    // zero original size gives 0 instead of a division by zero.
    float regionScaleX = originalW != 0 ? width / originalW * scaleX : 0;
    float regionScaleY = originalH != 0 ? height / originalH * scaleY : 0;
    float localX = -width / 2 * scaleX + offX * regionScaleX;
    float localY = -height / 2 * scaleY + offY * regionScaleY;
    float localX2 = localX + regionW * regionScaleX;
    float localY2 = localY + regionH * regionScaleY;
    float r = rotation * kDegToRad;
    float cosR = std::cos(r);
    float sinR = std::sin(r);
    auto put = [&](int i, float lx, float ly) {
        // Scale is already in lx and ly, so the order is scale, rotate, then move by x and y. The
        // result is in the bone's space.
        offset[i] = lx * cosR - ly * sinR + x;
        offset[i + 1] = lx * sinR + ly * cosR + y;
    };
    put(0, localX, localY);    // bl
    put(2, localX, localY2);   // tl
    put(4, localX2, localY2);  // tr
    put(6, localX2, localY);   // br
}

void RegionAttachment::computeWorldVertices(const Bone& bone, float* out) const {
    for (int i = 0; i < 8; i += 2) {
        // out needs room for eight floats, in the same corner order as uvs.
        bone.localToWorld(offset[i], offset[i + 1], &out[i], &out[i + 1]);
    }
}

// --- MeshAttachment ---

void MeshAttachment::setRegion(const AtlasRegion* atlasRegion) {
    region = atlasRegion;
    updateUVs();
}

void MeshAttachment::updateUVs() {
    uvs.resize(regionUVs.size());
    if (region == nullptr) {
        // Without a region the mesh's own coordinates are used as they are.
        uvs = regionUVs;
        return;
    }
    float u = region->u, v = region->v;
    float width = region->u2 - u, height = region->v2 - v;
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        if (region->rotate) {
            // Same quarter turn as for a region attachment: the mesh's top-left (0, 0) lands at
            // u2, v. regionUVs itself is never changed, so the region can be swapped any number of
            // times.
            uvs[i] = u + (1 - regionUVs[i + 1]) * width;
            uvs[i + 1] = v + regionUVs[i] * height;
        } else {
            uvs[i] = u + regionUVs[i] * width;
            uvs[i + 1] = v + regionUVs[i + 1] * height;
        }
    }
}

void MeshAttachment::setParentMesh(MeshAttachment* parent) {
    parentMesh = parent;
    if (parent == nullptr) {
        return;
    }
    // The geometry is copied, so the parent must be complete by now and later changes to it do not
    // carry over.
    weighted = parent->weighted;
    vertices = parent->vertices;
    bones = parent->bones;
    weights = parent->weights;
    regionUVs = parent->regionUVs;
    triangles = parent->triangles;
    hullLength = parent->hullLength;
    // The parent's size is taken only when this mesh has none of its own.
    if (width == 0 && height == 0) {
        width = parent->width;
        height = parent->height;
    }
    // The coordinates are mapped again instead of copied, because this mesh may use another region
    // than its parent.
    updateUVs();
}

void MeshAttachment::computeWorldVertices(const Skeleton& skeleton, const Slot& slot,
                                          float* out) const {
    int count = getVertexCount();
    if (!isWeighted()) {
        for (int i = 0; i < count && size_t(i) * 2 + 1 < vertices.size(); ++i) {
            // Unweighted vertices all follow the slot's bone. out needs two floats per vertex.
            slot.bone->localToWorld(vertices[size_t(i) * 2], vertices[size_t(i) * 2 + 1],
                                    &out[i * 2], &out[i * 2 + 1]);
        }
        return;
    }
    // Weighted: the weighted sum of the vertex's position in each of its bones.
    const auto& all = skeleton.getBones();
    size_t b = 0;
    size_t w = 0;
    for (int i = 0; i < count; ++i) {
        float wx = 0;
        float wy = 0;
        // bones holds a count and then that many indices for each vertex; weights holds x, y and
        // weight for each index. With bones 2, 0, 3, 1, 5 the first vertex follows bones 0 and 3
        // and uses six floats, and the second follows bone 5.
        int n = b < bones.size() ? bones[b++] : 0;
        for (int k = 0; k < n && b < bones.size() && w + 2 < weights.size(); ++k, ++b, w += 3) {
            size_t index = size_t(bones[b]);
            if (index >= all.size()) {
                // The loop header still advances b and w, so skipping an unknown bone keeps both
                // lists in step. Its share is dropped, not spread over the others.
                continue;
            }
            float vx;
            float vy;
            all[index]->localToWorld(weights[w], weights[w + 1], &vx, &vy);
            // Weights are used as given; a sum below 1 pulls the vertex towards the world origin.
            wx += vx * weights[w + 2];
            wy += vy * weights[w + 2];
        }
        out[i * 2] = wx;
        out[i * 2 + 1] = wy;
    }
}

// --- AtlasAttachmentLoader ---

std::unique_ptr<Attachment> AtlasAttachmentLoader::newAttachment(AttachmentType type,
                                                                 const std::string& name,
                                                                 const std::string& path,
                                                                 std::string* error) {
    // The lookup goes by path, not by name. With no atlas the region is null, which fails every
    // type but the bounding box.
    const AtlasRegion* region = atlas_ != nullptr ? atlas_->findRegion(path) : nullptr;
    switch (type) {
        case AttachmentType::Region: {
            if (region == nullptr) {
                *error = "region not found in atlas: " + path;
                return nullptr;
            }
            auto attachment = std::make_unique<RegionAttachment>(name);
            attachment->path = path;
            attachment->setRegion(region);
            return attachment;
        }
        case AttachmentType::Mesh:
        case AttachmentType::WeightedMesh:
        case AttachmentType::LinkedMesh:
        case AttachmentType::WeightedLinkedMesh: {
            if (region == nullptr) {
                *error = "region not found in atlas: " + path;
                return nullptr;
            }
            auto attachment = std::make_unique<MeshAttachment>(name, type);
            attachment->path = path;
            // Set directly instead of through setRegion: the mesh data is not filled in here, so
            // updateUVs has to run once it is.
            attachment->region = region;
            return attachment;
        }
        case AttachmentType::BoundingBox:
            return std::make_unique<BoundingBoxAttachment>(name);
    }
    *error = "unknown attachment type";
    return nullptr;
}

}  // namespace engine::skeleton
