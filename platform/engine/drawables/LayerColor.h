#pragma once

#include "engine/base/Color.h"
#include "engine/renderer/Vertex.h"
#include "engine/scene/Layer.h"

namespace engine {

class Renderer;

// A filled rectangle of the layer's content size in its colour and opacity. Colour is straight
// (not premultiplied), so the default blend is (source alpha, one minus source alpha).
class LayerColor : public Layer {
public:
    static LayerColor* create();
    // Win-size content.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);
    void setContentSize(const Size& size) override;

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    friend class engine::Creator;
    LayerColor() = default;
    void updateColor() override;
    void updatePositions();

    BlendFunc blend_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    Quad quad_;
};

}  // namespace engine
