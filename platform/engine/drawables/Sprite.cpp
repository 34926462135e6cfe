/*
 * Shows one textured rectangle by keeping a single quad in step with the texture, rectangle, flips
 * and colour. The initialisers meet in the three-argument initWithTexture; frames then add their
 * trim offset and untrimmed size through setSpriteFrame. Corner positions, texture coordinates and
 * vertex colours have separate update methods, and a setter must call those whose inputs it
 * changes. The draw call submits the quad as it stands and picks the blend mode for that one call.
 */
#include "engine/drawables/Sprite.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/renderer/Program.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine {
namespace {

constexpr const char* TAG = "Sprite";

}  // namespace

Sprite* Sprite::create() {
    return engine::create<Sprite>();
}

Sprite* Sprite::create(const std::string& filename) {
    return engine::create<Sprite>([&](Sprite& s) { return s.initWithFile(filename); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    return engine::create<Sprite>([&](Sprite& s) { return s.initWithFile(filename, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return engine::create<Sprite>([&](Sprite& s) { return s.initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return engine::create<Sprite>(
        [&](Sprite& s) { return s.initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return engine::create<Sprite>([&](Sprite& s) { return s.initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return engine::create<Sprite>([&](Sprite& s) { return s.initWithSpriteFrameName(name); });
}

Sprite::Sprite() = default;
Sprite::~Sprite() = default;

bool Sprite::init() {
    // An empty rectangle makes draw return early, so the sprite stays invisible until it gets a
    // rectangle with some size.
    return initWithTexture(nullptr, Rect(), false);
}

bool Sprite::initWithFile(const std::string& filename) {
    // The atlas is asked first, so a picture found there does not go through the texture cache by
    // its file name.
    if (SpriteFrame* frame = SpriteFrameCache::getInstance().getPictureFrame(filename)) {
        // Still a sprite of that file to subclasses: not the virtual frame initialiser.
        return Sprite::initWithSpriteFrame(frame);
    }
    Texture2D* texture = TextureCache::getInstance().addImage(filename);
    if (texture == nullptr) {
        ENGINE_LOGW(TAG, "no sprite: %s cannot be loaded", filename.c_str());
        return false;
    }
    return initWithTexture(texture);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    // The atlas is not consulted here: the rectangle is applied to the file's own texture, whereas
    // an atlas frame sits at another position in a larger one.
    Texture2D* texture = TextureCache::getInstance().addImage(filename);
    if (texture == nullptr) {
        ENGINE_LOGW(TAG, "no sprite: %s cannot be loaded", filename.c_str());
        return false;
    }
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    // A null texture leaves the rectangle empty and still counts as success; the file initialisers
    // reject a failed load themselves.
    Rect rect;
    if (texture != nullptr) {
        rect.size = texture->getContentSize();
    }
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Flips and trim offset are cleared before setTextureRect, which uses them to place the quad.
    // Initialising again therefore drops the earlier values.
    flippedX_ = flippedY_ = false;
    unflippedOffset_ = Vec2();
    texture_ = texture;
    // Reads texture_, so it has to follow the assignment above.
    updateBlendFromTexture();
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (frame == nullptr) {
        ENGINE_LOGW(TAG, "no sprite: null sprite frame");
        return false;
    }
    if (!initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) {
        return false;
    }
    // The call above took the frame's trimmed size as content size and a zero offset. This step
    // puts in the untrimmed size and the real offset.
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (frame == nullptr) {
        return false;
    }
    return initWithSpriteFrame(frame);
}

// Matches blend function and colour scaling to the texture, replacing whatever was set by hand. No
// texture counts as premultiplied. The colours are refreshed because they are stored already
// scaled or unscaled.
void Sprite::updateBlendFromTexture() {
    bool premultiplied = texture_ == nullptr || texture_->hasPremultipliedAlpha();
    blend_ = premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    opacityModifyRGB_ = premultiplied;
    updateColor();
}

void Sprite::setTexture(Texture2D* texture) {
    if (texture == texture_) {
        return;
    }
    // Compared before texture_ is replaced, as the old size is needed. A null on either side
    // counts as different, so the rectangle is set anew, and is empty for a null texture.
    bool sameSize = texture != nullptr && texture_ != nullptr &&
                    texture->getContentSize() == texture_->getContentSize();
    texture_ = texture;
    updateBlendFromTexture();
    if (!sameSize) {
        Rect rect;
        if (texture != nullptr) {
            rect.size = texture->getContentSize();
        }
        unflippedOffset_ = Vec2();
        setTextureRect(rect, false, rect.size);
    } else {
        // Rectangle, rotation and offset stay, but the coordinates are fractions of the texture's
        // pixel size and are worked out again for the new one.
        updateQuadTexCoords();
    }
}

void Sprite::setTexture(const std::string& filename) {
    if (SpriteFrame* frame = SpriteFrameCache::getInstance().getPictureFrame(filename)) {
        setSpriteFrame(frame);
        return;
    }
    Texture2D* texture = TextureCache::getInstance().addImage(filename);
    if (texture == nullptr) {
        ENGINE_LOGW(TAG, "texture %s cannot be loaded; keeping the old one", filename.c_str());
        return;
    }
    setTexture(texture);
}

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    // The rectangle must be stored before setContentSize, which already places the quad from it.
    rect_ = rect;
    rectRotated_ = rotated;
    setContentSize(untrimmedSize);
    updateQuadPositions();
    updateQuadTexCoords();
}

void Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    // The picture is centred in the box, so a new box size moves the quad without resizing it;
    // texture coordinates are not affected.
    updateQuadPositions();
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (frame == nullptr) {
        return;
    }
    // A frame on the same texture keeps a blend function set by hand; a frame on another texture
    // resets it. The field is assigned directly because setTexture could first set a rectangle
    // covering the whole texture.
    if (frame->getTexture() != texture_) {
        texture_ = frame->getTexture();
        updateBlendFromTexture();
    }
    // Must come before setTextureRect, which positions the quad with this offset.
    unflippedOffset_ = frame->getOffset();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    // An unknown name leaves the current picture in place.
    if (frame != nullptr) {
        setSpriteFrame(frame);
    }
}

SpriteFrame* Sprite::getSpriteFrame() const {
    // The current content size is passed as the untrimmed size, so a box changed through
    // setContentSize goes into the frame. Flips are not part of it.
    return SpriteFrame::createWithTexture(texture_, rect_, rectRotated_, unflippedOffset_,
                                          getContentSize());
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    // The untrimmed size and the flips are not compared, so a frame still matches after the
    // content size has changed.
    return frame != nullptr && frame->getTexture() == texture_ && frame->getRect() == rect_ &&
           frame->isRotated() == rectRotated_ && frame->getOffset() == unflippedOffset_;
}

void Sprite::setFlippedX(bool flipped) {
    if (flippedX_ != flipped) {
        flippedX_ = flipped;
        // A flip needs both updates: the positions mirror the trim offset and the texture
        // coordinates mirror the image.
        updateQuadPositions();
        updateQuadTexCoords();
    }
}

void Sprite::setFlippedY(bool flipped) {
    if (flippedY_ != flipped) {
        flippedY_ = flipped;
        updateQuadPositions();
        updateQuadTexCoords();
    }
}

void Sprite::setProgram(Program* program) {
    program_ = program;
}

void Sprite::setOpacityModifyRGB(bool modify) {
    if (opacityModifyRGB_ != modify) {
        opacityModifyRGB_ = modify;
        // The vertex colours hold the scaled or unscaled result, so they have to be computed
        // again.
        updateColor();
    }
}

void Sprite::updateQuadPositions() {
    // The trimmed picture sits in the untrimmed box, shifted by the frame's offset; a flip
    // mirrors the offset too.
    Vec2 offset(flippedX_ ? -unflippedOffset_.x : unflippedOffset_.x,
                flippedY_ ? -unflippedOffset_.y : unflippedOffset_.y);
    const Size& content = getContentSize();
    // For a box of 100 by 80, a picture of 60 by 40 and an offset of (5, -10), the lower left
    // corner is (20 + 5, 20 - 10) = (25, 10). Flipped in x it is (15, 10).
    offsetPosition_ = Vec2((content.width - rect_.size.width) / 2 + offset.x,
                           (content.height - rect_.size.height) / 2 + offset.y);
    float x1 = offsetPosition_.x, y1 = offsetPosition_.y;
    float x2 = x1 + rect_.size.width, y2 = y1 + rect_.size.height;
    quad_.bl.x = x1;
    quad_.bl.y = y1;
    quad_.br.x = x2;
    quad_.br.y = y1;
    quad_.tl.x = x1;
    quad_.tl.y = y2;
    quad_.tr.x = x2;
    quad_.tr.y = y2;
    quad_.bl.z = quad_.br.z = quad_.tl.z = quad_.tr.z = 0;
}

void Sprite::updateQuadTexCoords() {
    // Without a texture there is no pixel size to divide by, so the quad gets the full 0 to 1
    // range.
    if (texture_ == nullptr) {
        quad_.bl.u = quad_.tl.u = 0;
        quad_.br.u = quad_.tr.u = 1;
        quad_.bl.v = quad_.br.v = 1;
        quad_.tl.v = quad_.tr.v = 0;
        return;
    }
    // Texture rows run top first, so v grows downwards in the picture.
    float w = float(texture_->getPixelsWide());
    float h = float(texture_->getPixelsHigh());
    // A rotated picture takes up its height across and its width down. A 40 by 20 picture at (100,
    // 50) in a 200 by 100 texture covers u from 0.5 to 0.6 and v from 0.5 to 0.9.
    float rw = rectRotated_ ? rect_.size.height : rect_.size.width;
    float rh = rectRotated_ ? rect_.size.width : rect_.size.height;
    float left = rect_.origin.x / w;
    float right = (rect_.origin.x + rw) / w;
    float top = rect_.origin.y / h;
    float bottom = (rect_.origin.y + rh) / h;
    if (rectRotated_) {
        // Stored turned clockwise: the picture's left edge runs along the stored top edge.
        if (flippedX_) {
            // The picture's x axis runs along v here, so a horizontal flip swaps top and bottom,
            // and a vertical one swaps left and right.
            std::swap(top, bottom);
        }
        if (flippedY_) {
            std::swap(left, right);
        }
        // Going clockwise from the stored top left corner, the picture's corners are bottom left,
        // top left, top right and bottom right. This matches the rotated mapping in Scale9Sprite.
        quad_.bl.u = left;
        quad_.bl.v = top;
        quad_.br.u = left;
        quad_.br.v = bottom;
        quad_.tl.u = right;
        quad_.tl.v = top;
        quad_.tr.u = right;
        quad_.tr.v = bottom;
    } else {
        if (flippedX_) {
            // Only the coordinates are swapped; the corners stay in place, so bl remains the lower
            // left of the quad even when flipped.
            std::swap(left, right);
        }
        if (flippedY_) {
            std::swap(top, bottom);
        }
        quad_.bl.u = left;
        quad_.bl.v = bottom;
        quad_.br.u = right;
        quad_.br.v = bottom;
        quad_.tl.u = left;
        quad_.tl.v = top;
        quad_.tr.u = right;
        quad_.tr.v = top;
    }
}

void Sprite::updateColor() {
    const Color3B& c = getDisplayedColor();
    uint8_t a = getDisplayedOpacity();
    Color4B color(c.r, c.g, c.b, a);
    if (opacityModifyRGB_) {
        // The product is formed before the division, so 200 at opacity 51 gives 40. Dividing first
        // would give 0 for most opacities.
        color.r = uint8_t(c.r * a / 255);
        color.g = uint8_t(c.g * a / 255);
        color.b = uint8_t(c.b * a / 255);
    }
    quad_.bl.color = quad_.br.color = quad_.tl.color = quad_.tr.color = color;
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    // The test is on the rectangle and not the texture, so a sprite without a texture but with a
    // sized rectangle is still drawn.
    if (renderer == nullptr || rect_.size.width <= 0 || rect_.size.height <= 0) {
        return;
    }
    Material material{texture_, program_, blend_};
    // An opaque picture shown fully opaque looks the same unblended, and the device then skips
    // reading back what lies under it (a whole screen for a background).
    if (texture_ != nullptr && texture_->isOpaque() && getDisplayedOpacity() == 255 &&
        (blend_ == BlendFunc::ALPHA_PREMULTIPLIED ||
         blend_ == BlendFunc::ALPHA_NON_PREMULTIPLIED)) {
        // Changes just this call's material. The stored blend_ stays, so blending is back as soon
        // as the opacity drops below 255. Other blend functions are left alone because they can
        // change the result even for opaque pixels.
        material.blend = BlendFunc::DISABLE;
    }
    renderer->addQuads(getGlobalZOrder(), material, &quad_, 1, transform);
}

}  // namespace engine
