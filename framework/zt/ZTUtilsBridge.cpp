/*
 * Turns static calls into numbered actions with a text payload for the installed host, and turns
 * the host's reports into events, sound and animation changes, or a call of one stored callback.
 * Outgoing actions go through the three callaction functions, which fetch the host anew for each
 * call. A report enters at cppcallback, waits in the host layer's queue and comes back through
 * handleHostCallback. That function tries low memory, custom event, native handling and stored
 * callback in this order, and the first match ends it. The callback, the last report, the kept
 * answers and the ad counters share one unlocked BridgeState, so code that touches it belongs on
 * the main thread.
 */
#include "zt/ZTUtilsBridge.h"

#include <cstdio>
#include <type_traits>
#include <utility>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/events/EventDispatcher.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Director.h"
#include "host/Host.h"
#include "host/HostCallbacks.h"
#include "host/HostCodes.h"
#include "zt/ZTUtils.h"
#include "zt/ZTUtilsTimer.h"

namespace {

namespace code = host::code;

constexpr const char* kLogTag = "ZTUtils";
// Host events reach game code this long after the host reported them.
constexpr float kHostEventDelay = 0.1f;

// Keeps the bridge's mutable data in one place, so that a reset is a single assignment of a fresh
// object. A new field needs a default value here to take part in that reset.
struct BridgeState {
    ZTUtilsBridge::ActionCallback callback;
    int lastCallbackType = 0;
    int pendingResult = 0;
    int pendingAction = 0;
    std::string pendingText;
    // An empty string in this and the next field means that no usable answer has come yet, so the
    // next question goes to the host again.
    std::string deviceType;
    std::string storeName;
    int chartboostRequests = 0;
    bool adsDisabled = false;
};

// Built on first use rather than at load time, so it also works when another file's static
// initialisation calls the bridge early.
BridgeState& state() {
    static BridgeState instance;
    return instance;
}

// The bridge receives the host's reports from the first frame on, whoever installs the host.
struct HandlerInstaller {
    HandlerInstaller() { host::setHostCallbackHandler(&ZTUtilsBridge::handleHostCallback); }
};
// Its constructor runs during static initialisation and only hands over a function pointer. The
// handler does not touch the bridge state until a report arrives.
const HandlerInstaller kHandlerInstaller;

// Building a std::string from a null pointer is undefined behaviour, so text from callers passes
// through here before it is joined or sent.
std::string orEmpty(const char* text) {
    return text != nullptr ? text : "";
}

void logDebug(const char* function, const char* message) {
    ENGINE_LOGD(kLogTag, "%s: %s", function, message);
}

// ZTUtils::resumeGameSound is the sound layer's: used when it exists, so the bridge builds on
// its own as well.
template <typename T, typename = void>
struct HasResumeGameSound : std::false_type {};
// Chosen only when T::resumeGameSound() is a valid call without arguments. Otherwise the
// substitution fails quietly and the false_type version above applies.
template <typename T>
struct HasResumeGameSound<T, std::void_t<decltype(T::resumeGameSound())>> : std::true_type {};

template <typename T>
void resumeSound() {
    // The test depends on T, so the branch not taken is never instantiated. In a plain function
    // the call would have to compile even where the method does not exist.
    if constexpr (HasResumeGameSound<T>::value) {
        T::resumeGameSound();
    } else {
        // The second argument names the one sound to leave out. The invalid id matches no sound,
        // so effects and music both return to full master volume.
        engine::AudioEngine::setMasterEffectVolume(1.0f, engine::AudioEngine::INVALID_AUDIO_ID);
    }
}

// "please call ::start": the host-facing calls that need the utilities started end the app.
bool requireStarted(const char* function) {
    if (ZTUtils::isStarted()) {
        return true;
    }
    logDebug(function, "please call ::start");
    // The function still returns after asking the director to end, so callers must stop on false
    // and send nothing to the host.
    engine::Director::getInstance()->end();
    return false;
}

void dispatchEvent(const std::string& name, const std::string& text) {
    // The event carries a pointer to this local value. A listener that needs the text after the
    // dispatch has to copy it.
    engine::Value value(text);
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(name, &value);
}

void dispatchEventLater(const std::string& name, const std::string& text) {
    // Name and text are captured as copies, because the report they came from may be gone when the
    // timer fires.
    ZTUtilsTimer::getInstance()->delayExecute(kHostEventDelay,
                                              [name, text](float) { dispatchEvent(name, text); });
}

// "name,value" -> event `name` with the string value; nothing without a name.
void dispatchNamedEvent(const std::string& text) {
    // Only the first comma separates. "score,1,2" raises "score" with "1,2", and "score," raises
    // it with an empty text, while "score" and ",1" are logged and dropped.
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos || comma == 0) {
        logDebug("cppcallback", "custom event without a name");
        return;
    }
    dispatchEvent(text.substr(0, comma), text.substr(comma + 1));
}

