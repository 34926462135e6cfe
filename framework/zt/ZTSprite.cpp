/*
 * Makes picture nodes and moves them between a placeholder and the real picture. The create
 * functions hand an init step to engine::create, and loading then turns on three shared fields:
 * spriteFileName_ says what to load, fromSpriteFrame_ says whether that name is a sprite frame,
 * and spriteLoaded_ stops a second load. The suffix methods work out a new name and pass it to the
 * file form of loadSpriteTexture, which clears spriteLoaded_ before the flag form does the work.
 * Picture swaps on a live sprite go through reinitKeepingLook, so its look survives. Lifecycle,
 * colour and drawing calls are passed on to protectedNode_ as well as to the engine sprite.
 */
#include "zt/ZTSprite.h"

#include <cstring>

#include "engine/data/FileUtils.h"
#include "engine/image/Image.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "zt/ZTUtils.h"

using engine::Color3B;
using engine::Node;
using engine::Rect;
using engine::StraightAlphaScope;
using engine::Texture2D;
using engine::Vec2;

namespace {

// Width and height from a PNG's IHDR chunk, which the format puts first; false otherwise.
bool readPngBox(const engine::Data& data, engine::Size* box) {
    static const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 8 signature bytes, 4 of chunk length, 4 of chunk type, then 4 each for width and height: 8 +
    // 4 + 4 + 4 + 4 = 24, so the type sits at 12, the width at 16 and the height at 20.
    constexpr size_t kHeaderBytes = 24;
    const uint8_t* bytes = data.data();
    // The size test has to come first: it keeps both memcmp calls and the later reads inside the
    // buffer, and an empty result from a failed read stops here.
    if (data.size() < kHeaderBytes || std::memcmp(bytes, kSignature, sizeof kSignature) != 0 ||
        std::memcmp(bytes + 12, "IHDR", 4) != 0) {
        return false;
    }
    // PNG integers are big-endian: bytes 00 00 01 40 give 256 + 64 = 320. Each byte is widened to
    // uint32_t before the shift, so a high bit never lands in the sign of an int.
    auto word = [bytes](size_t at) {
        return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) |
               (uint32_t(bytes[at + 2]) << 8) | uint32_t(bytes[at + 3]);
    };
    // Sides from 1 to 32768 pass. The bound also keeps the conversion to float below exact.
    constexpr uint32_t kMaxSide = 1u << 15;
    const uint32_t width = word(16);
    const uint32_t height = word(20);
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
        return false;
    }
    *box = engine::Size(float(width), float(height));
    return true;
}

}  // namespace

