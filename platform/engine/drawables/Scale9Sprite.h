#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/drawables/Sprite.h"
#include "engine/renderer/Vertex.h"
#include "engine/scene/Node.h"

namespace engine {

class SpriteFrame;
class Texture2D;

// A nine-slice picture: the corners keep their size, the edges stretch along one axis and the
// centre along both, to fill the content size. Cap insets are the centre rectangle in picture
// pixels (x from the left, y from the top); a zero rectangle means the middle third. With
// nine-slice off, the whole picture stretches to the content size.
class Scale9Sprite : public Node {
public:
    enum class State { NORMAL, GRAY };

    static Scale9Sprite* create();
    // Null (with one log line) when the file cannot be loaded.
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame,
                                               const Rect& capInsets = Rect::ZERO);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name,
                                                   const Rect& capInsets = Rect::ZERO);

    bool init() override;
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
    virtual bool initWithSpriteFrameName(const std::string& name,
                                         const Rect& capInsets = Rect::ZERO);
    // Takes texture, rectangle and rotation of `sprite`; the content size becomes the picture's
    // size. setSpriteFrame keeps a content size already set.
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated,
                                  const Rect& capInsets);
    virtual void setSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);

    // The sprite holding the picture (not a child; it is not drawn itself).
    Sprite* getSprite() const { return sprite_.get(); }
    Texture2D* getTexture() const;
    // Size of the picture (the content size a fresh nine-slice sprite gets).
    Size getOriginalSize() const { return originalSize_; }

    void setCapInsets(const Rect& insets);
    const Rect& getCapInsets() const { return capInsets_; }
    void setInsetLeft(float v);
    void setInsetTop(float v);
    void setInsetRight(float v);
    void setInsetBottom(float v);
    float getInsetLeft() const { return insetLeft_; }
    float getInsetTop() const { return insetTop_; }
    float getInsetRight() const { return insetRight_; }
    float getInsetBottom() const { return insetBottom_; }

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9Enabled_; }
    void setContentSize(const Size& size) override;
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return getContentSize(); }

    void setState(State state);
    State getState() const { return state_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }
    bool isOpacityModifyRGB() const override;

    // The quads of the last layout (for tests and clones).
    const std::vector<Quad>& getQuads() const { return quads_; }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    friend class engine::Creator;
    Scale9Sprite() = default;
    void updateColor() override;
    void rebuildQuads();
    void insetsFromCapInsets();

    RefPtr<Sprite> sprite_;
    Rect capInsets_;  // as given (zero = middle third)
    float insetLeft_ = 0;
    float insetTop_ = 0;
    float insetRight_ = 0;
    float insetBottom_ = 0;
    Size originalSize_;
    bool scale9Enabled_ = true;
    bool flippedX_ = false;
    bool flippedY_ = false;
    State state_ = State::NORMAL;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    std::vector<Quad> quads_;
};

}  // namespace engine
