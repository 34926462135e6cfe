// The framework mixin's looks: the press and selected look, colour and opacity down the subtree,
// and grey.
#include <vector>

#include "engine/drawables/Scale9Sprite.h"
#include "engine/drawables/Sprite.h"
#include "engine/scene/Node.h"
#include "zt/ZTBase.h"
#include "zt/ZTSpriteShader.h"

using engine::Color3B;
using engine::Node;

namespace {

void applyGrayToPlain(Node* node, bool on) {
    if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) {
        sprite->setProgram(on ? ZTSpriteShaderGray::getShader() : nullptr);
    } else if (auto* nine = dynamic_cast<engine::Scale9Sprite*>(node)) {
        nine->setState(on ? engine::Scale9Sprite::State::GRAY
                          : engine::Scale9Sprite::State::NORMAL);
    }
}

void grayChildren(Node* node, bool on) {
    std::vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        // A framework child walks its own subtree through setGrayEnabled, which also keeps its
        // grayEnabled_ flag right; a plain child has no such method, so the walk continues here.
        if (ZTBase* z = ZTBase::convertToZTBase(child)) {
            z->setGrayEnabled(on, true);
        } else {
            applyGrayToPlain(child, on);
            grayChildren(child, on);
        }
    }
}

}  // namespace

// ---- Press effect ----------------------------------------------------------------------------

void ZTBase::setEffect(bool on) {
    // A null suffix means no texture change. Colour and opacity have their own switches, and
    // turning the effect off sets them to plain white and 255 rather than to what they were
    // before.
    if (selectedSuffix_ != nullptr) {
        if (on) {
            loadSpriteTextureAddSuffix(selectedSuffix_, selectedText_.c_str(), selectedFlag_);
        } else {
            loadSpriteTextureRemoveSuffix(selectedSuffix_, selectedFlag_);
        }
    }
    if (effectColorEnabled_) {
        setColorAndChildren(on ? effectColor_ : Color3B::WHITE);
    }
    if (effectOpacityEnabled_) {
        setOpacityAndChildren(on ? effectOpacity_ : 255);
    }
}

// The old state is not compared, so a repeated call applies the look again and raises the event
// again. The look is changed before the event goes out.
void ZTBase::setIsSelected(bool selected) {
    isSelected_ = selected;
    setEffect(selected);
    doEventSelected(nodeInstance(), selected);
}

void ZTBase::noClickMoveEffect() {
    clickEffect_ = false;
    moveEffect_ = false;
    effectOpacityEnabled_ = false;
    effectColorEnabled_ = false;
    effectColor_ = Color3B::WHITE;
    effectOpacity_ = 255;
}

// These are the settings setEffect reads: with them a press colours the subtree grey at opacity
// 180, and the release brings white and 255.
void ZTBase::defaultClickMoveEffect() {
    clickEffect_ = true;
    moveEffect_ = true;
    effectOpacityEnabled_ = true;
    effectColorEnabled_ = true;
    effectColor_ = Color3B::GRAY;
    effectOpacity_ = 180;
}

// The suffix is kept as a bare pointer and must outlive this object, as a string literal does,
// while the text is copied. A null text keeps the earlier one.
void ZTBase::setSelectedSpriteSuffix(const char* suffix, const char* text, bool flag) {
    selectedSuffix_ = suffix;
    if (text != nullptr) {
        selectedText_ = text;
    }
    selectedFlag_ = flag;
}

void ZTBase::setDisabledSpriteSuffix(const char* suffix, const char* text) {
    disabledSuffix_ = suffix;
    if (text != nullptr) {
        disabledText_ = text;
    }
}

void ZTBase::setSelectedFileName(const std::string& name) {
    setSelectedSpriteSuffix("|", name.c_str(), false);
}

void ZTBase::setDisabledFileName(const std::string& name) {
    setDisabledSpriteSuffix("|", name.c_str());
}

void ZTBase::setOpacityAndChildren(uint8_t opacity) {
    Node* node = nodeInstance();
    if (node == nullptr) {
        return;
    }
    node->setOpacity(opacity);
    if (node->isCascadeOpacityEnabled()) {
        return;
    }
    for (Node* child : node->getChildren()) {
        // Framework children pass the value further down, whereas a plain child takes it for
        // itself and its own children are not visited.
        if (ZTBase* z = convertToZTBase(child)) {
            z->setOpacityAndChildren(opacity);
        } else {
            child->setOpacity(opacity);
        }
    }
}

void ZTBase::setColorAndChildren(const Color3B& color) {
    Node* node = nodeInstance();
    if (node == nullptr) {
        return;
    }
    node->setColor(color);
    // The opacity-cascade flag decides for colour too.
    if (node->isCascadeOpacityEnabled()) {
        return;
    }
    for (Node* child : node->getChildren()) {
        if (ZTBase* z = convertToZTBase(child)) {
            z->setColorAndChildren(color);
        } else {
            child->setColor(color);
        }
    }
}

// ---- Grey ------------------------------------------------------------------------------------

void ZTBase::setGrayEnabled(bool on, bool recursive) {
    Node* node = nodeInstance();
    if (node == nullptr) {
        return;
    }
    // The flag guards only this node's own change. The walk below runs even when the flag already
    // matches, so children whose state differs are still brought into line.
    if (grayEnabled_ != on) {
        grayEnabled_ = on;
        applyGrayToPlain(node, on);
    }
    if (recursive) {
        grayChildren(node, on);
    }
}
