/*
 * Schedules one-shot callbacks on the engine's scheduler, under one key for a start and another
 * for a resume, and both end in the same refresh. The settings are looked up when a timer fires,
 * not when it is armed.
 */
#include "SessionTimer.h"

#include <string>

#include "config/CommonTemplate.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "zt/ZTUtils.h"

namespace {

constexpr const char* kStoreName = "Google";
constexpr const char* kAppIdSetting = "THIS_APP_ID";
constexpr const char* kStoreUrlSetting = "THIS_APP_STORE_URL";

// The store's value of a setting ("Google:THIS_APP_ID"); "" when the table has no row.
std::string storeSetting(const char* setting) {
    const std::string key = std::string(kStoreName) + ":" + setting;
    const CommonTemplate* row = ConfigDataTemplate<CommonTemplate>::Tem(key);
    return row != nullptr ? row->Value : std::string();
}

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

}  // namespace

SessionTimer* SessionTimer::create() {
    return engine::create<SessionTimer>();
}

SessionTimer::~SessionTimer() {
    // The scheduled lambdas hold a raw this, so a timer left pending would call into a destroyed
    // object.
    scheduler()->unscheduleAllForTarget(this);
}

bool SessionTimer::init() {
    return true;
}

void SessionTimer::arm(const char* key, void (SessionTimer::*callback)(float)) {
    // Interval 0 with repeat 0 after kDelay gives a single call. Separate keys let a start and a
    // resume wait side by side.
    scheduler()->schedule([this, callback](float dt) { (this->*callback)(dt); }, this, 0.0f, 0,
                          kDelay, false, key);
}

void SessionTimer::sessionStart() {
    arm(kStartKey, &SessionTimer::onSessionStartTimer);
}

void SessionTimer::sessionResume() {
    arm(kResumeKey, &SessionTimer::onSessionResumeTimer);
}

void SessionTimer::onSessionStartTimer(float /*dt*/) {
    refreshHostSession();
}

void SessionTimer::onSessionResumeTimer(float /*dt*/) {
    refreshHostSession();
}

void SessionTimer::refreshHostSession() {
    const std::string appId = storeSetting(kAppIdSetting);
    const std::string storeUrl = storeSetting(kStoreUrlSetting);
    ZTUtils::updateMoreGameData("", true, appId.c_str());
    ZTUtils::checkRatingOnStartup(nullptr, "", storeUrl.c_str(), false);
}
