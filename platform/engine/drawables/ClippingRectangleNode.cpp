#include "engine/drawables/ClippingRectangleNode.h"

#include <algorithm>

#include "engine/renderer/Renderer.h"

namespace engine {

ClippingRectangleNode* ClippingRectangleNode::create() {
    return create(Rect());
}

ClippingRectangleNode* ClippingRectangleNode::create(const Rect& clippingRegion) {
    auto* node = new ClippingRectangleNode();
    node->init();
    node->clippingRegion_ = clippingRegion;
    node->autorelease();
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
    const Rect& r = clippingRegion_;
    Vec2 corners[4] = {toWorld.transformPoint(Vec2(r.getMinX(), r.getMinY())),
                       toWorld.transformPoint(Vec2(r.getMaxX(), r.getMinY())),
                       toWorld.transformPoint(Vec2(r.getMinX(), r.getMaxY())),
                       toWorld.transformPoint(Vec2(r.getMaxX(), r.getMaxY()))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    Rect world(minX, minY, maxX - minX, maxY - minY);
    float z = getGlobalZOrder();
    renderer->addCustom(z, [world](Renderer& r) { r.pushScissor(world); });
    Node::visit(renderer, parentTransform, parentFlags);
    renderer->addCustom(z, [](Renderer& r) { r.popScissor(); });
}

}  // namespace engine
