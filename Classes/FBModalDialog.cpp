/*
 * Loads a dialog's layout or builds a plain one, then wires its buttons. init first runs
 * initFromJsonFile, which centres the layout and hands it to QNModalDialog, and then
 * initButtonEvent, which finds the buttons by name in layerJson_. A tap passes takeTap, runs the
 * stored callback and ends in closeMySelf, so the callback still sees an open dialog.
 */
#include "FBModalDialog.h"

#include "Common.h"
#include "DialogPlainLayout.h"
#include "PUtils.h"
#include "config/ZTLayerJsonEx.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "zt/ZTSprite.h"

using engine::Node;

namespace {

constexpr const char* kLogTag = "ZTUtils";
const engine::Size kPlainPanelSize(560, 420);
const engine::Size kPlainButtonSize(300, 110);
const engine::Color3B kPlainDayFill(0xf0, 0xa0, 0x50);
const engine::Color3B kPlainNightFill(0x4a, 0x42, 0x9a);

}  // namespace

FBModalDialog* FBModalDialog::create(const char* file) {
    return engine::create<FBModalDialog>(file);
}

bool FBModalDialog::init(const char* file) {
    onConfirm_ = nullptr;
    onCloseClick_ = nullptr;
    if (!initFromJsonFile(file)) {
        return false;
    }
    initButtonEvent();
    setKeyEscapeClose(false);
    return true;
}

bool FBModalDialog::initFromJsonFile(const char* file) {
    const std::string name = file != nullptr ? file : "";
    // A null or empty name skips the load and goes straight to the plain layout.
    ZTLayerJsonEx* layout = name.empty() ? nullptr : ZTLayerJsonEx::create(name.c_str());
    std::string missing;
    if (layout != nullptr) {
        for (const std::string& element : getRequiredElements()) {
            if (layout->getSubNode(element.c_str()) == nullptr) {
                missing = element;
                break;
            }
        }
    }
    if (layout == nullptr || !missing.empty()) {
        const std::string why =
            layout == nullptr ? "cannot be loaded" : "has no \"" + missing + "\"";
        ENGINE_LOGD(kLogTag, "%s: %s %s, a plain dialog stands in",
                    "FBModalDialog::initFromJsonFile", name.c_str(), why.c_str());
        // The result is not checked against getRequiredElements, so a dialog that requires
        // elements must supply them in its own createPlainLayout.
        layout = createPlainLayout();
        plainLayout_ = true;
        if (layout == nullptr) {
            return false;
        }
    }
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    // With the anchor in use and set to the middle, the position below is the layout's centre and
    // scaling spreads evenly around it.
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    layout->setPosition(window.width / 2, window.height / 2);
    layout->setScale(TO_SCALE_HEIGHT);
    layerJson_ = layout;
    if (!QNModalDialog::init(layout, true)) {
        // Cleared so that layerJson_ does not name a layout that never became the content.
        layerJson_ = nullptr;
        return false;
    }
    return true;
}

ZTLayerJsonEx* FBModalDialog::createPlainLayout() {
    const bool day = PUtils::getGameTheme() == static_cast<int>(GameTheme::Day);
    DialogPlainLayout* layout =
        DialogPlainLayout::create(nullptr, kPlainPanelSize, day ? kPlainDayFill : kPlainNightFill);
    if (layout != nullptr) {
        layout->addButton(kCloseElement, nullptr, "OK",
                          engine::Vec2(kPlainPanelSize.width / 2, kPlainPanelSize.height / 2),
                          kPlainButtonSize);
    }
    return layout;
}

void FBModalDialog::show(QNModalDialogAnimationType type) {
    QNModalDialog::show(type);
}

void FBModalDialog::initButtonEvent() {
    if (layerJson_ == nullptr) {
        return;
    }
    if (ZTSprite* close = layerJson_->getSubSprite(kCloseElement)) {
        close->setTag(kTagCloseButton);
        close->setOnClick([this](Node* node, ZTTouchEvent* event) { onClickClose(node, event); });
    }
    if (ZTSprite* confirm = layerJson_->getSubSprite(kConfirmElement)) {
        confirm->setOnClick(
            [this](Node* node, ZTTouchEvent* event) { onClickConfirm(node, event); });
    }
}

bool FBModalDialog::isClosing() const {
    // A disabled content is the sign of a running close; without content the answer is false.
    return content_ != nullptr && !content_->isEnabled();
}

bool FBModalDialog::takeTap(Node* node) {
    // A null node has no clickable flag to test or clear, so only isClosing can refuse its tap.
    ZTBase* base = node != nullptr ? ZTBase::convertToZTBase(node) : nullptr;
    if (isClosing() || (base != nullptr && !base->isClickAble())) {
        return false;
    }
    if (base != nullptr) {
        base->setClickAble(false);
    }
    return true;
}

void FBModalDialog::playButtonSound() {
    Common::sound->play(kButtonSound);
}

void FBModalDialog::onClickClose(Node* node, ZTTouchEvent*) {
    if (!takeTap(node)) {
        return;
    }
    // The callback may remove the dialog; this reference keeps it alive until closeMySelf has run.
    engine::RefPtr<Node> keep(this);
    playButtonSound();
    doEventClickClose();
    closeMySelf();
}

void FBModalDialog::onClickConfirm(Node* node, ZTTouchEvent*) {
    if (!takeTap(node)) {
        return;
    }
    engine::RefPtr<Node> keep(this);
    doEventClickConfirm();
    closeMySelf();
}

void FBModalDialog::closeMySelf() {
    close(-1);
    engine::Director::getInstance()->purgeCachedData();
}

void FBModalDialog::doEventClickConfirm() {
    if (onConfirm_) {
        // The copy keeps the function alive while it runs, even if it sets a new callback on this
        // dialog.
        DialogEventCallback fn = onConfirm_;
        fn(this);
    }
}

void FBModalDialog::doEventClickClose() {
    if (onCloseClick_) {
        DialogEventCallback fn = onCloseClick_;
        fn(this);
    }
}