ZTSprite::ZTSprite() {
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

ZTSprite::~ZTSprite() = default;

// A subclass reaches these through its own create functions; the sprite's constructor is
// protected.
ZTSprite* ZTSprite::create() {
    return engine::create<ZTSprite>();
}

ZTSprite* ZTSprite::create(const char* file, bool premultiplied) {
    return engine::create<ZTSprite>([&](ZTSprite& sprite) {
        return file != nullptr && sprite.initWithFile(file, premultiplied);
    });
}

ZTSprite* ZTSprite::createWithSpriteFrame(engine::SpriteFrame* frame) {
    return engine::create<ZTSprite>(
        [frame](ZTSprite& sprite) { return sprite.initWithSpriteFrame(frame); });
}

ZTSprite* ZTSprite::createWithSpriteFrameName(const char* name) {
    return engine::create<ZTSprite>([name](ZTSprite& sprite) {
        return name != nullptr && sprite.initWithSpriteFrameName(name);
    });
}

// spriteLoaded_ keeps its initial true here, so loadSpriteTexture(bool) alone returns at once. The
// form taking a name clears the flag and then looks the name up among the sprite frames.
ZTSprite* ZTSprite::createWithSpriteFrame() {
    return engine::create<ZTSprite>([](ZTSprite& sprite) {
        const bool ok = sprite.init();
        sprite.fromSpriteFrame_ = true;
        return ok;
    });
}

// The name is only recorded, not loaded. It gives the suffix methods and a load after
// unloadSpriteTexture something to work from.
ZTSprite* ZTSprite::createWithTexture(Texture2D* texture, const char* name) {
    return engine::create<ZTSprite>([texture, name](ZTSprite& sprite) {
        const bool ok = sprite.initWithTexture(texture);
        if (name != nullptr) {
            sprite.spriteFileName_ = name;
        }
        return ok;
    });
}

ZTSprite* ZTSprite::spriteWithoutLoad(const char* file) {
    return engine::create<ZTSprite>([file](ZTSprite& sprite) {
        if (!sprite.init()) {
            return false;
        }
        sprite.spriteFileName_ = file != nullptr ? file : "";
        sprite.loadLazySpriteTexture();
        return true;
    });
}

// ---- Texture loading -------------------------------------------------------------------------

bool ZTSprite::reinitKeepingLook(const std::function<bool()>& init) {
    // The look is read before init runs, because a re-initialisation may reset it, and is put back
    // even when init fails. Content size is left out on purpose of the swap: it follows whatever
    // init sets.
    Vec2 anchor = getAnchorPoint();
    Color3B color = getColor();
    uint8_t opacity = getOpacity();
    bool flipX = isFlippedX();
    bool flipY = isFlippedY();
    bool ok = init();
    setAnchorPoint(anchor);
    setColor(color);
    setOpacity(opacity);
    setFlippedX(flipX);
    setFlippedY(flipY);
    return ok;
}

// Name and flag are set before the load, so they stay set when it fails. The scope object lives
// until the return and therefore covers the whole engine load.
bool ZTSprite::initWithFile(const char* file, bool premultiplied) {
    spriteLoaded_ = true;
    spriteFileName_ = file != nullptr ? file : "";
    StraightAlphaScope scope(premultiplied);
    return engine::Sprite::initWithFile(spriteFileName_);
}

bool ZTSprite::initWithFile(const char* file, const Rect& rect, bool premultiplied) {
    spriteLoaded_ = true;
    spriteFileName_ = file != nullptr ? file : "";
    StraightAlphaScope scope(premultiplied);
    return engine::Sprite::initWithFile(spriteFileName_, rect);
}

// The header is checked before any member changes, which is what leaves the sprite untouched on
// false.
bool ZTSprite::initWithFileBoxOnly(const char* file) {
    engine::Size box;
    if (file == nullptr || *file == '\0' ||
        !readPngBox(engine::FileUtils::getInstance()->getDataFromFile(file), &box)) {
        return false;
    }
    spriteFileName_ = file;
    loadLazySpriteTexture();
    // Comes after the placeholder is in, so that the placeholder's own size cannot replace the
    // box.
    setContentSize(box);
    return true;
}

bool ZTSprite::initWithSpriteFrameName(const char* name) {
    spriteFileName_ = name != nullptr ? name : "";
    return engine::Sprite::initWithSpriteFrameName(spriteFileName_);
}

bool ZTSprite::initWithSpriteFrame(engine::SpriteFrame* frame) {
    spriteLoaded_ = true;
    fromSpriteFrame_ = true;
    return engine::Sprite::initWithSpriteFrame(frame);
}

// spriteFileName_ is left alone, and with spriteLoaded_ false the next loadSpriteTexture can bring
// that file back.
void ZTSprite::loadLazySpriteTexture() {
    reinitKeepingLook([this] { return engine::Sprite::initWithFile(kPlaceholderFile); });
    spriteLoaded_ = false;
}

// A null texture leaves the current picture in place. The release comes last because it may drop
// the final reference and destroy the sprite, so no member may be touched after it.
void ZTSprite::asyncLoadCallback(Texture2D* texture, bool release) {
    if (texture != nullptr) {
        reinitKeepingLook([this, texture] { return engine::Sprite::initWithTexture(texture); });
    }
    if (release) {
        this->release();
    }
}

void ZTSprite::asyncLoadFailCallback() {}

// Tries the sources in order: a sprite frame by name for frame sprites, otherwise a picture held
// by an atlas, then the texture cache. spriteLoaded_ ends up true even when nothing was found, so
// a missing picture is not asked for again until the sprite is unloaded or given a name.
void ZTSprite::loadSpriteTexture(bool async) {
    if (spriteLoaded_) {
        return;
    }
    // The engine's initWithSpriteFrame is called by its qualified name here and in the atlas
    // branch. That bypasses the override in this class, so a plain file found in an atlas does not
    // turn into a frame sprite.
    if (fromSpriteFrame_) {
        engine::SpriteFrame* frame =
            engine::SpriteFrameCache::getInstance().getSpriteFrameByName(spriteFileName_);
        if (frame != nullptr) {
            reinitKeepingLook([this, frame] { return engine::Sprite::initWithSpriteFrame(frame); });
        }
    } else if (engine::SpriteFrame* picture =
                   engine::SpriteFrameCache::getInstance().getPictureFrame(spriteFileName_)) {
        // A picture an atlas holds is there already.
        reinitKeepingLook([this, picture] { return engine::Sprite::initWithSpriteFrame(picture); });
    } else if (async) {
        // The callback holds the sprite, so it outlives the background load, and lets it go
        // when the cache answers or drops the request.
        spriteLoaded_ = true;
        engine::RefPtr<ZTSprite> self(this);
        engine::TextureCache::getInstance().addImageAsync(spriteFileName_, [self](Texture2D* t) {
            // release is false because the captured RefPtr already keeps the sprite alive; passing
            // true would give up a reference that nobody took.
            if (t != nullptr) {
                self->asyncLoadCallback(t, false);
            } else {
                self->asyncLoadFailCallback();
            }
        });
    } else {
        asyncLoadCallback(engine::TextureCache::getInstance().addImage(spriteFileName_), false);
    }
    spriteLoaded_ = true;
}

// Clearing spriteLoaded_ forces the load even if the same name is showing. fromSpriteFrame_ is not
// changed, so for a frame sprite `file` is read as a frame name.
void ZTSprite::loadSpriteTexture(const char* file, bool async, bool premultiplied) {
    spriteFileName_ = file != nullptr ? file : "";
    spriteLoaded_ = false;
    // The scope ends when this method returns, while a background load may still be running, so
    // straight-colour loading is asked for only when both premultiplied and async are false.
    StraightAlphaScope scope(premultiplied || async);
    loadSpriteTexture(async);
}

void ZTSprite::loadSpriteTextureAddSuffix(const char* suffix, const char* text, bool async) {
    if (suffix == nullptr) {
        return;
    }
    // A leading '|' means that text is a whole file name rather than a part to add. With "a.png"
    // showing, text "b.png" stores "a.png" as the normal name and loads "b.png"; a further "c.png"
    // leaves "a.png" stored, so the way back still leads to the first picture.
    if (suffix[0] == '|') {
        if (text == nullptr || text[0] == '\0') {
            return;
        }
        // Without a normal file name the way back would be lost: remember the current file.
        if (getNormalFileName().empty()) {
            setNormalFileName(spriteFileName_);
        }
        loadSpriteTexture(text, async, true);
        return;
    }
    if (spriteFileName_.empty()) {
        return;
    }
    std::string name = ZTUtils::addFileSuffix(spriteFileName_, suffix, text != nullptr ? text : "");
    // An unchanged name needs no load; without this test the file form would load the same picture
    // again.
    if (name != spriteFileName_) {
        loadSpriteTexture(name.c_str(), async, true);
    }
}

void ZTSprite::loadSpriteTextureRemoveSuffix(const char* suffix, bool async) {
    if (suffix == nullptr) {
        return;
    }
    // The '|' form has no suffix to strip and goes back to the stored normal name. It does nothing
    // when no name is stored or that picture is already the current one.
    if (suffix[0] == '|') {
        if (!getNormalFileName().empty() && getNormalFileName() != spriteFileName_) {
            loadSpriteTexture(getNormalFileName().c_str(), async, true);
        }
        return;
    }
    if (spriteFileName_.empty()) {
        return;
    }
    std::string name = ZTUtils::removeFileSuffix(spriteFileName_, suffix);
    if (name != spriteFileName_) {
        loadSpriteTexture(name.c_str(), async, true);
    }
}

void ZTSprite::unloadSpriteTexture() {
    if (!spriteLoaded_) {
        return;
    }
    Vec2 anchor = getAnchorPoint();
    loadLazySpriteTexture();
    // loadLazySpriteTexture is virtual and an override need not use reinitKeepingLook, so the
    // anchor is restored here as well.
    setAnchorPoint(anchor);
}

// The swap loads at once, not in the background. A null disabled suffix means the sprite keeps one
// picture for both states.
void ZTSprite::setEnabled(bool enabled, bool recursive) {
    ZTBase::setEnabled(enabled, recursive);
    if (getDisabledSuffix() == nullptr) {
        return;
    }
    if (enabled) {
        loadSpriteTextureRemoveSuffix(getDisabledSuffix(), false);
    } else {
        loadSpriteTextureAddSuffix(getDisabledSuffix(), getDisabledText().c_str(), false);
    }
}

// ---- Rectangles ------------------------------------------------------------------------------

engine::Size ZTSprite::getContentScaleSize() {
    return ZTBase::getContentScaleSize();
}

Rect ZTSprite::getContentRectInWorld() {
    return ZTBase::getContentRectInWorld();
}

Rect ZTSprite::getContentRectInNode() {
    return ZTBase::getContentRectInNode();
}

// ---- Cloning ---------------------------------------------------------------------------------

void ZTSprite::cloneInto(ZTSprite* copy, bool withTouch, bool cloneChildren) {
    // Expects a copy that already has its picture. The flags are copied as they are, so the clone
    // of an unloaded sprite is unloaded too and can load its file by itself.
    copy->spriteFileName_ = spriteFileName_;
    copy->fromSpriteFrame_ = fromSpriteFrame_;
    copy->spriteLoaded_ = spriteLoaded_;
    copy->setContentSize(getContentSize());
    copyProperties(this, copy, withTouch);
    copy->setNormalFileName(getNormalFileName());
    copy->setDisabledSpriteSuffix(getDisabledSuffix(), getDisabledText().c_str());
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    copy->setBlendFunc(getBlendFunc());
    copy->setFlippedX(isFlippedX());
    copy->setFlippedY(isFlippedY());
    // Asks has() first because getProtectedNode makes the node on first call; without the test,
    // cloning would give both sprites an empty one.
    if (protectedNode_.has()) {
        cloneSubNodes(protectedNode_.node(), copy->getProtectedNode(), withTouch, cloneChildren);
    }
    cloneSubNodes(this, copy, withTouch, cloneChildren);
}

ZTBase* ZTSprite::clone(bool withTouch, bool cloneChildren) {
    // The clone shares the texture now showing, with its rectangle and rotation, so no file is
    // read and an atlas picture keeps its cut-out.
    auto* copy = engine::create<ZTSprite>([this](ZTSprite& made) {
        return texture_ != nullptr ? made.initWithTexture(texture_, rect_, rectRotated_)
                                   : made.init();
    });
    if (copy == nullptr) {
        return nullptr;
    }
    cloneInto(copy, withTouch, cloneChildren);
    return copy;
}

// ---- Protected node and lifecycle ------------------------------------------------------------

Node* ZTSprite::getProtectedNode() {
    return protectedNode_.get();
}

// The engine call does not cover the protected node, so this and the lifecycle methods below
// forward each event to it, after the sprite has handled its own.
void ZTSprite::onEnter() {
    doOnEnter();
    engine::Sprite::onEnter();
    protectedNode_.onEnter();
}

void ZTSprite::onEnterTransitionDidFinish() {
    engine::Sprite::onEnterTransitionDidFinish();
    protectedNode_.onEnterTransitionDidFinish();
}

void ZTSprite::onExit() {
    doOnExit();
    engine::Sprite::onExit();
    protectedNode_.onExit();
}

void ZTSprite::onExitTransitionDidStart() {
    engine::Sprite::onExitTransitionDidStart();
    protectedNode_.onExitTransitionDidStart();
}

void ZTSprite::cleanup() {
    engine::Sprite::cleanup();
    protectedNode_.cleanup();
}

void ZTSprite::visit(engine::Renderer* renderer, const engine::Mat4& parentTransform,
                     uint32_t parentFlags) {
    if (!protectedNode_.has()) {
        engine::Sprite::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // This path does not go through the engine's visit, so the visibility test and the parent
    // flags have to be handled here.
    if (!isVisible()) {
        return;
    }
    // Negative children, the picture, the protected node, then the other children.
    uint32_t flags = processParentFlags(parentTransform, parentFlags);
    protectedNode_.visitOwnerContent(renderer, flags);
}

// protectedNode_ is given no opacity of its own to apply, so the sprite's displayed value must be
// up to date before it is told. Colour below follows the same order.
void ZTSprite::updateDisplayedOpacity(uint8_t parentOpacity) {
    engine::Sprite::updateDisplayedOpacity(parentOpacity);
    protectedNode_.updateDisplayedOpacity();
}

void ZTSprite::updateDisplayedColor(const Color3B& parentColor) {
    engine::Sprite::updateDisplayedColor(parentColor);
    protectedNode_.updateDisplayedColor();
}

void ZTSprite::disableCascadeOpacity() {
    engine::Sprite::disableCascadeOpacity();
    protectedNode_.disableCascadeOpacity();
}

void ZTSprite::disableCascadeColor() {
    engine::Sprite::disableCascadeColor();
    protectedNode_.disableCascadeColor();
}
