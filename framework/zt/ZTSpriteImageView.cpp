/*
 * Shows a picture through a Scale9Sprite child of the protected node, while the view itself draws
 * nothing. Loading fills that image and then runs loadTextureAfter, which reapplies the view's
 * settings and sets the content size; setContentSize in turn calls refreshScale9Sprite to fit the
 * image. init must run before a file is loaded, since it makes the image. The view keeps its own
 * copy of the nine-slice flag and cap insets because the image is replaced on later loads.
 */
#include "zt/ZTSpriteImageView.h"

#include "engine/image/Image.h"

using engine::Rect;
using engine::Scale9Sprite;
using engine::Size;

namespace {

// Nine-slice loads of straight-colour pictures turn premultiplied loading off for one load.
bool initImage(Scale9Sprite* image, const char* file, const Rect* rect, bool premultiplied) {
    engine::StraightAlphaScope scope(premultiplied);
    return rect != nullptr ? image->initWithFile(file, *rect, image->getCapInsets())
                           : image->initWithFile(file);
}

}  // namespace

ZTSpriteImageView* ZTSpriteImageView::create() {
    return engine::create<ZTSpriteImageView>();
}

ZTSpriteImageView* ZTSpriteImageView::create(const char* file, bool premultiplied) {
    return engine::create<ZTSpriteImageView>([&](ZTSpriteImageView& view) {
        return file != nullptr && view.initWithFile(file, premultiplied);
    });
}

ZTSpriteImageView* ZTSpriteImageView::createWithoutLoad(const char* file, const Size& size) {
    return engine::create<ZTSpriteImageView>([&](ZTSpriteImageView& view) {
        if (!view.init()) {
            return false;
        }
        view.spriteFileName_ = file != nullptr ? file : "";
        // One non-zero side is enough to count as a given size. Keeping is switched on before the
        // size is set, and the placeholder loaded below then cannot change it; without a size the
        // view takes the placeholder's.
        if (size.width != 0 || size.height != 0) {
            view.keepContentSize_ = true;
            view.setContentSize(size);
        }
        view.loadLazySpriteTexture();
        return true;
    });
}

