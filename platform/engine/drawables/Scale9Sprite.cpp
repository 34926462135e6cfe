/*
 * Lays one picture out as up to nine quads that together fill the node's content size. The
 * initialisers that take a picture end in updateWithSprite, which keeps a Sprite as holder of the
 * texture, rectangle and rotation, works out the insets and calls rebuildQuads. Setters that
 * change the geometry rebuild the stored quads at once, while the gray state and the blend
 * function are read at draw time. A colour change rewrites the vertex colours in place. Drawing
 * just hands the stored quads to the renderer, so a change that skips the rebuild would not show.
 */
#include "engine/drawables/Scale9Sprite.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/renderer/ProgramCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"

namespace engine {
namespace {

constexpr const char* TAG = "Scale9Sprite";

// Splits `total` destination length into start / middle / end parts for source caps `a` and `b`:
// caps keep their size while they fit, and shrink in proportion when they do not.
void splitLength(float total, float a, float b, float out[3]) {
    // With caps 20 and 40 and a total of 30, the parts become 10, 0 and 20; with a total of 100
    // they are 20, 40 and 40. The second test keeps the division off zero.
    if (a + b > total && a + b > 0) {
        out[0] = a * total / (a + b);
        out[2] = b * total / (a + b);
        out[1] = 0;
    } else {
        out[0] = a;
        out[2] = b;
        out[1] = total - a - b;
    }
}

}  // namespace

Scale9Sprite* Scale9Sprite::create() {
    return engine::create<Scale9Sprite>();
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    return engine::create<Scale9Sprite>([&](Scale9Sprite& s) { return s.initWithFile(file); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect,
                                   const Rect& capInsets) {
    return engine::create<Scale9Sprite>(
        [&](Scale9Sprite& s) { return s.initWithFile(file, rect, capInsets); });
}

// The zero rectangle has no width, so initWithFile takes the whole picture.
Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file) {
    return engine::create<Scale9Sprite>(
        [&](Scale9Sprite& s) { return s.initWithFile(file, Rect::ZERO, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    return engine::create<Scale9Sprite>(
        [&](Scale9Sprite& s) { return s.initWithSpriteFrame(frame, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name,
                                                      const Rect& capInsets) {
    return engine::create<Scale9Sprite>(
        [&](Scale9Sprite& s) { return s.initWithSpriteFrameName(name, capInsets); });
}

// Sets up the node without a picture: sprite_ stays as it was, and on a fresh object rebuildQuads
// then yields nothing to draw.
bool Scale9Sprite::init() {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

bool Scale9Sprite::initWithFile(const std::string& file) {
    return initWithFile(file, Rect::ZERO, Rect::ZERO);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    // The width alone decides whether the rectangle is used. Without one, the sprite may come from
    // a picture atlas; with one, the file's own texture is used. Loading comes before init(), so a
    // missing file leaves this node untouched.
    Sprite* sprite = rect.size.width > 0 ? Sprite::create(file, rect) : Sprite::create(file);
    if (sprite == nullptr) {
        ENGINE_LOGW(TAG, "no nine-slice sprite: %s cannot be loaded", file.c_str());
        return false;
    }
    if (!init()) {
        return false;
    }
    // The rectangle and rotation are read back from the sprite because an atlas frame has its own
    // place in the texture and may be stored rotated.
    return updateWithSprite(sprite, sprite->getTextureRect(), sprite->isTextureRectRotated(),
                            capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (frame == nullptr || !init()) {
        ENGINE_LOGW(TAG, "no nine-slice sprite: null sprite frame");
        return false;
    }
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    if (sprite == nullptr) {
        return false;
    }
    return updateWithSprite(sprite, frame->getRect(), frame->isRotated(), capInsets);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (frame == nullptr) {
        return false;
    }
    return initWithSpriteFrame(frame, capInsets);
}

// Common end of the picture initialisers and of setSpriteFrame. It replaces the insets and the
// content size, and with a texture also the blend function, so values set earlier do not survive
// it.
bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated,
                                    const Rect& capInsets) {
    if (sprite == nullptr) {
        return false;
    }
    sprite_ = sprite;
    if (sprite->getTexture() != nullptr) {
        // Passing rect.size as the untrimmed size makes the trimmed picture the whole picture
        // here. The rectangle may be a reference to the sprite's own one, as initWithFile passes
        // it.
        sprite->setTextureRect(rect, rotated, rect.size);
        blend_ = sprite->getTexture()->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED
                                                               : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    }
    originalSize_ = rect.size;
    capInsets_ = capInsets;
    // Needs originalSize_ and capInsets_ already set, and must run before rebuildQuads, which
    // reads the insets.
    insetsFromCapInsets();
    // The base version is called on purpose: the override would rebuild the quads here, and they
    // are rebuilt below anyway.
    Node::setContentSize(originalSize_);
    updateColor();
    rebuildQuads();
    return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (frame == nullptr) {
        return;
    }
    // A copy, because updateWithSprite overwrites the content size with the new picture's size. If
    // either side is zero, the picture's size stands.
    Size keep = getContentSize();
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    if (sprite == nullptr) {
        return;
    }
    updateWithSprite(sprite, frame->getRect(), frame->isRotated(), capInsets);
    if (keep.width > 0 && keep.height > 0) {
        setContentSize(keep);
    }
}

Texture2D* Scale9Sprite::getTexture() const {
    return sprite_ ? sprite_->getTexture() : nullptr;
}

void Scale9Sprite::insetsFromCapInsets() {
    float w = originalSize_.width, h = originalSize_.height;
    // A zero rectangle gives thirds: a 90 by 60 picture gets side insets of 30 and top and bottom
    // insets of 20. A rectangle without size but with an origin does not count as zero and is used
    // below.
    if (capInsets_.size.width <= 0 && capInsets_.size.height <= 0 && capInsets_.origin == Vec2()) {
        insetLeft_ = insetRight_ = w / 3;
        insetTop_ = insetBottom_ = h / 3;
        return;
    }
    // Left and top are clamped first because they bound right and bottom, so opposite insets
    // cannot add up to more than the picture. For a width of 100 and a centre from x 30 with width
    // 50, left is 30 and right is 100 - 80 = 20.
    insetLeft_ = std::clamp(capInsets_.origin.x, 0.0f, w);
    insetTop_ = std::clamp(capInsets_.origin.y, 0.0f, h);
    insetRight_ = std::clamp(w - capInsets_.getMaxX(), 0.0f, w - insetLeft_);
    insetBottom_ = std::clamp(h - capInsets_.getMaxY(), 0.0f, h - insetTop_);
}

void Scale9Sprite::setCapInsets(const Rect& insets) {
    capInsets_ = insets;
    insetsFromCapInsets();
    rebuildQuads();
}

void Scale9Sprite::setInsetLeft(float v) {
    insetLeft_ = v;
    // Derives the centre rectangle from all four insets, so getCapInsets agrees with them. With a
    // picture width of 100, left 30 and right 20, the centre is 50 wide.
    capInsets_ = Rect(insetLeft_, insetTop_, originalSize_.width - insetLeft_ - insetRight_,
                      originalSize_.height - insetTop_ - insetBottom_);
    rebuildQuads();
}

void Scale9Sprite::setInsetTop(float v) {
    insetTop_ = v;
    // Passing the current left inset leaves it unchanged and reuses the recalculation and rebuild
    // there; the right and bottom setters do the same.
    setInsetLeft(insetLeft_);
}

void Scale9Sprite::setInsetRight(float v) {
    insetRight_ = v;
    setInsetLeft(insetLeft_);
}

void Scale9Sprite::setInsetBottom(float v) {
    insetBottom_ = v;
    setInsetLeft(insetLeft_);
}

void Scale9Sprite::setScale9Enabled(bool enabled) {
    scale9Enabled_ = enabled;
    rebuildQuads();
}

void Scale9Sprite::setContentSize(const Size& size) {
    // The base must store the size first, since rebuildQuads reads it through getContentSize.
    Node::setContentSize(size);
    rebuildQuads();
}

void Scale9Sprite::setState(State state) {
    // No rebuild is needed: the state just selects the program in draw.
    state_ = state;
}

void Scale9Sprite::setFlippedX(bool flipped) {
    flippedX_ = flipped;
    rebuildQuads();
}

void Scale9Sprite::setFlippedY(bool flipped) {
    flippedY_ = flipped;
    rebuildQuads();
}

bool Scale9Sprite::isOpacityModifyRGB() const {
    Texture2D* texture = getTexture();
    // No texture counts as premultiplied, the same choice Sprite makes.
    return texture == nullptr || texture->hasPremultipliedAlpha();
}

// Recomputes the whole layout from four cut lines per axis, once in picture pixels (src) and once
// in node units (dst). A 90 wide picture with side insets of 30, shown 200 wide, has src cuts 0,
// 30, 60, 90 and dst cuts 0, 30, 170, 200.
void Scale9Sprite::rebuildQuads() {
    // Cleared before the checks, so a missing texture or an empty size leaves nothing to draw
    // instead of an old layout.
    quads_.clear();
    Texture2D* texture = getTexture();
    const Size& size = getContentSize();
    if (texture == nullptr || size.width <= 0 || size.height <= 0 || originalSize_.width <= 0 ||
        originalSize_.height <= 0) {
        return;
    }
    const Rect& rect = sprite_->getTextureRect();
    bool rotated = sprite_->isTextureRectRotated();
    float tw = float(texture->getPixelsWide()), th = float(texture->getPixelsHigh());
    // Picture point (x from left, y from top) -> texture coordinate. A rotated frame is stored
    // turned clockwise: its left edge runs along the stored top edge.
    auto uvAt = [&](float px, float py, float* u, float* v) {
        // For a 40 by 20 picture stored rotated at (100, 50), the top left corner reads texel
        // (120, 50) and the bottom left corner (100, 50). The rectangle's size is that of the
        // upright picture.
        if (rotated) {
            *u = (rect.origin.x + (rect.size.height - py)) / tw;
            *v = (rect.origin.y + px) / th;
        } else {
            *u = (rect.origin.x + px) / tw;
            *v = (rect.origin.y + py) / th;
        }
    };
    float w = originalSize_.width, h = originalSize_.height;
    float srcX[4], srcY[4], dstX[4], dstY[4];
    if (scale9Enabled_) {
        srcX[0] = 0;
        srcX[1] = insetLeft_;
        srcX[2] = w - insetRight_;
        srcX[3] = w;
        srcY[0] = 0;  // from the top
        srcY[1] = insetTop_;
        srcY[2] = h - insetBottom_;
        srcY[3] = h;
        float cols[3], rows[3];
        splitLength(size.width, insetLeft_, insetRight_, cols);
        splitLength(size.height, insetTop_, insetBottom_, rows);  // top, middle, bottom
        dstX[0] = 0;
        dstX[1] = cols[0];
        dstX[2] = cols[0] + cols[1];
        dstX[3] = size.width;
        // Node y grows upwards while picture y grows downwards, so these cuts fall from the full
        // height to 0 as srcY rises.
        dstY[0] = size.height;  // the picture's top row lands at the top
        dstY[1] = size.height - rows[0];
        dstY[2] = rows[2];
        dstY[3] = 0;
    } else {
        // Doubled cuts give the outer rows and columns no extent, so the loop below emits the
        // middle cell alone, covering the whole picture.
        srcX[0] = srcX[1] = 0;
        srcX[2] = srcX[3] = w;
        srcY[0] = srcY[1] = 0;
        srcY[2] = srcY[3] = h;
        dstX[0] = dstX[1] = 0;
        dstX[2] = dstX[3] = size.width;
        dstY[0] = dstY[1] = size.height;
        dstY[2] = dstY[3] = 0;
    }
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Drops cells without extent, such as the middle when the caps fill the length. The y
            // difference is reversed because dstY falls, and the test comes before flipping, which
            // would turn the signs round.
            if (srcX[col + 1] - srcX[col] <= 0 || srcY[row + 1] - srcY[row] <= 0 ||
                dstX[col + 1] - dstX[col] <= 0 || dstY[row] - dstY[row + 1] <= 0) {
                continue;
            }
            Quad q;
            float x0 = dstX[col], x1 = dstX[col + 1];
            float yTop = dstY[row], yBottom = dstY[row + 1];
            // Mirrors positions and leaves texture coordinates alone. At width 200, a left cap
            // from 0 to 30 moves to 200 and 170, so it lands on the right with its image reversed.
            if (flippedX_) {
                x0 = size.width - x0;
                x1 = size.width - x1;
            }
            if (flippedY_) {
                yTop = size.height - yTop;
                yBottom = size.height - yBottom;
            }
            q.tl.x = q.bl.x = x0;
            q.tr.x = q.br.x = x1;
            q.tl.y = q.tr.y = yTop;
            q.bl.y = q.br.y = yBottom;
            uvAt(srcX[col], srcY[row], &q.tl.u, &q.tl.v);
            uvAt(srcX[col + 1], srcY[row], &q.tr.u, &q.tr.v);
            uvAt(srcX[col], srcY[row + 1], &q.bl.u, &q.bl.v);
            uvAt(srcX[col + 1], srcY[row + 1], &q.br.u, &q.br.v);
            quads_.push_back(q);
        }
    }
    // The quads are new and still need the node's current colour and opacity.
    updateColor();
}

void Scale9Sprite::updateColor() {
    const Color3B& c = getDisplayedColor();
    uint8_t a = getDisplayedOpacity();
    Color4B color(c.r, c.g, c.b, a);
    if (isOpacityModifyRGB()) {
        // Premultiplied textures need the colour scaled by opacity too: 200 at opacity 128 becomes
        // 100, as the integer division drops the fraction.
        color = Color4B(uint8_t(c.r * a / 255), uint8_t(c.g * a / 255), uint8_t(c.b * a / 255), a);
    }
    for (Quad& q : quads_) {
        q.tl.color = q.tr.color = q.bl.color = q.br.color = color;
    }
}

void Scale9Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (renderer == nullptr || quads_.empty()) {
        return;
    }
    // A null program stands for the standard textured one.
    Program* program = state_ == State::GRAY
                           ? ProgramCache::getInstance().getProgram(ProgramCache::GRAY)
                           : nullptr;
    renderer->addQuads(getGlobalZOrder(), Material{getTexture(), program, blend_}, quads_.data(),
                       quads_.size(), transform);
}

}  // namespace engine
