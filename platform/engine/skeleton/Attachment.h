#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Color.h"

namespace engine::skeleton {

struct AtlasRegion;
class Atlas;
class Bone;
class Skeleton;
class Slot;

enum class AttachmentType {
    Region,
    Mesh,
    WeightedMesh,
    LinkedMesh,
    WeightedLinkedMesh,
    BoundingBox
};

// Something a slot shows. Attachments live in skins (or with whoever made them).
class Attachment {
public:
    virtual ~Attachment() = default;
    const std::string& getName() const { return name_; }
    AttachmentType getType() const { return type_; }

protected:
    Attachment(std::string name, AttachmentType type) : name_(std::move(name)), type_(type) {}

private:
    std::string name_;
    AttachmentType type_;
};

// A rectangular picture placed in its bone's space.
class RegionAttachment : public Attachment {
public:
    explicit RegionAttachment(const std::string& name) : Attachment(name, AttachmentType::Region) {}

    std::string path;
    float x = 0;
    float y = 0;
    float rotation = 0;  // degrees, counter-clockwise
    float scaleX = 1;
    float scaleY = 1;
    float width = 0;
    float height = 0;
    Color4F color{1, 1, 1, 1};
    const AtlasRegion* region = nullptr;

    // Corner offsets in bone space (bl, tl, tr, br as x, y pairs) and texture coordinates in
    // the same order; call updateOffset after changing the placement or the region.
    float offset[8] = {0};
    float uvs[8] = {0};
    void setRegion(const AtlasRegion* atlasRegion);
    void updateOffset();
    // Skeleton-space positions of the four corners for a slot on `bone`.
    void computeWorldVertices(const Bone& bone, float* out) const;
};

// A deformable picture: triangles over vertices in bone space, or weighted over several bones.
class MeshAttachment : public Attachment {
public:
    MeshAttachment(const std::string& name, AttachmentType type)
        : Attachment(name, type),
          weighted(type == AttachmentType::WeightedMesh ||
                   type == AttachmentType::WeightedLinkedMesh) {}

    bool isWeighted() const { return weighted; }
    bool isLinked() const {
        return getType() == AttachmentType::LinkedMesh ||
               getType() == AttachmentType::WeightedLinkedMesh;
    }

    bool weighted;
    std::string path;
    Color4F color{1, 1, 1, 1};
    float width = 0;
    float height = 0;
    int hullLength = 0;
    const AtlasRegion* region = nullptr;

    // Plain meshes: x, y per vertex. Weighted: per vertex a bone count, then per bone its index,
    // x, y and weight.
    std::vector<float> vertices;
    std::vector<int> bones;      // weighted: per vertex, count then bone indices
    std::vector<float> weights;  // weighted: x, y, weight per bone entry
    std::vector<float> regionUVs;
    std::vector<float> uvs;  // regionUVs mapped onto the atlas page
    std::vector<unsigned short> triangles;

    // Linked meshes take everything but the picture from their parent.
    std::string parentName;
    std::string skinName;
    MeshAttachment* parentMesh = nullptr;

    int getVertexCount() const { return int(regionUVs.size() / 2); }
    void setRegion(const AtlasRegion* atlasRegion);
    void updateUVs();
    void setParentMesh(MeshAttachment* parent);
    // Skeleton-space positions of every vertex (x, y pairs) for `slot` of `skeleton`.
    void computeWorldVertices(const Skeleton& skeleton, const Slot& slot, float* out) const;
};

// A polygon for hit tests; never drawn.
class BoundingBoxAttachment : public Attachment {
public:
    explicit BoundingBoxAttachment(const std::string& name)
        : Attachment(name, AttachmentType::BoundingBox) {}
    std::vector<float> vertices;
};

// Makes attachments while a skeleton file is read; the atlas one finds their pictures.
class AttachmentLoader {
public:
    virtual ~AttachmentLoader() = default;
    // Null (with the reason in `error`) when the attachment cannot be made.
    virtual std::unique_ptr<Attachment> newAttachment(AttachmentType type, const std::string& name,
                                                      const std::string& path,
                                                      std::string* error) = 0;
};

class AtlasAttachmentLoader : public AttachmentLoader {
public:
    explicit AtlasAttachmentLoader(const Atlas* atlas) : atlas_(atlas) {}
    std::unique_ptr<Attachment> newAttachment(AttachmentType type, const std::string& name,
                                              const std::string& path, std::string* error) override;
    const Atlas* getAtlas() const { return atlas_; }

private:
    const Atlas* atlas_;
};

}  // namespace engine::skeleton
