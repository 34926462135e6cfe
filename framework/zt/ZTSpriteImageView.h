#pragma once

#include "engine/drawables/Scale9Sprite.h"
#include "zt/ZTSprite.h"

// A ZTSprite whose picture is a nine-slice image held in the protected node, so it stretches to
// any content size. With keep content size on, the first non-zero size sticks whatever picture
// is loaded later.
class ZTSpriteImageView : public ZTSprite {
public:
    static ZTSpriteImageView* create();
    static ZTSpriteImageView* create(const char* file, bool premultiplied = true);
    // Shows the placeholder, remembers `file` (and the size, when given) and loads nothing.
    static ZTSpriteImageView* createWithoutLoad(const char* file,
                                                const engine::Size& size = engine::Size::ZERO);

    virtual void loadTextureAfter(const char* file);
    void setGrayEnabled(bool on, bool recursive = false) override;

    void asyncLoadCallback(engine::Texture2D* texture, bool release) override;
    void loadLazySpriteTexture() override;
    bool initWithFile(const char* file, bool premultiplied) override;
    bool initWithFile(const char* file, const engine::Rect& rect, bool premultiplied) override;
    void loadSpriteTexture(bool async) override;
    void loadSpriteTexture(const char* file, bool async, bool premultiplied) override;
    ZTBase* clone(bool withTouch, bool cloneChildren) override;
    bool init() override;
    void setContentSize(const engine::Size& size) override;
    void setBlendFunc(const engine::BlendFunc& blend);
    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9Enabled_; }
    void setCapInsets(const engine::Rect& insets);
    const engine::Rect& getCapInsets() const { return capInsets_; }
    void keepContentSize(bool keep) { keepContentSize_ = keep; }
    bool isKeepContentSize() const { return keepContentSize_; }
    // Fits the nine-slice image to the view's content size.
    void refreshScale9Sprite();
    // A fresh nine-slice image in the protected node (the old one goes).
    void initScale9Sprite();
    engine::Scale9Sprite* getScale9Sprite() const { return scale9Image_; }

protected:
    friend class engine::Creator;
    ZTSpriteImageView() = default;
    bool keptSizeSticks() const;

    engine::Scale9Sprite* scale9Image_ = nullptr;  // a child of the protected node
    bool scale9Enabled_ = false;
    engine::Rect capInsets_;
    bool keepContentSize_ = false;
    engine::Size keptContentSize_;
};
