/*
 * Shades a rectangle by giving the four corners of the inherited quad their own colours and
 * leaving the blend between them to rasterisation. The setters store a value and call updateColor,
 * which recomputes all four corners; positions and drawing stay with LayerColor.
 */
#include "engine/drawables/LayerGradient.h"

#include <cmath>

namespace engine {
namespace {

// Linear in each channel: t = 0 gives from, t = 1 gives to.
Color4B mix(const Color4F& from, const Color4F& to, float t) {
    return Color4B(Color4F(from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
                           from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t));
}

}  // namespace

LayerGradient* LayerGradient::create() {
    return engine::create<LayerGradient>();
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end) {
    return engine::create<LayerGradient>(
        [&](LayerGradient& l) { return l.initWithColor(start, end); });
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& vector) {
    return engine::create<LayerGradient>(
        [&](LayerGradient& l) { return l.initWithColor(start, end, vector); });
}

bool LayerGradient::init() {
    return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255), Vec2(0, -1));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end) {
    return initWithColor(start, end, Vec2(0, -1));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector) {
    // The gradient fields are filled before the base initialiser runs, because that one calls
    // updateColor.
    startColor_ = Color3B(start.r, start.g, start.b);
    endColor_ = Color3B(end.r, end.g, end.b);
    startOpacity_ = start.a;
    endOpacity_ = end.a;
    vector_ = vector;
    compressed_ = true;
    // Alpha is passed as 255, not start.a: updateColor multiplies startOpacity_ by the layer's
    // opacity, so the start alpha would otherwise count twice and also dim the end colour.
    return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
}

void LayerGradient::setStartColor(const Color3B& color) {
    startColor_ = color;
    updateColor();
}

void LayerGradient::setEndColor(const Color3B& color) {
    endColor_ = color;
    updateColor();
}

void LayerGradient::setStartOpacity(uint8_t opacity) {
    startOpacity_ = opacity;
    updateColor();
}

void LayerGradient::setEndOpacity(uint8_t opacity) {
    endOpacity_ = opacity;
    updateColor();
}

void LayerGradient::setVector(const Vec2& vector) {
    vector_ = vector;
    updateColor();
}

void LayerGradient::setCompressedInterpolation(bool compressed) {
    compressed_ = compressed;
    updateColor();
}

void LayerGradient::updateColor() {
    float length = vector_.length();
    // A zero vector has no direction and cannot be normalised, so the corners keep their previous
    // colours.
    if (length == 0) {
        return;
    }
    // Each corner is placed on the line through the centre along the vector: t = 0 where the
    // start colour is, 1 at the end colour. The square's half-diagonal is sqrt(2).
    const float root2 = std::sqrt(2.0f);
    Vec2 u = vector_ / length;
    if (compressed_) {
        // Stretches u until |u.x| + |u.y| equals root2, which puts the extreme corners at shares
        // of exactly 1 and 0. For (0, -1) the top corners get (1.414 + 1.414) / 2.828 = 1;
        // unstretched they would get 2.414 / 2.828, about 0.85.
        u = u * (root2 / (std::fabs(u.x) + std::fabs(u.y)));
    }
    float opacity = getDisplayedOpacity() / 255.0f;
    Color4F start(startColor_, startOpacity_ / 255.0f * opacity);
    Color4F end(endColor_, endOpacity_ / 255.0f * opacity);
    auto at = [&](float cx, float cy) {
        // Corner (cx, cy) in {-1, 1}: its share of the start colour.
        float s = (root2 - u.x * cx - u.y * cy) / (2 * root2);
        return mix(end, start, s);
    };
    quad_.bl.color = at(-1, -1);
    quad_.br.color = at(1, -1);
    quad_.tl.color = at(-1, 1);
    quad_.tr.color = at(1, 1);
}

}  // namespace engine
