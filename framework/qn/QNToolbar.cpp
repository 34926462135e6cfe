/*
 * Turns button taps and released hardware keys into one stream of clicks. A tap on a button and an
 * accepted back key both end in onMenuButtonClick, which flips the mute for the music button and
 * then runs the click callback. Key releases arrive through a listener registered in init, are
 * dropped while the toolbar is not visible, and must pass a debounce whose times are static and so
 * shared by all instances. The music picture is worked out again from the mute state on entering,
 * after a file change and after a click.
 */
#include "qn/QNToolbar.h"

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "zt/ZTButton.h"
#include "zt/ZTUtils.h"

using engine::KeyCode;
using engine::Node;

bool QNToolbar::s_backKeyEnabled = true;
int64_t QNToolbar::s_keyBackClickedTime = 0;
int64_t QNToolbar::s_keyMenuClickedTime = 0;

namespace {

constexpr const char* kLogTag = "ZTUtils";

// True (and `last` moved to now) when the key may act again. A clock set back since the last
// press counts as long enough ago: otherwise the key would stay dead until the clock caught up.
bool takeKeyPress(int64_t& last) {
    const int64_t now = ZTUtils::millisecond();
    const int64_t elapsed = now - last;
    // With `last` at 10000, a press at 10800 is refused and one at 10801 is taken. A refused press
    // leaves `last` alone, so repeated presses do not lengthen the wait.
    if (elapsed >= 0 && elapsed <= QNToolbar::kKeyDebounceMs) {
        return false;
    }
    last = now;
    return true;
}

}  // namespace

QNToolbar* QNToolbar::create(const ClickCallback& onClick) {
    return engine::create<QNToolbar>(onClick);
}

QNToolbar* QNToolbar::createBackKey(const std::function<void()>& onBackKey) {
    QNToolbar* toolbar = create(nullptr);
    if (toolbar != nullptr) {
        toolbar->setOnBackKey(onBackKey);
    }
    return toolbar;
}

QNToolbar::~QNToolbar() {
    // The listener's lambda holds a raw `this`, so it must not outlive the toolbar. The pointer is
    // null when init failed before registering.
    if (keyListener_ != nullptr) {
        getEventDispatcher()->removeEventListener(keyListener_);
    }
}

bool QNToolbar::init(const ClickCallback& onClick) {
    if (!ZTLayer::init()) {
        return false;
    }
    onClick_ = onClick;
    // A repeated init replaces the click callback but must not register a second listener, or each
    // key would be handled twice.
    if (keyListener_ == nullptr) {
        keyListener_ = engine::EventListenerKeyboard::create();
        keyListener_->onKeyReleased = [this](KeyCode key, engine::Event* event) {
            onKeyReleased(key, event);
        };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(keyListener_, this);
    }
    return true;
}

void QNToolbar::onEnter() {
    ZTLayer::onEnter();
    musicButtonStatus();
}

ZTButton* QNToolbar::addButton(const char* file, float x, float y, int tag, float scale,
                               const char* selectedSuffix, const char* selectedFile, int zOrder,
                               int touchPriority) {
    ZTButton* button = ZTButton::create(file);
    if (button == nullptr) {
        ENGINE_LOGD(kLogTag, "%s: %s", "QNToolbar::addButton",
                    file != nullptr ? file : "(no file)");
        return nullptr;
    }
    button->setPosition(x, y);
    button->setScale(scale);
    // Must follow setScale, so that the scale saved is the requested one.
    button->saveCurrentScale();
    button->setTag(tag);
    button->setSelectedSpriteSuffix(selectedSuffix, selectedFile);
    button->setTouchSwallowsTouches(true);
    button->setTouchPriority(touchPriority);
    button->setOnClick([this](Node* node, ZTTouchEvent* event) { onMenuButtonClick(node, event); });
    addChild(button, zOrder);
    return button;
}

ZTButton* QNToolbar::getButtonByTag(int tag) const {
    return dynamic_cast<ZTButton*>(getChildByTag(tag));
}

void QNToolbar::setMusicButtonFile(const std::string& onFile, const std::string& offFile) {
    musicOnFile_ = onFile;
    musicOffFile_ = offFile;
    musicButtonStatus();
}

void QNToolbar::musicButtonStatus() {
    ZTButton* button = getButtonByTag(kTagMusic);
    if (button == nullptr) {
        return;
    }
    std::string file;
    if (ZTUtils::getIsBGMusicMute()) {
        file = musicOffFile_.empty() ? kDefaultMusicOffFile : musicOffFile_;
    } else {
        file = musicOnFile_.empty() ? kDefaultMusicOnFile : musicOnFile_;
    }
    // Skips the texture load when the right picture is already shown.
    if (file != button->getSpriteFileName()) {
        // The press look swaps back to the normal file: it must be the new picture.
        button->setNormalFileName(file);
        button->loadSpriteTexture(file.c_str(), false, true);
    }
}

void QNToolbar::onMenuButtonClick(Node* node, ZTTouchEvent* event) {
    // The callback may remove the toolbar from its parent; this reference keeps it alive until the
    // method returns.
    engine::RefPtr<Node> keep(this);
    if (node != nullptr && node->getTag() == kTagMusic) {
        // One switch for the player: music and effects go silent or loud together.
        const bool mute = !ZTUtils::getIsBGMusicMute();
        ZTUtils::setIsBGMusicMute(mute);
        ZTUtils::setIsEffectMute(mute);
        musicButtonStatus();
    }
    // Music clicks reach the callback too, after the switch, so it sees the new mute state.
    if (onClick_) {
        onClick_(node, event);
    }
}

void QNToolbar::onKeyReleased(KeyCode key, engine::Event*) {
    if (!ZTUtils::isVisibleInParent(this)) {
        return;
    }
    if (key == KeyCode::BACK) {
        onBackKeyReleased();
    } else if (key == KeyCode::MENU) {
        onMenuKeyReleased();
    }
}

void QNToolbar::onBackKeyReleased() {
    ZTButton* button = getButtonByTag(kTagBack);
    if (button == nullptr) {
        button = getButtonByTag(kTagHome);
    }
    if (button == nullptr) {
        button = getButtonByTag(kTagClose);
    }
    // takeKeyPress comes last because it records the press. A toolbar with nothing to do must not
    // use it up, or another toolbar would find the shared time already taken.
    if (!s_backKeyEnabled || (button == nullptr && !onBackKey_) ||
        !takeKeyPress(s_keyBackClickedTime)) {
        return;
    }
    // The handlers may close the dialog that holds this toolbar.
    engine::RefPtr<Node> keep(this);
    // A disabled or hidden button gets no click, yet the press is spent and the handler below
    // still runs. invisibleBackKey_ lifts only the visibility test, not the enabled one.
    if (button != nullptr && button->isEnabled() &&
        (invisibleBackKey_ || ZTUtils::isVisibleInParent(button))) {
        // Lives on the stack, so a callback must not keep the pointer.
        ZTTouchEvent event(nullptr, button);
        onMenuButtonClick(button, &event);
    }
    if (onBackKey_) {
        // Runs a copy, since the handler may call setOnBackKey and so destroy the function being
        // executed.
        std::function<void()> handler = onBackKey_;
        handler();
    }
}

void QNToolbar::onMenuKeyReleased() {
    // Has its own time, so a back press does not hold up a menu press.
    if (takeKeyPress(s_keyMenuClickedTime)) {
        ZTUtils::backKeyPressed();
    }
}

void QNToolbar::resetKeysForTesting() {
    s_backKeyEnabled = true;
    s_keyBackClickedTime = 0;
    s_keyMenuClickedTime = 0;
}