// The host actions the bridge handles itself; false for every other action.
bool handleNatively(int action, const std::string& text) {
    // A true result ends the handling of the report, so an action listed here never reaches the
    // stored callback.
    engine::Director* director = engine::Director::getInstance();
    switch (action) {
        case code::kEndApplication:
            director->end();
            return true;
        case code::kMoreGameShow:
            dispatchEventLater("qnMoreGameEvent", "show");
            return true;
        case code::kMoreGameClose:
            dispatchEventLater("qnMoreGameEvent", "close");
            return true;
        case code::kMoreGameSelected:
            dispatchEventLater("qnMoreGameEvent", "selected");
            return true;
        case code::kResumeSound:
        case code::kResumeSoundAgain:
            resumeSound<ZTUtils>();
            return true;
        case code::kPauseSound:
            ZTUtilsBridge::pauseGameSound();
            return true;
        case code::kInterstitialStarted:
            ZTUtilsBridge::pauseGameSound();
            // One timer raises both events, which fixes their order: first the one without a
            // value, then the one with the host's text.
            ZTUtilsTimer::getInstance()->delayExecute(kHostEventDelay, [text](float) {
                engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
                    "_qnGetFreeStartedZTBase");
                dispatchEvent("qnInterstitialStartedNotif", text);
            });
            director->stopAnimation();
            return true;
        case code::kInterstitialClosed:
            // Undoes the two effects of the started case, animation and sound, before the delayed
            // event tells the game that the interstitial has closed.
            director->startAnimation();
            resumeSound<ZTUtils>();
            dispatchEventLater("qnInterstitialClosedNotif", text);
            return true;
        // A failure changes neither sound nor animation; it only raises the event.
        case code::kInterstitialFailed:
            dispatchEventLater("qnInterstitialFailNotif", text);
            return true;
        case code::kAdClicked:
            dispatchEventLater("qnAdsClick", text);
            return true;
        default:
            return false;
    }
}

const char* flagText(bool flag) {
    return flag ? "1" : "0";
}

}  // namespace

// ---- Transport ------------------------------------------------------------------------------

void ZTUtilsBridge::callaction_void(int code, const char* text) {
    if (host::Host* h = host::getHost()) {
        h->actionVoid(code, orEmpty(text));
    }
}

void ZTUtilsBridge::callaction_void_callback(int code, int value, const char* text,
                                             const ActionCallback& done) {
    BridgeState& s = state();
    // Code and callback are stored before the host is called, so an answer finds the new callback
    // in place. They are stored even without a host, and the previous callback is lost then too.
    s.lastCallbackType = code;
    s.callback = done;
    if (host::Host* h = host::getHost()) {
        h->actionVoidCallback(code, value, orEmpty(text));
    }
}

std::string ZTUtilsBridge::callaction_retstr(int code, const char* text) {
    host::Host* h = host::getHost();
    return h != nullptr ? h->actionRetString(code, orEmpty(text)) : std::string();
}

void ZTUtilsBridge::clearActionCallback() {
    // Only the function is dropped. The last callback type and the pending report stay readable.
    state().callback = nullptr;
}

int ZTUtilsBridge::getLastActionCallbackType() {
    return state().lastCallbackType;
}

// ---- Host -> game -----------------------------------------------------------------------------

void ZTUtilsBridge::cppcallback(int result, const char* text, int action) {
    // orEmpty copies the text into a string here, so the caller may free its buffer as soon as
    // this returns.
    host::postHostCallback(result, orEmpty(text), action);
}

void ZTUtilsBridge::handleHostCallback(const host::HostCallback& report) {
    // Tested on the result before any action is looked at, so a low-memory report does nothing
    // else, whatever action it carries. It also leaves the pending fields as they were.
    if (report.result == code::kLowMemoryResult) {
        engine::TextureCache::getInstance().removeUnusedTextures();
        return;
    }
    if (report.action == code::kCustomEvent) {
        dispatchNamedEvent(report.text);
        return;
    }
    BridgeState& s = state();
    // Written before native handling is tried, so the getters also show reports that the native
    // table then consumes. Low-memory and custom-event reports return earlier and are not
    // recorded.
    s.pendingResult = report.result;
    s.pendingAction = report.action;
    s.pendingText = report.text;
    if (handleNatively(report.action, report.text)) {
        return;
    }
    if (s.callback) {
        // A copy: the callback may replace itself. It stays in the slot after it has run.
        ActionCallback callback = s.callback;
        // The callback gets a pointer into this copy, which stays valid even if the callback
        // resets the bridge and so replaces the pending text.
        const std::string text = s.pendingText;
        callback(report.result, text.c_str());
    }
}

