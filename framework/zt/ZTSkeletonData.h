#pragma once

#include <memory>

#include "engine/base/Ref.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Attachment.h"
#include "engine/skeleton/SkeletonData.h"

// Parsed skeleton data with the atlas it was read with and the attachment loader made for that
// atlas. Shared by every node of the same skeleton; destroying it frees all three.
class ZTSkeletonData : public engine::Ref {
public:
    // Takes all three; autoreleased. Null when `data` is null.
    static ZTSkeletonData* create(std::unique_ptr<engine::skeleton::SkeletonData> data,
                                  std::unique_ptr<engine::skeleton::Atlas> atlas,
                                  std::unique_ptr<engine::skeleton::AttachmentLoader> loader);

    engine::skeleton::SkeletonData* getSkeletonData() const { return data_.get(); }
    engine::skeleton::Atlas* getAtlas() const { return atlas_.get(); }
    engine::skeleton::AttachmentLoader* getAttachmentLoader() const { return loader_.get(); }

protected:
    friend class engine::Creator;
    ZTSkeletonData() = default;
    ~ZTSkeletonData() override;

private:
    std::unique_ptr<engine::skeleton::Atlas> atlas_;
    std::unique_ptr<engine::skeleton::AttachmentLoader> loader_;
    std::unique_ptr<engine::skeleton::SkeletonData> data_;
};
