#pragma once

#include "engine/drawables/LayerColor.h"

namespace engine {

// A rectangle shading from the start colour and opacity to the end ones along a vector (default
// (0, -1): start at the top, end at the bottom). With compressed interpolation (the default) the
// full range fits the rectangle for any direction; without it, diagonal vectors do not reach the
// pure colours at the corners. The layer's opacity scales both opacities.
class LayerGradient : public LayerColor {
public:
    static LayerGradient* create();
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& vector);

    bool init() override;
    using LayerColor::initWithColor;
    virtual bool initWithColor(const Color4B& start, const Color4B& end);
    virtual bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector);

    void setStartColor(const Color3B& color);
    const Color3B& getStartColor() const { return startColor_; }
    void setEndColor(const Color3B& color);
    const Color3B& getEndColor() const { return endColor_; }
    void setStartOpacity(uint8_t opacity);
    uint8_t getStartOpacity() const { return startOpacity_; }
    void setEndOpacity(uint8_t opacity);
    uint8_t getEndOpacity() const { return endOpacity_; }
    void setVector(const Vec2& vector);
    const Vec2& getVector() const { return vector_; }
    void setCompressedInterpolation(bool compressed);
    bool isCompressedInterpolation() const { return compressed_; }

protected:
    friend class engine::Creator;
    LayerGradient() = default;
    void updateColor() override;

    Color3B startColor_ = Color3B::BLACK;
    Color3B endColor_ = Color3B::BLACK;
    uint8_t startOpacity_ = 255;
    uint8_t endOpacity_ = 255;
    Vec2 vector_{0, -1};
    bool compressed_ = true;
};

}  // namespace engine
