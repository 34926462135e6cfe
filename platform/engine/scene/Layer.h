#pragma once

#include "engine/scene/Node.h"

namespace engine {

// A full-screen node: win-size content, anchor in the middle, anchor ignored for position.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

protected:
    friend class engine::Creator;
    Layer() = default;
};

}  // namespace engine
