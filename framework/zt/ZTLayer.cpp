/*
 * Passes texture loading and unloading to its framework children, reports the union of their world
 * rectangles as its content, and can cut its drawing to a rectangle. Drawing happens in two
 * stages: visit() walks the tree and queues commands, and the scissor opens and closes later, when
 * the renderer runs the two commands placed around the content. The lifecycle, colour and opacity
 * calls go to the base layer first and then to the protected node.
 */
#include "zt/ZTLayer.h"

#include <algorithm>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "engine/scene/Director.h"

using engine::Color3B;
using engine::Mat4;
using engine::Node;
using engine::Rect;
using engine::Vec2;

namespace {

// No framework child has widened the bounds while the minimum is still this.
constexpr float kNoBound = 99999.0f;

}  // namespace

ZTLayer::ZTLayer() {
    // Colour and opacity set on the layer reach its children, so fading a dialog also fades what
    // it holds.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

ZTLayer::~ZTLayer() = default;

ZTLayer* ZTLayer::create() {
    return engine::create<ZTLayer>();
}

bool ZTLayer::init() {
    return engine::Layer::init();
}

// ---- Textures --------------------------------------------------------------------------------

void ZTLayer::spriteTexture(bool visible, bool async) {
    setVisible(visible);
    // The loop runs over a copy of the list, so a child that adds or removes nodes while loading
    // cannot invalidate it. The copy holds plain pointers and does not retain the children.
    std::vector<Node*> children = getChildren();
    for (Node* child : children) {
        if (ZTBase* z = convertToZTBase(child)) {
            if (visible) {
                z->loadSpriteTexture(async);
            } else {
                z->unloadSpriteTexture();
            }
        }
    }
}

void ZTLayer::loadSpriteTexture(bool async) {
    spriteTexture(true, async);
}

void ZTLayer::unloadSpriteTexture() {
    // The second argument has no effect here, because hiding takes the unload branch, which has no
    // async choice.
    spriteTexture(false, true);
}

void ZTLayer::loadSpriteTextureAddSuffix(const char* suffix, const char* text, bool async) {
    // Unlike spriteTexture(), this leaves the layer's visibility as it is.
    std::vector<Node*> children = getChildren();
    for (Node* child : children) {
        if (ZTBase* z = convertToZTBase(child)) {
            z->loadSpriteTextureAddSuffix(suffix, text, async);
        }
    }
}

void ZTLayer::loadSpriteTextureRemoveSuffix(const char* suffix, bool async) {
    std::vector<Node*> children = getChildren();
    for (Node* child : children) {
        if (ZTBase* z = convertToZTBase(child)) {
            z->loadSpriteTextureRemoveSuffix(suffix, async);
        }
    }
}

// ---- Rectangles ------------------------------------------------------------------------------

void ZTLayer::initContentRectInWorldEdge(float*, float*, float*, float*) {}

Rect ZTLayer::getSelfRectInNode() {
    return Rect(Vec2::ZERO, getContentSize());
}

Rect ZTLayer::getSelfRectInWorld() {
    return getNodeToWorldTransform().transformRect(getSelfRectInNode());
}

Rect ZTLayer::getContentRectInWorld() {
    // The bounds start inside out, so the first child replaces them. Children covering x 10 to 60,
    // y 10 to 30 and x 40 to 70, y 0 to 60 give a rectangle at (10, 0) of size 60 by 60.
    float minX = kNoBound, minY = kNoBound, maxX = -kNoBound, maxY = -kNoBound;
    if (!getChildren().empty()) {
        // An override may put its own edges in here. Once it changes minX, the fallback to the
        // layer's own rectangle below no longer applies.
        initContentRectInWorldEdge(&minX, &minY, &maxX, &maxY);
        for (Node* child : getChildren()) {
            ZTBase* z = convertToZTBase(child);
            if (z == nullptr) {
                continue;
            }
            Rect r = z->getContentRectInWorld();
            minX = std::min(minX, r.getMinX());
            minY = std::min(minY, r.getMinY());
            maxX = std::max(maxX, r.getMaxX());
            maxY = std::max(maxY, r.getMaxY());
        }
    }
    if (minX == kNoBound) {
        return getSelfRectInWorld();
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Rect ZTLayer::getContentRectInNode() {
    return getWorldToNodeTransform().transformRect(getContentRectInWorld());
}

engine::Size ZTLayer::getContentScaleSize() {
    // Measured in the layer's own space, so its own scale cancels out: in an unrotated layer
    // scaled by 2, content 200 wide in the world counts as 100.
    return getContentRectInNode().size;
}

// ---- Cloning ---------------------------------------------------------------------------------

void ZTLayer::cloneInto(ZTLayer* copy, bool withTouch, bool cloneChildren) {
    copy->setContentSize(getContentSize());
    copy->setIgnoreAnchorPointForPosition(isIgnoreAnchorPointForPosition());
    copyProperties(this, copy, withTouch);
    if (protectedNode_.has()) {
        cloneSubNodes(protectedNode_.node(), copy->getProtectedNode(), withTouch, cloneChildren);
    }
    cloneSubNodes(this, copy, withTouch, cloneChildren);
}

ZTBase* ZTLayer::clone(bool withTouch, bool cloneChildren) {
    // Makes a plain ZTLayer. A subclass that must clone to its own type overrides this and can
    // fill its copy through cloneInto().
    ZTLayer* copy = ZTLayer::create();
    if (copy != nullptr) {
        cloneInto(copy, withTouch, cloneChildren);
    }
    return copy;
}

// ---- Clipping and drawing --------------------------------------------------------------------

void ZTLayer::setClipArea(const Rect& rect, bool inParentSpace) {
    // The rectangle outlives setClipEnabled(false), so switching clipping on again uses the same
    // area. In the parent's space it stays put when the layer moves; in the layer's own space it
    // moves along.
    clipArea_ = rect;
    clipAreaInParentSpace_ = inParentSpace;
    clipEnabled_ = true;
}

void ZTLayer::beginClip(engine::Renderer& renderer, const Mat4& clipToWorld) {
    int x = 0, y = 0, w = 0, h = 0;
    outerScissorOn_ = renderer.getScissorPixels(&x, &y, &w, &h);
    outerScissorBox_ = Rect(float(x), float(y), float(w), float(h));
    // The renderer intersects with any scissor already on (a clipping layer inside another
    // draws only the overlap) and maps world points to the pixels of the current target.
    renderer.pushScissor(clipToWorld.transformRect(clipArea_));
    // Read back after the push, so this is the box really in force: an outer scissor over x 0 to
    // 100 and a clip area landing on 50 to 150 leave x 50, width 50.
    if (renderer.getScissorPixels(&x, &y, &w, &h)) {
        lastScissorRect_ = Rect(float(x), float(y), float(w), float(h));
    } else {
        lastScissorRect_ = Rect::ZERO;
    }
}

void ZTLayer::endClip(engine::Renderer& renderer) {
    renderer.popScissor();
}

void ZTLayer::visitContent(engine::Renderer* renderer, uint32_t flags) {
    protectedNode_.visitOwnerContent(renderer, flags);
}

void ZTLayer::visit(engine::Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!clipEnabled_ && !protectedNode_.has()) {
        engine::Layer::visit(renderer, parentTransform, parentFlags);
        return;
    }
    if (!isVisible() || renderer == nullptr) {
        return;
    }
    // Comes before getModelViewTransform() is read below, because the layer's transform is worked
    // out from the parent's here.
    uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (!clipEnabled_) {
        visitContent(renderer, flags);
        return;
    }
    Mat4 clipToWorld = clipAreaInParentSpace_ ? parentTransform : getModelViewTransform();
    float z = getGlobalZOrder();
    // The matrix is captured by value because the command runs after visit() has returned. The
    // layer itself is captured by pointer, so it must stay alive until the renderer has run both
    // commands.
    renderer->addCustom(z, [this, clipToWorld](engine::Renderer& r) { beginClip(r, clipToWorld); });
    visitContent(renderer, flags);
    renderer->addCustom(z, [this](engine::Renderer& r) { endClip(r); });
}

// ---- Protected node and lifecycle ------------------------------------------------------------

Node* ZTLayer::getProtectedNode() {
    return protectedNode_.get();
}

void ZTLayer::onEnter() {
    // The doOnEnter() hook runs before the children enter, as doOnExit() runs before they exit.
    doOnEnter();
    engine::Layer::onEnter();
    protectedNode_.onEnter();
}

void ZTLayer::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    protectedNode_.onEnterTransitionDidFinish();
}

void ZTLayer::onExit() {
    doOnExit();
    engine::Layer::onExit();
    protectedNode_.onExit();
}

void ZTLayer::onExitTransitionDidStart() {
    engine::Layer::onExitTransitionDidStart();
    protectedNode_.onExitTransitionDidStart();
}

void ZTLayer::cleanup() {
    engine::Layer::cleanup();
    protectedNode_.cleanup();
}

void ZTLayer::updateDisplayedOpacity(uint8_t parentOpacity) {
    engine::Layer::updateDisplayedOpacity(parentOpacity);
    // Takes no opacity argument, so the base call must first have worked out the layer's displayed
    // value.
    protectedNode_.updateDisplayedOpacity();
}

void ZTLayer::updateDisplayedColor(const Color3B& parentColor) {
    engine::Layer::updateDisplayedColor(parentColor);
    protectedNode_.updateDisplayedColor();
}

void ZTLayer::disableCascadeOpacity() {
    engine::Layer::disableCascadeOpacity();
    protectedNode_.disableCascadeOpacity();
}

void ZTLayer::disableCascadeColor() {
    engine::Layer::disableCascadeColor();
    protectedNode_.disableCascadeColor();
}
