#pragma once

#include <string>
#include <vector>

#include "FBModalDialog.h"

namespace engine {
class Node;
}

// The pause dialog of the play scene: restart (a new game, reporting the abandoned one), resume,
// the sound-effects switch and the theme picker. The back key leaves it open.
class SettingDialog : public FBModalDialog {
public:
    static constexpr const char* kDayLayoutFile = "game/json/pause_day.json";
    static constexpr const char* kNightLayoutFile = "game/json/pause_night.json";
    static constexpr const char* kRefreshElement = "refresh";
    static constexpr const char* kContinueElement = "continue";
    static constexpr const char* kSoundElement = "sound";
    static constexpr const char* kThemeElement = "theme";
    static constexpr const char* kDaySoundOnFile = "game/icon_day/button_voice_on.png";
    static constexpr const char* kDaySoundOffFile = "game/icon_day/button_voice_off.png";
    static constexpr const char* kNightSoundOnFile = "game/icon_night/button_voice_on.png";
    static constexpr const char* kNightSoundOffFile = "game/icon_night/button_voice_off.png";

    // A new pause dialog of the current look on `parent` (the play scene) at z 9999, zooming in.
    // Null without a parent.
    static SettingDialog* showDialog(engine::Node* parent);
    // The layout file of the current look.
    static const char* getLayoutFile();

    void initButtonEvent() override;
    // The switch shows whether the effects are muted, in the current look.
    virtual void refreshSound();

protected:
    friend class engine::Creator;
    SettingDialog() = default;

    std::vector<std::string> getRequiredElements() const override;
    ZTLayerJsonEx* createPlainLayout() override;

    void onClickRefresh(engine::Node* node);
    void onClickContinue(engine::Node* node);
    void onClickSound();
    void onClickTheme(engine::Node* node);
};
