#pragma once

#include <memory>
#include <string>

#include "engine/skeleton/SkeletonData.h"

namespace engine::skeleton {

class AttachmentLoader;

// Reads skeleton files (the JSON export of the skeletal animation editor): bones, slots, skins
// with region and mesh attachments, events and animations with rotate, translate, scale,
// colour, attachment and event keys. Members it does not know are ignored. A broken or
// inconsistent file gives no data and an error text, never a partly read skeleton.
class SkeletonJson {
public:
    explicit SkeletonJson(AttachmentLoader* loader) : loader_(loader) {}

    // Lengths and positions are multiplied by the scale (1 by default).
    void setScale(float scale) { scale_ = scale; }
    float getScale() const { return scale_; }

    std::unique_ptr<SkeletonData> readSkeletonData(const std::string& json);
    std::unique_ptr<SkeletonData> readSkeletonDataFile(const std::string& file);
    // Why the last read failed ("" after a success).
    const std::string& getError() const { return error_; }

private:
    AttachmentLoader* loader_;
    float scale_ = 1;
    std::string error_;
};

}  // namespace engine::skeleton
