/*
 * Drives a modal dialog through showing and closing with actions on the mask, the content node and
 * the dialog itself. Its state is spread over the dialog's visibility, shown_ and the content's
 * enabled flag: show() needs an invisible dialog and restores the content's flag, while close()
 * needs an enabled content and disables it first. A delayed Hide on the dialog ends the close and
 * lets show() work again. The back key, and outside clicks when so configured, go through
 * invokeOrClose(), which picks between a button's handler and close(). Touches held back without a
 * click are remembered by id until they end or are cancelled.
 */
#include "qn/QNModalDialog.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/drawables/LayerColor.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "qn/QNToolbar.h"
#include "zt/ZTUtils.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::RefPtr;
using engine::ScaleTo;
using engine::Sequence;
using engine::Vec2;

namespace {

constexpr const char* kLogTag = "ZTUtils";
// The dialog's own touch area: every point of any window.
constexpr float kEverywhere = 1.0e6f;

// Show: the content starts at half its scale and fades in.
constexpr float kShowStartScale = 0.5f;
constexpr float kShowFadeTime = 0.3f;
constexpr float kZoomInTime = 0.5f;
// A pop takes 0.2 s up to 1.2 times the saved scale, 0.1 s down to 0.8 and 0.1 s back to 1. The
// 0.3 s fade thus ends before the 0.4 s motion does.
constexpr float kPopOvershoot = 1.2f;
constexpr float kPopOvershootTime = 0.2f;
constexpr float kPopUndershoot = 0.8f;
constexpr float kPopSettleTime = 0.1f;
// Close, zoom: a late short fade on top of the whole fade and shrink.
constexpr float kZoomOutLateFadeDelay = 0.3f;
// Delay and fade add up to 0.5 s, the length of the shrink, and end before kCloseHideDelay (0.6 s)
// hides the dialog. Longer close animations would be cut off unless that delay grows too.
constexpr float kZoomOutLateFadeTime = 0.2f;
constexpr float kZoomOutTime = 0.5f;
constexpr float kZoomOutScale = 0.5f;
// Close, pop: swells, then shrinks to almost nothing.
constexpr float kPopOutFadeDelay = 0.2f;
constexpr float kPopOutFadeTime = 0.2f;
constexpr float kPopOutSwell = 1.3f;
constexpr float kPopOutShrink = 0.1f;
constexpr float kPopOutStepTime = 0.2f;

// Factors apply to the scale saved in init(), not the current one, so successive steps don't
// multiply: a content saved at 0.5 swells to 0.6 for factor 1.2 and returns to 0.5 for factor 1.
ScaleTo* scaleTimes(float t, ZTBase* content, float factor) {
    return ScaleTo::create(t, content->getSavedScaleX() * factor,
                           content->getSavedScaleY() * factor);
}

}  // namespace

QNModalDialog* QNModalDialog::create(ZTBase* content, bool removeOnClose) {
    return engine::create<QNModalDialog>(content, removeOnClose);
}

bool QNModalDialog::init(ZTBase* content, bool removeOnClose) {
    if (!ZTLayer::init()) {
        return false;
    }
    Node* node = content != nullptr ? content->nodeInstance() : nullptr;
    if (node == nullptr || node->getParent() != nullptr) {
        ENGINE_LOGD(kLogTag, "%s: %s", "QNModalDialog::init",
                    node == nullptr ? "no content" : "the content already has a parent");
        return false;
    }
    maskOpacity_ = kDefaultMaskOpacity;
    maskDuration_ = kDefaultMaskDuration;
    removeOnClose_ = removeOnClose;
    shown_ = false;
    // show() returns at once on a visible dialog, so it has to start hidden.
    setVisible(false);

    // The dialog holds back every touch from the scene below.
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);
    setCustomizeTouchRect(
        engine::Rect(-kEverywhere, -kEverywhere, 2 * kEverywhere, 2 * kEverywhere), false);

    // The mask starts fully transparent; doShowMaskLayer() fades it up from there.
    mask_ = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    addChild(mask_, kMaskZOrder);

    // These saves must come before setEnabled(false) below: show() restores the saved enabled
    // flag, and a saved "disabled" would make close() and invokeOrClose() return early. The
    // content therefore has to be enabled when it is handed in.
    content->saveCurrentScale();
    content->saveCurrentPosition();
    content->saveCurrentRotation();
    content->saveCurrentEnabled();
    content->setClickAble(true);
    content->noClickMoveEffect();
    content->setTouchSwallowsTouches(true);
    // Enabled again when shown; a disabled content also means "closing".
    content->setEnabled(false);
    content_ = content;
    addChild(node, kContentZOrder);
    setKeyEscapeClose(true);
    return true;
}

