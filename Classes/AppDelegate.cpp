/*
 * Runs the app's launch, its step into the background and its return from there. Launch goes from
 * the tracking address through view, design size and scale globals to the splash scene, and then
 * starts reporting, utilities, timers and event listening. Going to the background stamps a time
 * in milliseconds; the return subtracts it to get the time away, which decides both the resume
 * interstitial and the session restart. The start time for play time is saved at launch and on
 * each return, and read on the way out.
 */
#include "AppDelegate.h"

#include "Common.h"
#include "LocalNotificationMessages.h"
#include "MapHandle.h"
#include "PUtils.h"
#include "SessionTimer.h"
#include "Splash.h"
#include "config/BuildSettings.h"
#include "config/ConfigLanguageSetting.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/data/FileUtils.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "qn/QNLocalNotification.h"
#include "sorvane/SorvaneHelper.h"
#include "zt/ZTUtils.h"

namespace {

constexpr const char* kLogTag = "ZTUtils";
constexpr int kEnglish = 0;

// Engine language code -> folder put in front of the search paths.
constexpr const char* kLanguageFolders[] = {
    "",        // 0 English
    "zh-cn/",  // 1 Chinese
    "fr-fr/",  // 2 French
    "it-it/",  // 3 Italian
    "de-de/",  // 4 German
    "es-es/",  // 5 Spanish
    "nl-nl/",  // 6 Dutch
    "ru-ru/",  // 7 Russian
    "ko-kr/",  // 8 Korean
    "ja-jp/",  // 9 Japanese
    "hu-hu/",  // 10 Hungarian
    "pt-pt/",  // 11 Portuguese
    "ar-sa/",  // 12 Arabic
};

engine::Director* director() {
    return engine::Director::getInstance();
}

}  // namespace

// Set here because DEBUG_NO_ADS comes from Common.h, which the header does not include.
AppDelegate::Settings::Settings() : noAds(DEBUG_NO_ADS) {}

// Goes through the other constructor so that the package id fallback applies here too.
AppDelegate::AppDelegate() : AppDelegate(Settings{}) {}

AppDelegate::AppDelegate(Settings settings)
    : settings_(std::move(settings)), sessionTimer_(SessionTimer::create()) {
    // An empty id is replaced at once, so startUtilities() can pass settings_.packageId on without
    // a check of its own.
    if (settings_.packageId.empty()) {
        settings_.packageId = BuildSettings::kPackageId;
    }
}

AppDelegate::~AppDelegate() {
    // Null when launch never got as far as listenToMoreGameEvents().
    if (moreGameListener_ != nullptr) {
        director()->getEventDispatcher()->removeEventListener(moreGameListener_);
    }
}

std::string AppDelegate::getLanguageFolder(int languageCode) {
    const int count = static_cast<int>(sizeof kLanguageFolders / sizeof kLanguageFolders[0]);
    // The code is an index into the table, so the order of its rows matters: 2 gives "fr-fr/",
    // while -1 and 13 fall outside the 13 rows and give "".
    return languageCode >= 0 && languageCode < count ? kLanguageFolders[languageCode] : "";
}

// ---- Launch -------------------------------------------------------------------------------------

bool AppDelegate::onLaunched() {
    // Tracking needs its address before the install report below, or the first launch's report
    // would be dropped.
    if (settings_.configureTracking) {
        settings_.configureTracking();
    } else {
        SorvaneHelper::configureFromEnvironment();
    }
    // From here the order counts: the frame size is read from a director that has its view, and
    // the scale globals divide by the design size.
    createViewIfNone();
    setDesignResolution();
    setScaleGlobals();
    setLanguage();
    setUpDirector();
    runFirstScene();
    reportInstallOrRetention();
    startUtilities();
    sessionTimer_->sessionStart();
    Common::loadCommonEffect();
    if (settings_.noAds) {
        // Ads are only ever switched off here; with noAds unset the host's own state stays as it
        // is.
        ZTUtils::setAdsDisabled(true);
    }
    listenToMoreGameEvents();
    // A launch sends the same "login" event as a return from the background.
    sendSorvaneEventEnterForeground();
    DateChangeTimer::getInstance(this)->scheduleDateChangeCheck();
    // onEnterBackground() sets these reminders, so those left by an earlier run go now that the
    // player is back.
    QNLocalNotification::clearLocalNotification();
    markSessionStart();
    ENGINE_LOGD(kLogTag, "-- APP TARGET Google --");
    return true;
}

