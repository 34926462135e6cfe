#pragma once

#include <functional>
#include <string>

#include "engine/base/Geometry.h"

namespace host {
struct HostCallback;
}

// The native-host bridge: action codes to the host, the host's callbacks and the device
// questions. Reached as ZTUtils::... (ZTUtils derives from this). Everything but cppcallback
// runs on the main thread; the host itself is whatever host::setHost installed.
//
// Text formats: "|" and "," are literal separators and a missing (null) text part is sent as
// nothing between its separators.
class ZTUtilsBridge {
public:
    using ActionCallback = std::function<void(int result, const char* text)>;

    ZTUtilsBridge() = delete;

    // ---- Transport --------------------------------------------------------------------------

    // "cpp_actionvoid": code and text, no answer. Does nothing without a host.
    static void callaction_void(int code, const char* text);
    // "cpp_actionvoid_callback": keeps `code` as the last callback type and `done` as the one
    // action callback (replacing the previous one), then sends code, value and text.
    static void callaction_void_callback(int code, int value, const char* text,
                                         const ActionCallback& done);
    // "cpp_action_retstring": the host's answer, "" without a host.
    static std::string callaction_retstr(int code, const char* text);
    static void clearActionCallback();
    static int getLastActionCallbackType();

    // ---- Host -> game -----------------------------------------------------------------------

    // Any thread: the host reports a result. Queued and handled on the main thread at the next
    // frame, in arrival order; see handleHostCallback.
    static void cppcallback(int result, const char* text, int action);
    // Main thread: what a delivered report does. Result 15 drops unused textures; action 56
    // carries "name,value" and dispatches the event `name`; the actions of the native handling
    // table act here (their events 0.1 s later); any other runs the action callback.
    static void handleHostCallback(const host::HostCallback& report);
    // The last report that reached the action-callback step.
    static int getPendingResult();
    static int getPendingAction();
    static const std::string& getPendingText();

    // ---- Actions without answer -------------------------------------------------------------

    static void openURL(const char* url);
    // appId "|" path "|" message (the three names send the same action).
    static void facebookUploadPhoto(const char* path, const char* message, const char* appId);
    static void sharePhoto(const char* path, const char* message, const char* appId);
    static void richSharePhoto(const char* path, const char* message, const char* appId);
    // type character, x, y, w, h, unit id, offset width, offset height. Negative positions are
    // the host's placement codes and go as they are; alignment is the caller's and not sent.
    static void showAds(const char* unitId, char type, int x, int y, int w, int h,
                        int alignment = 0, const engine::Size& offset = engine::Size::ZERO);
    static void hideAds();
    // A build without advertisements: banners and interstitials are never asked for, and no
    // interstitial is ever ready.
    static void setAdsDisabled(bool disabled);
    static bool isAdsDisabled();
    // Sent by the splash scene when it hands over to the game.
    static void splashScreenFinished();
    // Back key on the first game scene, or the menu key: the host decides (usually offers to
    // leave).
    static void backKeyPressed();
    // folder "," "1"/"0" "," appId. An empty, null or "debug_appid" id first shows a message.
    static void updateMoreGameData(const char* folder, bool flag, const char* appId);
    // a "," b "," url "," "1"/"0"; the first-time prompt always sends "1".
    static void checkRatingOnStartup(const char* a, const char* b, const char* url, bool flag);
    static void firstTimeRating(const char* a, const char* b, const char* url);
    // Passes every `frequency`-th request for an interstitial to the host (1 = every one), with
    // the location as a decimal number. The two flags are the caller's and not sent.
    static void showChartboost(int frequency, bool a, bool b, int location);
    static void clearAllLocalNotifications();
    // message "|" seconds ("%f") "|" "1"/"0" "|" sound.
    static void addLocalNotification(const char* message, double seconds, bool repeat,
                                     const char* sound);
    static void setMoreGameEventCallbackEnabled();
    // Asks the host for permission to show reminders.
    static void registerNotification();

    // ---- Action with a later answer ---------------------------------------------------------

    // [title "|"] message, sent with -1; the action callback is emptied.
    static void showMessage(const char* message);
    static void showMessage(const char* title, const char* message);

    // ---- Questions --------------------------------------------------------------------------

    static std::string getAppVersion();
    // Model text from the host, kept after the first non-empty answer (used by the device checks).
    static std::string getDeviceType();
    static bool isNetworkAvailable();
    // Store name, kept after the first non-empty answer.
    static std::string getPlatformStoreName();
    static bool isWifiNetworkAvailable();
    // The host's user id (its second id when the first is "").
    static std::string getUserId();
    // The last field of the first-run tracking event.
    static std::string getInstallTrackInfo();
    // The location is the caller's; the host is asked with "".
    static bool isInterstitialReady(int location);

    // ---- Social analytics -------------------------------------------------------------------

    // The host activity's "logFacebookEvent"(name, params); nothing without a host.
    static void logSocialEvent(const std::string& name, const std::string& params);

    // ---- Sound under full-screen advertisements ---------------------------------------------

    // Every sound silent, music included (the master volume of the sound engine at 0).
    static void pauseGameSound();

    // ---- For tests --------------------------------------------------------------------------

    // Forgets the callback, the pending report, the kept answers and the request count.
    static void resetBridgeForTesting();
};
