/*
 * Builds sprite frames, either from an image file fetched through the shared texture cache or from
 * a texture already at hand. The creating functions and clone all end in the five-argument
 * createWithTexture, which fills in one new object. The short forms describe an unrotated,
 * untrimmed picture: zero offset and an original size equal to the rectangle's.
 */
#include "engine/renderer/SpriteFrame.h"

#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine {

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    return create(filename, rect, false, Vec2(), rect.size);
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect, bool rotated,
                                 const Vec2& offset, const Size& originalSize) {
    Texture2D* texture = TextureCache::getInstance().addImage(filename);
    if (texture == nullptr) {
        return nullptr;
    }
    return createWithTexture(texture, rect, rotated, offset, originalSize);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWithTexture(texture, rect, false, Vec2(), rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                            const Vec2& offset, const Size& originalSize) {
    auto* frame = engine::create<SpriteFrame>();
    frame->setTexture(texture);
    frame->rect_ = rect;
    frame->rotated_ = rotated;
    frame->offset_ = offset;
    frame->originalSize_ = originalSize;
    return frame;
}

// Defined here because texture_ needs the full Texture2D type, which the header only declares.
SpriteFrame::~SpriteFrame() = default;

void SpriteFrame::setTexture(Texture2D* texture) {
    texture_ = texture;
}

// The copy shares the texture; only the description is duplicated.
SpriteFrame* SpriteFrame::clone() const {
    return createWithTexture(texture_, rect_, rotated_, offset_, originalSize_);
}

}  // namespace engine