void AppDelegate::createViewIfNone() {
    // The engine draws in 2D only, so there is no projection to choose; the view asks for
    // RGBA8 with 24-bit depth and 8-bit stencil.
    if (director()->getView() == nullptr && settings_.createView) {
        settings_.createView(settings_.windowTitle);
    }
}

void AppDelegate::setDesignResolution() {
    engine::Director* d = director();
    // The tall test is made on the bare screen, before any design size applies.
    const engine::Size frame = d->getFrameSize();
    d->setDesignResolutionSize(frame.width, frame.height, engine::ResolutionPolicy::UNKNOWN);
    // The test compares height over width: a 1080 x 1920 frame gives 1.778, just over the 1.7747
    // limit, and takes the height 1663; 1536 x 2048 gives 1.333 and takes 1363.
    const float height = Common::isIPhoneXOrHeigherDevice() ? kTallDesignHeight : kDesignHeight;
    d->setDesignResolutionSize(kDesignWidth, height, engine::ResolutionPolicy::NO_BORDER);
}

void AppDelegate::setScaleGlobals() {
    const engine::Size design = director()->getDesignResolutionSize();
    const engine::Size visible = Common::getVisibleSize();
    // Common's visible size is already less the bars of a notched screen. With 768 x 1663 visible
    // and the same design size, the width scale is 1 and the height scale is 1501.9 / 1663 =
    // 0.903, which the tall factor below raises to 0.993.
    TO_SCALE_WIDTH = visible.width / design.width;
    TO_SCALE_HEIGHT = visible.height / design.height;
    if (Common::isIPhoneXOrHeigherDevice()) {
        TO_SCALE_HEIGHT *= kTallLayoutFactor;
    }
}

void AppDelegate::setLanguage() {
    ConfigLanguageSetting* language = ConfigLanguageSetting::instance();
    language->setCurLanguage(kEnglish);
    const std::string folder = getLanguageFolder(language->getCurLanguage());
    // English has an empty folder, so no search path is added and the base resources are used.
    if (!folder.empty()) {
        engine::FileUtils::getInstance()->addSearchPath(folder, true);
    }
}

void AppDelegate::setUpDirector() {
    director()->setAnimationInterval(kAnimationInterval);
}

void AppDelegate::runFirstScene() {
    engine::Scene* splash = Splash::createScene();
    // Only a director without a scene is started with runWithScene(); one that already runs a
    // scene has it replaced.
    if (director()->getRunningScene() == nullptr) {
        director()->runWithScene(splash);
    } else {
        director()->replaceScene(splash);
    }
}

void AppDelegate::reportInstallOrRetention() {
    if (ZTUtils::isInstallRun()) {
        // The four values carry no names, so their order is part of the event. The install day is
        // saved on this path only; other runs go to the day statistics.
        SorvaneHelper::trackSingleEvent(
            "install", {ZTUtils::getCompassBIStyleDeviceType(), ZTUtils::getDeviceOSFullname(),
                        kInstallEventLiteral, ZTUtils::getInstallTrackInfo()});
        PUtils::saveInstallDay();
    } else {
        PUtils::StatisticsFaceBookDayInfor();
    }
}

void AppDelegate::startUtilities() {
    // Banner and more-games calls end the app unless the utilities have started.
    ZTUtils::start(settings_.packageId);
    LocalNotificationMessages::install();
    ZTUtils::randomize();
}

void AppDelegate::listenToMoreGameEvents() {
    ZTUtils::setMoreGameEventCallbackEnabled();
    // A second call must not add a second listener, or each event would play its sound twice.
    if (moreGameListener_ != nullptr) {
        return;
    }
    moreGameListener_ = director()->getEventDispatcher()->addCustomEventListener(
        kMoreGameEvent, [](engine::EventCustom* event) {
            // The cast is unchecked: whoever sends this event must pass an engine::Value or null.
            // Null becomes an empty string, which matches none of the names and plays nothing.
            const auto* value = static_cast<const engine::Value*>(event->getUserData());
            const std::string what = value != nullptr ? value->asString() : std::string();
            if (what == "show") {
                Common::sound->play("Common:popup");
            } else if (what == "close") {
                Common::sound->play("Common:close");
            } else if (what == "selected") {
                Common::sound->play("Common:button");
            }
        });
}

