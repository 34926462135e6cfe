#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "zt/ZTLayer.h"

namespace engine {
class EventCustom;
class EventListenerCustom;
}  // namespace engine
class ZTLayerJsonEx;

// The base of the game's scenes: screen geometry taken once, a top and a bottom layer above the
// content, a pair of full-screen layouts (one shown, one hidden), the back key, the bottom banner
// while on screen, and the host's advertisement notifications.
class PBase : public ZTLayer {
public:
    // Interstitial reasons kept by MapHandle while a request is out.
    static constexpr int kAdsReasonGameOver = 1;
    static constexpr int kAdsReasonResume = 3;
    static constexpr int kAdsReasonNewGame = 4;
    static constexpr int kTopBottomLayerZOrder = 1000;
    static constexpr int kFirstSceneJsonZOrder = 0;
    static constexpr int kSecondSceneJsonZOrder = -10;
    static constexpr float kPurgeDelay = 0.1f;
    // Bridge action of the back key on the game's first scene.
    static constexpr int kBackKeyAction = 16;

    static constexpr const char* kInterstitialStartedEvent = "qnInterstitialStartedNotif";
    static constexpr const char* kInterstitialClosedEvent = "qnInterstitialClosedNotif";
    static constexpr const char* kInterstitialFailEvent = "qnInterstitialFailNotif";
    static constexpr const char* kAdsClickEvent = "qnAdsClick";

    // The game number of the scene; the play scene is 1.
    virtual int getGameNumber() = 0;
    // Loads the pair of layouts once: the first shown at z 0, the second hidden at z -10.
    virtual void initSceneJson(const char* first, const char* second);
    // The bottom banner.
    virtual void showGameAds();
    // The game-over interstitial has closed or failed; nothing here.
    virtual void doEventCharBoostSuccessCallBack() {}

    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    void* getSceneData() const { return sceneData_; }
    void setSceneData(void* data) { sceneData_ = data; }
    const engine::Size& getWinSize() const { return winSize_; }
    const engine::Size& getVisibleSize() const { return visibleSize_; }
    const engine::Rect& getVisibleRect() const { return visibleRect_; }
    engine::Vec2 getVisibleOrigin() const { return engine::Vec2(visibleOriginX_, visibleOriginY_); }
    ZTLayer* getTopLayer() const { return topLayer_; }
    ZTLayer* getBottomLayer() const { return bottomLayer_; }
    ZTLayerJsonEx* getFirstSceneJson() const { return firstSceneJson_; }
    ZTLayerJsonEx* getSecondSceneJson() const { return secondSceneJson_; }

protected:
    PBase() = default;

    // The notification handlers (each sends its "ads" tracking event first).
    virtual void onInterstitialStarted(engine::EventCustom* event);
    virtual void onInterstitialClosed(engine::EventCustom* event);
    virtual void onInterstitialFail(engine::EventCustom* event);
    virtual void onAdsClick(engine::EventCustom* event);

private:
    ZTLayerJsonEx* loadSceneJson(const char* file);
    engine::EventListenerCustom* listen(const char* name,
                                        void (PBase::*handler)(engine::EventCustom*));
    void removeListeners();

    void* sceneData_ = nullptr;
    engine::Size winSize_;
    engine::Size visibleSize_;
    engine::Rect visibleRect_;
    float visibleOriginX_ = 0;
    float visibleOriginY_ = 0;
    ZTLayer* topLayer_ = nullptr;
    ZTLayer* bottomLayer_ = nullptr;
    ZTLayerJsonEx* firstSceneJson_ = nullptr;
    ZTLayerJsonEx* secondSceneJson_ = nullptr;
    engine::EventListenerCustom* interstitialStartedListener_ = nullptr;
    engine::EventListenerCustom* interstitialClosedListener_ = nullptr;
    engine::EventListenerCustom* interstitialFailListener_ = nullptr;
    engine::EventListenerCustom* adsClickListener_ = nullptr;
};
