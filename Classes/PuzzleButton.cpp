/*
 * Keeps a button's pictures in step with the game theme. The file names given at creation are kept
 * unchanged, and PuzzleSprite::applyThemeRule derives the current ones from them on entering the
 * stage and on a theme-reset event. The listener is held from onEnter to onExit, with the
 * destructor removing one that is still registered.
 */
#include "PuzzleButton.h"

#include "PuzzleSprite.h"
#include "engine/data/FileUtils.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"

PuzzleButton* PuzzleButton::create(const char* file, const char* disabledFile) {
    auto* button = engine::create<PuzzleButton>(
        [file](PuzzleButton& b) { return b.initWithFile(file, true); });
    if (button != nullptr && disabledFile != nullptr) {
        button->setDefaultDisableFileName(disabledFile);
    }
    return button;
}

PuzzleButton::~PuzzleButton() {
    if (themeListener_ != nullptr) {
        getEventDispatcher()->removeEventListener(themeListener_);
    }
}

bool PuzzleButton::initWithFile(const char* file, bool premultiplied) {
    if (file == nullptr || !ZTButton::initWithFile(file, premultiplied)) {
        return false;
    }
    // Stored only after a successful load, and never overwritten with a themed name here, so the
    // rule starts from the same name each time.
    defaultFileName_ = file;
    return true;
}

std::string PuzzleButton::getTextureFileFromTheme() const {
    return PuzzleSprite::applyThemeRule(defaultFileName_);
}

std::string PuzzleButton::getDisableTextureFileFromTheme() const {
    return PuzzleSprite::applyThemeRule(defaultDisableFileName_);
}

void PuzzleButton::resetTextureFromGameTheme() {
    const std::string normal = getTextureFileFromTheme();
    const std::string disabled = getDisableTextureFileFromTheme();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // Both pictures must exist before anything changes, so the button never mixes the looks of two
    // themes.
    if (normal.empty() || disabled.empty() || !files->isFileExist(normal) ||
        !files->isFileExist(disabled)) {
        return;
    }
    loadSpriteTexture(normal.c_str(), false, true);
    setNormalFileName(normal);
    setDisabledFileName(disabled);
    // The pressed state shares the disabled picture.
    setSelectedFileName(disabled);
}

void PuzzleButton::onEnter() {
    // Catches up with a theme switch made while the button was off stage and had no listener.
    resetTextureFromGameTheme();
    ZTButton::onEnter();
    if (themeListener_ == nullptr) {
        themeListener_ = getEventDispatcher()->addCustomEventListener(
            PuzzleSprite::kThemeResetEvent,
            [this](engine::EventCustom*) { resetTextureFromGameTheme(); });
    }
}

void PuzzleButton::onExit() {
    if (themeListener_ != nullptr) {
        getEventDispatcher()->removeEventListener(themeListener_);
        // Cleared so that the next onEnter registers again.
        themeListener_.reset();
    }
    ZTButton::onExit();
}
