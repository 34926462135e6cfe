#pragma once

#include "engine/scene/Node.h"

namespace engine {

// Clips its children (and itself) to a rectangle in its own space, by the scissor test. Nested
// clipping nodes intersect. The scissor box is axis aligned: a rotated node clips to the bounds
// of its rotated rectangle. Children with their own global z-order draw outside the clip.
class ClippingRectangleNode : public Node {
public:
    static ClippingRectangleNode* create();
    static ClippingRectangleNode* create(const Rect& clippingRegion);

    void setClippingRegion(const Rect& region) { clippingRegion_ = region; }
    const Rect& getClippingRegion() const { return clippingRegion_; }
    void setClippingEnabled(bool enabled) { clippingEnabled_ = enabled; }
    bool isClippingEnabled() const { return clippingEnabled_; }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    friend class engine::Creator;
    ClippingRectangleNode() = default;

    Rect clippingRegion_;
    bool clippingEnabled_ = true;
};

}  // namespace engine
