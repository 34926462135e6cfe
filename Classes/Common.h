#pragma once

#include <string>

#include "config/SoundTemplate.h"
#include "engine/base/Geometry.h"
#include "qn/QNAudioControllerT.h"

// The controller finds sound keys in the game's compiled sound table.
template <>
struct QNSoundTable<SoundTemplate> {
    static SoundTemplate* find(const std::string& key);
};

using GameAudioController = QNAudioControllerT<SoundTemplate>;

// Visible size over design size, set once at launch (1 until then). Full-screen layouts are
// scaled by TO_SCALE_HEIGHT.
extern float TO_SCALE_WIDTH;
extern float TO_SCALE_HEIGHT;

// A build without advertising (start-up turns the host's ads off). Shipped builds leave it off.
#ifndef CRUMBVALE_DEBUG_NO_ADS
#define CRUMBVALE_DEBUG_NO_ADS 0
#endif
constexpr bool DEBUG_NO_ADS = CRUMBVALE_DEBUG_NO_ADS != 0;

// Game-wide services: the one audio controller, the screen metrics every scene uses, and the
// advertisement and rating calls. Main thread only.
class Common {
public:
    Common() = delete;

    // ---- Sound --------------------------------------------------------------------------------

    // The game's only audio controller: Common::sound->play("Common:put"). Lives until the
    // process ends.
    static GameAudioController* const sound;

    // Preloads every sound whose key starts with "Common:".
    static void loadCommonEffect();
    // For tests: the controller and the sound layer under it as at launch.
    static void resetSoundForTesting();

    // ---- Screen metrics -----------------------------------------------------------------------

    // The director's visible area, less the top and bottom bars of a notched tall screen (a
    // long side between 1660 and 1665 design units).
    static engine::Size getVisibleSize();
    static engine::Vec2 getVisibleOrigin();
    static engine::Rect getVisibleRect();
    // Visible height over width above 1.7747.
    static bool isIPhoneXOrHeigherDevice();
    // The host's device type starts with "iPad".
    static bool isIPad();

    // ---- Advertisements and rating ------------------------------------------------------------

    // The banner at the bottom (or the top).
    static void showAds(bool top);
    // An interstitial at `location` (the game uses 3); every request goes to the host.
    static void showChartBoost(int location, bool a, bool b);
    // The first-time rate prompt, once per installation ("first_rate_show").
    static void showFirstTimeRate();
    // Opens the app's store page.
    static void jumpRate();
};
