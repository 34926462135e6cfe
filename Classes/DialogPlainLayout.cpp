/*
 * Builds a dialog in code. initPanel makes the panel and centres it in the layout's fixed 768 x
 * 1363 box; the add methods then hang elements on that panel and register each one under its name
 * for lookup. A button or sprite takes its picture if the file exists and loads, else it becomes
 * an empty element of the given size with a colour layer in it. initPanel also stores the fill
 * colour that shades those later elements, so it must have succeeded before anything is added.
 */
#include "DialogPlainLayout.h"

#include "config/FontsSingle.h"
#include "engine/data/FileUtils.h"
#include "engine/drawables/Label.h"
#include "engine/drawables/LayerColor.h"
#include "zt/ZTButton.h"
#include "zt/ZTSprite.h"

using engine::Color3B;
using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {

constexpr float kCaptionSize = 36;
constexpr int kFillZOrder = -1;

// The null and empty tests come first, so the file lookup only gets a real name.
bool pictureExists(const char* file) {
    return file != nullptr && *file != '\0' && engine::FileUtils::getInstance()->isFileExist(file);
}

}  // namespace

DialogPlainLayout* DialogPlainLayout::create(const char* panelFile, const Size& panelSize,
                                             const Color3B& fill) {
    return engine::create<DialogPlainLayout>(&DialogPlainLayout::initPanel, panelFile, panelSize,
                                             fill);
}

bool DialogPlainLayout::initPanel(const char* panelFile, const Size& panelSize,
                                  const Color3B& fill) {
    if (!ZTLayer::init()) {
        return false;
    }
    fill_ = fill;
    setContentSize(Size(kWidth, kHeight));
    panel_ = pictureExists(panelFile) ? ZTSprite::create(panelFile) : nullptr;
    if (panel_ == nullptr) {
        panel_ = ZTSprite::create();
        // The size must be set before addFill, which reads it from the node to size the colour
        // layer.
        panel_->setContentSize(panelSize);
        addFill(panel_, fill);
    }
    panel_->setPosition(kWidth / 2, kHeight / 2);
    addChild(panel_);
    addSubNode("panel", panel_);
    return true;
}

void DialogPlainLayout::addFill(Node* node, const Color3B& color) {
    const Size& size = node->getContentSize();
    engine::LayerColor* fill = engine::LayerColor::create(
        engine::Color4B(color.r, color.g, color.b, 255), size.width, size.height);
    // Order -1 keeps the fill below children added at the default order.
    node->addChild(fill, kFillZOrder);
}

ZTButton* DialogPlainLayout::addButton(const char* name, const char* file, const char* caption,
                                       const Vec2& center, const Size& size) {
    ZTButton* button = pictureExists(file) ? ZTButton::create(file) : nullptr;
    if (button == nullptr) {
        button = ZTButton::create();
        button->setContentSize(size);
        // A shade darker than the panel, so the button stands out from it.
        addFill(button, Color3B(fill_.r / 2, fill_.g / 2, fill_.b / 2));
        // The caption is used only here; a button that has its picture ignores it.
        button->setTitleSystemFont(caption, "", kCaptionSize, Color3B::WHITE);
    }
    button->setPosition(center);
    panel_->addChild(button);
    addSubNode(name, button);
    return button;
}

ZTSprite* DialogPlainLayout::addSprite(const char* name, const char* file, const Vec2& center,
                                       const Size& size) {
    ZTSprite* sprite = pictureExists(file) ? ZTSprite::create(file) : nullptr;
    if (sprite == nullptr) {
        sprite = ZTSprite::create();
        sprite->setContentSize(size);
        // Each channel is halved by integer division, as for a button: a fill of (240, 160, 80)
        // gives (120, 80, 40).
        addFill(sprite, Color3B(fill_.r / 2, fill_.g / 2, fill_.b / 2));
    }
    sprite->setPosition(center);
    panel_->addChild(sprite);
    addSubNode(name, sprite);
    return sprite;
}

engine::Label* DialogPlainLayout::addLabel(const char* name, const char* style, const char* text,
                                           const Vec2& center) {
    engine::Label* label = FontsSingle::getInstance()->initLabelFromCssStyle(style, text, 0);
    label->setPosition(center);
    panel_->addChild(label);
    addSubNode(name, label);
    return label;
}
