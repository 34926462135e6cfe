/*
 * Sets up what the game's scenes have in common and ties it to the life cycle of the node. init
 * takes the screen geometry first, because the layouts that initSceneJson loads later are centred
 * with it. onEnter registers four advertisement listeners, and onExit removes them and hides the
 * ads. Each notification goes out as a tracking event; a closed or failed interstitial whose
 * stored reason is game over then also reaches the scene's own callback.
 */
#include "PBase.h"

#include <string>

#include "Common.h"
#include "FBEventHelper.h"
#include "MapHandle.h"
#include "config/ZTLayerJsonEx.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/scene/Director.h"
#include "qn/QNToolbar.h"
#include "sorvane/SorvaneHelper.h"
#include "zt/ZTSkeletonDataCache.h"
#include "zt/ZTUtils.h"

namespace {

const char* const kAdsTrackingEvent = "ads";
const char* const kTrackStarted = "1";
const char* const kTrackClosed = "2";
const char* const kTrackFailed = "3";
const char* const kTrackClicked = "4";
// The same digit means different things by position: "2" is closed as an action, the banner as a
// place and the interstitial as a click kind. As a place it stays apart from the interstitial
// reasons 1, 3 and 4.
const char* const kTrackBannerPlace = "2";
const char* const kFailReason = "NetworkNotReachable";
const char* const kClickBanner = "1";
const char* const kClickInterstitial = "2";

// The reason is read when the notification arrives, not when the request was made, so MapHandle
// must still hold the value of that request.
std::string adsReason() {
    return std::to_string(MapHandle::getInstance()->getChartBoostType());
}

// The cast is unchecked, so whoever sends the event must attach an engine::Value. A null event or
// null data gives an empty string, which onAdsClick matches to neither kind and ignores.
std::string eventText(engine::EventCustom* event) {
    auto* value = event != nullptr ? static_cast<engine::Value*>(event->getUserData()) : nullptr;
    return value != nullptr ? value->asString() : std::string();
}

// The order of the four fields is fixed. A failed game-over interstitial, for example, sends "3",
// "1", "NetworkNotReachable" and the network status at that moment.
void trackAds(const std::string& action, const std::string& place, const std::string& reason) {
    SorvaneHelper::trackSingleEvent(kAdsTrackingEvent,
                                    {action, place, reason, SorvaneHelper::getNetworkStatus()});
}

}  // namespace

// A derived init must call this before it loads layouts or uses the two layers. After a false
// result the sizes are still unset and the layers null.
bool PBase::init() {
    if (!ZTLayer::init()) {
        return false;
    }
    engine::Director* director = engine::Director::getInstance();
    winSize_ = director->getWinSize();
    visibleSize_ = Common::getVisibleSize();
    const engine::Vec2 origin = Common::getVisibleOrigin();
    visibleOriginX_ = origin.x;
    visibleOriginY_ = origin.y;
    visibleRect_ = engine::Rect(origin.x, origin.y, visibleSize_.width, visibleSize_.height);

    topLayer_ = ZTLayer::create();
    topLayer_->saveCurrentPosition();
    addChild(topLayer_, kTopBottomLayerZOrder);
    bottomLayer_ = ZTLayer::create();
    bottomLayer_->saveCurrentPosition();
    addChild(bottomLayer_, kTopBottomLayerZOrder);

    // The virtual call reaches the derived scene because init runs after construction; in the
    // constructor it would not.
    if (getGameNumber() == 1) {
        // The host decides what back on the first game scene means (usually: leave).
        if (QNToolbar* backKey =
                QNToolbar::createBackKey([] { ZTUtils::callaction_void(kBackKeyAction, ""); })) {
            addChild(backKey, kTopBottomLayerZOrder);
        }
    }
    return true;
}

// The caller gets the layout unattached and must add it to the scene; null means that the file
// could not be loaded.
ZTLayerJsonEx* PBase::loadSceneJson(const char* file) {
    ZTLayerJsonEx* layer = ZTLayerJsonEx::create(file);
    if (layer == nullptr) {
        engine::log(engine::LogPriority::Debug, "ZTUtils", "%s: %s", "PBase::initSceneJson",
                    file != nullptr ? file : "(no file)");
        return nullptr;
    }
    // The anchor has to count for the centring to work: in a 640 by 1136 window the middle of the
    // layout lands on (320, 568), and the scaling then spreads evenly around that point.
    layer->setIgnoreAnchorPointForPosition(false);
    layer->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    layer->setPosition(winSize_.width / 2, winSize_.height / 2);
    layer->setScale(TO_SCALE_HEIGHT);
    return layer;
}

