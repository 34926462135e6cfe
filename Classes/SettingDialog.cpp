/*
 * Builds the pause dialog in the day or night look and connects its four controls by element name.
 * Restart, resume and theme stop when takeTap() refuses the tap; otherwise they play the button
 * sound, do their work and close the dialog. The sound switch flips the global effect mute and
 * leaves the dialog open. Restart and theme reach the game through the parent, so under a parent
 * that is not a P001 they only close.
 */
#include "SettingDialog.h"

#include "DialogPlainLayout.h"
#include "P001.h"
#include "PUtils.h"
#include "ThemeLayer.h"
#include "config/ZTLayerJsonEx.h"
#include "engine/base/Log.h"
#include "zt/ZTSprite.h"
#include "zt/ZTUtils.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kLogTag = "ZTUtils";
const Size kPanelSize(620, 780);
const Size kButtonSize(420, 120);
const Size kSoundSize(130, 130);
const engine::Color3B kDayFill(0xf7, 0xe6, 0xc4);
const engine::Color3B kNightFill(0x3e, 0x37, 0x86);

bool isDayTheme() {
    return PUtils::getGameTheme() == static_cast<int>(GameTheme::Day);
}

}  // namespace

const char* SettingDialog::getLayoutFile() {
    return isDayTheme() ? kDayLayoutFile : kNightLayoutFile;
}

SettingDialog* SettingDialog::showDialog(Node* parent) {
    if (parent == nullptr) {
        ENGINE_LOGD(kLogTag, "%s: %s", "SettingDialog::showDialog", "no parent");
        return nullptr;
    }
    // The look is chosen here, once; a later theme change does not replace the layout file of an
    // open dialog.
    auto* dialog = engine::create<SettingDialog>(getLayoutFile());
    if (dialog == nullptr) {
        return nullptr;
    }
    parent->addChild(dialog, kDialogZOrder);
    dialog->show(QN_DIALOG_ANI_ZOOM);
    return dialog;
}

std::vector<std::string> SettingDialog::getRequiredElements() const {
    // The code-built layout below must offer these same names, since the tap handlers find their
    // elements by them.
    return {kRefreshElement, kContinueElement, kSoundElement, kThemeElement};
}

ZTLayerJsonEx* SettingDialog::createPlainLayout() {
    const bool day = isDayTheme();
    const std::string folder = day ? "game/icon_day/" : "game/icon_night/";
    DialogPlainLayout* layout = DialogPlainLayout::create((folder + "pause_panel.png").c_str(),
                                                          kPanelSize, day ? kDayFill : kNightFill);
    if (layout == nullptr) {
        return nullptr;
    }
    const std::string title = ZTLayerJsonEx::getTextFromFontsTemplate("fid_common_paused");
    // An empty lookup result falls back to the English word, so the title is not blank.
    layout->addLabel("title", "fonts_css4", title.empty() ? "PAUSED" : title.c_str(),
                     Vec2(310, 724));
    // The three buttons are 120 high and placed 140 apart (570, 430, 290), which leaves 20 between
    // neighbours. Their x of 310 is half the panel width of 620.
    layout->addButton(kContinueElement, (folder + "btn_resume.png").c_str(), "RESUME",
                      Vec2(310, 570), kButtonSize);
    layout->addButton(kRefreshElement, (folder + "btn_restart.png").c_str(), "RESTART",
                      Vec2(310, 430), kButtonSize);
    layout->addButton(kThemeElement, (folder + "btn_theme.png").c_str(), "THEMES", Vec2(310, 290),
                      kButtonSize);
    // Starts with the "on" picture even when the effects are muted; refreshSound() corrects it
    // once the taps are connected.
    layout->addSprite(kSoundElement, (folder + "button_voice_on.png").c_str(), Vec2(310, 140),
                      kSoundSize);
    return layout;
}

void SettingDialog::initButtonEvent() {
    FBModalDialog::initButtonEvent();
    ZTLayerJsonEx* layout = getLayerJson();
    if (layout == nullptr) {
        return;
    }
    auto connect = [layout](const char* name, const ZTBase::TouchCallback& fn) {
        // An element the layout lacks is skipped, and the others are still connected.
        if (ZTSprite* element = layout->getSubSprite(name)) {
            element->setOnClick(fn);
        }
    };
    connect(kRefreshElement, [this](Node* node, ZTTouchEvent*) { onClickRefresh(node); });
    connect(kContinueElement, [this](Node* node, ZTTouchEvent*) { onClickContinue(node); });
    connect(kSoundElement, [this](Node*, ZTTouchEvent*) { onClickSound(); });
    connect(kThemeElement, [this](Node* node, ZTTouchEvent*) { onClickTheme(node); });
    refreshSound();
}

void SettingDialog::refreshSound() {
    ZTLayerJsonEx* layout = getLayerJson();
    ZTSprite* sound = layout != nullptr ? layout->getSubSprite(kSoundElement) : nullptr;
    if (sound == nullptr) {
        return;
    }
    const bool muted = ZTUtils::getIsEffectMute();
    const char* file = isDayTheme() ? (muted ? kDaySoundOffFile : kDaySoundOnFile)
                                    : (muted ? kNightSoundOffFile : kNightSoundOnFile);
    // The picture is reloaded only when the mute state or the look calls for a different file.
    if (sound->getSpriteFileName() != file) {
        sound->setNormalFileName(file);
        sound->loadSpriteTexture(file, false, true);
    }
}

void SettingDialog::onClickRefresh(Node* node) {
    if (!takeTap(node)) {
        return;
    }
    // Holds a reference until the handler returns, so the dialog stays alive even if the reset or
    // the closing drops it from its parent.
    engine::RefPtr<Node> keep(this);
    playButtonSound();
    if (auto* play = dynamic_cast<P001*>(getParent())) {
        play->resetGame(true);
    }
    closeMySelf();
}

void SettingDialog::onClickContinue(Node* node) {
    if (!takeTap(node)) {
        return;
    }
    engine::RefPtr<Node> keep(this);
    playButtonSound();
    closeMySelf();
}

void SettingDialog::onClickSound() {
    // The switch stays usable: the dialog stays open and it may be toggled again.
    if (isClosing()) {
        return;
    }
    // Requested before the flip, so this click still falls under the old mute setting.
    playButtonSound();
    ZTUtils::setIsEffectMute(!ZTUtils::getIsEffectMute());
    refreshSound();
}

void SettingDialog::onClickTheme(Node* node) {
    if (!takeTap(node)) {
        return;
    }
    engine::RefPtr<Node> keep(this);
    playButtonSound();
    // The parent is looked up before closing, which may detach the dialog. Without a P001 parent
    // both pointers end up null and no picker opens.
    auto* play = dynamic_cast<P001*>(getParent());
    if (ThemeLayer* themes = play != nullptr ? play->getGameThemeLayer() : nullptr) {
        themes->show();
    }
    closeMySelf();
}
