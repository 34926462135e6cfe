#pragma once

#include <string>

#include "engine/drawables/Sprite.h"
#include "zt/ZTBase.h"
#include "zt/ZTProtectedNode.h"

namespace engine {
class SpriteFrame;
class Texture2D;
}  // namespace engine

// An image node that knows its file: it may be made without loading its texture (showing the
// placeholder "base/none.png") and load or unload it later, at once or in the background; it
// swaps in pressed / selected / disabled pictures by file-name suffix; and it can carry a
// protected node drawn right above its own image, below its non-negative children.
class ZTSprite : public engine::Sprite, public ZTBase {
public:
    // The picture a lazy or unloaded sprite shows.
    static constexpr const char* kPlaceholderFile = "base/none.png";

    static ZTSprite* create();
    // Null when the file cannot be loaded.
    static ZTSprite* create(const char* file, bool premultiplied = true);
    static ZTSprite* spriteWithFile(const char* file) { return create(file, true); }
    static ZTSprite* createWithSpriteFrame(engine::SpriteFrame* frame);
    // Null when the sprite-frame cache has no such frame.
    static ZTSprite* createWithSpriteFrameName(const char* name);
    // Empty, marked as coming from a sprite frame: give it a frame name and load it later.
    static ZTSprite* createWithSpriteFrame();
    static ZTSprite* createWithTexture(engine::Texture2D* texture, const char* name = nullptr);
    // Shows the placeholder and remembers `file`; loadSpriteTexture brings the real picture.
    static ZTSprite* spriteWithoutLoad(const char* file);

    virtual void asyncLoadCallback(engine::Texture2D* texture, bool release);
    virtual void asyncLoadFailCallback();
    virtual void loadLazySpriteTexture();
    virtual bool initWithFile(const char* file, bool premultiplied);
    virtual bool initWithFile(const char* file, const engine::Rect& rect, bool premultiplied);
    virtual bool initWithSpriteFrameName(const char* name);
    // Shows the placeholder at the box of `file`'s picture, read from its PNG header without
    // decoding it, and remembers the file; loadSpriteTexture brings the picture. False (nothing
    // changed) when the file is not a readable PNG.
    bool initWithFileBoxOnly(const char* file);
    void loadSpriteTexture(bool async) override;
    virtual void loadSpriteTexture(const char* file, bool async, bool premultiplied);
    void loadSpriteTextureAddSuffix(const char* suffix, const char* text, bool async) override;
    void loadSpriteTextureRemoveSuffix(const char* suffix, bool async) override;
    void unloadSpriteTexture() override;
    engine::Size getContentScaleSize() override;
    engine::Rect getContentRectInWorld() override;
    engine::Rect getContentRectInNode() override;
    void setEnabled(bool enabled, bool recursive = false) override;
    ZTBase* clone(bool withTouch, bool cloneChildren) override;

    using engine::Sprite::initWithFile;
    using engine::Sprite::initWithSpriteFrameName;
    bool initWithSpriteFrame(engine::SpriteFrame* frame) override;

    const std::string& getSpriteFileName() const { return spriteFileName_; }
    void setSpriteFileName(const std::string& name) { spriteFileName_ = name; }
    bool isSpriteLoaded() const { return spriteLoaded_; }
    bool isFromSpriteFrame() const { return fromSpriteFrame_; }
    bool hasProtectedNode() const { return protectedNode_.has(); }
    // Made on first call: a plain node cascading colour and opacity.
    engine::Node* getProtectedNode();

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void cleanup() override;
    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform,
               uint32_t parentFlags) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const engine::Color3B& parentColor) override;
    void disableCascadeOpacity() override;
    void disableCascadeColor() override;

protected:
    friend class engine::Creator;
    ZTSprite();
    ~ZTSprite() override;
    int ztClassType() const override { return kInstanceSprite; }
    // Copies file name, flags, mixin, colours, blend, flips, protected and plain children.
    void cloneInto(ZTSprite* copy, bool withTouch, bool cloneChildren);
    // Keeps anchor, colour, opacity and flips across a re-initialisation.
    bool reinitKeepingLook(const std::function<bool()>& init);

    std::string spriteFileName_;
    bool spriteLoaded_ = true;
    bool fromSpriteFrame_ = false;
    ZTProtectedNode protectedNode_{this};
};
