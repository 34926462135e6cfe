#pragma once

// The action codes both sides of the bridge agree on. Names say what the game means by each;
// the text formats are the bridge's (framework/zt/ZTUtilsBridge.h).
namespace host::code {

// Game -> host, no answer.
constexpr int kOpenUrl = 1;
constexpr int kSharePhoto = 8;
constexpr int kShowAds = 12;
constexpr int kHideAds = 13;
constexpr int kSplashFinished = 14;
constexpr int kBackKey = 16;
constexpr int kUpdateMoreGameData = 21;
constexpr int kRating = 22;
constexpr int kShowChartboost = 31;
constexpr int kClearLocalNotifications = 49;
constexpr int kAddLocalNotification = 50;
constexpr int kMoreGameEventsEnabled = 89;
constexpr int kRegisterNotifications = 123;

// Game -> host, answered later by a callback.
constexpr int kShowMessage = 7;

// Game -> host questions, answered at once.
constexpr int kAppVersion = 18;
constexpr int kDeviceType = 33;
constexpr int kNetworkAvailable = 64;
constexpr int kStoreName = 78;
constexpr int kWifiAvailable = 104;
constexpr int kUserId = 105;
constexpr int kInstallField = 111;
constexpr int kUserIdFallback = 112;
constexpr int kInterstitialReady = 118;

// Host -> game callbacks (the result 15 and the action codes the bridge handles itself).
constexpr int kLowMemoryResult = 15;
constexpr int kEndApplication = 16;
constexpr int kCustomEvent = 56;
constexpr int kMoreGameShow = 68;
constexpr int kMoreGameClose = 69;
constexpr int kMoreGameSelected = 70;
constexpr int kResumeSound = 76;
constexpr int kPauseSound = 94;
constexpr int kResumeSoundAgain = 95;
constexpr int kInterstitialStarted = 119;
constexpr int kInterstitialClosed = 120;
constexpr int kInterstitialFailed = 121;
constexpr int kAdClicked = 122;

}  // namespace host::code