int ZTUtilsBridge::getPendingResult() {
    return state().pendingResult;
}

int ZTUtilsBridge::getPendingAction() {
    return state().pendingAction;
}

const std::string& ZTUtilsBridge::getPendingText() {
    // The reference stays valid, but its content changes with the next recorded report. Copy the
    // string to keep it.
    return state().pendingText;
}

// ---- Actions without answer -------------------------------------------------------------------

void ZTUtilsBridge::openURL(const char* url) {
    callaction_void(code::kOpenUrl, url);
}

void ZTUtilsBridge::facebookUploadPhoto(const char* path, const char* message, const char* appId) {
    // Both separators are always present. An id "7", a path "a.png" and a null message give
    // "7|a.png|".
    const std::string text = orEmpty(appId) + "|" + orEmpty(path) + "|" + orEmpty(message);
    callaction_void(code::kSharePhoto, text.c_str());
}

void ZTUtilsBridge::sharePhoto(const char* path, const char* message, const char* appId) {
    facebookUploadPhoto(path, message, appId);
}

void ZTUtilsBridge::richSharePhoto(const char* path, const char* message, const char* appId) {
    facebookUploadPhoto(path, message, appId);
}

void ZTUtilsBridge::showAds(const char* unitId, char type, int x, int y, int w, int h,
                            int /*alignment*/, const engine::Size& offset) {
    // The start check comes first, so calling this before start ends the app even when ads are
    // disabled.
    if (!requireStarted("showAds") || isAdsDisabled()) {
        return;
    }
    char text[512];
    // Type 'B' at 0,-1 with size 320 by 50, unit "u1" and no offset gives "B,0,-1,320,50,u1,0,0".
    // The casts cut offsets towards zero, so 2.9 is sent as 2.
    std::snprintf(text, sizeof text, "%c,%d,%d,%d,%d,%s,%d,%d", type, x, y, w, h,
                  orEmpty(unitId).c_str(), static_cast<int>(offset.width),
                  static_cast<int>(offset.height));
    callaction_void(code::kShowAds, text);
}

void ZTUtilsBridge::hideAds() {
    callaction_void(code::kHideAds, "");
}

void ZTUtilsBridge::setAdsDisabled(bool disabled) {
    state().adsDisabled = disabled;
}

bool ZTUtilsBridge::isAdsDisabled() {
    return state().adsDisabled;
}

void ZTUtilsBridge::splashScreenFinished() {
    callaction_void(code::kSplashFinished, "");
}

void ZTUtilsBridge::backKeyPressed() {
    callaction_void(code::kBackKey, "");
}

void ZTUtilsBridge::updateMoreGameData(const char* folder, bool flag, const char* appId) {
    if (!requireStarted("updateMoreGameData")) {
        return;
    }
    const std::string id = orEmpty(appId);
    if (id.empty() || id == "debug_appid") {
        // The message does not stop the update, which is still sent with the id as given. Showing
        // it also empties the stored action callback.
        showMessage("ERROR", "please set APPID");
    }
    const std::string text = orEmpty(folder) + "," + flagText(flag) + "," + id;
    callaction_void(code::kUpdateMoreGameData, text.c_str());
}

void ZTUtilsBridge::checkRatingOnStartup(const char* a, const char* b, const char* url, bool flag) {
    const std::string text =
        orEmpty(a) + "," + orEmpty(b) + "," + orEmpty(url) + "," + flagText(flag);
    callaction_void(code::kRating, text.c_str());
}

void ZTUtilsBridge::firstTimeRating(const char* a, const char* b, const char* url) {
    checkRatingOnStartup(a, b, url, true);
}

void ZTUtilsBridge::showChartboost(int frequency, bool /*a*/, bool /*b*/, int location) {
    BridgeState& s = state();
    if (s.adsDisabled) {
        return;
    }
    // One count serves all locations and frequencies, and requests made while ads are disabled do
    // not raise it. With frequency 3 the first two requests are swallowed and the third goes out.
    ++s.chartboostRequests;
    // Values of 1 or less pass every request, and the test on the left also keeps a zero from
    // reaching the modulo.
    if (frequency > 1 && s.chartboostRequests % frequency != 0) {
        return;
    }
    callaction_void(code::kShowChartboost, std::to_string(location).c_str());
}

