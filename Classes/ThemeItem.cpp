/*
 * Builds one row of the theme list from its index and keeps the corner marker in step with the
 * current theme. A click on the picture goes out through onPick_, which leaves the switching of
 * themes to the receiver. The marker is refreshed in init, on entering the scene and on the theme
 * reset event, which the row listens to only from onEnter to onExit.
 */
#include "ThemeItem.h"

#include <cstdio>

#include "PUtils.h"
#include "PuzzleSprite.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "zt/ZTSprite.h"

namespace {
const char* const kLogTag = "ZTUtils";
}  // namespace

ThemeItem* ThemeItem::create(int index) {
    return engine::create<ThemeItem>(index);
}

ThemeItem::~ThemeItem() {
    // The listener's callback captures this, so it has to go before the row does, even if onExit
    // did not run.
    removeThemeListener();
}

bool ThemeItem::init(int index) {
    if (!ZTLayer::init()) {
        return false;
    }
    if (index < 0 || index >= kItemCount) {
        engine::log(engine::LogPriority::Debug, kLogTag, "%s: no theme row %i", __func__, index);
        return false;
    }
    index_ = index;
    // Only the day and night rows stand for a look.
    itemTheme_ = index <= static_cast<int>(GameTheme::Night) ? index : kNoTheme;
    setContentSize(engine::Size(kWidth, kHeight));
    setAnchorPoint(engine::Vec2::ZERO);
    setIgnoreAnchorPointForPosition(false);

    char file[64];
    // Picture files count from 1: index 0 loads game/icon_common/01.png.
    std::snprintf(file, sizeof file, kPictureFormat, index + 1);
    picture_ = ZTSprite::create(file);
    marker_ = ZTSprite::create(kMarkerFile);
    if (picture_ == nullptr || marker_ == nullptr) {
        engine::log(engine::LogPriority::Debug, kLogTag, "%s: row %i lacks its pictures", __func__,
                    index);
        return false;
    }
    picture_->setPosition(kWidth / 2, kHeight / 2);
    // The picture does not swallow touches, so the list that holds the row can receive them too.
    picture_->setTouchSwallowsTouches(false);
    picture_->noClickMoveEffect();
    picture_->setOnClick([this](engine::Node*, ZTTouchEvent*) {
        if (onPick_) {
            onPick_(this);
        }
    });
    addChild(picture_);

    // The marker's top left corner sits on the row's top left corner.
    marker_->setAnchorPoint(engine::Vec2(0, 1));
    marker_->setPosition(0, kHeight);
    addChild(marker_);
    resetMarkerFromTheme();
    return true;
}

void ThemeItem::resetMarkerFromTheme() {
    if (marker_ != nullptr) {
        marker_->setVisible(itemTheme_ == PUtils::getGameTheme());
    }
}

void ThemeItem::onEnter() {
    ZTLayer::onEnter();
    // The theme may have changed while the row was out of the scene and not listening.
    resetMarkerFromTheme();
    if (themeListener_ == nullptr) {
        themeListener_ = getEventDispatcher()->addCustomEventListener(
            PuzzleSprite::kThemeResetEvent,
            [this](engine::EventCustom*) { resetMarkerFromTheme(); });
    }
}

void ThemeItem::onExit() {
    removeThemeListener();
    ZTLayer::onExit();
}

void ThemeItem::removeThemeListener() {
    if (themeListener_ != nullptr) {
        getEventDispatcher()->removeEventListener(themeListener_);
        themeListener_.reset();
    }
}