void AppDelegate::markSessionStart() {
    // onEnterBackground() subtracts this start time to get the play time.
    PUtils::saveGameStartTime();
    PUtils::saveLocalTime();
    SorvaneHelper::setSorvaneSessionStart(SorvaneHelper::getEpochTimeInSecond());
}

// ---- Background and foreground ------------------------------------------------------------------

void AppDelegate::onEnterBackground() {
    ENGINE_LOGD(kLogTag, "background: animation and sound paused");
    director()->stopAnimation();
    ZTUtils::pauseSound3x();
    // Kept in milliseconds, the unit of the away limits that onEnterForeground() tests against.
    backgroundTime_ = ZTUtils::millisecond();
    // Covers only the stretch since launch or the last return: started at second 1000 and left at
    // 1090, it saves 90.
    PUtils::saveCostInGameTime(PUtils::getNowSeconds() - PUtils::getGameStartTime());
    sendSorvaneEventEnterBackground();
    QNLocalNotification::setLocalNotification();
    ENGINE_LOGD(kLogTag, "background: play time kept, reminders set");
}

void AppDelegate::onEnterForeground() {
    ENGINE_LOGD(kLogTag, "foreground: animation and sound resumed");
    director()->startAnimation();
    ZTUtils::resumeSound();
    // Relies on onEnterBackground() having stamped the time; backgroundTime_ starts at 0.
    const int64_t away = ZTUtils::millisecond() - backgroundTime_;
    countReturnAndMaybeShowResumeAd(away);
    resumeSessionIfAwayLong(away);
    sendSorvaneEventEnterForeground();
    DateChangeTimer::getInstance(this)->scheduleDateChangeCheck();
    QNLocalNotification::clearLocalNotification();
    // Has to follow resumeSessionIfAwayLong(), which sets the flag for this return.
    ZTUtils::onAppResume(sessionResumed_);
    // Starts a new stretch of play, so the time spent away is not counted at the next pause.
    PUtils::saveGameStartTime();
    SorvaneHelper::setSorvaneSessionStart(SorvaneHelper::getEpochTimeInSecond());
    PUtils::saveLocalTime();
    PUtils::StatisticsFaceBookDayInfor();
    ENGINE_LOGD(kLogTag, "foreground: reminders cleared, play time restarted");
}

void AppDelegate::countReturnAndMaybeShowResumeAd(int64_t away) {
    ++foregroundCount_;
    // Three short returns pass without an interstitial and the fourth asks for one. Being away for
    // more than 300000 ms asks at once, exactly 300000 does not, and either case starts the count
    // again from 0.
    if (away > kResumeAdAwayMs || foregroundCount_ > kResumeAdReturns) {
        foregroundCount_ = 0;
        MapHandle::getInstance()->setChartBoostType(kResumeAdLocation);
        Common::showChartBoost(kResumeAdLocation, false, false);
    }
}

void AppDelegate::resumeSessionIfAwayLong(int64_t away) {
    // Exactly 90000 ms is enough here, unlike the limit for the interstitial. The flag is written
    // in both branches, so a long absence does not carry over to the next short one.
    if (away >= kSessionResumeAwayMs) {
        sessionTimer_->sessionResume();
        sessionResumed_ = true;
    } else {
        ENGINE_LOGD(kLogTag, "session resume less than:%lld",
                    static_cast<long long>(kSessionResumeAwayMs));
        sessionResumed_ = false;
    }
}

// ---- Tracking session ---------------------------------------------------------------------------

void AppDelegate::sendSorvaneEventEnterBackground() {
    const long long seconds = SorvaneHelper::getSorvaneSessionTime();
    // A session of no measurable length sends no event.
    if (seconds > 0) {
        SorvaneHelper::trackSingleEvent("background", {std::to_string(seconds)});
    }
}

void AppDelegate::sendSorvaneEventEnterForeground() {
    SorvaneHelper::getSorvaneSessionTime();
    SorvaneHelper::trackSingleEvent("login");
}