void ZTUtilsBridge::clearAllLocalNotifications() {
    callaction_void(code::kClearLocalNotifications, "");
}

void ZTUtilsBridge::addLocalNotification(const char* message, double seconds, bool repeat,
                                         const char* sound) {
    char number[64];
    // "%f" writes six decimals, so 90 seconds are sent as "90.000000".
    std::snprintf(number, sizeof number, "%f", seconds);
    const std::string text =
        orEmpty(message) + "|" + number + "|" + flagText(repeat) + "|" + orEmpty(sound);
    callaction_void(code::kAddLocalNotification, text.c_str());
}

void ZTUtilsBridge::setMoreGameEventCallbackEnabled() {
    callaction_void(code::kMoreGameEventsEnabled, "");
}

void ZTUtilsBridge::registerNotification() {
    callaction_void(code::kRegisterNotifications, "");
}

// ---- Action with a later answer ---------------------------------------------------------------

void ZTUtilsBridge::showMessage(const char* message) {
    // The null pointer becomes an empty callback that replaces any stored one, so the host's
    // answer to a message runs no game code.
    callaction_void_callback(code::kShowMessage, -1, orEmpty(message).c_str(), nullptr);
}

void ZTUtilsBridge::showMessage(const char* title, const char* message) {
    // A null title sends the bare message without a separator. An empty title is different: it
    // keeps the separator and gives "|message".
    if (title == nullptr) {
        showMessage(message);
        return;
    }
    const std::string text = std::string(title) + "|" + orEmpty(message);
    callaction_void_callback(code::kShowMessage, -1, text.c_str(), nullptr);
}

// ---- Questions --------------------------------------------------------------------------------

std::string ZTUtilsBridge::getAppVersion() {
    return callaction_retstr(code::kAppVersion, "");
}

std::string ZTUtilsBridge::getDeviceType() {
    BridgeState& s = state();
    // Only a non-empty answer is kept. Without a host each call asks again, so a host installed
    // later is still picked up.
    if (s.deviceType.empty()) {
        s.deviceType = callaction_retstr(code::kDeviceType, "");
    }
    return s.deviceType;
}

bool ZTUtilsBridge::isNetworkAvailable() {
    // Anything but exactly "Y" counts as no network, including the empty text that stands for a
    // missing host.
    return callaction_retstr(code::kNetworkAvailable, "") == "Y";
}

std::string ZTUtilsBridge::getPlatformStoreName() {
    BridgeState& s = state();
    if (s.storeName.empty()) {
        s.storeName = callaction_retstr(code::kStoreName, "");
    }
    return s.storeName;
}

bool ZTUtilsBridge::isWifiNetworkAvailable() {
    return callaction_retstr(code::kWifiAvailable, "") == "Y";
}

std::string ZTUtilsBridge::getUserId() {
    std::string id = callaction_retstr(code::kUserId, "");
    if (id.empty()) {
        id = callaction_retstr(code::kUserIdFallback, "");
    }
    return id;
}

std::string ZTUtilsBridge::getInstallTrackInfo() {
    return callaction_retstr(code::kInstallField, "");
}

bool ZTUtilsBridge::isInterstitialReady(int /*location*/) {
    // With ads disabled the host is not asked at all. This answer is compared with "1", unlike the
    // network questions, which expect "Y".
    return !isAdsDisabled() && callaction_retstr(code::kInterstitialReady, "") == "1";
}

// ---- Social analytics -------------------------------------------------------------------------

void ZTUtilsBridge::logSocialEvent(const std::string& name, const std::string& params) {
    if (host::Host* h = host::getHost()) {
        h->logSocialEvent(name, params);
    }
}

// ---- Sound ------------------------------------------------------------------------------------

void ZTUtilsBridge::pauseGameSound() {
    // No sound is left out, so the music falls silent as well. Sounds are not paused by this, and
    // resumeSound brings the volume back.
    engine::AudioEngine::setMasterEffectVolume(0.0f, engine::AudioEngine::INVALID_AUDIO_ID);
}

// ---- For tests --------------------------------------------------------------------------------

void ZTUtilsBridge::resetBridgeForTesting() {
    // The object is overwritten in place, so references from state() stay valid. The ads switch
    // also returns to enabled.
    state() = BridgeState{};
    host::clearHostCallbacks();
}