bool ZTSpriteImageView::init() {
    if (!ZTSprite::init()) {
        return false;
    }
    initScale9Sprite();
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void ZTSpriteImageView::draw(engine::Renderer*, const engine::Mat4&, uint32_t) {
    // The picture is the nine-slice image in the protected node; the sprite itself shows nothing.
}

void ZTSpriteImageView::initScale9Sprite() {
    // scale9Image_ is a plain pointer to a child of the protected node. Removing the child may
    // destroy it, so the pointer is cleared at once.
    if (scale9Image_ != nullptr) {
        scale9Image_->removeFromParent();
        scale9Image_ = nullptr;
    }
    scale9Image_ = Scale9Sprite::create();
    // A zero anchor puts the image's corner on the protected node's origin, so it covers the
    // view's box from (0, 0).
    scale9Image_->setAnchorPoint(engine::Vec2::ZERO);
    scale9Image_->setScale9Enabled(scale9Enabled_);
    scale9Image_->setCapInsets(capInsets_);
    scale9Image_->setCascadeColorEnabled(true);
    scale9Image_->setCascadeOpacityEnabled(true);
    getProtectedNode()->addChild(scale9Image_);
}

bool ZTSpriteImageView::initWithFile(const char* file, bool premultiplied) {
    // init runs first because it creates the scale9Image_ used below, and it replaces any image
    // from an earlier call.
    if (!init() || file == nullptr) {
        return false;
    }
    if (!initImage(scale9Image_, file, nullptr, premultiplied)) {
        return false;
    }
    loadTextureAfter(file);
    return true;
}

bool ZTSpriteImageView::initWithFile(const char* file, const Rect& rect, bool premultiplied) {
    if (!init() || file == nullptr) {
        return false;
    }
    if (!initImage(scale9Image_, file, &rect, premultiplied)) {
        return false;
    }
    loadTextureAfter(file);
    return true;
}

bool ZTSpriteImageView::keptSizeSticks() const {
    return keepContentSize_ && (keptContentSize_.width != 0 || keptContentSize_.height != 0);
}

void ZTSpriteImageView::loadTextureAfter(const char* file) {
    spriteLoaded_ = true;
    spriteFileName_ = file != nullptr ? file : "";
    // A fresh image forgets the view's settings, its corner anchor too.
    scale9Image_->setAnchorPoint(engine::Vec2::ZERO);
    scale9Image_->setScale9Enabled(scale9Enabled_);
    scale9Image_->setCapInsets(capInsets_);
    // A kept size is passed in again only to refit the new image. Otherwise the picture's own size
    // is used, and with keeping on but no size stored yet, that becomes the kept one.
    if (keptSizeSticks()) {
        setContentSize(keptContentSize_);
    } else {
        setContentSize(scale9Image_->getOriginalSize());
    }
    // The image itself stays white and opaque; tint and opacity reach it from the view by
    // cascading, so they are not applied twice.
    scale9Image_->setColor(engine::Color3B::WHITE);
    scale9Image_->setOpacity(255);
}

// The image may not exist yet if this is called before init; then only the flag changes. A kept
// size survives the placeholder, as setContentSize refuses the new one.
void ZTSpriteImageView::loadLazySpriteTexture() {
    if (scale9Image_ != nullptr) {
        scale9Image_->initWithFile(kPlaceholderFile);
        scale9Image_->setAnchorPoint(engine::Vec2::ZERO);
        setContentSize(scale9Image_->getOriginalSize());
    }
    spriteLoaded_ = false;
}

// Each load replaces the image, so a pointer taken earlier from getScale9Sprite must not be used
// after it.
void ZTSpriteImageView::loadSpriteTexture(bool) {
    if (spriteLoaded_) {
        return;
    }
    // Always at once: nine-slice images have no background load.
    initScale9Sprite();
    scale9Image_->initWithFile(spriteFileName_);
    loadTextureAfter(spriteFileName_.c_str());
}

// The base stores the name and clears spriteLoaded_, then calls the virtual flag form, which lands
// in the override above.
void ZTSpriteImageView::loadSpriteTexture(const char* file, bool async, bool premultiplied) {
    ZTSprite::loadSpriteTexture(file, async, premultiplied);
}

// The texture is not used, as the picture lives in the nine-slice image, but a reference handed
// over with release is still given back.
void ZTSpriteImageView::asyncLoadCallback(engine::Texture2D*, bool release) {
    if (release) {
        this->release();
    }
}

void ZTSpriteImageView::setContentSize(const Size& size) {
    // With 200x100 kept, a call with 300x300 leaves the view at 200x100. The size is recorded even
    // while keeping is off, so switching it on later freezes the current size.
    if (!keptSizeSticks()) {
        keptContentSize_ = size;
        ZTSprite::setContentSize(size);
    }
    refreshScale9Sprite();
}

void ZTSpriteImageView::refreshScale9Sprite() {
    if (scale9Image_ == nullptr) {
        return;
    }
    const Size& size = getContentSize();
    // Nine-slice mode stretches by content size, so a scale left by the other mode must go back to
    // 1.
    if (scale9Enabled_) {
        scale9Image_->setScale(1.0f);
        scale9Image_->setContentSize(size);
        return;
    }
    Size natural = scale9Image_->getOriginalSize();
    scale9Image_->setContentSize(natural);
    // A 50x50 picture in a 200x100 view is scaled by 4 and 2. A picture with a zero side skips the
    // division and leaves the scale as it was.
    if (natural.width != 0 && natural.height != 0) {
        scale9Image_->setScale(size.width / natural.width, size.height / natural.height);
    }
}

void ZTSpriteImageView::setScale9Enabled(bool enabled) {
    scale9Enabled_ = enabled;
    if (scale9Image_ != nullptr) {
        scale9Image_->setScale9Enabled(enabled);
    }
    refreshScale9Sprite();
}

void ZTSpriteImageView::setCapInsets(const Rect& insets) {
    capInsets_ = insets;
    if (scale9Image_ != nullptr) {
        scale9Image_->setCapInsets(insets);
    }
}

// The image does the drawing, so the blend has to reach it too.
void ZTSpriteImageView::setBlendFunc(const engine::BlendFunc& blend) {
    ZTSprite::setBlendFunc(blend);
    if (scale9Image_ != nullptr) {
        scale9Image_->setBlendFunc(blend);
    }
}

void ZTSpriteImageView::setGrayEnabled(bool on, bool recursive) {
    if (scale9Image_ != nullptr) {
        scale9Image_->setState(on ? Scale9Sprite::State::GRAY : Scale9Sprite::State::NORMAL);
    }
    ZTSprite::setGrayEnabled(on, recursive);
}

ZTBase* ZTSpriteImageView::clone(bool withTouch, bool cloneChildren) {
    auto* copy = engine::create<ZTSpriteImageView>([this](ZTSpriteImageView& made) {
        made.keepContentSize_ = keepContentSize_;
        if (!made.init()) {
            return false;
        }
        if (spriteFileName_.empty()) {
            return true;
        }
        // Copied after init, so a size set while init runs cannot overwrite the kept one.
        made.keptContentSize_ = keptContentSize_;
        made.scale9Enabled_ = scale9Enabled_;
        made.capInsets_ = capInsets_;
        made.spriteFileName_ = spriteFileName_;
        if (!spriteLoaded_) {
            made.loadLazySpriteTexture();
            return true;
        }
        // Unlike the base clone, this loads the picture again by name; a failure makes the whole
        // clone null.
        if (!made.scale9Image_->initWithFile(spriteFileName_)) {
            return false;
        }
        made.loadTextureAfter(spriteFileName_.c_str());
        return true;
    });
    if (copy == nullptr) {
        return nullptr;
    }
    // The clone takes our size whatever its picture says.
    copy->keepContentSize_ = false;
    copy->setContentSize(getContentSize());
    copy->keepContentSize_ = keepContentSize_;
    copyProperties(this, copy, withTouch);
    copy->setNormalFileName(getNormalFileName());
    copy->setDisabledSpriteSuffix(getDisabledSuffix(), getDisabledText().c_str());
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    copy->setBlendFunc(getBlendFunc());
    // These setters also serve a view without a file name, whose clone left the init step before
    // the fields were copied.
    copy->setCapInsets(capInsets_);
    copy->setScale9Enabled(scale9Enabled_);
    // Only the plain children are cloned. The clone's init has already made its own image in the
    // protected node, and copying that node would add a second.
    cloneSubNodes(this, copy, withTouch, cloneChildren);
    return copy;
}
