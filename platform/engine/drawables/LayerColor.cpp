/*
 * Fills the layer's rectangle with one quad, kept in quad_ and only submitted by draw. Corner
 * positions are rewritten by setContentSize and corner colours by updateColor, so each change must
 * pass through one of those two to become visible. Both initWithColor overloads and init end in
 * the version that takes a width and height.
 */
#include "engine/drawables/LayerColor.h"

#include "engine/renderer/Renderer.h"
#include "engine/scene/Director.h"

namespace engine {

LayerColor* LayerColor::create() {
    return engine::create<LayerColor>();
}

LayerColor* LayerColor::create(const Color4B& color) {
    return engine::create<LayerColor>([&](LayerColor& l) { return l.initWithColor(color); });
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return engine::create<LayerColor>(
        [&](LayerColor& l) { return l.initWithColor(color, width, height); });
}

// Starts with alpha 0, so the layer shows nothing until it is given some opacity.
bool LayerColor::init() {
    Size win = Director::getInstance()->getWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    Layer::init();
    blend_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    setContentSize(Size(width, height));
    // This call is virtual: for a LayerGradient it runs the gradient's override, which reads
    // fields that must already be set by then.
    updateColor();
    return true;
}

void LayerColor::changeWidth(float width) {
    setContentSize(Size(width, getContentSize().height));
}

void LayerColor::changeHeight(float height) {
    setContentSize(Size(getContentSize().width, height));
}

void LayerColor::changeWidthAndHeight(float width, float height) {
    setContentSize(Size(width, height));
}

// The changeWidth family comes through here too, which keeps the corners in step with the stored
// size.
void LayerColor::setContentSize(const Size& size) {
    Layer::setContentSize(size);
    updatePositions();
}

void LayerColor::updatePositions() {
    const Size& s = getContentSize();
    quad_.bl.x = 0;
    quad_.bl.y = 0;
    quad_.br.x = s.width;
    quad_.br.y = 0;
    quad_.tl.x = 0;
    quad_.tl.y = s.height;
    quad_.tr.x = s.width;
    quad_.tr.y = s.height;
}

void LayerColor::updateColor() {
    const Color3B& c = getDisplayedColor();
    Color4B color(c.r, c.g, c.b, getDisplayedOpacity());
    quad_.bl.color = quad_.br.color = quad_.tl.color = quad_.tr.color = color;
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    // An empty or negative size adds no quad at all.
    if (renderer == nullptr || getContentSize().width <= 0 || getContentSize().height <= 0) {
        return;
    }
    renderer->addQuads(getGlobalZOrder(), Material{nullptr, nullptr, blend_}, &quad_, 1, transform);
}

}  // namespace engine
