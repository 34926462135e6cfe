/*
 * Reduces the director's visible area to the part layouts can use, and passes banner, interstitial
 * and rating calls to the host with the game's fixed arguments. Size and origin apply the same
 * notch test to the director's own size, so the rectangle made from them is consistent. The
 * tall-screen check works on the reduced size, and so do the scale globals that launch computes.
 */
#include "Common.h"

#include "PUtils.h"
#include "config/BuildSettings.h"
#include "config/CommonTemplate.h"
#include "engine/scene/Director.h"
#include "zt/ZTUtils.h"

float TO_SCALE_WIDTH = 1.0f;
float TO_SCALE_HEIGHT = 1.0f;

namespace {

// A notched tall screen: its long side in design units lies strictly between these.
constexpr float kNotchedLongSideMin = 1660.0f;
constexpr float kNotchedLongSideMax = 1665.0f;
// The bars such a screen loses, in design units (portrait: top bar and bottom bar).
constexpr float kPortraitTopBar = 90.1133f;
constexpr float kPortraitBottomBar = 70.9984f;
// Both side bars together, 2 x 90.1133; the origin moves by one of them.
constexpr float kLandscapeSideBars = 180.2266f;
constexpr float kLandscapeSideBar = 90.1133f;
constexpr float kLandscapeBottomBar = 43.0080f;
constexpr float kTallScreenRatio = 1.7747f;

constexpr char kBannerSize = '5';
constexpr int kBannerCentred = -2;
// Vertical positions: kBannerBottom has the same value as kBannerCentred but goes into a different
// argument.
constexpr int kBannerTop = -1;
constexpr int kBannerBottom = -2;
constexpr const char* kStoreUrlKey = "Google:THIS_APP_STORE_URL";
// Every interstitial request is passed on.
constexpr int kInterstitialEveryRequest = 1;

bool isNotched(const engine::Size& size) {
    // The longer side is tested, so turning the device changes nothing. The limits themselves are
    // outside: 1663 is notched, 1660 and 1665 are not.
    const float longSide = size.width > size.height ? size.width : size.height;
    return longSide > kNotchedLongSideMin && longSide < kNotchedLongSideMax;
}

std::string storeAddress() {
    const CommonTemplate* row = ConfigDataTemplate<CommonTemplate>::Tem(kStoreUrlKey);
    // A missing row gives an empty address instead of a null access.
    return row != nullptr ? row->Value : std::string();
}

}  // namespace

SoundTemplate* QNSoundTable<SoundTemplate>::find(const std::string& key) {
    return ConfigDataTemplate<SoundTemplate>::Tem(key);
}

// Never released: the controller outlives every scene and is still wanted at exit.
GameAudioController* const Common::sound = new GameAudioController();

void Common::loadCommonEffect() {
    for (SoundTemplate* row : ConfigDataTemplate<SoundTemplate>::Lis("Common:")) {
        sound->preloadOne(row->Key);
    }
}

void Common::resetSoundForTesting() {
    sound->resetForTesting();
    ZTUtils::resetSoundForTesting();
}

// ---- Screen metrics -----------------------------------------------------------------------------

engine::Size Common::getVisibleSize() {
    engine::Size size = engine::Director::getInstance()->getVisibleSize();
    if (!isNotched(size)) {
        return size;
    }
    if (size.height > size.width) {
        size.height -= kPortraitTopBar;
        size.height -= kPortraitBottomBar;
    } else {
        // In landscape 1663 x 768 becomes about 1482.8 x 725.0.
        size.width -= kLandscapeSideBars;
        size.height -= kLandscapeBottomBar;
    }
    return size;
}

engine::Vec2 Common::getVisibleOrigin() {
    const engine::Director* director = engine::Director::getInstance();
    engine::Vec2 origin = director->getVisibleOrigin();
    // The test needs the director's size, because the reduced one no longer passes: 1663 has
    // become about 1502.
    const engine::Size size = director->getVisibleSize();
    if (!isNotched(size)) {
        return origin;
    }
    if (size.height > size.width) {
        // The origin is the lower left corner, so only the bottom bar moves it; the top bar just
        // shortens the size.
        origin.y += kPortraitBottomBar;
    } else {
        origin.x += kLandscapeSideBar;
        origin.y += kLandscapeBottomBar;
    }
    return origin;
}

engine::Rect Common::getVisibleRect() {
    const engine::Vec2 origin = getVisibleOrigin();
    const engine::Size size = getVisibleSize();
    return engine::Rect(origin.x, origin.y, size.width, size.height);
}

bool Common::isIPhoneXOrHeigherDevice() {
    const engine::Size size = getVisibleSize();
    // A width of 0 answers false instead of dividing by it.
    return size.width > 0 && size.height / size.width > kTallScreenRatio;
}

bool Common::isIPad() {
    return ZTUtils::startWith(ZTUtils::getDeviceType(), "iPad");
}

// ---- Advertisements and rating ------------------------------------------------------------------

void Common::showAds(bool top) {
    ZTUtils::showAds(BuildSettings::kBannerAdUnitId, kBannerSize, kBannerCentred,
                     top ? kBannerTop : kBannerBottom, 0, 0, 0, engine::Size::ZERO);
}

void Common::showChartBoost(int location, bool a, bool b) {
    ZTUtils::showChartboost(kInterstitialEveryRequest, a, b, location);
}

void Common::showFirstTimeRate() {
    if (PUtils::isFirstRateShown()) {
        return;
    }
    ZTUtils::firstTimeRating(nullptr, "", storeAddress().c_str());
    // Set once the prompt has been asked for, whatever the player answers, so later calls return
    // early.
    PUtils::setFirstRateShown();
}

void Common::jumpRate() {
    ZTUtils::openURL(storeAddress().c_str());
}
