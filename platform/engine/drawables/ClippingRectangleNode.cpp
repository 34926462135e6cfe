/*
 * Brackets a node's normal visit with a scissor push and a matching pop, both queued as renderer
 * commands at the node's own global z-order.
 */
#include "engine/drawables/ClippingRectangleNode.h"

#include <algorithm>

#include "engine/renderer/Renderer.h"

namespace engine {

ClippingRectangleNode* ClippingRectangleNode::create() {
    return create(Rect());
}

ClippingRectangleNode* ClippingRectangleNode::create(const Rect& clippingRegion) {
    auto* node = engine::create<ClippingRectangleNode>();
    node->clippingRegion_ = clippingRegion;
    return node;
}

void ClippingRectangleNode::visit(Renderer* renderer, const Mat4& parentTransform,
                                  uint32_t parentFlags) {
    if (!isVisible() || renderer == nullptr) {
        return;
    }
    if (!clippingEnabled_) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // World bounds of the region through this node's transform at this visit.
    Mat4 toWorld = parentTransform * getNodeToParentTransform();
    Rect world = toWorld.transformRect(clippingRegion_);
    float z = getGlobalZOrder();
    // The lambda holds its own copy of the world rectangle, so moving the node later does not
    // alter a queued command. Push and pop must stay paired; the early returns come before either
    // is queued.
    renderer->addCustom(z, [world](Renderer& r) { r.pushScissor(world); });
    Node::visit(renderer, parentTransform, parentFlags);
    renderer->addCustom(z, [](Renderer& r) { r.popScissor(); });
}

}  // namespace engine
