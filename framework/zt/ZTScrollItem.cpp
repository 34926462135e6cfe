/*
 * Makes scroll layer items, either around an existing framework object or as a batch of sprites
 * from picture files. The batch form sets up each sprite fully before wrapping it through the
 * single form.
 */
#include "zt/ZTScrollItem.h"

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "zt/ZTBase.h"
#include "zt/ZTSprite.h"

namespace {

const char* const kLogTag = "ZTUtils";

}  // namespace

ZTScrollItem* ZTScrollItem::create(ZTBase* base, float width, float height) {
    auto* item = engine::create<ZTScrollItem>();
    item->base_ = base;
    item->width_ = width;
    item->height_ = height;
    // Has to follow the base_ assignment, because getContentNode reads base_.
    item->node_ = item->getContentNode();
    return item;
}

std::vector<ZTScrollItem*> ZTScrollItem::create(const std::vector<std::string>& files, float x,
                                                float y, float scale) {
    std::vector<ZTScrollItem*> items;
    for (const std::string& file : files) {
        ZTSprite* sprite = ZTSprite::create(file.c_str(), true);
        if (sprite == nullptr) {
            ENGINE_LOGD(kLogTag, "%s: %s", "ZTScrollItem::create", file.c_str());
            continue;
        }
        // The tag counts loaded sprites, not files: if the second of three files fails, the others
        // get tags 0 and 1.
        sprite->setTag(static_cast<int>(items.size()));
        sprite->setPosition(x, y);
        sprite->setScale(scale);
        // Measured after setScale, so the item's room matches the scaled picture.
        const engine::Size size = sprite->getContentScaleSize();
        items.push_back(create(sprite, size.width, size.height));
    }
    return items;
}

ZTScrollItem::~ZTScrollItem() = default;

engine::Node* ZTScrollItem::getContentNode() const {
    return base_ != nullptr ? base_->nodeInstance() : nullptr;
}
