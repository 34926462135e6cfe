#pragma once

#include <cstdint>
#include <functional>
#include <set>

#include "zt/ZTLayer.h"

namespace engine {
class LayerColor;
}

class QNToolbar;

// How a dialog comes and goes: 1 pops (overshoots and settles), 2 zooms in with a back-out ease.
enum QNModalDialogAnimationType {
    QN_DIALOG_ANI_NONE = 0,
    QN_DIALOG_ANI_POP = 1,
    QN_DIALOG_ANI_ZOOM = 2,
};

// Puts a content node in front of the scene behind a dimming mask. While shown, every touch
// stops at the dialog: touches on the content go to the content, the others are the dialog's
// own clicks (the outside-click handler). The back key closes it, or clicks its back (3103) or
// close (3104) button when that button has a click handler.
//
// hidden -> shown (animating) -> shown (isShown) -> closing (content disabled) -> hidden after
// 0.6 s -> removed from its parent after 0.7 s when made with removeOnClose. A kept dialog can be
// shown again.
class QNModalDialog : public ZTLayer {
public:
    using DialogCallback = std::function<void(QNModalDialog*)>;

    // The buttons invokeOrClose looks for, in this order.
    static constexpr int kTagBackButton = 3103;
    static constexpr int kTagCloseButton = 3104;
    static constexpr int kContentZOrder = 100;
    static constexpr int kMaskZOrder = 1;
    static constexpr int kBackKeyZOrder = -1;
    static constexpr uint8_t kDefaultMaskOpacity = 150;
    static constexpr float kDefaultMaskDuration = 0.5f;
    // After a close starts: hidden, then removed (when it removes itself).
    static constexpr float kCloseHideDelay = 0.6f;
    static constexpr float kCloseRemoveDelay = 0.7f;

    // Null when `content` is null or the dialog cannot be set up.
    static QNModalDialog* create(ZTBase* content, bool removeOnClose);

    // The on-close callback (a close has started).
    virtual void doEventClosed();
    // Back key and outside click: clicks the content's back or close button when it has a click
    // handler (and only while it can be clicked), else closes.
    virtual void invokeOrClose();
    virtual void doCloseHide();
    virtual void doShowAnimation(int type);
    virtual void doCloseAnimation(int type);
    virtual void onDialogShown();
    virtual void doShowMaskLayer();
    virtual void doHideMaskLayer();
    virtual bool init(ZTBase* content, bool removeOnClose);
    using ZTLayer::init;
    bool touchBegan(engine::Touch* touch, engine::Event* event) override;
    virtual void show(QNModalDialogAnimationType type);
    virtual void show(int type);
    // -1 closes with the animation it was shown with. Nothing while a close is running.
    virtual void close(int type = -1);
    void onEnterTransitionDidFinish() override;

    void touchMoved(engine::Touch* touch, engine::Event* event) override;
    void touchEnded(engine::Touch* touch, engine::Event* event) override;
    void touchCancelled(engine::Touch* touch, engine::Event* event) override;

    bool isShowing() const { return isVisible(); }
    bool isShown() const { return isVisible() && shown_; }
    ZTBase* getContentNode() const { return content_; }
    engine::LayerColor* getMaskLayer() const { return mask_; }
    int getAnimationType() const { return animationType_; }
    bool getRemoveOnClose() const { return removeOnClose_; }

    void setMaskOpacity(uint8_t opacity) { maskOpacity_ = opacity; }
    uint8_t getMaskOpacity() const { return maskOpacity_; }
    void setMaskDuration(float seconds) { maskDuration_ = seconds; }
    float getMaskDuration() const { return maskDuration_; }
    void setOnDialogShown(const DialogCallback& fn) { onShown_ = fn; }
    void setOnDialogClose(const DialogCallback& fn) { onClose_ = fn; }
    // What a click outside the content does (nothing by default; the touch is swallowed anyway).
    void setOnClickOutside(const TouchCallback& fn);
    void setClickOutsideClose(bool on);
    // On: a back-key toolbar (made once) runs invokeOrClose. Off: it goes.
    void setKeyEscapeClose(bool on);
    QNToolbar* getBackKeyToolbar() const { return backKeyToolbar_; }

protected:
    friend class engine::Creator;
    QNModalDialog() = default;

    // The mask covers the whole window whatever the dialog's own place and scale.
    void fitMaskToWindow();
    bool isOnContent(engine::Touch* touch);
    // Touches the dialog only holds back from the scene below, without a click.
    bool isSwallowedOnly(engine::Touch* touch);

    ZTBase* content_ = nullptr;            // a child
    engine::LayerColor* mask_ = nullptr;   // a child
    QNToolbar* backKeyToolbar_ = nullptr;  // a child while the back key closes
    uint8_t maskOpacity_ = kDefaultMaskOpacity;
    float maskDuration_ = kDefaultMaskDuration;
    bool removeOnClose_ = false;
    bool shown_ = false;
    int animationType_ = QN_DIALOG_ANI_NONE;
    DialogCallback onShown_;
    DialogCallback onClose_;
    std::set<int> swallowedTouches_;
};
