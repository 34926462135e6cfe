/*
 * Carries one extra node for an owner without listing it among the owner's children. The node is
 * made by the first get(); until then the forwarding calls do nothing. Since no parent passes
 * events down to it, the owner has to call the matching method here for each lifecycle step and
 * change of look, and has to draw through visitOwnerContent.
 */
#include "zt/ZTProtectedNode.h"

#include <vector>

#include "engine/base/Color.h"
#include "engine/scene/Node.h"
#include "zt/ZTBase.h"

using engine::Color3B;
using engine::Node;

ZTProtectedNode::~ZTProtectedNode() {
    if (node_ != nullptr) {
        // Others may still hold a reference to the node, so its link to the dying owner is cut
        // before node_ lets go.
        node_->setParent(nullptr);
    }
}

Node* ZTProtectedNode::get() {
    if (node_ == nullptr) {
        node_ = ZTBase::makeProtectedNode(owner_);
    }
    return node_.get();
}

void ZTProtectedNode::onEnter() {
    if (node_ != nullptr) {
        node_->onEnter();
    }
}

void ZTProtectedNode::onEnterTransitionDidFinish() {
    if (node_ != nullptr) {
        node_->onEnterTransitionDidFinish();
    }
}

void ZTProtectedNode::onExit() {
    if (node_ != nullptr) {
        node_->onExit();
    }
}

void ZTProtectedNode::onExitTransitionDidStart() {
    if (node_ != nullptr) {
        node_->onExitTransitionDidStart();
    }
}

void ZTProtectedNode::cleanup() {
    if (node_ != nullptr) {
        node_->cleanup();
    }
}

void ZTProtectedNode::updateDisplayedOpacity() {
    if (node_ != nullptr) {
        // An owner that does not cascade must not dim the node, hence 255; the same idea gives
        // white for the colour below.
        node_->updateDisplayedOpacity(
            owner_->isCascadeOpacityEnabled() ? owner_->getDisplayedOpacity() : 255);
    }
}

void ZTProtectedNode::updateDisplayedColor() {
    if (node_ != nullptr) {
        node_->updateDisplayedColor(owner_->isCascadeColorEnabled() ? owner_->getDisplayedColor()
                                                                    : Color3B::WHITE);
    }
}

void ZTProtectedNode::disableCascadeOpacity() {
    if (node_ != nullptr) {
        node_->updateDisplayedOpacity(255);
    }
}

void ZTProtectedNode::disableCascadeColor() {
    if (node_ != nullptr) {
        node_->updateDisplayedColor(Color3B::WHITE);
    }
}

void ZTProtectedNode::visitOwnerContent(engine::Renderer* renderer, uint32_t flags) {
    // Sorting comes first because the loops below split the list at the first child whose z order
    // is not negative.
    owner_->sortAllChildren();
    const engine::Mat4& transform = owner_->getModelViewTransform();
    const std::vector<Node*>& children = owner_->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        children[i]->visit(renderer, transform, flags);
    }
    owner_->draw(renderer, transform, flags);
    if (node_ != nullptr) {
        node_->visit(renderer, transform, flags);
    }
    // Goes on from where the first loop stopped, so each child is visited once.
    for (; i < children.size(); ++i) {
        children[i]->visit(renderer, transform, flags);
    }
}
