/*
 * Moves the three parts into one shared record and later frees them in dependency order.
 */
#include "zt/ZTSkeletonData.h"

ZTSkeletonData* ZTSkeletonData::create(std::unique_ptr<engine::skeleton::SkeletonData> data,
                                       std::unique_ptr<engine::skeleton::Atlas> atlas,
                                       std::unique_ptr<engine::skeleton::AttachmentLoader> loader) {
    // With null data, the atlas and loader passed in are freed on return, since the parameters own
    // them.
    if (data == nullptr) {
        return nullptr;
    }
    auto* record = engine::create<ZTSkeletonData>();
    record->data_ = std::move(data);
    record->atlas_ = std::move(atlas);
    record->loader_ = std::move(loader);
    return record;
}

ZTSkeletonData::~ZTSkeletonData() {
    // Attachments of the data point into the atlas: the data goes first.
    data_.reset();
    // The loader was made for the atlas, so it goes before it.
    loader_.reset();
    atlas_.reset();
}