// Each layout is tried on its own, so one that failed stays null and is tried again by the next
// call, while one already loaded is left alone.
void PBase::initSceneJson(const char* first, const char* second) {
    if (firstSceneJson_ != nullptr && secondSceneJson_ != nullptr) {
        return;
    }
    if (firstSceneJson_ == nullptr) {
        firstSceneJson_ = loadSceneJson(first);
        if (firstSceneJson_ != nullptr) {
            addChild(firstSceneJson_, kFirstSceneJsonZOrder);
        }
    }
    if (secondSceneJson_ == nullptr) {
        secondSceneJson_ = loadSceneJson(second);
        if (secondSceneJson_ != nullptr) {
            secondSceneJson_->setVisible(false);
            addChild(secondSceneJson_, kSecondSceneJsonZOrder);
        }
    }
}

void PBase::showGameAds() {
    Common::showAds(false);
}

// Calling through the member pointer still dispatches virtually, so a scene that overrides a
// handler gets the event. The lambda captures this, so the listener must be removed before the
// scene is destroyed.
engine::EventListenerCustom* PBase::listen(const char* name,
                                           void (PBase::*handler)(engine::EventCustom*)) {
    return getEventDispatcher()->addCustomEventListener(
        name, [this, handler](engine::EventCustom* event) { (this->*handler)(event); });
}

void PBase::onEnter() {
    ZTLayer::onEnter();
    // Clears anything left from an earlier entry; registering twice would send each tracking event
    // twice.
    removeListeners();
    interstitialStartedListener_ = listen(kInterstitialStartedEvent, &PBase::onInterstitialStarted);
    interstitialClosedListener_ = listen(kInterstitialClosedEvent, &PBase::onInterstitialClosed);
    interstitialFailListener_ = listen(kInterstitialFailEvent, &PBase::onInterstitialFail);
    adsClickListener_ = listen(kAdsClickEvent, &PBase::onAdsClick);
}

void PBase::onEnterTransitionDidFinish() {
    ZTLayer::onEnterTransitionDidFinish();
    showGameAds();
    runAction(engine::Sequence::create(
        engine::DelayTime::create(kPurgeDelay), engine::CallFunc::create([] {
            ZTSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
            engine::Director::getInstance()->purgeCachedData();
        })));
}

// Works on the addresses of the members so that each can be set to null, which makes a second call
// harmless.
void PBase::removeListeners() {
    engine::EventDispatcher* dispatcher = getEventDispatcher();
    for (engine::EventListenerCustom** listener :
         {&interstitialStartedListener_, &interstitialClosedListener_, &interstitialFailListener_,
          &adsClickListener_}) {
        if (*listener != nullptr) {
            dispatcher->removeEventListener(*listener);
            *listener = nullptr;
        }
    }
}

void PBase::onExit() {
    removeListeners();
    ZTLayer::onExit();
    ZTUtils::hideAds();
}

void PBase::onInterstitialStarted(engine::EventCustom*) {
    trackAds(kTrackStarted, adsReason(), "");
}

// Tracking goes first, before the callback can change the stored reason. With reason 1 the
// callback follows; with 3 or 4 only the event is sent.
void PBase::onInterstitialClosed(engine::EventCustom*) {
    trackAds(kTrackClosed, adsReason(), "");
    if (MapHandle::getInstance()->getChartBoostType() == kAdsReasonGameOver) {
        doEventCharBoostSuccessCallBack();
    }
}

// Runs the same callback as a close, so that the game-over flow continues when no advertisement
// could be shown.
void PBase::onInterstitialFail(engine::EventCustom*) {
    trackAds(kTrackFailed, adsReason(), kFailReason);
    if (MapHandle::getInstance()->getChartBoostType() == kAdsReasonGameOver) {
        doEventCharBoostSuccessCallBack();
    }
}

void PBase::onAdsClick(engine::EventCustom* event) {
    const std::string kind = eventText(event);
    if (kind == kClickBanner) {
        trackAds(kTrackClicked, kTrackBannerPlace, "");
        FBEventHelper::logCustomEvent("Click banner");
    } else if (kind == kClickInterstitial) {
        // An interstitial click reports the reason as its place. Reasons 4 and 1 also log a named
        // event, while a click after a resume, reason 3, is only tracked.
        const int reason = MapHandle::getInstance()->getChartBoostType();
        trackAds(kTrackClicked, std::to_string(reason), "");
        if (reason == kAdsReasonNewGame) {
            FBEventHelper::logCustomEvent("Click inter refresh");
        } else if (reason == kAdsReasonGameOver) {
            FBEventHelper::logCustomEvent("Click inter end game");
        }
    }
}
