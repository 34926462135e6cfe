#pragma once

#include <cstdint>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace engine {
class Renderer;
}  // namespace engine

// The protected node a framework layer or sprite may carry: a plain node, made on first use, that
// is no child of its owner yet is drawn between the owner's negative and other children and
// follows the owner through every lifecycle step and change of look. The owner holds one of these
// and forwards its node operations to it.
class ZTProtectedNode {
public:
    explicit ZTProtectedNode(engine::Node* owner) : owner_(owner) {}
    ZTProtectedNode(const ZTProtectedNode&) = delete;
    ZTProtectedNode& operator=(const ZTProtectedNode&) = delete;
    ~ZTProtectedNode();

    bool has() const { return node_ != nullptr; }
    // Null until get() has made it.
    engine::Node* node() const { return node_.get(); }
    // Made on first call, brought up to the owner's look and entered when the owner runs.
    engine::Node* get();

    void onEnter();
    void onEnterTransitionDidFinish();
    void onExit();
    void onExitTransitionDidStart();
    void cleanup();
    // After the owner's own update: the node takes the owner's displayed opacity or colour when
    // the owner cascades it, else full opacity or white.
    void updateDisplayedOpacity();
    void updateDisplayedColor();
    void disableCascadeOpacity();
    void disableCascadeColor();
    // The owner's content in drawing order: negative children, the owner itself, the protected
    // node, then the other children.
    void visitOwnerContent(engine::Renderer* renderer, uint32_t flags);

private:
    engine::Node* owner_;
    engine::RefPtr<engine::Node> node_;
};