// ---- Show ------------------------------------------------------------------------------------

void QNModalDialog::show(QNModalDialogAnimationType type) {
    show(static_cast<int>(type));
}

void QNModalDialog::show(int type) {
    // The dialog stays visible until the delayed Hide of a close, so a show() during those 0.6 s
    // is ignored.
    if (isVisible() || content_ == nullptr) {
        return;
    }
    // Kept so that close(-1) can use the matching animation.
    animationType_ = type;
    // Closing leaves this flag alone, so isShown() stays true for a fully shown dialog until it is
    // hidden.
    shown_ = false;
    content_->nodeInstance()->setVisible(false);
    content_->restoreSavedEnabled();
    setVisible(true);
    fitMaskToWindow();
    doShowMaskLayer();
    doShowAnimation(type);
}

// Takes the union of the window and the visible area, then converts its corners to the dialog's
// own space. With a 640 wide window and a visible area from x = -50, 740 wide, the span is -50 to
// 690; a dialog scaled by 0.5 needs a mask 1480 units wide for that. It is worked out at each show
// because the dialog may have been moved or scaled since.
void QNModalDialog::fitMaskToWindow() {
    engine::Director* director = engine::Director::getInstance();
    const engine::Size win = director->getWinSize();
    const Vec2 origin = director->getVisibleOrigin();
    const engine::Size visible = director->getVisibleSize();
    const Vec2 low(std::min(0.0f, origin.x), std::min(0.0f, origin.y));
    const Vec2 high(std::max(win.width, origin.x + visible.width),
                    std::max(win.height, origin.y + visible.height));
    const Vec2 a = convertToNodeSpace(low);
    const Vec2 b = convertToNodeSpace(high);
    // Makes the position mean the lower-left corner, which is what the next line computes. Taking
    // the minimum and the absolute size keeps this right when a negative scale swaps the corners.
    mask_->setIgnoreAnchorPointForPosition(true);
    mask_->setPosition(Vec2(std::min(a.x, b.x), std::min(a.y, b.y)));
    mask_->setContentSize(engine::Size(std::fabs(b.x - a.x), std::fabs(b.y - a.y)));
}

void QNModalDialog::doShowMaskLayer() {
    // A fade still running would otherwise go on changing the opacity alongside the new one.
    mask_->stopAllActions();
    mask_->runAction(engine::FadeTo::create(maskDuration_, maskOpacity_));
}

void QNModalDialog::doHideMaskLayer() {
    mask_->stopAllActions();
    mask_->runAction(engine::FadeTo::create(maskDuration_, 0));
}

void QNModalDialog::doShowAnimation(int type) {
    Node* node = content_->nodeInstance();
    node->stopAllActions();
    node->setScale(content_->getSavedScaleX() * kShowStartScale,
                   content_->getSavedScaleY() * kShowStartScale);
    // The callback ends the same sequence as the scaling, so stopping the content's actions also
    // cancels the "shown" report.
    auto shown = CallFunc::create([this] { onDialogShown(); });
    if (type == QN_DIALOG_ANI_ZOOM) {
        content_->runActionFadeInSavedOpacity(kShowFadeTime);
        node->runAction(Sequence::create(
            engine::EaseBackOut::create(scaleTimes(kZoomInTime, content_, 1.0f)), shown));
    } else if (type == QN_DIALOG_ANI_POP) {
        content_->runActionFadeInSavedOpacity(kShowFadeTime);
        node->runAction(Sequence::create(scaleTimes(kPopOvershootTime, content_, kPopOvershoot),
                                         scaleTimes(kPopSettleTime, content_, kPopUndershoot),
                                         scaleTimes(kPopSettleTime, content_, 1.0f), shown));
    } else {
        // No animation: the content is simply there, or the dialog would block the screen
        // with nothing to see.
        content_->restoreSavedScale();
        node->setVisible(true);
        onDialogShown();
    }
}

