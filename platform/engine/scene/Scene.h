#pragma once

#include "engine/scene/Node.h"

namespace engine {

// Root of what the director shows. Covers the window: content size is the director's win size,
// anchored in the middle with the anchor ignored for position.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

protected:
    friend class engine::Creator;
    Scene() = default;
};

}  // namespace engine
