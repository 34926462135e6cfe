#pragma once

#include <string>

#include "engine/base/Color.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Vertex.h"
#include "engine/scene/Node.h"

namespace engine {

class Program;
class SpriteFrame;
class Texture2D;

// A textured rectangle: a whole texture, a rectangle of it, or a sprite-sheet frame (trimmed,
// maybe rotated). The content size is the untrimmed size. With a premultiplied texture, colour
// is scaled by opacity and the default blend is (one, one minus source alpha); with straight
// colour it is (source alpha, one minus source alpha). Without a texture it draws its rectangle
// in its colour.
class Sprite : public Node {
public:
    static Sprite* create();
    // Null (with one log line) when the file cannot be loaded. A picture that a loaded picture
    // atlas holds (SpriteFrameCache::addPictureAtlas) shows its atlas frame, here and in
    // initWithFile and setTexture by name, so pictures drawn together batch.
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // Null when the sprite-frame cache has no such frame.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name);

    // Keeps the rectangle when the size matches, else takes the whole new texture.
    virtual void setTexture(Texture2D* texture);
    virtual void setTexture(const std::string& filename);
    Texture2D* getTexture() const { return texture_; }

    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }
    // Centre offset of the trimmed picture, as the frame gives it.
    const Vec2& getOffsetPosition() const { return offsetPosition_; }

    virtual void setSpriteFrame(SpriteFrame* frame);
    virtual void setSpriteFrame(const std::string& name);
    // A new autoreleased frame of what the sprite shows now.
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;

    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    // Null means the standard textured program.
    void setProgram(Program* program);
    Program* getProgram() const { return program_; }

    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return opacityModifyRGB_; }

    // The untrimmed box; the picture keeps its size (scale the node to stretch it).
    void setContentSize(const Size& size) override;

    const Quad& getQuad() const { return quad_; }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    friend class engine::Creator;
    Sprite();
    ~Sprite() override;

    void updateColor() override;
    void updateBlendFromTexture();
    void updateQuadPositions();
    void updateQuadTexCoords();

    RefPtr<Texture2D> texture_;
    RefPtr<Program> program_;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    Rect rect_;
    bool rectRotated_ = false;
    Vec2 unflippedOffset_;  // frame offset as given
    Vec2 offsetPosition_;
    bool flippedX_ = false;
    bool flippedY_ = false;
    bool opacityModifyRGB_ = true;
    Quad quad_;
};

}  // namespace engine