void QNModalDialog::onDialogShown() {
    shown_ = true;
    if (onShown_) {
        // Runs a copy, so the callback may replace or clear onShown_ without destroying the
        // function being executed. shown_ is set beforehand, so isShown() can already be true
        // inside it.
        DialogCallback fn = onShown_;
        fn(this);
    }
}

void QNModalDialog::onEnterTransitionDidFinish() {
    ZTLayer::onEnterTransitionDidFinish();
}

// ---- Close -----------------------------------------------------------------------------------

void QNModalDialog::close(int type) {
    if (content_ == nullptr || !content_->isEnabled()) {
        return;
    }
    // The close callback may remove the dialog from its parent; this reference keeps it alive
    // until close() returns.
    RefPtr<Node> keep(this);
    // Disabling the content first makes a nested close() from the callback return at the check
    // above.
    content_->setEnabled(false);
    // Has to come before doCloseHide(), which queues the hide and removal on this same node;
    // stopping actions later would cancel them and leave the dialog blocking the scene.
    stopAllActions();
    doHideMaskLayer();
    doEventClosed();
    doCloseHide();
    doCloseAnimation(type == -1 ? animationType_ : type);
}

void QNModalDialog::doEventClosed() {
    if (onClose_) {
        DialogCallback fn = onClose_;
        fn(this);
    }
}

void QNModalDialog::doCloseHide() {
    // Hiding and removal are separate sequences running side by side, both timed from the start of
    // the close. Removal comes 0.1 s after hiding.
    runAction(Sequence::create(DelayTime::create(kCloseHideDelay), engine::Hide::create()));
    if (removeOnClose_) {
        runAction(
            Sequence::create(DelayTime::create(kCloseRemoveDelay), engine::RemoveSelf::create()));
    }
}

void QNModalDialog::doCloseAnimation(int type) {
    Node* node = content_->nodeInstance();
    // A show still under way must not finish (and report "shown") after the close.
    node->stopAllActions();
    if (type == QN_DIALOG_ANI_ZOOM) {
        content_->runActionFadeOut(kZoomOutLateFadeTime, kZoomOutLateFadeDelay);
        node->runAction(Sequence::create(
            engine::Spawn::create(
                engine::FadeOut::create(kZoomOutTime),
                engine::EaseBackIn::create(scaleTimes(kZoomOutTime, content_, kZoomOutScale))),
            engine::Hide::create()));
    } else if (type == QN_DIALOG_ANI_POP) {
        content_->runActionFadeOut(kPopOutFadeTime, kPopOutFadeDelay);
        node->runAction(Sequence::create(scaleTimes(kPopOutStepTime, content_, kPopOutSwell),
                                         scaleTimes(kPopOutStepTime, content_, kPopOutShrink),
                                         engine::Hide::create()));
    } else {
        // Only the content vanishes at once; the dialog stays visible and holds back touches until
        // its delayed Hide.
        node->setVisible(false);
    }
}

void QNModalDialog::invokeOrClose() {
    if (content_ == nullptr || !content_->isEnabled()) {
        // Hidden, or a close is already under way: no button may act a second time.
        return;
    }
    Node* contentNode = content_->nodeInstance();
    // The back button wins when both exist. If the one found has no click handler, the dialog just
    // closes, without trying the other.
    Node* button = ZTUtils::findChildByTag(contentNode, kTagBackButton);
    if (button == nullptr) {
        button = ZTUtils::findChildByTag(contentNode, kTagCloseButton);
    }
    ZTBase* clickable = button != nullptr ? ZTBase::convertToZTBase(button) : nullptr;
    if (clickable == nullptr || !clickable->getOnClick()) {
        close(-1);
        return;
    }
    // A button made unclickable (a tap already acted on it) stays silent for the back key too.
    if (clickable->isEnabled() && clickable->isClickAble() && ZTUtils::isVisibleInParent(button)) {
        // The handler may close or remove the dialog, so both nodes are held until it returns. The
        // handler is copied too, in case it replaces itself on the button.
        RefPtr<Node> keep(this);
        RefPtr<Node> keepButton(button);
        TouchCallback handler = clickable->getOnClick();
        ZTTouchEvent event(nullptr, clickable);
        handler(button, &event);
    }
}

// ---- Outside click and back key --------------------------------------------------------------

void QNModalDialog::setOnClickOutside(const TouchCallback& fn) {
    setOnClick(fn);
    // Without a handler the dialog must still stop touches from reaching the scene.
    setClickAble(true);
}

// Shares one handler slot with setOnClickOutside(): turning this on replaces a custom handler, and
// turning it off clears whatever was set.
void QNModalDialog::setClickOutsideClose(bool on) {
    if (on) {
        setOnClickOutside([this](Node*, ZTTouchEvent*) { invokeOrClose(); });
    } else {
        setOnClickOutside(nullptr);
    }
}

void QNModalDialog::setKeyEscapeClose(bool on) {
    // Repeated calls with the same value change nothing, except that turning it on tries again if
    // no toolbar could be made before.
    if (on && backKeyToolbar_ == nullptr) {
        backKeyToolbar_ = QNToolbar::createBackKey([this] { invokeOrClose(); });
        if (backKeyToolbar_ != nullptr) {
            addChild(backKeyToolbar_, kBackKeyZOrder);
        }
    } else if (!on && backKeyToolbar_ != nullptr) {
        backKeyToolbar_->removeFromParent();
        // The member is a plain pointer to a child, so it is cleared once the child is removed;
        // that also lets a later "on" make a new toolbar.
        backKeyToolbar_ = nullptr;
    }
}

bool QNModalDialog::isOnContent(engine::Touch* touch) {
    Node* node = content_ != nullptr ? content_->nodeInstance() : nullptr;
    // A hidden content claims no touches, even inside its area; they count as outside ones.
    return node != nullptr && node->isVisible() && content_->containsTouchLocation(touch);
}

bool QNModalDialog::isSwallowedOnly(engine::Touch* touch) {
    return touch != nullptr && swallowedTouches_.count(touch->getID()) != 0;
}

bool QNModalDialog::touchBegan(engine::Touch* touch, engine::Event* event) {
    if (touch == nullptr) {
        return false;
    }
    // A finger id is used again later: forget what a lost touch of the same id left here.
    swallowedTouches_.erase(touch->getID());
    // Returning false here lets touches through to the scene while the dialog is hidden or
    // disabled.
    if (!isEnabled() || !ZTUtils::isVisibleInParent(this)) {
        return false;
    }
    // Touches on the content are the content's; one it does not take (it is closing) still
    // stops here instead of reaching the scene below.
    if (isOnContent(touch) || !ZTLayer::touchBegan(touch, event)) {
        // ZTLayer either never saw this touch begin or refused it, so its later events must be
        // kept from ZTLayer as well.
        swallowedTouches_.insert(touch->getID());
    }
    // Claims the touch in both cases, so its move and end come back here.
    return true;
}

void QNModalDialog::touchMoved(engine::Touch* touch, engine::Event* event) {
    if (!isSwallowedOnly(touch)) {
        ZTLayer::touchMoved(touch, event);
    }
}

void QNModalDialog::touchEnded(engine::Touch* touch, engine::Event* event) {
    if (isSwallowedOnly(touch)) {
        // The id is dropped when the touch ends, so a later touch reusing it is judged afresh.
        swallowedTouches_.erase(touch->getID());
        return;
    }
    ZTLayer::touchEnded(touch, event);
}

void QNModalDialog::touchCancelled(engine::Touch* touch, engine::Event* event) {
    if (isSwallowedOnly(touch)) {
        swallowedTouches_.erase(touch->getID());
        return;
    }
    ZTLayer::touchCancelled(touch, event);
}
